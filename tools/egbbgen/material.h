// Materials of the bitbase tables: the men besides the kings in the order the tables keep
// them (White the stronger side), their file names, and the tables a material's captures
// and promotions lead into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace egbbgen {

struct Material {
    int n = 0;                // men besides the kings, 1..3
    int code[3] = {0, 0, 0};  // bitbase piece codes in table order

    int men() const { return n + 2; }
    int pawns() const;
    uint32_t positions() const;  // positions of one side to move
    std::string name() const;    // as in the file names: "krpkr"
    // The record slot the probe selects for this material and side to move.
    int record(int side) const;
    bool operator==(const Material& o) const;
};

// Reads a material name ("krpkr", "kpkq") and brings it to table order; false when the
// name is not one of the tables the loader opens.
bool parse_material(const std::string& name, Material& out);

// Every table of three, four or five men, in the order the loader opens them.
std::vector<Material> materials_of(int men);

// The tables that captures and promotions of this material lead into (no repeats).
std::vector<Material> successors(const Material& m);

}  // namespace egbbgen

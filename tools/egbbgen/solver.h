// Retrograde solution of one material for both sides to move.
//
// Every index of the table is a node: the position the index formulas name (kings from
// the king-pair tables, men in table order), or an unused index when that position cannot
// occur. A node's moves either stay in the table (quiet moves) or leave it (captures,
// promotions), whose results are read from the tables already solved. Each node counts its
// quiet moves not yet known to lose; positions won or lost are propagated backwards through
// the reverse quiet moves: a lost node makes its predecessors won, a won node takes one
// from each predecessor's count, and a count reaching zero with no drawing way out makes
// that predecessor lost. What is left undecided is a draw.
//
// The results are written in the raw layout of the table files: index i in bits 2 (i & 3)
// of byte i >> 2, code 0 draw, 1 the side to move wins, 2 it loses. Unused indexes take
// the code of the nearest used index before them, which keeps the runs long.
#pragma once

#include "material.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace egbbgen {

using RawTable = std::vector<uint8_t>;

constexpr int CODE_DRAW = 0, CODE_WIN = 1, CODE_LOSS = 2;

inline int raw_code(const uint8_t* raw, uint32_t i) { return (raw[i >> 2] >> (2 * (i & 3))) & 3; }

// Solved tables found the way a probe finds them: by number of men and record slot.
class TableSet {
public:
    void add(const Material& m, int side, RawTable raw);
    const RawTable* find(int men, int record) const;
    bool has(const Material& m) const { return find(m.men(), m.record(0)) && find(m.men(), m.record(1)); }
    // Forgets every table but those of the listed materials.
    void keep_only(const std::vector<Material>& keep);

private:
    // Tables by number of men (3..5) and record slot; an empty table is absent.
    std::vector<RawTable> tables[6];
};

// Result code of a position of any solved table (0 draw, 1 win, 2 loss for the side to
// move); bare kings are a draw. Returns -1 when its table is not in the set.
int probe(const TableSet& set, int side, int wk, int bk, const int piece[3], const int square[3]);

// Called now and then with the share of the work done (0..1).
using Progress = std::function<void(double)>;

// Solves `m` for both sides; every table in successors(m) must be in `known`.
void solve(const Material& m, const TableSet& known, RawTable raw[2], const Progress& progress = {});

// One-time tables of the generator (board and indexing); safe to call again.
void init_generator();

}  // namespace egbbgen

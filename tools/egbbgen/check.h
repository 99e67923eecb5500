// The one-ply check of a solved table: every position's result must follow from the
// results of its successors, read through the probe's own indexing from this table and
// the tables its captures and promotions lead into.
#pragma once

#include "material.h"
#include "solver.h"

#include <cstdint>
#include <string>

namespace egbbgen {

struct CheckReport {
    uint64_t positions = 0;  // legal positions looked at
    uint64_t faults = 0;     // positions whose result disagrees with their successors
    std::string first_fault; // a description of the first of them
};

// Checks every `stride`-th index of both sides of `m`; `set` holds m and its successors.
CheckReport check_one_ply(const Material& m, const TableSet& set, uint32_t stride = 1);

}  // namespace egbbgen

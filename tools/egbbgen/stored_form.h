// The stored form of a table's positions. Index i names one position: the kings from the
// king-pair tables (canonical without pawns, the lead pawn on files a to d with pawns) and
// the men in table order. Some indexes name no position that can occur.
#pragma once

#include "board.h"
#include "material.h"

#include <cstdint>

namespace egbbgen {

// Builds the inverse king-pair tables; needs init_indices() first.
void init_stored_form();

// The position of index i with `side` to move. False when it cannot occur: two men on one
// square, or the side not to move in check.
bool decode_index(const Material& m, uint32_t i, int side, Pos& p);

// What the index formulas of a material depend on: its number of men and which slots hold
// pawns.
struct IndexLayout {
    explicit IndexLayout(const Material& m);
    int n;           // men besides the kings
    int pawns = 0;   // bit k set when slot k holds a pawn
};

// The index of a position already in the stored form (no symmetry applied, men in table
// order): the index formulas without the normalisation.
uint32_t stored_index(const IndexLayout& layout, const Pos& p);

}  // namespace egbbgen

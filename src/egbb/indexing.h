// Position indexing of the bitbase tables. A probe gives the side to move, both kings and up
// to three (piece, square) pairs; indexing puts the pieces in a fixed order, exchanges the
// colours when the stronger side is Black, folds the board by symmetry (eight symmetries
// without pawns, the left-right mirror with pawns) and yields the table record and the
// position's number in it. Squares here are a1 = 0 .. h8 = 63; piece codes are the
// bitbase codes (1..6 white king..pawn, 7..12 black king..pawn).
#pragma once

#include <cstdint>

extern int KK_index[4096];     // pawnless king pair -> 0..461, -2 for adjacent kings
extern int KK_WP_index[4096];  // king pair with pawns -> 0..3611, -2 for adjacent kings
extern int rotation[4096];     // symmetry bringing a king pair to its canonical form
extern const int K_TR[64];     // folds the board onto the triangle a1-d1-d4
extern const int K1_TR[64];    // numbers the squares with rank <= file, 0..35

// Symmetry bits of `rotation`, applied in this order.
constexpr int MIRROR_FILES = 1;  // x ^ 7
constexpr int MIRROR_RANKS = 2;  // x ^ 56
constexpr int MIRROR_DIAG = 4;   // reflection in the a1-h8 diagonal

// Builds KK_index, rotation and KK_WP_index; called once before any probe.
void init_indices();

// The square x after the symmetry r (bit 1, then bit 2, then bit 4).
int transform_square(int x, int r);

// The table a position belongs to and its number in that table. `men` is 3, 4 or 5 and
// selects the record array; `record` is the slot in it (egbb3piece[side * 14 + P],
// egbb4piece[side * 196 + A * 14 + B], egbb5piece[side * 2744 + F * 196 + S * 14 + T]).
struct POSITION_INDEX {
    int men;         // 0 for bare kings (a draw, no table)
    int record;      // slot in the record array of that many men
    uint32_t index;  // position number inside the table
};

// Normalises and indexes a position: side to move (0 White, 1 Black), king squares and the
// three pieces packed from the first (code 0 = absent). Returns men = 0 for bare kings.
// Adjacent kings or men sharing a square are not valid input.
POSITION_INDEX get_index(int side, int wk, int bk, const int piece[3], const int square[3]);

// Number of positions in the table of the normalised pieces p1, p2, p3 (0 = absent); the
// raw table holds four positions a byte.
uint32_t table_positions(int p1, int p2, int p3);

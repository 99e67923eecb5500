// The table records of every material, indexed by side to move and normalised pieces:
// egbb3piece[side * 14 + p1], egbb4piece[side * 196 + p1 * 14 + p2],
// egbb5piece[side * 2744 + p1 * 196 + p2 * 14 + p3].
#pragma once

#include <cstdint>

#include "egbb/table.h"

extern EGBB egbb3piece[28];
extern EGBB egbb4piece[392];
extern EGBB egbb5piece[5488];

// What the last load found in its folder: tables (materials with the file of at least one
// side to move) and files, by number of men (3..5).
struct EGBB_FOUND {
    bool folder_exists;
    int tables[6];
    int files[6];
};
extern EGBB_FOUND egbb_found;

// The record of a normalised position, or null when the position is bare kings or no
// table's: `men` and `record` as the indexing gives them.
EGBB* egbb_record(int men, int record);
// Opens both sides' files of one material (pieces as in the file names: p1 white);
// returns the number of files opened (0 to 2).
int open_egbb(const char* path, int state, int p1, int p2, int p3);
// The table and the position number of a position (squares 0..63, pieces packed);
// false for bare kings or a position outside every table.
bool egbb_locate(int side, int w_king, int b_king, int piece1, int square1, int piece2,
                 int square2, int piece3, int square3, EGBB*& table, uint32_t& index);

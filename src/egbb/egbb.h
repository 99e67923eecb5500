// Endgame bitbases: the settings that select and locate them and the probe that the
// evaluation asks. Until tables are loaded every probe answers 99999, "no information".
#pragma once

extern int egbb;             // bitbases in use
extern int egbb_5men;        // five-man tables loaded as well
extern int egbb_cache;       // block cache size in megabytes
extern char egbb_path[255];  // directory of the table files, ending in a separator

// Side to move (0 light, 1 dark), king squares and three (piece, square) pairs, squares
// numbered a1 = 0 .. h8 = 63. Returns 0 for a draw, a score for the side to move, or
// 99999 when no table answers.
int find_egbb5(int side, int wk, int bk, int p1, int s1, int p2, int s2, int p3, int s3);

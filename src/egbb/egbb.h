// Endgame bitbases as the engine sees them: the settings that select and locate them, the
// start-up load and the probes that the evaluation asks.
#pragma once

extern int egbb;             // bitbases in use
extern int egbb_5men;        // five-man tables loaded as well
extern int egbb_cache;       // block cache size in megabytes
extern char egbb_path[255];  // directory of the table files, ending in a separator

// Prints the folder and loads every table in it with the cache and memory policy of the
// settings; warns when 5MEN is on and the folder holds no five-man table. Returns 0.
int init_egbb();
// Side to move (0 light, 1 dark), king squares and three (piece, square) pairs, squares
// numbered a1 = 0 .. h8 = 63. Returns 0 for a draw, a score for the side to move, or
// 99999 when no table answers.
int find_egbb5(int side, int wk, int bk, int p1, int s1, int p2, int s2, int p3, int s3);
// The same with two pairs.
int find_egbb4(int side, int wk, int bk, int p1, int s1, int p2, int s2);

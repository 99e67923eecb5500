// The learning file "ovra.lrn": a fixed-size table of 12-byte records addressed by the
// 32-bit position key `hash`, remembering the score and depth of root moves' searches.
#pragma once

#include <cstdio>

extern int learning;       // learning enabled (setting LEARN)
extern FILE* learn_file;   // the open file, or null
extern int learn_size;     // records in the file (length / 12)

// The most records a learning file may have: 192 MiB on disk. A larger table serves no
// search and would only fill the disk.
constexpr int MAX_LEARN_ENTRIES = 1 << 24;

void init_learn();
void close_learn();
// Writes a new file of n empty records (n up to MAX_LEARN_ENTRIES) in place of the old one;
// a failed write leaves the old file as it was.
void create_learn_file(int n);
void clear_learn_file();
// Stores a root move's result for the current `hash` (the position after the move).
void wlearn(int depth, int score, int move);
// The stored score of the move in the current `hash` position when it was searched deeper
// than `depth`, else NO_INFO (eval.h).
int rlearn(int depth, int move);

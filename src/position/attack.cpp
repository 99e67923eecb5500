// Attack detection. `newattack` looks outward from the square (the hot path: every
// legality and check test); `attack` scans the attacker's pieces and serves the squares
// a castling king crosses. Both give the same answer for every square and colour.
#include "position/position.h"

namespace {

constexpr int offsetsoptim[4] = {4, 4, 8, 8};
constexpr int offsetoptim[4][8] = {
    {10, -10, -1, 1, 0, 0, 0, 0},           // orthogonal rays: rook, queen
    {11, -11, 9, -9, 0, 0, 0, 0},           // diagonal rays: bishop, queen
    {8, -8, 12, -12, 19, -19, 21, -21},     // knight jumps
    {10, -10, -1, 1, 11, -11, 9, -9}        // king steps
};

// The squares of each ray and jump above, listed per square once and for all: a walk reads
// one entry a step instead of two mailbox lookups. Every list ends with -1.
struct Lines {
    int8_t ray[64][8][8];   // groups 0 and 1: directions 0-3 orthogonal, 4-7 diagonal
    int8_t jump[2][64][9];  // groups 2 and 3: knight and king targets
};

constexpr Lines make_lines()
{
    Lines l{};
    auto step = [](int sq, int offset) {
        // A mailbox offset is 10 per row and 1 per column; rows run from rank 8 down.
        const int sign = offset < 0 ? -1 : 1;
        const int rows = (offset + 5 * sign) / 10, cols = offset - 10 * rows;
        const int r = sq / 8 + rows, c = sq % 8 + cols;
        return r < 0 || r > 7 || c < 0 || c > 7 ? -1 : r * 8 + c;
    };
    for (int sq = 0; sq < 64; ++sq) {
        for (int group = 0; group < 2; ++group) {
            for (int k = 0; k < 4; ++k) {
                int n = 0;
                for (int t = step(sq, offsetoptim[group][k]); t != -1; t = step(t, offsetoptim[group][k]))
                    l.ray[sq][group * 4 + k][n++] = (int8_t)t;
                l.ray[sq][group * 4 + k][n] = -1;
            }
        }
        for (int group = 2; group < 4; ++group) {
            int n = 0;
            for (int k = 0; k < offsetsoptim[group]; ++k)
                if (int t = step(sq, offsetoptim[group][k]); t != -1) l.jump[group - 2][sq][n++] = (int8_t)t;
            l.jump[group - 2][sq][n] = -1;
        }
    }
    return l;
}

constexpr Lines lines = make_lines();

bool ray_hits(int sq, int s, int group, int p1, int p2)
{
    for (int k = 0; k < 4; ++k) {
        for (const int8_t* t = lines.ray[sq][group * 4 + k]; *t >= 0; ++t) {
            if (color[*t] != EMPTY) {
                if (color[*t] == s && (piece[*t] == p1 || piece[*t] == p2)) return true;
                break;
            }
        }
    }
    return false;
}

bool step_hits(int sq, int s, int group, int p)
{
    for (const int8_t* t = lines.jump[group - 2][sq]; *t >= 0; ++t)
        if (color[*t] == s && piece[*t] == p) return true;
    return false;
}

}  // namespace

int newattack(int sq, int s)
{
    if (s == LIGHT) {
        if (sq <= 54 && COL(sq + 9) != 0 && color[sq + 9] == LIGHT && piece[sq + 9] == PAWN) return 1;
        if (sq <= 56 && COL(sq + 7) != 7 && color[sq + 7] == LIGHT && piece[sq + 7] == PAWN) return 1;
    } else {
        if (sq >= 7 && COL(sq - 7) != 0 && color[sq - 7] == DARK && piece[sq - 7] == PAWN) return 1;
        if (sq >= 9 && COL(sq - 9) != 7 && color[sq - 9] == DARK && piece[sq - 9] == PAWN) return 1;
    }
    if (ray_hits(sq, s, 0, ROOK, QUEEN)) return 1;
    if (ray_hits(sq, s, 1, BISHOP, QUEEN)) return 1;
    if (step_hits(sq, s, 2, KNIGHT)) return 1;
    if (step_hits(sq, s, 3, KING)) return 1;
    return 0;
}

int in_check(int s)
{
    return newattack(king_position[s], s ^ 1);
}

int attack(int sq, int s)
{
    for (int i = 0; i < 64; ++i) {
        if (color[i] != s) continue;
        int p = piece[i];
        if (p == PAWN) {
            if (s == LIGHT) {
                if (COL(i) != 0 && i - 9 == sq) return 1;
                if (COL(i) != 7 && i - 7 == sq) return 1;
            } else {
                if (COL(i) != 0 && i + 7 == sq) return 1;
                if (COL(i) != 7 && i + 9 == sq) return 1;
            }
            continue;
        }
        for (int j = 0; j < offsets[p]; ++j) {
            for (int n = i;;) {
                n = mailbox[mailbox64[n] + offset[p][j]];
                if (n == -1) break;
                if (n == sq) return 1;
                if (color[n] != EMPTY || !slide[p]) break;
            }
        }
    }
    return 0;
}

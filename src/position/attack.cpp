// Attack detection. `newattack` looks outward from the square (the hot path: every
// legality and check test); `attack` scans the attacker's pieces and serves the squares
// a castling king crosses. Both give the same answer for every square and colour.
#include "position/position.h"

namespace {

// Whether the first man on one of the slider's rays from sq (the shared ray lists of the
// board) is side s's `slider` or queen.
bool ray_hits(int sq, int s, int slider)
{
    for (int d = 0; d < offsets[slider]; ++d) {
        for (const int8_t* t = piece_rays.to[slider][sq][d]; *t >= 0; ++t) {
            if (color[*t] != EMPTY) {
                if (color[*t] == s && (piece[*t] == slider || piece[*t] == QUEEN)) return true;
                break;
            }
        }
    }
    return false;
}

// Whether side s has a `p` (knight or king) one jump or step from sq.
bool step_hits(int sq, int s, int p)
{
    for (int d = 0; d < offsets[p]; ++d) {
        const int t = piece_rays.to[p][sq][d][0];
        if (t >= 0 && color[t] == s && piece[t] == p) return true;
    }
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
    if (ray_hits(sq, s, ROOK)) return 1;
    if (ray_hits(sq, s, BISHOP)) return 1;
    if (step_hits(sq, s, KNIGHT)) return 1;
    if (step_hits(sq, s, KING)) return 1;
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

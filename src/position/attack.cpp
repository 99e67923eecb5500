// Attack detection. `newattack` looks outward from the square (the hot path: every
// legality and check test), with masks: the attacker's men a jump, a step or a line away,
// and the first man on each ray. `attack` scans the attacker's pieces and serves the
// squares a castling king crosses. Both give the same answer for every square and colour.
#include "position/position.h"

namespace {

// Whether the first man on one of the slider's rays from sq is side s's `slider` or queen.
// The ray's occupied squares come as a mask; the first man is the nearest of them.
bool ray_hits(int sq, int s, int slider, uint64_t occupied)
{
    const uint64_t* ray = attack_masks.ray[slider == ROOK][sq];
    for (int d = 0; d < 4; ++d) {
        const uint64_t men = ray[d] & occupied;
        if (!men) continue;
        const int t = d < 2 ? 63 - __builtin_clzll(men) : __builtin_ctzll(men);
        if (color[t] == s && (piece[t] == slider || piece[t] == QUEEN)) return true;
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
    // The attacker's men a knight's jump or a king's step away, then along the lines; the
    // rays are walked only when one of its men stands on them.
    const uint64_t men = squares_of(s);
    for (uint64_t m = attack_masks.steps[0][sq] & men; m;)
        if (piece[next_square(m)] == KNIGHT) return 1;
    for (uint64_t m = attack_masks.steps[1][sq] & men; m;)
        if (piece[next_square(m)] == KING) return 1;
    if (!(attack_masks.lines[sq] & men)) return 0;
    const uint64_t occupied = ~squares_of(EMPTY);
    if (ray_hits(sq, s, ROOK, occupied)) return 1;
    if (ray_hits(sq, s, BISHOP, occupied)) return 1;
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

// Attack detection. `newattack` looks outward from the square (the hot path: every
// legality and check test), with masks: the attacker's knights a jump away, its king a
// step away, and the first man on each ray that holds one of its sliders. `attack` scans
// the attacker's pieces and serves the squares a castling king crosses. Both give the same
// answer for every square and colour.
#include "position/position.h"

namespace {

// Whether one of `sliders` (a mask of the attacker's rooks and queens, or of its bishops and
// queens) is the first man on one of the four rays from sq. A ray is looked at only when one
// of them stands on it; its first man is the nearest of its occupied squares.
bool ray_hits(const uint64_t* ray, uint64_t sliders, uint64_t occupied)
{
    for (int d = 0; d < 4; ++d) {
        const uint64_t men = ray[d] & occupied;
        if (!(men & sliders)) continue;
        const int t = d < 2 ? 63 - __builtin_clzll(men) : __builtin_ctzll(men);
        if (sliders >> t & 1) return true;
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
    // The attacker's knights a jump away and its king a step away, then its sliders along
    // the lines.
    const uint64_t* men = piece_squares[s];
    if (attack_masks.steps[0][sq] & men[KNIGHT]) return 1;
    if (attack_masks.steps[1][sq] & men[KING]) return 1;
    const uint64_t occupied = color_squares[LIGHT] | color_squares[DARK];
    if (ray_hits(attack_masks.ray[1][sq], men[ROOK] | men[QUEEN], occupied)) return 1;
    if (ray_hits(attack_masks.ray[0][sq], men[BISHOP] | men[QUEEN], occupied)) return 1;
    return 0;
}

uint64_t attackers(int sq, int s, uint64_t occupied)
{
    const uint64_t* men = piece_squares[s];
    uint64_t found = (pawn_sources(sq, s) & men[PAWN]) | (attack_masks.steps[0][sq] & men[KNIGHT]) |
                     (attack_masks.steps[1][sq] & men[KING]);
    for (int i = 0; i < 2; ++i) {
        const uint64_t sliders = (men[i == 0 ? BISHOP : ROOK] | men[QUEEN]) & occupied;
        const uint64_t* ray = attack_masks.ray[i][sq];
        for (int d = 0; d < 4; ++d)
            if (ray[d] & sliders) found |= ray_reach(ray[d], occupied, d < 2) & sliders;
    }
    return found & occupied;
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

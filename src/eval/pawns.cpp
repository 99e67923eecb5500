// Pawn structure and the king's endgame placement: the score of one pawn (its square by
// stage, doubled, isolated, backward, passed by rank) and the table that draws the king
// to the centre in the endgame. The evaluation sums them per colour and caches the total
// in the pawn hash table.
#include "eval/eval.h"

const int king_endgame_pcsq[64] = {
     3, 10, 17, 24, 24, 17, 10,  3,
     9, 20, 28, 35, 35, 28, 20,  9,
    16, 25, 34, 40, 40, 34, 25, 16,
    20, 27, 33, 48, 48, 33, 27, 20,
    18, 24, 28, 34, 34, 30, 24, 18,
    12, 17, 22, 27, 27, 22, 17, 12,
     6, 11, 16, 21, 21, 16, 11,  6,
    -5,  5, 10, 15, 15, 10,  5, -5,
};

namespace {

// Light's view, rank 8 first; a dark pawn reads the flipped square.
const int pawn_emid_pcsq[64] = {
    0, 0, 0,   0,   0,  0,  0,  0,
    0, 0, 0,   0,   0,  0,  0,  0,
    0, 0, 0,   4,   4,  0,  0,  0,
    0, 0, 2,   8,   8,  0,  0,  0,
    5, 5, 7,  12,  12,  4,  4,  0,
    3, 2, 3,   6,   6, -2, -1, -1,
    0, 0, 0, -20, -20,  0,  0,  0,
    0, 0, 0,   0,   0,  0,  0,  0,
};

const int pawn_lmid_pcsq[64] = {
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 5, 5,  5,  6,  6,  5, 5,
    5, 5, 8, 10, 12, 16, 10, 8,
    5, 1, 5,  7, 12, 16,  7, 5,
    1, 0, 1,  6, 12, 16,  6, 1,
    0, 0, 1,  5,  8,  8,  5, 1,
    0, 2, 3,  4,  6,  6,  4, 3,
    2, 0, 0,  0,  0,  0,  0, 0,
};

const int pawn_end_pcsq[64] = {
     0,  0,  0,  0,  0,  0,  0,  0,
    10, 11, 11, 11, 11, 11, 11, 10,
     8,  9,  9,  9,  9,  9,  9,  8,
     6,  7,  7,  7,  7,  7,  7,  6,
     4,  4,  4,  4,  4,  4,  4,  4,
     2,  2,  2,  2,  2,  2,  2,  2,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
};

const int* pawn_table()
{
    if (Stage == STAGE_LATE_MIDGAME) return pawn_lmid_pcsq;
    if (Stage == STAGE_ENDGAME) return pawn_end_pcsq;
    return pawn_emid_pcsq;
}

constexpr int DOUBLED = 20, ISOLATED = 25, BACKWARD = 9;

}  // namespace

// Rows grow towards rank 1, so for light "behind" is a larger row; pawn_rank holds 0 for
// a file without light pawns.
int eval_light_pawn(int sq)
{
    const int r = ROW(sq), f = COL(sq) + 1;
    const int* own = pawn_rank[LIGHT];
    const int* foe = pawn_rank[DARK];
    int score = pawn_table()[sq];
    int passed_mult = 25, backward_mult = 16;

    if (own[f] > r) {
        score -= DOUBLED;
        passed_mult = 5;
        backward_mult = -4;
    }
    if (own[f - 1] == 0 && own[f + 1] == 0) {
        score -= ISOLATED;
    } else if (r > own[f - 1] && r > own[f + 1]) {
        score -= BACKWARD;
        passed_mult = backward_mult;
    }
    if (r <= foe[f - 1] && r <= foe[f] && r <= foe[f + 1]) score += passed_mult * (7 - r);
    return score;
}

// The mirror of eval_light_pawn: "behind" is a smaller row, 7 marks a file without dark
// pawns.
int eval_dark_pawn(int sq)
{
    const int r = ROW(sq), f = COL(sq) + 1;
    const int* own = pawn_rank[DARK];
    const int* foe = pawn_rank[LIGHT];
    int score = pawn_table()[flip[sq]];
    int passed_mult = 25, backward_mult = 16;

    if (own[f] < r) {
        score -= DOUBLED;
        passed_mult = 5;
        backward_mult = -4;
    }
    if (own[f - 1] == 7 && own[f + 1] == 7) {
        score -= ISOLATED;
    } else if (r < own[f - 1] && r < own[f + 1]) {
        score -= BACKWARD;
        passed_mult = backward_mult;
    }
    if (r >= foe[f - 1] && r >= foe[f] && r >= foe[f + 1]) score += passed_mult * r;
    return score;
}

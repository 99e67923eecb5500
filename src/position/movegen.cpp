// Pseudo-legal move generation into the stacked lists of `gen_dat`, each move with its
// ordering score. A move may leave the own king attacked and castling comes from the
// rights alone: `makemove` is the one legality test.
#include "position/position.h"

int history[64][64];
int bf_history[64][64];

void gen_push(int from, int to, int bits)
{
    if ((bits & MF_PAWN) && (side == LIGHT ? to <= 7 : to >= 56)) {
        for (int p = KNIGHT; p <= QUEEN; ++p) {
            MoveEntry& g = gen_dat[first_move[ply + 1]++];
            g.m.b.from = (int8_t)from;
            g.m.b.to = (int8_t)to;
            g.m.b.promote = (uint8_t)p;
            g.m.b.bits = (uint8_t)(bits | MF_PROMOTE);
            g.score = 1500000 + p * 10;
        }
        return;
    }
    MoveEntry& g = gen_dat[first_move[ply + 1]++];
    g.m.b.from = (int8_t)from;
    g.m.b.to = (int8_t)to;
    g.m.b.promote = 0;
    g.m.b.bits = (uint8_t)bits;
    if (color[to] != EMPTY)
        g.score = 1000000 - piece[from] + 10 * piece[to];
    else if (const int h = history[from][to])  // most quiet moves have none: spare the division
        g.score = h * 100 / (bf_history[from][to] + 1);
    else
        g.score = 0;
}

namespace {

constexpr int PAWN_CAPTURE = MF_PAWN | MF_CAPTURE;
constexpr int PAWN_DOUBLE = MF_PAWN | MF_DOUBLE;
constexpr int EP_CAPTURE = MF_PAWN | MF_EP | MF_CAPTURE;

void gen_pawn(int sq, bool captures_only)
{
    if (side == LIGHT) {
        if (COL(sq) != 0 && color[sq - 9] == DARK) gen_push(sq, sq - 9, PAWN_CAPTURE);
        if (COL(sq) != 7 && color[sq - 7] == DARK) gen_push(sq, sq - 7, PAWN_CAPTURE);
        if (color[sq - 8] == EMPTY) {
            if (!captures_only || sq <= 15) gen_push(sq, sq - 8, MF_PAWN);
            if (!captures_only && sq >= 48 && color[sq - 16] == EMPTY) gen_push(sq, sq - 16, PAWN_DOUBLE);
        }
    } else {
        if (COL(sq) != 0 && color[sq + 7] == LIGHT) gen_push(sq, sq + 7, PAWN_CAPTURE);
        if (COL(sq) != 7 && color[sq + 9] == LIGHT) gen_push(sq, sq + 9, PAWN_CAPTURE);
        if (color[sq + 8] == EMPTY) {
            if (!captures_only || sq >= 48) gen_push(sq, sq + 8, MF_PAWN);
            if (!captures_only && sq <= 15 && color[sq + 16] == EMPTY) gen_push(sq, sq + 16, PAWN_DOUBLE);
        }
    }
}

void gen_piece(int sq, bool captures_only)
{
    const int p = piece[sq];
    for (int j = 0; j < offsets[p]; ++j) {
        for (const int8_t* t = piece_rays.to[p][sq][j]; *t >= 0; ++t) {
            const int n = *t;
            if (color[n] != EMPTY) {
                if (color[n] == xside) gen_push(sq, n, MF_CAPTURE);
                break;
            }
            if (!captures_only) gen_push(sq, n, 0);  // a quiet piece move has no flag
        }
    }
}

void gen_ep()
{
    if (ep == -1) return;
    if (side == LIGHT) {
        if (COL(ep) != 0 && color[ep + 7] == LIGHT && piece[ep + 7] == PAWN) gen_push(ep + 7, ep, EP_CAPTURE);
        if (COL(ep) != 7 && color[ep + 9] == LIGHT && piece[ep + 9] == PAWN) gen_push(ep + 9, ep, EP_CAPTURE);
    } else {
        if (COL(ep) != 0 && color[ep - 9] == DARK && piece[ep - 9] == PAWN) gen_push(ep - 9, ep, EP_CAPTURE);
        if (COL(ep) != 7 && color[ep - 7] == DARK && piece[ep - 7] == PAWN) gen_push(ep - 7, ep, EP_CAPTURE);
    }
}

void gen_all(bool captures_only)
{
    first_move[ply + 1] = first_move[ply];
    for (uint64_t m = squares_of(side); m;) {
        const int sq = next_square(m);
        if (piece[sq] == PAWN)
            gen_pawn(sq, captures_only);
        else
            gen_piece(sq, captures_only);
    }
    if (!captures_only) {
        if (side == LIGHT) {
            if (castle & CASTLE_WK) gen_push(60, 62, MF_CASTLE);
            if (castle & CASTLE_WQ) gen_push(60, 58, MF_CASTLE);
        } else {
            if (castle & CASTLE_BK) gen_push(4, 6, MF_CASTLE);
            if (castle & CASTLE_BQ) gen_push(4, 2, MF_CASTLE);
        }
    }
    gen_ep();
}

}  // namespace

void gen() { gen_all(false); }

void gen_caps() { gen_all(true); }

bool is_generated(Move m)
{
    for (int i = first_move[0]; i < first_move[1]; ++i)
        if (gen_dat[i].m == m) return true;
    return false;
}

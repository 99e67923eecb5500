// Pseudo-legal move generation into the stacked lists of `gen_dat`, each move with its
// ordering score. A move may leave the own king attacked and castling comes from the
// rights alone: `makemove` is the one legality test.
#include "position/position.h"

int history[64][64];
int bf_history[64][64];

namespace {

// Appends one move (the four promotions for a pawn reaching the last rank) to the list of
// the ply, with its ordering score; inlined into every loop of the generators below.
[[gnu::always_inline]] inline void gen_push(int from, int to, int bits)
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

// The moves along one ray of a slider, nearest square first, then the capture of the first
// man when he is the opponent's. Rays that run to lower squares (`down`) meet their squares
// from the highest.
template <bool down>
void gen_ray(int sq, uint64_t ray, uint64_t occupied, bool captures_only)
{
    const uint64_t reach = ray_reach(ray, occupied, down);
    if (!captures_only) {
        for (uint64_t quiet = reach & ~occupied; quiet;) {
            const int to = down ? 63 - __builtin_clzll(quiet) : __builtin_ctzll(quiet);
            quiet ^= 1ULL << to;
            gen_push(sq, to, 0);  // a quiet piece move has no flag
        }
    }
    if (const uint64_t hit = reach & color_squares[xside]) gen_push(sq, __builtin_ctzll(hit), MF_CAPTURE);
}

// A bishop's (i = 0) or a rook's (1) rays in the generation order: the two to lower squares,
// then the two to higher ones.
void gen_slider(int sq, int i, uint64_t occupied, bool captures_only)
{
    const uint64_t* ray = attack_masks.ray[i][sq];
    gen_ray<true>(sq, ray[0], occupied, captures_only);
    gen_ray<true>(sq, ray[1], occupied, captures_only);
    gen_ray<false>(sq, ray[2], occupied, captures_only);
    gen_ray<false>(sq, ray[3], occupied, captures_only);
}

// The queen's directions interleave the bishop's and the rook's rays.
void gen_queen(int sq, uint64_t occupied, bool captures_only)
{
    const uint64_t* bishop = attack_masks.ray[0][sq];
    const uint64_t* rook = attack_masks.ray[1][sq];
    gen_ray<true>(sq, bishop[0], occupied, captures_only);
    gen_ray<true>(sq, rook[0], occupied, captures_only);
    gen_ray<true>(sq, bishop[1], occupied, captures_only);
    gen_ray<true>(sq, rook[1], occupied, captures_only);
    gen_ray<false>(sq, rook[2], occupied, captures_only);
    gen_ray<false>(sq, bishop[2], occupied, captures_only);
    gen_ray<false>(sq, rook[3], occupied, captures_only);
    gen_ray<false>(sq, bishop[3], occupied, captures_only);
}

// A knight's jumps or a king's steps (i = 0 or 1): their directions meet the squares in
// ascending order.
void gen_steps(int sq, int i, bool captures_only)
{
    const uint64_t targets = attack_masks.steps[i][sq] & ~color_squares[side];
    const uint64_t enemies = color_squares[xside];
    for (uint64_t m = captures_only ? targets & enemies : targets; m;) {
        const int to = next_square(m);
        gen_push(sq, to, enemies >> to & 1 ? MF_CAPTURE : 0);
    }
}

void gen_piece(int sq, bool captures_only)
{
    const uint64_t occupied = color_squares[LIGHT] | color_squares[DARK];
    switch (piece[sq]) {
    case KNIGHT: gen_steps(sq, 0, captures_only); break;
    case BISHOP: gen_slider(sq, 0, occupied, captures_only); break;
    case ROOK: gen_slider(sq, 1, occupied, captures_only); break;
    case QUEEN: gen_queen(sq, occupied, captures_only); break;
    default: gen_steps(sq, 1, captures_only); break;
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

// evalbench: speed of the static evaluation, in evaluations per second, over every
// position of the depth-3 move trees of a fixed set of positions (all four stages, open
// and closed pawn structures, bare endgames). Measured once with the pawn hash and once
// recomputing the pawn structure every time; the cost of walking the trees is measured
// alone and taken off.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "search/hash.h"

namespace {

const char* const positions[][3] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq"},
    {"r1bq1rk1/pp2nppp/2n1p3/3pP3/1b1P4/2NB1N2/PP3PPP/R1BQK2R", "w", "KQ"},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R", "b", "KQ"},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R", "w", "KQ"},
    {"r3r1k1/pp1n1ppp/2p5/8/8/2P5/PP1N1PPP/R3R1K1", "w", "-"},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8", "w", "-"},
    {"4k3/pppp4/8/8/8/8/PPPP4/4K3", "w", "-"},
    {"8/5pk1/6p1/8/2B5/6P1/5PK1/3r4", "b", "-"},
    {"4k3/8/8/8/8/8/8/R3K2R", "w", "KQ"},
};

bool with_eval;
uint64_t evaluated;
volatile int sink;

void walk(int depth)
{
    if (with_eval) {
        sink = eval();
        ++evaluated;
    }
    if (depth == 0) return;
    gen();
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        if (!makemove(gen_dat[i].m)) continue;
        walk(depth - 1);
        takeback();
    }
}

double walk_all(bool evaluate)
{
    with_eval = evaluate;
    evaluated = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& p : positions) {
        init_board();
        set_fen(p[0], p[1], p[2]);
        set_fen_state("-", "0");
        if (hashing) HashPawnClear();
        walk(3);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main()
{
    HashPawnInit();
    const double walking = walk_all(false);
    for (int h : {1, 0}) {
        hashing = h;
        hash_pawn_hit = 0;
        const double total = walk_all(true);
        const double s = total > walking ? total - walking : total;
        printf("eval %s: %llu positions, %.3f s (walk %.3f s), %.0f evals/s, %d pawn hash hits\n",
               h ? "with pawn hash" : "without pawn hash", (unsigned long long)evaluated, s,
               walking, evaluated / s, hash_pawn_hit);
    }
    return 0;
}

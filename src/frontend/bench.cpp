// The search benchmark of the bench tool and of "ovra bench": a fixed list of positions, each
// searched by `think` to a fixed depth with the hash tables emptied before it, once with every
// pruning switch on (null move, razoring, futility, late-move reductions, delta 200) and once
// with the defaults (all off). The total node count of a run is the search's signature: it is
// the same run after run, and changes only when the search's behaviour does.
//
// Two counts: `nodes` as the search counts them (positions, exchange evaluations and
// pruned moves: the signature) and `positions`, the positions the search entered (the
// moves it made, none inside an exchange evaluation), each with its rate.
//
// Output: a line per position and run ("<n> <nodes> nodes <positions> positions <ms> ms
// <fen>"), then
//   bench-pruning <nodes> nodes <nps> nps
//   bench-pruning <positions> positions <pps> positions/s
//   pruning ratio <pruned nodes / default nodes>
//   bench <positions> positions <pps> positions/s      (the default run)
//   bench <nodes> nodes <nps> nps          (the default run, always the last line)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "frontend/frontend.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

const char* const kPositions[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq - 0 1",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1",
    // Middlegames
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
    "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - - 0 1",
    "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - - 0 1",
    "1qr3k1/p2nbppp/bp2p3/3p4/3P4/1P2PNP1/P2Q1PBP/1N2R1K1 b - - 0 1",
    "r2qnrnk/p2b2b1/1p1p2pp/2pPpp2/1PP1P3/PRNBB3/3QNPPP/5RK1 w - - 0 1",
    // Tactics
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "1rbq1rk1/p1b1nppp/1p2p3/8/1B1pN3/P2B4/1P3PPP/2RQ1R1K w - - 0 1",
    "r2q1r1k/pb3p1p/2n1p2Q/5p2/8/3B2N1/PP3PPP/R3R1K1 w - - 0 1",
    "2r4k/pB4bp/1p4p1/6q1/1P1n4/2N5/P4PPP/2R1Q1K1 b - - 0 1",
    "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1",
    // Endgames
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/4p3/p2p4/2pP4/2P1P3/1P4k1/1P1K4/8 w - - 0 1",
    "8/5p2/pk2p3/4P2p/2b1pP1P/P3P2B/8/7K w - - 0 1",
    "8/2k5/4p3/1nb2p2/2K5/8/6B1/8 w - - 0 1",
    "7k/5K2/5P1p/3p4/6P1/3p4/8/8 w - - 0 1",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "8/8/8/4k3/8/8/8/RR4K1 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};

struct Counts {
    long long nodes;
    long long positions;
};

// One search with the tables emptied; its progress lines are not wanted here.
Counts search_position(const char* fen, unsigned depth)
{
    setup_position(fen);  // the bench's own positions, all sound
    gen();
    HashReset();
    HashPawnReset();
    stop_depth = 1;
    last_score = 0;
    max_depth = depth;
    max_time = 0xFFFFFFFFu;
    const int saved = divert_stdout("/dev/null");
    think(0);
    restore_stdout(saved);
    return {nodes, positions};
}

struct Totals {
    long long nodes;
    long long positions;
    unsigned ms;
};

Totals run(unsigned depth, bool pruning)
{
    nulling_move = razor = futility = lmr = pruning ? 1 : 0;
    delta = pruning ? 200 : 0;
    Totals t{0, 0, 0};
    int n = 0;
    for (const char* fen : kPositions) {
        const unsigned start = get_ms();
        const Counts count = search_position(fen, depth);
        const unsigned ms = get_ms() - start;
        t.nodes += count.nodes;
        t.positions += count.positions;
        t.ms += ms;
        printf("%2d %10lld nodes %10lld positions %6u ms  %s\n", ++n, count.nodes, count.positions, ms, fen);
        fflush(stdout);
    }
    return t;
}

// A count per second of the run's time.
long long rate(long long count, const Totals& t) { return t.ms ? count * 1000 / t.ms : count * 1000; }

}  // namespace

void run_bench(unsigned depth)
{
    // Only the clock may end these searches: standard input is not looked at.
    const int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, 0);

    init_board();
    init_hash();
    init_null_move();
    hashing = 1;
    mb_hash = 16;
    HashInit();
    HashPawnInit();
    check_nodes = 10000;
    emtdf = 0;
    mtdf_window = 100;
    analyzing = 0;
    anticipedmove = 0;

    printf("depth %u, pruning on\n", depth);
    const Totals on = run(depth, true);
    printf("depth %u, pruning off (defaults)\n", depth);
    const Totals off = run(depth, false);
    printf("bench-pruning %lld nodes %lld nps\n", on.nodes, rate(on.nodes, on));
    printf("bench-pruning %lld positions %lld positions/s\n", on.positions, rate(on.positions, on));
    printf("pruning ratio %.3f\n", off.nodes ? (double)on.nodes / (double)off.nodes : 0.0);
    printf("bench %lld positions %lld positions/s\n", off.positions, rate(off.positions, off));
    printf("bench %lld nodes %lld nps\n", off.nodes, rate(off.nodes, off));
}

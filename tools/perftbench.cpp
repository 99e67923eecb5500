// perftbench: speed of generation and make/take back, in leaf nodes per second, on the
// start position to depth 5 and the second well-known perft position to depth 4.
#include <chrono>
#include <cstdio>

#include "position/position.h"

int main()
{
    struct {
        const char *board, *side, *castling;
        int depth;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", 5},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq", 4},
    };
    uint64_t all_nodes = 0;
    double all_seconds = 0;
    for (const auto& c : cases) {
        init_board();
        set_fen(c.board, c.side, c.castling);
        set_fen_state("-", "0");
        auto t0 = std::chrono::steady_clock::now();
        uint64_t n = perft(c.depth);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        printf("%s %s %s depth %d: %llu nodes %.3f s %.0f nps\n", c.board, c.side, c.castling, c.depth,
               (unsigned long long)n, s, n / s);
        all_nodes += n;
        all_seconds += s;
    }
    printf("perft %llu nodes %.0f nps\n", (unsigned long long)all_nodes, all_nodes / all_seconds);
    return 0;
}

// The learning file: the input is "ovra.lrn", opened with LEARN on. Every move of the start
// position or of a position of the opening (chosen by the file's length) is looked up and
// stored as a deep root search does, after a short search that consults the file at its root.
// (A search deep enough to store on its own costs thousands of nodes a run.)
#include "eval/eval.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start_engine();
    if (!fuzz::write_file("ovra.lrn", data, size)) return 0;
    learning = 1;
    init_learn();
    setup_position(size % 2 ? "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
                            : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    search_node_limit = 1000;
    max_depth = 1;
    max_time = UNLIMITED_TIME;
    think(0);
    ply = 0;
    gen();
    for (int i = first_move[0]; i < first_move[1]; i++) {
        const Move m = gen_dat[i].m;
        if (!makemove(m)) continue;
        set_hash();
        const int v = rlearn(5, (int)m.u);
        wlearn(6, v == NO_INFO ? i : v, (int)m.u);
        takeback();
    }
    close_learn();
    learning = 0;
    return 0;
}

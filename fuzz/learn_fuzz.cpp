// The learning file: the input is "ovra.lrn", opened with LEARN on; a search deep enough
// to read and write it then runs from the start position or from a position of the
// opening (chosen by the file's length).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start_engine();
    if (!fuzz::write_file("ovra.lrn", data, size)) return 0;
    learning = 1;
    init_learn();
    search_node_limit = 12000;
    setup_position(size % 2 ? "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
                            : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ply = 0;
    gen();
    max_depth = 5;
    max_time = UNLIMITED_TIME;
    think(0);
    close_learn();
    learning = 0;
    return 0;
}

// The learning file: the input is "ovra.lrn", opened with LEARN on; searches deep enough
// to read and write it then run from the start position and from a position of the
// middle game.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::start_engine();
    if (!fuzz::write_file("ovra.lrn", data, size)) return 0;
    learning = 1;
    init_learn();
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"}) {
        setup_position(fen);
        ply = 0;
        gen();
        max_depth = 6;
        max_time = UNLIMITED_TIME;
        think(0);
    }
    close_learn();
    learning = 0;
    return 0;
}

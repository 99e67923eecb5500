// FEN lines: each line of the input is set up as the console's "fen" does it. A FEN
// that is accepted must give a sound position: its moves generate and play, its own
// FEN text sets up again to the same text and key, and it evaluates.
#include "eval/eval.h"
#include "fuzz_support.h"

namespace {

void check_position()
{
    ply = 0;
    gen();
    char fen[sizeof EPD];
    get_current_fen(fen);
    const uint64_t key = hashcode;
    if (const char* why = setup_position(fen)) {
        fprintf(stderr, "own FEN refused (%s): %s\n", why, fen);
        abort();
    }
    char again[sizeof EPD];
    get_current_fen(again);
    if (strcmp(fen, again) != 0 || hashcode != key) {
        fprintf(stderr, "FEN does not repeat: %s / %s\n", fen, again);
        abort();
    }
    ply = 0;
    gen();
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        const Move m = gen_dat[i].m;
        const std::string san = San(m);
        if (parse_move(move_str(m)) < 0) {
            fprintf(stderr, "move text %s not read back in %s\n", move_str(m), fen);
            abort();
        }
    }
    perft(2);
    eval();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setup();
    static bool started = false;
    if (!started) {
        fuzz::start_engine();
        started = true;
    }
    init_board();
    ply = 0;
    gen();
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!setup_position(line.c_str())) check_position();
        start = end + 1;
    }
    return 0;
}

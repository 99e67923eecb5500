// perft: counts the leaf nodes of the legal move tree of a position with the engine's
// own generator and make/take back. Usage: perft "<FEN>" <depth>
// Prints each root move with its count, then "total <N>" as the last line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "position/position.h"

namespace {

std::vector<std::string> split(const char* text)
{
    std::vector<std::string> words;
    std::string w;
    for (const char* c = text;; ++c) {
        if (*c == 0 || *c == ' ' || *c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
            if (*c == 0) break;
        } else {
            w += *c;
        }
    }
    return words;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: perft \"<FEN>\" <depth>\n");
        return 2;
    }
    std::vector<std::string> f = split(argv[1]);
    char* end;
    long depth = strtol(argv[2], &end, 10);
    if (*end != 0 || depth < 1 || depth > MAX_PLY - 2) {
        fprintf(stderr, "perft: depth must be a number from 1 to %d\n", MAX_PLY - 2);
        return 2;
    }
    if (f.size() < 2) {
        fprintf(stderr, "perft: a FEN needs at least its board and side fields\n");
        return 2;
    }
    while (f.size() < 6) f.push_back("");
    if (const char* why = fen_board_error(f[0].c_str())) {
        fprintf(stderr, "perft: illegal position: %s\n", why);
        return 2;
    }
    init_board();
    set_fen(f[0].c_str(), f[1].c_str(), f[2].c_str());
    if (in_check(xside)) {
        fprintf(stderr, "perft: illegal position: the side not to move is in check\n");
        return 2;
    }
    set_fen_state(f[3].c_str(), f[4].c_str());

    gen();
    uint64_t total = 0;
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        Move m = gen_dat[i].m;
        if (!makemove(m)) continue;
        uint64_t n = depth > 1 ? perft((int)depth - 1) : 1;
        takeback();
        printf("%s %llu\n", move_str(m), (unsigned long long)n);
        total += n;
    }
    printf("total %llu\n", (unsigned long long)total);
    return 0;
}

// Book lookup timing: loads the books from the working directory (or the folder given)
// and times FIND_OPENING in a few positions, from the tournament book, from the main
// book behind it, and out of book (both books walked to the end).
//   bookbench [folder]
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "book/book.h"

namespace {

struct Case {
    const char* name;
    const char* line;
};

const Case cases[] = {
    {"initial position (tournament book)", ""},
    {"10 plies, tournament book", "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6"},
    {"10 plies, main book", "e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6 d4 exd4"},
    {"10 plies, out of book", "a3 a6 b3 b6 c3 c6 d3 d6 e3 e6"},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && chdir(argv[1]) != 0) {
        fprintf(stderr, "bookbench: cannot enter the folder %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    init_book();
    constexpr int runs = 200;
    for (const Case& c : cases) {
        std::vector<BookMove> moves;
        std::string error;
        if (!book_parse_line(c.line, moves, error)) {
            printf("%s: %s\n", c.name, error.c_str());
            return 1;
        }
        get_current_fen(EPD);
        int count = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) rebel::FIND_OPENING(&count);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
        printf("%-36s %2d candidates  %8.3f ms per lookup\n", c.name, count, ms);
    }
    return 0;
}

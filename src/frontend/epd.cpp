// The EPD test runner: searches the first positions of a test-suite file for a fixed time
// each and reports the move found, when it was found, the score, depth and node rate on
// the console and in "ovra.log". Also the fixed exchange example of "testsee".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/frontend.h"
#include "position/position.h"
#include "search/input.h"
#include "search/search.h"

namespace {

// The move's short algebraic text, or "none" when the search found no move.
std::string san_or_none(Move m)
{
    return m.u ? San(m) : std::string("none");
}

// Searches one position and reports it; false when a command arrived on standard input
// and cut the search short: the position has no result to report.
bool run_position(FILE* log, int i, int nb_pos, int n_sec, char words[8][200])
{
    printf("\n%d/%d => %s %s\n", i, nb_pos, words[0], words[1]);
    if (!setup_fen(words[0], words[1], words[2], words[3], "")) return true;
    ply = 0;
    gen();
    print_board();
    stop_depth = 1;
    max_time = (unsigned)n_sec * 1000u;
    think(3);
    if (stop_search && bioskey()) return false;
    std::string san = san_or_none(pv[0][0]);
    printf("\n=> %d:%s (%s) %d [%d] %d nodes %d nps \n", i, san.c_str(), Time_clean(found_time), last_score,
           stop_depth, nodes, nodes / n_sec);
    san = san_or_none(pv[0][0]);
    fprintf(log, "%d:%s (%s) %d [%d] %d nodes %d nps \n", i, san.c_str(), Time_clean(found_time), last_score,
            stop_depth, nodes, nodes / n_sec);
    fflush(log);
    return true;
}

}  // namespace

void test(const char* path, int n_sec, int nb_pos)
{
    if (n_sec < 1) {
        printf("Error (test): n_sec must be at least 1 second\n");
        return;
    }
    FILE* in = fopen(path, "r");
    if (!in) {
        printf("File %s not found !!\n", path);
        return;
    }
    FILE* log = fopen("ovra.log", "w");
    if (!log) {
        printf("Error (test): cannot create ovra.log: %s\n", strerror(errno));
        fclose(in);
        return;
    }
    analyzing = 1;
    for (int i = 1; i <= nb_pos; ++i) {
        char line[200] = {0};
        char words[8][200] = {};
        if (!fgets(line, sizeof line, in)) break;  // the file has fewer positions
        if (!strchr(line, '\n'))                   // a longer line: drop its rest
            for (int c = fgetc(in); c != EOF && c != '\n'; c = fgetc(in)) {
            }
        line[strcspn(line, "\r\n")] = 0;
        printf("%s\n", line);
        sscanf(line, "%199s %199s %199s %199s %199s %199s %199s %199s", words[0], words[1], words[2], words[3],
               words[4], words[5], words[6], words[7]);
        // A command typed during the run ends it, and the console then obeys the command.
        if (!run_position(log, i, nb_pos, n_sec, words)) {
            printf("\nTest stopped by a command after %d of %d positions\n", i - 1, nb_pos);
            fprintf(log, "Test stopped by a command after %d of %d positions\n", i - 1, nb_pos);
            break;
        }
    }
    fclose(log);
    fclose(in);
}

void testsee()
{
    setup_fen("1k1r3q/1ppn3p/p4b2/4p3/8/P2N2B1/1PP1R2P/2K1Q3", "w", "- - - -", "-", "");
    print_board();
    get_current_fen(EPD);
    printf("FEN %s\n", EPD);
    ply = 0;
    gen();
    printf("%d", see(28));
}

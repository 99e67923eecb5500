// The console: reads words and dispatches each to a command, in a fixed order; any other
// word is taken as a move. When the engine's colour is to move, it moves instead.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "frontend/frontend.h"
#include "learn/learn.h"
#include "position/position.h"
#include "search/input.h"
#include "search/search.h"

namespace {

bool cmd_ml()
{
    printf("Moves's list: ");
    print_move_list();
    return true;
}

// Returning false ends console_loop; the learning file is closed only when learning is on.
bool cmd_bye()
{
    printf("Enjoy your life!\n");
    if (learning) close_learn();
    return false;
}

// Reads the next input word into buf. On a missing word it prints the error and returns false, so
// the caller skips its command but the console goes on.
bool read_text(const char* command, char* buf, int size)
{
    if (input_read_word(buf, size)) return true;
    printf("Error (%s needs a file name)\n", command);
    return false;
}

// The number is in moves and the search is in half-plies, so "mat 3" searches 6. Each error path
// returns true, so the console keeps reading after a bad or missing number.
bool cmd_mat()
{
    int x;
    if (!read_number("mat", &x)) return true;
    if (x < 1 || x > 30) {
        printf("Error (mat needs a number of moves from 1 to 30)\n");
        return true;
    }
    nodes = 0;
    memset(pv, 0, sizeof pv);
    printf("Searching %d half ply\n", 2 * x);
    fflush(stdout);
    start_time = get_ms();
    int found = mat_search(2 * x, 1, side ^ 1, 1);
    // The time is whole seconds by integer division: 2500 ms prints as 2.
    printf(found ? "Found (%d nodes examined,time=%d sec)\n" : "Not Found :-( (%d nodes examined,time=%d sec)\n",
           nodes, (int)((get_ms() - start_time) / 1000));
    return true;
}

bool cmd_create_learn_file()
{
    int n;
    if (!read_number("create_learn_file", &n)) return true;
    if (n < 1) {
        printf("Error (create_learn_file needs a positive number of entries)\n");
        return true;
    }
    create_learn_file(n);
    return true;
}

bool cmd_clear_learn_file()
{
    clear_learn_file();
    return true;
}

// The && chain stops at the first argument that cannot be read, after its reader has printed the
// error. test runs only when all three arguments are read.
bool cmd_test()
{
    char path[256];
    int n_sec, nb_pos;
    if (read_text("test", path, sizeof path) && read_number("test", &n_sec) && read_number("test", &nb_pos))
        test(path, n_sec, nb_pos);
    return true;
}

bool cmd_makebook()
{
    char path[256];
    if (read_text("makebook", path, sizeof path)) makebook(path);
    return true;
}

// Returns false, so the console loop ends once testsee returns. The same holds for cmd_xboard
// after xboard returns.
bool cmd_testsee()
{
    testsee();
    return false;
}

bool cmd_xboard()
{
    xboard();
    return false;
}

bool cmd_uci()
{
    printf("Not Yey Implemented!!\n");
    return true;
}

bool cmd_help()
{
    static const char* const lines[] = {
        "on - computer plays for the side to move",
        "off - computer stops playing",
        "st n - search for n seconds per move",
        nullptr,  // the "sd" line, a format
        "undo - takes back a move",
        "new - starts a new game",
        "d - display the board",
        "ml - display the legal moves",
        "fen - setup a fen position",
        "mat x - brut search for a mat in x ply",
        "test file.epd n_sec nb_pos - test EPD file",
        "hard - enable pondering",
        "easy - disable pondering",
        "book - disable book",
        "bye - exit the program",
        "xboard - switch to XBoard mode",
        "Enter moves in coordinate notation, e.g., e2e4, e7e8Q",
    };
    // The null entry stands for the sd line, which is printed through a format with the number 1.
    for (const char* line : lines) {
        if (line)
            printf("%s\n", line);
        else
            printf("sd n - search n ply per move (>=%d)\n", 1);
    }
    return true;
}

// Each entry pairs a command word with its handler.
struct Command {
    const char* word;
    bool (*run)();  // false ends the program
};

// In the order the words are tested.
const Command commands[] = {
    {"on", cmd_on},
    {"off", cmd_off},
    {"st", cmd_st},
    {"mat", cmd_mat},
    {"create_learn_file", cmd_create_learn_file},
    {"clear_learn_file", cmd_clear_learn_file},
    {"stat", cmd_stat},
    {"ml", cmd_ml},
    {"fen", cmd_fen},
    {"info", cmd_info},
    {"sd", cmd_sd},
    {"test", cmd_test},
    {"makebook", cmd_makebook},
    {"hard", cmd_hard},
    {"easy", cmd_easy},
    {"book", cmd_book},
    {"undo", cmd_undo},
    {"new", cmd_new},
    {"d", cmd_d},
    {"bye", cmd_bye},
    {"xboard", cmd_xboard},
    {"testsee", cmd_testsee},
    {"uci", cmd_uci},
    {"help", cmd_help},
};

}  // namespace

// Counts as success only when input_read_int returns 1. On failure the error is printed and false
// is returned; callers then end their command with true.
bool read_number(const char* command, int* v)
{
    if (input_read_int(v) == 1) return true;
    printf("Error (%s needs a number)\n", command);
    return false;
}

// Prints the entries of gen_dat from first_move[0] up to, but not including, first_move[1], each
// followed by "|".
void print_move_list()
{
    for (int i = first_move[0]; i < first_move[1]; ++i) printf("%s|", move_str(gen_dat[i].m));
    printf("\n");
}

void console_loop()
{
    char word[256];
    for (;;) {
        // The engine keeps moving for as long as its colour is to move. Only when the other side
        // is to move does the prompt, numbered by hply, appear.
        if (side == computer_side) {
            engine_move();
            continue;
        }
        printf("%d>ovra# ", hply);
        fflush(stdout);
        if (!input_read_word(word, sizeof word)) {  // the end of input ends the program as "bye"
            printf("\n");
            if (learning) close_learn();
            return;
        }
        const Command* cmd = nullptr;
        // Words are compared in table order and the first exact match wins. A word matching no
        // entry is passed to cmd_move as a move.
        for (const Command& c : commands)
            if (strcmp(word, c.word) == 0) {
                cmd = &c;
                break;
            }
        // A handler or cmd_move returning false ends the console loop.
        bool go_on = cmd ? cmd->run() : cmd_move(word);
        fflush(stdout);
        if (!go_on) return;
    }
}

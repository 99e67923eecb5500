// The console: reads words and dispatches each to a command, in a fixed order; any other
// word is taken as a move. When the engine's colour is to move, it moves instead.
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "position/position.h"
#include "search/input.h"

namespace {

bool cmd_ml()
{
    printf("Moves's list: ");
    print_move_list();
    return true;
}

bool cmd_bye()
{
    printf("Enjoy your life!\n");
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
    for (const char* line : lines) {
        if (line)
            printf("%s\n", line);
        else
            printf("sd n - search n ply per move (>=%d)\n", 1);
    }
    return true;
}

struct Command {
    const char* word;
    bool (*run)();  // false ends the program
};

// In the order the words are tested.
const Command commands[] = {
    {"ml", cmd_ml},
    {"fen", cmd_fen},
    {"undo", cmd_undo},
    {"d", cmd_d},
    {"bye", cmd_bye},
    {"uci", cmd_uci},
    {"help", cmd_help},
};

}  // namespace

void print_move_list()
{
    for (int i = first_move[0]; i < first_move[1]; ++i) printf("%s|", move_str(gen_dat[i].m));
    printf("\n");
}

void console_loop()
{
    char word[256];
    for (;;) {
        printf("%d>ovra# ", hply);
        fflush(stdout);
        if (!input_read_word(word, sizeof word)) {
            printf("\n");
            return;
        }
        const Command* cmd = nullptr;
        for (const Command& c : commands)
            if (strcmp(word, c.word) == 0) {
                cmd = &c;
                break;
            }
        bool go_on = cmd ? cmd->run() : cmd_move(word);
        fflush(stdout);
        if (!go_on) return;
    }
}

// The front ends: the console loop and its commands, the settings file and the
// initialisation, the result check shared by the console and the XBoard loop.
#pragma once

#include "position/position.h"

extern int computer_side;        // colour the engine plays, EMPTY for neither
extern int opening_phase;        // 1 while the book may still answer
extern int book_ply;             // half-moves played while opening_phase was 1
extern char opening_history[81]; // first four characters of each such move
extern char last_move[8];        // coordinate text of the user's last move

// init.cpp
extern int resign_value;        // the engine resigns below this score (XBoard)
extern int enable_book;         // 1: consult the opening book
extern int last_values[3];      // scores of the last searches, by hply % 3 (XBoard)
void init();
void new_game();
void startup();
// Forgets what the search tables know of the previous position (a FEN, the editor).
void on_new_position();

// settings.cpp
constexpr int SETTINGS_KEYS = 17;
// How far a read of the settings got: the entries taken in file order (SETTINGS_KEYS when
// every one was) and where the first entry not taken starts in the text.
struct SettingsRead {
    int taken;
    const char* stop;
};
SettingsRead read_settings(const char* text);
// Reads the file and names the line where the read stopped, if it stopped short of the
// last key; false when the file cannot be opened.
bool load_settings(const char* path);
void print_settings();

// bench.cpp
// The search benchmark: fixed positions searched to a depth, the last line
// "bench <nodes> nodes <nps> nps". Standard input is closed for it.
void run_bench(unsigned depth);

// console.cpp
void console_loop();
void print_move_list();
// Reads the numeric argument of a console command; reports a missing or malformed one.
bool read_number(const char* command, int* v);

// engine_play.cpp
void engine_move();
bool cmd_on();
bool cmd_off();
bool cmd_st();
bool cmd_sd();
bool cmd_hard();
bool cmd_easy();
bool cmd_book();
bool cmd_new();
bool cmd_info();
bool cmd_stat();

// engine_shared.cpp
// Milliseconds of a search under a clock (seconds left to each side, moves per control or 0,
// increment in seconds, moves this side has made): a budget that never spends the clock out.
unsigned clock_budget_ms(double own, double opp, int mps, double inc, int moves_made);
// Milliseconds of a search given a fixed time per move: the move leaves before the time is up.
unsigned fixed_budget_ms(unsigned move_ms);
// A move to play when the search had no time to find one: the legal move that the generator's
// ordering ranks first. A null move when there is none.
Move first_legal_move();
// Sends standard output to the file at path (standard error when null) until restore_stdout
// with the returned value: messages that the client of the moment must not read.
int divert_stdout(const char* path);
void restore_stdout(int saved);

// epd.cpp
void test(const char* path, int n_sec, int nb_pos);
void testsee();

// game_commands.cpp
// Prints the result when the game is over (mate, stalemate, threefold repetition, fifty
// moves); true when it is.
bool print_result();
// Adds the first four characters of a move text to `opening_history` while it has room
// (twenty half-moves); later moves of a long opening phase are not recorded.
void append_opening(const char* text);
// Plays a move text given by the user at ply 0: 1 when made, 0 when illegal or
// unmatched, -2 when the text is not a move, -3 when the game record is full.
int enter_move(const char* text);
// Sets up a FEN from its six fields (the last three may be empty) after checking it;
// prints the reason and returns false when the FEN is refused.
bool setup_fen(const char* board, const char* side_text, const char* castling, const char* ep_text,
               const char* fifty_text);
bool cmd_move(const char* word);
bool cmd_d();
bool cmd_fen();
bool cmd_undo();

// uci.cpp: the UCI loop of "ovra --uci"; returns on "quit" or at the end of input.
void uci_loop();

// uci_options.cpp
// The "option" lines of the handshake, with the values in force as defaults.
void uci_print_options();
// "setoption" with the words after it.
void uci_setoption(const char* args);
// Loads the bitbases, once, when they are on: at the first "isready" or "go", so that the
// client's options come first.
void uci_load_bitbases();

// xboard.cpp
extern int post;            // output mode of the search under XBoard: 2 posts, 0 is silent
// The XBoard protocol loop; returns on "quit" or at the end of input.
void xboard();
// The board editor of the XBoard protocol, up to its closing ".".
void edit();

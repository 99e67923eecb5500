// The XBoard protocol, first version: one command per line, the engine's moves as
// "move e2e4", book moves, resignation, pondering on the expected reply, analysis, hints,
// take-backs and the board editor. Every line is read through the engine's own input
// buffer, so that the search's pending-input test never loses a byte of a command.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "frontend/frontend.h"
#include "learn/learn.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/platform.h"
#include "search/search.h"

int post;

namespace {

// The time control of the last "level" and the clocks of the last "time" and "otim".
int level_moves;        // moves per time control, 0 for the whole game
double level_increment; // seconds added after each move
int opponent_clock;     // centiseconds
int own_clock;          // centiseconds
// A "time" line arrived since the last budget: the next search is budgeted from the
// clock, when the engine is to move and the moves it has played are known.
bool clock_pending;
// "st": a fixed time per move, in force until a "level"; "time" lines then only report
// the clock.
bool fixed_move_time;
unsigned fixed_move_ms;
// Half-moves of the game played before the first entry of the move history, which a set-up
// board or a change of the side to move drops: with them, the engine knows its move
// number and so where the time control ends.
int game_ply_base;

constexpr int LINE_SIZE = 256;

// ---------------------------------------------------------------------------------------
// Arguments. A numeric command whose number is missing or malformed is ignored, so every
// reader says whether it found what it wanted.

// Copies the next blank-separated word of *p into word and moves *p past it.
bool next_word(const char** p, char* word, int size)
{
    const char* s = *p;
    while (*s == ' ' || *s == '\t') ++s;
    if (!*s) return false;
    int n = 0;
    while (*s && *s != ' ' && *s != '\t') {
        if (n < size - 1) word[n++] = *s;
        ++s;
    }
    word[n] = 0;
    *p = s;
    return true;
}

// The integer that follows the command word.
bool int_arg(const char* line, int* v)
{
    char word[LINE_SIZE];
    const char* p = line;
    return next_word(&p, word, sizeof word) && next_word(&p, word, sizeof word) && parse_int(word, v);
}

// "level MPS BASE INC": BASE in minutes or minutes:seconds, INC in seconds, possibly
// with a fraction ("level 0 0:10 0.1").
bool level_args(const char* line, int* moves, double* base, double* increment)
{
    char word[LINE_SIZE], mps[LINE_SIZE], base_text[LINE_SIZE], inc_text[LINE_SIZE];
    const char* p = line;
    if (!next_word(&p, word, sizeof word) || !next_word(&p, mps, sizeof mps) ||
        !next_word(&p, base_text, sizeof base_text) || !next_word(&p, inc_text, sizeof inc_text))
        return false;
    if (!parse_int(mps, moves) || *moves < 0) return false;
    int minutes, seconds = 0;
    if (char* colon = strchr(base_text, ':')) {
        *colon = 0;
        if (!parse_int(colon + 1, &seconds) || seconds < 0 || seconds > 59) return false;
    }
    if (!parse_int(base_text, &minutes) || minutes < 0) return false;
    *base = minutes * 60.0 + seconds;
    char* end;
    errno = 0;
    *increment = strtod(inc_text, &end);
    // The comparisons also turn away NaN.
    return end != inc_text && !*end && errno != ERANGE && *increment >= 0 && *increment <= 86400;
}

// ---------------------------------------------------------------------------------------
// Game state helpers.

// Called before the move history is dropped. XBoard sets the colours with "white" and
// "black" after playing an opening line in, and a position is set up after "new" (with
// one move played first when Black is to move): the game's count goes on either way.
void keep_move_count()
{
    game_ply_base += hply;
}

// Sets the side to move (the "white" and "black" commands). The history is dropped, and
// with it the en-passant square, which belonged to the other side's last move. The switch
// is always made: XBoard passes through "black" on its way to "white" and "go" after an
// opening line that ends in a check, so the position may be unsound for a moment; the
// engine refuses to move only if it is still unsound when it is to search.
void set_side_to_move(int s)
{
    keep_move_count();
    side = s;
    xside = s ^ 1;
    ep = -1;
    ply = 0;
    hply = 0;
    ComputeHashCode();
    forget_anticipation();
    gen();
    print_result();
    computer_side = s ^ 1;
}

void search_now() { think(post); }

// No search runs while the side not to move is in check (the side to move could take the
// king): says so and returns true.
bool refuse_unsound_position()
{
    if (!in_check(xside)) return false;
    printf("Error (illegal position): the side not to move is in check\n");
    fflush(stdout);
    return true;
}

// ---------------------------------------------------------------------------------------
// The engine's move.

// The budget of the search about to start, from the clock of the last "time" line. The
// moves to the next control are counted from the game's move number, whatever moves the
// interface played in before the engine's first search.
void budget_from_clock()
{
    if (fixed_move_time) {
        max_time = fixed_budget_ms(fixed_move_ms);
        return;
    }
    if (!clock_pending) return;
    clock_pending = false;
    const int moves_made = (game_ply_base + hply) / 2;
    max_time = clock_budget_ms(own_clock / 100.0, opponent_clock / 100.0, level_moves, level_increment, moves_made);
}

void play_book_move(MoveEntry* e)
{
    Move m = e->m;
    if (!makemove(m)) {
        opening_phase = 0;
        return;
    }
    ++book_ply;
    last_score = 0;
    const char* text = move_str(m);
    append_opening(text);
    printf(" Book move\nmove %s\n", text);
    fflush(stdout);
    ply = 0;
    gen();
}

void xboard_engine_move()
{
    // Book
    if (opening_phase && enable_book) {
        if (MoveEntry* e = choose_book_move())
            play_book_move(e);
        else
            opening_phase = 0;
        return;
    }
    if (hply >= MAX_GAME_PLY) {
        printf("Error (game too long): the game record holds %d half-moves\n", MAX_GAME_PLY);
        fflush(stdout);
        computer_side = EMPTY;
        return;
    }

    // Search, resuming the pondering search when the expected reply was played
    opening_phase = 0;
    if (pondering && anti_move[0] && strcmp(last_move, anti_move) == 0)
        anticipedmove = 1;
    else if (!anticipedmove)
        stop_depth = 1;
    printf("Anticiped move %s\n", anti_move);
    fflush(stdout);
    budget_from_clock();
    search_now();
    last_values[hply % 3] = last_score;

    // No move. A search stopped (by the clock, say) before it found any move still plays
    // one; only a position without a legal move has none.
    if (pv[0][0].u == 0 || !is_generated(pv[0][0])) {
        pv[0][0] = first_legal_move();
        pv[0][1] = Move{};
    }
    const Move best = pv[0][0];
    if (best.u == 0 || !is_generated(best)) {
        computer_side = EMPTY;
        printf("No Move in PV!\n");
        print_result();
        return;
    }

    // Resignation
    if (last_values[0] < resign_value && last_values[1] < resign_value && last_values[2] < resign_value) {
        printf("resign\n");
        fflush(stdout);
        computer_side = EMPTY;
        return;
    }

    // Move
    // The expected reply; pondering checks it against the moves of the new position.
    const Move reply = pv[0][1];
    if (!makemove(best)) {
        computer_side = EMPTY;
        printf("No Move in PV!\n");
        print_result();
        return;
    }
    printf("move %s\n", move_str(best));
    fflush(stdout);
    ply = 0;
    gen();
    print_result();

    // Expected reply
    snprintf(anti_move, sizeof anti_move, "%s", move_str(reply));
    if (pondering) stop_depth = do_ponder(anti_move);
}

// ---------------------------------------------------------------------------------------
// Board editor: "#" empties the board, "c" switches the colour, "Pe4" puts a piece of
// the current colour, "xe4" empties a square, "." ends.

int edit_piece(char c) { return c == 'x' ? EMPTY : piece_of_letter(c); }

// The edited board is played only when it is sound: one king a side, no pawn on the
// first or last rank, the side not to move not in check. Returns why not, or null.
const char* edited_board_error()
{
    char fen[sizeof EPD];
    get_current_fen(fen);
    if (char* blank = strchr(fen, ' ')) *blank = 0;
    if (const char* why = fen_board_error(fen)) return why;
    if (in_check(xside)) return "the side not to move is in check";
    return nullptr;
}

}  // namespace

void edit()
{
    int old_color[64], old_piece[64];
    memcpy(old_color, color, sizeof color);
    memcpy(old_piece, piece, sizeof piece);
    const int old_kings[2] = {king_position[0], king_position[1]};

    int c = LIGHT;
    char line[LINE_SIZE];
    for (;;) {
        if (!input_read_line(line, sizeof line)) break;
        if (line[0] == '.') break;
        if (line[0] == '#') {
            for (int sq = 0; sq < 64; ++sq) color[sq] = piece[sq] = EMPTY;
        } else if (line[0] == 'c') {
            c ^= 1;
        } else if (line[0]) {
            int p = edit_piece(line[0]);
            int sq = line[1] ? square_of(line[1], line[2]) : -1;
            if (p < 0 || sq < 0) continue;
            color[sq] = p == EMPTY ? EMPTY : c;
            piece[sq] = p;
        }
    }

    for (int sq = 0; sq < 64; ++sq)
        if (piece[sq] == KING) king_position[color[sq]] = sq;
    set_square_masks();
    if (const char* why = edited_board_error()) {
        memcpy(color, old_color, sizeof color);
        memcpy(piece, old_piece, sizeof piece);
        set_square_masks();
        king_position[0] = old_kings[0];
        king_position[1] = old_kings[1];
        printf("Error (illegal position): %s\n", why);
        fflush(stdout);
        return;
    }
    // The records of the moves played before belong to another board: taking one of
    // them back would corrupt this one.
    castle = 0;
    ep = -1;
    ply = 0;
    keep_move_count();
    hply = 0;
    if (hashing) HashReset();
    ComputeHashCode();
    on_new_position();
    forget_anticipation();
    gen();
}

namespace {

// ---------------------------------------------------------------------------------------
// Commands. Each gets the whole line; false leaves the loop.

bool xb_ignore(const char*) { return true; }

bool xb_new(const char*)
{
    init();
    gen();
    tply = 0;
    game_ply_base = 0;
    clock_pending = false;
    computer_side = DARK;
    opening_phase = 1;
    last_values[0] = last_values[1] = last_values[2] = 0;
    last_move[0] = 0;
    forget_anticipation();
    return true;
}

bool xb_quit(const char*) { return false; }

bool xb_force(const char*)
{
    computer_side = EMPTY;
    return true;
}

bool xb_white(const char*)
{
    set_side_to_move(LIGHT);
    return true;
}

bool xb_black(const char*)
{
    set_side_to_move(DARK);
    return true;
}

bool xb_st(const char* line)
{
    int n;
    if (int_arg(line, &n) && n >= 0 && n <= INT_MAX / 1000) {
        fixed_move_time = true;
        fixed_move_ms = (unsigned)n * 1000u;
        max_time = fixed_move_ms;
        max_depth = 40;
        clock_pending = false;
    }
    return true;
}

bool xb_sd(const char* line)
{
    int n;
    if (int_arg(line, &n)) {
        max_depth = (n >= 0 && n <= 2) ? 3u : (unsigned)n;
        max_time = UNLIMITED_TIME;
        clock_pending = false;
    }
    return true;
}

bool xb_time(const char* line)
{
    int clock;
    if (int_arg(line, &clock)) {
        own_clock = clock;
        clock_pending = !fixed_move_time;
    }
    return true;
}

bool xb_level(const char* line)
{
    int moves;
    double base, increment;
    if (level_args(line, &moves, &base, &increment)) {
        level_moves = moves;
        level_increment = increment;
        fixed_move_time = false;
    }
    return true;
}

bool xb_otim(const char* line)
{
    int clock;
    if (int_arg(line, &clock)) opponent_clock = clock;
    return true;
}

bool xb_go(const char*)
{
    computer_side = side;
    return true;
}

bool xb_analyze(const char*)
{
    computer_side = EMPTY;
    max_time = UNLIMITED_TIME;
    ply = 0;
    keep_move_count();
    hply = 0;
    gen();
    analyzing = 1;
    forget_anticipation();
    if (!refuse_unsound_position()) search_now();
    return true;
}

bool xb_hint(const char*)
{
    if (refuse_unsound_position()) return true;
    // A fresh search of this position: whatever pondering left belongs to another one.
    forget_anticipation();
    think(0);
    const Move m = pv[0][0];
    if (m.u != 0 && is_generated(m)) {
        printf("Hint: %s\n", move_str(m));
        fflush(stdout);
    }
    forget_anticipation();
    return true;
}

bool xb_undo(const char*)
{
    if (hply == 0) return true;
    takeback();
    ply = 0;
    gen();
    forget_anticipation();
    print_result();
    return true;
}

bool xb_remove(const char*)
{
    if (hply < 2) return true;
    takeback();
    takeback();
    if (tply > 0) --tply;
    ply = 0;
    gen();
    forget_anticipation();
    print_result();
    return true;
}

bool xb_edit(const char*)
{
    edit();
    return true;
}

bool xb_post(const char*)
{
    post = 2;
    return true;
}

bool xb_nopost(const char*)
{
    post = 0;
    return true;
}

bool xb_hard(const char*)
{
    pondering = 1;
    return true;
}

bool xb_easy(const char*)
{
    pondering = 0;
    return true;
}

// Any other line is a move.
bool xb_move(const char* line)
{
    switch (enter_move(line)) {
    case -2:
        printf("Error (unknown command): %s\n\n", line);
        break;
    case -3:
        printf("Error (game too long): the game record holds %d half-moves\n", MAX_GAME_PLY);
        break;
    case 0:
        printf("Illegal move.\n\n");
        break;
    default:
        // A move that ends the game leaves the engine with nothing to play: a move of its
        // own would reach the interface after it has ended the game, and be taken for a
        // move of the next one.
        if (print_result()) computer_side = EMPTY;
        if (analyzing) search_now();
        break;
    }
    fflush(stdout);
    return true;
}

struct Command {
    const char* word;
    bool (*run)(const char* line);
};

// In the order the words are tested.
const Command commands[] = {
    {"xboard", xb_ignore},  {"protover", xb_ignore}, {"new", xb_new},     {"quit", xb_quit},
    {"force", xb_force},    {"white", xb_white},     {"black", xb_black}, {"st", xb_st},
    {"sd", xb_sd},          {"time", xb_time},       {"level", xb_level}, {"otim", xb_otim},
    {"xtime", xb_ignore},   {"name", xb_ignore},     {"rating", xb_ignore}, {"go", xb_go},
    {"analyze", xb_analyze}, {"hint", xb_hint},      {"undo", xb_undo},   {"remove", xb_remove},
    {"edit", xb_edit},      {"post", xb_post},       {"nopost", xb_nopost}, {"random", xb_ignore},
    {"hard", xb_hard},      {"easy", xb_easy},       {"computer", xb_ignore}, {"result", xb_ignore},
};

bool obey(const char* line)
{
    char word[LINE_SIZE];
    const char* p = line;
    if (!next_word(&p, word, sizeof word)) return true;  // a blank line
    for (const Command& c : commands)
        if (strcmp(word, c.word) == 0) return c.run(line);
    return xb_move(line);
}

}  // namespace

void xboard()
{
    ignore_interrupts();
    // The end of input means the interface is gone: every search (a move, a hint, an
    // analysis, pondering) stops at its next poll, and the loop ends at its next read.
    input_eof_stops = 1;
    // A fresh session: no time control or clock of an earlier one, and no posting.
    level_moves = 0;
    level_increment = 0;
    opponent_clock = 0;
    own_clock = 0;
    clock_pending = false;
    fixed_move_time = false;
    game_ply_base = 0;
    post = 0;
    printf("\n");
    init();
    hashing = mb_hash > 0;
    printf("\033[H\033[J");
    fflush(stdout);
    gen();
    computer_side = EMPTY;
    last_values[0] = last_values[1] = last_values[2] = 0;
    forget_anticipation();

    char line[LINE_SIZE];
    for (;;) {
        if (side == computer_side) {
            if (input_eof()) break;
            if (refuse_unsound_position()) {
                computer_side = EMPTY;
                continue;
            }
            xboard_engine_move();
            continue;
        }
        // The end of input counts as "quit".
        if (!input_read_line(line, sizeof line)) break;
        if (!obey(line)) break;
    }
    if (learning) close_learn();
    input_eof_stops = 0;
}

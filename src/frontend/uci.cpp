// The UCI loop, started by "ovra --uci" in place of the console: the handshake, the options,
// the position and its moves, "go" with its limits, and the answers "info" and "bestmove",
// with moves in long algebraic notation (e7e8q). It drives the same search, book, bitbases
// and time budget as the XBoard loop. While a search runs, "isready" is answered and
// "ponderhit" turns a pondering search into a timed one without stopping it; any other line
// stops the search and is obeyed after its "bestmove".
#include <climits>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "eval/eval.h"
#include "frontend/frontend.h"
#include "learn/learn.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/platform.h"
#include "search/search.h"

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A "position" line of a long game holds every move of it.
constexpr int LINE_SIZE = 1 << 15;
// Milliseconds that stand for no time limit (about 49 days).
constexpr unsigned NO_TIME_LIMIT = UINT_MAX;

// The search in progress. A search that must not answer before "stop" or "ponderhit" ("go
// infinite", "go ponder") waits for it once done; a pondering one gets its budget, measured
// from the "ponderhit", from the clock of its "go".
bool waits_for_release;
bool pondering_search;
unsigned ponderhit_budget;
int seldepth;

// A line read while a finished search waited that belongs to the loop, and the "quit" seen
// on the way.
char carried[LINE_SIZE];
bool quit_seen;

// The moves of the last "position", to tell a new game from the next move of the same one
// when a client sends no "ucinewgame".
int last_position_plies;

// ---------------------------------------------------------------------------------------
// Words.

const char* skip_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Copies the next blank-separated word of *p into word (truncated to size) and moves *p
// past it; false at the end of the text.
bool next_word(const char** p, char* word, int size)
{
    const char* s = skip_blanks(*p);
    if (!*s) return false;
    int n = 0;
    for (; *s && *s != ' ' && *s != '\t'; ++s)
        if (n < size - 1) word[n++] = *s;
    word[n] = 0;
    *p = s;
    return true;
}

bool first_word_is(const char* line, const char* word)
{
    const char* p = skip_blanks(line);
    const size_t n = strlen(word);
    return strncmp(p, word, n) == 0 && (p[n] == 0 || p[n] == ' ' || p[n] == '\t');
}

// A move in UCI's notation: promotions in lower case.
const char* uci_move(Move m)
{
    static char text[8];
    snprintf(text, sizeof text, "%s", move_str(m));
    if (text[4]) text[4] = (char)(text[4] - 'A' + 'a');
    return text;
}

// ---------------------------------------------------------------------------------------
// Search output.

// Per mille of the first thousand transposition slots in use.
int hashfull()
{
    if (!HashTable || NUM_HASH_ENTRIES < 1000) return 0;
    int used = 0;
    for (int i = 0; i < 1000; ++i)
        if (HashSlotStatus(&HashTable[i]) != SLOT_EMPTY) ++used;
    return used;
}

// "cp X", or "mate N" with N in moves, negative when the side to move is mated.
void print_score(int score)
{
    if (score > -MATE_THREAT)
        printf("score mate %d", (INFINITE_SCORE - score + 1) / 2);
    else if (score < MATE_THREAT)
        printf("score mate %d", -((INFINITE_SCORE + score) / 2));
    else
        printf("score cp %d", score);
}

// " pv" and the moves of the principal variation as far as they are legal from the root,
// which the search has left on the board (row 0 of pv may end in moves of an older line);
// nothing when not even its first move is.
void print_pv()
{
    const int length = pv_length[0] > 0 ? pv_length[0] : pv[0][0].u != 0 ? 1 : 0;
    int made = 0;
    for (; made < length && made < MAX_SEARCH_PLY; ++made) {
        const Move m = pv[0][made];
        gen();
        bool listed = false;
        for (int i = first_move[ply]; i < first_move[ply + 1] && !listed; ++i) listed = gen_dat[i].m == m;
        if (!listed || !makemove(m)) break;
        printf("%s %s", made == 0 ? " pv" : "", uci_move(m));
    }
    while (made-- > 0) takeback();
    ply = 0;
    gen();
}

void print_counts()
{
    const unsigned ms = get_ms() - start_time;
    const unsigned long long n = (unsigned)nodes;
    printf("nodes %llu nps %llu time %u hashfull %d", n, ms ? n * 1000 / ms : n * 1000, ms, hashfull());
}

void report_progress(int depth, int score, ProgressBound bound)
{
    if (max_ply > seldepth) seldepth = max_ply;
    if (depth > seldepth) seldepth = depth;
    printf("info depth %d seldepth %d ", depth, seldepth);
    print_score(score);
    if (bound != EXACT_SCORE) printf(bound == LOWER_BOUND ? " lowerbound" : " upperbound");
    printf(" ");
    print_counts();
    print_pv();
    printf("\n");
    fflush(stdout);
}

// The lines a running search answers itself; any other stops it.
bool answer_during_search(const char* line)
{
    if (!*skip_blanks(line)) return true;
    if (first_word_is(line, "isready")) {
        printf("readyok\n");
        fflush(stdout);
        return true;
    }
    if (first_word_is(line, "ponderhit")) {
        if (pondering_search) {
            pondering_search = false;
            waits_for_release = false;
            max_time = (get_ms() - start_time) + ponderhit_budget;
        }
        return true;
    }
    return first_word_is(line, "debug");
}

// A finished search that may not answer yet reads on until "stop" or "ponderhit". A line
// that belongs to the loop ends the wait as well; it is obeyed after the answer.
void wait_for_release()
{
    static char line[LINE_SIZE];
    while (waits_for_release) {
        if (!input_read_line(line, sizeof line)) {
            quit_seen = true;
            return;
        }
        if (answer_during_search(line)) continue;
        waits_for_release = false;
        if (first_word_is(line, "quit"))
            quit_seen = true;
        else if (!first_word_is(line, "stop"))
            snprintf(carried, sizeof carried, "%s", line);
    }
}

// ---------------------------------------------------------------------------------------
// The answer.

bool legal_here(Move m) { return m.u != 0 && is_generated(m) && is_legal(m); }

// The reply expected after the best move, when it is legal there; a null move otherwise.
Move ponder_move(Move best, Move reply)
{
    if (reply.u == 0 || !makemove(best)) return Move{};
    ply = 0;
    gen();
    const bool ok = legal_here(reply);
    takeback();
    ply = 0;
    gen();
    return ok ? reply : Move{};
}

void print_bestmove(Move best, Move reply)
{
    if (best.u == 0) {
        printf("bestmove 0000\n");
    } else {
        printf("bestmove %s", uci_move(best));
        const Move p = ponder_move(best, reply);
        if (p.u != 0) printf(" ponder %s", uci_move(p));
        printf("\n");
    }
    fflush(stdout);
}

// The book's move in the current position, when the book is on and still answers.
Move book_move()
{
    if (!enable_book || !opening_phase) return Move{};
    const int saved = divert_stdout(nullptr);
    const MoveEntry* e = choose_book_move();
    restore_stdout(saved);
    if (e && legal_here(e->m)) return e->m;
    opening_phase = 0;
    return Move{};
}

// ---------------------------------------------------------------------------------------
// "go".

struct Limits {
    int wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0;
    int movetime = -1, depth = 0, nodes = 0;
    bool infinite = false, ponder = false;
};

Limits read_limits(const char* args)
{
    Limits l;
    struct Number {
        const char* word;
        int* value;
    } const numbers[] = {{"wtime", &l.wtime},         {"btime", &l.btime},       {"winc", &l.winc},
                         {"binc", &l.binc},           {"movestogo", &l.movestogo}, {"movetime", &l.movetime},
                         {"depth", &l.depth},         {"nodes", &l.nodes}};
    char word[64];
    const char* p = args;
    while (next_word(&p, word, sizeof word)) {
        if (strcmp(word, "infinite") == 0) l.infinite = true;
        if (strcmp(word, "ponder") == 0) l.ponder = true;
        for (const Number& n : numbers) {
            if (strcmp(word, n.word) != 0) continue;
            const char* q = p;
            char number[64];
            int v;
            if (next_word(&q, number, sizeof number) && parse_int(number, &v)) {
                *n.value = v < 0 ? 0 : v;
                p = q;
            }
        }
    }
    return l;
}

// The budget of the clock of a "go", in milliseconds; no limit without a clock.
unsigned clock_budget(const Limits& l)
{
    if (l.movetime >= 0) return fixed_budget_ms((unsigned)l.movetime);
    const int own = side == LIGHT ? l.wtime : l.btime;
    if (own < 0) return NO_TIME_LIMIT;
    const int opp = side == LIGHT ? l.btime : l.wtime;
    const int inc = side == LIGHT ? l.winc : l.binc;
    return clock_budget_ms(own / 1000.0, (opp < 0 ? own : opp) / 1000.0, l.movestogo, inc / 1000.0, 0);
}

void search(const Limits& l)
{
    const unsigned budget = clock_budget(l);
    ponderhit_budget = budget;
    max_time = waits_for_release ? NO_TIME_LIMIT : budget;
    max_depth = l.depth > 0 ? (unsigned)l.depth : (unsigned)MAX_SEARCH_PLY;
    search_node_limit = (unsigned)l.nodes;
    seldepth = 0;
    analyzing = 0;
    forget_anticipation();

    progress_report = report_progress;
    pending_line_filter = answer_during_search;
    think(0);
    pending_line_filter = nullptr;
    progress_report = nullptr;
    search_node_limit = 0;

    // The counts of the whole search, and the line of the move it plays, which an iteration
    // cut short may have found after the last progress line.
    printf("info ");
    print_counts();
    print_pv();
    printf("\n");
    fflush(stdout);
}

void go(const char* args)
{
    uci_load_bitbases();
    const Limits l = read_limits(args);
    if (in_check(xside)) {
        printf("info string the side not to move is in check\n");
        print_bestmove(Move{}, Move{});
        return;
    }
    if (!l.ponder && !l.infinite) {
        if (const Move m = book_move(); m.u != 0) {
            printf("info string book move\n");
            print_bestmove(m, Move{});
            return;
        }
    }
    pondering_search = l.ponder;
    waits_for_release = l.ponder || l.infinite;
    if (first_legal_move().u != 0) search(l);
    wait_for_release();
    const Move best = legal_here(pv[0][0]) ? pv[0][0] : first_legal_move();
    print_bestmove(best, pv[0][1]);
}

// ---------------------------------------------------------------------------------------
// "position".

// Plays the moves of a "position" line; stops at the first that is not legal here.
void play_moves(const char* p)
{
    char word[16];
    while (next_word(&p, word, sizeof word)) {
        ply = 0;
        gen();
        const int i = parse_move(word);
        if (i < 0 || hply >= MAX_GAME_PLY || !makemove(gen_dat[i].m)) {
            printf("info string illegal move %s\n", word);
            break;
        }
    }
    ply = 0;
    gen();
}

void set_position(const char* args)
{
    char word[16];
    const char* p = args;
    if (!next_word(&p, word, sizeof word)) return;
    const char* fen = START_FEN;
    char fen_text[256];
    if (strcmp(word, "fen") == 0) {
        const char* moves = strstr(p, " moves");
        const char* end = moves ? moves : p + strlen(p);
        p = skip_blanks(p);
        snprintf(fen_text, sizeof fen_text, "%.*s", (int)(end - p), p);
        fen = fen_text;
        p = end;
    } else if (strcmp(word, "startpos") != 0) {
        printf("info string position needs startpos or fen\n");
        return;
    }
    if (const char* why = setup_position(fen)) {
        printf("info string illegal position: %s\n", why);
        return;
    }
    const bool from_start = fen == START_FEN;
    if (next_word(&p, word, sizeof word) && strcmp(word, "moves") == 0) play_moves(p);
    ply = 0;
    gen();
    // A shorter game than the last one is a new game: the book may answer again.
    if (from_start && hply < last_position_plies) opening_phase = 1;
    last_position_plies = from_start ? hply : INT_MAX;
}

// ---------------------------------------------------------------------------------------
// The loop.

void new_uci_game()
{
    opening_phase = 1;
    last_position_plies = 0;
    last_score = 0;
    tply = 0;
    forget_anticipation();
    if (HashTable) HashReset();
    if (HashPawnTable) HashPawnReset();
}

void identify()
{
    printf("id name ovra 3.9#\n");
    printf("id author the ovra developers\n");
    uci_print_options();
    printf("uciok\n");
}

// Obeys one line; false on "quit".
bool obey(const char* line)
{
    char word[32];
    const char* p = line;
    if (!next_word(&p, word, sizeof word)) return true;
    if (strcmp(word, "quit") == 0) return false;
    if (strcmp(word, "uci") == 0) {
        identify();
    } else if (strcmp(word, "isready") == 0) {
        uci_load_bitbases();
        printf("readyok\n");
    } else if (strcmp(word, "setoption") == 0) {
        uci_setoption(p);
    } else if (strcmp(word, "ucinewgame") == 0) {
        new_uci_game();
    } else if (strcmp(word, "position") == 0) {
        set_position(p);
    } else if (strcmp(word, "go") == 0) {
        go(p);
    } else if (strcmp(word, "stop") != 0 && strcmp(word, "ponderhit") != 0 && strcmp(word, "debug") != 0 &&
               strcmp(word, "register") != 0) {
        printf("info string unknown command %s\n", word);
    }
    fflush(stdout);
    return true;
}

}  // namespace

void uci_loop()
{
    ignore_interrupts();
    // The end of input means the client is gone: a search stops at its next poll.
    input_eof_stops = 1;
    // The start-up messages of the tables, the book and the settings are no UCI lines.
    const int saved = divert_stdout(nullptr);
    init();
    restore_stdout(saved);
    hashing = mb_hash > 0 && HashTable ? 1 : 0;
    computer_side = EMPTY;
    new_uci_game();
    ply = 0;
    gen();

    static char line[LINE_SIZE];
    while (!quit_seen) {
        if (carried[0]) {
            snprintf(line, sizeof line, "%s", carried);
            carried[0] = 0;
        } else if (!input_read_line(line, sizeof line)) {
            break;
        }
        if (!obey(line)) break;
    }
    if (learning) close_learn();
    input_eof_stops = 0;
}

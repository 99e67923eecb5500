// The search: move ordering and exchange evaluation, quiescence, the main alpha-beta
// search, the root search with its two iteration drivers, the clock and the input poll
// with the abort, pondering and the forced-mate finder.
//
// Scores are centipawns for the side to move; infinity is 10000 and a side mated at
// ply p scores p - 10000. Depth is in whole plies at the root and in quarter plies
// (4 = one ply) inside search_nw and quiesce_nw.
//
// Every global declared here is defined in state.cpp, grouped by the same roles; the
// comments before the functions name the file that holds them.
#pragma once

#include "position/position.h"
#include "search/platform.h"

constexpr int INFINITE_SCORE = 10000;
constexpr int MAX_SEARCH_PLY = MAX_PLY - 2;  // a node deeper in a line returns its static score
constexpr int MATE_THREAT = -9936;   // a score below this is a mate against the side to move
constexpr int NO_HASH_MOVE = 0xFFFF; // hash move (hash_move_of) meaning "none"
constexpr unsigned UNLIMITED_TIME = 1048576;  // ms; serves as "no time limit"

// Search limits.
extern unsigned max_time;     // ms allowed for this search
extern unsigned max_depth;    // deepest iteration
extern int stop_depth;        // iteration to start with / in progress; <= 1 means fresh
extern unsigned start_time;   // clock at the start of the search
extern unsigned stop_time;    // start_time + max_time
extern int found_time;        // ms after start_time when a new root move last took the lead
extern int analyzing;         // XBoard analysis mode
extern int emtdf;             // 0 aspiration driver, otherwise MTD(f)
extern int mtdf_window;       // aspiration half-width / MTD(f) window width

// Pruning switches, all off by default.
extern int nulling_move;
extern int razor;
extern int futility;
extern int lmr;
extern int delta;             // delta-pruning margin in quiescence; 0 is off
extern int inf6men;           // few men on the board: no check extension

// Results.
extern int last_score;                  // score of the best root move so far
extern int last_score_before_research;  // score of the previous best line, for the "!" marks
extern char best_variation[1024];       // the printable principal variation
extern char restc[32];                  // found_time as hh:mm:ss

// Principal variation, killers and the follow flag. `history` and `bf_history` live
// with the generator (position.h).
extern Move pv[MAX_PLY][MAX_PLY];
extern int pv_length[MAX_PLY];
extern Move killer[MAX_PLY][2];
extern int follow_pv;

// What a progress line's score is: the score of the iteration, or a bound of it when the
// root search failed outside its window (an aspiration window, a pass of MTD(f)).
enum ProgressBound { EXACT_SCORE, UPPER_BOUND, LOWER_BOUND };
// A front end that prints the search's progress in its own words (UCI) sets this: every
// progress line of the iteration drivers goes to it instead, as depth, score and bound,
// whatever the output mode, and the root's lines for a new best move are not printed.
// Null: none.
extern void (*progress_report)(int depth, int score, ProgressBound bound);

// Statistics counters, zeroed by every fresh search. `nodes` counts what the polling
// interval and the search's signature count: every search and quiescence node, every
// exchange evaluation and every move skipped by futility or delta pruning. `positions`
// counts the positions the search enters: the moves (the null move too) that the root, the
// main search and quiescence make, none of those tried inside an exchange evaluation.
extern int nodes;
extern long long positions;
extern int null_stat;
extern int razor_cut;
extern int futility_cut;
extern int lmr_nodes;
extern int lmr_cut;
extern int delta_cut;
extern int killer_cut;
extern int learn_hit;

// Clock and poll.
extern int check_nodes;       // poll interval in nodes
extern int rest_nodes;        // node count of the next poll
extern int stop_search;       // 1 after an abort
extern int tply;              // time allocations made in this game
// A node budget per search for sessions replayed without a person or an interface
// (the fuzz targets): a search stops at the first poll past it. 0, the default, is none.
extern unsigned search_node_limit;

// Pondering.
extern int pondering;         // 1 to ponder after the engine's move
extern char anti_move[8];     // the expected reply, coordinate text
extern int anticipedmove;     // 1 when the opponent played the pondered move

// Thrown by the poll when time is up or input is pending; caught by think, which puts
// the board back at the root. Nothing else catches it.
struct SearchAbort {};

// clock.cpp
double allocate_time(double own, double opp, int mps, double inc);
// The budget of allocate_time, capped to what the clock can afford: an even share of the
// clock over the moves left until the control (or a fixed fraction in sudden death), plus
// the increment (most of it when the clock is low), and never more than the clock less
// clock_reserve. moves_made counts this side's moves in the game. 0 when the clock holds
// no more than the reserve: the move is then wanted at once.
double safe_move_time(double own, double opp, int mps, double inc, int moves_made);
// Seconds kept back from every budget: the interface's latency and the poll interval at
// the measured speed.
double clock_reserve();
// Records the speed of a search that ran for ms milliseconds (think calls it).
void note_search_speed(unsigned searched_nodes, unsigned ms);
void poll_clock_and_input();  // the slow half of the poll; throws SearchAbort
inline void checkup()
{
    if ((int)((unsigned)nodes - (unsigned)rest_nodes) > 0) poll_clock_and_input();
}
// Counts one node (wrapping rather than overflowing on very long searches).
inline void count_node() { nodes = (int)((unsigned)nodes + 1u); }
// Clock text "hh:mm:ss" of a duration (two digits at least in each field), in a static
// buffer that the next call overwrites.
char* Time_clean(int ms);

// ordering.cpp
void sort_pv();
void sort_killer();
void sort(int i, int hash_move);
void update_pv(Move m, int p);
void update_killers(Move m);
// A move as the transposition table keeps it: the from-square in the high byte, the
// to-square in the low byte, and for a promotion the piece (knight 0 .. queen 3) in the two
// top bits, which squares never use: the picker finds the very promotion that was stored.
inline int hash_move_of(Move m)
{
    const int promotion = (m.b.bits & MF_PROMOTE) ? ((m.b.promote - 1) & 3) << 14 : 0;
    return promotion | ((uint8_t)m.b.from << 8) | (uint8_t)m.b.to;
}

// see.cpp
int see(int sq);

// quiesce.cpp
int quiesce_nw(int alpha, int beta);

// search.cpp
int search_nw(int alpha, int beta, int depth, int null_ok);
// Asks for the table slots of the positions after this ply's moves from index i on. A node
// calls it once its first move has failed to cut off: the rest will then most likely all be
// searched, and each slot arrives while the siblings before it are.
void prefetch_child_slots(int i);

// root.cpp
int root_search(int alpha, int beta, int depth);

// think.cpp
void think(int mode);
void aspiration_search(int mode, int score);
int mtdf(int mode, int guess, int depth);
void print_progress(int mode, int depth, int score, ProgressBound bound = EXACT_SCORE);

// ponder.cpp
int do_ponder(const char* move_text);
// After anything but the opponent's move (a new game, a take-back, an edited board) the
// pondered reply and the depth it reached belong to another position: the next search
// starts afresh.
void forget_anticipation();

// matesearch.cpp
int mat_search(int depth, int node_type, int defender, int root);

// Console engine play: the commands that make the engine play and set its budget and
// switches, its statistics, and the engine's move itself (book, search, ponder).
#include <climits>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "eval/eval.h"
#include "frontend/frontend.h"
#include "learn/learn.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

// Share of count in of, or 0 when of is zero, so the statistics print 0 instead of dividing by
// zero when nothing has been counted yet.
float ratio(int count, int of) { return of ? (float)count / (float)of : 0.0f; }

// The book's move, when it has one; false when the opening phase is over.
bool play_book_move()
{
    MoveEntry* e = choose_book_move();
    if (!e || !makemove(e->m)) {  // a move the board refuses ends the book as well
        opening_phase = 0;
        return false;
    }
    // Each book move also counts in book_ply and is recorded in opening_history, as a user move
    // entered during the opening phase is.
    ++book_ply;
    char text[8];
    snprintf(text, sizeof text, "%s", move_str(e->m));
    append_opening(text);
    printf("Opening phase: Book move: %s\nOpening line=%s\n", text, opening_history);
    print_board();
    // The book move leaves the console at ply 0 with the new position's moves generated, as a
    // searched move does.
    ply = 0;
    gen();
    return true;
}

}  // namespace

// The book answers while opening_phase and enable_book are both set; otherwise a search plays.
// computer_side goes back to EMPTY when the record is full, the search returns no move, or its
// move does not fit the board.
void engine_move()
{
    // With the record full there is no room for another half-move, so the engine stops playing
    // instead of making one.
    if (hply >= MAX_GAME_PLY) {
        printf("Error (game too long): the game record holds %d half-moves\n", MAX_GAME_PLY);
        computer_side = EMPTY;
        return;
    }
    // The result of play_book_move is ignored: on failure it has cleared opening_phase, so the
    // next call searches.
    if (opening_phase && enable_book) {
        play_book_move();
        return;
    }
    // Once a search plays, the book stays out for this game even if "book" switches it back on,
    // until reset_game sets opening_phase again.
    opening_phase = 0;
    if (pondering) {
        printf("Lm=%s|Am=%s\n", last_move, anti_move);
        // When the user played the reply predicted at the last move, stop_depth keeps the value
        // do_ponder returned at the end of the previous call; any other case restarts at depth 1.
        if (strcmp(last_move, anti_move) == 0) {
            printf("Anticiped move!\n");
            anticipedmove = 1;
        } else if (!anticipedmove) {
            stop_depth = 1;
        }
    } else if (!anticipedmove) {
        stop_depth = 1;
    }
    fflush(stdout);

    // elapsed is measured from here, so only the search is timed, not the book check.
    start_time = get_ms();
    think(1);
    unsigned now = get_ms();
    Move best = pv[0][0];
    // A null best move means the search found nothing to play, and print_result then reports mate
    // or stalemate.
    if (best.u == 0) {
        print_result();
        computer_side = EMPTY;
        return;
    }
    // A line left from another position (a search cut short before its first move) is
    // not played: the engine stops instead of trying the same search again and again.
    if (!is_generated(best) || !is_legal(best)) {
        printf("No Move in PV!\n");
        print_result();
        computer_side = EMPTY;
        return;
    }
    // Unsigned milliseconds. A zero interval takes the node-count branch, which avoids a division
    // by zero: 50000 nodes in 250 ms print 200000.00 n/s.
    unsigned elapsed = now - start_time;
    std::string san = San(best);
    char coord[8];
    snprintf(coord, sizeof coord, "%s", move_str(best));
    if (elapsed != 0)
        printf("Computer's move: %s (%s) [%8.2f n/s]\n", san.c_str(), coord, nodes * 1000.0 / elapsed);
    else
        printf("Computer's move: %s (%s) [%d n]\n", san.c_str(), coord, nodes);

    // The reply is read before makemove; it becomes anti_move, the move compared with last_move on
    // the next call and the one pondered on.
    Move reply = pv[0][1];
    makemove(best);
    ply = 0;
    gen();
    print_board();
    print_result();
    snprintf(anti_move, sizeof anti_move, "%s", move_str(reply));
    printf("NODES=%d|HASH_HIT=%d|HASH_PAWN_HIT=%d|NULL_MOVE CUT=%d|KILLER_CUT=%d|LMR CUT=%d|EVAL=%d\n", nodes,
           hash_hit, hash_pawn_hit, null_stat, killer_cut, lmr_cut, eval());
    fflush(stdout);
    // The ponder search's depth is kept in stop_depth for the next call's anticipation check.
    if (pondering) stop_depth = do_ponder(anti_move);
}

bool cmd_on()
{
    snprintf(anti_move, sizeof anti_move, "4444");
    // The engine takes the side to move.
    computer_side = side;
    return true;
}

bool cmd_off()
{
    computer_side = EMPTY;
    return true;
}

// st 5 gives max_time 5000 ms with depth 40, so time ends the search; with a 32-bit int the upper
// bound is 2147483 seconds.
bool cmd_st()
{
    int n;
    // read_number reports a bad argument itself; every command here returns true.
    if (!read_number("st", &n)) return true;
    // The budget is kept in milliseconds in 32 bits; a budget of none would end every
    // search before it found a move.
    if (n < 1 || n > INT_MAX / 1000) {
        printf("Error (st needs a number of seconds from 1 to %d)\n", INT_MAX / 1000);
        return true;
    }
    max_time = (unsigned)n * 1000u;
    max_depth = 40;
    return true;
}

bool cmd_sd()
{
    int n;
    if (read_number("sd", &n)) {
        // sd 0 becomes depth 1, and the time limit is lifted so depth alone ends the search.
        max_depth = n == 0 ? 1 : n;
        max_time = UNLIMITED_TIME;
    }
    return true;
}

bool cmd_hard()
{
    pondering = 1;
    printf("ponder=%s\n", bool2char(1));
    return true;
}

bool cmd_easy()
{
    pondering = 0;
    printf("ponder=%s\n", bool2char(0));
    return true;
}

bool cmd_book()
{
    // Each "book" flips the switch.
    enable_book = !enable_book;
    printf("book=%s\n", bool2char(enable_book));
    return true;
}

bool cmd_new()
{
    // The engine plays neither side of the new game until "on". init also reloads the settings
    // file.
    computer_side = EMPTY;
    init();
    gen();
    forget_anticipation();
    return true;
}

bool cmd_info()
{
    printf("Size of Hash code %d bits\n", (int)sizeof(hashcode) * 8);
    printf("Size of int %d bits\n", (int)sizeof(int) * 8);
    printf("Size of BYTE %d bits\n", (int)sizeof(uint8_t) * 8);
    printf("Size of WORD %d bits\n", (int)sizeof(uint16_t) * 8);
    printf("Size of Hash entry %d octets\n", (int)sizeof(HashEntry));
    printf("Size of Hash Pawn entry %d octets\n", (int)sizeof(HashPawnEntry));
    return true;
}

bool cmd_stat()
{
    // Most ratios are per node searched; the late move reduction cut is per reduced node,
    // lmr_nodes.
    printf("%d Nodes\n", nodes);
    printf("%d Hashing hit %0.4f\n", hash_hit, ratio(hash_hit, nodes));
    printf("%f HashTable Used\n", HashUsed());
    printf("%d Hash Pawn hit %0.4f\n", hash_pawn_hit, ratio(hash_pawn_hit, nodes));
    printf("%f Hash Pawn Table Used\n", HashPawnUsed());
    printf("%d Killer Cut %0.4f\n", killer_cut, ratio(killer_cut, nodes));
    printf("%d Late Move Reduction Nodes\n", lmr_nodes);
    printf("%d Late Move Reduction Cut %0.4f\n", lmr_cut, ratio(lmr_cut, lmr_nodes));
    printf("%d Razoring cut %0.4f\n", razor_cut, ratio(razor_cut, nodes));
    printf("%d Futility pruning cut %0.4f\n", futility_cut, ratio(futility_cut, nodes));
    printf("%d Delta pruning Cut %0.4f\n", delta_cut, ratio(delta_cut, nodes));
    printf("%d Null move cut %0.4f\n", null_stat, ratio(null_stat, nodes));
    printf("%d Learn Hit\n", learn_hit);
    printf("%d Tablebases hit\n", egbb_hit);
    // Scores are in hundredths: 135 prints 1.35.
    printf("%2.2f Mat Balance\n", mat_balance() * 0.01);
    printf("%2.2f Position Evaluation\n", eval() * 0.01);
    printf("Current stage: ");
    // stage_name is indexed only inside its range.
    if (Stage >= STAGE_OPENING && Stage <= STAGE_ENDGAME) printf("%s", stage_name[Stage]);
    printf("\n");
    // The hash is recomputed before it is printed.
    set_hash();
    printf("Hash Postion code=%x\n", hash);
    return true;
}

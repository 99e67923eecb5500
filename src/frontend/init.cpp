// Initialisation: the reset of the whole engine run at start-up and by "new", the light
// reset of the book maker, and the start-up sequence between the banner and the loop.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>

#include "book/book.h"
#include "egbb/egbb.h"
#include "frontend/frontend.h"
#include "learn/learn.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/search.h"

int resign_value = -1000;
int enable_book = 1;
int last_values[3];

namespace {

// The reset shared by init and new_game: the start position, its moves and the game's records.
void reset_game()
{
    init_board();
    book_ply = 0;
    last_score = 0;
    memset(last_values, 0, sizeof last_values);
    opening_history[0] = 0;
    last_move[0] = 0;
    gen();
    opening_phase = 1;
}

// Values that would make the engine misbehave are brought back into range, with a word.
void check_settings()
{
    if (mtdf_window < 1) {
        printf("ABWINDOW=%d is too small; using 1\n", mtdf_window);
        mtdf_window = 1;
    }
    // A window wider than the score range is the whole range; wider still, the bounds
    // around a score would overflow.
    if (mtdf_window > INFINITE_SCORE) {
        printf("ABWINDOW=%d is too large; using %d\n", mtdf_window, INFINITE_SCORE);
        mtdf_window = INFINITE_SCORE;
    }
    if (check_nodes < 1) {
        printf("CHECKNODES=%d is too small; using 1\n", check_nodes);
        check_nodes = 1;
    }
}

}  // namespace

void init()
{
    reset_game();
    analyzing = 0;
    init_book();
    if (!load_settings("ovra.rc")) printf("Could not load initialization file!\n");
    check_settings();
    init_hash();
    // The learning keys are drawn after srand(0); the book's choice wants the clock's seed back.
    srand((unsigned)time(nullptr));
    ComputeHashCode();
    if (mb_hash >= 1) {
        HashInit();
        HashPawnInit();
    }
    init_null_move();
    if (learning) init_learn();
}

void new_game()
{
    reset_game();
    learn_hit = 0;
    printf("\n New Game \n");
}

void on_new_position()
{
    if (hashing) HashReset();
}

void startup()
{
    init();
    print_settings();
    hashing = mb_hash > 0;
    if (egbb) init_egbb();
    computer_side = EMPTY;
    max_time = UNLIMITED_TIME;
    max_depth = 40;
}

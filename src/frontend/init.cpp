// Initialisation: the reset of the whole engine run at start-up and by "new", the light
// reset of the book maker, and the start-up sequence between the banner and the loop.
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "position/position.h"

int resign_value = -1000;
int enable_book = 1;
int last_values[3];

void init()
{
    init_board();
    book_ply = 0;
    opening_history[0] = 0;
    gen();
    opening_phase = 1;
    init_hash();
    ComputeHashCode();
    init_null_move();
}

void new_game()
{
    init_board();
    book_ply = 0;
    opening_history[0] = 0;
    gen();
    opening_phase = 1;
    printf("\n New Game \n");
}

void on_new_position()
{
}

void startup()
{
    init();
    computer_side = EMPTY;
}

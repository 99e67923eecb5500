// The book move of the front ends: asks the Rebel books for a move in the current
// position and finds it among the generated moves.
#include <cstdio>

#include "book/book.h"

MoveEntry* choose_book_move()
{
    ply = 0;
    gen();
    get_current_fen(EPD);
    int count;
    const int code = rebel::FIND_OPENING(&count);
    if (code) printf("Something went wrong, error-code %d", code);
    printf("Opening move found:%s%s\n", rebel::FROM, rebel::TO);
    if (!rebel::FROM[0] || !rebel::TO[0]) return nullptr;

    const int from = (rebel::FROM[0] - 'A') + ('8' - rebel::FROM[1]) * 8;
    const int to = (rebel::TO[0] - 'A') + ('8' - rebel::TO[1]) * 8;
    for (int i = first_move[0]; i < first_move[1]; ++i)
        if (gen_dat[i].m.b.from == from && gen_dat[i].m.b.to == to) return &gen_dat[i];
    return nullptr;
}

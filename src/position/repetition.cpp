// Repetition count by square balances: walking back over the moves of the fifty-move
// window, an earlier occurrence of the current position is a point where every square's
// departures and arrivals have cancelled out.
#include "position/position.h"

int cnt_nm;

namespace {

// Adds d to a square's balance; returns the change in the count of unbalanced squares.
inline int balance_step(int& balance, int d)
{
    int before = balance;
    balance += d;
    if (before == 0) return 1;
    return balance == 0 ? -1 : 0;
}

}  // namespace

int reps()
{
    if (fifty - cnt_nm <= 3) return 0;
    int b[64] = {};
    int c = 0, r = 0;
    int last = hply - 1 - fifty;
    if (last < 0) last = 0;
    for (int i = hply - 1; i >= last; --i) {
        const Move m = hist_dat[i].m;
        if (m.b.bits & MF_NULL) continue;
        c += balance_step(b[m.b.from], +1);
        c += balance_step(b[m.b.to], -1);
        if (c == 0) ++r;
    }
    return r;
}

int game_repetitions()
{
    // Only positions with the same side to move, at an even distance, can be the same;
    // the key tells castling rights and the en-passant square apart as well.
    int r = 0;
    int last = hply - fifty;
    if (last < 0) last = 0;
    for (int i = hply - 2; i >= last; i -= 2)
        if (hist_dat[i].hashcode == hashcode) ++r;
    return r;
}

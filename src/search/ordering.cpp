// Move ordering: the principal-variation and killer bonuses added to the generated
// scores, the move picker, the triangular principal variation and the killer update.
//
// Bonuses, largest first: the move of the previous iteration's line at this ply
// (+10,000,000), the move the same side played two plies later on that line
// (+3,000,000), either killer of this ply (+150,000). The hash move gets no bonus: the
// picker takes it first wherever it stands.
#include "search/search.h"

void sort_pv()
{
    follow_pv = 0;
    const Move two_later = ply + 2 < MAX_PLY ? pv[0][ply + 2] : Move{};
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        MoveEntry& g = gen_dat[i];
        if (two_later.u != 0 && g.m == two_later) g.score += 3000000;
        if (g.m == pv[0][ply]) {
            g.score += 10000000;
            follow_pv = 1;
            break;
        }
    }
}

void sort_killer()
{
    const Move k0 = killer[ply][0], k1 = killer[ply][1];
    int matched = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        MoveEntry& g = gen_dat[i];
        if (g.m == k0 || g.m == k1) {
            g.score += 150000;
            ++killer_cut;
            if (++matched == 2) break;
        }
    }
}

void sort(int i, int hash_move)
{
    const int end = first_move[ply + 1];
    int chosen = i;
    int best = -1;
    for (int j = i; j < end; ++j) {
        if (hash_move_of(gen_dat[j].m) == hash_move) {
            chosen = j;
            break;
        }
        if (gen_dat[j].score > best) {
            best = gen_dat[j].score;
            chosen = j;
        }
    }
    if (chosen != i) {
        MoveEntry t = gen_dat[i];
        gen_dat[i] = gen_dat[chosen];
        gen_dat[chosen] = t;
    }
}

void update_pv(Move m, int p)
{
    pv[p][p] = m;
    if (p + 1 >= MAX_PLY) {
        pv_length[p] = p + 1;
        return;
    }
    for (int j = p + 1; j < pv_length[p + 1]; ++j) pv[p][j] = pv[p + 1][j];
    pv_length[p] = pv_length[p + 1];
}

void update_killers(Move m)
{
    // The two slots hold two different quiet moves: a move already in the newer slot stays
    // there, and the older one is kept. A capture is no killer: the generator's score puts
    // captures ahead of the killer bonus anyway, and in a slot it would only push out a quiet
    // move (the bench search counts about 9 % fewer nodes without them).
    if (m == killer[ply][0] || (m.b.bits & MF_CAPTURE)) return;
    killer[ply][1] = killer[ply][0];
    killer[ply][0] = m;
}

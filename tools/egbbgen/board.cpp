// Attack tables, move generation and take-back generation of the generator's board.
#include "board.h"

#include "egbb/indexing.h"

#include <cstdlib>
#include <initializer_list>

namespace {

Bitboard king_att[64], knight_att[64], pawn_att[2][64];
Bitboard between[64][64];
int line_kind[64][64];  // 1 same rank or file, 2 same diagonal, 0 neither

const int DIR_FILE[8] = {1, -1, 0, 0, 1, 1, -1, -1};
const int DIR_RANK[8] = {0, 0, 1, -1, 1, -1, 1, -1};
int ray[64][8][8];   // squares along each direction, ended by -1
constexpr int ORTH_FIRST = 0, DIAG_FIRST = 4;

bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

void step_table(Bitboard* table, const int (*steps)[2], int count)
{
    for (int s = 0; s < 64; s++) {
        table[s] = 0;
        for (int k = 0; k < count; k++) {
            int f = s % 8 + steps[k][0], r = s / 8 + steps[k][1];
            if (on_board(f, r)) table[s] |= bit(r * 8 + f);
        }
    }
}

bool slides(int type, int kind)
{
    return (kind == 1 && (type == ROOK || type == QUEEN)) ||
           (kind == 2 && (type == BISHOP || type == QUEEN));
}

// Squares a man of this type and colour attacks from `s`, given the occupancy.
Bitboard attacks_from(int type, int colour, int s, Bitboard occ)
{
    switch (type) {
    case KING:
        return king_att[s];
    case KNIGHT:
        return knight_att[s];
    case PAWN:
        return pawn_att[colour][s];
    default:
        break;
    }
    Bitboard att = 0;
    int first = type == BISHOP ? DIAG_FIRST : ORTH_FIRST;
    int last = type == ROOK ? DIAG_FIRST : 8;
    for (int d = first; d < last; d++) {
        for (const int* t = ray[s][d]; *t >= 0; t++) {
            att |= bit(*t);
            if (occ & bit(*t)) break;
        }
    }
    return att;
}

int slot_on(const Pos& p, int sq)
{
    for (int i = 0; i < p.n; i++)
        if (p.sq[i] == sq) return i;
    return -1;
}

void remove_slot(Pos& p, int i)
{
    for (int j = i; j < p.n - 1; j++) p.code[j] = p.code[j + 1], p.sq[j] = p.sq[j + 1];
    p.n--;
    p.code[p.n] = 0;
    p.sq[p.n] = 0;
}

// Plays a move of slot `slot` (-1 = the king) to `to`, promoting to `promote` when non-zero,
// and keeps it when the mover's king is then safe.
void add_if_legal(const Pos& p, int slot, int to, int promote, Move* out, int& count)
{
    Move& m = out[count];
    m.after = p;
    Pos& a = m.after;
    int us = p.side;
    int taken = slot_on(p, to);
    if (slot < 0) {
        a.king[us] = to;
    } else {
        a.sq[slot] = to;
        if (promote) a.code[slot] = promote;
    }
    if (taken >= 0) remove_slot(a, taken);
    a.side = us ^ 1;
    m.changes = taken >= 0 || promote != 0;
    if (!attacked(a, a.king[us], us ^ 1)) count++;
}

void pawn_moves(const Pos& p, int slot, Bitboard occ, Bitboard enemies, Move* out, int& count)
{
    int us = p.side, s = p.sq[slot];
    int forward = us == WHITE ? 8 : -8;
    int last_rank = us == WHITE ? 7 : 0, start_rank = us == WHITE ? 1 : 6;
    auto add = [&](int to) {
        if (to / 8 == last_rank) {
            for (int t : {QUEEN, ROOK, BISHOP, KNIGHT})
                add_if_legal(p, slot, to, make_code(t, us), out, count);
        } else {
            add_if_legal(p, slot, to, 0, out, count);
        }
    };
    int one = s + forward;
    if (!(occ & bit(one))) {
        add(one);
        if (s / 8 == start_rank && !(occ & bit(one + forward))) add(one + forward);
    }
    for (Bitboard t = pawn_att[us][s] & enemies; t; t &= t - 1) add(__builtin_ctzll(t));
}

}  // namespace

void init_board()
{
    const int king_steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    const int knight_steps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    const int white_pawn[2][2] = {{-1, 1}, {1, 1}};
    const int black_pawn[2][2] = {{-1, -1}, {1, -1}};
    step_table(king_att, king_steps, 8);
    step_table(knight_att, knight_steps, 8);
    step_table(pawn_att[WHITE], white_pawn, 2);
    step_table(pawn_att[BLACK], black_pawn, 2);

    for (int s = 0; s < 64; s++) {
        for (int t = 0; t < 64; t++) between[s][t] = 0, line_kind[s][t] = 0;
        for (int d = 0; d < 8; d++) {
            int f = s % 8, r = s / 8, k = 0;
            Bitboard path = 0;
            while (on_board(f += DIR_FILE[d], r += DIR_RANK[d])) {
                int t = r * 8 + f;
                ray[s][d][k++] = t;
                between[s][t] = path;
                line_kind[s][t] = d < DIAG_FIRST ? 1 : 2;
                path |= bit(t);
            }
            ray[s][d][k] = -1;
        }
    }
}

Bitboard occupancy(const Pos& p)
{
    Bitboard occ = bit(p.king[0]) | bit(p.king[1]);
    for (int i = 0; i < p.n; i++) occ |= bit(p.sq[i]);
    return occ;
}

bool attacked(const Pos& p, int sq, int by)
{
    if (king_att[p.king[by]] & bit(sq)) return true;
    Bitboard occ = 0;
    for (int i = 0; i < p.n; i++) {
        if (colour_of(p.code[i]) != by || p.sq[i] == sq) continue;
        int s = p.sq[i], type = type_of(p.code[i]);
        if (type == KNIGHT) {
            if (knight_att[s] & bit(sq)) return true;
        } else if (type == PAWN) {
            if (pawn_att[by][s] & bit(sq)) return true;
        } else if (slides(type, line_kind[s][sq])) {
            if (!occ) occ = occupancy(p);
            if (!(between[s][sq] & occ)) return true;
        }
    }
    return false;
}

int legal_moves(const Pos& p, Move* out)
{
    int us = p.side, count = 0;
    Bitboard occ = occupancy(p), own = bit(p.king[us]), enemies = 0;
    for (int i = 0; i < p.n; i++) (colour_of(p.code[i]) == us ? own : enemies) |= bit(p.sq[i]);

    for (Bitboard t = king_att[p.king[us]] & ~own & ~bit(p.king[us ^ 1]); t; t &= t - 1)
        add_if_legal(p, -1, __builtin_ctzll(t), 0, out, count);
    for (int i = 0; i < p.n; i++) {
        if (colour_of(p.code[i]) != us) continue;
        int type = type_of(p.code[i]);
        if (type == PAWN) {
            pawn_moves(p, i, occ, enemies, out, count);
            continue;
        }
        Bitboard targets = attacks_from(type, us, p.sq[i], occ) & ~own & ~bit(p.king[us ^ 1]);
        for (; targets; targets &= targets - 1)
            add_if_legal(p, i, __builtin_ctzll(targets), 0, out, count);
    }
    return count;
}

int quiet_predecessors(const Pos& p, bool kings_only, bool canonical_kings, Pos* out)
{
    int mover = p.side ^ 1, count = 0;
    Bitboard occ = occupancy(p);
    auto keep = [&](const Pos& before) { out[count++] = before; };
    for (Bitboard f = king_att[p.king[mover]] & ~occ & ~king_att[p.king[p.side]]; f; f &= f - 1) {
        Pos before = p;
        before.side = mover;
        before.king[mover] = __builtin_ctzll(f);
        if (canonical_kings && rotation[before.king[0] * 64 + before.king[1]] != 0) continue;
        keep(before);
    }
    if (kings_only) return count;
    for (int i = 0; i < p.n; i++) {
        if (colour_of(p.code[i]) != mover) continue;
        int type = type_of(p.code[i]), s = p.sq[i];
        Pos before = p;
        before.side = mover;
        if (type == PAWN) {
            int back = mover == WHITE ? -8 : 8;
            int from = s + back;
            if (from < 8 || from > 55 || (occ & bit(from))) continue;
            before.sq[i] = from;
            keep(before);
            int double_rank = mover == WHITE ? 3 : 4;
            if (s / 8 == double_rank && !(occ & bit(from + back))) {
                before.sq[i] = from + back;
                keep(before);
            }
            continue;
        }
        for (Bitboard f = attacks_from(type, mover, s, occ) & ~occ; f; f &= f - 1) {
            before.sq[i] = __builtin_ctzll(f);
            keep(before);
        }
    }
    return count;
}

Pos transformed(const Pos& p, int r)
{
    Pos t = p;
    t.king[0] = transform_square(p.king[0], r);
    t.king[1] = transform_square(p.king[1], r);
    for (int i = 0; i < p.n; i++) t.sq[i] = transform_square(p.sq[i], r);
    return t;
}

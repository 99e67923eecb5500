// Attack tables, move generation and take-back generation of the generator's board.
#include "board.h"

#include "egbb/indexing.h"

#include <cstdlib>
#include <initializer_list>

namespace egbbgen {

namespace {

Bitboard king_att[64], knight_att[64], pawn_att[2][64];
Bitboard between[64][64];
int line_kind[64][64];  // 1 same rank or file, 2 same diagonal, 0 neither

const int DIR_FILE[8] = {1, -1, 0, 0, 1, 1, -1, -1};
const int DIR_RANK[8] = {0, 0, 1, -1, 1, -1, 1, -1};
// Even directions run towards higher square numbers: their first man is the lowest bit.
Bitboard ray[64][8];  // squares along each direction from a square, to the edge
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
        Bitboard blockers = ray[s][d] & occ;
        if (!blockers) {
            att |= ray[s][d];
            continue;
        }
        int first_man = d % 2 == 0 ? __builtin_ctzll(blockers) : 63 - __builtin_clzll(blockers);
        att |= ray[s][d] ^ ray[first_man][d];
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

// True when a man of colour `by` other than one on `gone` attacks `sq`, or its king does,
// with the board occupied as `occ` says.
bool attacked_through(const Pos& p, int sq, int by, Bitboard occ, int gone)
{
    if (king_att[p.king[by]] & bit(sq)) return true;
    for (int i = 0; i < p.n; i++) {
        if (colour_of(p.code[i]) != by || p.sq[i] == gone) continue;
        int s = p.sq[i], type = type_of(p.code[i]);
        if (type == KNIGHT) {
            if (knight_att[s] & bit(sq)) return true;
        } else if (type == PAWN) {
            if (pawn_att[by][s] & bit(sq)) return true;
        } else if (slides(type, line_kind[s][sq]) && !(between[s][sq] & occ)) {
            return true;
        }
    }
    return false;
}

// The legal moves of one position as they are generated. With `quiet` set, moves that
// neither capture nor promote are only counted there; the others are kept in `out`.
struct Generator {
    const Pos& p;
    Bitboard occ;
    Move* out;
    int* quiet;
    int count = 0;

    // A move of slot `slot` (-1 = the king) from `from` to `to`, promoting to `promote`
    // when non-zero. `verify` is false when the mover's king is known to stay safe.
    void add(int slot, int from, int to, int promote, bool verify)
    {
        int us = p.side;
        if (verify) {
            int king = slot < 0 ? to : p.king[us];
            if (attacked_through(p, king, us ^ 1, (occ ^ bit(from)) | bit(to), to)) return;
        }
        // Targets exclude the mover's own men and the other king: a man there is taken.
        bool takes = occ & bit(to);
        bool double_step = slot >= 0 && type_of(p.code[slot]) == PAWN && (to - from == 16 || from - to == 16);
        int ep_slot = double_step && beside_enemy_pawn(to, us) ? slot : -1;
        if (!takes && !promote && quiet && ep_slot < 0) {
            ++*quiet;
            return;
        }
        Move& m = out[count++];
        m.after = p;
        Pos& a = m.after;
        if (slot < 0) {
            a.king[us] = to;
        } else {
            a.sq[slot] = to;
            if (promote) a.code[slot] = promote;
        }
        if (takes) remove_slot(a, slot_on(p, to));
        a.side = us ^ 1;
        m.changes = takes || promote != 0;
        m.ep_slot = ep_slot;
    }

    // True when a pawn of the other side stands beside `to` on its rank.
    bool beside_enemy_pawn(int to, int us) const
    {
        int enemy_pawn = make_code(PAWN, us ^ 1);
        for (int i = 0; i < p.n; i++)
            if (p.code[i] == enemy_pawn && p.sq[i] / 8 == to / 8 && (p.sq[i] == to - 1 || p.sq[i] == to + 1))
                return true;
        return false;
    }

    void pawn_moves(int slot, Bitboard enemies, bool verify)
    {
        int us = p.side, s = p.sq[slot];
        int forward = us == WHITE ? 8 : -8;
        int last_rank = us == WHITE ? 7 : 0, start_rank = us == WHITE ? 1 : 6;
        auto step = [&](int to) {
            if (to / 8 == last_rank) {
                for (int t : {QUEEN, ROOK, BISHOP, KNIGHT}) add(slot, s, to, make_code(t, us), verify);
            } else {
                add(slot, s, to, 0, verify);
            }
        };
        int one = s + forward;
        if (!(occ & bit(one))) {
            step(one);
            if (s / 8 == start_rank && !(occ & bit(one + forward))) step(one + forward);
        }
        for (Bitboard t = pawn_att[us][s] & enemies; t; t &= t - 1) step(__builtin_ctzll(t));
    }

    void run()
    {
        int us = p.side, king = p.king[us];
        Bitboard own = bit(king), enemies = 0;
        for (int i = 0; i < p.n; i++) (colour_of(p.code[i]) == us ? own : enemies) |= bit(p.sq[i]);
        Bitboard targets_mask = ~own & ~bit(p.king[us ^ 1]);
        // The squares the other side attacks through the king's square: a man does not
        // attack its own square, so the king may take it exactly when it is not in there.
        Bitboard danger = king_att[p.king[us ^ 1]];
        for (int i = 0; i < p.n; i++)
            if (colour_of(p.code[i]) != us)
                danger |= attacks_from(type_of(p.code[i]), us ^ 1, p.sq[i], occ ^ bit(king));
        for (Bitboard t = king_att[king] & targets_mask & ~danger; t; t &= t - 1)
            add(-1, king, __builtin_ctzll(t), 0, false);
        // Out of check, a man that shares no line with its king cannot expose it.
        bool check = danger & bit(king);
        for (int i = 0; i < p.n; i++) {
            if (colour_of(p.code[i]) != us) continue;
            int type = type_of(p.code[i]), s = p.sq[i];
            bool verify = check || line_kind[king][s] != 0;
            if (type == PAWN) {
                pawn_moves(i, enemies, verify);
                continue;
            }
            for (Bitboard t = attacks_from(type, us, s, occ) & targets_mask; t; t &= t - 1)
                add(i, s, __builtin_ctzll(t), 0, verify);
        }
    }
};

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
            int f = s % 8, r = s / 8;
            Bitboard path = 0;
            while (on_board(f += DIR_FILE[d], r += DIR_RANK[d])) {
                int t = r * 8 + f;
                between[s][t] = path;
                line_kind[s][t] = d < DIAG_FIRST ? 1 : 2;
                path |= bit(t);
            }
            ray[s][d] = path;
        }
    }
}

Bitboard occupancy(const Pos& p)
{
    Bitboard occ = bit(p.king[0]) | bit(p.king[1]);
    for (int i = 0; i < p.n; i++) occ |= bit(p.sq[i]);
    return occ;
}

bool attacked(const Pos& p, int sq, int by) { return attacked_through(p, sq, by, occupancy(p), sq); }

int legal_moves(const Pos& p, Move* out, int* quiet)
{
    Generator g{p, occupancy(p), out, quiet};
    g.run();
    return g.count;
}

bool has_legal_move(const Pos& p)
{
    static Move moves[256];
    int quiet = 0;
    return legal_moves(p, moves, &quiet) + quiet > 0;
}

int en_passant_captures(const Pos& q, int slot, Pos* out)
{
    int us = q.side, victim = q.sq[slot], count = 0;
    int crossed = victim + (us == WHITE ? 8 : -8);
    for (int i = 0; i < q.n; i++) {
        if (q.code[i] != make_code(PAWN, us) || q.sq[i] / 8 != victim / 8) continue;
        if (q.sq[i] != victim - 1 && q.sq[i] != victim + 1) continue;
        Pos a = q;
        a.sq[i] = crossed;
        remove_slot(a, slot);
        a.side = us ^ 1;
        if (!attacked(a, a.king[us], us ^ 1)) out[count++] = a;
    }
    return count;
}

int quiet_predecessors(const Pos& p, bool kings_only, bool canonical_kings, Pos* out)
{
    int mover = p.side ^ 1, count = 0;
    Bitboard occ = occupancy(p);
    // Each one is written where it is kept: a copy of a position just changed field by
    // field stalls on reading it back whole.
    auto keep = [&](int slot, int from) {
        Pos& before = out[count++];
        before = p;
        before.side = mover;
        (slot < 0 ? before.king[mover] : before.sq[slot]) = from;
    };
    for (Bitboard f = king_att[p.king[mover]] & ~occ & ~king_att[p.king[p.side]]; f; f &= f - 1) {
        int from = __builtin_ctzll(f);
        int pair = mover == WHITE ? from * 64 + p.king[1] : p.king[0] * 64 + from;
        if (canonical_kings && rotation[pair] != 0) continue;
        keep(-1, from);
    }
    if (kings_only) return count;
    for (int i = 0; i < p.n; i++) {
        if (colour_of(p.code[i]) != mover) continue;
        int type = type_of(p.code[i]), s = p.sq[i];
        if (type == PAWN) {
            int back = mover == WHITE ? -8 : 8;
            int from = s + back;
            if (from < 8 || from > 55 || (occ & bit(from))) continue;
            keep(i, from);
            int double_rank = mover == WHITE ? 3 : 4;
            if (s / 8 == double_rank && !(occ & bit(from + back))) keep(i, from + back);
            continue;
        }
        for (Bitboard f = attacks_from(type, mover, s, occ) & ~occ; f; f &= f - 1)
            keep(i, __builtin_ctzll(f));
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

}  // namespace egbbgen

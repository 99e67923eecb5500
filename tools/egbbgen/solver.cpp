// The retrograde solver: node states, the first pass over every node and the backward
// propagation of wins and losses.
#include "solver.h"

#include "board.h"
#include "stored_form.h"
#include "egbb/indexing.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <cstdio>
#include <cstdlib>

namespace egbbgen {

namespace {

// Node states: 0..MAX_COUNT are undecided nodes that can still lose, holding their number
// of quiet moves not yet known to lose.
constexpr uint8_t NO_LOSS = 250;  // undecided, but a capture or promotion holds the draw
constexpr uint8_t WON = 251, LOST = 252, DRAWN = 253, UNUSED = 255;

class Solver {
public:
    Solver(const Material& m, const TableSet& known, const Progress& progress)
        : m(m), known(known), progress(progress), size(m.positions()), pawns(m.pawns() > 0), layout(m)
    {
        for (int s = 0; s < 2; s++) {
            state[s].assign(size, UNUSED);
            pending[s].assign((size + 63) / 64, 0);
        }
    }

    void run(RawTable raw[2]);

private:
    const Material& m;
    const TableSet& known;
    const Progress& progress;
    uint32_t size;
    bool pawns;
    IndexLayout layout;
    std::vector<uint8_t> state[2];
    std::vector<uint64_t> pending[2];
    uint64_t decided = 0, processed = 0;

    bool decode(uint32_t i, int side, Pos& p) const { return decode_index(m, i, side, p); }
    uint32_t index_of(const Pos& p) const;
    uint32_t stored_index(const Pos& p) const { return egbbgen::stored_index(layout, p); }
    int leave(const Pos& after) const;
    int double_step(const Pos& q, int slot) const;
    void first_pass(int side, uint32_t i);
    void decide(int side, uint32_t i, uint8_t result);
    void propagate(int side, uint32_t j);
    void predecessors_of(const Pos& q, bool kings_only, int side, bool lost);
    void pawnless_predecessors(const Pos& q, int side, bool lost);
    void update(int side, bool lost, uint32_t i);
    void report(double share) const
    {
        if (progress) progress(share);
    }
};

uint32_t Solver::index_of(const Pos& p) const
{
    int piece[3] = {0, 0, 0}, square[3] = {0, 0, 0};
    for (int k = 0; k < p.n; k++) piece[k] = p.code[k], square[k] = p.sq[k];
    return get_index(p.side, p.king[0], p.king[1], piece, square).index;
}

// The result, for the side that moved, of a capture or promotion into another table.
int Solver::leave(const Pos& after) const
{
    int code = probe(known, after.side, after.king[0], after.king[1], after.code, after.sq);
    if (code < 0) {
        std::fprintf(stderr, "egbbgen: a table needed by %s is missing (%d %d %d)\n", m.name().c_str(),
                     after.code[0], after.code[1], after.code[2]);
        std::exit(2);
    }
    return code == CODE_WIN ? CODE_LOSS : code == CODE_LOSS ? CODE_WIN : CODE_DRAW;
}

// What a double step that lands beside an enemy pawn is worth to the side that made it, q
// being the position after it: IN_TABLE when it is worth what q is worth (no legal en-passant
// capture, or every one loses), HOLDS_DRAW when q decides unless q is lost for its side to
// move (an en-passant capture draws then), or the result for the mover when the captures
// alone decide it (one wins, or q has no other legal move).
constexpr int IN_TABLE = -1, HOLDS_DRAW = -2;

int Solver::double_step(const Pos& q, int slot) const
{
    Pos after[2];
    int count = en_passant_captures(q, slot, after);
    if (count == 0) return IN_TABLE;
    int best = CODE_LOSS;  // for the capturer
    for (int k = 0; k < count; k++) {
        int r = leave(after[k]);
        if (r == CODE_WIN || (r == CODE_DRAW && best == CODE_LOSS)) best = r;
    }
    if (best == CODE_WIN) return CODE_LOSS;
    if (!has_legal_move(q)) return best == CODE_DRAW ? CODE_DRAW : CODE_WIN;
    return best == CODE_DRAW ? HOLDS_DRAW : IN_TABLE;
}

void Solver::decide(int side, uint32_t i, uint8_t result)
{
    state[side][i] = result;
    if (result == WON || result == LOST) {
        pending[side][i / 64] |= uint64_t(1) << (i % 64);
        decided++;
    }
}

void Solver::first_pass(int side, uint32_t i)
{
    Pos p;
    if (!decode(i, side, p)) return;
    static Move moves[256];
    int quiet = 0;
    // The captures and promotions, and the double steps an en-passant capture may answer.
    int count = legal_moves(p, moves, &quiet);
    const int legal = count + quiet;
    bool draw_exit = false;
    for (int k = 0; k < count; k++) {
        const Move& move = moves[k];
        int r = move.ep_slot < 0 ? leave(move.after) : double_step(move.after, move.ep_slot);
        if (r < 0) {  // decided by the position it leads to in this table
            quiet++;
            continue;
        }
        if (r == CODE_WIN) return decide(side, i, WON);
        draw_exit |= r == CODE_DRAW;
    }
    if (legal == 0) return decide(side, i, in_check(p) ? LOST : DRAWN);
    if (quiet == 0) return decide(side, i, draw_exit ? DRAWN : LOST);
    decide(side, i, draw_exit ? NO_LOSS : uint8_t(quiet));
}

// The slot of the pawn whose double step leads from p to q when it lands beside an enemy
// pawn, else -1.
int double_stepped(const Pos& p, const Pos& q)
{
    for (int k = 0; k < q.n; k++) {
        if (type_of(q.code[k]) != PAWN || (p.sq[k] - q.sq[k] != 16 && q.sq[k] - p.sq[k] != 16)) continue;
        for (int j = 0; j < q.n; j++)
            if (colour_of(q.code[j]) != colour_of(q.code[k]) && type_of(q.code[j]) == PAWN &&
                q.sq[j] / 8 == q.sq[k] / 8 && (q.sq[j] == q.sq[k] - 1 || q.sq[j] == q.sq[k] + 1))
                return k;
        return -1;
    }
    return -1;
}

// Updates the predecessors of a node just decided: `lost` tells whether the side to move
// of q lost (its predecessors win) or won (they lose one quiet move).
void Solver::predecessors_of(const Pos& q, bool kings_only, int side, bool lost)
{
    static Pos before[512];
    int count = quiet_predecessors(q, kings_only, !pawns, before);
    for (int k = 0; k < count; k++) {
        const Pos& p = before[k];
        // A double step taken back: the en-passant captures q then allows may decide it.
        int slot = pawns ? double_stepped(p, q) : -1;
        if (slot >= 0) {
            int r = double_step(q, slot);
            if (r >= 0 || (r == HOLDS_DRAW && lost)) continue;  // valued in the first pass, or a draw
        }
        // Only predecessors in the stored form are nodes of their own (the king moves were
        // filtered so); the others are reached through another image of q.
        update(side, lost, stored_index(p));
    }
}

// One quiet move from predecessor i (the other side to move) reaches a node of `side`
// just decided: lost there wins i; won there takes one of i's moves.
void Solver::update(int side, bool lost, uint32_t i)
{
    int mover = side ^ 1;
    uint8_t& st = state[mover][i];
    if (st >= NO_LOSS) {  // decided, or no position (a predecessor with its opponent in check)
        if (st == NO_LOSS && lost) decide(mover, i, WON);
    } else if (lost) {
        decide(mover, i, WON);
    } else if (--st == 0) {
        decide(mover, i, LOST);
    }
}

bool same(const Pos& a, const Pos& b)
{
    return a.king[0] == b.king[0] && a.king[1] == b.king[1] && std::equal(a.sq, a.sq + a.n, b.sq);
}

void Solver::propagate(int side, uint32_t j)
{
    Pos q;
    decode(j, side, q);
    bool lost = state[side][j] == LOST;
    if (pawns) {
        // Quiet moves keep every pawn's file: only q itself has predecessors whose lead
        // pawn stands on files a to d.
        return predecessors_of(q, false, side, lost);
    }
    bool diagonal = q.king[0] % 9 == 0 && q.king[1] % 9 == 0;
    if (!diagonal) return pawnless_predecessors(q, side, lost);
    // Kings both on the long diagonal keep their squares under the diagonal reflection, so
    // the images of q and of its reflection may both be this node: take each image whose
    // index is j once, and from each its predecessors in the stored form (all of them
    // from an image with canonical kings, those by a king move from any other).
    Pos images[16];
    int count = 0;
    for (int g = 0; g < 8; g++) {
        Pos a = transformed(q, g);
        Pos b = transformed(transformed(q, MIRROR_DIAG), g);
        for (const Pos* c : {&a, &b}) {
            if (index_of(*c) != j) continue;
            bool seen = false;
            for (int k = 0; k < count && !seen; k++) seen = same(images[k], *c);
            if (!seen) images[count++] = *c;
        }
    }
    for (int k = 0; k < count; k++) {
        const Pos& image = images[k];
        bool canonical = rotation[image.king[0] * 64 + image.king[1]] == 0;
        predecessors_of(image, !canonical, side, lost);
    }
}

// Predecessors of a pawnless node whose kings are not both on the long diagonal: its eight
// images are distinct and all this node. A move of a man keeps the kings canonical; a king
// move is taken back here and its result brought to the stored form, as if taken back in
// the image that leads there. When the kings land both on the long diagonal, the reflected
// image of q leads there too (the reflection of that predecessor, the same position when
// its men stand symmetric): one more move of that node into this one.
void Solver::pawnless_predecessors(const Pos& q, int side, bool lost)
{
    static Pos before[512];
    int count = quiet_predecessors(q, false, false, before);
    for (int k = 0; k < count; k++) {
        const Pos& p = before[k];
        int r = rotation[p.king[0] * 64 + p.king[1]];
        if (r == 0 && p.king[0] == q.king[0] && p.king[1] == q.king[1]) {
            update(side, lost, stored_index(p));
            continue;
        }
        Pos c = transformed(p, r);
        update(side, lost, stored_index(c));
        if (c.king[0] % 9 == 0 && c.king[1] % 9 == 0)
            update(side, lost, stored_index(transformed(c, MIRROR_DIAG)));
    }
}

void Solver::run(RawTable raw[2])
{
    const uint32_t step = 1 << 20;
    for (int side = 0; side < 2; side++) {
        for (uint32_t i = 0; i < size; i++) {
            first_pass(side, i);
            if (i % step == 0) report(0.5 * (side + double(i) / size) / 2);
        }
    }
    for (bool again = true; again;) {
        again = false;
        for (int side = 0; side < 2; side++) {
            for (size_t w = 0; w < pending[side].size(); w++) {
                while (pending[side][w]) {
                    int b = __builtin_ctzll(pending[side][w]);
                    pending[side][w] &= pending[side][w] - 1;
                    propagate(side, uint32_t(w * 64 + b));
                    again = true;
                    if (++processed % step == 0)
                        report(0.5 + 0.5 * std::min(1.0, double(processed) / (2.0 * size)));
                }
            }
        }
    }
    for (int side = 0; side < 2; side++) {
        raw[side].assign(size / 4, 0);
        int last = CODE_DRAW;
        for (uint32_t i = 0; i < size; i++) {
            uint8_t st = state[side][i];
            int code = st == WON ? CODE_WIN : st == LOST ? CODE_LOSS : st == UNUSED ? last : CODE_DRAW;
            last = code;
            raw[side][i >> 2] |= uint8_t(code << (2 * (i & 3)));
        }
        std::vector<uint8_t>().swap(state[side]);
    }
    report(1.0);
}

}  // namespace

void TableSet::add(const Material& m, int side, RawTable raw)
{
    std::vector<RawTable>& slots = tables[m.men()];
    if (slots.empty()) slots.resize(m.men() == 3 ? 28 : m.men() == 4 ? 392 : 5488);
    slots[m.record(side)] = std::move(raw);
}

const RawTable* TableSet::find(int men, int record) const
{
    if (men < 3 || men > 5 || tables[men].empty() || tables[men][record].empty()) return nullptr;
    return &tables[men][record];
}

void TableSet::keep_only(const std::vector<Material>& keep)
{
    for (int men = 3; men <= 5; men++) {
        for (size_t record = 0; record < tables[men].size(); record++) {
            bool wanted = false;
            for (const Material& m : keep)
                wanted |= m.men() == men && (m.record(0) == int(record) || m.record(1) == int(record));
            if (!wanted) RawTable().swap(tables[men][record]);
        }
    }
}

int probe(const TableSet& set, int side, int wk, int bk, const int piece[3], const int square[3])
{
    int packed[3] = {0, 0, 0};
    for (int k = 0; k < 3 && piece[k]; k++) packed[k] = piece[k];
    POSITION_INDEX at = get_index(side, wk, bk, packed, square);
    if (at.men == 0) return CODE_DRAW;
    const RawTable* t = set.find(at.men, at.record);
    if (!t) return -1;
    return raw_code(t->data(), at.index);
}

void init_generator()
{
    init_indices();
    init_board();
    init_stored_form();
}

void solve(const Material& m, const TableSet& known, RawTable raw[2], const Progress& progress)
{
    Solver(m, known, progress).run(raw);
}

}  // namespace egbbgen

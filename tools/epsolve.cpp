// epsolve: a small, slow and plain solver of one pawn-against-pawn material, en passant
// included, kept apart from the bitbase generator (its own board, moves and method) so that
// it can check the generator's tables where en passant matters.
//
//   epsolve FOLDER MATERIAL                 e.g. epsolve build/egbb/ kpkp
//   epsolve --one-ply FOLDER MATERIAL [N]   every N-th placement (default 1009) checked
//                                           one ply deep instead (five men)
//
// Every placement on the full board is a position (no symmetry is used). Repeated passes
// over the positions make every move and look at what it leads to: a position in this
// material from this solution, any other material through the engine's probe of the tables
// in FOLDER. A position is won when a move leads to a loss for the other side, lost when
// every move leads to a win for it; whatever no pass decides is a draw. A double step that
// lands beside an enemy pawn leads to the position with the en-passant right: for the
// other side the best of its ordinary moves (the stored position, when it has one) and of
// each legal en-passant capture.
//
// At the end it prints, for each side to move, the legal positions by result for the side
// to move, and probes every one of them through the engine's probe of FOLDER's table of
// MATERIAL: any disagreement is listed (at most ten) and makes the exit status 1.
//
// A five-man material has 2^30 placements a side, too many for these passes in a working
// session: --one-ply values sampled placements from their moves alone, each move's
// position read through the probe (MATERIAL's own table included), and compares that with
// the probe of the placement. It sees a table that values en passant otherwise than the
// rules do, not a table that is wrong and consistent with itself.
#include "egbb/egbbdll.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Piece codes of the bitbases: 1..6 white king, queen, rook, bishop, knight, pawn; 7..12
// black. Squares a1 = 0 .. h8 = 63.
enum { KING = 1, QUEEN, ROOK, BISHOP, KNIGHT, PAWN };
int type(int code) { return code > 6 ? code - 6 : code; }
int colour(int code) { return code > 6 ? 1 : 0; }

// Results for the side to move; UNKNOWN while no pass has decided it.
enum : uint8_t { UNKNOWN = 0, WIN = 1, DRAW = 2, LOSS = 3, NONE = 4 };
uint8_t negate(uint8_t r) { return r == WIN ? uint8_t(LOSS) : r == LOSS ? uint8_t(WIN) : r; }

// A position: the two kings in slots 0 and 1, the other men after them.
struct Position {
    int side = 0;
    int n = 0;             // men, kings included
    int code[5] = {};      // piece codes (0: captured, dropped when packed)
    int square[5] = {};
    int board[64] = {};    // piece code on each square, 0 empty
};

void place(Position& p)
{
    for (int& b : p.board) b = 0;
    for (int k = 0; k < p.n; k++) p.board[p.square[k]] = p.code[k];
}

bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

const int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

// True when a man of colour `by` attacks square `sq`.
bool attacked(const Position& p, int sq, int by)
{
    int f = sq % 8, r = sq / 8;
    for (int k = 0; k < p.n; k++) {
        int c = p.code[k];
        if (!c || colour(c) != by) continue;
        int s = p.square[k], df = f - s % 8, dr = r - s / 8;
        int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
        switch (type(c)) {
        case KING:
            if (adf <= 1 && adr <= 1 && (adf || adr)) return true;
            break;
        case KNIGHT:
            if ((adf == 1 && adr == 2) || (adf == 2 && adr == 1)) return true;
            break;
        case PAWN:
            if (adf == 1 && dr == (by == 0 ? 1 : -1)) return true;
            break;
        default: {
            bool straight = (df == 0) != (dr == 0), diagonal = adf == adr && adf != 0;
            int t = type(c);
            if (!((straight && (t == ROOK || t == QUEEN)) || (diagonal && (t == BISHOP || t == QUEEN)))) break;
            int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            int x = s % 8 + sf, y = s / 8 + sr;
            bool clear = true;
            for (; x != f || y != r; x += sf, y += sr)
                if (p.board[y * 8 + x]) clear = false;
            if (clear) return true;
        }
        }
    }
    return false;
}

int king_of(const Position& p, int c) { return p.square[c]; }

// One move: the position after it and what kind of move it was.
struct Successor {
    Position after;
    bool leaves = false;   // capture or promotion: another material
    int double_step = -1;  // slot of a pawn that has just made a double step
    bool en_passant = false;
};

// The legal moves of the side to move. `with_ep` names a pawn slot that has just made a
// double step (its en-passant captures are added), or -1.
void moves(const Position& p, std::vector<Successor>& out, int with_ep = -1)
{
    out.clear();
    int us = p.side;
    auto add = [&](int slot, int to, int promote, int taken_at, int double_step, bool en_passant = false) {
        Successor s;
        Position& a = s.after;
        a = p;
        if (taken_at >= 0)
            for (int k = 2; k < a.n; k++)
                if (a.square[k] == taken_at && a.code[k]) a.code[k] = 0;
        a.square[slot] = to;
        if (promote) a.code[slot] = promote;
        // Captured men drop out, the others keep their order.
        int m = 2;
        for (int k = 2; k < a.n; k++)
            if (a.code[k]) a.code[m] = a.code[k], a.square[m] = a.square[k], m++;
        a.n = m;
        place(a);
        a.side = us ^ 1;
        if (attacked(a, king_of(a, us), us ^ 1)) return;
        s.leaves = taken_at >= 0 || promote;
        s.double_step = double_step >= 0 ? slot : -1;
        s.en_passant = en_passant;
        out.push_back(s);
    };
    for (int k = 0; k < p.n; k++) {
        int c = p.code[k];
        if (colour(c) != us) continue;
        int s = p.square[k], f = s % 8, r = s / 8, t = type(c);
        auto target = [&](int to) {  // -1 own man or king, 0 empty, 1 enemy man
            int b = p.board[to];
            if (!b) return 0;
            return colour(b) == us || type(b) == KING ? -1 : 1;
        };
        if (t == PAWN) {
            int dir = us == 0 ? 1 : -1, last = us == 0 ? 7 : 0, start = us == 0 ? 1 : 6;
            auto step = [&](int to, int taken_at) {
                if (to / 8 == last)
                    for (int q = QUEEN; q <= KNIGHT; q++) add(k, to, q + 6 * us, taken_at, -1);
                else
                    add(k, to, 0, taken_at, -1);
            };
            int one = s + 8 * dir;
            if (!p.board[one]) {
                step(one, -1);
                if (r == start && !p.board[one + 8 * dir]) add(k, one + 8 * dir, 0, -1, k);
            }
            for (int side_step : {-1, 1}) {
                if (!on_board(f + side_step, r + dir)) continue;
                int to = one + side_step;
                if (target(to) == 1) step(to, to);
                // En passant: the pawn that has just stepped twice stands beside this one.
                if (with_ep >= 0 && p.square[with_ep] == s + side_step && !p.board[to]) add(k, to, 0, s + side_step, -1, true);
            }
            continue;
        }
        const int (*steps)[2] = t == KNIGHT ? KNIGHT_STEPS : KING_STEPS;
        int first = t == BISHOP ? 4 : 0, last = t == ROOK ? 4 : 8;
        bool slides = t == QUEEN || t == ROOK || t == BISHOP;
        for (int d = first; d < last; d++) {
            for (int x = f + steps[d][0], y = r + steps[d][1]; on_board(x, y); x += steps[d][0], y += steps[d][1]) {
                int to = y * 8 + x, what = target(to);
                if (what < 0) break;
                add(k, to, 0, what ? to : -1, -1);
                if (what || !slides) break;
            }
        }
    }
}

// The material being solved, and its table of results by index.
struct Material {
    int n = 0;         // men, kings included
    int code[5] = {};  // in the order of the name
    std::vector<uint8_t> result[2];
    std::vector<uint8_t> exits[2];  // the best capture or promotion of each position, NONE
    bool probed = false;            // positions of this material read through the probe too

    uint64_t size() const { return uint64_t(1) << (6 * n); }
    uint64_t index(const Position& p) const
    {
        uint64_t i = 0;
        for (int k = 0; k < n; k++) i = i * 64 + p.square[k];
        return i;
    }
    // The position of index i, false when it is no legal position.
    bool position(uint64_t i, int side, Position& p) const
    {
        p.side = side;
        p.n = n;
        for (int k = n - 1; k >= 0; k--) p.code[k] = code[k], p.square[k] = int(i % 64), i /= 64;
        uint64_t seen = 0;
        for (int k = 0; k < n; k++) {
            if (seen >> p.square[k] & 1) return false;
            seen |= uint64_t(1) << p.square[k];
            if (type(p.code[k]) == PAWN && (p.square[k] < 8 || p.square[k] > 55)) return false;
        }
        place(p);
        return !attacked(p, king_of(p, side ^ 1), side);
    }
};

// The engine's probe of a position of another material, for its side to move.
uint8_t probe(const Position& p)
{
    int code[3] = {0, 0, 0}, square[3] = {0, 0, 0};
    for (int k = 2; k < p.n; k++) code[k - 2] = p.code[k], square[k - 2] = p.square[k];
    int v = probe_egbb_5men(p.side, p.square[0], p.square[1], code[0], square[0], code[1], square[1], code[2],
                            square[2]);
    if (v == 99999) {
        std::fprintf(stderr, "epsolve: no table answers a position of %d men\n", p.n);
        std::exit(2);
    }
    return v > 0 ? WIN : v < 0 ? LOSS : DRAW;
}

// The best of several results for one side, given as they come: a known win settles it,
// an unknown one keeps the best open.
struct Best {
    bool win = false, unknown = false, draw = false, any = false;
    void add(uint8_t r)
    {
        any = true;
        win |= r == WIN;
        unknown |= r == UNKNOWN;
        draw |= r == DRAW;
    }
    uint8_t value() const
    {
        if (!any) return NONE;
        return win ? WIN : unknown ? UNKNOWN : draw ? DRAW : LOSS;
    }
};

// What a move leads to, for the side that made it.
uint8_t move_result(const Material& m, const Successor& s)
{
    const Position& a = s.after;
    uint8_t stored = s.leaves || m.probed ? probe(a) : m.result[a.side][m.index(a)];
    if (s.double_step < 0) return negate(stored);
    int to = a.square[s.double_step], enemy_pawn = PAWN + 6 * a.side;
    bool beside = (to % 8 > 0 && a.board[to - 1] == enemy_pawn) || (to % 8 < 7 && a.board[to + 1] == enemy_pawn);
    if (!beside) return negate(stored);
    static std::vector<Successor> replies;
    moves(a, replies, s.double_step);
    Best best;
    bool ordinary = false;
    for (const Successor& r : replies) {
        if (r.en_passant)
            best.add(negate(probe(r.after)));
        else
            ordinary = true;
    }
    if (ordinary) best.add(stored);
    return negate(best.value());
}

void print_position(const Position& p)
{
    std::printf("side %d", p.side);
    for (int k = 0; k < p.n; k++) std::printf(" %d@%d", p.code[k], p.square[k]);
}

// Every stride-th placement valued from its moves, against the probe of it.
int one_ply(Material& m, uint64_t stride)
{
    m.probed = true;
    std::vector<Successor> list;
    uint64_t legal = 0, faults = 0;
    for (int side = 0; side < 2; side++) {
        for (uint64_t i = side; i < m.size(); i += stride) {
            Position p;
            if (!m.position(i, side, p)) continue;
            legal++;
            moves(p, list);
            Best best;
            for (const Successor& s : list) best.add(move_result(m, s));
            uint8_t v = best.value();
            if (v == NONE) v = attacked(p, king_of(p, side), side ^ 1) ? LOSS : DRAW;
            uint8_t table = probe(p);
            if (v != table && faults++ < 10) {
                std::printf("differ: ");
                print_position(p);
                std::printf(": moves give %d, table %d (1 win, 2 draw, 3 loss)\n", v, table);
            }
        }
    }
    std::printf("%llu legal positions checked one ply deep, %llu differ\n", (unsigned long long)legal,
                (unsigned long long)faults);
    return faults ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool check = argc > 1 && std::string(argv[1]) == "--one-ply";
    if (argc - check < 3 || argc - check > 3 + check) {
        std::fprintf(stderr, "usage: epsolve [--one-ply] FOLDER MATERIAL [N]   (kpkp, kppkp, krpkp, ...)\n");
        return 1;
    }
    std::string folder = argv[1 + check], name = argv[2 + check];
    const uint64_t stride = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1009;
    if (folder.back() != '/') folder += '/';
    Material m;
    {
        const std::string letters = "kqrbnp";
        int kings = 0, men = 0, col = 0;
        int white[3], black[3], nw = 0, nb = 0;
        for (char ch : name) {
            size_t t = letters.find(ch);
            if (t == std::string::npos) return std::fprintf(stderr, "epsolve: bad material %s\n", name.c_str()), 1;
            if (t == 0) {
                col = kings++;
                continue;
            }
            if (++men > 3) return std::fprintf(stderr, "epsolve: at most five men\n"), 1;
            (col ? black[nb++] : white[nw++]) = int(t) + 1 + 6 * col;
        }
        if (kings != 2 || men == 0) return std::fprintf(stderr, "epsolve: bad material %s\n", name.c_str()), 1;
        m.n = 2;
        m.code[0] = KING, m.code[1] = KING + 6;
        for (int k = 0; k < nw; k++) m.code[m.n++] = white[k];
        for (int k = 0; k < nb; k++) m.code[m.n++] = black[k];
    }
    load_egbb_5men(folder.c_str(), 64 << 20, 3);
    std::printf("\n");
    if (check) return one_ply(m, stride ? stride : 1);
    for (int side = 0; side < 2; side++) {
        m.result[side].assign(m.size(), UNKNOWN);
        m.exits[side].assign(m.size(), NONE);
    }
    const auto start = std::chrono::steady_clock::now();

    // Illegal indexes are marked NONE in the first pass; passes go on until one decides
    // nothing more.
    std::vector<Successor> list;
    for (uint64_t pass = 1, changed = 1; changed; pass++) {
        changed = 0;
        uint64_t open = 0;
        for (int side = 0; side < 2; side++) {
            for (uint64_t i = 0; i < m.size(); i++) {
                uint8_t& r = m.result[side][i];
                if (r != UNKNOWN) continue;
                Position p;
                if (!m.position(i, side, p)) {
                    r = NONE;
                    continue;
                }
                moves(p, list);
                // Captures and promotions are probed once: the best of them is kept.
                Best best;
                uint8_t& exits = m.exits[side][i];
                if (pass == 1) {
                    Best e;
                    for (const Successor& s : list)
                        if (s.leaves) e.add(negate(probe(s.after)));
                    exits = e.value();
                }
                if (exits != NONE) best.add(exits);
                for (const Successor& s : list) {
                    if (best.win) break;
                    if (!s.leaves) best.add(move_result(m, s));
                }
                uint8_t v = best.value();
                if (v == NONE) v = attacked(p, king_of(p, side), side ^ 1) ? LOSS : DRAW;
                if (v != UNKNOWN) {
                    r = v;
                    changed++;
                } else {
                    open++;
                }
            }
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("pass %llu: %llu decided, %llu open, %.0f s\n", (unsigned long long)pass,
                    (unsigned long long)changed, (unsigned long long)open, seconds);
        std::fflush(stdout);
    }

    // Counts by result, and the engine's probe of every legal position against them.
    int faults = 0;
    for (int side = 0; side < 2; side++) {
        uint64_t count[5] = {};
        for (uint64_t i = 0; i < m.size(); i++) {
            uint8_t r = m.result[side][i];
            if (r == NONE) continue;
            if (r == UNKNOWN) r = DRAW;
            count[r]++;
            Position p;
            m.position(i, side, p);
            uint8_t table = probe(p);
            if (table != r && faults++ < 10) {
                std::printf("differ: ");
                print_position(p);
                std::printf(": solved %d, table %d (1 win, 2 draw, 3 loss)\n", r, table);
            }
        }
        std::printf("%s %s to move: legal %llu, win %llu, draw %llu, loss %llu\n", name.c_str(),
                    side ? "black" : "white", (unsigned long long)(count[WIN] + count[DRAW] + count[LOSS]),
                    (unsigned long long)count[WIN], (unsigned long long)count[DRAW], (unsigned long long)count[LOSS]);
    }
    std::printf("%d positions differ from the tables in %s\n", faults, folder.c_str());
    return faults ? 1 : 0;
}

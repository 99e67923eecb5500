// The resolver search: board set-up, attack tests, move generation, making and taking back
// moves, and the negamax over the three results; the pool of searchers.
#include "egbb/searcher.h"

#include <algorithm>
#include <thread>

#include "egbb/spinlock.h"
#include "egbb/table.h"
#include "egbb/tables.h"

const char piece_name[] = "_kqrbnpkqrbnp_";
const int pic_tab[16] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 13, 0, 0};
const int col_tab[16] = {2, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 0, 0};
const int piece_cv[16] = {0, 0, 9, 5, 3, 3, 1, 0, -9, -5, -3, -3, -1, 0, 0, 0};
SQATT temp_sqatt[257];
SQATT* const sqatt = temp_sqatt + 128;
SEARCHER searchers[8];
std::atomic<int> searcher_lock{0};

namespace {

constexpr int OFF_BOARD = 13;
constexpr int pawn_dir[2] = {16, -16};
constexpr int king_steps[8] = {1, -1, 16, -16, 17, -17, 15, -15};
constexpr int knight_steps[8] = {18, -18, 14, -14, 33, -33, 31, -31};

// Move word: from, to (0x88), moving piece, captured piece, promotion, en passant, castling.
constexpr uint32_t EP_FLAG = 1u << 28;
inline int m_from(uint32_t m) { return int(m & 0xFF); }
inline int m_to(uint32_t m) { return int((m >> 8) & 0xFF); }
inline int m_piece(uint32_t m) { return int((m >> 16) & 0xF); }
inline int m_capture(uint32_t m) { return int((m >> 20) & 0xF); }
inline int m_promote(uint32_t m) { return int((m >> 24) & 0xF); }

inline int sq88(int sq) { return (sq >> 3) * 16 + (sq & 7); }
inline int sq64(int sq) { return (sq >> 4) * 8 + (sq & 7); }

}  // namespace

void init_sqatt()
{
    for (SQATT& a : temp_sqatt) a = {0, 0};
    for (int i = 0; i < 8; ++i) {
        const int d = king_steps[i];
        const int line = i < 4 ? (2 | 4) : (2 | 8);
        sqatt[d] = {d, 1};
        for (int k = 1; k <= 7; ++k) {
            sqatt[d * k].step = d;
            sqatt[d * k].flags |= line;
        }
    }
    for (int d : knight_steps) sqatt[d].flags |= 16;
    sqatt[15].flags |= 32;
    sqatt[17].flags |= 32;
    sqatt[-15].flags |= 64;
    sqatt[-17].flags |= 64;
}

SEARCHER::SEARCHER()
{
    std::fill(std::begin(temp_board), std::end(temp_board), OFF_BOARD);
    for (int sq = 0; sq < 128; ++sq) {
        nodes[sq] = {sq, nullptr, nullptr};
        list[sq] = &nodes[sq];
    }
    std::fill(std::begin(plist), std::end(plist), nullptr);
}

void SEARCHER::list_add(int code, LIST_NODE* n)
{
    n->prev = nullptr;
    n->next = plist[code];
    if (plist[code]) plist[code]->prev = n;
    plist[code] = n;
}

void SEARCHER::list_remove(int code, LIST_NODE* n)
{
    if (n->prev) n->prev->next = n->next;
    else plist[code] = n->next;
    if (n->next) n->next->prev = n->prev;
    n->prev = n->next = nullptr;
}

void SEARCHER::set_pos(int side, int w_king, int b_king, int piece1, int square1, int piece2,
                       int square2, int piece3, int square3)
{
    for (int sq = 0; sq < 128; ++sq)
        if (!(sq & 0x88)) board[sq] = 0;
    board[w_king] = 1;
    board[b_king] = 7;
    if (piece1) board[square1] = piece1;
    if (piece2) board[square2] = piece2;
    if (piece3) board[square3] = piece3;
    player = side;
    opponent = side ^ 1;
    castle = epsquare = fifty = ply = 0;
    pstack = stack;
    for (int c = 1; c <= 12; ++c) plist[c] = nullptr;
    for (int sq = 0; sq < 128; ++sq) {
        if ((sq & 0x88) || !board[sq]) continue;
        list[sq]->sq = sq;
        list_add(board[sq], list[sq]);
    }
}

int SEARCHER::attacks(int colour, int sq) const
{
    const int base = 6 * colour;  // white codes 1..6, black 7..12
    const int pawn = 6 + base;
    const int behind = colour == 0 ? -1 : 1;
    if (board[sq + behind * 15] == pawn || board[sq + behind * 17] == pawn) return 1;
    for (const LIST_NODE* n = plist[5 + base]; n; n = n->next)
        if (sqatt[sq - n->sq].flags & 16) return 1;
    static constexpr int slider_flag[3] = {2, 4, 8};  // queen, rook, bishop
    for (int t = 0; t < 3; ++t) {
        for (const LIST_NODE* n = plist[2 + t + base]; n; n = n->next) {
            const SQATT& a = sqatt[sq - n->sq];
            if (!(a.flags & slider_flag[t])) continue;
            int s = n->sq + a.step;
            while (s != sq && !board[s]) s += a.step;
            if (s == sq) return 1;
        }
    }
    const LIST_NODE* k = plist[1 + base];
    return k && (sqatt[sq - k->sq].flags & 1) ? 1 : 0;
}

void SEARCHER::add_move(int from, int to, int captured, int promote, int flags)
{
    pstack->move[pstack->count++] = uint32_t(from) | uint32_t(to) << 8 |
                                    uint32_t(board[from]) << 16 | uint32_t(captured) << 20 |
                                    uint32_t(promote) << 24 | uint32_t(flags);
}

// Pawn captures (four promotions on the last rank), pushes to the last rank as a queen, and
// en-passant captures.
void SEARCHER::gen_pawn_caps()
{
    const int base = 6 * player, dir = pawn_dir[player];
    const int last_rank = player == 0 ? 7 : 0;
    for (const LIST_NODE* n = plist[6 + base]; n; n = n->next) {
        const int from = n->sq;
        const bool promotes = ((from + dir) >> 4) == last_rank;
        for (int to : {from + dir - 1, from + dir + 1}) {
            const int c = board[to];
            if (c == OFF_BOARD || !c || col_tab[c] != opponent) continue;
            if (promotes) {
                for (int p : {2, 5, 3, 4}) add_move(from, to, c, p + base, 0);
            } else {
                add_move(from, to, c, 0, 0);
            }
        }
        if (promotes && !board[from + dir]) add_move(from, from + dir, 0, 2 + base, 0);
    }
    if (epsquare) {
        for (int from : {epsquare - dir - 1, epsquare - dir + 1})
            if (board[from] == 6 + base) add_move(from, epsquare, 12 - base, 0, EP_FLAG);
    }
}

// Moves of knights, sliders and the king: captures or quiet moves.
void SEARCHER::gen_piece_moves(bool captures)
{
    const int base = 6 * player;
    for (int t = 5; t >= 1; --t) {  // knights first, then bishops, rooks, queens, king
        const int code = t + base;
        for (const LIST_NODE* n = plist[code]; n; n = n->next) {
            const int from = n->sq;
            const int* steps = t == 5 ? knight_steps : king_steps;
            const int first = t == 4 ? 4 : 0, last = t == 3 ? 4 : 8;
            const bool slides = t >= 2 && t <= 4;
            for (int i = first; i < last; ++i) {
                for (int to = from + steps[i];; to += steps[i]) {
                    const int c = board[to];
                    if (c == OFF_BOARD) break;
                    if (c) {
                        if (captures && col_tab[c] == opponent) add_move(from, to, c, 0, 0);
                        break;
                    }
                    if (!captures) add_move(from, to, 0, 0, 0);
                    if (!slides) break;
                }
            }
        }
    }
}

// Quiet pawn moves: single and double pushes, pushes to the last rank as minor pieces.
void SEARCHER::gen_pawn_pushes()
{
    const int base = 6 * player, dir = pawn_dir[player];
    const int last_rank = player == 0 ? 7 : 0, start_rank = player == 0 ? 1 : 6;
    for (const LIST_NODE* n = plist[6 + base]; n; n = n->next) {
        const int from = n->sq, to = from + dir;
        if (board[to]) continue;
        if ((to >> 4) == last_rank) {
            for (int p : {5, 3, 4}) add_move(from, to, 0, p + base, 0);
            continue;
        }
        add_move(from, to, 0, 0, 0);
        if ((from >> 4) == start_rank && !board[to + dir]) add_move(from, to + dir, 0, 0, 0);
    }
}

void SEARCHER::gen_caps()
{
    gen_pawn_caps();
    gen_piece_moves(true);
}

void SEARCHER::gen_noncaps()
{
    gen_piece_moves(false);
    gen_pawn_pushes();
}

void SEARCHER::do_move(uint32_t move)
{
    const int from = m_from(move), to = m_to(move), piece = m_piece(move);
    const int captured = m_capture(move), promote = m_promote(move);
    if (captured) {
        const int at = (move & EP_FLAG) ? to - pawn_dir[player] : to;
        list_remove(captured, list[at]);
        board[at] = 0;
    }
    board[to] = promote ? promote : piece;
    board[from] = 0;
    std::swap(list[from], list[to]);
    list[from]->sq = from;
    list[to]->sq = to;
    if (promote) {
        list_remove(piece, list[to]);
        list_add(promote, list[to]);
    }
    const bool pawn_move = pic_tab[piece] == 6;
    fifty = pawn_move || captured ? 0 : fifty + 1;
    epsquare = pawn_move && (to - from == 32 || from - to == 32) ? (from + to) / 2 : 0;
    std::swap(player, opponent);
}

void SEARCHER::undo_move(uint32_t move)
{
    std::swap(player, opponent);
    const int from = m_from(move), to = m_to(move), piece = m_piece(move);
    const int captured = m_capture(move), promote = m_promote(move);
    if (promote) {
        list_remove(promote, list[to]);
        list_add(piece, list[to]);
    }
    board[from] = piece;
    board[to] = 0;
    std::swap(list[from], list[to]);
    list[from]->sq = from;
    list[to]->sq = to;
    if (captured) {
        const int at = (move & EP_FLAG) ? to - pawn_dir[player] : to;
        board[at] = captured;
        list[at]->sq = at;
        list_add(captured, list[at]);
    }
}

bool SEARCHER::en_passant_possible() const
{
    if (!epsquare) return false;
    const int own_pawn = 6 + 6 * player, from = epsquare - pawn_dir[player];
    return board[from - 1] == own_pawn || board[from + 1] == own_pawn;
}

int SEARCHER::get_score(int alpha, int beta, int side, int w_king, int b_king, int piece1,
                        int square1, int piece2, int square2, int piece3, int square3)
{
    if (!piece1) return 0;
    EGBB* table = nullptr;
    uint32_t index = 0;
    if (!egbb_locate(side, w_king, b_king, piece1, square1, piece2, square2, piece3, square3,
                     table, index))
        return EGBB_NO_INFO;
    const int piece_sq[3] = {piece1 ? sq88(square1) : -1, piece2 ? sq88(square2) : -1,
                             piece3 ? sq88(square3) : -1};
    if (table->is_loaded) {
        const int stored = table->get_score(index, this);
        // Just after a double step the position may hold an en-passant right that the
        // table's position (which has none) lacks.
        return ply > 0 && en_passant_possible() ? with_en_passant(stored, piece_sq) : stored;
    }
    if (!table->use_search) return EGBB_NO_INFO;

    if (ply == 0)
        set_pos(side, sq88(w_king), sq88(b_king), piece1, piece_sq[0], piece2, piece_sq[1],
                piece3, piece_sq[2]);
    return search(alpha, beta, piece_sq);
}

// The score, for the side that made it, of the legal move just made on the board: the
// probe of the position it leads to (0 when no piece besides the kings is left).
int SEARCHER::score_after(uint32_t move, const int piece_sq[3], int alpha, int beta)
{
    // The pieces left, in the order given: a capture closes its gap, the mover moves.
    int sq[3], n = 0;
    const int captured_at =
        !m_capture(move) ? -1 : (move & EP_FLAG) ? m_to(move) - pawn_dir[opponent] : m_to(move);
    for (int k = 0; k < 3; ++k)
        if (piece_sq[k] >= 0 && piece_sq[k] != captured_at) sq[n++] = piece_sq[k];
    for (int k = 0; k < n; ++k)
        if (sq[k] == m_from(move)) sq[k] = m_to(move);
    if (!n) return 0;
    int code[3] = {0, 0, 0}, s64[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        code[k] = board[sq[k]];
        s64[k] = sq64(sq[k]);
    }
    return -get_score(-beta, -alpha, player, sq64(plist[1]->sq), sq64(plist[7]->sq), code[0], s64[0],
                      code[1], s64[1], code[2], s64[2]);
}

// The value of the position on the board, just after a double step, with its en-passant
// right: the best of the table's answer `stored` (when the side to move has a legal move
// besides the en-passant captures) and of each legal en-passant capture, probed one ply on.
int SEARCHER::with_en_passant(int stored, const int piece_sq[3])
{
    if (pstack + 1 >= stack + 70) return EGBB_NO_INFO;
    pstack->count = 0;
    gen_caps();
    gen_noncaps();
    bool ordinary = false, unknown = false;
    int best = -2;
    MOVE_STACK* const moves = pstack;
    for (int i = 0; i < moves->count; ++i) {
        const uint32_t move = moves->move[i];
        const bool en_passant = move & EP_FLAG;
        if (!en_passant && ordinary) continue;  // one legal move besides them is enough
        do_move(move);
        ++ply;
        ++pstack;
        const bool ok = !attacks(player, plist[opponent == 0 ? 1 : 7]->sq);
        const int score = ok && en_passant ? score_after(move, piece_sq, -1, 1) : 0;
        --ply;
        --pstack;
        undo_move(move);
        if (!ok) continue;
        if (!en_passant) ordinary = true;
        else if (score == -EGBB_NO_INFO) unknown = true;
        else best = std::max(best, score);
    }
    if (ordinary) {
        if (stored == EGBB_NO_INFO) return EGBB_NO_INFO;
        best = std::max(best, stored);
    }
    if (best == 1) return 1;
    return unknown ? EGBB_NO_INFO : best == -2 ? stored : best;
}

// Negamax over the legal moves of the position on the board, each answered by a probe of
// the position it leads to. A move whose answer is unknown makes the result unknown unless
// another move already wins.
int SEARCHER::search(int alpha, int beta, const int piece_sq[3])
{
    if (pstack + 1 >= stack + 70) return EGBB_NO_INFO;
    pstack->count = 0;
    gen_caps();
    gen_noncaps();
    bool legal = false, unknown = false;
    MOVE_STACK* const moves = pstack;
    for (int i = 0; i < moves->count; ++i) {
        const uint32_t move = moves->move[i];
        do_move(move);
        ++ply;
        ++pstack;
        const bool ok = !attacks(player, plist[opponent == 0 ? 1 : 7]->sq);
        legal |= ok;
        const int score = ok ? score_after(move, piece_sq, alpha, beta) : 0;
        --ply;
        --pstack;
        undo_move(move);
        if (!ok) continue;
        if (score == -EGBB_NO_INFO) {
            unknown = true;
            continue;
        }
        if (score > alpha) {
            if (score >= beta) return beta;
            alpha = score;
        }
    }
    if (unknown) return EGBB_NO_INFO;
    if (legal) return alpha;
    return attacks(opponent, plist[player == 0 ? 1 : 7]->sq) ? -1 : 0;
}

SEARCHER* acquire_searcher()
{
    for (;;) {
        l_lock(searcher_lock);
        for (SEARCHER& s : searchers) {
            if (!s.used) {
                s.used = 1;
                l_unlock(searcher_lock);
                return &s;
            }
        }
        l_unlock(searcher_lock);
        std::this_thread::yield();  // all eight busy: wait for one
    }
}

void release_searcher(SEARCHER* s)
{
    l_lock(searcher_lock);
    s->used = 0;
    l_unlock(searcher_lock);
}

// Static exchange evaluation: the side to move captures on a square with its cheapest legal
// capturer, the opponent answers the same way, and either side may stop the exchange when
// it would lose by going on.
//
// The first capturer comes from the move list of the ply, in its order. The rest of the
// exchange is played on the square masks alone, without making moves or generating them:
// each step counts a node and looks at the capturers of the square that the generator would
// list, in its order (ascending from-square), taking the cheapest legal one; as with a list,
// a later capturer replaces the one held only when its kind is cheaper and it is legal, and
// each replacement adds 1 to the capturer's history. A pawn taking on the last rank becomes
// a knight, the first promotion the generator lists.
#include "eval/eval.h"
#include "search/search.h"

namespace {

inline uint64_t bit(int sq) { return 1ULL << sq; }

// Whether a man of side s among `occupied`, other than the one on `taken`, attacks sq. A ray
// is looked at only when one of the side's sliders stands on it.
bool attacked(int sq, int s, uint64_t occupied, int taken)
{
    const uint64_t* men = piece_squares[s];
    const uint64_t live = occupied & ~bit(taken);
    if ((pawn_sources(sq, s) & men[PAWN] & live) || (attack_masks.steps[0][sq] & men[KNIGHT] & live) ||
        (attack_masks.steps[1][sq] & men[KING] & live))
        return true;
    for (int i = 0; i < 2; ++i) {
        const uint64_t sliders = (men[i == 0 ? BISHOP : ROOK] | men[QUEEN]) & live;
        const uint64_t* ray = attack_masks.ray[i][sq];
        for (int d = 0; d < 4; ++d)
            if ((ray[d] & sliders) && (ray_reach(ray[d], occupied, d < 2) & sliders)) return true;
    }
    return false;
}

// Whether side s, with the men of `occupied`, may capture on sq from `from`: its king is not
// attacked once the capturer has left `from` and the man on sq is gone.
bool capture_is_legal(int from, int sq, int s, uint64_t occupied)
{
    const int king = piece[from] == KING ? sq : king_position[s];
    return !attacked(king, s ^ 1, occupied ^ bit(from), sq);
}

// The cheapest legal capturer on sq of side s among the men of `occupied`, or -1.
int cheapest_capturer(int sq, int s, uint64_t occupied)
{
    int held = -1;
    int held_kind = EMPTY;
    for (uint64_t a = attackers(sq, s, occupied); a;) {
        const int from = next_square(a);
        if (piece[from] >= held_kind || !capture_is_legal(from, sq, s, occupied)) continue;
        if (held != -1) ++history[from][sq];
        held = from;
        held_kind = piece[from];
    }
    return held;
}

// The value of the exchange on sq for side s to move, the men of `occupied` on the board
// (sq among them, holding a man of kind `on_sq`), `made` captures after the position of the
// board.
int exchange(int sq, int s, uint64_t occupied, int on_sq, int made)
{
    int gain[MAX_PLY + 1];
    int n = 0;
    for (;;) {
        count_node();
        if (ply + made > MAX_SEARCH_PLY || hply + made > HIST_LIMIT) break;
        const int from = cheapest_capturer(sq, s, occupied);
        if (from == -1) break;
        gain[n++] = piece_value[on_sq];
        on_sq = piece[from] == PAWN && (sq <= 7 || sq >= 56) ? KNIGHT : piece[from];
        occupied ^= bit(from);
        s ^= 1;
        ++made;
    }
    // Each side stops where going on would lose: fold the gains back from the last capture.
    int r = 0;
    while (n > 0) {
        const int v = gain[--n];
        r = v > r ? v - r : 0;
    }
    return r;
}

}  // namespace

int see(int sq)
{
    count_node();
    if (ply > MAX_SEARCH_PLY || hply > HIST_LIMIT) return 0;

    // The cheapest legal capturer of the list; among equals the first in the list.
    const uint64_t occupied = color_squares[LIGHT] | color_squares[DARK];
    int capturer = -1;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        const Move m = gen_dat[i].m;
        if (!(m.b.bits & MF_CAPTURE) || m.b.to != sq) continue;
        if (capturer != -1 && piece[m.b.from] >= piece[gen_dat[capturer].m.b.from]) continue;
        if (!((m.b.bits & MF_EP) ? is_legal(m) : capture_is_legal(m.b.from, sq, side, occupied))) continue;
        if (capturer != -1) ++history[m.b.from][m.b.to];
        capturer = i;
    }
    if (capturer == -1) return 0;

    const Move m = gen_dat[capturer].m;
    const int value = piece_value[piece[sq]];
    int r;
    if (m.b.bits & MF_EP) {
        // The pawn taken en passant does not stand on sq: this capture is made on the board.
        makemove(m);
        r = exchange(sq, side, color_squares[LIGHT] | color_squares[DARK], piece[sq], 0);
        takeback();
    } else {
        const int on_sq = (m.b.bits & MF_PROMOTE) ? m.b.promote : piece[m.b.from];
        r = exchange(sq, xside, occupied ^ bit(m.b.from), on_sq, 1);
    }
    return value > r ? value - r : 0;
}

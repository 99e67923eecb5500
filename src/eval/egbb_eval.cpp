// The bitbase answer for a position of at most five men: the board translated into the
// probe's argument list (squares a1 = 0 .. h8 = 63, its own piece codes).
#include "egbb/egbb.h"
#include "eval/eval.h"

#include <algorithm>

int eval_egbb()
{
    // Probe codes of queen 2, rook 3, bishop 4, knight 5, pawn 6 for light, +6 for dark.
    int code[3] = {0, 0, 0}, square[3] = {0, 0, 0};
    int n = 0;
    const uint64_t kings = piece_squares[LIGHT][KING] | piece_squares[DARK][KING];
    for (uint64_t m = (color_squares[LIGHT] | color_squares[DARK]) & ~kings; m;) {
        if (n == 3) return NO_INFO;  // more men than any table holds
        const int sq = next_square(m);
        code[n] = 6 - piece[sq] + 6 * color[sq];
        square[n] = flip[sq];
        ++n;
    }
    return find_egbb5(side, flip[king_position[LIGHT]], flip[king_position[DARK]], code[0],
                      square[0], code[1], square[1], code[2], square[2]);
}

int eval_egbb_with_ep()
{
    const int stored = eval_egbb();
    if (stored == NO_INFO || ep == -1) return stored;
    // The pawns that may take on ep: beside the pawn that has just made its double step.
    const int behind = side == LIGHT ? 8 : -8;
    bool any = false;
    int best = -NO_INFO;
    for (int beside : {-1, 1}) {
        const int from = ep + behind + beside;
        if (COL(ep) + beside >= 0 && COL(ep) + beside <= 7 && color[from] == side && piece[from] == PAWN) {
            Move m;
            m.b = {int8_t(from), int8_t(ep), 0, uint8_t(MF_PAWN | MF_EP | MF_CAPTURE)};
            if (!makemove(m)) continue;
            const int after = eval_egbb();
            takeback();
            if (after == NO_INFO) return NO_INFO;
            any = true;
            best = std::max(best, -after);
        }
    }
    if (!any || best <= stored) {
        // A stored draw may be a stalemate that the capture breaks: left to the search.
        return any && stored == 0 && best < 0 ? NO_INFO : stored;
    }
    return best;
}

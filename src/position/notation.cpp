// Move text: coordinate notation written by `move_str` and read by `parse_move`, the
// short algebraic form of `San`, and the true/false text of the settings line.
#include <cstdio>

#include "position/position.h"

namespace {

char promotion_letter(int promote)
{
    switch (promote) {
    case KNIGHT: return 'N';
    case BISHOP: return 'B';
    case ROOK: return 'R';
    case QUEEN: return 'Q';
    default: return 'K';
    }
}

void append_square(std::string& s, int sq)
{
    s += (char)('a' + COL(sq));
    s += (char)('8' - ROW(sq));
}

}  // namespace

char* move_str(Move m)
{
    static char str[8];
    int from = m.b.from & 63, to = m.b.to & 63;
    str[0] = (char)('a' + COL(from));
    str[1] = (char)('8' - ROW(from));
    str[2] = (char)('a' + COL(to));
    str[3] = (char)('8' - ROW(to));
    str[4] = (m.b.bits & MF_PROMOTE) ? promotion_letter(m.b.promote) : 0;
    str[5] = 0;
    return str;
}

int parse_move(const char* text)
{
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '0' || text[1] > '9' || text[2] < 'a' || text[2] > 'h' ||
        text[3] < '0' || text[3] > '9')
        return -2;
    int from = (text[0] - 'a') + 8 * (8 - (text[1] - '0'));
    int to = (text[2] - 'a') + 8 * (8 - (text[3] - '0'));
    for (int i = 0; i < first_move[1]; ++i) {
        const Move m = gen_dat[i].m;
        if (m.b.from != from || m.b.to != to) continue;
        if (!(m.b.bits & MF_PROMOTE)) return i;
        switch (text[4]) {
        case 'N': case 'n': return i;
        case 'B': case 'b': return i + 1;
        case 'R': case 'r': return i + 2;
        default: return i + 3;
        }
    }
    return -1;
}

std::string San(Move m)
{
    const int from = m.b.from, to = m.b.to, bits = m.b.bits;
    printf("%c%d%c%d", 'a' + COL(from), 8 - ROW(from), 'a' + COL(to), 8 - ROW(to));
    if (bits & MF_CASTLE) return COL(to) == 6 ? "O-O" : "O-O-O";

    std::string s;
    if (bits & MF_PROMOTE) {
        if (bits & MF_CAPTURE) {
            s += (char)('a' + COL(from));
            s += 'x';
        }
        append_square(s, to);
        s += '=';
        s += promotion_letter(m.b.promote);
    } else if (piece[from] == PAWN) {
        if (bits & MF_CAPTURE) {
            s += (char)('a' + COL(from));
            s += 'x';
        }
        append_square(s, to);
    } else {
        s += piece_char[piece[from]];
        append_square(s, from);
        if (bits & MF_CAPTURE) s += 'x';
        append_square(s, to);
    }
    if (makemove(m)) {
        if (in_check(side)) s += '+';
        takeback();
    }
    return s;
}

const char* bool2char(int v)
{
    return v ? "true" : "false";
}

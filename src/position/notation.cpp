// Move text: coordinate notation written by `move_str` and read by `parse_move`, the
// short algebraic form of `San`, and the true/false text of the settings line.
#include <cstdio>
#include <cstring>

#include "position/position.h"

namespace {

// The letters of the light pieces and then of the dark ones, each in piece-code order.
constexpr char fen_letters[] = "PNBRQKpnbrqk";

char promotion_letter(int promote)
{
    return promote >= KNIGHT && promote <= QUEEN ? piece_char[promote] : 'K';
}

void append_square(std::string& s, int sq)
{
    char name[2];
    square_name(sq, name);
    s.append(name, 2);
}

}  // namespace

int square_of(char file, char rank)
{
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
    return (file - 'a') + ('8' - rank) * 8;
}

void square_name(int sq, char* out)
{
    out[0] = (char)('a' + COL(sq));
    out[1] = (char)('8' - ROW(sq));
}

bool fen_piece(char letter, int* c, int* p)
{
    const char* at = letter ? strchr(fen_letters, letter) : nullptr;
    if (!at) return false;
    const int k = (int)(at - fen_letters);
    *c = k < 6 ? LIGHT : DARK;
    *p = k % 6;
    return true;
}

char piece_letter(int c, int p) { return fen_letters[(c == DARK ? 6 : 0) + p]; }

int piece_of_letter(char letter)
{
    int c, p;
    return fen_piece(letter, &c, &p) && c == LIGHT ? p : -1;
}

char* move_str(Move m)
{
    static char str[8];
    square_name(m.b.from & 63, str);
    square_name(m.b.to & 63, str + 2);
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
    printf("%.4s", move_str(m));
    if (bits & MF_CASTLE) return COL(to) == 6 ? "O-O" : "O-O-O";

    std::string s;
    if ((bits & MF_PROMOTE) || piece[from] == PAWN) {
        // A pawn: the file it comes from when it takes, the square, the promotion piece.
        if (bits & MF_CAPTURE) {
            s += (char)('a' + COL(from));
            s += 'x';
        }
        append_square(s, to);
        if (bits & MF_PROMOTE) {
            s += '=';
            s += promotion_letter(m.b.promote);
        }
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

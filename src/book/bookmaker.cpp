// The personal book maker: plays out lines written in standard algebraic notation and
// writes them in coordinates to "ovrapers.opn", one output line per input line.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "frontend/frontend.h"

namespace {

constexpr int TOKEN_SIZE = 16;  // a move text of at most 15 characters

// A token's piece: any letter but a piece's stands for a pawn.
int piece_of(char c)
{
    const int p = piece_of_letter(c);
    return p < 0 ? PAWN : p;
}

// Conditions a generated move must meet to be the one a token denotes; -1 leaves a field
// unchecked.
struct Pattern {
    int bits_all = 0;   // flags that must all be set
    int bits_any = 0;   // flags of which one must be set (0: none asked)
    int to = -1;
    int from_col = -1;
    int from_row = -1;
    int moving = -1;    // piece on the origin square
    int promote = -1;
    int to_col = -1;    // castling: the king's destination file
};

int find_move(const Pattern& p)
{
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        const Move m = gen_dat[i].m;
        const int from = m.b.from, to = m.b.to, bits = m.b.bits;
        if ((bits & p.bits_all) != p.bits_all) continue;
        if (p.bits_any && !(bits & p.bits_any)) continue;
        if (p.to >= 0 && to != p.to) continue;
        if (p.to_col >= 0 && COL(to) != p.to_col) continue;
        if (p.from_col >= 0 && COL(from) != p.from_col) continue;
        if (p.from_row >= 0 && ROW(from) != p.from_row) continue;
        if (p.moving >= 0 && piece[from] != p.moving) continue;
        if (p.promote >= 0 && m.b.promote != p.promote) continue;
        if (is_legal(m)) return i;  // a pinned piece does not answer to its free twin's text
    }
    return -1;
}

// A rule with a square that is off the board finds nothing.
int find_to(Pattern p, char file, char rank)
{
    p.to = square_of(file, rank);
    return p.to < 0 ? -1 : find_move(p);
}

int col_of(char file) { return file >= 'a' && file <= 'h' ? file - 'a' : 99; }
int row_of(char rank) { return rank >= '1' && rank <= '8' ? '8' - rank : 99; }

}  // namespace

int cherche_move(const char* t)
{
    const int n = static_cast<int>(strnlen(t, TOKEN_SIZE - 1));
    const bool capture = memchr(t, 'x', n) != nullptr;
    const bool promotion = memchr(t, '=', n) != nullptr;
    const int at = promotion ? (n == 4 ? 3 : 5) : 0;
    const int pc = piece_of(at < n ? t[at] : 0);
    int i;

    if (n == 3 && t[0] == 'O') {
        Pattern p;
        p.bits_all = MF_CASTLE;
        p.to_col = 6;
        if ((i = find_move(p)) >= 0) return i;
    }
    if (n == 5 && t[0] == 'O') {
        Pattern p;
        p.bits_all = MF_CASTLE;
        p.to_col = 2;
        if ((i = find_move(p)) >= 0) return i;
    }
    if (promotion && n == 4) {
        Pattern p;
        p.bits_all = MF_PROMOTE;
        p.promote = pc;
        if ((i = find_to(p, t[0], t[1])) >= 0) return i;
    }
    if (promotion && n == 6) {
        Pattern p;
        p.bits_all = MF_PROMOTE | MF_CAPTURE;
        p.promote = pc;
        p.from_col = col_of(t[0]);
        if ((i = find_to(p, t[2], t[3])) >= 0) return i;
    }
    if (pc == PAWN && capture && n >= 4) {
        Pattern p;
        p.bits_all = MF_CAPTURE;
        p.bits_any = MF_PAWN | MF_EP;
        p.from_col = col_of(t[0]);
        if ((i = find_to(p, t[2], t[3])) >= 0) return i;
    }
    if (pc == PAWN && !capture && n >= 2) {
        Pattern p;
        p.bits_all = MF_PAWN;
        if ((i = find_to(p, t[0], t[1])) >= 0) return i;
    }

    Pattern p;
    p.moving = pc;
    switch (n) {
    case 3:
        return find_to(p, t[1], t[2]);
    case 4:
        if (capture) {
            p.bits_all = MF_CAPTURE;
        } else {
            p.from_col = col_of(t[1]);
        }
        return find_to(p, t[2], t[3]);
    case 5:
        p.from_col = col_of(t[1]);
        if (capture) {
            p.bits_all = MF_CAPTURE;
        } else {
            p.from_row = row_of(t[2]);
        }
        return find_to(p, t[3], t[4]);
    case 6:
        if (!capture) return -1;
        p.bits_all = MF_CAPTURE;
        p.from_col = col_of(t[1]);
        p.from_row = row_of(t[2]);
        return find_to(p, t[4], t[5]);
    default:
        return -1;
    }
}

namespace {

// The input file and the state of one run of the book maker.
struct Maker {
    FILE* in;
    FILE* out;
    int variations = 0;
    int killed = 0;

    // Next byte of input, or EOF; a byte 0xFF ends the input as well, and the carriage
    // return of a DOS line end is not part of any token.
    int next()
    {
        int c;
        do c = fgetc(in);
        while (c == '\r');
        return c == 0xFF ? EOF : c;
    }

    void end_line()
    {
        new_game();
        ComputeHashCode();  // the reset leaves the key of the previous line
        ++variations;
        fputc('\n', out);
    }

    // Reads characters up to a space; a line end inside counts its line. Returns false
    // at the end of input. A token too long to be a move comes back as "?".
    bool read_token(char* token)
    {
        int n = 0;
        bool overlong = false;
        for (;;) {
            const int c = next();
            if (c == EOF) return false;
            if (c == ' ') break;
            if (c == '\n') {
                end_line();
                continue;
            }
            if (c == '+') continue;
            if (n < TOKEN_SIZE - 1)
                token[n++] = static_cast<char>(c);
            else
                overlong = true;
        }
        token[n] = 0;
        if (overlong) strcpy(token, "?");
        return true;
    }

    // Drops the rest of the current line; false when the input ended first.
    bool skip_line()
    {
        for (;;) {
            const int c = next();
            if (c == EOF) return false;
            if (c == '\n') return true;
        }
    }
};

}  // namespace

void makebook(const char* file_name)
{
    Maker mk;
    mk.in = fopen(file_name, "r");
    if (!mk.in) {
        printf("File %s not found !!\n", file_name);
        return;
    }
    mk.out = fopen("ovrapers.opn", "w");
    if (!mk.out) {
        printf("Cannot create %s: %s\n", "ovrapers.opn", strerror(errno));
        fclose(mk.in);
        return;
    }

    char token[TOKEN_SIZE];
    bool more = true;
    while (more && mk.read_token(token)) {
        printf("%s => ", token);
        ply = 0;
        gen();
        const int i = hply < MAX_GAME_PLY ? cherche_move(token) : -1;
        if (i >= 0 && !(gen_dat[i].m.b.bits & MF_PROMOTE)) {
            const Move m = gen_dat[i].m;
            printf("%s\n", move_str(m));
            fputs(move_str(m), mk.out);
            makemove(m);
            ply = 0;
            continue;
        }
        more = mk.skip_line();
        mk.end_line();
        ++mk.killed;
    }

    printf("\nStats: %d variations, %d variations killees\n", mk.variations, mk.killed);
    fclose(mk.in);
    fclose(mk.out);
}

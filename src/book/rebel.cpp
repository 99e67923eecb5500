// The Rebel-format opening book reader.
//
// A book file is a depth-first tree of lines from the initial position, one 2-byte record
// per move:
//   byte 0: bits 0-5 origin (book square, a1 = 0 .. h8 = 63), bit 6 last alternative at
//           its depth, bit 7 the move ends a line (leaf);
//   byte 1: bits 0-5 destination, bits 6-7 non-zero when the move may be played.
// The pair 0xFF 0xFF ends the file. Castling is the king's two-file move; promotions are
// not stored. Nothing is indexed: a lookup plays through the whole tree on a board of its
// own, keyed by two XOR keys over the pieces, and takes the move that follows wherever
// the keys match the position asked for. The tournament book is asked first; the main book
// only when the tournament book offers nothing.
#include "book/book.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace rebel {

signed char _BORD[80];
uint32_t RANDOM1[BOOK_KEYS];
uint32_t RANDOM2[BOOK_KEYS];
uint32_t HK1;
uint32_t HK2;
unsigned char* _GB;
long GB_SIZE;
unsigned char* _MNB;
long MNB_SIZE;
int Error;
int AZ;
int CANDIDATES[MAX_CANDIDATES][2];
char FROM[3];
char TO[3];

const unsigned char BVELD[64] = {
     1, 11, 21, 31, 41, 51, 61, 71,
     2, 12, 22, 32, 42, 52, 62, 72,
     3, 13, 23, 33, 43, 53, 63, 73,
     4, 14, 24, 34, 44, 54, 64, 74,
     5, 15, 25, 35, 45, 55, 65, 75,
     6, 16, 26, 36, 46, 56, 66, 76,
     7, 17, 27, 37, 47, 57, 67, 77,
     8, 18, 28, 38, 48, 58, 68, 78,
};

const unsigned char BORDPOS[64] = {
     8, 18, 28, 38, 48, 58, 68, 78,
     7, 17, 27, 37, 47, 57, 67, 77,
     6, 16, 26, 36, 46, 56, 66, 76,
     5, 15, 25, 35, 45, 55, 65, 75,
     4, 14, 24, 34, 44, 54, 64, 74,
     3, 13, 23, 33, 43, 53, 63, 73,
     2, 12, 22, 32, 42, 52, 62, 72,
     1, 11, 21, 31, 41, 51, 61, 71,
};

const char TA[80] = {
    'X', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'X',
    'X', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'X',
    'X', 'C', 'C', 'C', 'C', 'C', 'C', 'C', 'C', 'X',
    'X', 'D', 'D', 'D', 'D', 'D', 'D', 'D', 'D', 'X',
    'X', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'X',
    'X', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'X',
    'X', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'X',
    'X', 'H', 'H', 'H', 'H', 'H', 'H', 'H', 'H', 'X',
};

const char TN[80] = {
    'X', '1', '2', '3', '4', '5', '6', '7', '8', 'X',
    'X', '1', '2', '3', '4', '5', '6', '7', '8', 'X',
    'X', '1', '2', '3', '4', '5', '6', '7', '8', 'X',
    'X', '1', '2', '3', '4', '5', '6', '7', '8', 'X',
    'X', '1', '2', '3', '4', '5', '6', '7', '8', 'X',
    'X', '1', '2', '3', '4', '5', '6', '7', '8', 'X',
    'X', '1', '2', '3', '4', '5', '6', '7', '8', 'X',
    'X', '1', '2', '3', '4', '5', '6', '7', '8', 'X',
};

const signed char BOEKRND[MAX_CANDIDATES] = {8, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};

namespace {

// The initial position, file by file from rank 1 to rank 8, borders included.
const signed char BEGIN_BORD[80] = {
    0, 5, 2, 1, 1, 1, 1, 8, 11, 0,
    0, 3, 2, 1, 1, 1, 1, 8,  9, 0,
    0, 4, 2, 1, 1, 1, 1, 8, 10, 0,
    0, 6, 2, 1, 1, 1, 1, 8, 12, 0,
    0, 7, 2, 1, 1, 1, 1, 8, 13, 0,
    0, 4, 2, 1, 1, 1, 1, 8, 10, 0,
    0, 3, 2, 1, 1, 1, 1, 8,  9, 0,
    0, 5, 2, 1, 1, 1, 1, 8, 11, 0,
};

const char* const TOURBOOK = "tourbook.bin";
const char* const MAINBOOK = "mainbook.bin";

enum { LOAD_OK, LOAD_MISSING, LOAD_EMPTY, LOAD_NO_MEMORY };

// Reads a whole file into a new zeroed buffer two bytes longer than the file.
int load_image(const char* name, unsigned char** image, long* size)
{
    FILE* f = fopen(name, "rb");
    if (!f) return LOAD_MISSING;
    long n = -1;
    if (fseek(f, 0, SEEK_END) == 0) n = ftell(f);
    if (n <= 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return LOAD_EMPTY;
    }
    unsigned char* buf = static_cast<unsigned char*>(calloc(n + 2, 1));
    if (!buf) {
        printf("memory failure: %s\n", strerror(errno));
        fclose(f);
        return LOAD_NO_MEMORY;
    }
    const long got = static_cast<long>(fread(buf, 1, n, f));
    fclose(f);
    if (got <= 0) {
        free(buf);
        return LOAD_EMPTY;
    }
    *image = buf;
    *size = got + 2;
    return LOAD_OK;
}

// A key table is 1120 little-endian 32-bit values; a shorter file is refused.
bool load_keys(const char* name, uint32_t* table)
{
    FILE* f = fopen(name, "rb");
    if (!f) return false;
    unsigned char raw[BOOK_KEYS * 4];
    const size_t got = fread(raw, 1, sizeof raw, f);
    fclose(f);
    if (got != sizeof raw) return false;
    for (int i = 0; i < BOOK_KEYS; ++i)
        table[i] = raw[4 * i] | raw[4 * i + 1] << 8 | raw[4 * i + 2] << 16 | uint32_t(raw[4 * i + 3]) << 24;
    return true;
}

int load_books()
{
    if (!load_keys("random1.bin", RANDOM1) || !load_keys("random2.bin", RANDOM2)) return 2;

    free(_MNB);
    _MNB = nullptr;
    MNB_SIZE = 0;
    switch (load_image(MAINBOOK, &_MNB, &MNB_SIZE)) {
    case LOAD_OK: break;
    case LOAD_MISSING: return 3;
    default: return 4;
    }
    // End marker after the main book, aligned on a record.
    const long n = MNB_SIZE - 2;
    if (n & 1) _MNB[n - 1] = 0xFF;
    _MNB[n] = 0xFF;
    _MNB[n + 1] = 0xFF;

    free(_GB);
    _GB = nullptr;
    GB_SIZE = 0;
    if (load_image(TOURBOOK, &_GB, &GB_SIZE) != LOAD_OK) return 1;
    // The tournament book's last two bytes are its end marker.
    const long m = GB_SIZE - 2;
    _GB[m - 1] = 0xFF;
    if (m >= 2) _GB[m - 2] = 0xFF;
    return 0;
}

// State of one lookup: the key of the position asked for, its side to move.
uint32_t target1, target2;
int target_side;

// The walk's boards: the position before each move of the current line, replayed from
// the initial position, with the first position of the line up to it whose keys match the
// target. Lines share their first moves, so a board stays valid until the move before it
// changes, and each record of the tree is played once.
struct LineBoard {
    signed char bord[80];
    uint32_t hk1, hk2;
    int first_match;  // index of the first matching position so far, -1 when none
};
LineBoard line_board[MAX_LINE + 1];
int boards_valid;  // line_board[0 .. boards_valid - 1] belong to the current line

void start_line_boards()
{
    LineBoard& b = line_board[0];
    BOEK_BEGIN();
    memcpy(b.bord, _BORD, sizeof _BORD);
    b.hk1 = HK1_BEGIN;
    b.hk2 = HK2_BEGIN;
    b.first_match = b.hk1 == target1 && b.hk2 == target2 ? 0 : -1;
    boards_valid = 1;
}

// The board before move k of the line, played on from the earlier boards where the line
// changed.
const LineBoard& board_before(const unsigned char (*line)[2], int k)
{
    for (int j = boards_valid; j <= k; ++j) {
        const LineBoard& prev = line_board[j - 1];
        LineBoard& b = line_board[j];
        memcpy(_BORD, prev.bord, sizeof _BORD);
        HK1 = prev.hk1;
        HK2 = prev.hk2;
        BOEKIN(BVELD[line[j - 1][0] & 63], BVELD[line[j - 1][1] & 63]);
        memcpy(b.bord, _BORD, sizeof _BORD);
        b.hk1 = HK1;
        b.hk2 = HK2;
        b.first_match = prev.first_match >= 0 ? prev.first_match : HK1 == target1 && HK2 == target2 ? j : -1;
    }
    if (k >= boards_valid) boards_valid = k + 1;
    return line_board[k];
}

// The line line[0..depth] from the initial position: the move that follows its first
// position whose keys match the target is a candidate.
void evaluate_line(const unsigned char (*line)[2], int depth)
{
    const int k = board_before(line, depth).first_match;
    if (k < 0) return;
    if (line[k][1] < 64 || (k & 1) != target_side) return;
    const int from = BVELD[line[k][0] & 63], to = BVELD[line[k][1] & 63];
    for (int i = 0; i < AZ; ++i)
        if (CANDIDATES[i][0] == from && CANDIDATES[i][1] == to) return;
    if (AZ == MAX_CANDIDATES) return;
    CANDIDATES[AZ][0] = from;
    CANDIDATES[AZ][1] = to;
    ++AZ;
}

// Walks the tree of one book image, evaluating every complete line. The walk never reads
// past the image and gives up on a line deeper than MAX_LINE, so a damaged file at worst
// yields no candidates.
void walk_book(const unsigned char* book, long size, bool tournament)
{
    unsigned char line[MAX_LINE][2];
    start_line_boards();
    int depth = 0;
    for (long p = 0; p + 1 < size; p += 2) {
        const unsigned char b0 = book[p], b1 = book[p + 1];
        if (b0 == 0xFF && b1 == 0xFF) return;
        // The tournament book's marker may start on an odd offset.
        if (tournament && b1 == 0xFF && p + 2 < size && book[p + 2] == 0xFF) return;
        line[depth][0] = b0;
        line[depth][1] = b1;
        // A new move at this depth: the positions after it are those of another line.
        if (boards_valid > depth + 1) boards_valid = depth + 1;
        if (!(b0 & 0x80)) {
            if (++depth == MAX_LINE) return;
            continue;
        }
        evaluate_line(line, depth);
        if (b0 >= 0xC0) {
            // Last alternative ended: back up to the first depth that has more siblings.
            --depth;
            while (depth >= 0 && (line[depth][0] & 0x40)) --depth;
            if (depth < 0) depth = 0;
        }
    }
}

void square_text(char* text, int index)
{
    text[0] = TA[index];
    text[1] = TN[index];
    text[2] = 0;
}

}  // namespace

void MAKE_HASHKEY()
{
    HK1 = 0;
    HK2 = 0;
    for (int i = 1; i <= 78; ++i) {
        const int code = _BORD[i];
        if (code <= 1 || code > 13) continue;
        HK1 ^= RANDOM1[code * 80 + i];
        HK2 ^= RANDOM2[code * 80 + i];
    }
}

void BOEK_BEGIN()
{
    memcpy(_BORD, BEGIN_BORD, sizeof _BORD);
}

void BOEKIN(int XD, int XE)
{
    const int p = _BORD[XD], c = _BORD[XE];
    HK1 ^= RANDOM1[p * 80 + XD] ^ RANDOM1[p * 80 + XE];
    HK2 ^= RANDOM2[p * 80 + XD] ^ RANDOM2[p * 80 + XE];
    _BORD[XE] = static_cast<signed char>(p);
    _BORD[XD] = 1;
    if (c != 1) {
        HK1 ^= RANDOM1[c * 80 + XE];
        HK2 ^= RANDOM2[c * 80 + XE];
    }

    // Castling: the king's two-file move brings its rook along. The bounds keep a damaged
    // record (a king two files from the edge) on the board.
    if (p == 7 || p == 13) {
        if (XE - XD == 20 && XE + 10 < 80) {
            _BORD[XE + 10] = 1;
            _BORD[XE - 10] = static_cast<signed char>(p - 2);
            MAKE_HASHKEY();
        } else if (XE - XD == -20 && XE >= 20) {
            _BORD[XE - 20] = 1;
            _BORD[XE + 10] = static_cast<signed char>(p - 2);
            MAKE_HASHKEY();
        }
    }

    // En passant: a pawn that moves off its file onto an empty square takes the pawn
    // beside it.
    if (p == 2 && c == 1 && XE - XD != 1 && XE - XD != 2) {
        _BORD[XE - 1] = 1;
        MAKE_HASHKEY();
    } else if (p == 8 && c == 1 && XD - XE != 1 && XD - XE != 2) {
        _BORD[XE + 1] = 1;
        MAKE_HASHKEY();
    }
}

int BOEK_KEUZE(int t, int count)
{
    if (count <= 0) return -1;
    for (;;)
        for (int i = 0; i < count; ++i) {
            t -= BOEKRND[i];
            if (t <= 0) return i;
        }
}

int FIND_OPENING(int* count)
{
    Error = 0;
    FROM[0] = 0;
    TO[0] = 0;
    const int r = rand();
    AZ = 0;
    *count = 0;

    // The position asked for, from the FEN text in EPD.
    for (int f = 0; f < 8; ++f)
        for (int rank = 1; rank <= 8; ++rank) _BORD[f * 10 + rank] = 1;
    static const char pieces[] = "PNBRQKpnbrqk";
    size_t pos = 0;
    for (int i = 0; i < 64;) {
        if (pos >= sizeof EPD) return Error = 3;
        const char c = EPD[pos++];
        if (c == '/') continue;
        if (c >= '1' && c <= '8') {
            i += c - '0';
            continue;
        }
        const char* letter = c ? strchr(pieces, c) : nullptr;
        if (!letter) {
            if (c == '?') _BORD[BORDPOS[i]] = 14;
            return Error = 3;
        }
        _BORD[BORDPOS[i++]] = static_cast<signed char>(2 + (letter - pieces));
    }
    if (pos + 1 >= sizeof EPD || EPD[pos] != ' ') return Error = 3;
    if (EPD[pos + 1] == 'w')
        target_side = 0;
    else if (EPD[pos + 1] == 'b')
        target_side = 1;
    else
        return Error = 3;
    MAKE_HASHKEY();
    target1 = HK1;
    target2 = HK2;

    if (_GB) walk_book(_GB, GB_SIZE, true);
    if (AZ == 0 && _MNB) walk_book(_MNB, MNB_SIZE, false);
    if (AZ == 0) return Error;

    const int chosen = BOEK_KEUZE((r % 9999) & 63, AZ);
    square_text(FROM, CANDIDATES[chosen][0]);
    square_text(TO, CANDIDATES[chosen][1]);
    *count = AZ;
    return Error;
}

}  // namespace rebel

void init_book()
{
    using namespace rebel;
    printf("Chargement du rebel book: %s %s...\n", TOURBOOK, MAINBOOK);
    srand(static_cast<unsigned>(time(nullptr)));
    Error = load_books();
    if (Error) {
        printf("Missing obliged file(s) RANDOM1.BIN and/or RANDOM2.BIN");
        fflush(stdout);
        exit(1);
    }
}

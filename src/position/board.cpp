// Board state, the constant tables that describe the board's geometry, the reset to the
// initial position and the text board.
#include <cstdio>
#include <cstring>

#include "position/position.h"

// Indexed by square, with 0 being a8 and 63 being h1, as the start tables and print_board show.
// color holds LIGHT, DARK or EMPTY, and piece holds PAWN to KING, or EMPTY on an empty square.
int color[64];
int piece[64];
int side;
int xside;
int castle;
int ep;
int fifty;
int king_position[2];
// These bitboards are kept beside the arrays, with bit n for square n. set_square_masks rebuilds
// them from color and piece, so any code that writes those arrays directly must call it
// afterwards.
uint64_t color_squares[2];
uint64_t piece_squares[2][6];
// hashcode keys the transposition table and hash keys the learning file. They come from different
// key tables, and neither is derived from the other.
uint64_t hashcode;
KeyPrefetch key_prefetch = {nullptr, 0};
uint32_t hash;
int ply;
int hply;
int first_move[MAX_PLY + 2];
MoveEntry gen_dat[GEN_STACK];
HistEntry hist_dat[HIST_STACK];
char EPD[224] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
Move null_move;

const char piece_char[7] = "PNBRQK";

// 10x12 mailbox: the board with a two-wide border of -1, used to step along directions.
constexpr int mailbox[120] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1,  0,  1,  2,  3,  4,  5,  6,  7, -1,
    -1,  8,  9, 10, 11, 12, 13, 14, 15, -1,
    -1, 16, 17, 18, 19, 20, 21, 22, 23, -1,
    -1, 24, 25, 26, 27, 28, 29, 30, 31, -1,
    -1, 32, 33, 34, 35, 36, 37, 38, 39, -1,
    -1, 40, 41, 42, 43, 44, 45, 46, 47, -1,
    -1, 48, 49, 50, 51, 52, 53, 54, 55, -1,
    -1, 56, 57, 58, 59, 60, 61, 62, 63, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1
};

// Maps a square to its mailbox index: square 0 (a8) is 21. A step of offset[p][j] from there lands
// on -1 whenever it leaves the board, e.g. 21 - 21 = 0, a border cell.
constexpr int mailbox64[64] = {
    21, 22, 23, 24, 25, 26, 27, 28,
    31, 32, 33, 34, 35, 36, 37, 38,
    41, 42, 43, 44, 45, 46, 47, 48,
    51, 52, 53, 54, 55, 56, 57, 58,
    61, 62, 63, 64, 65, 66, 67, 68,
    71, 72, 73, 74, 75, 76, 77, 78,
    81, 82, 83, 84, 85, 86, 87, 88,
    91, 92, 93, 94, 95, 96, 97, 98
};

constexpr int slide[6] = {0, 0, 1, 1, 1, 0};
constexpr int offsets[6] = {0, 8, 4, 4, 8, 8};
// Mailbox steps for each piece, in the piece order that piece uses: -10 is one row toward square 0
// and -1 is one column left. offsets gives how many entries of each row are real, and slide says
// whether the piece repeats its step. Pawns have none here and are handled on their own.
constexpr int offset[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {-21, -19, -12, -8, 8, 12, 19, 21},
    {-11, -9, 9, 11, 0, 0, 0, 0},
    {-10, -1, 1, 10, 0, 0, 0, 0},
    {-11, -10, -9, -1, 1, 9, 10, 11},
    {-11, -10, -9, -1, 1, 9, 10, 11}
};

namespace {

// For every piece, square and direction, lists the squares reached in order outward and ends the
// list with -1. A non-slider stores at most its single step. Directions past offsets[p], as for
// every pawn direction, hold only the -1.
constexpr PieceRays make_piece_rays()
{
    PieceRays r{};
    for (int p = 0; p < 6; ++p) {
        for (int sq = 0; sq < 64; ++sq) {
            for (int j = 0; j < 8; ++j) {
                int n = 0;
                if (j < offsets[p]) {
                    for (int t = mailbox[mailbox64[sq] + offset[p][j]]; t != -1;
                         t = mailbox[mailbox64[t] + offset[p][j]]) {
                        r.to[p][sq][j][n++] = (int8_t)t;
                        if (!slide[p]) break;
                    }
                }
                r.to[p][sq][j][n] = -1;
            }
        }
    }
    return r;
}

}  // namespace

constexpr PieceRays piece_rays = make_piece_rays();

namespace {

// Turns the bishop and rook lists into masks, ray[0] for bishops and ray[1] for rooks, and the
// knight and king steps into steps[0] and steps[1]. Directions 0 and 1 run toward lower squares,
// which is why ray_hits takes the highest occupied bit as the nearest man there and the lowest bit
// elsewhere.
constexpr AttackMasks make_attack_masks()
{
    AttackMasks r{};
    for (int i = 0; i < 2; ++i) {
        const int p = i == 0 ? BISHOP : ROOK;
        for (int sq = 0; sq < 64; ++sq)
            for (int d = 0; d < 4; ++d)
                for (const int8_t* t = piece_rays.to[p][sq][d]; *t >= 0; ++t) r.ray[i][sq][d] |= 1ULL << *t;
    }
    for (int sq = 0; sq < 64; ++sq) {
        for (int i = 0; i < 2; ++i) {
            const int p = i == 0 ? KNIGHT : KING;
            for (int d = 0; d < 8; ++d)
                if (piece_rays.to[p][sq][d][0] >= 0) r.steps[i][sq] |= 1ULL << piece_rays.to[p][sq][d][0];
        }
    }
    return r;
}

}  // namespace

constexpr AttackMasks attack_masks = make_attack_masks();

// ANDed into `castle` for both squares of every move: a king or rook leaving (or a
// rook being taken on) its home square loses the matching rights.
const int castle_mask[64] = {
     7, 15, 15, 15,  3, 15, 15, 11,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15,
    13, 15, 15, 15, 12, 15, 15, 14
};

// Rows 0-1 hold the dark men and rows 6-7 the light ones, matching the king squares 4 and 60 that
// init_board sets.
const int init_color[64] = {
    1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0
};

const int init_piece[64] = {
    3, 1, 2, 4, 5, 2, 1, 3,
    0, 0, 0, 0, 0, 0, 0, 0,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6,
    0, 0, 0, 0, 0, 0, 0, 0,
    3, 1, 2, 4, 5, 2, 1, 3
};

// Copies the start tables before calling set_square_masks, which reads them. The position keys are
// not touched here.
void init_board()
{
    memcpy(color, init_color, sizeof color);
    memcpy(piece, init_piece, sizeof piece);
    set_square_masks();
    side = LIGHT;
    xside = DARK;
    castle = 15;
    ep = -1;
    fifty = 0;
    ply = 0;
    hply = 0;
    first_move[0] = 0;
    king_position[LIGHT] = 60;
    king_position[DARK] = 4;
}

void set_square_masks()
{
    memset(color_squares, 0, sizeof color_squares);
    memset(piece_squares, 0, sizeof piece_squares);
    for (int sq = 0; sq < 64; ++sq) {
        if (color[sq] == EMPTY) continue;
        color_squares[color[sq]] |= 1ULL << sq;
        piece_squares[color[sq]][piece[sq]] |= 1ULL << sq;
    }
}

// Zeroing u first leaves no field of the move holding old bits before from, to and the MF_NULL
// flag are set.
void init_null_move()
{
    null_move.u = 0;
    null_move.b.from = 8;
    null_move.b.to = 8;
    null_move.b.bits = MF_NULL;
}

void print_board()
{
    printf("\n8 ");
    for (int i = 0; i < 64; ++i) {
        switch (color[i]) {
        case EMPTY: printf(" ."); break;
        case LIGHT:
        case DARK: printf(" %c", piece_letter(color[i], piece[i])); break;
        }
        // After the last square of a row, the next row's rank is printed: at i = 7, ROW is 0 and
        // the label is 7, the rank below 8.
        if ((i + 1) % 8 == 0 && i != 63) printf("\n%d ", 7 - ROW(i));
    }
    printf("\n\n   a b c d e f g h\n\n");
}

// Checks that the arrays, king squares, bitboards, side, castling, en-passant square and hashcode
// all agree. It rebuilds the bitboards to compare them, so they stay rebuilt even when false is
// returned.
bool position_is_ok()
{
    int kings[2] = {0, 0};
    for (int sq = 0; sq < 64; ++sq) {
        if ((color[sq] == EMPTY) != (piece[sq] == EMPTY)) return false;
        if (color[sq] != EMPTY && (color[sq] < 0 || color[sq] > 1 || piece[sq] < 0 || piece[sq] > 5))
            return false;
        if (piece[sq] == KING) {
            ++kings[color[sq]];
            if (king_position[color[sq]] != sq) return false;
        }
    }
    if (kings[LIGHT] != 1 || kings[DARK] != 1) return false;
    const uint64_t kept[2] = {color_squares[LIGHT], color_squares[DARK]};
    uint64_t kept_pieces[2][6];
    memcpy(kept_pieces, piece_squares, sizeof kept_pieces);
    set_square_masks();
    if (kept[LIGHT] != color_squares[LIGHT] || kept[DARK] != color_squares[DARK] ||
        memcmp(kept_pieces, piece_squares, sizeof kept_pieces) != 0)
        return false;
    if (xside != (side ^ 1) || castle < 0 || castle > 15) return false;
    if (ep != -1 && (ep < 0 || ep > 63)) return false;
    // Every null move on the line leaves its own entry in the key until taken back, and
    // passes the move without the side-to-move entry.
    int nulls = 0;
    for (int i = 0; i < hply; ++i)
        if (hist_dat[i].m.b.bits & MF_NULL) nulls ^= 1;
    uint64_t saved = hashcode;
    ComputeHashCode();
    // With one unpaired null move on the line, say a single one in hist_dat, nulls is 1 and the
    // stored key must equal the fresh one with NULL_KEY and SIDE_KEY both toggled. With two null
    // moves they cancel, and no toggle applies.
    bool same = (saved ^ (nulls ? hash_code[NULL_KEY] ^ hash_code[SIDE_KEY] : 0)) == hashcode;
    hashcode = saved;
    return same;
}

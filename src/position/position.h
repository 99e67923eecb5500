// The one position of the program: board, side to move, rights, keys, the stacked
// move lists of every ply and the undo history, with the operations that read and
// change them (attacks, generation, make/take back, keys and FEN, move text).
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum { LIGHT = 0, DARK = 1 };
enum { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5, EMPTY = 6 };

// Flag bits of Move::b.bits.
enum {
    MF_CAPTURE = 1,
    MF_CASTLE = 2,
    MF_EP = 4,
    MF_DOUBLE = 8,
    MF_PAWN = 16,
    MF_PROMOTE = 32,
    MF_NULL = 64
};

// Castling rights: the bits of `castle`.
enum {
    CASTLE_WK = 1,  // light, king side
    CASTLE_WQ = 2,  // light, queen side
    CASTLE_BK = 4,  // dark, king side
    CASTLE_BQ = 8   // dark, queen side
};

// A move is four bytes, also handled as one 32-bit integer (byte 0 lowest); 0 is no move.
union Move {
    struct {
        int8_t from;      // 64-square index of the origin
        int8_t to;        // 64-square index of the destination
        uint8_t promote;  // 0 none, 1 knight .. 4 queen
        uint8_t bits;     // MF_* flags
    } b;
    uint32_t u;
};
static_assert(sizeof(Move) == 4);

inline bool operator==(Move a, Move b) { return a.u == b.u; }

struct MoveEntry {
    Move m;
    int32_t score;  // ordering score: set at generation, raised by the move ordering
};

struct HistEntry {
    Move m;
    int32_t capture;    // piece found on `to` before the move (EMPTY for quiet, ep, null)
    int32_t castle;     // rights before the move
    int32_t ep;         // en-passant square before the move
    int32_t fifty;      // fifty-move counter before the move
    int16_t check;      // in-check mark written by the search, untouched by make/take back
    uint64_t hashcode;  // position key before the move
};

// Capacities. Plies of one search line, entries of the move stack (every ply of a line
// at its widest), and undo records (a long game plus a full search line on top of it).
constexpr int MAX_PLY = 64;
constexpr int GEN_STACK = MAX_PLY * 256;
constexpr int HIST_STACK = 4096;
// A search node at a game ply beyond this returns its static score; the front ends stop
// accepting game moves at MAX_GAME_PLY so that a whole search line always fits above.
constexpr int HIST_LIMIT = HIST_STACK - 2 * MAX_PLY;
constexpr int MAX_GAME_PLY = HIST_STACK - 4 * MAX_PLY;

// The position.
extern int color[64];
extern int piece[64];
extern int side;
extern int xside;
extern int castle;
extern int ep;
extern int fifty;
extern int king_position[2];
extern uint64_t hashcode;

// The transposition table's 16-byte slots as makemove sees them: once a move has changed
// `hashcode`, makemove asks for the slot's cache line (base + 16 * (hashcode & mask)) before
// it tests the move's legality, so that the probe of the next node finds it loaded. The
// table sets it when its size is a power of two; with a null base nothing is asked.
struct KeyPrefetch {
    const char* base;
    uint64_t mask;
};
extern KeyPrefetch key_prefetch;
// Asks for the cache line of a key's transposition slot.
inline void prefetch_key_slot(uint64_t key)
{
    if (key_prefetch.base) __builtin_prefetch(key_prefetch.base + 16 * (key & key_prefetch.mask));
}
extern uint32_t hash;
extern int ply;
extern int hply;
extern int first_move[MAX_PLY + 2];
extern MoveEntry gen_dat[GEN_STACK];
extern HistEntry hist_dat[HIST_STACK];
extern char EPD[224];

// The search's history tables, read by the generator for the quiet-move score.
extern int history[64][64];
extern int bf_history[64][64];

// Constant tables.
extern const char piece_char[7];
extern const int mailbox[120];
extern const int mailbox64[64];
extern const int slide[6];
extern const int offsets[6];
extern const int offset[6][8];
// The squares a piece reaches from a square on an empty board, direction by direction in
// the order of offset[p]; every list ends with -1 (a slider's runs to the edge, another's
// holds at most one square). A walk reads one entry a step instead of two mailbox lookups.
struct PieceRays {
    int8_t to[6][64][8][8];
};
extern const PieceRays piece_rays;
// The same reach as masks, bit t for square t, for the attack tests. ray[i][sq][d]: the
// squares of piece_rays.to[p][sq][d] for the sliders (i = 0 bishop, 1 rook); directions 0
// and 1 run to lower squares, 2 and 3 to higher ones, so the first man on a ray is the
// highest or the lowest of its occupied squares. steps[i][sq]: the squares a knight
// (i = 0) or a king (1) reaches.
struct AttackMasks {
    uint64_t ray[2][64][4];
    uint64_t steps[2][64];
};
extern const AttackMasks attack_masks;

// The squares of each colour's men, and of its men of each kind, as masks (bit sq for
// square sq). makemove and takeback keep them beside `color` and `piece`; code that writes
// the board whole calls set_square_masks afterwards.
extern uint64_t color_squares[2];
extern uint64_t piece_squares[2][6];
void set_square_masks();

// The squares whose color[] entry equals `c` (LIGHT, DARK or EMPTY) as a mask: a scan for
// the pieces visits only their squares, in ascending order, with next_square.
inline uint64_t squares_of(int c)
{
    return c == EMPTY ? ~(color_squares[LIGHT] | color_squares[DARK]) : color_squares[c];
}

// The squares of one ray of attack_masks.ray up to and with its first man (the whole ray
// when it is empty). A ray to lower squares (`down`, directions 0 and 1) meets its first man
// at its highest occupied square, one to higher squares at its lowest.
inline uint64_t ray_reach(uint64_t ray, uint64_t occupied, bool down)
{
    const uint64_t men = ray & occupied;
    return down ? ray & (~0ULL << (63 - __builtin_clzll(men | 1))) : ray & (men ^ (men - 1));
}

// The number of squares in a mask.
inline int count_squares(uint64_t m)
{
#ifdef __POPCNT__
    return __builtin_popcountll(m);
#else
    // Without the instruction: bits summed in pairs, nibbles and bytes, the bytes by a multiply.
    m -= (m >> 1) & 0x5555555555555555ULL;
    m = (m & 0x3333333333333333ULL) + ((m >> 2) & 0x3333333333333333ULL);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return (int)((m * 0x0101010101010101ULL) >> 56);
#endif
}

// The lowest square of a non-empty mask, taken out of it.
inline int next_square(uint64_t& m)
{
    const int sq = __builtin_ctzll(m);
    m &= m - 1;
    return sq;
}

extern const int castle_mask[64];
extern const int init_color[64];
extern const int init_piece[64];
extern const std::array<uint64_t, 1024> hash_code;  // the 64-bit key entries

// Slots of `hash_code`: sq * 16 + colour * 8 + piece for a piece on a square, rights * 16 + 7
// for the castling rights, SIDE_KEY for dark to move, NULL_KEY for a null move on the line.
// The slots sq * 16 + 6 and sq * 16 + 14 (an empty piece code) belong to no position.
constexpr int SIDE_KEY = 15;
constexpr int NULL_KEY = 322;
inline uint64_t piece_key(int sq, int c, int p) { return hash_code[sq * 16 + c * 8 + p]; }
inline uint64_t castle_key(int rights) { return hash_code[rights * 16 + 7]; }

extern Move null_move;

inline int ROW(int sq) { return sq >> 3; }
inline int COL(int sq) { return sq & 7; }

// board.cpp
void init_board();
void init_null_move();
void print_board();

// attack.cpp
int newattack(int sq, int s);
int attack(int sq, int s);
int in_check(int s);
// The squares from which a pawn of side s would attack sq: a light pawn takes towards lower
// squares (from sq + 7 or sq + 9), a dark one towards higher squares (from sq - 9 or sq - 7).
inline uint64_t pawn_sources(int sq, int s)
{
    constexpr uint64_t FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;
    const uint64_t b = 1ULL << sq;
    return s == LIGHT ? ((b << 9) & ~FILE_A) | ((b << 7) & ~FILE_H) : ((b >> 7) & ~FILE_A) | ((b >> 9) & ~FILE_H);
}
// The men of side s among `occupied` that attack sq, as a mask, where `occupied` holds the
// men on the board (a subset of the masks' squares: the men left out are taken as gone).
uint64_t attackers(int sq, int s, uint64_t occupied);

// movegen.cpp
void gen();
void gen_caps();
// True when m is one of the moves generated at ply 0: a move from elsewhere (a search
// line, a table) is only played when it is.
bool is_generated(Move m);

// makemove.cpp
int makemove(Move m);
void takeback();
// The key that makemove would give the position after m, the position left as it is.
uint64_t key_after(Move m);
// Whether makemove accepts m here; the position is left as it was.
inline bool is_legal(Move m)
{
    if (!makemove(m)) return false;
    takeback();
    return true;
}

// hashkeys.cpp
extern uint32_t hash_piece[2][6][64];
extern uint32_t hash_side;
extern uint32_t hash_nullmove;
extern uint32_t hash_ep[64];
void ComputeHashCode();
uint32_t hash_rand();
void init_hash();
void set_hash();

// repetition.cpp
extern int cnt_nm;  // null moves on the current search line
int reps();
// Earlier occurrences of the current position in the game, by position key: same board,
// side to move, castling rights and en-passant square. Unlike reps, which compares the
// placement of the pieces only, it is exact enough to claim a draw with.
int game_repetitions();

// fen.cpp
void set_fen(const char* board, const char* side_text, const char* castling_text);
void get_current_fen(char* buffer);
// The fields after the first three of a full FEN: sets `ep` (kept only when a pawn could
// take there), `fifty` (when given), drops castling rights whose king or rook is not at
// home, and clears the history so that no stale record survives under the new position.
void set_fen_state(const char* ep_text, const char* fifty_text);
// Checks the board field before it is used: one king per colour, no pawn on the first
// or last rank, at most 16 men and 8 pawns of a colour, at most 64 squares. Returns
// nullptr when sound, else what is wrong.
const char* fen_board_error(const char* board);
// The whole set-up from FEN fields: the board is checked, then set, then a position whose
// side not to move is in check is refused, then the fields after the third are applied.
// Returns nullptr when done, else what is wrong; a refused FEN leaves the position as it
// was. The second form takes the whole text (fields after the board may be missing; the
// side then defaults to White). Callers generate the moves.
const char* setup_position(const char* board, const char* side_text, const char* castling_text,
                           const char* ep_text, const char* fifty_text);
const char* setup_position(const char* fen);
// The whole text of a FEN set up without the checks (test boards that no game reaches).
void set_fen_text(const char* fen);

// perft.cpp: leaf nodes of the legal tree below the current position (depth >= 1).
uint64_t perft(int depth);

// notation.cpp: square and piece text, moves in coordinates and in short algebraic form.
// The square of a file letter 'a'..'h' and a rank digit '1'..'8', or -1 off the board.
int square_of(char file, char rank);
// Writes the two characters of a square's name ("e4") at out, with no terminating zero.
void square_name(int sq, char* out);
// The colour and piece of a FEN letter, "PNBRQK" light and "pnbrqk" dark; false for any
// other character.
bool fen_piece(char letter, int* c, int* p);
// The FEN letter of a piece of a colour.
char piece_letter(int c, int p);
// The piece code of an upper-case piece letter "PNBRQK", or -1.
int piece_of_letter(char letter);
char* move_str(Move m);
int parse_move(const char* text);
std::string San(Move m);
const char* bool2char(int v);

// Consistency check of the whole position (keys, kings, colour/piece agreement);
// compiled into validating builds, where make, take back and FEN set-up assert it.
bool position_is_ok();
#ifdef OVRA_VALIDATE
#include <cassert>
#define ASSERT_POSITION() assert(position_is_ok())
#else
#define ASSERT_POSITION() ((void)0)
#endif

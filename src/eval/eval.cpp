// The static evaluation: material, counts, the per-file pawn and rook tables and the pawn
// key from the square masks; then every piece scored on its square, the whole-side terms
// and the pawn structure, which comes from the pawn hash table when it is known.
#include "egbb/egbb.h"
#include "eval/eval.h"
#include "search/hash.h"

const int flip[64] = {
    56, 57, 58, 59, 60, 61, 62, 63,
    48, 49, 50, 51, 52, 53, 54, 55,
    40, 41, 42, 43, 44, 45, 46, 47,
    32, 33, 34, 35, 36, 37, 38, 39,
    24, 25, 26, 27, 28, 29, 30, 31,
    16, 17, 18, 19, 20, 21, 22, 23,
     8,  9, 10, 11, 12, 13, 14, 15,
     0,  1,  2,  3,  4,  5,  6,  7,
};

int pawn_rank[2][10];
int rook_rank[2][10];
uint64_t hashpawn;

int max_ply;
int hash_pawn_hit;
int egbb_hit;

namespace {

// Piece-square tables from light's view, rank 8 first; a dark piece reads flip[sq].
const int knight_opemid_pcsq[64] = {
    -16, -10, -8, -8, -8, -8, -10, -16,
    -10,   0,  3,  4,  4,  3,   0, -10,
     -8,   4,  7,  8,  8,  7,   4,  -8,
     -8,   4,  6, 10, 10,  6,   4,  -8,
     -8,   2,  5,  8,  8,  5,   2,  -8,
     -8,   1,  5,  5,  5,  5,   1,  -8,
    -10,  -3,  1,  3,  3,  1,  -3, -10,
    -16, -10, -8, -8, -8, -8, -10, -16,
};

const int knight_lmidend_pcsq[64] = {
     -9,  -6, -3,  0,  0, -3,  -6,  -9,
     -6,  -1,  2,  5,  5,  2,  -1,  -6,
     -2,   2,  6,  9,  9,  6,   2,  -2,
      1,   5,  9, 13, 13,  9,   5,   1,
      0,   4,  8, 12, 12,  8,   4,   0,
     -4,   1,  5,  8,  8,  5,   1,  -4,
     -9,  -3,  1,  4,  4,  1,  -3,  -9,
    -16, -10, -6, -2, -2, -6, -10, -16,
};

const int bishop_opemid_pcsq[64] = {
    13, 10, 10, 10, 10, 10, 10, 13,
    11, 14, 12, 12, 12, 12, 14, 11,
    13, 14, 16, 16, 16, 16, 14, 13,
    12, 14, 15, 17, 17, 15, 13, 12,
    11, 12, 13, 14, 14, 13, 12, 11,
    10, 10, 11, 11, 11, 11, 10, 10,
     8, 12,  8,  9,  9,  8, 12,  8,
    10,  8,  6,  4,  4,  6,  8, 10,
};

const int bishop_lmidend_pcsq[64] = {
    24, 21, 18, 15, 15, 18, 21, 24,
    21, 24, 21, 18, 18, 21, 24, 21,
    18, 21, 24, 24, 24, 24, 21, 18,
    15, 18, 24, 30, 30, 24, 18, 15,
    15, 18, 24, 30, 30, 24, 18, 15,
    18, 21, 24, 24, 24, 24, 21, 18,
    21, 24, 21, 18, 18, 21, 24, 21,
    24, 21, 18, 15, 15, 18, 21, 24,
};

const int rook_pcsq[64] = {
    10, 11, 12, 13, 13, 12, 11, 10,
    10, 11, 12, 13, 13, 12, 11, 10,
     7,  8,  9, 10, 10,  9,  8,  7,
     0,  1,  2,  3,  3,  2,  1,  0,
     0,  1,  2,  3,  3,  2,  1,  0,
     0,  1,  2,  3,  3,  2,  1,  0,
     0,  1,  2,  3,  3,  2,  1,  0,
     0,  1,  2,  3,  3,  2,  1,  0,
};

const int queen_pcsq[64] = {
    5,  6,  7,  8,  8,  7,  6, 5,
    8, 10, 11, 12, 12, 11, 10, 8,
   10, 11, 12, 13, 13, 12, 11, 10,
    8,  9, 10, 11, 11, 10,  9, 8,
    6,  7,  8,  9,  9,  8,  7, 6,
    5,  6,  7,  8,  8,  7,  6, 5,
    4,  5,  6,  7,  7,  6,  5, 4,
    0,  1,  2,  3,  3,  2,  1, 0,
};

// Endgame mobility by piece code and number of counted squares; only the knight, bishop,
// rook and queen rows are read. Values past the listed ones are 0, as stored.
const int mobility[7][30] = {
    {0},
    {0},
    {-4, -3, -2, -1, 0, 1, 2, 3, 4},
    {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8},
    {-8, -7, -6, -5, -4, -1, 0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12},
    {-3, -2, -1, -1, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 6, 6, 7, 7, 7},
    {0},
};

// By the number of own pawns: knights gain with many pawns, rooks with few.
const int knight_imbalance[16] = {-30, -24, -18, -12, -6, 0, 6, 12, 18};
const int rook_imbalance[16] = {60, 48, 36, 24, 12, 0, -12, -24, -36};

constexpr int BARE_KING = 300;
constexpr int BLOCKED_BISHOP = 50;
constexpr int BISHOP_PAIR = 50;
constexpr int KNIGHT_PAIR = 8;
constexpr int ROOK_PAIR = 16;
constexpr int DOUBLED_ROOK = 4;
constexpr int ROOK_OPEN = 15, ROOK_HALF_OPEN = 7;
constexpr int ROOK_SEVENTH = 20;
constexpr int ROOK_CENTRE = 5;
constexpr int QUEEN_ROOK_FILE = 5;
constexpr int QUEEN_SEVENTH = 15;

// The value read by the file tables when a colour has nothing on the file.
constexpr int none_row[2] = {0, 7};

// The cached pawn score depends on the stage's pawn table and, in the endgame, on the king
// term; stages 0 and 1 score pawns alike. These keys sit in slots (row, empty piece) that
// no position key uses.
inline uint64_t pawn_stage_key(int stage)
{
    return stage >= STAGE_LATE_MIDGAME ? hash_code[stage * 16 + 6] : 0;
}

// The squares of four rays from one square up to and with the first man on each.
uint64_t rays_reach(const uint64_t* ray, uint64_t occupied)
{
    return ray_reach(ray[0], occupied, true) | ray_reach(ray[1], occupied, true) |
           ray_reach(ray[2], occupied, false) | ray_reach(ray[3], occupied, false);
}

// Squares a piece reaches: empty ones and the first enemy on each ray.
int mobility_count(int sq, int p, int c)
{
    const uint64_t others = ~color_squares[c];
    if (p == KNIGHT) return count_squares(attack_masks.steps[0][sq] & others);
    const uint64_t occupied = color_squares[LIGHT] | color_squares[DARK];
    uint64_t reach = 0;
    if (p != ROOK) reach |= rays_reach(attack_masks.ray[0][sq], occupied);
    if (p != BISHOP) reach |= rays_reach(attack_masks.ray[1][sq], occupied);
    return count_squares(reach & others);
}

inline int pawn_index(int c) { return nb_pions[c] < 16 ? nb_pions[c] : 15; }

// A minor piece alone with its king and no pawn cannot win: it counts for nothing.
inline int lone_minor(int c) { return nb_pieces[c] == 2 && nb_pions[c] == 0 ? piece_mat[c] : 0; }

// Light bishop at home on c1 or f1 (dark on c8 or f8) behind both neighbouring pawns.
int blocked_bishop(int sq, int c)
{
    const int* pr = pawn_rank[c];
    int home = c == LIGHT ? 6 : 1;
    int own_sq = c == LIGHT ? sq : flip[sq];
    if (own_sq == 58 && pr[2] == home && pr[4] == home) return BLOCKED_BISHOP;
    if (own_sq == 61 && pr[5] == home && pr[7] == home) return BLOCKED_BISHOP;
    return 0;
}

// The terms of one knight, bishop, rook or queen on its square.
int piece_score(int sq, int p, int c, bool early, bool endgame)
{
    const int t = c == LIGHT ? sq : flip[sq];  // table index from the owner's side
    const int r = ROW(sq), f = COL(sq) + 1;
    const int xc = c ^ 1;
    int s = 0;
    switch (p) {
    case KNIGHT:
        s += early ? knight_opemid_pcsq[t] : knight_lmidend_pcsq[t];
        s -= lone_minor(c);
        s += knight_imbalance[pawn_index(c)];
        if (endgame) s += mobility[KNIGHT][mobility_count(sq, KNIGHT, c)];
        break;
    case BISHOP:
        if (early) s -= blocked_bishop(sq, c);
        s += early ? bishop_opemid_pcsq[t] : bishop_lmidend_pcsq[t];
        s -= lone_minor(c);
        if (endgame) s += mobility[BISHOP][mobility_count(sq, BISHOP, c)];
        break;
    case ROOK:
        s += rook_pcsq[t];
        if (rook_rank[c][f] != none_row[c] && rook_rank[c][f] != r) s += DOUBLED_ROOK;
        if (pawn_rank[c][f] == none_row[c])
            s += pawn_rank[xc][f] == none_row[xc] ? ROOK_OPEN : ROOK_HALF_OPEN;
        if (t / 8 == 1) s += ROOK_SEVENTH;
        if (f == 4 || f == 5) s += ROOK_CENTRE;
        s += rook_imbalance[pawn_index(c)];
        if (endgame) s += mobility[ROOK][mobility_count(sq, ROOK, c)];
        break;
    case QUEEN:
        s += queen_pcsq[t];
        if (endgame) s += mobility[QUEEN][mobility_count(sq, QUEEN, c)];
        if (rook_rank[c][f] != none_row[c]) s += QUEEN_ROOK_FILE;
        if (t / 8 == 1) s += QUEEN_SEVENTH;
        break;
    }
    return s;
}

// The most advanced man of one colour and kind on each file, as the file tables hold it:
// light keeps the largest row, dark the smallest; none_row where there is none. Each side
// meets its men in the order that writes the kept row last.
template <int c>
void file_rows(int* rows, uint64_t men)
{
    for (int f = 0; f < 10; ++f) rows[f] = none_row[c];
    while (men) {
        const int sq = c == LIGHT ? __builtin_ctzll(men) : 63 - __builtin_clzll(men);
        men ^= 1ULL << sq;
        rows[COL(sq) + 1] = ROW(sq);
    }
}

// One side's material tallies and file tables from its square masks; its pawns and king go
// into the pawn key.
template <int c>
void scan_side()
{
    const uint64_t* own = piece_squares[c];
    nb_pions[c] = count_squares(own[PAWN]);
    pawn_mat[c] = piece_value[PAWN] * nb_pions[c];
    knight_mat[c] = count_squares(own[KNIGHT]);
    bishop_mat[c] = count_squares(own[BISHOP]);
    rook_mat[c] = count_squares(own[ROOK]);
    nb_pieces[c] = count_squares(color_squares[c]) - nb_pions[c];
    piece_mat[c] = piece_material(c);
    file_rows<c>(pawn_rank[c], own[PAWN]);
    file_rows<c>(rook_rank[c], own[ROOK]);
    for (uint64_t m = own[PAWN]; m;) hashpawn ^= piece_key(next_square(m), c, PAWN);
    for (uint64_t m = own[KING]; m;) hashpawn ^= piece_key(next_square(m), c, KING);
}

}  // namespace

int eval()
{
    // Selective depth
    if (ply > max_ply) max_ply = ply;

    // Material scan
    hashpawn = 0;
    scan_side<LIGHT>();
    scan_side<DARK>();
    n_pawns = nb_pions[LIGHT] + nb_pions[DARK];
    n_pieces = nb_pieces[LIGHT] + nb_pieces[DARK];

    // Bitbase answer
    const int men = n_pieces + n_pawns;
    if (egbb && men <= 5 && ply >= 7 && (men < 5 || egbb_5men)) {
        int v = ep == -1 ? eval_egbb() : eval_egbb_with_ep();
        if (v != NO_INFO) {
            ++egbb_hit;
            return v;
        }
    }

    if (side == DARK) hashpawn ^= hash_code[SIDE_KEY];
    Stage = game_stage(n_pawns, n_pieces);

    // The pawn hash entry is probed once the pieces are scored; its cache line is asked for
    // now, so that the scoring hides the wait.
    const uint64_t pawn_key = hashpawn ^ pawn_stage_key(Stage);
    if (hashing) HashPawnPrefetch(pawn_key);

    // Dead draw: bare kings or a single minor, no pawns
    if (piece_mat[LIGHT] + piece_mat[DARK] <= 399 && n_pawns == 0) {
        if (hashing && HashPawnFind(pawn_key)) ++hash_pawn_hit;
        return 0;
    }

    // Pieces
    int score[2] = {piece_mat[LIGHT] + pawn_mat[LIGHT], piece_mat[DARK] + pawn_mat[DARK]};
    const bool early = Stage <= STAGE_EARLY_MIDGAME, endgame = Stage == STAGE_ENDGAME;
    for (int c = 0; c < 2; ++c)
        for (int p = KNIGHT; p <= QUEEN; ++p)
            for (uint64_t m = piece_squares[c][p]; m;) score[c] += piece_score(next_square(m), p, c, early, endgame);

    // Pawn structure: from the pawn hash table when it knows it
    int pawn_score = 0;
    bool pawn_hit = false;
    if (hashing) {
        if (const HashPawnEntry* e = HashPawnFind(pawn_key)) {
            pawn_score = e->score;
            pawn_hit = true;
            ++hash_pawn_hit;
        }
    }
    if (!pawn_hit) {
        int pawn_sum[2] = {0, 0};
        for (uint64_t m = piece_squares[LIGHT][PAWN]; m;) pawn_sum[LIGHT] += eval_light_pawn(next_square(m));
        for (uint64_t m = piece_squares[DARK][PAWN]; m;) pawn_sum[DARK] += eval_dark_pawn(next_square(m));
        if (endgame) {
            for (uint64_t m = piece_squares[LIGHT][KING]; m;) pawn_sum[LIGHT] += king_endgame_pcsq[next_square(m)];
            for (uint64_t m = piece_squares[DARK][KING]; m;) pawn_sum[DARK] += king_endgame_pcsq[flip[next_square(m)]];
        }
        pawn_score = pawn_sum[LIGHT] - pawn_sum[DARK];
        if (hashing) HashPawnInsert(pawn_key, (int16_t)pawn_score);
    }

    // Whole-side terms
    for (int c = 0; c < 2; ++c) {
        if (nb_pieces[c] == 1) score[c] -= BARE_KING;
        if (bishop_mat[c] == 2) score[c] += BISHOP_PAIR - n_pawns;
        if (knight_mat[c] == 2) score[c] -= KNIGHT_PAIR;
        if (rook_mat[c] == 2) score[c] -= ROOK_PAIR;
    }

    int total = score[LIGHT] - score[DARK] + pawn_score;
    return side == LIGHT ? total : -total;
}

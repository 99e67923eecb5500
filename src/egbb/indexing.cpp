// Position indexing: the king-pair tables, the normalisation of the pieces and the index
// formulas of three, four and five men.
#include "egbb/indexing.h"

#include <algorithm>
#include <cstdlib>

int KK_index[4096];
int KK_WP_index[4096];
int rotation[4096];

// clang-format off
const int K_TR[64] = {
    0, 1, 2, 3, 3, 2, 1, 0,
    1, 4, 5, 6, 6, 5, 4, 1,
    2, 5, 7, 8, 8, 7, 5, 2,
    3, 6, 8, 9, 9, 8, 6, 3,
    3, 6, 8, 9, 9, 8, 6, 3,
    2, 5, 7, 8, 8, 7, 5, 2,
    1, 4, 5, 6, 6, 5, 4, 1,
    0, 1, 2, 3, 3, 2, 1, 0};

const int K1_TR[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,
    1,  8,  9, 10, 11, 12, 13, 14,
    2,  9, 15, 16, 17, 18, 19, 20,
    3, 10, 16, 21, 22, 23, 24, 25,
    4, 11, 17, 22, 26, 27, 28, 29,
    5, 12, 18, 23, 27, 30, 31, 32,
    6, 13, 19, 24, 28, 31, 33, 34,
    7, 14, 20, 25, 29, 32, 34, 35};
// clang-format on

namespace {

constexpr int PAWN_TYPE = 6;

int file_of(int x) { return x & 7; }
int rank_of(int x) { return x >> 3; }
int reflect_diagonal(int x) { return file_of(x) * 8 + rank_of(x); }
int type_of(int code) { return code > 6 ? code - 6 : code; }
bool is_black(int code) { return code > 6; }
bool is_pawn(int code) { return type_of(code) == PAWN_TYPE; }

int king_distance(int a, int b)
{
    return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}

// The position being normalised: pieces in their final order.
struct Work {
    int side, wk, bk;
    int code[3];
    int sq[3];
    int n;  // pieces besides the kings
};

// White becomes Black and Black White: the board turns over and the side to move changes.
void exchange_colours(Work& w)
{
    w.side ^= 1;
    int old_wk = w.wk;
    w.wk = w.bk ^ 56;
    w.bk = old_wk ^ 56;
    for (int i = 0; i < w.n; i++) {
        w.sq[i] ^= 56;
        w.code[i] = is_black(w.code[i]) ? w.code[i] - 6 : w.code[i] + 6;
    }
}

void order_four_men(Work& w)
{
    // The first pass sorts by code and the second by type only, so the stronger type leads and, of
    // two equal types, the white man keeps first place. Example: white rook 3 and black queen 8
    // become queen, rook; the queen is black, so the colours are exchanged to queen 2 and rook 9.
    if (w.code[0] > w.code[1]) {
        std::swap(w.code[0], w.code[1]);
        std::swap(w.sq[0], w.sq[1]);
    }
    if (type_of(w.code[1]) < type_of(w.code[0])) {
        std::swap(w.code[0], w.code[1]);
        std::swap(w.sq[0], w.sq[1]);
    }
    if (is_black(w.code[0])) exchange_colours(w);
}

// Three compare-exchange steps; their order decides which of identical men comes first.
void order_five_men(Work& w)
{
    // This is a three-step sorting network on the codes that leaves lo the smallest. On ties the
    // earlier index stays first in the first two steps, and the last step puts M before x.
    int m = 0, M = 1;
    if (w.code[0] > w.code[1]) std::swap(m, M);
    int lo = m, x = 2;
    if (w.code[m] > w.code[2]) std::swap(lo, x);
    int mid = x, hi = M;
    if (!(w.code[x] < w.code[M])) std::swap(mid, hi);

    // Black men sort last. All black, or one white against two black: Black becomes the
    // stronger side; in the second case the lone man (now black) goes last.
    int order[3] = {lo, mid, hi};
    // Example: white knight 5, black queen 8 and black rook 9 sort as 5, 8, 9. They are taken as
    // 8, 9, 5, and the exchange turns them into queen 2, rook 3 and black knight 11.
    if (!is_black(w.code[lo]) && is_black(w.code[mid])) {
        order[0] = mid, order[1] = hi, order[2] = lo;
    }
    bool exchange = is_black(w.code[mid]);
    int code[3], sq[3];
    for (int i = 0; i < 3; i++) code[i] = w.code[order[i]], sq[i] = w.sq[order[i]];
    std::copy(code, code + 3, w.code);
    std::copy(sq, sq + 3, w.sq);
    if (exchange) exchange_colours(w);
}

// A lead pawn on ranks 2..7 and files a..d gives 0..23; for example c4 (26) gives 4 * 2 + 2 = 10.
// fold_board has already mirrored pawns on files e..h.
int lead(int x) { return 4 * (rank_of(x) - 1) + file_of(x); }
// x - 8 maps ranks 2..7 onto 0..47. Skipping the first pawn's square leaves 0..46, and pawn3 skips
// both earlier pawns for 0..45.
int pawn2(int x, int p) { return x - 8 - (p < x); }
int pawn3(int x, int p, int q) { return x - 8 - (p < x) - (q < x); }

// Squares of the pieces in the king pair's index, skipping the kings' squares.
struct Free {
    int wk, bk;
    // Subtracting the king squares below x gives 0..61. The longer forms also skip the squares of
    // earlier pieces, giving 0..60 and 0..59.
    int operator()(int x) const { return x - (wk < x) - (bk < x); }
    int operator()(int x, int y) const { return (*this)(x) - (y < x); }
    int operator()(int x, int y, int z) const { return (*this)(x) - (y < x) - (z < x); }
};

// Applies the board symmetry and returns the king pair's number (KP or KN).
uint32_t fold_board(Work& w)
{
    // The lead pawn is the first pawn of either colour in the normalised order. Only its file
    // decides the mirror; with pawns the kings keep their orientation, and K is 0..3611.
    int lead_pawn = -1;
    for (int i = 0; i < w.n && lead_pawn < 0; i++)
        if (is_pawn(w.code[i])) lead_pawn = i;
    if (lead_pawn >= 0) {
        if (file_of(w.sq[lead_pawn]) > 3) {
            w.wk ^= 7, w.bk ^= 7;
            for (int i = 0; i < w.n; i++) w.sq[i] ^= 7;
        }
        return KK_WP_index[w.wk * 64 + w.bk];
    }
    // Without pawns every man takes the king pair's symmetry, so the white king lands on the
    // triangle a1-d1-d4 and K is 0..461.
    int r = rotation[w.wk * 64 + w.bk];
    w.wk = transform_square(w.wk, r);
    w.bk = transform_square(w.bk, r);
    for (int i = 0; i < w.n; i++) w.sq[i] = transform_square(w.sq[i], r);
    return KK_index[w.wk * 64 + w.bk];
}

uint32_t index_three(const Work& w, uint32_t K)
{
    Free free{w.wk, w.bk};
    if (is_pawn(w.code[0])) return K * 24 + lead(w.sq[0]);
    return K * 62 + free(w.sq[0]);
}

uint32_t index_four(const Work& w, uint32_t K)
{
    Free free{w.wk, w.bk};
    int A = w.sq[0], B = w.sq[1];
    // 1128 = 24 * 47 and 1488 = 24 * 62 count the lead slot and the squares left for the other
    // man. 3782 = 62 * 61 covers two men that are not pawns.
    if (is_pawn(w.code[0])) return K * 1128 + lead(A) * 47 + pawn2(B, A);
    if (is_pawn(w.code[1])) return K * 1488 + lead(B) * 62 + free(A);
    return K * 3782 + free(A) * 61 + free(B, A);
}

uint32_t index_five(const Work& w, uint32_t K)
{
    Free free{w.wk, w.bk};
    int F = w.sq[0], S = w.sq[1], T = w.sq[2];
    bool pf = is_pawn(w.code[0]), ps = is_pawn(w.code[1]), pt = is_pawn(w.code[2]);
    // 2162 = 47 * 46, 2914 = 47 * 62, 3782 = 62 * 61 and 3660 = 61 * 60. The K multipliers are
    // these products times 24 where a pawn leads.
    if (pf && ps && pt) return K * 51888 + lead(F) * 2162 + pawn2(S, F) * 46 + pawn3(T, F, S);
    if (pf && ps) return K * 69936 + lead(F) * 2914 + pawn2(S, F) * 62 + free(T);
    if (ps && pt) return K * 69936 + lead(S) * 2914 + pawn2(T, S) * 62 + free(F);
    // Here S is the only pawn and leads; F and T take free squares, T skipping F.
    if (ps) return K * 90768 + lead(S) * 3782 + free(F) * 61 + free(T, F);
    if (pt) return K * 90768 + lead(T) * 3782 + free(F) * 61 + free(S, F);
    return K * 226920 + free(F) * 3660 + free(S, F) * 60 + free(T, F, S);
}

}  // namespace

int transform_square(int x, int r)
{
    if (r & MIRROR_FILES) x ^= 7;
    if (r & MIRROR_RANKS) x ^= 56;
    if (r & MIRROR_DIAG) x = reflect_diagonal(x);
    return x;
}

void init_indices()
{
    std::fill(KK_index, KK_index + 4096, -2);
    std::fill(KK_WP_index, KK_WP_index + 4096, -2);
    std::fill(rotation, rotation + 4096, 0);
    // The 640 keys are refilled on each call, so a repeated call hands out the same numbers.
    static int key_number[10 * 64];
    std::fill(key_number, key_number + 10 * 64, -2);

    int next = 0;
    for (int W = 0; W < 64; W++) {
        for (int B = 0; B < 64; B++) {
            if (king_distance(W, B) <= 1) continue;
            int w = W, b = B, r = 0;
            // Example: W = h8 (63), B = a1 (0). The file mirror gives w 56, b 7, r 1; the rank
            // mirror gives w 0, b 63, r 3. b needs no reflection, so key = 0 * 64 + K1_TR[63] =
            // 35.
            if (file_of(w) > 3) w ^= 7, b ^= 7, r = MIRROR_FILES;
            if (rank_of(w) > 3) w ^= 56, b ^= 56, r |= MIRROR_RANKS;
            if (file_of(w) < rank_of(w)) {
                w = reflect_diagonal(w), b = reflect_diagonal(b);
                r ^= MIRROR_DIAG;
            }
            int key;
            // On the a1-h8 diagonal the reflection leaves the white king fixed, so it is spent on
            // the black king, which K1_TR then numbers 0..35. Off the diagonal b stays a raw
            // square.
            if (file_of(w) == rank_of(w)) {
                if (rank_of(b) > file_of(b)) b = reflect_diagonal(b), r ^= MIRROR_DIAG;
                key = K_TR[w] * 64 + K1_TR[b];
            } else {
                key = K_TR[w] * 64 + b;
            }
            // Numbers follow the order in which keys first appear while scanning W, then B, and
            // 462 distinct keys occur.
            if (key_number[key] < 0) key_number[key] = next++;
            KK_index[W * 64 + B] = key_number[key];
            rotation[W * 64 + B] = r;
        }
    }

    // Pawn tables use only the file mirror, which the pawn decides, so each non-adjacent pair gets
    // its own number, 3612 in all.
    int pair = 0;
    for (int w = 0; w < 64; w++)
        for (int b = 0; b < 64; b++)
            if (king_distance(w, b) > 1) KK_WP_index[w * 64 + b] = pair++;
}

POSITION_INDEX get_index(int side, int wk, int bk, const int piece[3], const int square[3])
{
    Work w{side, wk, bk, {0, 0, 0}, {0, 0, 0}, 0};
    // Packing stops at the first code 0, and pieces after it are ignored.
    while (w.n < 3 && piece[w.n] != 0) {
        w.code[w.n] = piece[w.n];
        w.sq[w.n] = square[w.n];
        w.n++;
    }
    if (w.n == 0) return {0, 0, 0};

    if (w.n == 1) {
        if (is_black(w.code[0])) exchange_colours(w);
    } else if (w.n == 2) {
        order_four_men(w);
    } else {
        order_five_men(w);
    }

    uint32_t K = fold_board(w);
    switch (w.n) {
    case 1:
        // Records are base-14 digits of the side to move and the codes after normalisation, so an
        // exchange changes both the side and the codes.
        return {3, w.side * 14 + w.code[0], index_three(w, K)};
    case 2:
        return {4, w.side * 196 + w.code[0] * 14 + w.code[1], index_four(w, K)};
    default:
        return {5, w.side * 2744 + w.code[0] * 196 + w.code[1] * 14 + w.code[2],
                index_five(w, K)};
    }
}

uint32_t table_positions(int p1, int p2, int p3)
{
    const int codes[3] = {p1, p2, p3};
    int n = 0, pawns = 0;
    for (int c : codes) {
        if (c == 0) break;
        n++;
        pawns += is_pawn(c);
    }
    // The counts mirror the index formulas: 462 pawnless king pairs times the free-square counts,
    // or 3612 pawn king pairs times 24 lead slots times the rest. Only the number of pawns picks
    // the layout.
    const uint32_t kn = 462, kp = 3612 * 24;
    switch (n) {
    case 1:
        return pawns ? kp : kn * 62;
    case 2:
        return pawns == 0 ? kn * 62 * 61 : pawns == 1 ? kp * 62 : kp * 47;
    case 3:
        if (pawns == 0) return kn * 62 * 61 * 60;
        if (pawns == 1) return kp * 62 * 61;
        if (pawns == 2) return kp * 47 * 62;
        return kp * 47 * 46;
    default:
        return 0;
    }
}

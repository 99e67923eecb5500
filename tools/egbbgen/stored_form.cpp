// Positions of a table in the stored form: the position each index names, and the index
// of a position already in that form.
#include "stored_form.h"

#include "egbb/indexing.h"

#include <algorithm>

namespace egbbgen {

namespace {

// Filled only for pairs whose rotation is 0, so decoding yields canonical kings.
int kn_pair[462][2];   // king squares of each pawnless king-pair number (canonical form)
int kp_pair[3612][2];  // king squares of each king-pair number with pawns

// Inverse of the lead formula in stored_index: 24 squares, rows 1 to 6 of the first four files; v
// = 5 gives (1 + 1) * 8 + 1 = 17.
int lead_square(int v) { return (v / 4 + 1) * 8 + v % 4; }

// The square whose number is v once the listed squares below it are skipped.
int skip_inverse(int v, int a, int b, int c = 64, int d = 64)
{
    auto order = [](int& x, int& y) {
        int low = std::min(x, y);
        y = std::max(x, y), x = low;
    };
    // A sorting network: the skipped squares must ascend so each step sees the value earlier skips
    // already raised. The default 64 lies above every square and is never skipped.
    order(a, b), order(c, d), order(a, c), order(b, d), order(b, c);
    // Example: v = 5 skipping 3 and 6 becomes 6, then 7, the sixth square left after 0, 1, 2, 4
    // and 5.
    v += a <= v;
    v += b <= v;
    v += c <= v;
    v += d <= v;
    return v;
}

// v + 8 starts past row 0, then the lead pawn's square is skipped: 47 values.
int pawn2_inverse(int v, int p) { return skip_inverse(v + 8, p, 64); }

// Two pawns skipped, hence 46 values.
int pawn3_inverse(int v, int p, int q) { return skip_inverse(v + 8, p, q); }

}  // namespace

IndexLayout::IndexLayout(const Material& m) : n(m.n)
{
    // Bit k marks a pawn in slot k; stored_index switches on n * 8 plus this mask.
    for (int k = 0; k < m.n; k++)
        if (type_of(m.code[k]) == PAWN) pawns |= 1 << k;
}

void init_stored_form()
{
    // Inverts the indexing's king-pair tables, so init_indices must run first, as init_generator
    // orders.
    for (int w = 0; w < 64; w++) {
        for (int b = 0; b < 64; b++) {
            int kn = KK_index[w * 64 + b], kp = KK_WP_index[w * 64 + b];
            if (kn >= 0 && rotation[w * 64 + b] == 0) kn_pair[kn][0] = w, kn_pair[kn][1] = b;
            if (kp >= 0) kp_pair[kp][0] = w, kp_pair[kp][1] = b;
        }
    }
}

bool decode_index(const Material& m, uint32_t i, int side, Pos& p)
{
    const bool pawns = m.pawns() > 0;
    p.side = side;
    p.n = m.n;
    std::copy(m.code, m.code + 3, p.code);
    int* s = p.sq;
    int K;
    auto kings = [&](int k) {
        const int* pair = pawns ? kp_pair[k] : kn_pair[k];
        p.king[0] = pair[0], p.king[1] = pair[1];
    };
    auto free = [&](int v, int c = 64, int d = 64) { return skip_inverse(v, p.king[0], p.king[1], c, d); };
    bool p0 = type_of(m.code[0]) == PAWN, p1 = m.n > 1 && type_of(m.code[1]) == PAWN;
    bool p2 = m.n > 2 && type_of(m.code[2]) == PAWN;
    uint32_t r;
    // Each branch splits i into the king-pair number and a remainder by the count a pair holds; i
    // = 100 with one piece gives K = 1 and free square 38.
    if (m.n == 1) {
        if (p0) {
            K = i / 24, kings(K), s[0] = lead_square(i % 24);
        } else {
            K = i / 62, kings(K), s[0] = free(i % 62);
        }
    } else if (m.n == 2) {
        if (p0) {
            // 1128 = 24 * 47: the lead pawn, then the second pawn.
            K = i / 1128, r = i % 1128, kings(K);
            s[0] = lead_square(r / 47), s[1] = pawn2_inverse(r % 47, s[0]);
        } else if (p1) {
            K = i / 1488, r = i % 1488, kings(K);
            // The pawn leads; the piece takes any of 62 squares besides the kings, the pawn's
            // included.
            s[1] = lead_square(r / 62), s[0] = free(r % 62);
        } else {
            K = i / 3782, r = i % 3782, kings(K);
            s[0] = free(r / 61), s[1] = free(r % 61, s[0]);
        }
    } else if (p0 && p1 && p2) {
        // 51888 = 24 * 47 * 46.
        K = i / 51888, r = i % 51888, kings(K);
        s[0] = lead_square(r / 2162), r %= 2162;
        s[1] = pawn2_inverse(r / 46, s[0]), s[2] = pawn3_inverse(r % 46, s[0], s[1]);
    } else if (p0 && p1) {
        // 2914 = 47 * 62: two pawns, then a piece anywhere but the kings.
        K = i / 69936, r = i % 69936, kings(K);
        s[0] = lead_square(r / 2914), r %= 2914;
        s[1] = pawn2_inverse(r / 62, s[0]), s[2] = free(r % 62);
    } else if (p1 && p2) {
        K = i / 69936, r = i % 69936, kings(K);
        s[1] = lead_square(r / 2914), r %= 2914;
        s[2] = pawn2_inverse(r / 62, s[1]), s[0] = free(r % 62);
    } else if (p1 || p2) {
        // One pawn, in slot 1 or 2, leads; the two pieces share the 62 * 61 placements left after
        // the kings.
        int lead = p1 ? 1 : 2, other = p1 ? 2 : 1;
        K = i / 90768, r = i % 90768, kings(K);
        s[lead] = lead_square(r / 3782), r %= 3782;
        s[0] = free(r / 61), s[other] = free(r % 61, s[0]);
    } else {
        // 226920 = 62 * 61 * 60, and 3660 = 61 * 60.
        K = i / 226920, r = i % 226920, kings(K);
        s[0] = free(r / 3660), r %= 3660;
        s[1] = free(r / 60, s[0]), s[2] = free(r % 60, s[0], s[1]);
    }
    // Men sharing a square, or the side not to move in check: no such position.
    uint64_t seen = bit(p.king[0]) | bit(p.king[1]);
    // free() avoids only the kings and the men passed to it, so a piece can land on a pawn's
    // square.
    for (int k = 0; k < m.n; k++) {
        if (seen & bit(s[k])) return false;
        seen |= bit(s[k]);
    }
    return !opponent_in_check(p);
}

// The index of a position already in the stored form (no symmetry, order kept): the
// formulas of the indexing without the normalisation.
uint32_t stored_index(const IndexLayout& layout, const Pos& p)
{
    const int* s = p.sq;
    // Inverse of skip_inverse over the kings: x = 12 with kings on 3 and 10 gives 10.
    auto free = [&](int x) { return x - (p.king[0] < x) - (p.king[1] < x); };
    // Inverse of lead_square: 17 gives 5.
    auto lead = [](int x) { return 4 * (x / 8 - 1) + x % 8; };
    int pair = p.king[0] * 64 + p.king[1];
    uint32_t K = layout.pawns ? KK_WP_index[pair] : KK_index[pair];
    // krpkr, coded rook, pawn, rook, has its pawn in slot 1 and takes case 24 + 2.
    switch (layout.n * 8 + layout.pawns) {
    case 8:
        return K * 62 + free(s[0]);
    case 8 + 1:
        return K * 24 + lead(s[0]);
    case 16:
        // Subtracting one when s[0] lies below s[1] mirrors the skip of s[0] in decode_index.
        return K * 3782 + free(s[0]) * 61 + free(s[1]) - (s[0] < s[1]);
    case 16 + 1:
    case 16 + 3:
        return K * 1128 + lead(s[0]) * 47 + s[1] - 8 - (s[0] < s[1]);
    case 16 + 2:
        return K * 1488 + lead(s[1]) * 62 + free(s[0]);
    case 24:
    case 24 + 1:
    case 24 + 5:
        return K * 226920 + free(s[0]) * 3660 + (free(s[1]) - (s[0] < s[1])) * 60 + free(s[2]) -
               (s[0] < s[2]) - (s[1] < s[2]);
    case 24 + 7:
        return K * 51888 + lead(s[0]) * 2162 + (s[1] - 8 - (s[0] < s[1])) * 46 + s[2] - 8 - (s[0] < s[2]) -
               (s[1] < s[2]);
    case 24 + 3:
        return K * 69936 + lead(s[0]) * 2914 + (s[1] - 8 - (s[0] < s[1])) * 62 + free(s[2]);
    case 24 + 6:
        return K * 69936 + lead(s[1]) * 2914 + (s[2] - 8 - (s[1] < s[2])) * 62 + free(s[0]);
    case 24 + 2:
        return K * 90768 + lead(s[1]) * 3782 + free(s[0]) * 61 + free(s[2]) - (s[0] < s[2]);
    default:  // 24 + 4: a pawn in the last slot only
        return K * 90768 + lead(s[2]) * 3782 + free(s[0]) * 61 + free(s[1]) - (s[0] < s[1]);
    }
}

}  // namespace egbbgen

// The bitbase interface: loading every table of a folder, probing a position and turning
// its exact result into a score, and moving a table between disk and memory.
#include "egbb/egbbdll.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "egbb/indexing.h"
#include "egbb/searcher.h"
#include "egbb/tables.h"

EGBB egbb3piece[28];
EGBB egbb4piece[392];
EGBB egbb5piece[5488];
EGBB_FOUND egbb_found;

namespace {

// The probe's answer when no table answers or the position is no legal one.
constexpr int PROBE_NO_INFO = 99999;

// King placement by square, a1 first: higher in the centre.
constexpr int king_pcsq[64] = {
    -3, -2, -1, 0, 0, -1, -2, -3,  //
    -2, -1, 0,  1, 1, 0,  -1, -2,  //
    -1, 0,  1,  2, 2, 1,  0,  -1,  //
    0,  1,  2,  3, 3, 2,  1,  0,   //
    0,  1,  2,  3, 3, 2,  1,  0,   //
    -1, 0,  1,  2, 2, 1,  0,  -1,  //
    -2, -1, 0,  1, 1, 0,  -1, -2,  //
    -3, -2, -1, 0, 0, -1, -2, -3,
};

// 7 on the a1-h8 diagonal, one less per file away from it: the corners where a bishop of
// the dark squares mates.
constexpr int kbnk_pcsq(int sq)
{
    return 7 - std::abs((sq & 7) - (sq >> 3));
}

int distance(int a, int b)
{
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

bool is_piece(int code)
{
    return (code >= 2 && code <= 6) || (code >= 8 && code <= 12);
}

// The record of load_egbb_into_ram and unload_egbb_from_ram; null for codes no file has.
EGBB* named_record(int side, int p1, int p2, int p3)
{
    if ((side != 0 && side != 1) || p1 < 0 || p1 > 13 || p2 < 0 || p2 > 13 || p3 < 0 || p3 > 13)
        return nullptr;
    if (p3) return &egbb5piece[side * 2744 + p1 * 196 + p2 * 14 + p3];
    if (p2) return &egbb4piece[side * 196 + p1 * 14 + p2];
    return &egbb3piece[side * 14 + p1];
}

// Load state of the three- and four-man tables and of the five-man tables by option.
int small_state(int option)
{
    return option >= 1 && option <= 3 ? EGBB_IN_MEMORY : EGBB_ON_DISK;
}
int large_state(int option)
{
    return option == 3 ? EGBB_IN_MEMORY : EGBB_ON_DISK;
}

// A probe's position is one the tables can answer: codes and squares in range, no two men
// on one square, kings apart, no pawn on the first or last rank.
bool valid_probe(int player, int w_king, int b_king, const int piece[3], const int square[3])
{
    if (player != 0 && player != 1) return false;
    if (w_king < 0 || w_king > 63 || b_king < 0 || b_king > 63) return false;
    if (distance(w_king, b_king) <= 1) return false;
    unsigned long long seen = (1ull << w_king) | (1ull << b_king);
    for (int i = 0; i < 3 && piece[i]; ++i) {
        if (!is_piece(piece[i]) || square[i] < 0 || square[i] > 63) return false;
        if (seen & (1ull << square[i])) return false;
        seen |= 1ull << square[i];
        if ((piece[i] == 6 || piece[i] == 12) && (square[i] < 8 || square[i] >= 56)) return false;
    }
    return true;
}

// True when a man of the side to move attacks the other king: no position, since the other
// side has just moved. Squares 0..63, worked on in 0x88.
bool gives_check(int player, int w_king, int b_king, const int piece[3], const int square[3])
{
    auto sq88 = [](int sq) { return (sq >> 3) * 16 + (sq & 7); };
    int men[5] = {sq88(w_king), sq88(b_king)}, n = 2;
    for (int i = 0; i < 3 && piece[i]; ++i) men[n++] = sq88(square[i]);
    auto occupied = [&](int s) {
        for (int i = 0; i < n; ++i)
            if (men[i] == s) return true;
        return false;
    };
    const int target = men[player ^ 1];
    if (sqatt[target - men[player]].flags & 1) return true;
    static constexpr int flag_of_type[7] = {0, 1, 2, 4, 8, 16, 0};  // queen, rook, bishop, knight
    for (int i = 0; i < 3 && piece[i]; ++i) {
        if (col_tab[piece[i]] != player) continue;
        const int from = men[2 + i], type = pic_tab[piece[i]];
        const SQATT& a = sqatt[target - from];
        if (type == 6) {
            if (a.flags & (player == 0 ? 32 : 64)) return true;
            continue;
        }
        if (!(a.flags & flag_of_type[type])) continue;
        if (type == 5) return true;
        int s = from + a.step;
        while (s != target && !occupied(s)) s += a.step;
        if (s == target) return true;
    }
    return false;
}

// The score of a won (r = 1) or lost (r = -1) position for the side to move: the nearer the
// win, the more material and the better the kings stand, the higher.
int win_score(int r, int player, int w_king, int b_king, const int piece[3], const int square[3])
{
    int n = 2, M = 0;
    for (int i = 0; i < 3; ++i) {
        if (!piece[i]) continue;
        ++n;
        M += piece_cv[piece[i]];
    }
    if (player == 1) M = -M;
    const int kd = distance(w_king, b_king);
    const int O = player == 0 ? w_king : b_king, X = player == 0 ? b_king : w_king;

    int K;
    const int t0 = pic_tab[piece[0]], t1 = pic_tab[piece[1]];
    const bool bishop_knight = piece[1] && !piece[2] && col_tab[piece[0]] == col_tab[piece[1]] &&
                               ((t0 == 4 && t1 == 5) || (t0 == 5 && t1 == 4));
    if (bishop_knight) {
        const int B = pic_tab[piece[0]] == 4 ? square[0] : square[1];
        int S = col_tab[piece[0]] == 0 ? w_king : b_king;
        int W = col_tab[piece[0]] == 0 ? b_king : w_king;
        if ((((B & 7) + (B >> 3)) & 1) == 0) {
            S ^= 7;
            W ^= 7;
        }
        K = r == 1 ? king_pcsq[S] - kbnk_pcsq(W) : kbnk_pcsq(W) - king_pcsq[S];
    } else {
        K = r == 1 ? king_pcsq[O] - 2 * king_pcsq[X] : 2 * king_pcsq[O] - king_pcsq[X];
    }

    int P = 0;
    if (piece[2]) {
        for (int i = 0; i < 3; ++i)
            if (pic_tab[piece[i]] == 6) P += 2 * distance(square[i], O) - distance(square[i], X);
    }
    if (r == 1) return 6000 - 200 * n + 50 * M + 5 * K - 2 * kd - 7 * P;
    return -6000 + 200 * n + 50 * M + 5 * K + 2 * kd - 7 * P;
}

// Adds the files of one material to what the load found.
void count_found(int men, int files)
{
    egbb_found.files[men] += files;
    if (files) ++egbb_found.tables[men];
}

// The line after the loader's last: how many tables the folder gave, or why it gave none.
void print_found(const char* folder)
{
    const char* shown = *folder ? folder : "./";
    const int total = egbb_found.tables[3] + egbb_found.tables[4] + egbb_found.tables[5];
    if (!egbb_found.folder_exists)
        printf("Warning: the bitbase folder %s does not exist; no table loaded\n", shown);
    else if (total == 0)
        printf("Warning: no bitbase table (*.w.cmp, *.b.cmp) in %s\n", shown);
    else {
        const int files = egbb_found.files[3] + egbb_found.files[4] + egbb_found.files[5];
        printf("Bitbase tables found in %s: %d three-man, %d four-man, %d five-man (%d file%s)\n", shown,
               egbb_found.tables[3], egbb_found.tables[4], egbb_found.tables[5], files, files == 1 ? "" : "s");
    }
}

void load_egbb_xxx(const char* path, int cache_size, int load_options)
{
    printf("ZovuDezod 3.1 by Oren Tallis\n");
    fflush(stdout);
    init_sqatt();
    init_indices();
    LRU_CACHE::alloc(uint32_t(cache_size));
    searcher_lock = 0;
    printf("Loading egbbs....");
    fflush(stdout);

    // File names are the folder followed directly by the name: give it its separator.
    char folder[256];
    const size_t n = strlen(path);
    snprintf(folder, sizeof folder, "%s%s", path, n && path[n - 1] != '/' && path[n - 1] != '\\' ? "/" : "");

    egbb_found = EGBB_FOUND{};
    std::error_code error;
    egbb_found.folder_exists = std::filesystem::is_directory(*folder ? folder : ".", error);
    const int small = small_state(load_options), large = large_state(load_options);
    for (int p1 = 2; p1 <= 6; ++p1) count_found(3, open_egbb(folder, small, p1, 0, 0));
    for (int p1 = 2; p1 <= 6; ++p1)
        for (int p2 = p1; p2 <= 6; ++p2) count_found(4, open_egbb(folder, small, p1, p2, 0));
    for (int p1 = 2; p1 <= 6; ++p1)
        for (int p2 = pic_tab[p1] + 6; p2 <= 12; ++p2) count_found(4, open_egbb(folder, small, p1, p2, 0));
    for (int p1 = 2; p1 <= 6; ++p1)
        for (int p2 = p1; p2 <= 6; ++p2)
            for (int p3 = p2; p3 <= 6; ++p3) count_found(5, open_egbb(folder, large, p1, p2, p3));
    for (int p1 = 2; p1 <= 6; ++p1)
        for (int p2 = p1; p2 <= 6; ++p2)
            for (int p3 = 8; p3 <= 12; ++p3) count_found(5, open_egbb(folder, large, p1, p2, p3));

    printf("\rEgbbs loaded !      \n");
    print_found(folder);
    fflush(stdout);
}

int probe_egbb_xxx(int player, int w_king, int b_king, int piece1, int square1, int piece2,
                   int square2, int piece3, int square3)
{
    // Pieces packed from the first; an absent one has no square.
    int piece[3] = {0, 0, 0}, square[3] = {-1, -1, -1}, n = 0;
    const int given[3][2] = {{piece1, square1}, {piece2, square2}, {piece3, square3}};
    for (const auto& g : given) {
        if (!g[0]) continue;
        piece[n] = g[0];
        square[n++] = g[1];
    }
    if (!valid_probe(player, w_king, b_king, piece, square)) return PROBE_NO_INFO;
    if (!n) return 0;
    if (gives_check(player, w_king, b_king, piece, square)) return PROBE_NO_INFO;

    SEARCHER* s = acquire_searcher();
    const int r = s->get_score(-1, 1, player, w_king, b_king, piece[0], square[0], piece[1],
                               square[1], piece[2], square[2]);
    release_searcher(s);

    if (r == EGBB_NO_INFO) return PROBE_NO_INFO;
    if (r == 0) return 0;
    return win_score(r, player, w_king, b_king, piece, square);
}

}  // namespace

EGBB* egbb_record(int men, int record)
{
    switch (men) {
    case 3: return record >= 0 && record < 28 ? &egbb3piece[record] : nullptr;
    case 4: return record >= 0 && record < 392 ? &egbb4piece[record] : nullptr;
    case 5: return record >= 0 && record < 5488 ? &egbb5piece[record] : nullptr;
    default: return nullptr;
    }
}

int open_egbb(const char* path, int state, int p1, int p2, int p3)
{
    EGBB* record[2];
    bool opened[2];
    const uint32_t positions = table_positions(p1, p2, p3);
    for (int side = 0; side < 2; ++side) {
        // k p1 [p2] k [p3] when the last piece is black, k p1 [p2 [p3]] k otherwise.
        char name[300], pieces[8];
        int n = 0;
        pieces[n++] = 'k';
        pieces[n++] = piece_name[p1];
        if (p2 && (p3 || col_tab[p2] == 0)) pieces[n++] = piece_name[p2];
        if (p3 && col_tab[p3] == 0) pieces[n++] = piece_name[p3];
        pieces[n++] = 'k';
        if (p2 && !p3 && col_tab[p2] == 1) pieces[n++] = piece_name[p2];
        if (p3 && col_tab[p3] == 1) pieces[n++] = piece_name[p3];
        pieces[n] = 0;
        const int w = snprintf(name, sizeof name, "%s%s.%c.cmp", path, pieces, side ? 'b' : 'w');
        record[side] = p3 ? &egbb5piece[side * 2744 + p1 * 196 + p2 * 14 + p3]
                     : p2 ? &egbb4piece[side * 196 + p1 * 14 + p2]
                          : &egbb3piece[side * 14 + p1];
        record[side]->use_search = false;
        opened[side] = w > 0 && w < 256 && record[side]->open(name, state, (positions + 3) / 4);
    }
    if (opened[0] != opened[1]) record[opened[0] ? 1 : 0]->use_search = true;
    return int(opened[0]) + int(opened[1]);
}

bool egbb_locate(int side, int w_king, int b_king, int piece1, int square1, int piece2,
                 int square2, int piece3, int square3, EGBB*& table, uint32_t& index)
{
    const int piece[3] = {piece1, piece2, piece3}, square[3] = {square1, square2, square3};
    const POSITION_INDEX p = get_index(side, w_king, b_king, piece, square);
    table = egbb_record(p.men, p.record);
    index = p.index;
    return table != nullptr;
}

void load_egbb(const char* path)
{
    load_egbb_xxx(path, 4194304, 1);
}

void load_egbb_5men(const char* path, int cache_size, int load_options)
{
    load_egbb_xxx(path, cache_size, load_options);
}

void load_egbb_into_ram(int side, int piece1, int piece2, int piece3)
{
    if (EGBB* e = named_record(side, piece1, piece2, piece3)) e->load_into_ram();
}

int probe_egbb(int player, int w_king, int b_king, int piece1, int square1, int piece2,
               int square2)
{
    return probe_egbb_xxx(player, w_king, b_king, piece1, square1, piece2, square2, 0, 0);
}

int probe_egbb_5men(int player, int w_king, int b_king, int piece1, int square1, int piece2,
                    int square2, int piece3, int square3)
{
    return probe_egbb_xxx(player, w_king, b_king, piece1, square1, piece2, square2, piece3,
                          square3);
}

void unload_egbb_from_ram(int side, int piece1, int piece2, int piece3)
{
    if (EGBB* e = named_record(side, piece1, piece2, piece3)) e->unload_from_ram();
}

// Position keys. `hashcode` (64 bits, for the transposition table) comes from a fixed
// table of well-mixed constants, made at compile time from a fixed seed, and is kept
// incrementally by `makemove`. `hash` (32 bits, for the learning file) is computed on
// demand from keys drawn at start-up from the C library's generator after srand(0), so
// that learning files keep their meaning from one run to the next.
//
// The slots of `hash_code` are named in position.h.
#include <cstdlib>

#include "position/position.h"

namespace {

constexpr std::array<uint64_t, 1024> make_hash_code()
{
    std::array<uint64_t, 1024> t{};
    uint64_t s = 0x6f7672612d6b6579ULL;  // fixed seed
    for (auto& v : t) {                  // splitmix64
        s += 0x9E3779B97F4A7C15ULL;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        v = z ^ (z >> 31);
    }
    return t;
}

}  // namespace

constexpr std::array<uint64_t, 1024> hash_code = make_hash_code();

uint32_t hash_piece[2][6][64];
uint32_t hash_side;
uint32_t hash_nullmove;
uint32_t hash_ep[64];

void ComputeHashCode()
{
    uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (color[sq] != EMPTY) key ^= piece_key(sq, color[sq], piece[sq]);
    if (side == DARK) key ^= hash_code[SIDE_KEY];
    key ^= castle_key(castle);
    hashcode = key;
}

uint32_t hash_rand()
{
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i) r ^= (uint32_t)rand() << i;
    return r;
}

void init_hash()
{
    srand(0);
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 6; ++p)
            for (int sq = 0; sq < 64; ++sq) hash_piece[c][p][sq] = hash_rand();
    hash_side = hash_rand();
    hash_nullmove = hash_rand();
    for (int sq = 0; sq < 64; ++sq) hash_ep[sq] = hash_rand();
}

void set_hash()
{
    uint32_t h = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (color[sq] != EMPTY) h ^= hash_piece[color[sq]][piece[sq]][sq];
    if (side == DARK) h ^= hash_side;
    if (ep != -1) h ^= hash_ep[ep];
    hash = h;
}

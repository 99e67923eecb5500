// The transposition table and the pawn hash table: direct-mapped, one 16-byte entry per
// slot, indexed by key modulo the number of entries. A table whose allocation failed
// stays null: probes then miss and stores are refused.
#pragma once

#include <cstdint>

#include "position/position.h"

// Bound types of a stored score, and the age of a slot.
enum { HASH_UPPER = 0, HASH_LOWER = 1, HASH_EXACT = 2 };
enum { SLOT_EMPTY = 0, SLOT_KEPT = 1, SLOT_CURRENT = 2 };

// A slot's age is kept as a stamp: the search that last wrote or found the entry. Each table
// knows the age of every stamp, so that emptying or demoting the current entries is one
// change of that table instead of a pass over the slots. Stamp 0 is always empty (a fresh
// table is zeroed) and 1 always kept; the searches take 2 to 255 in turn.
struct SlotAges {
    uint8_t status[256];  // SLOT_EMPTY, SLOT_KEPT or SLOT_CURRENT of each stamp
    uint8_t current;      // the stamp of the current search
};

#pragma pack(push, 1)
struct HashEntry {
    uint64_t key;    // full position key
    uint8_t type;    // HASH_UPPER, HASH_LOWER or HASH_EXACT
    int16_t score;   // as the search returned it, a mate counted from the storing node
    uint16_t move;   // hash_move_of: from << 8 | to, a promotion's piece on top; 0xFFFF none
    uint8_t depth;   // remaining depth in quarter plies (0 for quiescence)
    uint8_t stamp;   // its age (SLOT_EMPTY, SLOT_KEPT or SLOT_CURRENT) through SlotAges
    uint8_t spare;
};
struct HashPawnEntry {
    uint64_t key;    // pawn-and-king key
    int16_t score;   // cached pawn score
    uint8_t stamp;   // as in HashEntry
    uint8_t spare[5];
};
#pragma pack(pop)
static_assert(sizeof(HashEntry) == 16 && sizeof(HashPawnEntry) == 16);

extern HashEntry* HashTable;
extern uint32_t NUM_HASH_ENTRIES;
extern int mb_hash;
extern int hashing;
extern HashPawnEntry* HashPawnTable;
extern uint32_t NUM_HASH_PAWN_ENTRIES;
extern int kb_hash_pawn;
extern int hash_hit;         // transposition probes that found a usable entry

void HashInit();
void HashPawnInit();
HashEntry* HashFind(uint64_t key);
int HashInsert(uint64_t key, int16_t score, uint16_t move, uint8_t depth, uint8_t type);
HashPawnEntry* HashPawnFind(uint64_t key);
// Asks for the cache line of a key's pawn slot ahead of its HashPawnFind.
void HashPawnPrefetch(uint64_t key);
int HashPawnInsert(uint64_t key, int16_t score);
void HashReset();
void HashPawnReset();
void HashClear();
void HashPawnClear();
float HashUsed();
float HashPawnUsed();
// The age of a slot: SLOT_EMPTY, SLOT_KEPT (from an earlier search) or SLOT_CURRENT.
int HashSlotStatus(const HashEntry* e);
int HashPawnSlotStatus(const HashPawnEntry* e);

// Mate scores count plies from the root (a side mated at ply p scores p - 10000), so the
// table keeps them counted from the node that stores them, and gives them back counted from
// the root of the search that reads them: a mate found at one ply and read at another keeps
// its true distance. Any score beyond MATE_SCORE_BOUND is a mate within the ply limit.
constexpr int MATE_SCORE_BOUND = 10000 - MAX_PLY;
inline int score_to_table(int s, int node_ply)
{
    return s > MATE_SCORE_BOUND ? s + node_ply : s < -MATE_SCORE_BOUND ? s - node_ply : s;
}
inline int score_from_table(int s, int node_ply)
{
    return s > MATE_SCORE_BOUND ? s - node_ply : s < -MATE_SCORE_BOUND ? s + node_ply : s;
}

// Whether a found entry decides the node at the current ply for the window (alpha, beta),
// and with what score: a lower bound at or above beta, an upper bound at or below alpha, an
// exact score (cut to beta). Otherwise the entry only orders the moves.
inline bool hash_entry_decides(const HashEntry* h, int alpha, int beta, int* score)
{
    const int s = score_from_table(h->score, ply);
    switch (h->type) {
    case HASH_LOWER: *score = s; return s >= beta;
    case HASH_UPPER: *score = s; return s <= alpha;
    case HASH_EXACT: *score = s < beta ? s : beta; return true;
    default: return false;
    }
}

// Stores the result of the node at the current ply with the bound its window gives it: a
// lower bound at or above beta, an exact score inside the window, an upper bound at or below
// alpha; a mate score counted from this node. Nothing without a table.
inline void hash_store(int score, int alpha, int beta, int move, int depth)
{
    if (!hashing) return;
    const uint8_t type = score >= beta ? HASH_LOWER : score > alpha ? HASH_EXACT : HASH_UPPER;
    HashInsert(hashcode, (int16_t)score_to_table(score, ply), (uint16_t)move, (uint8_t)depth, type);
}

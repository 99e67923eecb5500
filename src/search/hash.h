// The transposition table and the pawn hash table: direct-mapped, one 16-byte entry per
// slot, indexed by key modulo the number of entries. A table whose allocation failed
// stays null: probes then miss and stores are refused.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct HashEntry {
    uint64_t key;    // full position key
    uint8_t type;    // 0 upper bound, 1 lower bound, 2 exact
    int16_t score;   // as the search returned it
    uint16_t move;   // from << 8 | to, 0xFFFF for none
    uint8_t depth;   // remaining depth in quarter plies (0 for quiescence)
    uint8_t status;  // 0 empty, 1 kept from an earlier search, 2 current
    uint8_t spare;
};
struct HashPawnEntry {
    uint64_t key;    // pawn-and-king key
    int16_t score;   // cached pawn score
    uint8_t status;  // as in HashEntry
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
int HashPawnInsert(uint64_t key, int16_t score);
void HashReset();
void HashPawnReset();
void HashClear();
void HashPawnClear();
float HashUsed();
float HashPawnUsed();

// Whether a found entry decides the node for the window (alpha, beta), and with what
// score: a lower bound at or above beta, an upper bound at or below alpha, an exact score
// (cut to beta). Otherwise the entry only orders the moves.
inline bool hash_entry_decides(const HashEntry* h, int alpha, int beta, int* score)
{
    const int s = h->score;
    switch (h->type) {
    case 1: *score = s; return s >= beta;
    case 0: *score = s; return s <= alpha;
    case 2: *score = s < beta ? s : beta; return true;
    default: return false;
    }
}

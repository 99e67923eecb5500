// The transposition table and the pawn hash table.
//
// Both are direct-mapped arrays of packed 16-byte entries living on the heap: the slot of
// a key is key mod the number of entries, one slot per key, no buckets. Entries age between
// searches: empty, kept from an earlier search (findable but always replaceable), or written
// or found in the current search. HashReset empties the current entries (a fresh search),
// HashClear demotes them to kept (a deeper iteration of the same search). Both change the
// age of the current stamp alone and give the next search a new one (SlotAges); only when
// the stamps run out does a pass over the table write every slot's age as stamp 0 or 1.
//
// Replacement: within the current search a transposition entry is depth-preferred (a
// deeper entry of another key is kept); across searches it is always replaced. The pawn
// table keeps a current entry of another key and replaces everything else.
#include "search/hash.h"

#include "search/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

HashEntry* HashTable = nullptr;
uint32_t NUM_HASH_ENTRIES = 0;
int mb_hash = 4;
int hashing = 1;
HashPawnEntry* HashPawnTable = nullptr;
uint32_t NUM_HASH_PAWN_ENTRIES = 0;
int kb_hash_pawn = 1024;
int hash_hit = 0;

namespace {

SlotAges hash_ages;
SlotAges pawn_ages;

constexpr uint8_t FIRST_SEARCH_STAMP = 2;

// The ages of a table whose slots are all zeroed (stamp 0, empty).
void start_ages(SlotAges& ages)
{
    for (int s = 0; s < 256; ++s) ages.status[s] = SLOT_EMPTY;
    ages.status[SLOT_KEPT] = SLOT_KEPT;
    ages.current = FIRST_SEARCH_STAMP;
    ages.status[FIRST_SEARCH_STAMP] = SLOT_CURRENT;
}

// Ends the current search's stamp: its entries take the age `fate` (empty or kept) and a
// new stamp begins. When none is left, every slot's stamp becomes its age (0 or 1) first.
template <class Entry>
void retire_stamp(SlotAges& ages, Entry* table, uint32_t n, uint8_t fate)
{
    ages.status[ages.current] = fate;
    if (ages.current < 255) {
        ++ages.current;
        ages.status[ages.current] = SLOT_CURRENT;
        return;
    }
    if (table)
        for (uint32_t i = 0; i < n; ++i) table[i].stamp = ages.status[table[i].stamp];
    start_ages(ages);
}

// Allocates `entries` zeroed 16-byte entries (stamp 0: empty). On failure prints
// what could not be allocated with the system's reason and returns null.
void* alloc_table(uint64_t entries, const char* what)
{
    uint64_t bytes = entries * 16;
    void* p = nullptr;
    if (entries == 0 || entries > UINT32_MAX) {
        errno = ENOMEM;  // the entry count must fit the 32-bit counter
    } else {
        errno = 0;
        p = alloc_table_memory((size_t)entries * 16);
        if (!p && errno == 0) errno = ENOMEM;
    }
    if (!p) {
        printf("Could not allocate %llu bytes for %s: %s\n", (unsigned long long)bytes, what,
               strerror(errno));
        fflush(stdout);
    }
    return p;
}

template <class Entry>
float used_ratio(const Entry* table, uint32_t n, const SlotAges& ages)
{
    if (!table || n == 0) return 0.0f;
    uint32_t used = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (ages.status[table[i].stamp] != SLOT_EMPTY) ++used;
    return (float)used / (float)n;
}

// The entry of a key: its remainder by the number of entries, a mask when that number is a
// power of two (as it is for the usual sizes), which spares a division on every probe.
inline uint64_t slot_of(uint64_t key, uint32_t entries)
{
    return (entries & (entries - 1)) == 0 ? key & (entries - 1) : key % entries;
}

}  // namespace

void HashInit()
{
    free_table_memory(HashTable);
    HashTable = nullptr;
    key_prefetch = {nullptr, 0};
    NUM_HASH_ENTRIES = 0;
    if (mb_hash <= 0) return;  // no table: callers keep `hashing` at 0
    uint64_t entries = (uint64_t)mb_hash * 65536;
    HashTable = (HashEntry*)alloc_table(entries, "HASH");
    if (!HashTable) return;
    start_ages(hash_ages);
    NUM_HASH_ENTRIES = (uint32_t)entries;
    if ((entries & (entries - 1)) == 0)
        key_prefetch = {reinterpret_cast<const char*>(HashTable), entries - 1};
    printf("%llu ko for HASH (%u entries)\n", (unsigned long long)(entries * 16 / 1024),
           NUM_HASH_ENTRIES);
}

void HashPawnInit()
{
    free_table_memory(HashPawnTable);
    HashPawnTable = nullptr;
    NUM_HASH_PAWN_ENTRIES = 0;
    uint64_t entries;
    if (kb_hash_pawn < 1) {
        kb_hash_pawn = 256;
        entries = 16384;
    } else {
        entries = (uint64_t)kb_hash_pawn * 1024 / 16;
    }
    HashPawnTable = (HashPawnEntry*)alloc_table(entries, "PAWN HASH");
    if (!HashPawnTable) return;
    start_ages(pawn_ages);
    NUM_HASH_PAWN_ENTRIES = (uint32_t)entries;
    printf("%llu ko for PAWN HASH (%u entries)\n", (unsigned long long)(entries * 16 / 1024),
           NUM_HASH_PAWN_ENTRIES);
}

HashEntry* HashFind(uint64_t key)
{
    if (!HashTable) return nullptr;
    HashEntry* e = &HashTable[slot_of(key, NUM_HASH_ENTRIES)];
    if (e->key != key || hash_ages.status[e->stamp] == SLOT_EMPTY) return nullptr;
    e->stamp = hash_ages.current;
    return e;
}

int HashInsert(uint64_t key, int16_t score, uint16_t move, uint8_t depth, uint8_t type)
{
    if (!HashTable) return 0;
    HashEntry* e = &HashTable[slot_of(key, NUM_HASH_ENTRIES)];
    if (e->key != key && e->stamp == hash_ages.current && e->depth > depth) return 0;
    e->key = key;
    e->score = score;
    e->move = move;
    e->depth = depth;
    e->type = type;
    e->stamp = hash_ages.current;
    return 1;
}

HashPawnEntry* HashPawnFind(uint64_t key)
{
    if (!HashPawnTable) return nullptr;
    HashPawnEntry* e = &HashPawnTable[slot_of(key, NUM_HASH_PAWN_ENTRIES)];
    if (e->key != key || pawn_ages.status[e->stamp] == SLOT_EMPTY) return nullptr;
    e->stamp = pawn_ages.current;
    return e;
}

void HashPawnPrefetch(uint64_t key)
{
    if (HashPawnTable) __builtin_prefetch(&HashPawnTable[slot_of(key, NUM_HASH_PAWN_ENTRIES)]);
}

int HashPawnInsert(uint64_t key, int16_t score)
{
    if (!HashPawnTable) return 0;
    HashPawnEntry* e = &HashPawnTable[slot_of(key, NUM_HASH_PAWN_ENTRIES)];
    if (e->key != key && e->stamp == pawn_ages.current) return 0;
    e->key = key;
    e->score = score;
    e->stamp = pawn_ages.current;
    return 1;
}

void HashReset() { retire_stamp(hash_ages, HashTable, NUM_HASH_ENTRIES, SLOT_EMPTY); }
void HashPawnReset() { retire_stamp(pawn_ages, HashPawnTable, NUM_HASH_PAWN_ENTRIES, SLOT_EMPTY); }
void HashClear() { retire_stamp(hash_ages, HashTable, NUM_HASH_ENTRIES, SLOT_KEPT); }
void HashPawnClear() { retire_stamp(pawn_ages, HashPawnTable, NUM_HASH_PAWN_ENTRIES, SLOT_KEPT); }
float HashUsed() { return used_ratio(HashTable, NUM_HASH_ENTRIES, hash_ages); }
float HashPawnUsed() { return used_ratio(HashPawnTable, NUM_HASH_PAWN_ENTRIES, pawn_ages); }
int HashSlotStatus(const HashEntry* e) { return hash_ages.status[e->stamp]; }
int HashPawnSlotStatus(const HashPawnEntry* e) { return pawn_ages.status[e->stamp]; }

// The block cache of the bitbases: one pool of decoded blocks shared by every table.
//
// The pool holds `size` entries of 8112 bytes (an 8092-byte block, its key and two links),
// handed out in array order and never returned. Each table keeps its own list of the blocks
// it holds, most recently used first, and every table that ever held a block stands in one
// global list, also most recently used first. When the pool is used up, a new block takes
// the least recently used block of the least recently used table that holds at least two,
// so that no table is ever left without its last block; when no table holds two, the new
// block is not cached.
//
// A lookup walks the table's list from its most recently used end. Each table also keeps
// a direct-mapped hint from block keys to its entries, which finds most blocks without the
// walk (each step of which is a cache miss, the entries being 8 KB apart). A hint always
// names an entry of its own table's list: it is set when the table adds or finds the block
// and cleared when the block is taken away, so a hint whose entry still holds the key is a
// hit, and any other case falls back to the walk. The hints change no result and no order.
//
// Locks: `lock_lru` guards the global list, `used` and the search for a victim; each table's
// `lock` guards its list and the bytes of its entries. A thread holding `lock_lru` may take
// one table lock at a time, never the other way round.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "egbb/huffman.h"

struct INFO {
    uint8_t data[EGBB_BLOCK_SIZE];  // decoded results of one block
    uint32_t key;                   // the block's offset in its table's compressed data
};

struct CACHE_ENTRY {
    INFO info;
    CACHE_ENTRY* prev;  // towards the table's most recently used end
    CACHE_ENTRY* next;
};

class LRU_CACHE {
public:
    CACHE_ENTRY* head = nullptr;  // this table's most recently used block
    CACHE_ENTRY* tail = nullptr;  // and its least recently used one
    LRU_CACHE* prev = nullptr;    // global list, towards the most recently used table
    LRU_CACHE* next = nullptr;
    std::atomic<int> lock{0};
    static constexpr int HINTS = 256;
    // By `hint_slot` of the key, under `lock`; allocated with the table's first block of a pool.
    std::unique_ptr<CACHE_ENTRY*[]> hint;

    static CACHE_ENTRY* cache;
    static uint32_t size;
    static uint32_t used;
    static LRU_CACHE* lru_head;
    static LRU_CACHE* lru_tail;
    static std::atomic<int> lock_lru;

    LRU_CACHE() = default;
    LRU_CACHE(const LRU_CACHE&) = delete;
    LRU_CACHE& operator=(const LRU_CACHE&) = delete;
    // Leaves the global list; its blocks are lost to the pool until the next `alloc`.
    ~LRU_CACHE();

    // A pool of bytes / 8112 entries, replacing any earlier pool (every table then starts
    // empty again); prints its size. Not to be called while probes run.
    static void alloc(uint32_t bytes);
    // 1 and the byte at `offset` of the block `key` when this table holds it, else 0.
    int get(uint32_t key, uint32_t offset, uint8_t& byte);
    // Keeps a copy of a block just decoded as this table's most recently used one.
    void add(const INFO& info);
    // Makes this table the most recently used one of the global list.
    void bring_to_front();
    // Number of blocks this table holds (for tests and statistics; takes the table lock).
    int count();

private:
    static int hint_slot(uint32_t key) { return int((key * 2654435761u) >> 24); }
    // Forgets the hint to `e` (a block leaving this table); called under `lock`.
    void drop_hint(const CACHE_ENTRY* e);
};

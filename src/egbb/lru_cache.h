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
// Locks: `lock_lru` guards the global list, `used` and the search for a victim; each table's
// `lock` guards its list and the bytes of its entries. A thread holding `lock_lru` may take
// one table lock at a time, never the other way round.
#pragma once

#include <atomic>
#include <cstdint>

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
};

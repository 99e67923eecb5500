// The block cache: pool size, hits, and which block goes when the pool is used up.
#include <gtest/gtest.h>

#include <string>

#include "egbb/lru_cache.h"
#include "support.h"

namespace {

// A pool of exactly `entries` blocks; returns what alloc printed.
std::string pool(uint32_t bytes)
{
    return capture_stdout([&] { LRU_CACHE::alloc(bytes); });
}

void add_block(LRU_CACHE& t, uint32_t key)
{
    static INFO info;
    for (int i = 0; i < EGBB_BLOCK_SIZE; ++i) info.data[i] = uint8_t(key + i);
    info.key = key;
    t.add(info);
}

bool holds(LRU_CACHE& t, uint32_t key)
{
    uint8_t byte = 0;
    return t.get(key, 17, byte) && byte == uint8_t(key + 17);
}

TEST(EgbbCache, PoolSizeAndMessage)
{
    EXPECT_EQ(sizeof(CACHE_ENTRY), 8112u);
    EXPECT_EQ(pool(1048576), "Cache Size = 1 Mb (129 entries)\n");
    EXPECT_EQ(LRU_CACHE::size, 129u);
    EXPECT_EQ(pool(4194304), "Cache Size = 4 Mb (517 entries)\n");
    EXPECT_EQ(LRU_CACHE::size, 517u);
    EXPECT_EQ(pool(8111), "Cache Size = 0 Mb (0 entries)\n");
}

TEST(EgbbCache, HitMissAndOrder)
{
    pool(10 * 8112);
    LRU_CACHE a;
    uint8_t byte = 0;
    EXPECT_EQ(a.get(5, 0, byte), 0);
    add_block(a, 5);
    add_block(a, 6);
    EXPECT_EQ(a.head->info.key, 6u);
    EXPECT_EQ(a.get(5, 100, byte), 1);
    EXPECT_EQ(byte, uint8_t(105));
    EXPECT_EQ(a.head->info.key, 5u);  // the block just read leads its table's list
    EXPECT_EQ(a.tail->info.key, 6u);
    EXPECT_EQ(a.get(7, 0, byte), 0);
}

TEST(EgbbCache, EvictionTakesFromTheLeastRecentlyUsedTable)
{
    pool(5 * 8112);
    LRU_CACHE a, b;
    add_block(b, 1);
    add_block(b, 2);
    add_block(b, 3);
    add_block(a, 10);
    add_block(a, 11);  // the pool is full; a is the most recently used table
    EXPECT_EQ(LRU_CACHE::used, 5u);
    add_block(a, 12);  // takes b's least recently used block
    EXPECT_EQ(b.count(), 2);
    EXPECT_FALSE(holds(b, 1));
    EXPECT_TRUE(holds(b, 2));
    EXPECT_TRUE(holds(b, 3));
    EXPECT_EQ(a.count(), 3);
    // b was used last now: the next victim is a's least recently used block, 10.
    add_block(b, 4);
    EXPECT_EQ(a.count(), 2);
    EXPECT_FALSE(holds(a, 10));
    EXPECT_TRUE(holds(a, 11));
    EXPECT_TRUE(holds(a, 12));
    EXPECT_EQ(b.count(), 3);
}

TEST(EgbbCache, ABlockTakenByAnotherTableIsGoneFromItsOldTable)
{
    // Keys are offsets within a table's own data, so two tables hold blocks of equal keys.
    pool(3 * 8112);
    LRU_CACHE a, b;
    add_block(b, 1);
    add_block(b, 2);
    add_block(b, 3);
    EXPECT_TRUE(holds(b, 2));
    EXPECT_TRUE(holds(b, 3));  // b's oldest block is now 1
    static INFO other;
    for (int i = 0; i < EGBB_BLOCK_SIZE; ++i) other.data[i] = uint8_t(200 - i);
    other.key = 1;
    a.add(other);  // takes b's entry of key 1 and fills it with a's block of key 1
    uint8_t byte = 0;
    EXPECT_EQ(b.get(1, 17, byte), 0);
    EXPECT_EQ(a.get(1, 17, byte), 1);
    EXPECT_EQ(byte, uint8_t(200 - 17));
}

TEST(EgbbCache, EveryBlockOfALongListIsFound)
{
    // More blocks in one table than lookups can be short-cut for: the rest are walked to.
    pool(1000 * 8112);
    LRU_CACHE a;
    for (uint32_t key = 0; key < 1000; ++key) add_block(a, key * 8092);
    int found = 0;
    for (uint32_t key = 0; key < 1000; ++key) found += holds(a, key * 8092);
    EXPECT_EQ(found, 1000);
    EXPECT_EQ(a.head->info.key, 999u * 8092);
    EXPECT_FALSE(holds(a, 1000 * 8092));
}

TEST(EgbbCache, ASingleBlockIsNeverEvicted)
{
    pool(3 * 8112);
    LRU_CACHE a, b, c;
    add_block(a, 1);
    add_block(b, 2);
    add_block(c, 3);
    // Every table holds one block: the new one stays uncached.
    LRU_CACHE d;
    add_block(d, 4);
    EXPECT_EQ(d.count(), 0);
    EXPECT_TRUE(holds(a, 1));
    EXPECT_TRUE(holds(b, 2));
    EXPECT_TRUE(holds(c, 3));
    // A table may give up its own oldest block.
    pool(2 * 8112);
    LRU_CACHE e;
    add_block(e, 1);
    add_block(e, 2);
    add_block(e, 3);
    EXPECT_EQ(e.count(), 2);
    EXPECT_FALSE(holds(e, 1));
    EXPECT_TRUE(holds(e, 3));
    // An empty pool caches nothing and loses nothing.
    pool(0);
    LRU_CACHE f;
    add_block(f, 1);
    EXPECT_EQ(f.count(), 0);
}

TEST(EgbbCache, ANewPoolEmptiesEveryTable)
{
    pool(4 * 8112);
    LRU_CACHE a;
    add_block(a, 1);
    add_block(a, 2);
    pool(4 * 8112);
    EXPECT_EQ(a.count(), 0);
    EXPECT_FALSE(holds(a, 1));
    add_block(a, 3);
    EXPECT_TRUE(holds(a, 3));
}

}  // namespace

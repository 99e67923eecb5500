// The transposition and pawn hash tables: sizes and their messages, the replacement
// rules, the status changes of Clear and Reset, and life without a table.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "search/hash.h"
#include "support.h"

namespace {

class HashTest : public testing::Test {
protected:
    void SetUp() override
    {
        mb_hash = 1;
        kb_hash_pawn = 16;
        capture_stdout(HashInit);
        capture_stdout(HashPawnInit);
    }
    void TearDown() override
    {
        mb_hash = 4;
        kb_hash_pawn = 1024;
    }
    // A second key that falls in the slot of `key`.
    static uint64_t twin(uint64_t key) { return key + NUM_HASH_ENTRIES; }
    static uint64_t pawn_twin(uint64_t key) { return key + NUM_HASH_PAWN_ENTRIES; }
};

TEST(HashSize, MessagesAndEntryCounts)
{
    struct Case {
        int mb;
        const char* text;
        uint32_t entries;
    } cases[] = {
        {4, "4096 ko for HASH (262144 entries)\n", 262144},
        {1, "1024 ko for HASH (65536 entries)\n", 65536},
        {64, "65536 ko for HASH (4194304 entries)\n", 4194304},
    };
    for (const Case& c : cases) {
        mb_hash = c.mb;
        EXPECT_EQ(capture_stdout(HashInit), c.text);
        EXPECT_EQ(NUM_HASH_ENTRIES, c.entries);
        EXPECT_EQ(HashUsed(), 0.0f);
    }
    struct PawnCase {
        int kb;
        const char* text;
        uint32_t entries;
        int kb_after;
    } pawn_cases[] = {
        {1024, "1024 ko for PAWN HASH (65536 entries)\n", 65536, 1024},
        {0, "256 ko for PAWN HASH (16384 entries)\n", 16384, 256},
        {-5, "256 ko for PAWN HASH (16384 entries)\n", 16384, 256},
        {1, "1 ko for PAWN HASH (64 entries)\n", 64, 1},
    };
    for (const PawnCase& c : pawn_cases) {
        kb_hash_pawn = c.kb;
        EXPECT_EQ(capture_stdout(HashPawnInit), c.text);
        EXPECT_EQ(NUM_HASH_PAWN_ENTRIES, c.entries);
        EXPECT_EQ(kb_hash_pawn, c.kb_after);
        EXPECT_EQ(HashPawnUsed(), 0.0f);
    }
    mb_hash = 4;
    kb_hash_pawn = 1024;
}

TEST_F(HashTest, EmptyTableFindsNothing)
{
    for (uint64_t key : {0ULL, 1ULL, 0xFFFFFFFFFFFFFFFFULL, 0x123456789ABCDEFULL}) {
        EXPECT_EQ(HashFind(key), nullptr) << key;
        EXPECT_EQ(HashPawnFind(key), nullptr) << key;
    }
}

TEST_F(HashTest, StoreAndFindKeepsEveryField)
{
    const uint64_t key = 0xDEADBEEFCAFEF00DULL;
    ASSERT_EQ(HashInsert(key, -9997, 0x0C1C, 37, 2), 1);
    HashEntry* e = HashFind(key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(uint64_t(e->key), key);
    EXPECT_EQ(int(e->score), -9997);
    EXPECT_EQ(int(e->move), 0x0C1C);
    EXPECT_EQ(int(e->depth), 37);
    EXPECT_EQ(int(e->type), 2);
    EXPECT_EQ(HashSlotStatus(e), SLOT_CURRENT);
    EXPECT_EQ(HashFind(twin(key)), nullptr);  // same slot, other key

    ASSERT_EQ(HashPawnInsert(key, -321), 1);
    HashPawnEntry* p = HashPawnFind(key);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(int(p->score), -321);
    EXPECT_EQ(HashPawnFind(pawn_twin(key)), nullptr);
    EXPECT_EQ(HashUsed(), 1.0f / NUM_HASH_ENTRIES);
}

TEST_F(HashTest, MateScoresAreKeptFromTheNodeAndReadFromTheRoot)
{
    // A score stored by the node at one ply and read by a node at another: a mate keeps
    // its distance from the node, so that read from the root its plies change by the
    // difference; any other score reads back as it was stored.
    struct Case {
        int score, store_ply, read_ply, read, kept;
    };
    const Case cases[] = {
        {10000 - 5, 3, 1, 10000 - 3, 10000 - 2},       // mate at ply 5: 2 plies from the node
        {10000 - 5, 3, 7, 10000 - 9, 10000 - 2},
        {-(10000 - 6), 2, 0, -(10000 - 4), -(10000 - 4)},  // mated at ply 6, 4 from the node
        {-(10000 - 6), 2, 5, -(10000 - 9), -(10000 - 4)},
        {10000 - MAX_PLY, 4, 0, 10000 - MAX_PLY, 10000 - MAX_PLY},  // no mate score: as it is
        {-1234, 9, 2, -1234, -1234},
    };
    hashing = 1;
    const uint64_t key = 0x0123456789ABCDEFULL;
    for (const Case& k : cases) {
        hashcode = key;
        ply = k.store_ply;
        hash_store(k.score, -INT16_MAX, INT16_MAX, 0x0C1C, 8);
        const HashEntry* e = HashFind(key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(int(e->score), k.kept) << k.score;
        ply = k.read_ply;
        int s = 0;
        EXPECT_TRUE(hash_entry_decides(e, -INT16_MAX, INT16_MAX, &s));
        EXPECT_EQ(s, k.read) << k.score << " stored at ply " << k.store_ply << ", read at " << k.read_ply;
    }
    ply = 0;
}

TEST_F(HashTest, ReplacementRule)
{
    struct Case {
        bool earlier;     // the first entry was demoted by HashClear
        uint8_t first_depth;
        uint8_t second_depth;
        bool same_key;
        int stored;
    } cases[] = {
        {false, 8, 9, false, 1},   // current, shallower: replaced
        {false, 8, 8, false, 1},   // current, equal depth: replaced
        {false, 9, 8, false, 0},   // current, deeper: kept
        {false, 255, 0, false, 0}, // depths compare unsigned
        {true, 9, 8, false, 1},    // from an earlier search: always replaced
        {true, 200, 0, false, 1},
        {false, 9, 8, true, 1},    // same key: always overwritten
    };
    uint64_t key = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depths " << int(c.first_depth) << "/"
                                        << int(c.second_depth) << " earlier " << c.earlier
                                        << " same " << c.same_key);
        key += 7;
        const uint64_t second = c.same_key ? key : twin(key);
        ASSERT_EQ(HashInsert(key, 100, 0x0102, c.first_depth, 1), 1);
        if (c.earlier) HashClear();
        EXPECT_EQ(HashInsert(second, -50, 0x0304, c.second_depth, 0), c.stored);
        HashEntry* e = HashFind(second);
        if (c.stored) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(int(e->score), -50);
            EXPECT_EQ(int(e->move), 0x0304);
            EXPECT_EQ(int(e->depth), c.second_depth);
            EXPECT_EQ(int(e->type), 0);
            if (!c.same_key) {
                EXPECT_EQ(HashFind(key), nullptr);
            }
        } else {
            EXPECT_EQ(e, nullptr);
            ASSERT_NE(HashFind(key), nullptr);
            EXPECT_EQ(int(HashFind(key)->depth), c.first_depth);
        }
        HashReset();
    }
}

TEST_F(HashTest, PawnReplacementRule)
{
    const uint64_t a = 999, b = pawn_twin(999);
    ASSERT_EQ(HashPawnInsert(a, 10), 1);
    EXPECT_EQ(HashPawnInsert(b, 20), 0);  // current entry of another key is kept
    EXPECT_EQ(int(HashPawnFind(a)->score), 10);
    EXPECT_EQ(HashPawnInsert(a, 11), 1);  // same key is overwritten
    EXPECT_EQ(int(HashPawnFind(a)->score), 11);
    HashPawnClear();
    EXPECT_EQ(HashPawnInsert(b, 20), 1);  // earlier entry is replaced
    EXPECT_EQ(HashPawnFind(a), nullptr);
    EXPECT_EQ(int(HashPawnFind(b)->score), 20);
    HashPawnReset();
    EXPECT_EQ(HashPawnInsert(a, 30), 1);  // emptied slot takes anything
    EXPECT_EQ(int(HashPawnFind(a)->score), 30);
}

// Status walk: 0 -> 2 on store, 2 -> 1 on Clear, 1 -> 2 on a hit, 2 -> 0 on Reset, and
// Reset leaves status-1 entries findable.
TEST_F(HashTest, ClearAndResetTransitions)
{
    const uint64_t a = 1001, b = 2002, c = 3003;
    HashInsert(a, 1, 0xFFFF, 4, 2);
    HashInsert(b, 2, 0xFFFF, 4, 2);
    HashPawnInsert(a, 1);
    HashPawnInsert(b, 2);
    HashClear();
    HashPawnClear();
    EXPECT_EQ(HashSlotStatus(&HashTable[a % NUM_HASH_ENTRIES]), SLOT_KEPT);
    EXPECT_EQ(HashPawnSlotStatus(&HashPawnTable[b % NUM_HASH_PAWN_ENTRIES]), SLOT_KEPT);
    EXPECT_FLOAT_EQ(HashUsed(), 2.0f / NUM_HASH_ENTRIES);  // kept entries count as used

    ASSERT_NE(HashFind(a), nullptr);  // still hits, and is current again
    EXPECT_EQ(HashSlotStatus(&HashTable[a % NUM_HASH_ENTRIES]), SLOT_CURRENT);
    ASSERT_NE(HashPawnFind(a), nullptr);
    EXPECT_EQ(HashPawnSlotStatus(&HashPawnTable[a % NUM_HASH_PAWN_ENTRIES]), SLOT_CURRENT);
    HashInsert(c, 3, 0xFFFF, 4, 2);
    HashPawnInsert(c, 3);

    HashReset();
    HashPawnReset();
    EXPECT_EQ(HashFind(a), nullptr);  // current entries are emptied
    EXPECT_EQ(HashFind(c), nullptr);
    EXPECT_EQ(HashPawnFind(a), nullptr);
    EXPECT_EQ(HashPawnFind(c), nullptr);
    ASSERT_NE(HashFind(b), nullptr);  // kept entry survives
    EXPECT_EQ(int(HashFind(b)->score), 2);
    ASSERT_NE(HashPawnFind(b), nullptr);
    EXPECT_FLOAT_EQ(HashUsed(), 1.0f / NUM_HASH_ENTRIES);
    EXPECT_FLOAT_EQ(HashPawnUsed(), 1.0f / NUM_HASH_PAWN_ENTRIES);
}

// Both tables against a model of their rules in which Clear and Reset walk every slot
// (current entries become kept or empty): a long random run of stores, probes, Clears and
// Resets over a few shared slots, far past the number of searches after which the tables'
// stamps start again.
TEST_F(HashTest, AgesMatchAWalkOverEverySlot)
{
    struct Slot {
        uint64_t key = 0;
        int score = 0, move = 0, depth = 0, type = 0;
        int status = SLOT_EMPTY;
    };
    constexpr int SLOTS = 4, KEYS = 3;
    Slot model[SLOTS], pawn_model[SLOTS];
    auto key_of = [](int slot, int k, uint32_t entries) { return 1000 + slot + (uint64_t)k * entries; };
    auto walk = [](Slot* slots, int from, int to) {
        for (int i = 0; i < SLOTS; ++i)
            if (slots[i].status == from) slots[i].status = to;
    };
    std::mt19937 rng(28);
    int resets = 0;
    for (int op = 0; op < 60000; ++op) {
        SCOPED_TRACE(testing::Message() << "operation " << op);
        const int what = (int)(rng() % 16), slot = (int)(rng() % SLOTS), k = (int)(rng() % KEYS);
        Slot& m = model[slot];
        Slot& p = pawn_model[slot];
        const uint64_t key = key_of(slot, k, NUM_HASH_ENTRIES);
        const uint64_t pawn_key = key_of(slot, k, NUM_HASH_PAWN_ENTRIES);
        if (what < 5) {
            const int score = (int)(rng() % 2000) - 1000, move = (int)(rng() % 0x10000);
            const int depth = (int)(rng() % 24), type = (int)(rng() % 3);
            const bool refused = m.key != key && m.status == SLOT_CURRENT && m.depth > depth;
            ASSERT_EQ(HashInsert(key, (int16_t)score, (uint16_t)move, (uint8_t)depth, (uint8_t)type), refused ? 0 : 1);
            if (!refused) m = {key, score, move, depth, type, SLOT_CURRENT};
        } else if (what < 9) {
            const HashEntry* e = HashFind(key);
            const bool hit = m.status != SLOT_EMPTY && m.key == key;
            ASSERT_EQ(e != nullptr, hit);
            if (hit) {
                m.status = SLOT_CURRENT;
                EXPECT_EQ(int(e->score), m.score);
                EXPECT_EQ(int(e->move), m.move);
                EXPECT_EQ(int(e->depth), m.depth);
                EXPECT_EQ(int(e->type), m.type);
            }
        } else if (what < 11) {
            const int score = (int)(rng() % 2000) - 1000;
            const bool refused = p.key != pawn_key && p.status == SLOT_CURRENT;
            ASSERT_EQ(HashPawnInsert(pawn_key, (int16_t)score), refused ? 0 : 1);
            if (!refused) p = {pawn_key, score, 0, 0, 0, SLOT_CURRENT};
        } else if (what < 13) {
            const HashPawnEntry* e = HashPawnFind(pawn_key);
            const bool hit = p.status != SLOT_EMPTY && p.key == pawn_key;
            ASSERT_EQ(e != nullptr, hit);
            if (hit) {
                p.status = SLOT_CURRENT;
                EXPECT_EQ(int(e->score), p.score);
            }
        } else {
            ++resets;
            switch (rng() % 4) {
            case 0: HashReset(); walk(model, SLOT_CURRENT, SLOT_EMPTY); break;
            case 1: HashClear(); walk(model, SLOT_CURRENT, SLOT_KEPT); break;
            case 2: HashPawnReset(); walk(pawn_model, SLOT_CURRENT, SLOT_EMPTY); break;
            default: HashPawnClear(); walk(pawn_model, SLOT_CURRENT, SLOT_KEPT); break;
            }
        }
        for (int i = 0; i < SLOTS; ++i) {
            ASSERT_EQ(HashSlotStatus(&HashTable[key_of(i, 0, NUM_HASH_ENTRIES) % NUM_HASH_ENTRIES]), model[i].status);
            ASSERT_EQ(HashPawnSlotStatus(&HashPawnTable[key_of(i, 0, NUM_HASH_PAWN_ENTRIES) % NUM_HASH_PAWN_ENTRIES]),
                      pawn_model[i].status);
        }
    }
    EXPECT_GT(resets / 4, 4 * 256);  // each table's stamps ran out several times
    int used = 0, pawn_used = 0;
    for (int i = 0; i < SLOTS; ++i) {
        used += model[i].status != SLOT_EMPTY;
        pawn_used += pawn_model[i].status != SLOT_EMPTY;
    }
    EXPECT_FLOAT_EQ(HashUsed(), (float)used / NUM_HASH_ENTRIES);
    EXPECT_FLOAT_EQ(HashPawnUsed(), (float)pawn_used / NUM_HASH_PAWN_ENTRIES);
}

void expect_no_table()
{
    EXPECT_EQ(HashFind(42), nullptr);
    EXPECT_EQ(HashInsert(42, 1, 0xFFFF, 4, 2), 0);
    EXPECT_EQ(HashPawnFind(42), nullptr);
    EXPECT_EQ(HashPawnInsert(42, 1), 0);
    HashClear();
    HashReset();
    HashPawnClear();
    HashPawnReset();
    EXPECT_EQ(HashUsed(), 0.0f);
    EXPECT_EQ(HashPawnUsed(), 0.0f);
}

TEST_F(HashTest, SizesBeyondTheEntryCounterAreRefusedWithoutACrash)
{
    mb_hash = 1 << 20;  // 2^36 entries: more than a 32-bit count can hold
    EXPECT_EQ(capture_stdout(HashInit),
              "Could not allocate 1099511627776 bytes for HASH: Cannot allocate memory\n");
    EXPECT_EQ(HashTable, nullptr);
    EXPECT_EQ(NUM_HASH_ENTRIES, 0u);
    kb_hash_pawn = INT_MAX;
    EXPECT_EQ(capture_stdout(HashPawnInit),
              "Could not allocate 2199023254528 bytes for PAWN HASH: Cannot allocate memory\n");
    EXPECT_EQ(HashPawnTable, nullptr);
    expect_no_table();

    // A later sound size brings the tables back.
    mb_hash = 1;
    kb_hash_pawn = 16;
    EXPECT_EQ(capture_stdout(HashInit), "1024 ko for HASH (65536 entries)\n");
    EXPECT_EQ(capture_stdout(HashPawnInit), "16 ko for PAWN HASH (1024 entries)\n");
    EXPECT_EQ(HashInsert(42, 1, 0xFFFF, 4, 2), 1);
}

TEST_F(HashTest, NoSizeMeansNoTable)
{
    mb_hash = 0;
    EXPECT_EQ(capture_stdout(HashInit), "");
    EXPECT_EQ(HashTable, nullptr);
    EXPECT_EQ(HashFind(42), nullptr);
    EXPECT_EQ(HashInsert(42, 1, 0xFFFF, 4, 2), 0);
    HashReset();
    HashClear();
    EXPECT_EQ(HashUsed(), 0.0f);
}

// The system refusing the memory: the child limits its address space, then asks for a
// gigabyte. The address sanitizer reserves far more address space than any such limit.
#if !defined(__SANITIZE_ADDRESS__)
[[noreturn]] void init_under_memory_limit()
{
    rlimit lim{256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &lim);
    dup2(2, 1);
    mb_hash = 1024;
    HashInit();
    fflush(stdout);
    exit(HashTable == nullptr && HashFind(1) == nullptr && HashUsed() == 0.0f ? 0 : 1);
}
#endif

TEST(HashAllocation, SystemRefusalIsReportedAndSurvived)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits do not mix with the address sanitizer";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(init_under_memory_limit(), testing::ExitedWithCode(0),
                "Could not allocate 1073741824 bytes for HASH: Cannot allocate memory");
#endif
}

}  // namespace

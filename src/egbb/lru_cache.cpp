// The block cache: pool allocation, lookup, insertion with eviction from the least
// recently used table.
#include "egbb/lru_cache.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "egbb/spinlock.h"

CACHE_ENTRY* LRU_CACHE::cache = nullptr;
uint32_t LRU_CACHE::size = 0;
uint32_t LRU_CACHE::used = 0;
LRU_CACHE* LRU_CACHE::lru_head = nullptr;
LRU_CACHE* LRU_CACHE::lru_tail = nullptr;
std::atomic<int> LRU_CACHE::lock_lru{0};

namespace {

// The pool goes with the program or the module that holds it: a program that opened the
// module closes it without leaving the pool behind.
struct PoolRelease {
    ~PoolRelease()
    {
        delete[] LRU_CACHE::cache;
        LRU_CACHE::cache = nullptr;
        LRU_CACHE::size = LRU_CACHE::used = 0;
    }
} pool_release;

// Moves `item` to the head of the list head..tail (both lists of the cache use this).
template <typename T>
void move_to_front(T* item, T*& head, T*& tail)
{
    if (!head) {
        head = tail = item;
        item->prev = item->next = nullptr;
        return;
    }
    if (item == head) return;
    if (item == tail) tail = item->prev;
    if (item->prev) item->prev->next = item->next;
    if (item->next) item->next->prev = item->prev;
    item->prev = nullptr;
    item->next = head;
    head->prev = item;
    head = item;
}

// Links a detached entry as the new head of a table list.
void push_front(CACHE_ENTRY* e, CACHE_ENTRY*& head, CACHE_ENTRY*& tail)
{
    e->prev = nullptr;
    e->next = head;
    if (head) head->prev = e;
    else tail = e;
    head = e;
}

}  // namespace

LRU_CACHE::~LRU_CACHE()
{
    l_lock(lock_lru);
    if (prev) prev->next = next;
    else if (lru_head == this) lru_head = next;
    if (next) next->prev = prev;
    else if (lru_tail == this) lru_tail = prev;
    l_unlock(lock_lru);
}

void LRU_CACHE::alloc(uint32_t bytes)
{
    // Tables that held blocks of an earlier pool forget them.
    for (LRU_CACHE* t = lru_head; t;) {
        LRU_CACHE* next = t->next;
        t->head = t->tail = nullptr;
        t->prev = t->next = nullptr;
        t->hint.reset();
        t = next;
    }
    delete[] cache;
    size = bytes / sizeof(CACHE_ENTRY);
    cache = new (std::nothrow) CACHE_ENTRY[size];
    if (!cache) size = 0;
    for (uint32_t i = 0; i < size; ++i) cache[i].prev = cache[i].next = nullptr;
    used = 0;
    lru_head = lru_tail = nullptr;
    lock_lru = 0;
    printf("Cache Size = %d Mb (%d entries)\n", int(bytes >> 20), int(size));
    fflush(stdout);
}

int LRU_CACHE::get(uint32_t key, uint32_t offset, uint8_t& byte)
{
    l_lock(lock);
    CACHE_ENTRY** h = hint ? &hint[hint_slot(key)] : nullptr;
    CACHE_ENTRY* e = h && *h && (*h)->info.key == key ? *h : head;
    while (e && e->info.key != key) e = e->next;
    if (!e) {
        l_unlock(lock);
        return 0;
    }
    if (h) *h = e;
    move_to_front(e, head, tail);
    byte = e->info.data[offset];
    l_unlock(lock);
    bring_to_front();
    return 1;
}

void LRU_CACHE::add(const INFO& info)
{
    CACHE_ENTRY* e = nullptr;
    l_lock(lock_lru);
    if (used < size) {
        e = &cache[used++];
    } else {
        for (LRU_CACHE* t = lru_tail; t && !e; t = t->prev) {
            l_lock(t->lock);
            if (t->head != t->tail) {
                e = t->tail;
                t->drop_hint(e);
                t->tail = e->prev;
                t->tail->next = nullptr;
            }
            l_unlock(t->lock);
        }
    }
    l_unlock(lock_lru);
    if (!e) return;  // no table can spare a block: this one stays uncached

    l_lock(lock);
    push_front(e, head, tail);
    memcpy(&e->info, &info, sizeof(INFO));
    if (!hint) hint.reset(new (std::nothrow) CACHE_ENTRY* [HINTS] {});
    if (hint) hint[hint_slot(info.key)] = e;
    l_unlock(lock);
    bring_to_front();
}

void LRU_CACHE::drop_hint(const CACHE_ENTRY* e)
{
    if (!hint) return;
    CACHE_ENTRY*& h = hint[hint_slot(e->info.key)];
    if (h == e) h = nullptr;
}

void LRU_CACHE::bring_to_front()
{
    l_lock(lock_lru);
    move_to_front(this, lru_head, lru_tail);
    l_unlock(lock_lru);
}

int LRU_CACHE::count()
{
    l_lock(lock);
    int n = 0;
    for (CACHE_ENTRY* e = head; e; e = e->next) ++n;
    l_unlock(lock);
    return n;
}

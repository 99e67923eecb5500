// The spin locks of the bitbase code: a 32-bit word, 0 free and 1 held, taken by atomic
// exchange and released by storing 0. Holds are a few list operations or one block copy.
#pragma once

#include <atomic>

inline void l_lock(std::atomic<int>& lock)
{
    while (lock.exchange(1, std::memory_order_acquire)) {
        while (lock.load(std::memory_order_relaxed)) {}
    }
}

inline void l_unlock(std::atomic<int>& lock)
{
    lock.store(0, std::memory_order_release);
}

// The host system's clock, standard input and signals, for POSIX systems.
#include "search/platform.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

unsigned get_ms()
{
    // A steady clock: a change of the system time must neither end a search at once nor
    // let it run on.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (unsigned)((unsigned long long)ts.tv_sec * 1000u + (unsigned long long)ts.tv_nsec / 1000000u);
}

bool stdin_ready()
{
    pollfd p = {0, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

int stdin_read(char* buf, int size)
{
    for (;;) {
        const ssize_t n = read(0, buf, (size_t)size);
        if (n > 0) return (int)n;
        if (n < 0 && errno == EINTR) continue;
        return 0;
    }
}

void ignore_interrupts() { signal(SIGINT, SIG_IGN); }

void* alloc_table_memory(size_t bytes)
{
    // Tables of 2 MB or more start on a 2 MB boundary and are rounded up to whole 2 MB
    // pages, so that the kernel can back them with large pages when asked.
    constexpr size_t kLargePage = size_t(2) << 20;
    if (bytes < kLargePage) return calloc(bytes, 1);
    if (bytes > SIZE_MAX - kLargePage) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* p = aligned_alloc(kLargePage, rounded);
    if (!p) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    memset(p, 0, rounded);
    return p;
}

void free_table_memory(void* p)
{
    free(p);
}

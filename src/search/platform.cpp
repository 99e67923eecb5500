// The host system's clock, standard input and signals, for POSIX systems.
#include "search/platform.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

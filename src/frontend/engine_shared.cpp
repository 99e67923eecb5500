// What the XBoard and UCI loops share: the budget of a search under a clock or a fixed time
// per move, the move played when a search had no time to find one, and standard output
// sent elsewhere for a while.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "frontend/frontend.h"
#include "search/search.h"

unsigned clock_budget_ms(double own, double opp, int mps, double inc, int moves_made)
{
    double t = safe_move_time(own, opp, mps, inc, moves_made);
    // A budget beyond a day is no budget; keep it inside the clock arithmetic.
    if (t > 86400.0) t = 86400.0;
    if (t < 0) t = 0;
    return (unsigned)(1000 * t);
}

unsigned fixed_budget_ms(unsigned move_ms)
{
    // The interface's flag falls at the time per move itself: the move must be on its way
    // the reserve before it.
    const double t = move_ms / 1000.0 - clock_reserve();
    return t > 0 ? (unsigned)(1000 * t) : 0;
}

Move first_legal_move()
{
    Move best{};
    int best_score = 0;
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        if (!makemove(gen_dat[i].m)) continue;
        takeback();
        if (best.u == 0 || gen_dat[i].score > best_score) {
            best = gen_dat[i].m;
            best_score = gen_dat[i].score;
        }
    }
    return best;
}

int divert_stdout(const char* path)
{
    fflush(stdout);
    const int saved = dup(1);
    const int fd = path ? open(path, O_WRONLY) : dup(2);
    if (fd >= 0) {
        dup2(fd, 1);
        close(fd);
    }
    return saved;
}

void restore_stdout(int saved)
{
    fflush(stdout);
    if (saved < 0) return;
    dup2(saved, 1);
    close(saved);
}

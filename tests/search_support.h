// Shared set-up of the search tests: an engine ready to search, standard input that only
// the test writes, and the search limits of a plain fixed-depth search.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "eval/eval.h"
#include "learn/learn.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/search.h"
#include "support.h"

namespace search_support {

// The searches poll standard input. Give them a pipe that stays open and empty unless a
// test writes into it, so that the test runner's own standard input never matters.
inline int& stdin_writer()
{
    static int fd = -1;
    return fd;
}

inline void quiet_stdin()
{
    static bool done = false;
    if (done) return;
    done = true;
    int p[2];
    if (pipe(p) == 0) {
        dup2(p[0], 0);
        close(p[0]);
        stdin_writer() = p[1];
    }
}

// Puts text on the engine's standard input, as a user or a GUI would.
inline void type_input(const char* text)
{
    ASSERT_EQ(write(stdin_writer(), text, strlen(text)), (ssize_t)strlen(text));
}

inline void engine_once()
{
    static bool done = false;
    if (done) return;
    done = true;
    quiet_stdin();
    init_board();
    init_hash();
    init_null_move();
    hashing = 1;
    mb_hash = 4;
    kb_hash_pawn = 256;
    HashInit();
    HashPawnInit();
}

// Every switch at its default, tables emptied: two runs of the same search count the
// same nodes.
inline void reset_search()
{
    engine_once();
    nulling_move = razor = futility = lmr = delta = 0;
    emtdf = 0;
    mtdf_window = 100;
    check_nodes = 10000;
    analyzing = 0;
    anticipedmove = 0;
    learning = 0;
    max_time = UNLIMITED_TIME;
    stop_depth = 1;
    last_score = 0;
    cnt_nm = 0;
    HashInit();
    HashPawnInit();
}

inline void search_to(unsigned depth, int mode = 0)
{
    max_depth = depth;
    stop_depth = 1;
    think(mode);
}

inline Move move_of(const char* text)
{
    const int i = parse_move(text);
    return i >= 0 ? gen_dat[i].m : Move{};
}

inline std::string text_of(Move m) { return m.u ? move_str(m) : "(none)"; }

}  // namespace search_support

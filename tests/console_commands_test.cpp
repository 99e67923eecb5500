// The console's commands: the report texts of "info" and "stat", the budget of "st", the
// engine's move and "new".
#include <string>

#include "eval/eval.h"
#include "frontend/frontend.h"
#include "search_support.h"

TEST(ConsoleTexts, Info)
{
    EXPECT_EQ(capture_stdout(cmd_info),
              "Size of Hash code 64 bits\nSize of int 32 bits\nSize of BYTE 8 bits\nSize of WORD 16 bits\n"
              "Size of Hash entry 16 octets\nSize of Hash Pawn entry 16 octets\n");
}

// Counters as a search would leave them; the ratios are taken of the node count, the
// reduction cut of the reduced nodes, and are 0 where the count they divide by is 0.
TEST(ConsoleTexts, Statistics)
{
    init_board();
    init_hash();
    gen();
    const int saved_hashing = hashing;
    hashing = 0;
    nodes = 2000, hash_hit = 500, hash_pawn_hit = 20, killer_cut = 100, lmr_nodes = 0, lmr_cut = 0;
    razor_cut = 1, futility_cut = 2, delta_cut = 3, null_stat = 4, learn_hit = 5, egbb_hit = 6;
    const std::string out = capture_stdout(cmd_stat);
    const std::string lines[] = {
        "2000 Nodes\n",
        "500 Hashing hit 0.2500\n",
        " HashTable Used\n",
        "20 Hash Pawn hit 0.0100\n",
        " Hash Pawn Table Used\n",
        "100 Killer Cut 0.0500\n",
        "0 Late Move Reduction Nodes\n",
        "0 Late Move Reduction Cut 0.0000\n",
        "1 Razoring cut 0.0005\n",
        "2 Futility pruning cut 0.0010\n",
        "3 Delta pruning Cut 0.0015\n",
        "4 Null move cut 0.0020\n",
        "5 Learn Hit\n",
        "6 Tablebases hit\n",
        "0.00 Mat Balance\n",
        "0.00 Position Evaluation\n",
        "Current stage: Opening\n",
        "Hash Postion code=",
    };
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << out;
        at = found + line.size();
    }
    set_hash();
    char tail[32];
    snprintf(tail, sizeof tail, "%x\n", hash);
    EXPECT_EQ(out.substr(at), tail);

    nodes = 0;
    EXPECT_NE(capture_stdout(cmd_stat).find("500 Hashing hit 0.0000\n"), std::string::npos);
    hashing = saved_hashing;
}

// "st" keeps its budget in milliseconds in 32 bits: a negative or huge number is refused
// with a word instead of wrapping into some other budget, and so is 0 (no time to find a
// move).
TEST(ConsoleCommands, StRefusesABudgetThatDoesNotFit)
{
    search_support::quiet_stdin();
    struct Case {
        const char* input;
        unsigned max_time;  // afterwards, from 5000 before
        bool refused;
    } cases[] = {
        {"10\n", 10000, false},
        {"0\n", 5000, true},
        {"1\n", 1000, false},
        {"2147483\n", 2147483000u, false},
        {"2147484\n", 5000, true},
        {"-1\n", 5000, true},
        {"2147483647\n", 5000, true},
    };
    for (const Case& c : cases) {
        max_time = 5000;
        max_depth = 7;
        search_support::type_input(c.input);
        const std::string out = capture_stdout(cmd_st);
        EXPECT_EQ(max_time, c.max_time) << c.input;
        EXPECT_EQ(max_depth, c.refused ? 7u : 40u) << c.input;
        EXPECT_EQ(out, c.refused ? "Error (st needs a number of seconds from 1 to 2147483)\n" : "") << c.input;
    }
}

// A search cut short before it reached a move leaves the line of another position in pv;
// the engine must not announce and "play" a move that the board refuses (the console loop
// would then ask for the engine's move again and again).
TEST(ConsoleCommands, EngineMoveRefusesALineTheBoardRefuses)
{
    search_support::reset_search();
    set_position("4k3/8/8/8/8/8/4r3/4KB2 w - - 0 1");  // the bishop is free, the king in check
    opening_phase = 0;
    pondering = 0;
    computer_side = side;
    // A continuation (no reset of pv) whose first poll finds the time spent.
    pv[0][0] = search_support::move_of("f1g2");
    stop_depth = 3;
    anticipedmove = 1;
    max_time = 0;
    nodes = 0;
    rest_nodes = -1;
    const std::string out = capture_stdout([] {
        engine_move();
        return true;
    });
    EXPECT_EQ(out.find("Computer's move"), std::string::npos) << out;
    EXPECT_NE(out.find("No Move in PV!\n"), std::string::npos) << out;
    EXPECT_EQ(computer_side, EMPTY);
    EXPECT_EQ(hply, 0);
    EXPECT_EQ(side, LIGHT);
    anticipedmove = 0;
    max_time = UNLIMITED_TIME;
}

// "new" starts a game whose first search starts afresh: nothing of the last game's
// pondering may send it down the continuation path.
TEST(ConsoleCommands, NewForgetsThePonderingOfTheLastGame)
{
    search_support::reset_search();
    anticipedmove = 1;
    stop_depth = 6;
    snprintf(anti_move, sizeof anti_move, "e7e5");
    capture_stdout(cmd_new);
    EXPECT_EQ(anticipedmove, 0);
    EXPECT_EQ(stop_depth, 1);
    EXPECT_STREQ(anti_move, "");
    EXPECT_EQ(computer_side, EMPTY);
}

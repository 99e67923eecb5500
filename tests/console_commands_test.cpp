// The console's report texts: "info" and "stat".
#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "frontend/frontend.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

std::string captured(bool (*command)())
{
    testing::internal::CaptureStdout();
    command();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ConsoleTexts, Info)
{
    EXPECT_EQ(captured(cmd_info),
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
    const std::string out = captured(cmd_stat);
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
    EXPECT_NE(captured(cmd_stat).find("500 Hashing hit 0.0000\n"), std::string::npos);
    hashing = saved_hashing;
}

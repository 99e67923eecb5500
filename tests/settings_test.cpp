// The settings file reader: entries in a fixed order, the read stops at the first key
// or value that does not match and the variables after it keep their values.
#include <gtest/gtest.h>

#include <cstring>

#include "egbb/egbb.h"
#include "frontend/frontend.h"
#include "learn/learn.h"
#include "search/hash.h"
#include "search/search.h"
#include "support.h"

namespace {

void defaults()
{
    mb_hash = 4, kb_hash_pawn = 1024, check_nodes = 10000, nulling_move = 0, emtdf = 0, mtdf_window = 100;
    futility = 0, razor = 0, delta = 0, lmr = 0, egbb = 0, egbb_cache = 1, egbb_5men = 0, learning = 0;
    resign_value = -1000, enable_book = 1;
    strcpy(egbb_path, "unset");
}

}  // namespace

TEST(Settings, FullFileAnyWhiteSpace)
{
    defaults();
    read_settings("HASH=16\nHPAWN=2048 CHECKNODES=5000\n\nNULLMOVE=1\nMTDF=1\nABWINDOW=50\nFUTILITY=1\n"
                  "RAZOR=1\nDELTA=150\nLMR=1\nEGBB=0\nEGBBCACHE=8\nEGBBPATH=/tmp/egbb/\n5MEN=1\nLEARN=1\n"
                  "RESIGN_VALUE=-800\nBOOK=0");
    EXPECT_EQ(mb_hash, 16);
    EXPECT_EQ(kb_hash_pawn, 2048);
    EXPECT_EQ(check_nodes, 5000);
    EXPECT_EQ(nulling_move + emtdf + futility + razor + lmr, 5);
    EXPECT_EQ(mtdf_window, 50);
    EXPECT_EQ(delta, 150);
    EXPECT_EQ(egbb_cache, 8);
    EXPECT_STREQ(egbb_path, "/tmp/egbb/");
    EXPECT_EQ(egbb_5men, 1);
    EXPECT_EQ(learning, 1);
    EXPECT_EQ(resign_value, -800);
    EXPECT_EQ(enable_book, 0);
}

TEST(Settings, StopsAtTheFirstMismatch)
{
    struct Case {
        const char* text;
        int hash, hpawn, check;
    } cases[] = {
        {"HASH=8\nHPAWN=512\nCHECKNODE=5\nNULLMOVE=1\n", 8, 512, 10000},  // third key misspelt
        {"HASH=8\nhpawn=512\nCHECKNODES=5\n", 8, 1024, 10000},           // case matters
        {"HASH=8\nHPAWN =512\n", 8, 1024, 10000},                        // no blank before '='
        {"HASH=x8\nHPAWN=512\n", 4, 1024, 10000},                        // a value that does not parse
        {"HPAWN=512\nHASH=8\n", 4, 1024, 10000},                         // wrong order
        {"HASH= -3\nHPAWN=+7\nCHECKNODES=99999999999\n", -3, 7, 2147483647},
        {"", 4, 1024, 10000},
    };
    for (const Case& c : cases) {
        defaults();
        read_settings(c.text);
        EXPECT_EQ(mb_hash, c.hash) << c.text;
        EXPECT_EQ(kb_hash_pawn, c.hpawn) << c.text;
        EXPECT_EQ(check_nodes, c.check) << c.text;
        EXPECT_EQ(nulling_move, 0) << c.text;
    }
}

TEST(Settings, SettingsLine)
{
    defaults();
    EXPECT_EQ(capture_stdout(print_settings),
              "hash=4MB, hashpawn=1024KB, check_nodes=10000n, null move=false, mtdf=false, alpha/beta "
              "window=100cp, fut=false, razor=false, delta=false, delta margin=0cp, Late Move Reduction=false, "
              "egbb=false, egbb_5men=false, learing=false, resign=-1000, book=true\n\n");
    read_settings("HASH=4\nHPAWN=1024\nCHECKNODES=10000\nNULLMOVE=0\nMTDF=0\nABWINDOW=100\nFUTILITY=0\n"
                  "RAZOR=0\nDELTA=150\n");
    EXPECT_NE(capture_stdout(print_settings).find("delta=true, delta margin=150cp,"), std::string::npos);
}

// The shipped file beside the program: a slip in a key would silently leave that setting
// and every one after it at the built-in default.
TEST(Settings, ShippedFileIsReadToTheEnd)
{
    const std::string text = read_text(std::filesystem::path(OVRA_BUILD_DIR) / "ovra.rc");
    ASSERT_FALSE(text.empty());
    defaults();
    enable_book = -7;  // the last key: reached only when every key before it matched
    read_settings(text.c_str());
    EXPECT_EQ(enable_book, 1);
    EXPECT_STREQ(egbb_path, "./egbb/");
    EXPECT_EQ(egbb, 1);
    EXPECT_EQ(egbb_5men, 0);  // the build makes no five-man tables
    EXPECT_EQ(nulling_move + futility + razor + lmr, 4);
    EXPECT_GT(delta, 0);
    EXPECT_EQ(learning, 0);
}

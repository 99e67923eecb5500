// The settings file reader: entries in a fixed order, the read stops at the first key
// or value that does not match and the variables after it keep their values.
#include <gtest/gtest.h>

#include <algorithm>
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

// The reader names the first line it could not take and the key from which the values in
// force stand; a file read to its last key says nothing.
class SettingsFile : public TempFolderTest {};

TEST_F(SettingsFile, NamesTheLineWhereTheReadStopped)
{
    const std::string full = "HASH=16\nHPAWN=2048\nCHECKNODES=5000\nNULLMOVE=1\nMTDF=0\nABWINDOW=50\nFUTILITY=1\n"
                             "RAZOR=1\nDELTA=150\nLMR=1\nEGBB=0\nEGBBCACHE=8\nEGBBPATH=./egbb/\n5MEN=0\nLEARN=0\n"
                             "RESIGN_VALUE=-800\nBOOK=1\n";
    struct Case {
        std::string text;
        const char* said;  // the start of the message, or "" for none
        int hash;          // mb_hash afterwards, from 4
    } cases[] = {
        {full, "", 16},
        {full + "# trailing words are not read\n", "", 16},
        {"# my settings\n" + full, "ovra.rc line 1: \"# my settings\" not understood (expected HASH=<number>;", 4},
        {"HPAWN=2048\nHASH=16\n", "ovra.rc line 1: \"HPAWN=2048\" not understood (expected HASH=<number>;", 4},
        {"HASH=16\n\nCHECKNODES=5000\nHPAWN=2048\n",
         "ovra.rc line 3: \"CHECKNODES=5000\" not understood (expected HPAWN=<number>;", 16},
        {"HASH = 128\n", "ovra.rc line 1: \"HASH = 128\" not understood (expected HASH=<number>;", 4},
        {"HASH=128\nHPAWN =64\n", "ovra.rc line 2: \"HPAWN =64\" not understood (expected HPAWN=<number>;", 128},
        {"HASH=lots\n", "ovra.rc line 1: \"HASH=lots\" not understood (expected HASH=<number>;", 4},
        {"HASH=64MB\nHPAWN=64\n", "ovra.rc line 1: \"HASH=64MB\" not understood (expected HPAWN=<number>;", 64},
        {full.substr(0, full.find("EGBBPATH")) + "EGBBPATH=",
         "ovra.rc line 13: \"EGBBPATH=\" not understood (expected EGBBPATH=<folder>;", 16},
        {"HASH=16\nHPAWN=2048\n", "ovra.rc ends before CHECKNODES: CHECKNODES and every key after it keep ", 16},
        {"", "ovra.rc ends before HASH: HASH and every key after it keep ", 4},
        {"\x01\x02\n", "ovra.rc line 1: \"??\" not understood", 4},
    };
    for (const Case& c : cases) {
        defaults();
        std::ofstream("ovra.rc", std::ios::binary) << c.text;
        const std::string out = capture_stdout([] { EXPECT_TRUE(load_settings("ovra.rc")); });
        EXPECT_EQ(mb_hash, c.hash) << c.text;
        if (!*c.said) {
            EXPECT_EQ(out, "") << c.text;
            continue;
        }
        EXPECT_EQ(out.rfind(c.said, 0), 0u) << out;
        // One line, which names the key from which the earlier values stand.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_TRUE(out.find(" and every key after it keep their built-in values\n") != std::string::npos ||
                    out.find(" and every key after it keep the values in force\n") != std::string::npos)
            << out;
    }
    std::ofstream("ovra.rc") << "HASH=1\n" + std::string(200, 'x') + "\n";
    const std::string out = capture_stdout([] { load_settings("ovra.rc"); });
    EXPECT_NE(out.find("line 2: \"" + std::string(60, 'x') + "...\" not understood"), std::string::npos) << out;
    EXPECT_FALSE(load_settings("no such file"));
}

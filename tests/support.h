// What the tests share: standard output captured, a fixture whose tests run in a fresh
// folder of their own (removed afterwards), a reader of a whole file, and a position set up
// from FEN text.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "capture.h"
#include "position/position.h"

// Sets up a whole FEN (the fields after the board may be missing) and generates its moves.
// The FEN is not checked: a test board may be one that no game reaches.
inline void set_position(const std::string& fen)
{
    set_fen_text(fen.c_str());
    gen();
}

// The whole content of a file (empty when it cannot be read).
inline std::string read_text(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TempFolderTest : public ::testing::Test {
protected:
    std::filesystem::path home, dir;

    void SetUp() override
    {
        home = std::filesystem::current_path();
        char name[] = "/tmp/ovra-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        std::filesystem::current_path(dir);
    }

    void TearDown() override
    {
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }
};

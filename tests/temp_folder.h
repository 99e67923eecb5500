// A fixture whose tests run in a fresh folder of their own, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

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

// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/exe_path.h"

#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vexo {
namespace {

    TEST(ExecutablePath, IsTheRunningProgram)
    {
        const std::string path = executablePath();
        EXPECT_EQ(path, std::filesystem::read_symlink("/proc/self/exe").string());
        EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
    }

    // A path longer than any first guess at its length comes back whole: this test binary, copied
    // deep into a temporary folder, runs the test above from there.
    TEST(ExecutablePath, LongPathComesBackWhole)
    {
        test::TempDir dir;
        std::filesystem::path deep = dir.path();
        for (int level = 0; level < 8; ++level)
            deep /= std::string(100, static_cast<char>('a' + level));
        std::filesystem::create_directories(deep);
        const auto copy = deep / "platform_tests";
        std::filesystem::copy_file("/proc/self/exe", copy);
        ASSERT_GT(copy.string().size(), 800u);
        const std::string command = "'" + copy.string()
            + "' --gtest_filter=ExecutablePath.IsTheRunningProgram >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

} // namespace
} // namespace vexo

// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vexo {
namespace {

    // Each value lives in the slot's own buffer: the environment points at it, no copy is made
    // however many values come, and a value that does not fit changes nothing.
    TEST(EnvironmentSlot, SetsWithoutCopiesAndTakesItBack)
    {
        constexpr const char* name = "VEXO_TEST_SLOT";
        ::unsetenv(name);
        {
            EnvironmentSlot slot(name, 8);
            for (int i = 0; i < 1000; ++i) {
                ASSERT_TRUE(slot.set("t" + std::to_string(i)));
                ASSERT_EQ(std::getenv(name), slot.value());
            }
            EXPECT_STREQ(std::getenv(name), "t999");
            EXPECT_FALSE(slot.set("123456789"));
            EXPECT_FALSE(slot.set(std::string("a\0b", 3)));
            EXPECT_STREQ(std::getenv(name), "t999");
            slot.clear();
            EXPECT_EQ(std::getenv(name), nullptr);
            // Taken out by someone else (Qt, once it used the value), it comes back when set.
            ASSERT_TRUE(slot.set("again"));
            ::unsetenv(name);
            ASSERT_TRUE(slot.set("back"));
            EXPECT_EQ(std::getenv(name), slot.value());
            // One set by someone else since is theirs, and stays.
            ::setenv(name, "theirs", 1);
            slot.clear();
            EXPECT_STREQ(std::getenv(name), "theirs");
            ASSERT_TRUE(slot.set("mine"));
        }
        EXPECT_EQ(std::getenv(name), nullptr);
    }

} // namespace
} // namespace vexo

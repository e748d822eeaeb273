// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/whole_file.h"
#include "tests/engine/error_of.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace vexo::test {

inline unsigned modeOf(const std::string& path)
{
    // Follows links. If the call fails, the test is marked as failed and 0 is returned.
    struct stat st { };
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Restores the process umask when the test ends.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~UmaskScope() { ::umask(m_old); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_old;
};

} // namespace vexo::test

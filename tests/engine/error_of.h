// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vexo::test {

// The message of the Error that action throws, or "no error".
template <typename Error, typename F> std::string errorOf(F&& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace vexo::test

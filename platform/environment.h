// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexo {

// The value of the environment variable name; empty when it is not set.
std::string_view environmentVariable(const char* name);

// One environment variable whose text lives in a buffer of this object's, made once: setting it
// again rewrites that buffer, and nothing is ever copied. glibc keeps every value that setenv
// copied for the life of the process, so a variable set again and again to new values (by a
// peer on the bus, say) would grow the process without bound.
class EnvironmentSlot {
public:
    // Values of at most capacity bytes.
    EnvironmentSlot(std::string name, std::size_t capacity);
    ~EnvironmentSlot();
    EnvironmentSlot(const EnvironmentSlot&) = delete;
    EnvironmentSlot& operator=(const EnvironmentSlot&) = delete;

    // Puts value in the environment under the name; false, with nothing changed, for a value
    // longer than the capacity or holding a NUL.
    bool set(std::string_view value);
    // Takes the variable out of the environment while it is still this slot's; one that someone
    // else has set or removed since is left as it is.
    void clear();
    // The value as the environment holds it while it is this slot's.
    const char* value() const { return m_text.data() + m_name.size() + 1; }

private:
    bool inEnvironment() const;

    std::string m_name;
    std::size_t m_capacity;
    std::string m_text;
};

} // namespace vexo

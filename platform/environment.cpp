// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/environment.h"

#include <cstdlib>
#include <cstring>

namespace vexo {

std::string_view environmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    // Building a string_view from a null pointer is undefined.
    return value ? std::string_view(value) : std::string_view();
}

EnvironmentSlot::EnvironmentSlot(std::string name, std::size_t capacity)
    : m_name(std::move(name))
    , m_capacity(capacity)
    // "NAME=", the value and its NUL, never reallocated: the environment points into it.
    , m_text(m_name.size() + 1 + capacity + 1, '\0')
{
    std::memcpy(m_text.data(), m_name.data(), m_name.size());
    m_text[m_name.size()] = '=';
}

EnvironmentSlot::~EnvironmentSlot()
{
    clear();
}

bool EnvironmentSlot::inEnvironment() const
{
    return std::getenv(m_name.c_str()) == value();
}

bool EnvironmentSlot::set(std::string_view text)
{
    if (text.size() > m_capacity || text.find('\0') != std::string_view::npos)
        return false;
    char* at = m_text.data() + m_name.size() + 1;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    // putenv keeps the pointer, not a copy. While the entry is there it is rewritten in place;
    // otherwise the one entry is added again, so the environment's array never grows further.
    if (!inEnvironment())
        ::putenv(m_text.data());
    return true;
}

void EnvironmentSlot::clear()
{
    if (inEnvironment())
        ::unsetenv(m_name.c_str());
}

} // namespace vexo

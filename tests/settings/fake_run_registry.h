// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/run_entry.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vexo {

// The Run key as the tests want it: present or not, with or without full access, creatable or
// not, refusing writes or not. Every object made by factory() works on the same state.
struct FakeRunKey {
    bool exists = true;
    bool fullAccess = true;
    bool createAllowed = true;
    bool writeFails = false;
    std::map<std::string, std::string, std::less<>> values;

    int objects = 0; // registry objects alive
    int openKeys = 0; // keys open at this moment
    // High-water mark of openKeys; it passes 1 only when two objects hold the key open at once.
    int mostOpenKeys = 0;
    int creates = 0;
    int writes = 0;
    int deletes = 0;

    RunRegistryFactory factory();
};

class FakeRunRegistry final : public RunRegistry {
public:
    explicit FakeRunRegistry(FakeRunKey& key)
        : m_key(key)
    {
        ++m_key.objects;
    }
    ~FakeRunRegistry() override
    {
        // Closing first keeps openKeys right for an object destroyed while open.
        closeKey();
        --m_key.objects;
    }

    bool openKey() override
    {
        if (!m_key.exists || !m_key.fullAccess)
            return false;
        return open();
    }
    bool openOrCreateKey() override
    {
        if (!m_key.fullAccess)
            return false;
        if (!m_key.exists) {
            if (!m_key.createAllowed)
                return false;
            m_key.exists = true;
            ++m_key.creates;
        }
        return open();
    }
    bool valueExists(std::string_view name) override
    {
        return m_open && m_key.values.find(name) != m_key.values.end();
    }
    void writeString(std::string_view name, std::string_view data) override
    {
        if (!m_open || m_key.writeFails)
            throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
        ++m_key.writes;
        m_key.values[std::string(name)] = std::string(data);
    }
    bool deleteValue(std::string_view name) override
    {
        // Counts attempts, even on a closed key or a missing value, whereas writes counts
        // successes only.
        ++m_key.deletes;
        auto it = m_key.values.find(name);
        if (!m_open || it == m_key.values.end())
            return false;
        m_key.values.erase(it);
        return true;
    }
    void closeKey() override
    {
        if (m_open) {
            m_open = false;
            --m_key.openKeys;
        }
    }

private:
    bool open()
    {
        // Reopening closes first, so one object never counts twice in openKeys.
        closeKey();
        m_open = true;
        if (++m_key.openKeys > m_key.mostOpenKeys)
            m_key.mostOpenKeys = m_key.openKeys;
        return true;
    }

    FakeRunKey& m_key;
    bool m_open = false;
};

inline RunRegistryFactory FakeRunKey::factory()
{
    // Captures this, so a copy of the FakeRunKey needs its own factory() call.
    return [this] { return std::make_unique<FakeRunRegistry>(*this); };
}

} // namespace vexo

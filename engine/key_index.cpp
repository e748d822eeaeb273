// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/key_index.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace vexo {

std::uint64_t KeyIndex::hashOf(std::string_view key)
{
    return std::hash<std::string_view> {}(key);
}

std::uint64_t KeyIndex::nextGeneration()
{
    static std::atomic<std::uint64_t> last { 0 };
    return ++last;
}

void KeyIndex::changed()
{
    m_generation = nextGeneration();
}

std::size_t KeyIndex::probe(std::uint64_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].count != 0 && m_slots[i].hash != hash)
        i = (i + 1) & mask;
    return i;
}

void KeyIndex::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot {});
    for (const Slot& slot : old) {
        if (slot.count != 0)
            m_slots[probe(slot.hash)] = slot;
    }
}

void KeyIndex::add(std::string_view key)
{
    // Every line without "=" and every empty line has the empty key: no hashing for them.
    if (key.empty()) {
        if (m_emptyKeys++ == 0)
            changed();
        return;
    }
    // At most three quarters full, so that a probe stays short.
    if ((m_used + 1) * 4 > m_slots.size() * 3)
        grow();
    const std::uint64_t hash = hashOf(key);
    Slot& slot = m_slots[probe(hash)];
    if (slot.count++ == 0) {
        slot.hash = hash;
        ++m_used;
        changed();
    }
}

void KeyIndex::removeEmpty(std::uint64_t count)
{
    if (count == 0 || m_emptyKeys == 0)
        return;
    m_emptyKeys -= std::min(count, m_emptyKeys);
    if (m_emptyKeys == 0)
        changed();
}

void KeyIndex::remove(std::string_view key)
{
    if (key.empty()) {
        if (m_emptyKeys != 0 && --m_emptyKeys == 0)
            changed();
        return;
    }
    if (m_slots.empty())
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = probe(hashOf(key));
    if (m_slots[hole].count == 0 || --m_slots[hole].count != 0)
        return;
    // The last line with this key went: later slots of the same run move back into the hole, so
    // that no probe stops short at it.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].count != 0; next = (next + 1) & mask) {
        const std::size_t home = m_slots[next].hash & mask;
        const bool staysAfterHole
            = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!staysAfterHole) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Slot {};
    --m_used;
    changed();
    if (m_used == 0)
        m_slots = {};
}

bool KeyIndex::mayHold(std::string_view key) const
{
    if (key.empty())
        return m_emptyKeys != 0;
    return !m_slots.empty() && m_slots[probe(hashOf(key))].count != 0;
}

void KeyIndex::mayHoldEach(std::span<const std::string_view> keys, std::span<bool> answers) const
{
    // A batch's hashes stay on the stack; the slots they name are asked for before any is read.
    constexpr std::size_t kBatch = 32;
    std::uint64_t hashes[kBatch];
    const std::size_t mask = m_slots.empty() ? 0 : m_slots.size() - 1;
    for (std::size_t first = 0; first < keys.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, keys.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = hashOf(keys[first + i]);
            if (!m_slots.empty())
                __builtin_prefetch(&m_slots[hashes[i] & mask]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            answers[first + i] = keys[first + i].empty()
                ? m_emptyKeys != 0
                : !m_slots.empty() && m_slots[probe(hashes[i])].count != 0;
        }
    }
}

void KeyIndex::clear()
{
    if (distinctKeys() != 0)
        changed();
    m_slots = {};
    m_used = 0;
    m_emptyKeys = 0;
}

} // namespace vexo

// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vexo {

// How many lines hold each key, kept by the 64-bit hash of the key: what the clock tick asks
// before it reads any line. Two keys may share a hash; the index then says yes for a key no line
// holds, and the tick reads the lines for nothing, but it never says no for a key a line holds.
// Memory grows with the number of distinct keys, 16 bytes a slot, never with the lines: a huge
// file of empty lines has one key, the empty one, which is only counted.
class KeyIndex {
public:
    void add(std::string_view key);
    // key must have been added before.
    void remove(std::string_view key);
    // As many removals of the empty key at once; they must have been added before.
    void removeEmpty(std::uint64_t count);
    // Some line may hold key: no line does when this is false.
    bool mayHold(std::string_view key) const;
    // mayHold of each key, put in answers (as long as keys). A large index lies far outside the
    // caches, and asked one key at a time each answer waits for its own read of memory; asked
    // together, the reads of all the slots are under way at once.
    void mayHoldEach(std::span<const std::string_view> keys, std::span<bool> answers) const;
    void clear();
    // Changes whenever a key comes into the index or leaves it, not when one more or one fewer
    // line holds a key that stays: whoever works from the set of keys knows when to look again.
    // Numbers are never reused in the process, so a new index (a load) never meets an old one's.
    std::uint64_t generation() const { return m_generation; }
    std::size_t distinctKeys() const { return m_used + (m_emptyKeys != 0 ? 1 : 0); }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t count = 0; // 0: a free slot
    };
    static std::uint64_t hashOf(std::string_view key);
    static std::uint64_t nextGeneration();
    // The slot holding hash, or the free slot where it would go.
    std::size_t probe(std::uint64_t hash) const;
    void grow();
    void changed();

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    std::uint64_t m_emptyKeys = 0;
    std::uint64_t m_generation = nextGeneration();
};

} // namespace vexo

// A hash table keyed by text for the large tables of the liveries (tens of
// thousands of titles and registrations). The entries lie in one array in
// the order they were inserted; an index of 8-byte slots with open
// addressing finds them, each slot holding an entry's number and 32 bits of
// its key's hash, so that a probe compares text only where the hash bits
// agree. Built once per start-up and read by the matching; a node-based map
// spent most of the tables' build in allocations and cache misses, and slots
// holding whole entries at half load spent megabytes on empty ones, pages
// that a start-up pays to fault in.
//
// With CopyKeys the table keeps the keys' text in blocks of its own that
// never move: the view of a key stays valid until clear(), across any growth.
// Without, the caller's key views are kept and must outlive the table's use of
// them (the titles of the title store, which live for the process).
//
// Iteration is in the order of insertion. An insertion may move the entries
// (not the keys' text): iterators and references to entries last until the
// next insertion or clear().
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/fnv1a.h"

namespace ovr
{

template <class Value, bool CopyKeys> class FlatTextMap
{
  public:
    using value_type = std::pair<std::string_view, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // Room for `count` keys without growing.
    void reserve(std::size_t count)
    {
        m_entries.reserve(count);
        std::size_t capacity = kMinSlots;
        while (capacity * kMaxLoadNum < count * kMaxLoadDen)
            capacity *= 2;
        if (capacity > m_slots.size())
            rehash(capacity);
    }

    static std::uint64_t hashOf(std::string_view key) { return gf_fnv1a64(key); }

    // Asks the processor for the home slot of a key by its hash, so that a
    // loop over many keys can have the slots of the next ones on their way
    // while it works on one: the slots are spread over megabytes.
    void prefetch(std::uint64_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[home(gf_mixed(hash))]);
    }

    iterator find(std::string_view key) { return find(key, hashOf(key)); }
    // With the key's hashOf().
    iterator find(std::string_view key, std::uint64_t hash)
    {
        const std::size_t found = lookup(key, gf_mixed(hash)).entry;
        return found == kNone ? end() : begin() + static_cast<std::ptrdiff_t>(found);
    }
    const_iterator find(std::string_view key) const
    {
        const std::size_t found = lookup(key, gf_mixed(hashOf(key))).entry;
        return found == kNone ? end() : begin() + static_cast<std::ptrdiff_t>(found);
    }
    bool contains(std::string_view key) const { return find(key) != end(); }
    const Value& at(std::string_view key) const
    {
        const const_iterator found = find(key);
        if (found == end())
            throw std::out_of_range("FlatTextMap::at");
        return found->second;
    }

    // Inserts the key with the value unless it is there; the entry and
    // whether it was inserted, as std::unordered_map::try_emplace.
    template <class... Args> std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args)
    {
        return try_emplace_hashed(hashOf(key), key, std::forward<Args>(args)...);
    }
    // With the key's hashOf().
    template <class... Args>
    std::pair<iterator, bool> try_emplace_hashed(std::uint64_t hash, std::string_view key, Args&&... args)
    {
        if ((m_entries.size() + 1) * kMaxLoadDen > m_slots.size() * kMaxLoadNum)
            rehash(m_slots.empty() ? kMinSlots : m_slots.size() * 2);
        const std::uint64_t mixed = gf_mixed(hash);
        const Found found = lookup(key, mixed);
        if (found.entry != kNone)
            return {begin() + static_cast<std::ptrdiff_t>(found.entry), false};
        m_entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(keep(key)),
                               std::forward_as_tuple(std::forward<Args>(args)...));
        m_slots[found.slot] = gf_slot(mixed, m_entries.size() - 1);
        return {end() - 1, true};
    }

    // Empties the table; the slots, the entries' room and the first block of
    // key text stay for the next fill.
    void clear()
    {
        if (!m_entries.empty())
            std::fill(m_slots.begin(), m_slots.end(), std::uint64_t{0});
        m_entries.clear();
        if (m_blocks.size() > 1)
            m_blocks.resize(1);
        m_longKeys.clear();
        m_used = 0;
    }

  private:
    static constexpr std::size_t kMinSlots = 16;
    // At most 1/2 of the slots in use: linear probing stays short.
    static constexpr std::size_t kMaxLoadNum = 1;
    static constexpr std::size_t kMaxLoadDen = 2;
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The slot of the key, and its entry when it is there (else kNone and
    // the free slot where it would go).
    struct Found
    {
        std::size_t slot;
        std::size_t entry;
    };

    // Fibonacci hashing spreads FNV's weaker low bits over the high ones,
    // which give the home slot and the bits a slot keeps.
    static std::uint64_t gf_mixed(std::uint64_t hash) { return hash * 0x9E3779B97F4A7C15ull; }
    // A used slot: the high 32 bits of the mixed hash, and the entry's
    // number plus one (0 is a free slot).
    static std::uint64_t gf_slot(std::uint64_t mixed, std::size_t entry)
    {
        return (mixed & 0xFFFFFFFF00000000ull) | (static_cast<std::uint64_t>(entry) + 1);
    }
    std::size_t home(std::uint64_t mixed) const { return static_cast<std::size_t>(mixed >> m_shift); }

    Found lookup(std::string_view key, std::uint64_t mixed) const
    {
        if (m_slots.empty())
            return {0, kNone};
        const std::size_t mask = m_slots.size() - 1;
        const std::uint64_t tag = mixed & 0xFFFFFFFF00000000ull;
        for (std::size_t i = home(mixed);; i = (i + 1) & mask)
        {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0)
                return {i, kNone};
            if ((slot & 0xFFFFFFFF00000000ull) == tag)
            {
                const std::size_t entry = static_cast<std::size_t>((slot & 0xFFFFFFFFull) - 1);
                if (m_entries[entry].first == key)
                    return {i, entry};
            }
        }
    }

    // The slots kept the mixed hash's high 32 bits, of which the home slot is
    // the top: no key is hashed again.
    void rehash(std::size_t capacity)
    {
        std::vector<std::uint64_t> old(capacity, 0);
        old.swap(m_slots);
        m_shift = 64;
        for (std::size_t c = capacity; c > 1; c /= 2)
            --m_shift;
        const std::size_t mask = capacity - 1;
        for (const std::uint64_t slot : old)
        {
            if (slot == 0)
                continue;
            std::size_t i = home(slot);
            while (m_slots[i] != 0)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::string_view keep(std::string_view key)
    {
        if constexpr (!CopyKeys)
            return key.data() != nullptr ? key : std::string_view("", 0);
        else
        {
            // With a terminating zero, as a std::string's text has.
            const std::size_t bytes = key.size() + 1;
            char* text = nullptr;
            if (bytes > kBlockBytes / 4)
            {
                m_longKeys.push_back(std::make_unique_for_overwrite<char[]>(bytes));
                text = m_longKeys.back().get();
            }
            else
            {
                if (m_blocks.empty() || m_used + bytes > kBlockBytes)
                {
                    m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
                    m_used = 0;
                }
                text = m_blocks.back().get() + m_used;
                m_used += bytes;
            }
            std::memcpy(text, key.data(), key.size());
            text[key.size()] = '\0';
            return {text, key.size()};
        }
    }

    std::vector<std::uint64_t> m_slots;
    std::vector<value_type> m_entries;
    unsigned m_shift = 64;
    // Blocks of kBlockBytes filled in turn; keys too long for them apart.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_longKeys;
    std::size_t m_used = 0;
};

} // namespace ovr

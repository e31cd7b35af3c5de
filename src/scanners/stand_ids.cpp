#include "scanners/stand_ids.h"

#include <stdexcept>

namespace ovr
{
namespace
{

constexpr std::size_t kMinSlots = 16;

} // namespace

StandIds::Key StandIds::keyOf(std::string_view id)
{
    if (id.size() > kMaxIdBytes)
        throw std::length_error("stand id longer than 15 bytes");
    // Put together in registers: the words of a few byte stores read back
    // at once would wait for the stores to reach the cache. The last byte
    // is the length, so that "p1" and "p1\0" differ.
    Key key{0, static_cast<std::uint64_t>(id.size()) << 56};
    for (std::size_t i = 0; i < id.size(); ++i)
        key[i / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(id[i])) << (8 * (i % 8));
    return key;
}

std::uint64_t StandIds::hashOf(const Key& key)
{
    // The index takes the low bits: each multiply is followed by folding the
    // high half, where the product mixes every byte, into them.
    std::uint64_t h = key[0] * 0x9E3779B97F4A7C15ull + key[1];
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

void StandIds::reserve(std::size_t count)
{
    m_ids.reserve(count);
    std::size_t slots = kMinSlots;
    // At most half the slots used: probes stay short.
    while (slots < 2 * count)
        slots *= 2;
    if (slots > m_slots.size())
        rehash(slots);
}

bool StandIds::insert(std::string_view id)
{
    if (2 * (m_ids.size() + 1) > m_slots.size())
        rehash(m_slots.empty() ? kMinSlots : 2 * m_slots.size());
    const Key key = keyOf(id);
    const std::size_t slot = find(key);
    if (m_slots[slot] != 0)
        return false;
    m_ids.push_back(key);
    m_slots[slot] = static_cast<std::uint32_t>(m_ids.size());
    return true;
}

bool StandIds::contains(std::string_view id) const
{
    return id.size() <= kMaxIdBytes && !m_slots.empty() && m_slots[find(keyOf(id))] != 0;
}

std::size_t StandIds::find(const Key& key) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hashOf(key)) & mask;; i = (i + 1) & mask)
    {
        const std::uint32_t entry = m_slots[i];
        // Word by word: the array's own comparison is a call to memcmp.
        if (entry == 0 || (m_ids[entry - 1][0] == key[0] && m_ids[entry - 1][1] == key[1]))
            return i;
    }
}

void StandIds::rehash(std::size_t slots)
{
    m_slots.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t n = 0; n < m_ids.size(); ++n)
    {
        std::size_t i = static_cast<std::size_t>(hashOf(m_ids[n])) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = static_cast<std::uint32_t>(n + 1);
    }
}

} // namespace ovr

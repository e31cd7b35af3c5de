#include "scanners/stand_ids.h"

#include "core/fnv1a.h"

namespace ovr
{
namespace
{

constexpr std::size_t kMinSlots = 16;

} // namespace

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
    const std::size_t slot = find(id, gf_fnv1a64(id));
    if (m_slots[slot] != 0)
        return false;
    m_ids.emplace_back(id);
    m_slots[slot] = static_cast<std::uint32_t>(m_ids.size());
    return true;
}

bool StandIds::contains(std::string_view id) const
{
    return !m_slots.empty() && m_slots[find(id, gf_fnv1a64(id))] != 0;
}

std::size_t StandIds::find(std::string_view id, std::uint64_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask)
    {
        const std::uint32_t entry = m_slots[i];
        if (entry == 0 || m_ids[entry - 1] == id)
            return i;
    }
}

void StandIds::rehash(std::size_t slots)
{
    m_slots.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t n = 0; n < m_ids.size(); ++n)
    {
        std::size_t i = static_cast<std::size_t>(gf_fnv1a64(m_ids[n])) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = static_cast<std::uint32_t>(n + 1);
    }
}

} // namespace ovr

/*
 * Keeps the live aircraft in a vector and answers three look-ups (by key, by callsign and model,
 * by callsign) through open-addressed tables of slots that hold a member's index + 1. A change
 * that can move or drop members only marks the tables stale. The next look-up then rebuilds all
 * three at once, indexing members front to back so that each slot names the first match. push_back
 * indexes a new member in place while the tables are fresh and still have room. In debug builds
 * each look-up is checked against a linear scan.
 */
#include "traffic/live_aircraft.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <string_view>
#include <utility>

namespace ovr
{

namespace
{

std::uint64_t lf_callsignHash(std::string_view callsign)
{
    return std::hash<std::string_view>{}(callsign);
}

std::uint64_t lf_flightHash(std::string_view callsign, std::uint16_t model)
{
    // The model is offset by one before the multiply, so model 0 still changes the callsign's
    // hash.
    return lf_callsignHash(callsign) ^ ((static_cast<std::uint64_t>(model) + 1) * 0x9E3779B97F4A7C15ull);
}

std::size_t lf_home(std::uint64_t hash, std::size_t size)
{
    // The table size must be a power of two for the mask; a size of 16 keeps 4 bits of the mixed
    // hash.
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

} // namespace

LiveAircraftList::LiveAircraftList() = default;

LiveAircraftList::~LiveAircraftList() = default;

LiveAircraftList& LiveAircraftList::operator=(std::vector<LiveAc> aircraft)
{
    m_aircraft = std::move(aircraft);
    m_stale = true;
    return *this;
}

template <class Same>
std::uint32_t LiveAircraftList::lookUp(const std::vector<Slot>& table, std::uint64_t hash, Same same) const
{
    // Probing stops at a matching slot or at the first empty one, where at is 0. It ends because
    // rebuild and push_back keep every table at most half full.
    for (std::size_t i = lf_home(hash, table.size());; i = (i + 1) & (table.size() - 1))
    {
        const Slot& slot = table[i];
        if (slot.at == 0 || (slot.hash == hash && same(m_aircraft[slot.at - 1])))
        {
            return slot.at;
        }
    }
}

template <class Same>
void LiveAircraftList::insert(std::vector<Slot>& table, std::uint64_t hash, std::size_t i, Same same)
{
    // The first aircraft of a key or a flight is the one found, as a search
    // from the front finds it: a later one with the same is not entered.
    std::size_t at = lf_home(hash, table.size());
    for (; table[at].at != 0; at = (at + 1) & (table.size() - 1))
    {
        if (table[at].hash == hash && same(m_aircraft[table[at].at - 1]))
        {
            return;
        }
    }
    table[at] = Slot{hash, static_cast<std::uint32_t>(i + 1)};
}

void LiveAircraftList::index(std::size_t i)
{
    const LiveAc& a = m_aircraft[i];
    insert(m_byKey, a.aiKey, i, [&](const LiveAc& b) { return b.aiKey == a.aiKey; });
    if (!a.callsign.empty())
    {
        insert(m_flights, lf_flightHash(a.callsign, a.key.model), i,
               [&](const LiveAc& b) { return b.callsign == a.callsign && b.key.model == a.key.model; });
        insert(m_callsigns, lf_callsignHash(a.callsign), i,
               [&](const LiveAc& b) { return b.callsign == a.callsign; });
    }
}

void LiveAircraftList::rebuild()
{
    // At most half full.
    std::size_t size = 16;
    // With 20 aircraft, 42 slots are needed, so the size goes 16, 32, 64.
    while (size < 2 * (m_aircraft.size() + 1))
    {
        size *= 2;
    }
    for (std::vector<Slot>* table : {&m_byKey, &m_flights, &m_callsigns})
    {
        table->assign(size, Slot{});
    }
    for (std::size_t i = 0; i < m_aircraft.size(); ++i)
        index(i);
    m_stale = false;
}

void LiveAircraftList::push_back(LiveAc aircraft)
{
    m_aircraft.push_back(std::move(aircraft));
    // The room test mirrors rebuild's. With 64 slots, the 32nd aircraft gives 66 > 64, so it is
    // left for a rebuild instead of being indexed.
    if (m_stale || 2 * (m_aircraft.size() + 1) > m_byKey.size())
    {
        m_stale = true;
        return;
    }
    index(m_aircraft.size() - 1);
}

void LiveAircraftList::clear()
{
    m_aircraft.clear();
    m_stale = true;
}

void LiveAircraftList::swapErase(std::size_t i)
{
    // Moving the last member into slot i changes its index, so every table must be rebuilt.
    if (i + 1 != m_aircraft.size())
        m_aircraft[i] = std::move(m_aircraft.back());
    m_aircraft.pop_back();
    m_stale = true;
}

LiveAc* LiveAircraftList::find(std::uint32_t key)
{
    if (m_stale)
        rebuild();
    const std::uint32_t at = lookUp(m_byKey, key, [key](const LiveAc& a) { return a.aiKey == key; });
    // Slots hold index + 1, so 0 means no aircraft has the key.
    LiveAc* found = at == 0 ? nullptr : &m_aircraft[at - 1];
    assert(found == [&]() -> LiveAc*
           {
               const auto scan =
                   std::ranges::find_if(m_aircraft, [key](const LiveAc& a) { return a.aiKey == key; });
               return scan == m_aircraft.end() ? nullptr : &*scan;
           }());
    return found;
}

bool LiveAircraftList::hasFlight(std::string_view callsign, std::uint16_t model)
{
    // Members with an empty callsign are never entered in these tables, so the answer is false
    // without a look-up.
    if (callsign.empty())
        return false;
    if (m_stale)
        rebuild();
    const bool found =
        lookUp(m_flights, lf_flightHash(callsign, model),
               [&](const LiveAc& a) { return a.callsign == callsign && a.key.model == model; }) != 0;
    assert(found == std::ranges::any_of(m_aircraft, [&](const LiveAc& a)
                                        { return a.callsign == callsign && a.key.model == model; }));
    return found;
}

bool LiveAircraftList::hasCallsign(std::string_view callsign)
{
    if (callsign.empty())
        return false;
    if (m_stale)
        rebuild();
    const bool found = lookUp(m_callsigns, lf_callsignHash(callsign),
                              [&](const LiveAc& a) { return a.callsign == callsign; }) != 0;
    assert(found == std::ranges::any_of(m_aircraft, [&](const LiveAc& a) { return a.callsign == callsign; }));
    return found;
}

} // namespace ovr

#include "traffic/live_parking.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_panel_figures.h"
#include "airports/nearest_stand.h"
#include "airports/park_airport.h"
#include "airports/parking_state.h"
#include "airports/stand_find.h"
#include "airports/stand_list.h"
#include "airports/weekday_hour.h"
#include "core/flight_text.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "simlink/user_aircraft.h"
#include "traffic/ground_samples.h"
#include "traffic/ground_stand.h"
#include "traffic/making_way.h"
#include "traffic/not_created.h"
#include "traffic/static_parking.h"

namespace ovr
{

namespace
{

constexpr double kSamePositionDeg = 1e-8;
// A live aircraft that nobody reports at its stand goes after so long.
constexpr std::int64_t kMaxParkedMinutes = 90;
constexpr std::int64_t kMaxParkedMinutesHeavy = 180;
// A ground spawn is put on a stand only near the park airport.
constexpr double kSpawnNearParkAirportNm = 5.0;
// A rolling spawn must be about to stop: its next sample slow, its newest near.
constexpr double kSpawnSlowKt = 5.0;
constexpr double kSpawnNewestNearNm = 0.018898;
constexpr double kSpawnSearchNm = 0.0296976;
// Records at rest this long (or stopped) show an aircraft that has come to
// its stand, whichever way it was going: 3 minutes of ticks.
constexpr std::int64_t kRestForWideSearchTicks = 18000;

// Stands never given to traffic: the user's reserved stand and the stand the
// user aircraft stands on.
bool lf_userKeeps(const Stand& stand)
{
    std::string reserved;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        reserved = g_reservedStand;
    }
    if (!reserved.empty() && reserved == stand.name)
    {
        return true;
    }
    return stand.name == gf_nearestStandName(g_userPos.latitude, g_userPos.longitude);
}

bool lf_parkedActive(const LiveAc& ac)
{
    return ac.situation() == Situation::parked && ac.sim.simState == SimState::active;
}

std::int64_t lf_nowNs()
{
    return gf_loopClock().now().time_since_epoch().count();
}

// The parked active live aircraft, longest parked first: (key, seconds).
std::vector<std::pair<std::uint32_t, std::int64_t>> lf_longestParkedFirst()
{
    const std::int64_t now = lf_nowNs();
    std::vector<std::pair<std::uint32_t, std::int64_t>> parked;
    for (const LiveAc& ac : g_liveAircraft)
    {
        if (lf_parkedActive(ac))
        {
            parked.emplace_back(ac.aiKey, (now - ac.parkedTime) / 1'000'000'000);
        }
    }
    std::ranges::stable_sort(parked, std::ranges::greater{}, &std::pair<std::uint32_t, std::int64_t>::second);
    return parked;
}

enum class Way
{
    unknown,
    arriving,
    departing,
};

// Which way the aircraft goes at the park airport: landed here, or its
// route's ends.
Way lf_wayHere(const LiveAc& ac)
{
    if (ac.parkedDurationMark != 0 || ac.landingMark())
    {
        return Way::arriving;
    }
    IataCode here;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        here = g_parkAirport.code3;
    }
    if (here.empty() || here == IataCode("XXX"))
    {
        return Way::unknown;
    }
    const bool from = ac.origin == here;
    const bool to = ac.destination == here;
    if (to && !from)
    {
        return Way::arriving;
    }
    return from && !to ? Way::departing : Way::unknown;
}

// The wide search is for an aircraft that has come to rest where it will
// stay: an arrival, or one whose records have stood still or stopped for
// minutes. A departure holding short waits on its made-up samples for the
// runway instead.
bool lf_wideSearchFits(const LiveAc& ac)
{
    switch (lf_wayHere(ac))
    {
    case Way::arriving:
        return true;
    case Way::departing:
        return false;
    default:
        return ac.intake.restingSince != 0 &&
               g_clock.load() - ac.intake.restingSince >= kRestForWideSearchTicks;
    }
}

} // namespace

bool gf_departsFromParkAirport(const LiveAc& ac)
{
    return lf_wayHere(ac) == Way::departing;
}

void try2Park(LiveAc& ac, bool wide)
{
    if (ac.samples.empty())
    {
        gf_logWarning(fmt::format("{} empty sz?", "try2Park"));
        return;
    }
    if (wide && !lf_wideSearchFits(ac))
    {
        // Where it waits is searched again once it has waited long enough.
        return;
    }
    const LatLon at{ac.samples.back().latitude, ac.samples.back().longitude};
    // Standing where the last search looked: it would find the same.
    if (std::fabs(at.lat - ac.lastParkLatitude) < kSamePositionDeg &&
        std::fabs(at.lon - ac.lastParkLongitude) < kSamePositionDeg)
    {
        return;
    }
    ac.lastParkLatitude = at.lat;
    ac.lastParkLongitude = at.lon;
    Stand* found = gf_findStandNear(at, ac, wide ? kParkSearchWideNm : kParkSearchNm, wide);
    if (found == nullptr || lf_userKeeps(*found))
    {
        return;
    }
    // The stand list does not change below; the copy keeps the stand's data
    // for the log lines whatever the removals do.
    const Stand stand = *found;
    const auto standId = static_cast<std::uint32_t>(stand.numericId);
    for (LiveAc& other : g_liveAircraft)
    {
        if (&other != &ac && other.sim.standId == standId && lf_parkedActive(other))
        {
            gf_log(fmt::format("{:8}: {:8} removed, {} wants to park there", stand.name, other.callsign,
                               ac.callsign));
            removeAircraftFromSim(other);
        }
    }
    for (const std::int32_t adjacentId : stand.adjacent)
    {
        lf_clearAdjacentStand(adjacentId, ac, stand);
    }
    lf_makeWay(ac, stand);
    ac.sim.latitude = stand.latitude;
    ac.sim.longitude = stand.longitude;
    ac.sim.heading = stand.heading;
    ac.sim.standId = standId;
    ac.sim.standFlagCopy = stand.cargo;
    // When its data stops: the first report ahead that stands.
    const auto stop = std::find_if(ac.samples.begin() + 1, ac.samples.end(),
                                   [](const PositionSample& p)
                                   { return p.onGround != 0 || (p.airborne == 0 && p.groundSpeed <= 0.0); });
    const std::int64_t stopsAt = stop == ac.samples.end() ? 0 : stop->playMoment;
    if (ac.samples.size() > 1)
    {
        ac.samples.resize(1);
    }
    gf_movePhase(ac, Phase::intoStand, PhaseCause::parks);
    drive2Stand(ac, stand, stopsAt);
}

bool gf_adjacentStandClear(std::int32_t adjacentId, const LiveAc& parking, const Stand& stand)
{
    const Stand* adjacent = gf_placedStand(adjacentId);
    if (adjacent == nullptr)
    {
        return true;
    }
    return std::ranges::none_of(g_liveAircraft,
                                [&](const LiveAc& x) {
                                    return x.callsign != parking.callsign &&
                                           gf_liveInTheWay(x, adjacentId, *adjacent, parking, stand);
                                });
}

void gf_checkMaxPark(std::uint8_t extra)
{
    if (RT_PARKTRAFFIC_ONLY.current.load())
    {
        return;
    }
    const auto parkedLive = static_cast<std::int64_t>(std::ranges::count_if(g_liveAircraft, lf_parkedActive));
    const std::int32_t limit = gf_wantedParking();
    if (limit < 1)
    {
        return;
    }
    if (!INITIAL_LOAD_ONLY.current.load() && extra + parkedLive > limit)
    {
        const auto parked = lf_longestParkedFirst();
        LiveAc* longest = parked.empty() ? nullptr : gf_findLiveAc(parked.front().first);
        if (longest != nullptr && longest->sim.simState == SimState::active)
        {
            gf_log(fmt::format("{:8}: {} live max park exceeded, removed", gf_standName(longest->sim.standId),
                               longest->callsign));
            removeAircraftFromSim(*longest);
        }
    }
    const auto statics = static_cast<std::int64_t>(std::ranges::count_if(
        g_staticAircraft, [](const StaticAc& st)
        { return st.sim.simState == SimState::active || st.sim.simState == SimState::removing; }));
    if (g_staticAircraft.empty() || statics + extra + parkedLive <= limit)
    {
        return;
    }
    // The one that has stood longest goes, counted back through the week: on
    // Monday morning Sunday evening's arrival is older than midnight's.
    const std::uint64_t now = g_weekdayHour.load();
    const auto earliest = std::ranges::max_element(
        g_staticAircraft, {}, [now](const StaticAc& st) { return gf_staticAge(st, now); });
    if (earliest->sim.simState == SimState::active)
    {
        gf_log(fmt::format("{:8}: {} static max park exceeded, removed", gf_standName(earliest->sim.standId),
                           earliest->callsign));
        removeAircraftFromSim(*earliest);
    }
}

void gf_removeLongestParkedLive(std::size_t n)
{
    const auto parked = lf_longestParkedFirst();
    std::unordered_set<std::uint32_t> keys;
    for (std::size_t i = 0; i < std::min(n, parked.size()); ++i)
    {
        keys.insert(parked[i].first);
    }
    for (LiveAc& ac : g_liveAircraft)
    {
        if (keys.contains(ac.aiKey))
        {
            gf_log(
                fmt::format("live parked {} at {} removed", gf_flightText(ac), gf_standName(ac.sim.standId)));
            removeAircraftFromSim(ac);
        }
    }
}

std::optional<Stand> lf_standForNewAc(LiveAc& ac)
{
    if (ac.samples.empty() || g_stands.empty())
    {
        return std::nullopt;
    }
    LatLon airport;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        if (g_parkAirport.icao.empty())
        {
            return std::nullopt;
        }
        airport = LatLon{g_parkAirport.latitude, g_parkAirport.longitude};
    }
    PositionSample& front = ac.samples.front();
    LatLon at{front.latitude, front.longitude};
    if (gf_distanceNm(at, airport) > kSpawnNearParkAirportNm)
    {
        return std::nullopt;
    }
    if (front.onGround == 0)
    {
        const PositionSample& newest = ac.samples.back();
        if (ac.samples.size() < 2 || ac.samples[1].groundSpeed > kSpawnSlowKt ||
            gf_distanceNm(LatLon{newest.latitude, newest.longitude}, at) > kSpawnNewestNearNm)
        {
            return std::nullopt;
        }
        at = LatLon{newest.latitude, newest.longitude};
    }
    // A departure first seen standing still is parked only within metres of
    // a stand: farther off it holds short or queues for the runway.
    const double radius = gf_departsFromParkAirport(ac) ? kParkSearchNm : kSpawnSearchNm;
    Stand* found = gf_findStandNear(at, ac, radius, true);
    if (found == nullptr || lf_userKeeps(*found))
    {
        return std::nullopt;
    }
    const Stand stand = *found;
    // Still rolling in towards it, it is created rolling, and rolls in:
    // created on its stand 16 m before its data stopped there, an arrival
    // stood 16 s while its data crept on in. One rolling away from it (a
    // pushback seen from its start) is created there.
    const LatLon standAt{stand.latitude, stand.longitude};
    if (front.onGround == 0 &&
        (gf_distanceNm(LatLon{front.latitude, front.longitude}, standAt) - gf_distanceNm(at, standAt)) *
                kMetresPerNm >
            kBeyondScatterMetres)
    {
        return std::nullopt;
    }
    // A spawn does not push others off their stands: a neighbour in the way
    // keeps its stand and this aircraft is not put into the simulator.
    const bool neighboursClear =
        std::ranges::all_of(stand.adjacent, [&](std::int32_t adjacentId)
                            { return gf_adjacentStandClear(adjacentId, ac, stand); });
    if (!lf_standWanted(stand.numericId, ac.callsign) || !neighboursClear)
    {
        gf_logNotCreated(ac, ac.aiKey, fmt::format("its stand {} is taken", stand.name));
        ac.sim.erase = 1;
        return std::nullopt;
    }
    lf_makeWay(ac, stand);
    front.onGround = 1;
    front.groundSpeed = 0.0;
    return stand;
}

void gf_checkParkedLiveAc()
{
    const std::int64_t now = gf_loopClock().now().time_since_epoch().count();
    const bool keepAll = INITIAL_LOAD_ONLY.current.load();
    for (LiveAc& live : g_liveAircraft)
    {
        if (live.sim.simState != SimState::active || live.situation() != Situation::parked)
        {
            continue;
        }
        std::uint32_t minutes = 0;
        if (live.reportedAtStand == 0)
        {
            const auto parked = std::chrono::nanoseconds(std::max<std::int64_t>(now - live.parkedTime, 0));
            const auto limit = std::chrono::minutes(
                live.category == AircraftCategory::heavy ? kMaxParkedMinutesHeavy : kMaxParkedMinutes);
            if (parked > limit && !keepAll)
            {
                gf_removeQuietly(live);
                continue;
            }
            minutes =
                static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::minutes>(parked).count());
        }
        g_parkedLive.push_back(ParkedLive{live.callsign, 0, live.sim.standId, minutes});
    }
    std::ranges::sort(g_parkedLive, {}, &ParkedLive::minutesParked);
}

std::size_t gf_countParkedLiveAc(bool withMean)
{
    std::size_t count = 0;
    double hours = 0.0;
    const std::int64_t now = gf_loopClock().now().time_since_epoch().count();
    for (const LiveAc& ac : g_liveAircraft)
    {
        if (ac.situation() == Situation::parked && ac.sim.simState == SimState::active)
        {
            ++count;
            hours += static_cast<double>(now - ac.parkedTime) / 3.6e12;
        }
    }
    if (withMean)
    {
        g_parkedMeanHoursShown.store(count == 0 ? -1.0f
                                                : static_cast<float>(hours / static_cast<double>(count)));
    }
    return count;
}

} // namespace ovr

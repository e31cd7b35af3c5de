// The static parking of the park airport fills a share of its stands with
// parked aircraft that look as the real airport does at this hour:
//
// 1. The aircraft that the service reports parked at the airport come first:
//    each gets the nearest suitable stand to its reported position, unless
//    it flies live, the stand is reserved or taken, or its wings would reach
//    into a neighbour already chosen.
// 2. The rest, up to the park limit, come from the options learned for the
//    stands: a search of the aircraft seen there in this half hour of this
//    weekday, then in windows widening half hour by half hour up to MAX_FIT
//    (the fit steps), then, when allowed, of any weekday and of the derived
//    (soft) sightings. The last step of a pass usually finds more than is
//    still wanted; a random share of it is dropped so that the airport does
//    not always fill from the same end.
// 3. The candidates are placed from the back of their vector, one per 500 ms
//    creation slot, the youngest arrival first, each checked once more
//    against the live and static aircraft on and beside its stand.
#include "traffic/static_parking.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include <gsl/gsl>

#include <fmt/format.h>

#include "airports/airport_panel_figures.h"
#include "airports/max_fit.h"
#include "airports/nearest_stand.h"
#include "airports/park_airport.h"
#include "airports/stand_find.h"
#include "airports/stand_list.h"
#include "airports/stand_marks.h"
#include "airports/static_parking_search.h"
#include "airports/weekday_hour.h"
#include "core/callsign_marks.h"
#include "core/code_pool.h"
#include "core/flight_text.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/text.h"
#include "core/time.h"
#include "core/window_repaint.h"
#include "core/window_requests.h"
#include "liveries/livery_matching.h"
#include "liveries/model_lookups.h"
#include "service/traffic_reader.h"
#include "simlink/user_aircraft.h"
#include "traffic/parking_window.h"
#include "traffic/queues.h"
#include "traffic/static_candidates.h"

namespace ovr
{

std::vector<StaticRemoval> g_staticRemovals;
std::vector<ParkPosition> g_keptPositions;
std::unordered_set<std::uint32_t> g_liveIdsInUse;
std::uint32_t g_staticRunningNumber = 0;
std::atomic<std::uint8_t> g_parkingBusy{0};
std::atomic<std::int32_t> g_parkingCandidateCount{0};

namespace
{

constexpr std::uint32_t kHighestStaticKey = 9999;
// Clearance of aircraft on neighbouring stands: the summed half spans with
// a margin.
constexpr double kStandClearanceFactor = 1.1;

// The calculation's parked-traffic request: its number while it waits, and
// whether its records came.
std::uint64_t g_calcParkedSequence = 0;
bool g_calcParkedAnswered = false;

std::string lf_detcs(const ParkCandidate& candidate, std::uint32_t number)
{
    if (candidate.callsign.empty())
    {
        return kStaticMark.with(fmt::format("{}{}", g_airlineCodes.text(candidate.key.airline), number));
    }
    const std::string& first = candidate.stays != 0 ? candidate.callsign : candidate.callsign2;
    const std::string& second = candidate.stays != 0 ? candidate.callsign2 : candidate.callsign;
    return gf_staticCallsign(first.empty() ? second : first);
}

// Whether an aircraft of half span `radius` on `stand` and one of half span
// `otherRadius` on `other` would touch.
bool lf_standsTooClose(const Stand& stand, double radius, const Stand& other, double otherRadius)
{
    const double d =
        gf_distanceNm(LatLon{stand.latitude, stand.longitude}, LatLon{other.latitude, other.longitude});
    return (radius + otherRadius) * kStandClearanceFactor >= d;
}

// The window shows how many candidates still wait to be placed.
void lf_showWaitingCandidates()
{
    const auto waiting = static_cast<std::int32_t>(g_parkCandidates.size());
    if (g_parkingCandidateCount.exchange(waiting) != waiting)
    {
        gf_repaintMainWindow();
    }
}

} // namespace

std::uint32_t gf_nextStaticKey()
{
    std::unordered_set<std::uint32_t> held;
    held.reserve(g_staticAircraft.size());
    for (const StaticAc& ac : g_staticAircraft)
    {
        held.insert(ac.aiKey);
    }
    for (std::uint32_t tries = 0; tries < kHighestStaticKey; ++tries)
    {
        g_staticRunningNumber = g_staticRunningNumber % kHighestStaticKey + 1;
        if (!held.contains(g_staticRunningNumber))
        {
            return g_staticRunningNumber;
        }
    }
    return 0;
}

std::uint64_t gf_arrivalOf(std::uint64_t now, std::uint32_t age)
{
    const std::uint32_t weekday = std::clamp<std::uint32_t>(gf_weekdayOf(now), 1, 7);
    const std::int64_t index = static_cast<std::int64_t>(weekday - 1) * kSlotsPerDay + gf_slotOf(now) -
                               static_cast<std::int64_t>(age);
    const std::int64_t wrapped = ((index % kSlotsPerWeek) + kSlotsPerWeek) % kSlotsPerWeek;
    return gf_packWeekdayHour(static_cast<std::uint32_t>(wrapped / kSlotsPerDay) + 1,
                              static_cast<std::uint32_t>(wrapped % kSlotsPerDay));
}

std::uint32_t gf_arrivalIndex(std::uint64_t arrival)
{
    const std::uint32_t weekday = std::clamp<std::uint32_t>(gf_weekdayOf(arrival), 1, 7);
    return (weekday - 1) * kSlotsPerDay + gf_slotOf(arrival);
}

std::uint32_t gf_staticAge(const StaticAc& aircraft, std::uint64_t now)
{
    const std::uint32_t day = gf_weekdayOf(aircraft.sim.parkedSince);
    const std::uint32_t slot = gf_slotOf(aircraft.sim.parkedSince);
    if (day < 1 || day > 7 || slot >= kSlotsPerDay)
    {
        return 0;
    }
    return static_cast<std::uint32_t>(gf_halfHoursBetween(day, slot, gf_weekdayOf(now), gf_slotOf(now)));
}

std::uint64_t lf_logDay()
{
    const std::uint64_t now = g_weekdayHour.load();
    const std::uint32_t weekday = gf_weekdayOf(now);
    gf_log(fmt::format("\n{} (utc) It is day {} ({}), {:.1F} hours", gf_shiftedTimeString(), weekday,
                       gf_weekdayName(static_cast<std::int32_t>(weekday)),
                       gf_fitHours(static_cast<std::int32_t>(gf_slotOf(now)))));
    return now;
}

void lf_takeLiveIdentities()
{
    CollectedIdentities taken = g_trafficReader.takeCollected();
    g_callsignsInUse.clear();
    for (const std::string& callsign : taken.callsigns)
    {
        g_callsignsInUse.insert(callsign);
    }
    g_liveIdsInUse = std::move(taken.ids);
}

void lf_markReservedStands()
{
    for (Stand& stand : g_stands)
    {
        stand.staticTaken = 0;
        stand.reserved = 0;
        stand.adjacentTaken = 0;
    }
    std::string reserved;
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        reserved = g_reservedStand;
    }
    const std::string userStand = gf_nearestStandName(g_userPos.latitude, g_userPos.longitude);
    for (Stand& stand : g_stands)
    {
        if ((!reserved.empty() && stand.name == reserved) || (!userStand.empty() && stand.name == userStand))
        {
            stand.reserved = 1;
        }
    }
}

ParkedTake gf_collectParkedTraffic(std::uint64_t sequence)
{
    try
    {
        return gf_takeParkedTraffic(sequence);
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{}: {}", "ParkedTraffic", e.what()));
        return ParkedTake::none;
    }
}

bool gf_armCalcParkedTraffic()
{
    g_calcParkedAnswered = false;
    g_calcParkedSequence = MAX_PARK_SEL.current.load() > 0 ? gf_armParkedTraffic() : 0;
    return g_calcParkedSequence != 0;
}

bool gf_calcParkedTrafficReady()
{
    if (g_calcParkedSequence == 0)
    {
        return true;
    }
    const ParkedTake take = gf_collectParkedTraffic(g_calcParkedSequence);
    if (take == ParkedTake::pending)
    {
        return false;
    }
    g_calcParkedSequence = 0;
    g_calcParkedAnswered = take == ParkedTake::answered;
    return true;
}

void gf_calcStaticParked()
{
    const std::uint64_t now = lf_logDay();
    gf_markParkingBusy();
    g_parkCandidates.clear();
    g_keptPositions.clear();
    g_parkedLive.clear();
    g_staticMeanFitShown.store(-1.0f);
    g_parkedMeanHoursShown.store(-1.0f);
    g_fitUsedSoft.store(0);
    g_fitUsedOtherDays.store(0);
    lf_takeLiveIdentities();
    lf_markReservedStands();

    const bool parkedOnly = RT_PARKTRAFFIC_ONLY.current.load();
    // Records of an earlier request never stand in for this one.
    const bool answered = g_calcParkedAnswered;
    g_calcParkedAnswered = false;
    if (MAX_PARK_SEL.current.load() > 0)
    {
        if (answered)
        {
            lf_pickParkedTraffic();
        }
        if (!parkedOnly)
        {
            gf_log(fmt::format("{} parking position{} from PT", g_parkCandidates.size(),
                               gf_pluralU64(g_parkCandidates.size())));
        }
    }
    const auto byAge = [](const ParkCandidate& a, const ParkCandidate& b) { return a.age < b.age; };
    if (!parkedOnly)
    {
        const std::int32_t limit = gf_wantedParking();
        if (limit > static_cast<std::int32_t>(g_parkCandidates.size()))
        {
            lf_fitPasses(now, limit, 0);
        }
        std::ranges::stable_sort(g_parkCandidates, byAge);
        if (g_parkCandidates.size() > static_cast<std::size_t>(std::max(limit, 0)))
        {
            g_parkCandidates.resize(static_cast<std::size_t>(std::max(limit, 0)));
        }
    }
    lf_showWaitingCandidates();
    if (g_parkCandidates.empty())
    {
        gf_log("no parking positions found");
        gf_markParkingDone();
        return;
    }
    const std::size_t count = g_parkCandidates.size();
    if (parkedOnly)
    {
        gf_log(fmt::format("{} positions from RT parktraffic only\n", count));
    }
    else
    {
        gf_log(fmt::format(
            "{} positions ({}% vs wanted {}%, with Max fit={:.1F} hours)\n", count,
            gf_percentOf(static_cast<std::int64_t>(count), static_cast<std::int64_t>(g_stands.size())),
            gf_parkingPercentInForce(), gf_fitHours(MAX_FIT.current.load())));
    }
    // The back is placed first: the youngest arrivals.
    std::ranges::stable_sort(g_parkCandidates,
                             [&](const ParkCandidate& a, const ParkCandidate& b) { return byAge(b, a); });
}

void lf_checkStaticStand()
{
    if (g_parkCandidates.empty() || g_stands.empty())
    {
        return;
    }
    ParkCandidate candidate = std::move(g_parkCandidates.back());
    g_parkCandidates.pop_back();
    lf_showWaitingCandidates();

    // The id comes from a calculation that may be older than the stand list:
    // it is checked before anything is looked up by it.
    const Stand* stand = candidate.standId >= 1 ? gf_findStand(candidate.standId) : nullptr;
    if (stand == nullptr)
    {
        gf_logWarning(fmt::format("stand with id {} not found",
                                  gf_standName(static_cast<std::uint32_t>(std::max(candidate.standId, 0)))));
        return;
    }
    const auto standId = static_cast<std::uint32_t>(stand->numericId);
    const double radius = gf_wingspanOf(candidate.key.model);
    const auto isNeighbour = [&](std::uint32_t id)
    { return std::ranges::find(stand->adjacent, static_cast<std::int32_t>(id)) != stand->adjacent.end(); };
    const auto touches = [&](std::uint32_t id, double otherRadius)
    {
        const Stand* other = gf_findStand(static_cast<std::int32_t>(id));
        return other != nullptr && lf_standsTooClose(*stand, radius, *other, otherRadius);
    };

    for (const LiveAc& live : g_liveAircraft)
    {
        if (live.situation() != Situation::parking && live.situation() != Situation::parked)
        {
            continue;
        }
        if (live.sim.standId == standId)
        {
            gf_log(fmt::format("{:8}: no static parking for {}, live aircraft {} standing here", stand->name,
                               candidate.callsign, live.callsign));
            return;
        }
        if (live.sim.standId >= 1 && isNeighbour(live.sim.standId) && touches(live.sim.standId, live.radius))
        {
            gf_log(fmt::format(
                "{:8}: no static parking for {}, live aircraft {} is adjacent at {}, possibly colliding",
                stand->name, candidate.callsign, live.callsign, gf_standName(live.sim.standId)));
            return;
        }
    }
    for (const StaticAc& other : g_staticAircraft)
    {
        if (other.sim.standId == standId || (other.sim.standId >= 1 && isNeighbour(other.sim.standId) &&
                                             touches(other.sim.standId, other.radius)))
        {
            gf_log(fmt::format(
                "{:8}: no static parking for {}, static aircraft {} is adjacent at {}, possibly colliding",
                stand->name, candidate.callsign, other.callsign, gf_standName(other.sim.standId)));
            return;
        }
    }
    if (stand->occupied != 0)
    {
        gf_log(fmt::format("{:8}: no static parking for {}, live aircraft occupies the stand", stand->name,
                           candidate.callsign));
        return;
    }

    const std::uint32_t key = gf_nextStaticKey();
    if (key == 0)
    {
        return;
    }
    FlightBase flight;
    flight.key = candidate.key;
    flight.callsign = lf_detcs(candidate, key);
    flight.secondCallsign = candidate.callsign;
    flight.text = candidate.callsign2;
    flight.registration = candidate.registration;
    const AiAircraftRecord record = gf_makeAiRecord(flight, key);
    StaticAc placed =
        gf_makeStaticAc(record, standId, stand->latitude, stand->longitude, stand->heading, stand->cargo);
    if (!gf_matchLivery(placed, stand->name, stand->cargo != 0))
    {
        return;
    }
    placed.source = candidate.source;
    placed.identity = candidate.identity;
    placed.sim.parkedSince = gf_arrivalOf(g_weekdayHour.load(), candidate.age);
    placed.sim.simState = SimState::adding;

    CreateRequest request;
    request.initPosition.Latitude = placed.sim.latitude;
    request.initPosition.Longitude = placed.sim.longitude;
    request.initPosition.Altitude = g_parkAirport.elevation;
    request.initPosition.Heading = placed.sim.heading * kRadToDeg;
    request.initPosition.OnGround = 1;
    request.callsign = placed.callsign;
    request.liveryTitle = placed.liveryTitle;
    request.key = key;
    g_staticAircraft.push_back(std::move(placed));
    g_createQueueStatic.push_back(std::move(request));
}

std::int32_t gf_wantedParking()
{
    const auto stands = static_cast<std::int64_t>(g_stands.size());
    const std::int32_t maxPark = MAX_PARK_SEL.current.load();
    std::int32_t limit = 0;
    std::int32_t shownPercent = 0;
    const std::int64_t pct = gf_parkingPercentInForce();
    if (maxPark > 0)
    {
        std::int64_t wanted = 0;
        // The floor of one stand is for small airports with a real share;
        // with nothing asked for or nothing to fill it stays empty.
        if (stands > 0 && pct > 0)
        {
            wanted = stands > 1 && (stands > 3 || pct >= 50)
                         ? std::llround(static_cast<double>(pct * stands) / 100.0)
                         : 1;
        }
        limit = std::min(maxPark, gsl::narrow<std::int32_t>(wanted));
        shownPercent = gf_percentOf(limit, stands);
    }
    else
    {
        shownPercent = static_cast<std::int32_t>(pct);
    }
    const bool countChanged = g_staticWanted.exchange(limit) != limit;
    const bool percentChanged = g_staticWantedPercent.exchange(shownPercent) != shownPercent;
    if (countChanged || percentChanged)
    {
        gf_repaintMainWindow();
    }
    return limit;
}

void gf_listForRemoval(const StaticAc& aircraft)
{
    if (!gf_listedForRemoval(aircraft))
    {
        g_staticRemovals.push_back(StaticRemoval{aircraft.callsign, aircraft.sim.standId});
    }
}

bool gf_listedForRemoval(const StaticAc& aircraft)
{
    return std::ranges::any_of(
        g_staticRemovals, [&](const StaticRemoval& r)
        { return r.standId == aircraft.sim.standId && r.callsign == aircraft.callsign; });
}

void gf_removeAllStatics()
{
    for (StaticAc& ac : g_staticAircraft)
    {
        removeAircraftFromSim(ac);
    }
    std::erase_if(g_staticAircraft,
                  [](const StaticAc& a) { return a.sim.erase != 0 || a.sim.createCancelled != 0; });
}

void gf_markParkingBusy()
{
    if (const auto busy = gf_parkingWindow().parkingBusy)
    {
        busy();
    }
    else
    {
        g_parkingBusy.store(1);
    }
}

void gf_markParkingDone()
{
    if (const auto done = gf_parkingWindow().parkingDone)
    {
        done();
    }
    else
    {
        g_parkingBusy.store(0);
        g_staticRenewMinutes.store(20);
    }
}

} // namespace ovr

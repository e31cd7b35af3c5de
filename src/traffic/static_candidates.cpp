/*
 * Builds g_parkCandidates, the aircraft to place on the park airport's stands.
 * lf_pickParkedTraffic turns the service's parked records into candidates on a stand within 110 m,
 * skipping live aircraft and reserved, chosen or crowded stands, and lets an earlier static stay.
 * lf_fitPasses then fills up to the wanted count from learned stand options in up to four passes
 * over one StandSearch, each widening the fit step by step. Progress is counted in stands with
 * staticTaken set, not in candidates.
 */
#include "traffic/static_candidates.h"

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
#include "traffic/static_parking.h"
#include <algorithm>
#include <cmath>
#include <exception>
#include <fmt/format.h>
#include <gsl/gsl>
#include <mutex>

namespace ovr
{

namespace
{

constexpr std::size_t kBatchReserve = 512;
// 110 m: how far a reported parked aircraft may stand from its stand.
constexpr double kParkedStandSearchNm = 0.05939524838012959;

// lf_fillByFit measures its progress by this count taken before and after each step.
std::size_t lf_countChosenStands()
{
    std::size_t n = 0;
    for (const Stand& stand : g_stands)
    {
        n += stand.staticTaken != 0 ? 1 : 0;
    }
    return n;
}

// The id is read before the move; the stand and its neighbours are then marked for the checks of
// later records.
void lf_addCandidate(ParkCandidate candidate)
{
    const std::int32_t standId = candidate.standId;
    g_parkCandidates.push_back(std::move(candidate));
    gf_markStandAndAdjacent(standId);
}

} // namespace

// An empty registration never matches; the ghost test matches a live aircraft flying as this
// callsign's ghost.
bool lf_sameAircraft(const ParkedTrafficRecord& record, const LiveAc& live)
{
    return live.aiKey == record.hexId || live.callsign == record.callsign ||
           kGhostMark.marks(live.callsign, record.callsign) ||
           (!record.registration.empty() && live.registration == record.registration);
}

// With only parked traffic wanted the park limit is ignored; otherwise a limit of 0 picks nothing.
void lf_pickParkedTraffic()
{
    const bool parkedOnly = RT_PARKTRAFFIC_ONLY.current.load();
    const auto limit = static_cast<std::size_t>(std::max(gf_wantedParking(), 0));
    if (limit == 0 && !parkedOnly)
    {
        return;
    }
    const std::uint64_t now = g_weekdayHour.load();
    for (const ParkedTrafficRecord& record : g_trafficReader.parkedRecords)
    {
        if (!parkedOnly && g_parkCandidates.size() >= limit)
        {
            break;
        }
        if (record.callsign.empty() || g_liveIdsInUse.contains(record.hexId) ||
            g_callsignsInUse.contains(record.callsign) ||
            g_callsignsInUse.contains(kGhostMark.with(record.callsign)) ||
            std::ranges::any_of(g_liveAircraft,
                                [&](const LiveAc& live) { return lf_sameAircraft(record, live); }))
        {
            continue;
        }
        FlightBase flight = record;
        // An airline id outside the table or without text is taken from the callsign, else PVT.
        if (flight.key.airline >= g_airlineCodes.size() || g_airlineCodes.text(flight.key.airline).empty())
        {
            const std::optional<std::string> airline = gf_airlineFromCallsign(record.callsign);
            flight.key.airline = gf_airlineId(airline ? *airline : std::string("PVT"));
        }
        const AiAircraftRecord aircraft = gf_makeAiRecord(flight, record.hexId);
        // The slot serves as the age in half hours; a negative slot counts as 0. Example: age 4 at
        // day 3, slot 10 gives arrival day 3, slot 6.
        const auto age = static_cast<std::uint32_t>(std::max(record.slot, 0));
        Stand* stand = gf_findStandNear(LatLon{record.latitude, record.longitude}, aircraft,
                                        kParkedStandSearchNm, false);
        if (stand == nullptr)
        {
            gf_logContinuation(fmt::format("[{:10}: {:8x} {:8} {:12}, hh:{} ===> no stand for PT {}",
                                           record.standName, record.hexId, record.callsign,
                                           record.registration, record.slot,
                                           fmt::format("{:.6f},{:.6f}", record.latitude, record.longitude)));
            continue;
        }
        // Reserved stands (the reserved name and the user's nearest stand) and stands already
        // chosen are skipped.
        if (stand->reserved != 0 || stand->staticTaken != 0)
        {
            continue;
        }
        // A stand beside chosen ones is refused when a chosen neighbour lies closer than this
        // aircraft's radius plus that candidate's wingspan figure, with no 1.1 margin here.
        if (stand->adjacentTaken != 0)
        {
            bool conflict = false;
            for (const std::int32_t id : stand->adjacent)
            {
                const Stand* neighbour = id > 0 ? gf_findStand(id) : nullptr;
                if (neighbour == nullptr)
                {
                    continue;
                }
                for (const ParkCandidate& other : g_parkCandidates)
                {
                    if (other.standId == id &&
                        gf_distanceNm(LatLon{stand->latitude, stand->longitude},
                                      LatLon{neighbour->latitude, neighbour->longitude}) <
                            aircraft.radius + gf_wingspanOf(other.key.model))
                    {
                        conflict = true;
                    }
                }
            }
            if (conflict)
            {
                continue;
            }
        }
        const std::string starred = kStaticMark.with(record.callsign);
        bool keptExisting = false;
        // Static source-0 aircraft on this stand, adding or active, are weighed against the
        // record; one already carrying the starred callsign is left alone.
        for (StaticAc& existing : g_staticAircraft)
        {
            if (existing.source != 0 ||
                existing.sim.standId != static_cast<std::uint32_t>(stand->numericId) ||
                existing.callsign == starred ||
                (existing.sim.simState != SimState::adding && existing.sim.simState != SimState::active))
            {
                continue;
            }
            // The existing static keeps the stand when the record's week index is not later and
            // the arrival differs: a static since day 2, slot 10 beats a record arriving day 2,
            // slot 8. Its age is counted from parkedSince to now and the record is dropped.
            const std::uint64_t arrival = gf_arrivalOf(now, age);
            if (gf_arrivalIndex(arrival) <= gf_arrivalIndex(existing.sim.parkedSince) &&
                arrival != existing.sim.parkedSince)
            {
                ParkCandidate keep;
                keep.identity = existing.identity;
                keep.source = 0;
                keep.standId = stand->numericId;
                keep.age = static_cast<std::uint32_t>(gf_halfHoursBetween(
                    gf_weekdayOf(existing.sim.parkedSince), gf_slotOf(existing.sim.parkedSince),
                    gf_weekdayOf(now), gf_slotOf(now)));
                keep.key = existing.key;
                keep.callsign = kStaticMark.without(existing.callsign);
                keep.registration = existing.registration;
                keep.stays = 1;
                lf_addCandidate(std::move(keep));
                keptExisting = true;
                break;
            }
            // Listed, not marked as removing: its removal is queued when the
            // list is worked off, and a removal is queued only once.
            gf_listForRemoval(existing);
        }
        if (keptExisting)
        {
            continue;
        }
        // Otherwise the record's aircraft becomes the candidate, the other statics on the stand
        // having been listed for removal.
        ParkCandidate candidate;
        candidate.identity = record.hexId;
        candidate.source = 0;
        candidate.standId = stand->numericId;
        candidate.age = age;
        candidate.key = flight.key;
        candidate.callsign = record.callsign;
        candidate.registration = record.registration;
        candidate.stays = 1;
        lf_addCandidate(std::move(candidate));
    }
}

// Each position from the back is swapped with one chosen by gf_randomIndex, then count items are
// cut from the end; a count above the size empties the batch.
void lf_trimRandom(std::size_t count, std::vector<ParkCandidate>& batch)
{
    for (std::size_t i = batch.size(); i > 1; --i)
    {
        std::swap(batch[i - 1], batch[gf_randomIndex(i)]);
    }
    batch.resize(batch.size() - std::min(count, batch.size()));
}

// Runs fit steps 0 to MAX_FIT (clamped to 0..47) until the chosen stands, earlier passes included,
// reach wanted. A short step is merged into g_parkCandidates; the reaching step stays in out for
// trimming. Example: wanted 30, 22 chosen, step 0 adds 5, step 1 adds 6 and stops.
bool lf_fillByFit(StandSearch& search, std::uint64_t weekdayHour, bool real, bool day, std::int32_t wanted,
                  std::vector<ParkCandidate>& out)
{
    if (wanted <= 0)
    {
        return true;
    }
    const std::size_t before = lf_countChosenStands();
    const std::int32_t maxFit = std::clamp(MAX_FIT.current.load(), 0, 47);
    bool success = false;
    std::int32_t step = 0;
    for (; step <= maxFit; ++step)
    {
        search.searchStands(weekdayHour, real ? kSearchReal : kSearchSoft, day ? kScopeDay : kScopeWeek, step,
                            out, static_cast<std::uint32_t>(step));
        if (static_cast<std::size_t>(wanted) <= lf_countChosenStands())
        {
            success = true;
            break;
        }
        g_parkCandidates.insert(g_parkCandidates.end(), std::make_move_iterator(out.begin()),
                                std::make_move_iterator(out.end()));
        out.clear();
    }
    // A loop that ran out leaves step one past maxFit, hence the clamp.
    const std::int32_t reached = std::min(step, maxFit);
    if (real)
    {
        g_fitPassNumber = reached;
        g_currentFitStep = -1;
    }
    else
    {
        g_currentFitStep = reached;
    }
    // Includes the last step's stands still in out; the flags change only when something was
    // found, so the last such pass sets them.
    const std::size_t added = lf_countChosenStands() - before;
    if (added >= 1)
    {
        const char* label = real ? (day ? "real" : "week/real") : (day ? "soft" : "week/soft");
        const std::int32_t slot = static_cast<std::int32_t>(gf_slotOf(weekdayHour));
        gf_log(fmt::format("{} {} position{} found, Max fit={:.1F} hours{}{}", added, label,
                           gf_pluralU64(added), gf_fitHours(MAX_FIT.current.load()),
                           fmt::format(", day {}", gf_weekdayOf(weekdayHour)),
                           fmt::format(", hh:{} or {:.1F} hrs, fit: {:.1F} hour", slot, gf_fitHours(slot),
                                       gf_fitHours(reached))));
        g_fitUsedSoft.store(real ? 0 : 1);
        g_fitUsedOtherDays.store(day ? 0 : 1);
    }
    return success;
}

// A failed fill has merged every step already and leaves nothing to trim; otherwise only the last
// step is trimmed at random.
void lf_fitPass(StandSearch& search, std::uint64_t weekdayHour, std::int32_t wanted, std::int32_t already,
                bool real, bool day)
{
    std::vector<ParkCandidate> batch;
    batch.reserve(kBatchReserve);
    if (!lf_fillByFit(search, weekdayHour, real, day, wanted, batch))
    {
        return;
    }
    // Example: wanted 30, already 0, 27 candidates and 6 in the batch give surplus 3, leaving 30.
    // A negative room counts as 0, dropping the whole batch.
    const std::int64_t room = static_cast<std::int64_t>(wanted) - already;
    const std::int64_t surplus =
        static_cast<std::int64_t>(g_parkCandidates.size() + batch.size()) - std::max<std::int64_t>(room, 0);
    if (surplus >= 1 && !batch.empty())
    {
        lf_trimRandom(static_cast<std::size_t>(surplus), batch);
    }
    g_parkCandidates.insert(g_parkCandidates.end(), std::make_move_iterator(batch.begin()),
                            std::make_move_iterator(batch.end()));
    if (room >= 0 && g_parkCandidates.size() > static_cast<std::size_t>(room))
    {
        g_parkCandidates.resize(static_cast<std::size_t>(room));
    }
}

// Real sightings of the day always run first; other weekdays (WEEK), soft sightings (PARK_SOFT)
// and both follow, each only while candidates plus already fall short of wanted.
void lf_fitPasses(std::uint64_t weekdayHour, std::int32_t wanted, std::int32_t already)
{
    g_fitPassNumber = 0;
    g_currentFitStep = -1;
    g_fitPassesRunning = 1;
    const auto stillWanted = [&] {
        return static_cast<std::int64_t>(wanted) >
               static_cast<std::int64_t>(g_parkCandidates.size()) + already;
    };
    const bool week = WEEK.current.load();
    const bool soft = PARK_SOFT.current.load();
    // One search index for the whole fill: the fit steps only add to it.
    StandSearch search;
    lf_fitPass(search, weekdayHour, wanted, already, true, true);
    if (week && stillWanted())
    {
        lf_fitPass(search, weekdayHour, wanted, already, true, false);
    }
    if (soft && stillWanted())
    {
        lf_fitPass(search, weekdayHour, wanted, already, false, true);
    }
    if (week && soft && stillWanted())
    {
        lf_fitPass(search, weekdayHour, wanted, already, false, false);
    }
    g_fitPassesRunning = 0;
}

} // namespace ovr

/*
 * Decides, for each new record of a known live aircraft, whether its sample is taken or the
 * simulator object is respawned under new names. gf_checkRespawn lets aircraft that are taking
 * off, landing, extrapolating, pushing back or not active pass untouched, and a buffered aircraft
 * simply takes the record's names. For an active aircraft it merges the route, then the
 * registration identity, then the callsign with its ghost rules. Any change ends in liveryRespawn
 * when GUID_CHANGES is set, and lf_forgetLivery follows only for a new identity.
 */
#include "traffic/respawns.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "airports/parking_state.h"
#include "airports/stand.h"
#include "airports/stand_learning.h"
#include "airports/stand_list.h"
#include "core/callsign_marks.h"
#include "core/code_pool.h"
#include "core/flight_text.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "liveries/livery_matching.h"
#include "liveries/regcode_tables.h"
#include "liveries/registration_lookup.h"
#include "traffic/callsign_choices.h"
#include "traffic/live_lists.h"
#include "traffic/making_way.h"
#include "traffic/park_airports.h"
#include "traffic/queues.h"

namespace ovr
{

namespace
{

// Two positions closer than this in both latitude and longitude (degrees) count as the same point.
constexpr double kSamePositionDeg = 1e-8;

// As lf_realFlightExists, but the aircraft itself does not count: a flight
// renamed to its own ghost is no duplicate.
bool lf_otherRealFlightExists(const LiveAc& ac, std::string_view ghostCallsign)
{
    // The ghost mark is stripped to get the real callsign; `ac` itself is skipped by address, as
    // are aircraft being removed.
    const std::string_view real = kGhostMark.without(ghostCallsign);
    return std::ranges::any_of(
        g_liveAircraft, [&](const LiveAc& a)
        { return &a != &ac && a.callsign == real && a.sim.simState != SimState::removing; });
}

// The new sample goes to the front of the queue and plays one clock tick after now; the state
// becomes liveryRespawn and the heading is kept in respawnHeading. Anything thrown here is caught
// by liveryRespawn.
void lf_respawnOrThrow(LiveAc& ac)
{
    PositionSample sample = ac.samples.empty() ? PositionSample{} : ac.samples.front();
    if (ac.situation() == Situation::parked)
    {
        // It comes back on its stand, standing, facing the way it stood.
        if (!ac.samples.empty())
        {
            // Only the front sample survives, set standing with the current heading, so nothing
            // queued behind it moves the aircraft off its stand; cur.heading is in radians, track
            // in degrees.
            ac.samples.resize(1);
            ac.samples.front().onGround = 1;
            ac.samples.front().groundSpeed = 0.0;
            ac.samples.front().track = ac.cur.heading * kRadToDeg;
        }
        sample.onGround = 1;
        sample.groundSpeed = 0.0;
        sample.track = ac.cur.heading * kRadToDeg;
    }
    else
    {
        // A moving aircraft is placed where it is shown now, keeping the front sample's speed and
        // track; it is marked on the ground only when that front sample already lies at this
        // point.
        const bool standsHere = std::fabs(sample.latitude - ac.cur.latitude) < kSamePositionDeg &&
                                std::fabs(sample.longitude - ac.cur.longitude) < kSamePositionDeg;
        sample.latitude = ac.cur.latitude;
        sample.longitude = ac.cur.longitude;
        sample.altitude = ac.cur.altitude;
        sample.roll = ac.cur.bank;
        sample.rollKnown = 1;
        if (standsHere)
        {
            sample.onGround = 1;
        }
    }
    sample.playMoment = g_clock.load() + 1;
    ac.samples.push_front(sample);
    ac.sim.simState = SimState::liveryRespawn;
    ac.respawnHeading = ac.cur.heading;
    ac.respawnMark = 1;
    // The object about to vanish must not stay followed, so the followed id is cleared and the
    // blocked list updated.
    if (ac.sim.objectId != 0 && g_followedObjectId.load() == ac.sim.objectId)
    {
        g_followedObjectId.store(0);
        gf_updateBlockedList();
    }
    // With no object id there is nothing to remove; the state and sample set above remain and the
    // case is only logged.
    if (ac.sim.objectId == 0)
    {
        gf_log(fmt::format("{} removing act {} with objectid=0 ?", "liveryRespawn", gf_flightText(ac)));
        return;
    }
    gf_queueObjectRemoval(ac.sim.objectId);
}

} // namespace

// A field is replaced only by a non-empty, different value; only a callsign change is reported to
// the g_liveAircraft index.
void lf_takeRecordIdentity(LiveAc& ac, const TrafficRecord& record)
{
    if (!record.origin.empty() && record.origin != ac.origin)
    {
        ac.origin = record.origin;
    }
    if (!record.destination.empty() && record.destination != ac.destination)
    {
        ac.destination = record.destination;
    }
    if (!record.callsign.empty() && record.callsign != ac.callsign)
    {
        ac.callsign = record.callsign;
        g_liveAircraft.identityChanged();
    }
    if (!record.registration.empty() && record.registration != ac.registration)
    {
        ac.registration = record.registration;
    }
}

// Missing ends are filled first. A route counts as changed only when all four ends are known and
// both differ, so a new destination alone is no new route. Example: an aircraft that came LHR to
// the park airport JFK, now reported JFK to LHR, keeps LHR to JFK.
RouteChange lf_routeChanged(LiveAc& ac, const TrafficRecord& record)
{
    bool filled = false;
    if (ac.origin.empty() && !record.origin.empty())
    {
        ac.origin = record.origin;
        filled = true;
    }
    if (ac.destination.empty() && !record.destination.empty())
    {
        ac.destination = record.destination;
        filled = true;
    }
    const bool allKnown = !ac.origin.empty() && !ac.destination.empty() && !record.origin.empty() &&
                          !record.destination.empty();
    if (allKnown && record.origin != ac.origin && record.destination != ac.destination)
    {
        // An aircraft that came here and is already reported for its flight
        // back home keeps the route it came with until it leaves.
        const bool returnFlight = !g_parkAirport.icao.empty() && record.origin == g_parkAirport.code3 &&
                                  record.destination == ac.origin;
        if (!returnFlight)
        {
            ac.origin = record.origin;
            ac.destination = record.destination;
            // Standing where a tug left it, or down without a landing: it
            // taxis for its new flight.
            if (ac.phase == Phase::pushedBack || ac.phase == Phase::heldOnGround)
            {
                gf_movePhase(ac, Phase::taxi, PhaseCause::routeChanged);
            }
            return RouteChange::changed;
        }
    }
    // A return flight, like no change, reports only whether an end was filled.
    return filled ? RouteChange::filled : RouteChange::unchanged;
}

// Another aircraft when the registration's table title is a new usable livery title, or its flight
// key has another airline or type. Only a found key is taken over, so a new title alone returns
// true with the key kept.
bool lf_identityFromRegistration(LiveAc& ac, const TrafficRecord& record)
{
    bool changed = false;
    const auto title = g_regcodeTitles.find(record.registration);
    // A failed title is never given again: counting it as another livery
    // would respawn the aircraft at every record.
    if (title != g_regcodeTitles.end() && !title->second.empty() && title->second != ac.liveryTitle &&
        !gf_isFailedTitle(title->second))
    {
        changed = true;
    }
    const std::optional<FlightKey> hit = gf_findRegistrationKey(record.registration);
    if (hit && !gf_sameAirlineAndType(*hit, ac.key))
    {
        changed = true;
    }
    if (changed && hit)
    {
        ac.key = *hit;
        g_liveAircraft.identityChanged();
    }
    return changed;
}

// Without a registration nothing changes, not even the stored one.
bool lf_identityChanged(LiveAc& ac, const TrafficRecord& record)
{
    if (record.registration.empty())
    {
        return false;
    }
    bool changed = false;
    // The full check runs when the stored registration was only the callsign and a real one
    // arrives, or when both are equal. A different real registration takes the found key only if
    // the record callsign's airline is the key's first or second airline.
    if ((ac.registration == ac.callsign && ac.registration != record.registration) ||
        ac.registration == record.registration)
    {
        changed = lf_identityFromRegistration(ac, record);
    }
    else if (const std::optional<FlightKey> hit = gf_findRegistrationKey(record.registration);
             hit && !gf_sameAirlineAndType(*hit, ac.key))
    {
        const std::optional<std::string> airline = gf_airlineFromCallsign(record.callsign);
        const std::optional<std::uint16_t> airlineId =
            airline ? g_airlineCodes.find(*airline) : std::optional<std::uint16_t>{};
        if (airlineId && *airlineId != 0 && (*airlineId == hit->airline || *airlineId == hit->secondAirline))
        {
            ac.key = *hit;
            g_liveAircraft.identityChanged();
            changed = true;
        }
    }
    ac.registration = record.registration;
    if (changed && ac.situation() == Situation::parked && ac.sim.standId != 0)
    {
        // What stood here is learned under its new name.
        lf_addRealStandOption(static_cast<std::int32_t>(ac.sim.standId), ac, 0);
    }
    return changed;
}

void lf_forgetLivery(LiveAc& ac)
{
    gf_forgetLivery(ac.aiKey);
    ac.liveryTitle = {};
    // Born again it holds no stand: the spawn gives it one afresh, and the
    // one it stood on must not stay marked by nobody.
    gf_releaseStandOf(ac);
    ac.sim.standId = 0;
    gf_movePhase(ac, Phase::birth, PhaseCause::respawned);
}

// Exceptions are logged and not passed on, so gf_checkRespawn still refuses the record.
void liveryRespawn(LiveAc& ac)
{
    try
    {
        lf_respawnOrThrow(ac);
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("{}: {}", "liveryRespawn", e.what()));
    }
}

// The route is merged before the identity, and both before the callsign, so each step sees what
// the earlier ones took.
bool gf_checkRespawn(LiveAc& ac, const TrafficRecord& record)
{
    if (ac.takeOffMark() || ac.landingMark())
    {
        return true;
    }
    if (ac.sim.simState == SimState::buffer)
    {
        lf_takeRecordIdentity(ac, record);
        return true;
    }
    const bool extrapolating = ac.extrapolationCount > 0;
    if (ac.sim.simState != SimState::active || ac.situation() == Situation::pushingBack || extrapolating)
    {
        return true;
    }
    const RouteChange route = lf_routeChanged(ac, record);
    const bool identityChanged = lf_identityChanged(ac, record);
    // A record naming the aircraft by its registration is no callsign change.
    const bool callsignChanged =
        !record.callsign.empty() && record.callsign != ac.callsign && record.callsign != ac.registration;
    if (callsignChanged)
    {
        // A plain callsign is the real flight: its ghost elsewhere is removed, unless this
        // aircraft is that ghost turning real.
        if (!kGhostMark.on(record.callsign))
        {
            // The aircraft that flew as the ghost is the real flight now:
            // it is not a duplicate of itself.
            if (!kGhostMark.marks(ac.callsign, record.callsign))
            {
                lf_ghostReplaced(record.callsign);
            }
        }
        else if (lf_otherRealFlightExists(ac, record.callsign))
        {
            // A ghost callsign is refused while another live aircraft flies the real one.
            return false;
        }
        ac.callsign = record.callsign;
        g_liveAircraft.identityChanged();
        ac.secondCallsign = record.callsign;
        ac.text.clear();
    }
    else if (!identityChanged && route == RouteChange::unchanged)
    {
        return true;
    }
    // With GUID_CHANGES off the new names are kept but the object is not respawned.
    if (!GUID_CHANGES.current.load())
    {
        return true;
    }
    gf_log(fmt::format("          {} respawns", gf_flightText(ac)));
    liveryRespawn(ac);
    // Only a new identity makes the livery be chosen again; a route or callsign change keeps it.
    if (identityChanged)
    {
        lf_forgetLivery(ac);
    }
    return false;
}

// Only after the index confirms the ghost is the list walked for the first one not being removed;
// its callsign goes into g_liveCallsigns before it is removed quietly.
void lf_ghostReplaced(std::string_view callsign)
{
    const std::string ghost = kGhostMark.with(callsign);
    // Ghosts are rare: the index answers for the whole list at once.
    if (!g_liveAircraft.hasCallsign(ghost))
    {
        return;
    }
    const auto it =
        std::ranges::find_if(g_liveAircraft, [&](const LiveAc& a)
                             { return a.callsign == ghost && a.sim.simState != SimState::removing; });
    if (it == g_liveAircraft.end())
    {
        return;
    }
    if (it->situation() == Situation::parked)
    {
        gf_log(fmt::format("{:8}: {:8} is a ghost and will be removed, continue with {}",
                           gf_standName(it->sim.standId), it->callsign, callsign));
    }
    else
    {
        gf_log(fmt::format("          {:8} is a ghost and will be removed, continue with {}", it->callsign,
                           callsign));
    }
    g_liveCallsigns.push_back(ghost);
    gf_removeQuietly(*it);
}

// A callsign without the ghost mark never has a real flight here.
bool lf_realFlightExists(std::string_view ghostCallsign)
{
    if (!kGhostMark.on(ghostCallsign))
    {
        return false;
    }
    const std::string_view real = kGhostMark.without(ghostCallsign);
    return std::ranges::any_of(g_liveAircraft, [&](const LiveAc& a)
                               { return a.callsign == real && a.sim.simState != SimState::removing; });
}

} // namespace ovr

/*
 * Removes simulator objects that would clash with live aircraft. It removes static parked aircraft
 * on the stand a live one takes, or on neighbouring stands within clearance. A live occupant gives
 * way to the flight that wants its stand. Statics that share a live aircraft's identity, or that a
 * taxiing one comes near, also go. Each clash is judged from stand ids, sim states and a clearance
 * of two radii plus a tenth, measured between stand positions or from the aircraft's current
 * position. All of it reads and changes the shared g_liveAircraft and g_staticAircraft lists.
 */
#include "traffic/making_way.h"

#include <algorithm>

#include <fmt/format.h>

#include "airports/parking_state.h"
#include "airports/stand_list.h"
#include "core/callsign_marks.h"
#include "core/geometry.h"
#include "core/log.h"

namespace ovr
{

// Only lf_standWanted adds to this, appending the ghost callsign whose own real flight took its
// stand; nothing here removes entries.
std::vector<std::string> g_liveCallsigns;

namespace
{

// A removal that fails is tried again by the next check that finds the
// aircraft.
template <class Aircraft> void lf_removeQuietly(Aircraft& aircraft)
{
    // Only exceptions derived from std::exception are swallowed; any other kind still reaches the
    // caller.
    try
    {
        removeAircraftFromSim(aircraft);
    }
    catch (const std::exception&)
    {
    }
}

// Radii of 0.03 and 0.02 nm give a clearance of (0.03 + 0.02) x 1.1 = 0.055 nm.
constexpr double kStandClearanceFactor = 1.1;

LatLon lf_standAt(const Stand& stand)
{
    return LatLon{stand.latitude, stand.longitude};
}

// The active live aircraft parked or pushing back on the stand, or none.
LiveAc* lf_activeOnStand(std::uint32_t standId)
{
    // Only the first match is returned; a live aircraft taxiing onto or off the stand does not
    // count as its occupant.
    const auto it = std::ranges::find_if(
        g_liveAircraft,
        [&](const LiveAc& a)
        {
            return a.sim.standId == standId && a.sim.simState == SimState::active &&
                   (a.situation() == Situation::parked || a.situation() == Situation::pushingBack);
        });
    return it == g_liveAircraft.end() ? nullptr : &*it;
}

} // namespace

double gf_standClearanceNm(double radiusA, double radiusB)
{
    return (radiusA + radiusB) * kStandClearanceFactor;
}

const Stand* gf_placedStand(std::int32_t standId)
{
    // Ids below 1 stand for no stand at all.
    if (standId < 1)
    {
        return nullptr;
    }
    const Stand* stand = gf_findStand(standId);
    // A stand at exactly 0,0 has no known position and is treated as missing.
    if (stand == nullptr || (stand->latitude == 0.0 && stand->longitude == 0.0))
    {
        return nullptr;
    }
    return stand;
}

bool gf_liveInTheWay(const LiveAc& x, std::int32_t adjacentId, const Stand& adjacent, const LiveAc& parking,
                     const Stand& stand)
{
    // The parking aircraft is compared by address, so it is never in its own way.
    if (&x == &parking || adjacentId < 1 || x.sim.standId != static_cast<std::uint32_t>(adjacentId) ||
        x.sim.simState != SimState::active ||
        (x.situation() != Situation::parked && x.situation() != Situation::pushingBack))
    {
        return false;
    }
    // With the parking stand's position unknown, the distance would be meaningless, so nothing is
    // in the way.
    if (stand.latitude == 0.0 && stand.longitude == 0.0)
    {
        return false;
    }
    // With radii 0.03 and 0.02 nm the clearance is 0.055 nm: stands 0.05 nm apart clash, stands
    // 0.06 nm apart do not.
    return gf_standClearanceNm(x.radius, parking.radius) >=
           gf_distanceNm(lf_standAt(adjacent), lf_standAt(stand));
}

void lf_makeWay(const LiveAc& live, const Stand& stand)
{
    const auto standId = static_cast<std::uint32_t>(stand.numericId);
    bool cancelled = false;
    for (StaticAc& st : g_staticAircraft)
    {
        // The id check sits inside the loop, so a stand with an id below 1 removes no statics, but
        // its neighbours are still handled below.
        if (stand.numericId < 1 || st.sim.standId != standId ||
            (st.sim.simState != SimState::active && st.sim.simState != SimState::adding))
        {
            continue;
        }
        // sameVersion only changes the logged text; both cases are removed alike.
        const bool sameVersion = (!st.secondCallsign.empty() && st.secondCallsign == live.callsign) ||
                                 (!st.registration.empty() && st.registration == live.registration);
        const std::string line =
            fmt::format("{:8}: {:8} {} makes way for{} {} {}", stand.name, st.callsign, st.registration,
                        sameVersion ? " the same live version" : "", live.callsign, live.registration);
        if (st.sim.simState == SimState::active)
        {
            gf_log(line);
            removeAircraftFromSim(st);
            continue;
        }
        // Still being created: a request that waits is taken back, one that
        // has left goes as soon as its object exists.
        removeAircraftFromSim(st);
        // Entries whose creation was taken back are left in place here and erased after the loop,
        // so the range-for stays valid while it runs.
        if (st.sim.createCancelled != 0)
        {
            gf_log(fmt::format("queued {}", line));
            cancelled = true;
        }
    }
    if (cancelled)
    {
        // This erases every static whose creation was cancelled, not only those on this stand.
        std::erase_if(g_staticAircraft, [](const StaticAc& a) { return a.sim.createCancelled != 0; });
    }
    for (const std::int32_t adjacentId : stand.adjacent)
    {
        lf_makeWayAdjacent(live, adjacentId, stand);
    }
}

void lf_makeWayAdjacent(const LiveAc& live, std::int32_t adjacentId, const Stand& stand)
{
    if (adjacentId < 1)
    {
        return;
    }
    // A neighbour whose position is unknown lies at 0,0: nothing there is
    // near enough to go.
    const Stand* adjacent = gf_placedStand(adjacentId);
    const LatLon adjacentAt = adjacent != nullptr ? lf_standAt(*adjacent) : LatLon{0.0, 0.0};
    const double apart = gf_distanceNm(adjacentAt, lf_standAt(stand));
    // Only the first active static on the neighbour within clearance goes per call; any others
    // stay until a later call finds them.
    const auto it =
        std::ranges::find_if(g_staticAircraft,
                             [&](const StaticAc& st)
                             {
                                 return st.sim.standId == static_cast<std::uint32_t>(adjacentId) &&
                                        st.sim.simState == SimState::active &&
                                        gf_standClearanceNm(live.radius, st.radius) >= apart;
                             });
    if (it == g_staticAircraft.end())
    {
        return;
    }
    gf_log(fmt::format("{:8}: {:8} makes way for {} parking at excluded stand {}",
                       gf_standName(it->sim.standId), it->callsign, live.callsign, stand.name));
    removeAircraftFromSim(*it);
}

void lf_clearAdjacentStand(std::int32_t adjacentId, const LiveAc& parking, const Stand& stand)
{
    // A neighbour with no known position removes nothing.
    const Stand* adjacent = gf_placedStand(adjacentId);
    if (adjacent == nullptr)
    {
        return;
    }
    // Unlike lf_makeWayAdjacent, every matching live aircraft on the neighbour is removed, not
    // just the first.
    for (LiveAc& x : g_liveAircraft)
    {
        if (gf_liveInTheWay(x, adjacentId, *adjacent, parking, stand))
        {
            gf_log(fmt::format("{:8}: {:8} removed by parking {} at adjacent and possibly colliding stand {}",
                               adjacent->name, x.callsign, parking.callsign, stand.name));
            removeAircraftFromSim(x);
        }
    }
}

void gf_removeQuietly(StaticAc& aircraft)
{
    lf_removeQuietly(aircraft);
}

void gf_removeQuietly(LiveAc& aircraft)
{
    lf_removeQuietly(aircraft);
}

bool lf_standWanted(std::int32_t standId, std::string_view callsign)
{
    // An id of 0 or below, or no active parked or pushing-back occupant, leaves the stand free.
    LiveAc* occupant = standId > 0 ? lf_activeOnStand(static_cast<std::uint32_t>(standId)) : nullptr;
    if (occupant == nullptr)
    {
        return true;
    }
    const std::string standName = gf_standName(occupant->sim.standId);
    const std::string_view held = occupant->callsign;
    // The same callsign arriving again replaces its older object; this is checked before the ghost
    // rules, so it applies to ghosts too.
    if (held == callsign)
    {
        gf_log(fmt::format("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ", standName,
                           held, callsign));
        lf_removeQuietly(*occupant);
        return true;
    }
    // A ghost never takes the stand of a real flight, its own included.
    if (kGhostMark.on(callsign) && !kGhostMark.on(held))
    {
        return false;
    }
    // A real flight displaces a ghost; when the ghost is that same flight's own copy, its callsign
    // is remembered.
    if (kGhostMark.on(held) && !kGhostMark.on(callsign))
    {
        gf_log(fmt::format("{:8}: {:8} ghost, replace by {}", standName, held, callsign));
        if (kGhostMark.without(held) == callsign)
        {
            g_liveCallsigns.emplace_back(held);
        }
        lf_removeQuietly(*occupant);
        return true;
    }
    // Once the occupant has reported at the stand, it keeps it, and the newcomer is refused.
    if (occupant->reportedAtStand != 0)
    {
        return false;
    }
    gf_log(fmt::format("{:8}: {:8} removed because another live {} wants the stand ...", standName, held,
                       callsign));
    lf_removeQuietly(*occupant);
    return true;
}

void lf_removeStaticsFor(const LiveAc& live)
{
    // An aircraft without a callsign claims no statics.
    if (live.callsign.empty())
    {
        return;
    }
    const std::string_view real = kGhostMark.without(live.callsign);
    const bool ghost = kGhostMark.on(live.callsign);
    // Empty names never match; for a ghost, the callsign without its mark matches as well.
    const auto named = [&](std::string_view name)
    { return !name.empty() && (name == live.callsign || name == live.text || (ghost && name == real)); };
    const auto it =
        std::ranges::find_if(g_staticAircraft,
                             [&](const StaticAc& s)
                             {
                                 if (s.sim.simState != SimState::active)
                                 {
                                     return false;
                                 }
                                 // Identity counts only for source 0 with a nonzero identity, so
                                 // two unset identities never match; only the first active match
                                 // goes.
                                 return (s.source == 0 && s.identity != 0 && s.identity == live.aiKey) ||
                                        (!live.registration.empty() && s.registration == live.registration) ||
                                        named(s.secondCallsign) || named(s.text);
                             });
    if (it != g_staticAircraft.end())
    {
        lf_removeQuietly(*it);
    }
}

void lf_removeStaticsReplacedByLive()
{
    for (const LiveAc& live : g_liveAircraft)
    {
        // Only active live aircraft in ground mode replace statics.
        if (live.sim.simState != SimState::active || !live.groundMode())
        {
            continue;
        }
        const auto it = std::ranges::find_if(
            g_staticAircraft,
            [&](const StaticAc& s)
            {
                return s.sim.simState == SimState::active &&
                       ((!live.registration.empty() && s.registration == live.registration) ||
                        kStaticMark.marks(s.callsign, live.callsign));
            });
        if (it != g_staticAircraft.end())
        {
            lf_removeQuietly(*it);
            // This returns after the first removal, so each call removes at most one static across
            // all live aircraft.
            return;
        }
    }
}

void gf_clearStaticsOnTaxiPaths()
{
    // With no statics there is nothing to clear, and no live aircraft's check position is updated.
    if (g_staticAircraft.empty())
    {
        return;
    }
    for (LiveAc& live : g_liveAircraft)
    {
        if (live.sim.simState != SimState::active || !live.groundMode() ||
            (live.situation() != Situation::taxi && live.situation() != Situation::parking))
        {
            continue;
        }
        // Exact equality skips an aircraft that has not moved since its last path check.
        if (live.cur.latitude == live.pathCheckLatitude && live.cur.longitude == live.pathCheckLongitude)
        {
            continue;
        }
        lf_clearStaticsInPath(live);
    }
}

void lf_clearStaticsInPath(LiveAc& live)
{
    // During take-off or touchdown the check position is not recorded, so the check runs again on
    // the next pass.
    if (!live.groundMode() || live.takeOffMark() || live.touchdownMark())
    {
        return;
    }
    // The position is recorded before the search, so the next gf_clearStaticsOnTaxiPaths looks
    // again only once the aircraft has moved.
    live.pathCheckLatitude = live.cur.latitude;
    live.pathCheckLongitude = live.cur.longitude;
    const LatLon here{live.cur.latitude, live.cur.longitude};
    const auto it =
        std::ranges::find_if(g_staticAircraft,
                             [&](const StaticAc& s)
                             {
                                 // A static with the same callsign is ignored. Distance runs from
                                 // the live aircraft's current position to the static's, and only
                                 // the first one within clearance goes.
                                 return s.sim.simState == SimState::active && s.callsign != live.callsign &&
                                        gf_distanceNm(here, LatLon{s.sim.latitude, s.sim.longitude}) <=
                                            gf_standClearanceNm(live.radius, s.radius);
                             });
    if (it != g_staticAircraft.end())
    {
        lf_removeQuietly(*it);
    }
}

} // namespace ovr

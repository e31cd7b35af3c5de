/*
 * Removes live aircraft to free places or to clear the user's path, and writes the list of active
 * live aircraft to a file. Each function that walks the aircraft lists looks only at active
 * aircraft and measures distance in NM from the user's current position in g_userPos. Removals go
 * through removeAircraftFromSim. The ground check keeps the user position of its last
 * static-aircraft pass in g_lastUserGround, so static aircraft are looked at again only after the
 * user has moved.
 */
#include "traffic/live_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "airports/stand_list.h"
#include "core/code_pool.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/text_convert.h"
#include "core/text_lines.h"
#include "simlink/user_aircraft.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_life.h"
#include "traffic/live_spawn.h"
#include "traffic/queues.h"

namespace ovr
{

namespace
{

constexpr double kFarthestMarginNm = 0.1;
constexpr double kUserLowFt = 500.0;
constexpr double kUserAirNm = 1.0;
constexpr double kUserTrackFt = 50.0;
constexpr double kUserGroundFactor = 1.15;
constexpr double kStaticFactor = 1.1;
constexpr double kMovedDeg = 1e-8;

// The user position of the last ground check.
LatLon g_lastUserGround{0.0, 0.0};

LatLon lf_user()
{
    return LatLon{g_userPos.latitude, g_userPos.longitude};
}

double lf_fromUser(const LiveAc& ac)
{
    return gf_distanceNm(lf_user(), LatLon{ac.cur.latitude, ac.cur.longitude});
}

} // namespace

bool gf_removeFarthestLiveAc(double distanceNm)
{
    // With a negative distance, best starts at minus infinity and the margin is zero, so the
    // farthest active aircraft of all is removed.
    double best = distanceNm >= 0.0 ? distanceNm : -std::numeric_limits<double>::infinity();
    const double margin = distanceNm >= 0.0 ? kFarthestMarginNm : 0.0;
    LiveAc* farthest = nullptr;
    for (LiveAc& ac : g_liveAircraft)
    {
        if (ac.sim.simState != SimState::active)
        {
            continue;
        }
        const double d = lf_fromUser(ac);
        // A candidate must beat the current best plus the margin. With distanceNm 10, the first
        // must be beyond 10.1 NM, and a later one replaces it only if it is more than 0.1 NM
        // farther.
        if (d > best + margin)
        {
            best = d;
            farthest = &ac;
        }
    }
    if (farthest == nullptr)
    {
        // No active aircraft qualified, so nothing was removed.
        return true;
    }
    removeAircraftFromSim(*farthest);
    return false;
}

void gf_avoidCollisionUserAir()
{
    if (g_userPos.altitudeAboveGround <= kUserLowFt)
    {
        for (LiveAc& ac : g_liveAircraft)
        {
            if (ac.sim.simState != SimState::active || !ac.groundMode())
            {
                continue;
            }
            const double d = lf_fromUser(ac);
            if (d > kUserAirNm)
            {
                continue;
            }
            // remainder brings the bearing off the user's heading into -pi to pi. |sin| times
            // distance is the sideways offset from the user's track line, whether ahead or behind.
            // For example, 0.5 NM at 0.01 rad gives about 30 ft, within 50 ft, so the aircraft is
            // removed.
            const double diff = std::remainder(
                gf_bearing(lf_user(), LatLon{ac.cur.latitude, ac.cur.longitude}) - g_userPos.heading,
                2.0 * kPi);
            if (std::fabs(std::sin(diff)) * d * kFeetPerNm <= kUserTrackFt)
            {
                removeAircraftFromSim(ac);
            }
        }
    }
    // Stops at the first active aircraft for which lf_aheadOfUser returns true.
    for (LiveAc& ac : g_liveAircraft)
    {
        if (ac.sim.simState == SimState::active && lf_aheadOfUser(ac, 0))
        {
            break;
        }
    }
}

void gf_avoidCollisionUserGnd()
{
    const double userRadius = g_userHalfWingspan.load();
    for (LiveAc& ac : g_liveAircraft)
    {
        // At most one live aircraft goes per call. Both radii are compared directly with the NM
        // distance, widened by 15%.
        if (ac.sim.simState == SimState::active && ac.groundMode() &&
            lf_fromUser(ac) <= (userRadius + ac.radius) * kUserGroundFactor)
        {
            removeAircraftFromSim(ac);
            return;
        }
    }
    const LatLon user = lf_user();
    // A pass that removed a live aircraft returned before this point and left g_lastUserGround
    // unchanged, so the static check runs on the next pass.
    if (std::fabs(user.lat - g_lastUserGround.lat) < kMovedDeg &&
        std::fabs(user.lon - g_lastUserGround.lon) < kMovedDeg)
    {
        return;
    }
    g_lastUserGround = user;
    for (StaticAc& st : g_staticAircraft)
    {
        if (st.sim.simState == SimState::active &&
            gf_distanceNm(user, LatLon{st.sim.latitude, st.sim.longitude}) <=
                st.radius * kStaticFactor + userRadius * kStaticFactor)
        {
            removeAircraftFromSim(st);
            return;
        }
    }
}

std::vector<std::string> gf_liveAcLines()
{
    std::vector<std::string> lines;
    lines.reserve(g_liveAircraft.size() + 1);
    const bool decimal = g_simIs2020.load() != 0;
    for (const LiveAc& ac : g_liveAircraft)
    {
        if (ac.sim.simState != SimState::active)
        {
            continue;
        }
        // The fields are object id, callsign, registration, airline, model, GND or AIR, and PARKED
        // or empty. The object id is decimal when g_simIs2020 is set and hex otherwise.
        lines.push_back(fmt::format(
            "{};{};{};{};{};{};{}",
            decimal ? fmt::format("{}", ac.sim.objectId) : fmt::format("{:x}", ac.sim.objectId), ac.callsign,
            ac.registration, g_airlineCodes.text(ac.key.airline), g_modelCodes.text(ac.key.model),
            ac.groundMode() ? "GND" : "AIR", ac.situation() == Situation::parked ? "PARKED" : ""));
    }
    return lines;
}

void lf_writeLiveAcFile()
{
    // A failed write is only logged.
    if (!gf_writeLines(gf_liveAcLines(), g_objectIdListTxtPath))
    {
        gf_logWarning(fmt::format("Failed to write {}", gf_pathToUtf8(g_objectIdListTxtPath)));
    }
}

} // namespace ovr

#include "traffic/motion_config.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>

#include "airports/park_airport.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "traffic/motion_air.h"
#include "traffic/motion_common.h"
#include "traffic/motion_landing.h"

namespace ovr
{

namespace
{

constexpr double kLandingRangeNm = 10.0;
// Descending below this over the ground an aircraft is on its way to a
// runway, wherever it is.
constexpr double kApproachBelowFt = 1500.0;
constexpr double kApproachRateFpm = -250.0;
constexpr double kClimbAwayRateFpm = 600.0;
// A go-around's gear comes up once it has climbed this much, its flaps go
// one step further up at this height.
constexpr double kPositiveClimbFt = 100.0;
constexpr double kGoAroundFlapsFt = 1000.0;
constexpr std::uint32_t kFlapsUnknown = 4;
constexpr std::uint32_t kFlapsFull = 3;

double lf_distanceToParkAirportNm(const LiveAc& ac)
{
    const std::lock_guard lock(g_parkAirportsMutex);
    if (g_parkAirport.icao.empty())
    {
        return std::numeric_limits<double>::infinity();
    }
    return gf_distanceNm(gf_here(ac), LatLon{g_parkAirport.latitude, g_parkAirport.longitude});
}

void lf_cabin(LiveAc& ac, bool on)
{
    const std::uint8_t want = on ? 1 : 0;
    if (ac.motion.cabin != want)
    {
        ac.motion.cabin = want;
        gf_setCabinLights(ac.sim.objectId, want);
    }
}

// Flaps out step by step on the way down below 2400 ft.
void lf_approachFlaps(LiveAc& ac, double rate)
{
    if (ac.aboveGround >= 2400.0 || rate > 100.0)
    {
        return;
    }
    // An aircraft created in the air has sent no flaps yet: it starts clean.
    if (ac.sim.lastFlapsIndex == 0 || ac.sim.lastFlapsIndex == kFlapsUnknown)
    {
        gf_setFlaps(ac, 1);
    }
    else if (ac.sim.lastFlapsIndex == 1 && ac.aboveGround < 2000.0)
    {
        gf_setFlaps(ac, 2);
    }
}

// A climb away from low down begins, or goes on. A go-around keeps its gear
// down and takes its flaps to the intermediate setting as its climb
// starts, then brings the gear up once the climb holds and the flaps one
// step further at 1,000 ft; any other climb cleans up at once.
void lf_climbConfig(LiveAc& ac, double rate)
{
    MotionState& m = ac.motion;
    // The segment itself climbs, and not by a step of the altitudes alone.
    const bool climbing = ac.verticalStep > 0.0 && rate > kClimbAwayRateFpm;
    if (m.climbConfigDone == 0)
    {
        if (!climbing)
        {
            return;
        }
        m.climbConfigDone = 1;
        m.climbFromFt = ac.aboveGround;
        const bool goAround = ac.landingMark() || ac.sim.lastFlapsIndex == kFlapsFull;
        gf_setThrottle(ac, 4);
        gf_clearLandingMarks(ac);
        gf_decaySlack(ac);
        if (goAround)
        {
            gf_setFlaps(ac, 2);
            return;
        }
        gf_gear(ac, false);
        gf_setFlaps(ac, 0);
        return;
    }
    if (!climbing)
    {
        return;
    }
    if (m.gearDown != 0 && ac.aboveGround >= m.climbFromFt + kPositiveClimbFt)
    {
        gf_gear(ac, false);
    }
    if (ac.sim.lastFlapsIndex >= 2 && ac.sim.lastFlapsIndex != kFlapsUnknown &&
        ac.aboveGround >= kGoAroundFlapsFt)
    {
        gf_setFlaps(ac, 1);
    }
}

} // namespace

void gf_sendLights(LiveAc& ac, const std::array<std::uint32_t, 7>& lights)
{
    gf_setLights(ac.sim.objectId, lights);
    ac.motion.cabin = static_cast<std::uint8_t>(lights[6]);
}

// The throttle levers and spoilers handle of an aircraft that lands or
// finishes its roll-out; light aircraft have neither.
void gf_sendTouchdownData(const LiveAc& ac, double spoilers, double throttle)
{
    if (ac.category == AircraftCategory::light || ac.sim.objectId == 0)
    {
        return;
    }
    std::array<double, 3> values{spoilers, throttle, throttle};
    const std::lock_guard lock(g_simConnectMutex);
    SimConnect_SetDataOnSimObject(g_simConnect, kDefTouchdown, ac.sim.objectId, 0, 0, kTouchdownBytes,
                                  values.data());
}

void gf_gear(LiveAc& ac, bool down)
{
    gf_setGear(ac, down);
    ac.motion.gearDown = down ? 1 : 0;
}

void gf_configureAirSpawn(LiveAc& ac)
{
    // Created with the gear down and the flaps up: a cruise aircraft tidies
    // up at once rather than at its first segment, which may be far off.
    if (ac.aboveGround >= 2400.0)
    {
        gf_gear(ac, false);
        gf_setFlaps(ac, 0);
        return;
    }
    // One created on its way down low shows the flaps of its height at
    // once, not clean until its first segment two seconds on.
    if (ac.category != AircraftCategory::rotorcraft && gf_segmentRateFpm(ac) <= kApproachRateFpm)
    {
        gf_setFlaps(ac, ac.aboveGround <= kApproachBelowFt ? kFlapsFull : ac.aboveGround < 2000.0 ? 2 : 1);
    }
}

void lf_airConfig(LiveAc& ac)
{
    // Its lights go on once it is active: while it waits for its activation,
    // which sets them, it already follows its data.
    if (ac.airConfigDone == 0 && ac.sim.simState == SimState::active)
    {
        ac.airConfigDone = 1;
        gf_sendLights(ac, kAllLights);
    }
    const double high = gf_isJetOrAirliner(ac.category) ? 2050.0 : 625.0;
    if (ac.aboveGround <= high)
    {
        lf_lowAirConfig(ac);
        return;
    }
    gf_decaySlack(ac);
    lf_cabin(ac, true);
    ac.departing = 0;
    gf_clearLandingMarks(ac);
    const double rate = gf_segmentRateFpm(ac);
    if (rate <= -250.0 && ac.sim.lastThrottleIndex == 3)
    {
        gf_setThrottle(ac, ac.category == AircraftCategory::rotorcraft ? 4 : 2);
    }
    else if (rate > 400.0 && ac.sim.lastThrottleIndex == 4)
    {
        gf_setThrottle(ac, 3);
    }
    if (ac.aboveGround >= 2400.0)
    {
        // Only what is out goes in: a cruise segment queues no events.
        if (ac.motion.gearDown != 0)
        {
            gf_gear(ac, false);
        }
        if (ac.sim.lastFlapsIndex != 0)
        {
            gf_setFlaps(ac, 0);
        }
    }
    else
    {
        lf_approachFlaps(ac, rate);
    }
}

void lf_lowAirConfig(LiveAc& ac)
{
    lf_cabin(ac, false);
    if (ac.category == AircraftCategory::rotorcraft)
    {
        // No gear or flaps to set, and it lands straight down, without a
        // flare: its throttle stays where the lift-off put it.
        return;
    }
    // From the segment being flown: the samples buffered half a minute ahead
    // tell what the aircraft does then, not now.
    const double rate = gf_segmentRateFpm(ac);
    const bool descending = ac.verticalStep < 0.0 && rate <= kApproachRateFpm;
    if (descending && !ac.landingMark() && ac.situation() != Situation::takeOff &&
        (ac.aboveGround <= kApproachBelowFt || lf_distanceToParkAirportNm(ac) <= kLandingRangeNm))
    {
        gf_landingBegins(ac);
        return;
    }
    // The upper band of categories 1 to 3 ends at 2050 ft: their second flap
    // step below 2000 ft is taken here.
    if (!ac.landingMark() && !ac.takeOffMark())
    {
        lf_approachFlaps(ac, rate);
    }
    // A go-around or a climb away; the take-off sets its own configuration.
    if (ac.situation() != Situation::takeOff)
    {
        lf_climbConfig(ac, rate);
    }
}

} // namespace ovr

#include "traffic/motion_extend.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "airports/park_airport.h"
#include "core/aircraft_category.h"
#include "core/parameters.h"
#include "simlink/user_aircraft.h"
#include "traffic/motion_common.h"

namespace ovr
{

namespace
{

constexpr std::int32_t kAirExtrapolations = 8;
constexpr std::int32_t kGroundExtrapolations = 10;
constexpr double kAirStepSeconds = 8.0;
constexpr double kGroundStepSeconds = 3.0;
constexpr std::int64_t kWeekTicks = 604800LL * 100;
// Made-up samples in the air keep this share of the climb or descent of the
// one before, and descend no lower than this over the ground (feet).
constexpr double kMadeUpRateShare = 0.5;
constexpr double kMadeUpLeastAboveGroundFt = 1000.0;
// A take-off whose samples ran out runs on faster than it was (up to the
// speed in the first column) and climbs once it would fly.
struct RollOn
{
    double upToKt;
    double speedKt;
    double rateFpm;
};
constexpr RollOn kTakeOffRollOn[] = {
    {30.0, 40.0, 0.0},     {60.0, 80.0, 0.0},      {100.0, 110.0, 0.0},
    {140.0, 150.0, 600.0}, {160.0, 170.0, 1200.0}, {std::numeric_limits<double>::infinity(), 180.0, 2400.0}};

// A taxiing aircraft whose records end while it rolls comes to rest ahead
// at a taxi's braking rather than stopping dead at its last sample.
constexpr double kRollsOnKt = 5.0;
constexpr double kTaxiBrakingMs2 = 1.0;
constexpr double kMetresPerSecondPerKt = kMetresPerNm / 3600.0;
// A roll-out that runs out of samples slows at this rate to this speed.
constexpr double kRollOutBrakingKtPerS = 3.0;
constexpr double kRollOutTaxiKt = 20.0;

// The made-up sample where a taxiing aircraft that was still rolling at its
// last received sample comes to rest; false when it stood or backed.
bool lf_rollToRest(LiveAc& ac)
{
    const PositionSample& last = ac.samples.front();
    const double kt = std::max(ac.motion.segmentSpeedKt, last.groundSpeed);
    if (ac.situation() != Situation::taxi || last.feedTime == 0.0 || kt <= kRollsOnKt)
    {
        return false;
    }
    const double v = kt * kMetresPerSecondPerKt;
    const double metres = v * v / (2.0 * kTaxiBrakingMs2);
    PositionSample rest = last;
    const LatLon at = gf_destinationPoint(gf_at(rest), ac.cur.heading, metres * kFeetPerNm / kMetresPerNm);
    rest.latitude = at.lat;
    rest.longitude = at.lon;
    rest.feedTime = 0.0;
    // Its speed is the braking's mean: a speed of none is a stop, which
    // the aircraft keeps where it is.
    rest.groundSpeed = kt / 2.0;
    rest.playMoment += static_cast<std::int64_t>(2.0 * metres / v * 100.0);
    ac.samples.push_back(rest);
    return true;
}

bool lf_waitOnTheSpot(LiveAc& ac)
{
    for (const LiveAc& other : g_liveAircraft)
    {
        if (&other != &ac && other.sim.simState == SimState::active && other.situation() == Situation::taxi &&
            other.groundMode() &&
            gf_distanceNm(gf_here(ac), gf_here(other)) <= (ac.radius + other.radius) * 1.2)
        {
            ac.extrapolated = 0;
            ac.extrapolationStart = 0;
            return false;
        }
    }
    if (AIRBORNE_ONLY.current.load())
    {
        return false;
    }
    if (lf_rollToRest(ac))
    {
        ac.extrapolated = 1;
        ac.extrapolationStart = g_clock.load();
        ac.extrapolationCount = 1;
        return true;
    }
    if (ac.extrapolated == 0)
    {
        ac.extrapolated = 1;
        ac.extrapolationStart = g_clock.load();
    }
    else if ((g_clock.load() - ac.extrapolationStart) / 6000 > MAX_HOLDING_MINUTES.current.load())
    {
        return false;
    }
    PositionSample wait = ac.samples.front();
    wait.playMoment += kWaitTicks;
    wait.groundSpeed = 0.0;
    wait.onGround = 1;
    ac.samples.push_back(wait);
    ac.extrapolationCount = 1;
    return true;
}

// Made-up samples in the air end at the range's edge: the records of an
// aircraft beyond it are not taken, and it goes there.
bool lf_atTheRangesEdge(const PositionSample& front)
{
    return front.airborne != 0 && gf_positionKnown(g_userPos.latitude, g_userPos.longitude) &&
           gf_distanceNm(LatLon{g_userPos.latitude, g_userPos.longitude}, gf_at(front)) >=
               g_rangeNm.load() - 0.5;
}

} // namespace

bool lf_extendStream(LiveAc& ac)
{
    if (ac.samples.empty())
    {
        return false;
    }
    if (ac.situation() == Situation::pushedBack ||
        ((ac.situation() == Situation::taxi || ac.situation() == Situation::parking) && !ac.takeOffMark() &&
         !ac.touchdownMark()))
    {
        return lf_waitOnTheSpot(ac);
    }
    if (ac.extrapolationCount == -1)
    {
        return false;
    }
    if (ac.extrapolationCount == 1)
    {
        ac.extrapolationCount = -1;
        return false;
    }
    if (ac.extrapolationCount > 1)
    {
        // Flown on to the range's edge, it goes: made-up samples beyond it
        // flew an airliner whose records ended there a minute on, slowing
        // from 224 to 157 kt while its data climbed away at 240.
        if (lf_atTheRangesEdge(ac.samples.front()))
        {
            return false;
        }
        lf_extrapolate(ac, ac.extrapolationCount - 1);
        return true;
    }
    if (!gf_categoryAdmitted(ac.category))
    {
        return false;
    }
    const PositionSample& front = ac.samples.front();
    std::int32_t n = 0;
    if (front.airborne != 0)
    {
        if (lf_atTheRangesEdge(front))
        {
            return false;
        }
        if (AIRBORNE_ONLY.current.load())
        {
            float elevation = 0.0f;
            {
                const std::lock_guard lock(g_parkAirportsMutex);
                elevation = g_parkAirport.elevation;
            }
            if (ac.cur.altitude < static_cast<double>(elevation) + 1000.0)
            {
                return false;
            }
        }
        n = kAirExtrapolations;
    }
    else
    {
        n = ac.situation() == Situation::parked ? 1 : kGroundExtrapolations;
    }
    lf_extrapolate(ac, n);
    return true;
}

void lf_extrapolate(LiveAc& ac, std::int32_t count)
{
    ac.extrapolationCount = count;
    PositionSample s = ac.samples.back();
    const bool firstMadeUp = s.feedTime != 0.0;
    s.feedTime = 0.0;
    if (ac.situation() == Situation::parked)
    {
        s.onGround = 1;
        s.groundSpeed = 0.0;
        s.playMoment += kWeekTicks;
        ac.samples.push_back(s);
        return;
    }
    double seconds = kGroundStepSeconds;
    if (s.airborne != 0)
    {
        seconds = kAirStepSeconds;
        if (!ac.landingMark())
        {
            // Slowing, never below the speed it lifted off at (nor below
            // its own, if that was lower): slowed on to 85 kt, a climbing
            // regional jet flew on slower than its kind flies.
            const double floor = std::min(s.groundSpeed, gf_rotationSpeedKt(ac.category));
            s.groundSpeed = std::max({1.0, floor, s.groundSpeed * 0.95});
        }
        else if (count <= 5)
        {
            s.groundSpeed = std::max(1.0, s.groundSpeed * 0.9);
        }
    }
    else if (ac.takeOffMark())
    {
        s.onGround = 0;
        const RollOn& on =
            *std::ranges::find_if(kTakeOffRollOn, [&](const RollOn& r) { return s.groundSpeed <= r.upToKt; });
        s.groundSpeed = on.speedKt;
        if (on.rateFpm != 0.0)
        {
            s.verticalRate = on.rateFpm;
        }
    }
    else if (ac.touchdownMark())
    {
        // A roll-out whose samples ran out brakes on at a roll-out's rate
        // down to a taxi's speed: stepped down from 54 to 20 kt at once,
        // it stopped dead on the runway.
        const double v = s.groundSpeed;
        s.onGround = 0;
        s.groundSpeed = std::max(kRollOutTaxiKt, v - kRollOutBrakingKtPerS * seconds);
    }
    else
    {
        s.onGround = 1;
        s.groundSpeed = 0.0;
    }
    const double feet = s.groundSpeed * seconds * kFeetPerNm / 3600.0;
    const LatLon to = gf_destinationPoint(gf_at(s), ac.cur.heading, feet);
    s.latitude = to.lat;
    s.longitude = to.lon;
    s.playMoment += static_cast<std::int64_t>(seconds * 100.0);
    if (ac.landingMark() && gf_flareStage(ac.phase) == 0 && s.airborne != 0)
    {
        s.altitude -= 10.005 * seconds;
        s.verticalRate = -667.0;
    }
    else if (ac.situation() == Situation::takeOff)
    {
        s.altitude += 25.0 * seconds;
        s.verticalRate = 1500.0;
    }
    else if (s.airborne != 0)
    {
        // Climbing or descending on as it did, easing towards level: held
        // level at once, an airliner whose records ended at the range's edge
        // fell 250 ft below its data climbing at 2000 ft/min. Never lower
        // than this high over the ground.
        const double rate = firstMadeUp ? ac.verticalStep * 6000.0 : s.verticalRate * kMadeUpRateShare;
        const double lowest = ac.cur.altitude - (ac.aboveGround - kMadeUpLeastAboveGroundFt);
        s.verticalRate = rate;
        s.altitude = std::max(s.altitude + rate / 60.0 * seconds, std::min(s.altitude, lowest));
    }
    if (feet <= 0.0)
    {
        s.onGround = 1;
    }
    s.altitude = std::max(0.0, s.altitude);
    ac.samples.push_back(s);
}

void gf_endExtrapolation(LiveAc& ac)
{
    ac.extrapolationCount = 0;
    ac.extrapolated = 0;
    ac.extrapolationStart = 0;
}

} // namespace ovr

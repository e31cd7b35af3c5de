#include "traffic/motion_takeoff.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "core/flight_text.h"
#include "core/log.h"
#include "simlink/sim_queues.h"
#include "traffic/ground_turns.h"
#include "traffic/motion_common.h"
#include "traffic/motion_config.h"
#include "traffic/motion_extend.h"

namespace ovr
{

namespace
{

// Above the ground by this much a sample is a climb, not a roll or a hop.
constexpr double kWellAboveGroundFt = 200.0;

constexpr std::int32_t kLowestTakeOffCount = -1000;
constexpr double kFullThrottlePercent = 100.0;
// A roll that the records lack is filled in as an airliner rolls: 5 kt a
// second from where it stood (0 to 140 kt in 28 s), a sample every 10 kt.
constexpr double kRollAccelerationKtPerS = 5.0;
constexpr double kRollSampleStepKt = 10.0;
// Records at least this much further than the roll needs are a roll the
// records lack; nearer ones are the roll's own.
constexpr double kRollRoomShare = 1.1;
// The way between two records of a roll agrees with their speeds within
// this share.
constexpr double kRollWayAgrees = 1.25;
// A record this fast after a slower one is a take-off's, marked or not.
constexpr double kRollsAwayKt = 43.0;

// A made-up sample of a roll: `from` moved to `at`, rolling at `kt` along
// `bearing` (radians), played at `play`; its nose unreported.
PositionSample lf_rollSample(const PositionSample& from, LatLon at, double kt, double bearing,
                             std::int64_t play)
{
    PositionSample s = from;
    s.latitude = at.lat;
    s.longitude = at.lon;
    s.groundSpeed = kt;
    s.track = bearing * kRadToDeg;
    s.headingKnown = 0;
    s.feedTime = 0.0;
    s.playMoment = play;
    return s;
}

} // namespace

void gf_fillMissingRoll(LiveAc& ac, PositionSample& up)
{
    if (ac.samples.empty() || up.airborne == 0 || !ac.takeOffMark() ||
        ac.category == AircraftCategory::rotorcraft)
    {
        return;
    }
    // The waits made up while the records were missing end where the roll
    // begins.
    while (ac.samples.size() > 1 && ac.samples.back().feedTime == 0.0 && ac.samples.back().onGround != 0)
    {
        ac.samples.pop_back();
    }
    const PositionSample last = ac.samples.back();
    const double vr = gf_rotationSpeedKt(ac.category);
    const double from = last.onGround != 0 ? 0.0 : last.groundSpeed;
    if (last.airborne != 0 || from >= vr)
    {
        return;
    }
    const auto rollNm = [&](double kt)
    { return (kt * kt - from * from) / (2.0 * kRollAccelerationKtPerS) / 3600.0; };
    const double wayNm = gf_distanceNm(gf_at(last), gf_at(up));
    if (wayNm <= rollNm(vr) * kRollRoomShare)
    {
        return;
    }
    const double climbS = (wayNm - rollNm(vr)) * 3600.0 / ((vr + std::max(vr, up.groundSpeed)) / 2.0);
    const double rollS = (vr - from) / kRollAccelerationKtPerS;
    // Late when the records came too late for the whole roll: it begins now
    // and the climb makes up the time.
    const std::int64_t begins = std::max(up.playMoment - gf_toTicks((climbS + rollS) * 100.0),
                                         std::max(last.playMoment, g_clock.load()) + 1);
    const double bearing = gf_bearing(gf_at(last), gf_at(up));
    for (double kt = std::min(vr, from + kRollSampleStepKt);; kt = std::min(vr, kt + kRollSampleStepKt))
    {
        PositionSample s =
            lf_rollSample(last, gf_destinationPoint(gf_at(last), bearing, rollNm(kt) * kFeetPerNm), kt,
                          bearing, begins + gf_toTicks((kt - from) / kRollAccelerationKtPerS * 100.0));
        s.onGround = 0;
        s.verticalRate = 0.0;
        ac.samples.push_back(s);
        if (kt >= vr)
        {
            break;
        }
    }
    up.playMoment = std::max(up.playMoment, ac.samples.back().playMoment + gf_toTicks(climbS * 100.0 / 1.25));
}

void gf_evenRollSpeeds(LiveAc& ac)
{
    if (ac.samples.size() < 2 || ac.category == AircraftCategory::rotorcraft)
    {
        return;
    }
    const PositionSample f = ac.samples[0];
    PositionSample& n = ac.samples[1];
    const double v0 = f.onGround != 0 ? 0.0 : f.groundSpeed;
    double v1 = n.groundSpeed;
    if (!ac.takeOffMark() && v1 < kRollsAwayKt)
    {
        return;
    }
    const std::int64_t span = n.playMoment - f.playMoment;
    if (n.onGround != 0 || n.airborne != 0 || f.airborne != 0 || v1 < v0 + 2.0 * kRollSampleStepKt ||
        span <= 0)
    {
        return;
    }
    // Met record by record, the speed of each segment held from one to the
    // next: records 10 s apart had a roll leap from 22 to 38 m/s in a
    // second. Evenly accelerated, the way grows with the square of the speed.
    // Where the way between them is shorter than those speeds cover in that
    // time, the speeds are not the roll's, and neither would the samples
    // between be.
    const double wayFeet = gf_distanceNm(gf_at(f), gf_at(n)) * kFeetPerNm;
    const double speedsFeet = (v0 + v1) / 2.0 * static_cast<double>(span) / kTicksPerHour * kFeetPerNm;
    // A record further on than the speeds cover over the records' own times
    // (standing, then 750 m on at 75 kt 20 s later) is no speed the roll
    // had: met at the pace of the positions, a created aircraft leapt off at
    // 75 kt, rotated at once and ran ahead of its data. It gains speed as
    // the speeds do and reaches the record later, and faster; a roll on to
    // the rotation speed is one the records lack.
    double ticks = static_cast<double>(span);
    const double dataTicks = (n.feedTime - f.feedTime) * 100.0;
    if (f.feedTime > 0.0 && dataTicks > 0.0 &&
        wayFeet > (v0 + v1) / 2.0 * dataTicks / kTicksPerHour * kFeetPerNm * kRollWayAgrees)
    {
        const double perTick = (v1 - v0) / dataTicks;
        const double reaches = std::sqrt(v0 * v0 + 2.0 * perTick * wayFeet / kFeetPerNm * kTicksPerHour);
        if (reaches >= gf_rotationSpeedKt(ac.category))
        {
            return;
        }
        ticks = (reaches - v0) / perTick;
        v1 = reaches;
        n.groundSpeed = reaches;
        n.playMoment = std::max(n.playMoment, f.playMoment + gf_toTicks(ticks));
    }
    else if (!ac.takeOffMark() || wayFeet * kRollWayAgrees < speedsFeet ||
             wayFeet > speedsFeet * kRollWayAgrees)
    {
        return;
    }
    const double bearing = gf_bearing(gf_at(f), gf_at(n));
    std::vector<PositionSample> between;
    for (double kt = v0 + kRollSampleStepKt; kt < v1 - kRollSampleStepKt / 2.0; kt += kRollSampleStepKt)
    {
        const double share = (kt - v0) / (v1 - v0);
        const LatLon at =
            gf_destinationPoint(gf_at(f), bearing, wayFeet * (kt * kt - v0 * v0) / (v1 * v1 - v0 * v0));
        between.push_back(lf_rollSample(n, at, kt, bearing, f.playMoment + gf_toTicks(ticks * share)));
    }
    ac.samples.insert(ac.samples.begin() + 1, between.begin(), between.end());
}

void gf_takeOffTick(LiveAc& ac)
{
    MotionState& m = ac.motion;
    if (m.sinceRotation < std::numeric_limits<std::int32_t>::max())
    {
        ++m.sinceRotation;
    }
    if (ac.attitudeTicks > kLowestTakeOffCount)
    {
        --ac.attitudeTicks;
    }
    if (ac.attitudeTicks >= 1)
    {
        ac.cur.pitch += ac.pitchStep;
        return; // pinned to the runway until the rotation ends
    }
    gf_movePhase(ac, Phase::climbOut, PhaseCause::rotationEnds);
    // Pitch up from the rotation pitch to the climb-out pitch (nose up is negative).
    if (ac.pitchStep != 0.0 || ac.cur.pitch > ac.climbOutPitch)
    {
        const double step = (ac.climbOutPitch - ac.rotationPitch) / std::max<double>(1.0, ac.pitchUpTicks);
        ac.cur.pitch += step;
        ac.pitchStep = step;
        if (ac.cur.pitch <= ac.climbOutPitch || step >= 0.0)
        {
            ac.cur.pitch = ac.climbOutPitch;
            ac.pitchStep = 0.0;
        }
    }
    const std::int32_t after = -ac.attitudeTicks;
    const double share = after < 100 ? 0.1 : after < 200 ? 0.2 : 1.0;
    const double rise = std::max(0.0, ac.verticalStep) * share;
    ac.cur.altitude += rise;
    ac.aboveGround += rise;
    if (m.sinceRotation >= 300 && m.gearUpDone == 0)
    {
        m.gearUpDone = 1;
        gf_setGear(ac, false);
        m.gearDown = 0;
    }
    if (ac.pitchStep == 0.0 && ac.aboveGround >= 800.0)
    {
        gf_setThrottle(ac, ac.category == AircraftCategory::rotorcraft ? 4 : 3);
        gf_movePhase(ac, Phase::air, PhaseCause::climbSettles);
        ac.attitudeTicks = 1;
        m.climbConfigDone = 1;
    }
}

bool lf_atRotationSpeed(const LiveAc& ac, AircraftCategory category)
{
    if (ac.samples.size() < 2)
    {
        return false;
    }
    const double vr = gf_rotationSpeedKt(category);
    return std::all_of(ac.samples.begin() + 1, ac.samples.end(),
                       [vr](const PositionSample& s) { return s.groundSpeed >= vr; });
}

void lf_climbStep(LiveAc& ac)
{
    if (ac.samples.size() < 2)
    {
        ac.verticalStep = 0.0;
        return;
    }
    const PositionSample& n = ac.samples[1];
    if (n.altitude > ac.cur.altitude)
    {
        const double ticks = static_cast<double>(std::max(kShortestSegment, n.playMoment - g_clock.load()));
        ac.verticalStep = std::min((n.altitude - ac.cur.altitude) / ticks, gf_climbLimit(ac));
    }
    else
    {
        ac.verticalStep = 0.0;
    }
}

bool gf_climbsAway(const LiveAc& ac, double groundFt)
{
    if (ac.samples.empty())
    {
        return false;
    }
    // A rotorcraft flying towards a sample in the air hovers, however low.
    if (ac.category == AircraftCategory::rotorcraft && !ac.groundMode() && ac.samples.front().airborne != 0)
    {
        return true;
    }
    if (ac.samples.back().airborne == 0)
    {
        return false;
    }
    return std::ranges::any_of(ac.samples, [groundFt](const PositionSample& s)
                               { return s.airborne != 0 && s.altitude > groundFt + kWellAboveGroundFt; });
}

namespace
{

// The take-off's configuration, and its mark.
void lf_takeOffConfig(LiveAc& ac)
{
    if (ac.towedMark != 0)
    {
        gf_log(fmt::format("towed aircraft takes-off? {}", gf_flightText(ac)));
    }
    gf_setThrottle(ac, 0);
    gf_setSpoilers(ac, false);
    gf_setFlaps(ac, 1);
    gf_clearLandingMarks(ac);
    gf_sendLights(ac, kTakeOffLights);
    ac.slackEarly = 3000;
    ac.slackLate = 5000;
}

} // namespace

void lf_markTakeOff(LiveAc& ac)
{
    lf_takeOffConfig(ac);
    gf_movePhase(ac, Phase::takeOffRoll, PhaseCause::rollBegins);
}

void lf_startTakeOff(LiveAc& ac)
{
    const bool touchAndGo = ac.touchdownMark();
    const std::int32_t n = std::max<std::int32_t>(1, static_cast<std::int32_t>(ac.rotationTicks));
    ac.cur.bank = 0.0;
    ac.attitudeTicks = n;
    ac.pitchStep = (ac.rotationPitch - ac.cur.pitch) / static_cast<double>(n);
    ac.bankStep = 0.0;
    ac.motion.bankTarget = 0.0;
    if (!ac.takeOffMark())
    {
        lf_takeOffConfig(ac);
    }
    // The wheels leave the simulator's hold at the rotation.
    gf_movePhase(ac, Phase::rotation, PhaseCause::rotates);
    ac.headingStep = 0.0;
    gf_resetCurve(ac);
    ac.motion.sinceRotation = 0;
    ac.motion.gearUpDone = 0;
    if (touchAndGo)
    {
        ac.landedHere = 0;
        ac.motion.flareTicksLeft = 0;
        gf_goAgain(ac);
    }
    lf_climbStep(ac);
}

void gf_goAgain(LiveAc& ac)
{
    // The touchdown's spoilers and reverse thrust would stay out through the
    // climb: the handle and levers go back to a take-off's.
    gf_setThrottle(ac, 4);
    gf_setSpoilers(ac, false);
    gf_sendTouchdownData(ac, 0.0, kFullThrottlePercent);
    gf_setFlaps(ac, 1);
}

void gf_liftOff(LiveAc& ac)
{
    // Level and straight up: the climb is the samples' own, flown as a hover.
    gf_releaseStandOf(ac);
    gf_movePhase(ac, Phase::liftOff, PhaseCause::liftsOff);
    gf_clearLandingMarks(ac);
    ac.departing = 0;
    ac.cur.bank = 0.0;
    ac.bankStep = 0.0;
    ac.pitchStep = 0.0;
    ac.attitudeTicks = 1;
    ac.headingStep = 0.0;
    ac.motion.bankTarget = 0.0;
    ac.motion.climbConfigDone = 1;
    gf_resetCurve(ac);
    gf_endExtrapolation(ac);
    // Off its stand, if it stood on one.
    ac.sim.standId = 0;
    ac.sim.standFlagCopy = 0;
    ac.sim.latitude = 0.0;
    ac.sim.longitude = 0.0;
    gf_setThrottle(ac, 4);
    gf_sendLights(ac, kTakeOffLights);
}

} // namespace ovr

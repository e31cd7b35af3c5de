#include "traffic/motion_landing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "core/log.h"
#include "core/loop_clock.h"
#include "simlink/sim_queues.h"
#include "traffic/motion_air.h"
#include "traffic/motion_common.h"
#include "traffic/motion_config.h"
#include "traffic/motion_extend.h"
#include "traffic/motion_takeoff.h"
#include "traffic/queues.h"

namespace ovr
{

namespace
{

constexpr double kFlareStartFt = 400.0;
constexpr double kFullPercent = 100.0;
constexpr double kOffCourse = kPi / 2.0; // 90 degrees
constexpr double kTurnedBack = 150.0 * kDegToRad;
constexpr double kCappedAboveKt = 40.0;
// Within this a sample behind the aircraft is where it is, not behind it.
constexpr double kBehindToleranceNm = 0.05;
// A way this close to the tracks two samples report is the way they went.
constexpr double kWayAgrees = 10.0 * kDegToRad;
// The roll-out brakes from one sample's speed to the next's in steps of
// this length, when the two differ by more than this.
constexpr std::int64_t kBrakingStepTicks = 100;
constexpr double kBrakingFromKt = 10.0;
constexpr std::int64_t kMostBrakingSteps = 30;
// Off the nose by more, the way to the next sample turns off the runway.
constexpr double kBrakingStepsMostTurn = 20.0 * kDegToRad;
// A roll-out's braking after the touchdown (m/s per second), and the least
// descent rate the last of the approach is flown at (feet per minute).
constexpr double kRollOutBrakingMs2 = 2.0;
constexpr double kHardestBrakingMs2 = 3.0;
constexpr double kLeastLandingDescentFpm = 601.0;
constexpr double kMetresPerSecondPerKt = kMetresPerNm / 3600.0;

double lf_offHeading(const LiveAc& ac, LatLon from, const PositionSample& sample)
{
    return std::fabs(gf_turn(ac.cur.heading, gf_bearing(from, gf_at(sample))));
}

// On the ground, a sample behind the nose that reports a track turned back
// as far, its way from the newest lying between the tracks the two report
// (a turn of less than a right angle), is the way off the runway rolled
// while the aircraft is still on it, not a glitch: the samples of the turn
// before it are kept.
bool lf_turnsBack(const LiveAc& ac, const PositionSample& sample)
{
    const PositionSample& last = ac.samples.back();
    const double from = last.track * kDegToRad;
    const double track = sample.track * kDegToRad;
    const double turn = gf_turn(from, track);
    const double way = gf_turn(from, gf_bearing(gf_at(last), gf_at(sample)));
    const bool between = turn >= 0.0 ? way >= -kWayAgrees && way <= turn + kWayAgrees
                                     : way <= kWayAgrees && way >= turn - kWayAgrees;
    return ac.groundMode() && sample.airborne == 0 && std::fabs(turn) < kOffCourse && between &&
           std::fabs(gf_turn(ac.cur.heading, track)) > kOffCourse + kWayAgrees;
}

} // namespace

void gf_flare(LiveAc& ac)
{
    if (!ac.landingMark() || ac.groundMode() || ac.aboveGround > kFlareStartFt)
    {
        return;
    }
    const std::uint8_t stage = gf_flareStage(ac.phase);
    if (stage < kFlare.size() && ac.aboveGround <= ac.staticCgHeight + kFlare[stage].aboveCgFt)
    {
        const FlareStage& f = kFlare[stage];
        if (stage == 0)
        {
            const double ticks = std::max<double>(1.0, ac.flareTicks);
            ac.motion.flareTicksLeft = static_cast<std::int32_t>(ticks);
            ac.motion.flarePitchStep = (-4.0 * kDegToRad - ac.cur.pitch) / ticks;
        }
        if (stage == 2)
        {
            gf_setThrottle(ac, 0);
        }
        ac.verticalStep = f.step;
        ac.segmentVerticalSpeed = f.rate;
        ac.cur.verticalSpeed = f.rate / 60.0;
        ac.motion.targetAltitude = -std::numeric_limits<double>::infinity();
        gf_movePhase(ac, gf_flarePhase(static_cast<std::uint8_t>(stage + 1)), PhaseCause::flareStage);
    }
}

bool checkNewPosDuringLanding(LiveAc& ac, PositionSample& sample)
{
    if (ac.samples.empty())
    {
        gf_logWarning(fmt::format("{} empty sz?", "checkNewPosDuringLanding"));
        return false;
    }
    if (gf_samePlace(sample, ac.samples.back()))
    {
        return false;
    }
    // In the air a landing never goes back over what it has flown: a sample
    // behind the aircraft itself is late news, whatever the samples ahead say.
    if (!ac.groundMode() && gf_distanceNm(gf_here(ac), gf_at(sample)) > kBehindToleranceNm &&
        lf_offHeading(ac, gf_here(ac), sample) >= kOffCourse)
    {
        return false;
    }
    if (ac.samples.size() == 1)
    {
        const double off = lf_offHeading(ac, gf_at(ac.samples.front()), sample);
        if (off >= kTurnedBack)
        {
            if (ac.extrapolationCount > 0)
            {
                return false;
            }
            // Ahead of its data: the stream starts again where the aircraft is.
            PositionSample& front = ac.samples.front();
            front.latitude = ac.cur.latitude;
            front.longitude = ac.cur.longitude;
            front.playMoment = g_clock.load() + 1;
        }
        else if (off >= kOffCourse && ac.landingMark())
        {
            return false;
        }
    }
    else if (lf_offHeading(ac, gf_at(ac.samples.back()), sample) >= kOffCourse && !lf_turnsBack(ac, sample))
    {
        ac.samples.pop_back();
        if (ac.samples.size() >= 2 && lf_offHeading(ac, gf_at(ac.samples.back()), sample) >= kOffCourse)
        {
            ac.samples.pop_back();
        }
    }
    gf_endExtrapolation(ac);
    const PositionSample& newest = ac.samples.back();
    if (gf_samePlace(sample, newest))
    {
        sample.onGround = 1;
    }
    else if (sample.groundSpeed > newest.groundSpeed && sample.groundSpeed > kCappedAboveKt)
    {
        sample.groundSpeed = newest.groundSpeed;
    }
    return true;
}

void gf_flarePitchTick(LiveAc& ac)
{
    if (ac.motion.flareTicksLeft > 0)
    {
        --ac.motion.flareTicksLeft;
        ac.cur.pitch += ac.motion.flarePitchStep;
    }
}

void gf_landingBegins(LiveAc& ac)
{
    gf_setThrottle(ac, ac.category == AircraftCategory::rotorcraft ? 4 : 1);
    gf_setFlaps(ac, 3);
    gf_gear(ac, true);
    gf_queuePendingInit(ac.aiKey);
    gf_movePhase(ac, Phase::approach, PhaseCause::landingBegins);
    ac.motion.climbConfigDone = 0;
    ac.sim.standId = 0;
    ac.sim.standFlagCopy = 0;
    ac.sim.latitude = 0.0;
    ac.sim.longitude = 0.0;
    ac.attitudeTicks = 1;
    gf_wideSlack(ac, 3000);
}

void gf_onTouchdown(LiveAc& ac)
{
    // Landed while its take-off's mark still holds (a circuit): it rolls
    // as a take-off does only when its samples climb away again; else the
    // landing ends the circuit and it rolls out.
    const bool goesAgain = ac.departing != 0 && gf_climbsAway(ac, ac.cur.altitude - ac.aboveGround);
    if (!goesAgain)
    {
        ac.departing = 0;
    }
    gf_movePhase(ac, goesAgain ? Phase::touchAndGo : Phase::rollOut, PhaseCause::touchdown);
    ac.landedHere = 1;
    ac.parkedDurationMark = 1;
    ac.touchdownHeading = ac.cur.heading;
    gf_setSpoilers(ac, true);
    // Spoilers out, thrust at idle or in reverse: a roll-out at full
    // forward thrust runs away from its data.
    gf_sendTouchdownData(ac, kFullPercent, ac.reverseThrust != 0 ? -kFullPercent : 0.0);
    const double ticks = std::max<double>(1.0, ac.noseLoweringTicks);
    ac.pitchStep = (ac.staticPitch - ac.cur.pitch) / ticks;
    ac.bankStep = (0.0 - ac.cur.bank) / ticks;
    ac.attitudeTicks = static_cast<std::int32_t>(ticks) + 1;
    gf_queuePendingInit(ac.aiKey);
    ac.verticalStep = 0.0;
    ac.motion.flareTicksLeft = 0;
    ac.motion.bankTarget = 0.0;
}

bool gf_touchdownBefore(LiveAc& ac, double approachKt)
{
    if (ac.samples.size() < 2 || !ac.landingMark() || ac.samples[0].airborne == 0)
    {
        return false;
    }
    const PositionSample& n = ac.samples[1];
    if (n.airborne != 0 || n.onGround != 0 || n.groundSpeed <= 0.0 ||
        approachKt - n.groundSpeed <= kBrakingFromKt)
    {
        return false;
    }
    // The braking from the approach speed to the sample's ends there; the
    // descent to the wheels at no more than the approach's rate and the flare
    // come before it. Without room for the descent it lands at the sample.
    const double v0 = approachKt * kMetresPerSecondPerKt;
    const double v1 = n.groundSpeed * kMetresPerSecondPerKt;
    // How hard: what the two records' own times say, flown at the approach
    // speed until the braking begins (within what an aircraft does), else a
    // roll-out's usual braking.
    const PositionSample& f = ac.samples[0];
    double rateMs2 = kRollOutBrakingMs2;
    if (f.feedTime > 0.0 && n.feedTime > f.feedTime)
    {
        const double seconds = n.feedTime - f.feedTime;
        const double brakingS =
            2.0 * (v0 * seconds - gf_distanceNm(gf_at(f), gf_at(n)) * kMetresPerNm) / (v0 - v1);
        if (brakingS <= 0.0)
        {
            // Its positions did not slow down before it: it lands there.
            return false;
        }
        rateMs2 = std::clamp((v0 - v1) / brakingS, kRollOutBrakingMs2 / 2.0, kHardestBrakingMs2);
    }
    const double braking = (v0 * v0 - v1 * v1) / (2.0 * rateMs2);
    const double rate = std::max(std::fabs(lf_descentRate(ac)), kLeastLandingDescentFpm);
    const double toWheels = std::max(0.0, ac.aboveGround - ac.staticCgHeight);
    // The flare's stages come down slower than the approach.
    double flareTicks = 0.0;
    for (std::size_t k = 0; k < kFlare.size(); ++k)
    {
        const double below = k + 1 < kFlare.size() ? kFlare[k + 1].aboveCgFt : 0.0;
        flareTicks += (kFlare[k].aboveCgFt - below) / std::fabs(kFlare[k].step);
    }
    const double descent =
        (std::max(0.0, toWheels - kFlare[0].aboveCgFt) / rate * 60.0 + flareTicks / 100.0 + 1.0) * v0;
    const LatLon here = gf_here(ac);
    const double metres = gf_distanceNm(here, gf_at(n)) * kMetresPerNm;
    if (metres <= descent)
    {
        return false;
    }
    // Short of room, it touches down as soon as it can and brakes harder.
    const double rolled = std::min(braking, metres - descent);
    PositionSample touchdown = n;
    const LatLon at =
        gf_destinationPoint(here, gf_bearing(here, gf_at(n)), (metres - rolled) / kMetresPerNm * kFeetPerNm);
    touchdown.latitude = at.lat;
    touchdown.longitude = at.lon;
    touchdown.groundSpeed = approachKt;
    touchdown.trueAirspeed = approachKt;
    touchdown.feedTime = 0.0;
    touchdown.headingKnown = 0;
    const std::int64_t brakingTicks = gf_toTicks(2.0 * rolled / (v0 + v1) * 100.0);
    touchdown.playMoment =
        std::max<std::int64_t>(g_clock.load() + kShortestSegment, n.playMoment - brakingTicks);
    ac.samples.insert(ac.samples.begin() + 1, touchdown);
    return true;
}

bool gf_brakesBetween(const PositionSample& from, const PositionSample& to)
{
    return to.onGround == 0 && to.airborne == 0 && from.groundSpeed > 0.0 && to.groundSpeed > 0.0 &&
           from.groundSpeed - to.groundSpeed > kBrakingFromKt;
}

void gf_rollOutBraking(LiveAc& ac)
{
    if (ac.samples.size() < 2)
    {
        return;
    }
    PositionSample& n = ac.samples[1];
    const double from = ac.samples[0].groundSpeed;
    const double to = n.groundSpeed;
    const std::int64_t now = g_clock.load();
    if (!gf_brakesBetween(ac.samples[0], n))
    {
        return;
    }
    // No quicker than an aircraft brakes: a landing late on its samples
    // dropped from 113 to 70 kt in a second.
    const auto least = gf_toTicks((from - to) * kMetresPerSecondPerKt / kHardestBrakingMs2 * 100.0);
    n.playMoment = std::max(n.playMoment, now + least);
    const std::int64_t span = n.playMoment - now;
    if (span < 2 * kBrakingStepTicks)
    {
        return;
    }
    // Between the two samples the aircraft slows at an even rate: flown at
    // their mean speed it would drop to that speed at once and hold it.
    // Samples a second apart carry the braking; the distance each covers
    // follows the speed falling from one sample's to the next's. They lie on
    // the straight way there: where that way turns off the runway they
    // would cut the corner, and the curves onto and along them swung the
    // nose from side to side; the roll's own plan brakes there.
    const LatLon here = gf_here(ac);
    if (std::fabs(gf_turn(ac.cur.heading, gf_bearing(here, gf_at(n)))) > kBrakingStepsMostTurn)
    {
        return;
    }
    const std::int64_t steps = std::min(span / kBrakingStepTicks, kMostBrakingSteps);
    const double mean = (from + to) / 2.0;
    std::vector<PositionSample> braking;
    braking.reserve(static_cast<std::size_t>(steps));
    for (std::int64_t k = 1; k < steps; ++k)
    {
        const double x = static_cast<double>(k) / static_cast<double>(steps);
        const double share = (from * x + (to - from) * x * x / 2.0) / mean;
        PositionSample step = n;
        step.latitude = here.lat + (n.latitude - here.lat) * share;
        step.longitude = here.lon + (n.longitude - here.lon) * share;
        step.groundSpeed = from + (to - from) * x;
        step.trueAirspeed = step.groundSpeed;
        step.playMoment = now + std::llround(static_cast<double>(span) * x);
        step.feedTime = 0.0;
        // The nose the sample reports is where it points there, not on the
        // way to it: turned to it at every step, the nose swung from side
        // to side all the way.
        step.headingKnown = 0;
        braking.push_back(step);
    }
    ac.samples.insert(ac.samples.begin() + 1, braking.begin(), braking.end());
}

} // namespace ovr

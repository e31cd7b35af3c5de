#include "traffic/motion_common.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/loop_clock.h"

namespace ovr
{

namespace
{

constexpr std::int32_t kSlackFloor = 1000;
constexpr std::int32_t kSlackDecay = 100;
// Reported speeds this far from distance over time are not the segment's.
constexpr double kSpeedsDisagree = 1.5;
constexpr double kMostCatchUp = 1.25;
// In cruise and rolling on the ground a lead or lag on the play moments is
// made up over this time, at no less than this share of the aircraft's own
// speed.
constexpr double kCatchUpHorizonS = 45.0;
// On a landing over this: the runway does not wait, and met sample by
// sample (speeds of 52 to 264 kt against a steady 150) it had the aircraft
// surge and crawl on final.
constexpr double kLandingCatchUpHorizonS = 15.0;
// From this height above the ground an early approach's horizon shortens,
// down to the landing's at the lower one.
constexpr double kLongHorizonAboveFt = 1500.0;
constexpr double kShortHorizonBelowFt = 500.0;
constexpr double kLeastCruiseShare = 0.75;
// How fast an aircraft may gain or lose speed over the ground from one
// segment to the next: an airliner's take-off run or braking, or its level
// acceleration in flight with some room for the wind.
constexpr double kMostAccelerationKtPerS = 5.0;
// A segment that begins within this of the last one's end goes on from its
// speed.
constexpr std::int64_t kSegmentsJoinTicks = 200;
// Catching up never takes an aircraft past this over the ground, unless
// its samples themselves fly faster: beyond it a cruising airliner would
// go supersonic.
constexpr double kFastestCatchUpKt = 600.0;
// A reported speed this far from the samples' own distance over time is
// not the segment's; over a shorter span the whole seconds of the data
// times make that speed too rough to judge by.
constexpr double kOwnTimesDisagree = 1.1;
constexpr double kLeastOwnSpanS = 10.0;
// The way between two samples is a straight line while their tracks lie
// within this of it (the line then falls short of a turn by a tenth at most).
constexpr double kStraightWayRad = 45.0 * kDegToRad;

// Below this a rotorcraft hovers or creeps rather than flies.
constexpr double kRotorcraftSlowKt = 40.0;

constexpr std::array<double, 6> kRotationSpeedKt{90, 110, 140, 150, 220, 0};
constexpr std::array<double, 6> kMaxBankDeg{40, 35, 30, 20, 90, 75};
constexpr std::array<double, 6> kLeastAirSpeedKt{35, 70, 95, 105, 110, 0};

} // namespace

std::size_t gf_cat(AircraftCategory category)
{
    return std::min<std::size_t>(gf_categoryIndex(category), kRotationSpeedKt.size() - 1);
}

bool gf_slowRotorcraft(const LiveAc& ac, const PositionSample& from, const PositionSample& to)
{
    if (ac.category != AircraftCategory::rotorcraft || to.airborne == 0 ||
        std::max(from.groundSpeed, to.groundSpeed) >= kRotorcraftSlowKt)
    {
        return false;
    }
    const double nm = gf_distanceNm(LatLon{from.latitude, from.longitude}, LatLon{to.latitude, to.longitude});
    const auto ticks = static_cast<double>(std::max(kShortestSegment, to.playMoment - from.playMoment));
    return nm * kTicksPerHour / ticks < kRotorcraftSlowKt;
}

bool gf_rotorcraftOwnHeading(const LiveAc& ac, const PositionSample& from, const PositionSample& to)
{
    return ac.category == AircraftCategory::rotorcraft && !ac.groundMode() &&
           (to.airborne == 0 || gf_slowRotorcraft(ac, from, to));
}

LatLon gf_at(const PositionSample& s)
{
    return LatLon{s.latitude, s.longitude};
}

LatLon gf_here(const LiveAc& ac)
{
    return LatLon{ac.cur.latitude, ac.cur.longitude};
}

bool gf_samePlace(const PositionSample& a, const PositionSample& b)
{
    return std::fabs(a.latitude - b.latitude) < kSamePositionDeg &&
           std::fabs(a.longitude - b.longitude) < kSamePositionDeg;
}

double gf_wrap(double heading)
{
    // Nearly every heading is in range already, where fmod would return it
    // unchanged; the library call was a third of an aircraft's motion step.
    if (heading >= 0.0 && heading < kTwoPi - 1e-12)
    {
        return heading;
    }
    double h = std::fmod(heading, kTwoPi);
    if (h < 0.0)
    {
        h += kTwoPi;
    }
    if (h >= kTwoPi - 1e-12)
    {
        h = 0.0;
    }
    return h;
}

// The signed shorter turn from one heading to another, in -pi..pi.
double gf_turn(double from, double to)
{
    // Within half a turn the remainder is the difference itself (a tie
    // rounds to the even quotient, 0); only wider ones need the call.
    const double d = to - from;
    if (std::fabs(d) <= kTwoPi * 0.5)
    {
        return d;
    }
    return std::remainder(d, kTwoPi);
}

void gf_decaySlack(LiveAc& ac)
{
    if (ac.slackEarly > kSlackFloor)
    {
        ac.slackEarly = std::max(kSlackFloor, ac.slackEarly - kSlackDecay);
    }
    if (ac.slackLate > kSlackFloor)
    {
        ac.slackLate = std::max(kSlackFloor, ac.slackLate - kSlackDecay);
    }
}

void gf_wideSlack(LiveAc& ac, std::int32_t early)
{
    ac.slackEarly = early;
    ac.slackLate = ac.takeOffMark() ? 5000 : 3000;
}

void gf_clearLandingMarks(LiveAc& ac)
{
    ac.landedHere = 0;
    ac.parkedDurationMark = 0;
    ac.motion.flareTicksLeft = 0;
    // A landing under way in the air climbs away; on the ground the caller
    // moves on to the take-off or the lift-off.
    if (gf_landing(ac.phase) && !gf_onGround(ac.phase))
    {
        gf_movePhase(ac, Phase::air, PhaseCause::climbsAway);
    }
}

void gf_resetCurve(LiveAc& ac)
{
    ac.motion.curve.controlEast = std::numeric_limits<double>::quiet_NaN();
    ac.motion.curve.controlNorth = std::numeric_limits<double>::quiet_NaN();
    ac.motion.curveU = 0.0;
    ac.motion.curveStep = 0.0;
    ac.motion.curveSpanMetres = 0.0;
    ac.motion.directTurn = 0;
    ac.motion.pivotTicks = 0;
    ac.motion.pivotFromKt = 0.0;
}

bool gf_curveSet(const LiveAc& ac)
{
    return !std::isnan(ac.motion.curve.controlEast) && !std::isnan(ac.motion.curve.controlNorth);
}
std::int64_t gf_toTicks(double value)
{
    if (!(std::fabs(value) < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
    {
        throw std::overflow_error("narrowing error");
    }
    return std::llround(value);
}

double gf_climbLimit(const LiveAc& ac)
{
    const double usual = ac.maxAltitudeChangePerTick;
    if (ac.samples.size() < 2 || ac.samples[0].airborne == 0 || ac.samples[1].airborne == 0)
    {
        return usual;
    }
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    const double ticks = static_cast<double>(std::max(kShortestSegment, n.playMoment - f.playMoment));
    constexpr double kMakeUp = 1.25;
    constexpr double kMostOfUsual = 2.0;
    return std::clamp((n.altitude - f.altitude) / ticks * kMakeUp, usual, kMostOfUsual * usual);
}

double gf_rotationSpeedKt(AircraftCategory category)
{
    return kRotationSpeedKt[gf_cat(category)];
}

double gf_maxBankDeg(AircraftCategory category)
{
    return kMaxBankDeg[gf_cat(category)];
}

double gf_leastAirSpeedKt(AircraftCategory category)
{
    return kLeastAirSpeedKt[gf_cat(category)];
}

namespace
{

// Distance over the time between the samples' data times, which no retiming
// touches; 0 when either was made up by the motion or the span is too short.
double lf_ownSpeed(const PositionSample& f, const PositionSample& n, double nm)
{
    if (f.feedTime <= 0.0 || n.feedTime <= 0.0 || f.airborne == 0 || n.airborne == 0)
    {
        return 0.0;
    }
    // Over a way that is no straight line the distance falls short of it: a
    // glider circling in a thermal between its reports crawled at a third
    // of its speed on the way across its circles.
    const double way = gf_bearing(gf_at(f), gf_at(n));
    const bool turns = f.track != 0.0 && n.track != 0.0 &&
                       (std::fabs(gf_turn(f.track * kDegToRad, way)) > kStraightWayRad ||
                        std::fabs(gf_turn(way, n.track * kDegToRad)) > kStraightWayRad);
    const double seconds = n.feedTime - f.feedTime;
    return seconds >= kLeastOwnSpanS && !turns ? nm * 3600.0 / seconds : 0.0;
}

// The same for a taxiing aircraft between two rolling samples: a reported
// speed renewed seldom lags the roll its positions show (positions moving
// on at 15 kt had it taxi at the 2 kt its speeds fell to, ever later).
double lf_taxiPace(const LiveAc& ac, const PositionSample& f, const PositionSample& n, double nm)
{
    if (ac.phase != Phase::taxi || ac.takeOffMark() || f.feedTime <= 0.0 || n.feedTime <= 0.0 ||
        f.airborne != 0 || n.airborne != 0 || f.onGround != 0 || n.onGround != 0)
    {
        return 0.0;
    }
    const double seconds = n.feedTime - f.feedTime;
    return seconds >= kLeastOwnSpanS ? nm * 3600.0 / seconds : 0.0;
}

} // namespace

double lf_segmentSpeed(const LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    const double d = gf_distanceNm(gf_at(f), gf_at(n));
    // What reaching the next sample at its own time asks for.
    const double due = static_cast<double>(std::max(kShortestSegment, n.playMoment - g_clock.load()));
    const double implied = std::max(1.0, d * kTicksPerHour / due);
    // The distance is over the ground: timing it with the airspeed would put
    // the aircraft ahead of or behind its samples by the wind.
    double reported = 0.0;
    if (f.groundSpeed > 0.0 && n.groundSpeed > 0.0)
    {
        reported = (f.groundSpeed + n.groundSpeed) / 2.0;
    }
    else if (f.trueAirspeed != 0.0 || n.trueAirspeed != 0.0)
    {
        // A roll from standstill, or speeds the feed did not give: the
        // decoder's table airspeed is no speed over the ground.
        return implied;
    }
    else
    {
        const double dt =
            std::max<double>(kShortestSegment, static_cast<double>(n.playMoment - f.playMoment));
        return std::max(1.0, d * kTicksPerHour / dt);
    }
    // Flown at a reported speed below what the samples cover in their own
    // time, the aircraft falls further behind with every segment, and a
    // catch-up measured from that speed never makes up for it.
    const double own = lf_ownSpeed(f, n, d);
    const bool disagree =
        own > 0.0 && (own > reported * kOwnTimesDisagree || reported > own * kOwnTimesDisagree);
    const double speed = disagree ? own : reported;
    // The samples' times win within reason: a speed a little below what the
    // play moments ask for, flown segment after segment, leaves the aircraft
    // further behind with each one. Far too fast for the times the speeds
    // are not the segment's, and a lead is given back at once; a little too
    // fast is left alone, as the play moments jitter by a second or two.
    if (speed < implied)
    {
        return std::min(implied, std::max(speed, std::min(speed * kMostCatchUp, kFastestCatchUpKt)));
    }
    return speed > kSpeedsDisagree * implied ? implied : speed;
}

double gf_easedSpeed(const LiveAc& ac, double wayNm)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    const double d = wayNm > 0.0 ? wayNm : gf_distanceNm(gf_at(f), gf_at(n));
    // The aircraft's own speed: the samples' data times when they are far
    // enough apart (in the air, or taxiing), else the speed the feed
    // reported.
    double own = lf_ownSpeed(f, n, d);
    if (own <= 0.0)
    {
        own = lf_taxiPace(ac, f, n, d);
    }
    if (own <= 0.0 && f.groundSpeed > 0.0 && n.groundSpeed > 0.0)
    {
        own = (f.groundSpeed + n.groundSpeed) / 2.0;
    }
    if (own <= 0.0 || d <= 0.0)
    {
        return lf_segmentSpeed(ac);
    }
    // Early (positive) or late to the next sample's play moment at that
    // speed, in seconds; made up over the horizon, not within the segment.
    // Rolling, a next sample whose moment has passed tells the whole lag:
    // held to the segment's own length, records 2 s apart kept a take-off
    // roll 6 s behind its data all the way to the rotation. In the air the
    // lag counts only up to the next moment: the short way between the
    // reports of a glider circling in a thermal is no lag to hurry away.
    const std::int64_t ahead = n.playMoment - g_clock.load();
    const double due =
        static_cast<double>(ac.groundMode() ? ahead : std::max(kShortestSegment, ahead)) / 100.0;
    const double early = due - d / own * 3600.0;
    // A landing late on its samples makes it up quickly: the runway does not
    // wait. One early slows down over the cruise's horizon until near the
    // runway: an aircraft on its approach flies near its approach speed, and
    // met sample by sample on reports 10 to 40 s apart, a lead of 7 s had
    // one fly at three quarters of its data's speed for half a minute.
    double horizon = kCatchUpHorizonS;
    if (ac.landingMark() && n.airborne != 0)
    {
        const double share = early > 0.0 ? std::clamp((ac.aboveGround - kShortHorizonBelowFt) /
                                                          (kLongHorizonAboveFt - kShortHorizonBelowFt),
                                                      0.0, 1.0)
                                         : 0.0;
        horizon = kLandingCatchUpHorizonS + (kCatchUpHorizonS - kLandingCatchUpHorizonS) * share;
    }
    const double speed = own * horizon / std::max(horizon + early, horizon / 2.0);
    return std::clamp(speed, own * kLeastCruiseShare,
                      std::max(own, std::min(own * kMostCatchUp, kFastestCatchUpKt)));
}

double gf_steadySpeed(const LiveAc& ac, double speed, double nm)
{
    const double before = ac.motion.segmentSpeedKt;
    // A segment that ended a while ago says nothing about the speed now.
    if (before <= 0.0 || nm <= 0.0 || g_clock.load() > ac.motion.segmentEnd + kSegmentsJoinTicks)
        return speed;
    const double most = kMostAccelerationKtPerS * nm / before * 3600.0;
    return std::clamp(speed, std::max(1.0, before - most), before + most);
}

void gf_noteSegmentSpeed(LiveAc& ac, double nm)
{
    const std::int64_t now = g_clock.load();
    const std::int64_t end = std::max(now + kShortestSegment, ac.samples[1].playMoment);
    ac.motion.segmentSpeedKt = std::max(1.0, nm * kTicksPerHour / static_cast<double>(end - now));
    ac.motion.segmentEnd = end;
}

void lf_retimeNext(LiveAc& ac, std::int64_t duration)
{
    PositionSample& n = ac.samples[1];
    const std::int64_t now = g_clock.load();
    std::int64_t t = now + duration;
    if (ac.extrapolationCount < 1)
    {
        t = std::clamp(t, n.playMoment - ac.slackEarly,
                       std::max(n.playMoment - ac.slackEarly, n.playMoment + ac.slackLate));
    }
    n.playMoment = std::max(t, now);
}

} // namespace ovr

#include "traffic/ground_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "traffic/ground_pushback.h"
#include "traffic/ground_samples.h"
#include "traffic/ground_turns.h"
#include "traffic/motion_common.h"
#include "traffic/motion_config.h"
#include "traffic/motion_landing.h"
#include "traffic/motion_takeoff.h"

namespace ovr
{

namespace
{

// A report this close behind an aircraft that rolls on, with the way beyond
// it ahead, is late news and is skipped.
constexpr double kSkippedBehindMetres = 20.0;
// Rolling out faster than a taxi, an aircraft whose data goes on from a
// sample behind it within this of its nose has run past that sample (at a
// taxi's pace a sample behind is scatter, as above).
constexpr double kRanPastLeastKt = 30.0;
constexpr double kRanPastOffNose = 45.0 * kDegToRad;
// A sharp turn (over 45 degrees) taken slowly (at most 43 kt) after a segment
// of at least 50 m and 6 s slows down in two steps, into it and through it;
// a turn up to 160 degrees is rolled on a curve.
constexpr double kSlowTurnLeastDeg = 45.0;
constexpr double kSlowTurnLeastMetres = 50.0;
constexpr double kSlowTurnMostKt = 43.0;
constexpr std::int64_t kSlowTurnLeastTicks = 600;
constexpr double kCurveMostDeg = 160.0;
// A change of speed of more than 5 kt over 100 m or more is flown in two
// steps.
constexpr double kSpeedStepKt = 5.0;
constexpr double kSpeedStepLeastMetres = 100.0;
// A roll this fast with its samples at rotation speed takes off.
constexpr double kTakeOffRollKt = 43.0;
// Off the runway: the nose has turned this far from the touchdown's heading.
constexpr double kTurnedOffDeg = 15.0;
// The throttle of a take-off roll by its speed now and at the next sample
// (knots): index 4 from the first pair on, 2, 1, else idle.
struct RollThrottle
{
    double nowKt;
    double nextKt;
    std::uint32_t index;
};
constexpr RollThrottle kRollThrottle[] = {{25.0, 30.0, 4}, {20.0, 25.0, 2}, {15.0, 20.0, 1}};
// Taxiing, the throttle follows the speed: at idle it rolls on or slows,
// a little thrust gains a few knots, half of it a good many; a taxi
// never runs at take-off thrust.
constexpr double kTaxiGainsKt = 2.0;
constexpr double kTaxiGainsMuchKt = 8.0;
// The turn step of a ground segment: a turn of up to 45 degrees is spread
// over the segment once it has 1.2 times the time it needs, over no less
// than 10 degrees' worth or 30 m; a wider one is quickened, and one of 90
// degrees or more widens the play-time slack to 20 s.
constexpr double kSpreadTurnMostDeg = 45.0;
constexpr double kSpreadTurnRoom = 1.2;
constexpr double kSpreadTurnDeg = 10.0;
constexpr double kSpreadTurnMetres = 30.0;
constexpr double kWideTurnDeg = 90.0;
// Setting off from standing, an aircraft gains about a knot a second; the
// pace of its records is read over at least this span of their data times.
constexpr double kSetOffKtPerS = 1.0;
constexpr double kPaceLeastSpanS = 1.0;
// Rolling into a stop, it brakes at about a knot a second from the speed it
// rolls at: that of the segment before, when it ended this recently.
constexpr double kStopKtPerS = 1.0;
constexpr std::int64_t kSegmentJoinsTicks = 200;
// The stop's record says it stood by then, not since when: it is reached at
// most this long before that record's moment.
constexpr std::int64_t kStopEarliestTicks = 500;
constexpr std::int32_t kWideTurnSlackTicks = 2000;
// How fast a rolling aircraft gains or loses speed: an airliner's take-off
// run or its braking. A stop that this braking would overrun brakes
// harder, up to the hardest; a gain that it cannot make in time leaves the
// aircraft behind, to be made up on the segments after. A change beyond
// the hardest braking is no speed the aircraft had: the segment is rolled
// at its mean.
// The hardest is just under 5 m/s a second, what an airliner's brakes
// give: at 10 kt a second (5.1 m/s) a line-up into a rolling take-off
// gained more than an aircraft can.
constexpr double kRollAccelerationKtPerS = 5.0;
// How long a standing aircraft waits at a time for the samples that tell a
// pushback.
constexpr std::int64_t kTellPushTicks = 100;
// Rolling out ahead of its data, the share of its data's speed it brakes to
// at the least.
constexpr double kRollOutLeastShare = 0.9;
constexpr double kHardestBrakingKtPerS = 9.5;
// A segment shorter than this (ticks) is rolled at its mean without setting
// the speed rolled on.
constexpr double kShortSegmentTicks = 100.0;
// A take-off roll behind its records gains at most this much.
constexpr double kTakeOffGainMostKtPerS = kHardestBrakingKtPerS;
// Climbing out, with the drag of the climb, at most this much (4 m/s per
// second).
constexpr double kClimbOutGainMostKtPerS = 8.0;
// A taxi late on its records catches up at most a quarter faster than its
// data rolls (read from the reported speeds and the records' own pace), and
// never faster than a brisk taxi unless its data rolls faster: held to the
// play moments' slack alone, an airliner 400 m behind raced at 121 kt.
constexpr double kTaxiCatchUpShare = 1.25;
constexpr double kTaxiCatchUpLeastKt = 30.0;

// The fastest a taxiing aircraft rolls to catch up with its records; 0 for
// one that is not taxiing (a take-off roll, a landing's roll-out).
double lf_taxiCatchUpKt(const LiveAc& ac)
{
    if (ac.phase != Phase::taxi || ac.takeOffMark() || ac.touchdownMark())
    {
        return 0.0;
    }
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    double kt = std::max(f.groundSpeed, n.groundSpeed);
    const double seconds = n.feedTime - f.feedTime;
    if (f.feedTime > 0.0 && n.feedTime > 0.0 && seconds >= kPaceLeastSpanS)
    {
        kt = std::max(kt, gf_distanceNm(gf_at(f), gf_at(n)) * 3600.0 / seconds);
    }
    return std::max(kTaxiCatchUpLeastKt, kt * kTaxiCatchUpShare);
}

std::uint32_t lf_rollThrottle(const LiveAc& ac, double nowKt, double nextKt)
{
    if (ac.category == AircraftCategory::rotorcraft)
    {
        return 4;
    }
    // The take-off roll runs up to take-off thrust once its samples run
    // away to take-off speeds; up to then, as on the taxiways, the throttle
    // follows the speed.
    const bool rolls = ac.takeOffMark() && (nextKt >= kTakeOffRollKt || nowKt >= kTakeOffRollKt);
    if (!rolls)
    {
        const double gains = nextKt - nowKt;
        return gains > kTaxiGainsMuchKt ? 2 : gains > kTaxiGainsKt ? 1 : 0;
    }
    for (const RollThrottle& r : kRollThrottle)
    {
        if (nowKt >= r.nowKt || nextKt >= r.nextKt)
        {
            return r.index;
        }
    }
    return 0;
}

// The speed a standing aircraft sets off to: the next sample's, or the
// pace of its records from there on where that is faster (a speed renewed
// seldom lags a roll that has begun).
double lf_setOffKt(const LiveAc& ac)
{
    const PositionSample& n = ac.samples[1];
    double kt = n.groundSpeed;
    if (ac.samples.size() >= 3)
    {
        const PositionSample& a = ac.samples[2];
        const double seconds = a.feedTime - n.feedTime;
        if (n.feedTime > 0.0 && a.onGround == 0 && a.airborne == 0 && seconds >= kPaceLeastSpanS)
        {
            kt = std::max(kt, gf_distanceNm(gf_at(n), gf_at(a)) * 3600.0 / seconds);
        }
    }
    return kt;
}

// Its samples leading off behind its nose at a tug's pace, too few yet to
// tell a pushback from a roll that turns round, it stands a second more,
// up to the next sample's moment: turned round at once, an airliner whose
// data was pushed back pivoted where it stood and rolled nose first.
bool lf_waitToTellPush(LiveAc& ac, bool untold)
{
    const std::int64_t now = g_clock.load();
    const std::int64_t until = std::min(now + kTellPushTicks, ac.samples[1].playMoment - kShortestSegment);
    if (!untold || until <= now)
    {
        return false;
    }
    PositionSample wait = ac.samples[0];
    wait.playMoment = until;
    wait.onGround = 1;
    ac.samples.insert(ac.samples.begin() + 1, wait);
    return true;
}

// From standing, the aircraft rolls when its samples begin to: it would
// otherwise set off at once and creep to the first rolling sample, however
// long after that one plays. It sets off briskly, gaining a knot a second
// until it rolls at the speed it sets off to, and never takes longer than
// gaining speed evenly all the way would. The wait is a standing sample of
// its own, so that the segment after it is timed as any other. A sample on
// the ground that reports no speed stands (as the first of a new aircraft).
bool lf_waitToRoll(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    const bool stands = f.onGround != 0 || (f.airborne == 0 && f.groundSpeed <= 0.0);
    if (!stands || n.onGround != 0 || n.airborne != 0 || n.groundSpeed <= 0.0)
    {
        return false;
    }
    const double kt = lf_setOffKt(ac);
    const double nm = gf_distanceNm(gf_at(f), gf_at(n));
    const double evenly = nm * kTicksPerHour / (kt / 2.0);
    const double briskly = nm * kTicksPerHour / kt + kt / kSetOffKtPerS * 100.0 / 2.0;
    const double ticks = std::min(evenly, briskly);
    const std::int64_t rolls = n.playMoment - gf_toTicks(ticks);
    if (rolls <= g_clock.load() + kShortestSegment)
    {
        return false;
    }
    // It stands through the wait, also after a stop record kept as a rolling
    // one at no speed: the nose that record reports is turned to where it
    // stands, not left for the roll (a line-up stood 20 s with its nose
    // 90 degrees off the runway and turned only as it set off).
    PositionSample wait = f;
    wait.playMoment = rolls;
    wait.onGround = 1;
    ac.samples.insert(ac.samples.begin() + 1, wait);
    return true;
}

// Scatter and late reports ahead of an aircraft that rolls on: the next
// sample is smoothed onto its line, a report a few metres behind is
// skipped, and the segment backs when its sample says so. True while its
// samples are too few yet to tell whether it sets off pushed back.
bool lf_prepareRoll(LiveAc& ac)
{
    MotionState& m = ac.motion;
    // A report older than the one before lies a few metres behind an
    // aircraft that rolls on: it is skipped, not reached by turning round
    // or by rolling back. So is one within the scatter behind while the way
    // beyond it lies ahead.
    // One farther behind is skipped too where the aircraft rolls out and
    // its data goes on from there the way it rolls: it has run ahead of its
    // data, braking no harder than it may. Rolled back to, a landing 55 m
    // ahead of its data backed up the runway on a curve.
    const auto offNose = [&](double bearing) { return std::fabs(gf_turn(ac.cur.heading, bearing)); };
    const auto towards = [&](std::size_t k) { return gf_bearing(gf_here(ac), gf_at(ac.samples[k])); };
    const auto withinScatter = [&]
    {
        return gf_distanceNm(gf_here(ac), gf_at(ac.samples[1])) * kMetresPerNm < kSkippedBehindMetres &&
               (offNose(towards(2)) < kPi / 2.0 || offNose(gf_wayBeyondScatter(ac)) < kPi / 2.0);
    };
    // The way its data goes on is read up to the first sample beyond the
    // scatter: a sample put ahead by its time lay 4 m short of the next, and
    // a landing that had run past both turned round on the runway to them.
    const auto ranPast = [&]
    {
        const LatLon passed = gf_at(ac.samples[1]);
        for (std::size_t k = 2; k < ac.samples.size() && m.rollKt > kRanPastLeastKt; ++k)
        {
            const PositionSample& on = ac.samples[k];
            if (on.airborne != 0)
            {
                break;
            }
            if (gf_distanceNm(passed, gf_at(on)) * kMetresPerNm >= kBeyondScatterMetres)
            {
                return offNose(gf_bearing(passed, gf_at(on))) < kRanPastOffNose;
            }
            if (on.onGround != 0)
            {
                break;
            }
        }
        return false;
    };
    const auto skips = [&](bool scatterToo)
    {
        return m.backing == 0 && ac.samples.size() >= 3 && ac.samples[1].onGround == 0 &&
               ac.samples[2].onGround == 0 && ac.samples[1].airborne == 0 &&
               offNose(towards(1)) > kPi / 2.0 && ((scatterToo && withinScatter()) || ranPast());
    };
    // Before the smoothing, which would put a sample run past a little
    // ahead of the aircraft, to be rolled to at a crawl.
    while (skips(false))
    {
        ac.samples.erase(ac.samples.begin() + 1);
    }
    // Scatter must not put the next sample behind an aircraft that rolls on.
    gf_smoothSample(ac, 1);
    while (skips(true))
    {
        ac.samples.erase(ac.samples.begin() + 1);
    }
    const std::optional<bool> pushed = gf_setsOffBackwardsAtTugPace(ac);
    if (pushed.value_or(false))
    {
        // Pushed back along its samples as one seen in its pushback: turned
        // round where it stood, an airliner rolled its tug's way nose first.
        m.pushedAlong = 1;
        m.pushedFrom = gf_here(ac);
    }
    m.backing = gf_backsTo(ac, ac.samples[1]) ? 1 : 0;
    if (m.backing == 0)
    {
        // The pushback it was created in is over.
        m.pushedAlong = 0;
    }
    return !pushed.has_value();
}

// The turn between the next two segments: a sharp slow one slows down in
// two steps, one up to 160 degrees is rolled on a curve, a wider one only
// checks the speed; with no curve the nose turns as it rolls.
void lf_planTurn(LiveAc& ac)
{
    gf_smoothSample(ac, 1);
    gf_smoothSample(ac, 2);
    if (ac.samples.size() >= 3 && ac.samples[1].onGround == 0 && ac.samples[2].onGround == 0)
    {
        const PositionSample& f = ac.samples[0];
        const PositionSample& c = ac.samples[1];
        const PositionSample& e = ac.samples[2];
        const double a = gf_bearing(gf_at(f), gf_at(c));
        const double b = gf_bearing(gf_at(c), gf_at(e));
        const double turn = std::fabs(gf_turn(a, b)) * kRadToDeg;
        if (turn > kCurveAbove * kRadToDeg)
        {
            if (turn > kSlowTurnLeastDeg &&
                gf_distanceNm(gf_at(f), gf_at(c)) * kMetresPerNm > kSlowTurnLeastMetres &&
                c.groundSpeed <= kSlowTurnMostKt && c.playMoment - f.playMoment >= kSlowTurnLeastTicks)
            {
                lf_speedChange(ac);
            }
            else if (turn <= kCurveMostDeg && !gf_samePlace(e, f) && !gf_standsAt(c) &&
                     !((ac.phase == Phase::rollOut || c.groundSpeed > kRanPastLeastKt) &&
                       gf_brakesBetween(c, e)))
            {
                // A roll-out braking from the corner's speed to the next
                // sample's brakes on the way to it instead: rounded, the
                // corner went and the speed fell to the mean of the two. So
                // does one first shown in its roll-out, taxiing to the
                // program (a 57-kt roll fell to 29 kt in a second). A
                // corner where the aircraft stops is not rounded either.
                lf_setupCurve(ac);
                ac.motion.turnAngle = turn;
            }
            else
            {
                lf_speedCheck(ac);
            }
        }
    }
    if (!gf_curveSet(ac) && ac.samples[1].onGround == 0)
    {
        gf_turnOnTheMove(ac);
    }
    else if (!gf_curveSet(ac))
    {
        gf_turnWhereItStands(ac);
    }
}

// The turn step over a ground segment of `ticks` and `nm` with a curve or a
// direct turn: spread over the segment, or quickened to fit in it.
void lf_scaleTurnStep(LiveAc& ac, std::int64_t ticks, double nm)
{
    const double a = ac.motion.directTurn != 0
                         ? std::fabs(gf_turn(ac.cur.heading, ac.motion.noseTo)) * kRadToDeg
                         : ac.motion.turnAngle;
    // Degrees over the radian turn step, as the timing was tuned.
    const std::int64_t needed = gf_toTicks(a / ac.turnStep / 100.0);
    if (!(a > 0.0 && nm > 0.0))
    {
        return;
    }
    const double r = static_cast<double>(ticks) / static_cast<double>(std::max<std::int64_t>(needed, 1));
    if (a <= kSpreadTurnMostDeg)
    {
        if (r >= kSpreadTurnRoom)
        {
            const double m = std::min({r, r * kSpreadTurnDeg / a, r * kSpreadTurnMetres * kNmPerMetre / nm});
            if (m > 0.0)
            {
                ac.turnStep *= 1.0 / m;
            }
        }
        else if (r > 0.0)
        {
            ac.turnStep *= 1.0 / r;
        }
        return;
    }
    ac.turnStep *= std::min(r, std::min(a, kWideTurnDeg) / 30.0);
    if (a >= kWideTurnDeg)
    {
        ac.slackEarly = std::max(ac.slackEarly, kWideTurnSlackTicks);
        ac.slackLate = std::max(ac.slackLate, kWideTurnSlackTicks);
    }
}

// The speed an aircraft rolls into a stop at: the speed it rolls at (or its
// records do); 0 when the next sample is no stop.
double lf_intoStopKt(const LiveAc& ac, double nm)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    // A stop: the aircraft stands where the next sample is, or its speed,
    // where the feed gives speeds, falls to nothing there.
    const bool stop = (n.groundSpeed <= 0.0 && f.groundSpeed > 0.0) ||
                      (ac.samples.size() >= 3 && ac.samples[2].onGround != 0 && ac.samples[2].airborne == 0 &&
                       gf_samePlace(ac.samples[2], n));
    const bool joins = g_clock.load() <= ac.motion.segmentEnd + kSegmentJoinsTicks;
    const double kt = std::max(f.groundSpeed, joins ? ac.motion.segmentSpeedKt : 0.0);
    if (!stop || f.onGround != 0 || kt <= 0.0 || nm <= 0.0)
    {
        return 0.0;
    }
    return kt;
}

// Rolling into a stop, the aircraft rolls on at the speed it rolls at (or
// its records do) and brakes at a knot a second: it stops where its records
// stop as soon as it can (within a few seconds of the stop's record), not
// creeping there until the stop's own moment. No limit (the largest tick
// count) when the next sample is no stop.
std::int64_t lf_intoStopTicks(const LiveAc& ac, double nm)
{
    const double kt = lf_intoStopKt(ac, nm);
    if (kt <= 0.0)
    {
        return std::numeric_limits<std::int64_t>::max();
    }
    const double ticks = nm * kTicksPerHour / kt + kt / kStopKtPerS * 100.0 / 2.0;
    return std::max({gf_toTicks(ticks), ac.samples[1].playMoment - g_clock.load() - kStopEarliestTicks,
                     kShortestSegment});
}

// Into a turn round: from `from` at the roll's rate to a speed it holds,
// then down to `end` at `brake` (a rate per tick) over its last ticks,
// covering the segment's way (`mean` over `t` ticks), or as much of it as
// it can without speeding up. Into a stop (`gains`) it may speed up to
// cover the way, and the plan fits only if it does. False where no such
// roll fits.
bool lf_rollToEndSpeed(MotionState& m, double from, double end, double mean, double t, double brake,
                       bool gains)
{
    const double a = kRollAccelerationKtPerS / 100.0;
    bool fits = false;
    const auto covered = [&](double to)
    {
        const double r1 = std::fabs(to - from) / (to >= from ? a : std::max(a, brake));
        const double r2 = (to - end) / brake;
        fits = r1 + r2 <= t;
        return (from + to) / 2.0 * r1 + to * (t - r1 - r2) + (to + end) / 2.0 * r2;
    };
    const double way = mean * t;
    double lo = end;
    if (covered(lo) > way || !fits)
    {
        return false;
    }
    // It gains no speed to brake again: short of time, it falls behind.
    // Into a stop it gains up to where gaining more covers less.
    double hi = std::max({from, end, gains ? t / (1.0 / a + 1.0 / brake) : 0.0});
    for (int k = 0; k < 60; ++k)
    {
        const double mid = (lo + hi) / 2.0;
        if (covered(mid) <= way && fits)
        {
            lo = mid;
        }
        else
        {
            hi = mid;
        }
    }
    if (!fits)
    {
        return false;
    }
    const double reached = covered(lo);
    if (gains && reached < way * 0.99)
    {
        return false;
    }
    m.rollFromKt = from;
    m.rollToKt = lo;
    m.rollRampTicks = std::max(1.0, std::fabs(lo - from) / (lo >= from ? a : std::max(a, brake)));
    m.rollEndKt = end;
    m.rollEndTicks = (lo - end) / brake;
    m.rollTicks = t;
    // Into a stop the way is covered whole: it is not left short of it.
    m.rollMeanKt = gains ? reached / t : mean;
    return true;
}

// The segment ends where the aircraft stops: its next sample stands, or
// the one after stands where it is.
bool lf_endsAtStop(const LiveAc& ac)
{
    const PositionSample& n = ac.samples[1];
    return n.groundSpeed <= 0.0 ||
           (ac.samples.size() >= 3 && ac.samples[2].onGround != 0 && gf_samePlace(ac.samples[2], n));
}

// The fewest ticks in which an aircraft rolling at `from` covers `nm` and
// stands at its end, gaining and braking at the roll's rate.
std::int64_t lf_leastStopTicks(double from, double nm)
{
    const double a = kRollAccelerationKtPerS / 100.0;
    const double way = nm * kTicksPerHour;
    const double ticks = way >= 1.5 * from * from / a ? 2.0 * std::sqrt((way - from * from / (2.0 * a)) / a)
                         : from > 0.0                 ? way / from + from / (2.0 * a)
                                                      : 0.0;
    return static_cast<std::int64_t>(std::ceil(ticks)) + 1;
}

} // namespace

bool nextPosGround(LiveAc& ac)
{
    if (ac.phase == Phase::heldOnGround && ac.samples[1].airborne == 0)
    {
        // Down without a reported touchdown: it rolls on, as the take-off
        // it may still be in.
        gf_movePhase(ac, ac.takeOffMark() ? Phase::takeOffRoll : Phase::taxi,
                     PhaseCause::downWithoutTouchdown);
        // Down from a landing's or a climb's set-up, it rolls as any
        // taxiing aircraft does: spoilers in, the flaps of a departure,
        // the taxi lights, the throttle by its speed.
        if (ac.category != AircraftCategory::rotorcraft)
        {
            gf_setSpoilers(ac, false);
            gf_sendTouchdownData(ac, 0.0, 0.0);
            gf_setFlaps(ac, ac.landedHere != 0 ? 0 : 1);
            gf_sendLights(ac, kTaxiLights);
        }
    }
    bool pushUntold = false;
    switch (ac.phase)
    {
    case Phase::parked:
    case Phase::pullOut:
        if (!gf_standSegment(ac))
        {
            return false;
        }
        break;
    case Phase::pushback:
    case Phase::pushbackTurn:
        if (!gf_pushbackSegment(ac))
        {
            return false;
        }
        break;
    case Phase::pushedBack:
        if (!gf_pushedBackSegment(ac))
        {
            return false;
        }
        pushUntold = lf_prepareRoll(ac);
        break;
    default:
        pushUntold = lf_prepareRoll(ac);
        break;
    }
    if (lf_waitToTellPush(ac, pushUntold) || lf_waitToRoll(ac))
    {
        gf_turnWhereItStands(ac);
        return false;
    }
    gf_evenRollSpeeds(ac);
    lf_planTurn(ac);
    lf_groundTiming(ac);
    return true;
}

void lf_groundSegment(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    const double gs = f.groundSpeed;
    const double next = n.groundSpeed;
    const std::uint32_t throttle = lf_rollThrottle(ac, gs, next);
    if (!ac.touchdownMark() || ac.takeOffMark())
    {
        gf_setThrottle(ac, throttle);
    }
    if (ac.touchdownMark())
    {
        const double change = std::fabs(gf_turn(ac.touchdownHeading, ac.course)) * kRadToDeg;
        if (change >= kTurnedOffDeg)
        {
            // Off the runway: the roll-out is over.
            gf_setFlaps(ac, 0);
            gf_setSpoilers(ac, false);
            gf_sendTouchdownData(ac, 0.0, 0.0);
            gf_sendLights(ac, kTaxiLights);
            gf_movePhase(ac, ac.phase == Phase::touchAndGo ? Phase::takeOffRoll : Phase::taxi,
                         PhaseCause::turnsOff);
            gf_setThrottle(ac, throttle);
        }
    }
    if (!ac.takeOffMark() && !ac.touchdownMark())
    {
        gf_decaySlack(ac);
    }
    ac.segmentVerticalSpeed = 0.0;
    ac.segmentAirspeed = next;
    ac.verticalStep = 0.0;
    if (ac.takeOffMark() && next >= kTakeOffRollKt && lf_atRotationSpeed(ac, ac.category))
    {
        lf_startTakeOff(ac);
        const double ticks = static_cast<double>(std::max(kShortestSegment, n.playMoment - g_clock.load()));
        ac.verticalStep = std::max(0.1, n.altitude - ac.cur.altitude) / ticks;
    }
}

void gf_planRoll(LiveAc& ac, std::int64_t ticks)
{
    MotionState& m = ac.motion;
    const double t = static_cast<double>(std::max<std::int64_t>(ticks, 1));
    // A curve rolled along its length is planned over its span.
    const double way = gf_curveSet(ac) && m.curveSpanMetres > 0.0
                           ? m.curveSpanMetres / kMetresPerNm
                           : gf_distanceNm(gf_rollsFrom(ac), gf_at(ac.samples[1]));
    const double mean = way * kTicksPerHour / t;
    // Into a curve slowed at its start, the plan begins as much faster: the
    // speed rolled stays.
    const double from = (m.pivotTicks > 0 ? gf_turnRoundEndKt(ac) : m.rollKt) / gf_curveEntryShare(ac);
    m.rollStart = g_clock.load() + m.pivotTicks;
    m.rollMeanKt = 0.0;
    m.rollEndTicks = 0.0;
    m.rollKt = mean;
    // Until it is active a created aircraft follows its data's pace; a
    // roll-out's turn-off curve brakes evenly of its own. The way into a
    // stand is rolled as any other: flown at its mean, it dropped from a
    // taxi's speed to the stand's at once. Lifting off, it gains speed on
    // from its roll's as evenly: its first segment in the air flown at the
    // segment's mean had it leap at the wheels leaving the ground.
    const bool rolls =
        ac.groundMode() && (ac.situation() == Situation::taxi || ac.situation() == Situation::parking);
    const bool climbsOut = ac.situation() == Situation::takeOff;
    if (!(mean > 0.0) || m.backing != 0 || !(rolls || climbsOut) || ac.sim.simState != SimState::active ||
        (gf_curveSet(ac) && m.evenCurve != 0))
    {
        return;
    }
    // Into a turn round it slows to the turn's speed by the corner: rolled
    // on at its speed, it stopped dead there.
    if (rolls && gf_turnsRoundAfter(ac) &&
        lf_rollToEndSpeed(m, from, std::min(kTurnRoundKt, from), mean, t, kRollAccelerationKtPerS / 100.0,
                          false))
    {
        return;
    }
    // From `from` to `to` over the ramp, then held: the way covered is the
    // segment's.
    // Climbing out it gains what the segment needs as hard as it can, and
    // then holds it: gaining on to twice what the segment asks, it would end
    // segment after segment far faster than its data.
    const double a = (climbsOut ? kClimbOutGainMostKtPerS : kRollAccelerationKtPerS) / 100.0;
    const double room = t * t - 2.0 * std::fabs(mean - from) * t / a;
    const bool stops = rolls && lf_endsAtStop(ac);
    // Into a stop it brakes to a stand by the segment's end, as gently as
    // the time lets it: rolled on at its speed, it stopped dead there.
    for (const double brake : {kStopKtPerS, kRollAccelerationKtPerS, kHardestBrakingKtPerS})
    {
        if (stops && lf_rollToEndSpeed(m, from, 0.0, mean, t, brake / 100.0, true))
        {
            return;
        }
    }
    // Rolling out, it brakes towards its data's speed and gains none to
    // catch up: planned on the way alone, a landing 60 m ahead braked to
    // 74 kt against its data's 104, sped up to 113 kt against 80, and ran
    // 80 m past its data into its turn-off.
    const double dataKt = ac.samples[1].groundSpeed;
    const bool rollingOut = ac.phase == Phase::rollOut && !stops && dataKt > 0.0;
    const bool rollsOut = rollingOut && dataKt <= from;
    if (rollsOut && lf_rollToEndSpeed(m, from, dataKt, mean, t, a, false))
    {
        return;
    }
    double to = 0.0;
    double ramp = t;
    bool behind = false;
    if (room >= 0.0)
    {
        ramp = t - std::sqrt(room);
        to = from + (mean >= from ? a : -a) * ramp;
    }
    else if (mean > from)
    {
        // A take-off roll is not left behind to leap at its lift-off: it
        // gains what it needs evenly over the segment, up to the hardest.
        const double most = ac.takeOffMark() && rolls ? kTakeOffGainMostKtPerS / 100.0 : a;
        to = climbsOut ? from + a * t : std::min(2.0 * mean - from, from + most * t);
        behind = to < 2.0 * mean - from;
    }
    else if (2.0 * mean >= from)
    {
        to = 2.0 * mean - from;
    }
    else if (!stops)
    {
        // Rolling on, it is not stopped short: it brakes as it can and
        // runs ahead, to be slowed on the segments after.
        to = std::max(0.0, from - a * t);
        behind = true;
    }
    else
    {
        ramp = 2.0 * mean * t / from;
    }
    if (rollsOut && to > from)
    {
        to = from;
        ramp = t;
        behind = true;
    }
    // Nor, ahead of its data, does it brake far below its data's speed to
    // fall back: a landing that touched down ahead braked at the hardest to
    // 38 kt against its data's 89, fell behind, and sped up again to 67 kt.
    // Held near its data's speed it stays a little ahead, as a pilot sees
    // nothing of.
    const double least = std::min(from, dataKt * kRollOutLeastShare);
    if (rollingOut && to < least)
    {
        to = std::max(least, from - a * t);
        ramp = std::clamp((from - to) / a, 1.0, t);
        behind = true;
    }
    const bool brakesTooHard = (from - to) / ramp > kHardestBrakingKtPerS / 100.0;
    if (brakesTooHard && rolls && !stops && !ac.takeOffMark())
    {
        // Asked to slow harder than it can, it brakes as hard as it may and
        // runs ahead: rolled at the segment's mean, a landing 30 m ahead of
        // its data dropped from 144 to 82 kt in a second at its touchdown.
        to = std::max(0.0, from - kHardestBrakingKtPerS / 100.0 * t);
        ramp = t;
        behind = true;
    }
    else if (brakesTooHard)
    {
        // Rolled at its mean; a segment shorter than a second does not set
        // the speed rolled on from it: a take-off roll's sample 11 m on,
        // 0.25 s away, had an airliner rotate at 83 kt from 145.
        if (t < kShortSegmentTicks && ac.takeOffMark())
        {
            m.rollKt = from;
        }
        return;
    }
    m.rollFromKt = from;
    m.rollToKt = to;
    m.rollRampTicks = std::clamp(std::round(ramp), 1.0, t);
    const double r = m.rollRampTicks;
    const double covered = (from * r + (to - from) * r / 2.0 + to * (t - r)) / t;
    m.rollMeanKt = behind || !(covered > 0.0) ? mean : covered;
}

double gf_rollFactor(LiveAc& ac)
{
    MotionState& m = ac.motion;
    if (m.rollMeanKt <= 0.0)
    {
        return 1.0;
    }
    const double k = static_cast<double>(std::max<std::int64_t>(g_clock.load() - m.rollStart, 0));
    m.rollKt = k < m.rollRampTicks ? m.rollFromKt + (m.rollToKt - m.rollFromKt) * (k + 0.5) / m.rollRampTicks
                                   : m.rollToKt;
    const double braking = k - (m.rollTicks - m.rollEndTicks);
    if (m.rollEndTicks > 0.0 && braking >= 0.0)
    {
        m.rollKt = m.rollToKt + (m.rollEndKt - m.rollToKt) * std::min(1.0, (braking + 0.5) / m.rollEndTicks);
    }
    return m.rollKt / m.rollMeanKt;
}

void lf_speedChange(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    PositionSample mid = f;
    mid.latitude = (f.latitude + n.latitude) / 2.0;
    mid.longitude = (f.longitude + n.longitude) / 2.0;
    // Where the nose and the next sample's reported one turn, the aircraft
    // rolls the curve they give, not the chord: halfway along it, heading
    // along the chord. On the chord, a turn-off's halfway sample lay 10 m
    // inside the data's curve, and the nose overshot the way on and swung
    // back (THY1598).
    if (n.headingKnown != 0 && std::fabs(gf_turn(ac.cur.heading, gf_wrap(n.trueHeading))) > kCurveAbove)
    {
        const LatLon corner = gf_meetingPoint(gf_at(f), ac.cur.heading, gf_at(n), gf_wrap(n.trueHeading));
        if (!std::isnan(corner.lat))
        {
            mid.latitude = (f.latitude + n.latitude) / 4.0 + corner.lat / 2.0;
            mid.longitude = (f.longitude + n.longitude) / 4.0 + corner.lon / 2.0;
            mid.trueHeading = gf_bearing(gf_at(f), gf_at(n));
            mid.track = mid.trueHeading * kRadToDeg;
        }
    }
    mid.groundSpeed = (f.groundSpeed + n.groundSpeed) / 2.0;
    mid.playMoment = f.playMoment + (n.playMoment - f.playMoment) / 2;
    mid.onGround = mid.groundSpeed == 0.0 ? 1 : 0;
    ac.samples.insert(ac.samples.begin() + 1, mid);
}

void lf_speedCheck(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    if (std::fabs(n.groundSpeed - f.groundSpeed) > kSpeedStepKt &&
        gf_distanceNm(gf_at(f), gf_at(n)) * kMetresPerNm >= kSpeedStepLeastMetres)
    {
        lf_speedChange(ac);
    }
}

void lf_groundTiming(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    PositionSample& n = ac.samples[1];
    const std::int64_t now = g_clock.load();
    if (n.onGround == 0)
    {
        ac.turnStep = ac.baseTurnStep;
        // After a turn round on a radius, the roll is from where that ends.
        const double d = gf_distanceNm(ac.motion.pivotTicks > 0 ? gf_rollsFrom(ac) : gf_at(f), gf_at(n));
        // Rolling, as in cruise: met sample by sample, the play moments'
        // jitter had a landing airliner brake from 73 to 36 m/s, run on at
        // 90 and stop dead from 35.
        const double speed = gf_steadySpeed(ac, gf_easedSpeed(ac), d);
        std::int64_t t = std::min(std::max(gf_toTicks(d * kTicksPerHour / speed), kShortestSegment),
                                  lf_intoStopTicks(ac, d));
        // Late, it is not hurried into the stop faster than it rolls: a
        // stop's record played soon asked for a dash and a dead stop.
        if (const double stopKt = lf_intoStopKt(ac, d); stopKt > 0.0)
        {
            t = std::max(t, gf_toTicks(d * kTicksPerHour / stopKt));
        }
        if (gf_curveSet(ac) || ac.motion.directTurn != 0)
        {
            lf_scaleTurnStep(ac, t, d);
        }
        lf_retimeNext(ac, t + ac.motion.pivotTicks);
        // Late into a stop, it arrives later rather than stopping dead.
        if (lf_endsAtStop(ac))
        {
            const double from = ac.motion.pivotTicks > 0 ? gf_turnRoundEndKt(ac) : ac.motion.rollKt;
            const double way = gf_distanceNm(gf_rollsFrom(ac), gf_at(n));
            n.playMoment = std::max(n.playMoment, now + ac.motion.pivotTicks + lf_leastStopTicks(from, way));
        }
        // However late, a taxi is not hurried beyond its catch-up speed.
        if (const double most = lf_taxiCatchUpKt(ac); most > 0.0)
        {
            n.playMoment =
                std::max(n.playMoment, now + ac.motion.pivotTicks + gf_toTicks(d * kTicksPerHour / most));
        }
        gf_noteSegmentSpeed(ac, d);
        return;
    }
    ac.motion.segmentSpeedKt = 0.0;
    const std::int64_t fp = f.playMoment;
    const std::int64_t tp = n.playMoment;
    const std::int64_t dt = tp >= fp ? std::max<std::int64_t>(tp - fp, kShortestSegment) : kShortestSegment;
    const std::int64_t due = now + std::max(fp - now + dt, kShortestSegment);
    std::int64_t play = due;
    if (ac.extrapolationCount < 1)
    {
        play = due <= tp + ac.slackLate ? std::max(due, tp - ac.slackEarly) : tp + ac.slackLate;
    }
    n.playMoment = std::max(play, now);
}

} // namespace ovr

#include "traffic/motion_air.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "core/loop_clock.h"
#include "service/qnh.h"
#include "traffic/ground_step.h"
#include "traffic/motion_common.h"
#include "traffic/motion_config.h"
#include "traffic/motion_landing.h"

namespace ovr
{

namespace
{

constexpr double kNearGroundFt = 1000.0;
// A landing this low over the runway (feet over the wheels) whose samples
// ahead reach the ground goes on down to it.
constexpr double kLandingLowFt = 200.0;
constexpr double kLeastNearGroundStep = 0.2;
constexpr double kSteepestDescentStep = 1.0;        // feet per tick: 6000 ft/min
constexpr double kPitchEaseStep = 0.01 * kDegToRad; // per tick: a degree a second
constexpr double kGravity = 9.80665;                // m/s^2
constexpr double kMetresPerSecondPerKnot = 0.514444;

// The feed's altitudes come in 25-ft steps: without a reported rate the
// climb or descent is read over this much of the samples ahead.
constexpr std::int64_t kRateSpanTicks = 1000;
// A sample this far off the nose is turned to first: flown straight at, the
// aircraft would slide sideways while its nose came round.
constexpr double kTurnFirstRad = 30.0 * kDegToRad;
// The bank of a believable turn towards such a sample, and of the tightest
// (within the aircraft's own most), the margin kept over the turn that just
// reaches it, and the least speed it is flown at.
constexpr double kTurnFirstBankRad = 25.0 * kDegToRad;
constexpr double kTightestBankRad = 40.0 * kDegToRad;
constexpr double kTurnMargin = 1.2;
constexpr double kLeastTurnFirstKt = 60.0;
// A sample off the nose within these, where the data circles through it,
// is flown to on a turn onto the data's track there, at its reported speed
// or as much slower as the turn asks, a quarter at most.
constexpr double kArcLeastRad = 5.0 * kDegToRad;
constexpr double kArcMostRad = 135.0 * kDegToRad;
constexpr double kArcLeastShare = 0.75;
// Circling: turning steadily round a circle in a minute or less (a glider's
// thermal circle takes 15 to 30 s, a circuit's turns far longer).
constexpr double kCirclingRadPerS = 6.0 * kDegToRad;
// The data circles between two samples whose reported speeds fly more than
// this share of the straight way between them; an aircraft banked beyond
// this is turning.
constexpr double kCirclingWayShare = 2.0;
constexpr double kTurningBankRad = 5.0 * kDegToRad;
// On that turn a sample is met this many ticks of flight before it.
constexpr double kArcMetTicks = 50.0;
// Early for its last sample by more than this (ticks), an aircraft whose
// tightest circle takes less than the play delay flies one more.
constexpr double kCircleForLastTicks = 100.0;
constexpr double kCircleForLastMostTicks = 3000.0;
// Nose up in the hover, nose down at cruise speed (degrees, nose up
// negative), and the speed of the latter.
constexpr double kRotorHoverPitchDeg = -2.0;
constexpr double kRotorCruisePitchDeg = 3.0;
constexpr double kRotorCruiseKt = 120.0;
// A rotorcraft lands at most this much faster than it came down, and at
// least at 500 ft/min (feet per tick).
constexpr double kRotorLandingShare = 1.5;
constexpr double kRotorLandingStep = 500.0 / 6000.0;

// Degrees per tick, in and out alike: a roll-out at a third of the roll-in
// rate flew on straight with the wings still banked for half a minute.
constexpr std::array<double, 6> kBankRateDeg{0.035, 0.0275, 0.02, 0.015, 0.1, 0.06};
// On a landing the bank is held within this much per foot above the wheels
// (a 25-degree turn above 515 ft, wings level by the touchdown).
constexpr double kLandingBankDegPerFt = 0.05;
constexpr double kLandingLevelFt = 15.0;

double lf_rollRate(const LiveAc& ac)
{
    return kBankRateDeg[gf_cat(ac.category)] * kDegToRad;
}

// Turning `diff` at `step` per tick, banked into the turn: the wings roll
// level once no more is left than the nose turns while they do, so that
// they are level as the nose reaches its course (rolled out only when the
// turn had ended, they flew on straight still banked). Returns whether
// they roll level.
bool lf_rollOut(LiveAc& ac, double diff, double step)
{
    const bool bankedIntoTurn = ac.cur.bank != 0.0 && (ac.cur.bank > 0.0) == (diff > 0.0);
    if (!bankedIntoTurn || std::fabs(diff) > step * std::fabs(ac.cur.bank) / lf_rollRate(ac))
    {
        return false;
    }
    ac.motion.bankTarget = 0.0;
    return true;
}

// The speed a turn is flown and reckoned at: never below the least an
// airliner turns at, or a slower kind's own least. Reckoned at an airliner's
// for a glider, its tightest circle was twice as wide as a thermal's and the
// samples of its circling lay inside it, skipped as passed: it flew on
// straight for 40 s while its data circled.
double lf_turnSpeedKt(const LiveAc& ac, double speedKt)
{
    const double least = gf_leastAirSpeedKt(ac.category);
    return std::max(speedKt, least > 0.0 ? std::min(least, kLeastTurnFirstKt) : kLeastTurnFirstKt);
}

// The speed the samples of a segment report (both where they say: over the
// ground a circling glider's swings with the wind, and one sample's alone
// flew half its circle a third faster than its data), else the segment's.
double lf_reportedSpeedKt(const LiveAc& ac)
{
    const double f = ac.samples[0].groundSpeed;
    const double n = ac.samples[1].groundSpeed;
    if (f > 0.0 && n > 0.0)
    {
        return (f + n) / 2.0;
    }
    return n > 0.0 ? n : ac.motion.segmentSpeedKt;
}

// The turn per tick of a coordinated turn at that speed and bank.
double lf_turnStepAt(const LiveAc& ac, double speedKt, double bankRad)
{
    return kGravity * std::tan(bankRad) / (lf_turnSpeedKt(ac, speedKt) * kMetresPerSecondPerKnot) / 100.0;
}

// A believable turn, never quicker than the aircraft's own turn step, and
// the tightest it flies, which only its bank limits: held to the own step
// too, a glider at 45 kt flew circles of 24 s, wider than its thermal's.
double lf_easyTurnStep(const LiveAc& ac, double speedKt)
{
    const double step =
        lf_turnStepAt(ac, speedKt, std::min(kTurnFirstBankRad, gf_maxBankDeg(ac.category) * kDegToRad));
    return ac.baseTurnStep > 0.0 ? std::min(step, ac.baseTurnStep) : step;
}

double lf_tightestTurnStep(const LiveAc& ac, double speedKt)
{
    return std::max(
        lf_easyTurnStep(ac, speedKt),
        lf_turnStepAt(ac, speedKt, std::min(kTightestBankRad, gf_maxBankDeg(ac.category) * kDegToRad)));
}

// A sample `nm` away and `off` radians off the nose lies inside the circle
// a turn of that step flies at that speed: the turn would only orbit it.
bool lf_insideTurn(const LiveAc& ac, double nm, double off, double speedKt, double step)
{
    const double radiusNm = lf_turnSpeedKt(ac, speedKt) / kTicksPerHour / step;
    return nm < 2.0 * radiusNm * std::sin(std::fabs(off));
}

// Half the turn the data makes from one sample to the next when it turns
// steadily, as a glider circling in a thermal does: by more than a turn
// flown first, and the second's track lies nearer the heading a steady
// turn from the first through it comes with than the straight way's (a
// turn made at a corner has its new track there). Else 0.
double lf_steadyHalfTurn(const PositionSample& f, const PositionSample& n)
{
    if (f.track == 0.0 || n.track == 0.0 || f.airborne == 0 || n.airborne == 0 || f.feedTime <= 0.0 ||
        n.feedTime <= f.feedTime)
    {
        return 0.0;
    }
    const double from = f.track * kDegToRad;
    const double to = n.track * kDegToRad;
    const double half = gf_turn(from, gf_bearing(gf_at(f), gf_at(n)));
    const bool steady = 2.0 * std::fabs(half) > kTurnFirstRad &&
                        2.0 * std::fabs(half) >= kCirclingRadPerS * (n.feedTime - f.feedTime) &&
                        std::fabs(gf_turn(from + 2.0 * half, to)) < std::fabs(gf_turn(from + half, to));
    return steady ? half : 0.0;
}

// The way (1 right, -1 left) an aircraft banked into its turn (or that
// circled round to the last sample) goes on round to the next sample where
// its data circles between the two: their reported speeds fly more than
// twice the straight way between them (a glider in a thermal, reported
// about a circle apart); else 0.
int lf_circlingSide(const LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    if (f.groundSpeed <= 0.0 || n.groundSpeed <= 0.0 || f.feedTime <= 0.0 || n.feedTime <= f.feedTime ||
        f.airborne == 0 || n.airborne == 0)
    {
        return 0;
    }
    const double wayNm = (f.groundSpeed + n.groundSpeed) / 2.0 * (n.feedTime - f.feedTime) / 3600.0;
    if (wayNm <= kCirclingWayShare * gf_distanceNm(gf_at(f), gf_at(n)))
    {
        return 0;
    }
    if (std::fabs(ac.cur.bank) >= kTurningBankRad)
    {
        return ac.cur.bank > 0.0 ? 1 : -1;
    }
    // Levelled for the straight way into the last sample: the way it
    // circled round to it.
    return ac.motion.turnFirstSide;
}

// Where the data turns steadily through the next sample, `off` radians off
// the nose and `nm` away, the same way: a turn from the nose onto the data's
// track there, then straight on along it to the sample (the steady turn
// through it, when the nose is on the data's track before or ahead of it).
// Its turn per tick, flown at `speedKt` or as much slower (down to a quarter
// below its reported speed) as it must to turn within its tightest, and
// never tighter than that; 0 where there is none. The speed goes to
// `speedKt`; `wayNm`, when given, gets the way flown.
double lf_arcStep(const LiveAc& ac, double off, double nm, double& speedKt, double* wayNm = nullptr)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    const double a = std::fabs(off);
    if (nm <= 0.0 || a < kArcLeastRad || a > kArcMostRad || lf_steadyHalfTurn(f, n) * off <= 0.0)
    {
        return 0.0;
    }
    // In a frame where the turn goes to the right, the nose along y.
    const double toTrack = gf_turn(ac.cur.heading, n.track * kDegToRad) * (off >= 0.0 ? 1.0 : -1.0);
    const double turn = std::clamp(toTrack < 0.0 ? toTrack + kTwoPi : toTrack, a, 2.0 * a);
    const double sx = nm * std::sin(a);
    const double sy = nm * std::cos(a);
    const double radius =
        turn > a ? (std::sin(turn) * sy - std::cos(turn) * sx) / (1.0 - std::cos(turn)) : 0.0;
    if (!(radius > 0.0))
    {
        return 0.0;
    }
    const double straight = std::max(0.0, std::sin(turn) * (sx - radius * (1.0 - std::cos(turn))) +
                                              std::cos(turn) * (sy - radius * std::sin(turn)));
    if (wayNm != nullptr)
    {
        *wayNm = radius * turn + straight;
    }
    // At most the tightest bank at the speed it flies the turn at, or the
    // data's own turn (its ground track turns quicker downwind than a turn
    // reckoned at the ground speed: held to that, a glider fell behind its
    // data on every circle), up to the tightest at its kind's least speed.
    const double bank = std::min(kTightestBankRad, gf_maxBankDeg(ac.category) * kDegToRad);
    const double data =
        std::min(2.0 * std::fabs(lf_steadyHalfTurn(f, n)) / ((n.feedTime - f.feedTime) * 100.0),
                 lf_tightestTurnStep(ac, gf_leastAirSpeedKt(ac.category)));
    const double fastest =
        std::max(std::sqrt(kGravity * std::tan(bank) * radius * kMetresPerNm) / kMetresPerSecondPerKnot,
                 data * radius * kTicksPerHour);
    // Banked, it flies faster than its least speed by the square root of
    // the load the bank puts on its wings.
    const double slowest = std::max(kArcLeastShare * std::min(speedKt, lf_reportedSpeedKt(ac)),
                                    gf_leastAirSpeedKt(ac.category) / std::sqrt(std::cos(bank)));
    const double speed = lf_turnSpeedKt(ac, std::max(std::min(speedKt, fastest), slowest));
    speedKt = speed;
    return std::min(speed / kTicksPerHour / radius, std::max(lf_tightestTurnStep(ac, speed), data));
}

// The same at the pace its way asks by the sample's moment, eased as in
// cruise; `speedKt` is where it starts from and gets the speed.
double lf_arcTurn(const LiveAc& ac, double off, double nm, double& speedKt)
{
    double way = 0.0;
    double probe = speedKt;
    lf_arcStep(ac, off, nm, probe, &way);
    if (way <= 0.0)
    {
        return 0.0;
    }
    speedKt = lf_turnSpeedKt(ac, gf_easedSpeed(ac, way));
    return lf_arcStep(ac, off, nm, speedKt);
}

// Whether the aircraft is past a sample: it lies behind the nose, or so far
// off it that not even the tightest turn reaches it without a loop, and
// there is not the time before its moment to turn round to it (the other
// way round where it lies inside the turn; a rotorcraft slows into its
// hover instead). A glider circling in a thermal turns round in a few
// seconds: its later samples, across the circle behind its nose, were
// skipped as passed, a whole circle at a time, and it flew on straight.
bool lf_passed(const LiveAc& ac, const PositionSample& n)
{
    const LatLon here = gf_here(ac);
    const double off = gf_turn(ac.cur.heading, gf_bearing(here, gf_at(n)));
    const double speed = n.groundSpeed > 0.0 ? n.groundSpeed : ac.motion.segmentSpeedKt;
    const double nm = gf_distanceNm(here, gf_at(n));
    const double step = lf_tightestTurnStep(ac, speed);
    const bool inside = std::fabs(off) > kTurnFirstRad && lf_insideTurn(ac, nm, off, speed, step);
    if (std::fabs(off) <= kPi / 2.0 && !inside)
    {
        return false;
    }
    if (ac.category == AircraftCategory::rotorcraft)
    {
        return true;
    }
    double arcSpeed = speed;
    const PositionSample& f = ac.samples[0];
    const double half = &n == &ac.samples[1] ? lf_steadyHalfTurn(f, n) : 0.0;
    const double halfCircleTicks =
        half != 0.0 ? kPi / (2.0 * std::fabs(half)) * (n.feedTime - f.feedTime) * 100.0 : 0.0;
    if (half != 0.0 && static_cast<double>(g_clock.load() - n.playMoment) < halfCircleTicks &&
        lf_arcTurn(ac, off, nm, arcSpeed) > 0.0)
    {
        // The data circles through it, and so can the aircraft from here:
        // it is on the way round, met late (by less than half the data's
        // circle) rather than skipped. Skipped as soon as it was late, a
        // glider dropped its data's circles one after the other.
        return false;
    }
    const double turn = inside ? kTwoPi - std::fabs(off) : std::fabs(off);
    const double needed = turn / step + nm * kTicksPerHour / lf_turnSpeedKt(ac, speed);
    return needed > static_cast<double>(n.playMoment - g_clock.load());
}

// Samples the aircraft is past (it flew on without its data, or the data
// turned where it did not) are not flown back to: turning back to each in
// turn would fly loops. Each goes while others follow it. The last one, when
// near, is met further along the nose at its time, where the next data will
// be; only one far behind is turned back to. On an approach too: a base turn
// the records cut short looped round a sample inside the turn's circle and
// came down 5 km short of the runway.
void lf_skipPassedSamples(LiveAc& ac)
{
    if (ac.situation() != Situation::flying)
    {
        return;
    }
    const auto flown = [&ac]
    {
        const PositionSample& n = ac.samples[1];
        return n.airborne != 0 && n.onGround == 0 && !gf_slowRotorcraft(ac, ac.samples[0], n);
    };
    while (ac.samples.size() > 2 && flown() && lf_passed(ac, ac.samples[1]))
    {
        ac.samples.erase(ac.samples.begin() + 1);
    }
    if (ac.samples.size() != 2 || !flown() || !lf_passed(ac, ac.samples[1]))
    {
        return;
    }
    PositionSample& n = ac.samples[1];
    const LatLon here = gf_here(ac);
    const double speed = n.groundSpeed > 0.0 ? n.groundSpeed : ac.motion.segmentSpeedKt;
    const double radius = lf_turnSpeedKt(ac, speed) / kTicksPerHour / lf_tightestTurnStep(ac, speed);
    if (gf_distanceNm(here, gf_at(n)) >= 2.0 * radius)
    {
        return;
    }
    const double off = gf_turn(ac.cur.heading, gf_bearing(here, gf_at(n)));
    if (std::fabs(off) <= kPi / 2.0)
    {
        // Ahead, inside the tightest turn (the data turned a corner the
        // aircraft met late, or circles tighter): met where a turn towards
        // it, a little wider than the tightest, comes nearest to it. Moved
        // on along the nose, an aircraft overshot its base turn by 800 m and
        // a glider left its thermal's circles for straight legs.
        const double feet = kTurnMargin * radius * kFeetPerNm;
        const LatLon centre =
            gf_destinationPoint(here, ac.cur.heading + (off > 0.0 ? kPi : -kPi) / 2.0, feet);
        const LatLon on = gf_destinationPoint(centre, gf_bearing(centre, gf_at(n)), feet);
        n.latitude = on.lat;
        n.longitude = on.lon;
        return;
    }
    const auto ticks = static_cast<double>(std::max(kShortestSegment, n.playMoment - g_clock.load()));
    const LatLon on = gf_destinationPoint(here, ac.cur.heading, speed * ticks / kTicksPerHour * kFeetPerNm);
    n.latitude = on.lat;
    n.longitude = on.lon;
}

void lf_beginTurnFirst(LiveAc& ac, double diff, double speedKt, double nm)
{
    MotionState& m = ac.motion;
    const bool circles = m.turnFirstCircles == 3;
    m.turnFirst = 1;
    // A light aircraft or a glider turns at its own speed: at an airliner's
    // least it flew a thermal's circles half as fast again as its data.
    m.turnFirstSpeedKt = lf_turnSpeedKt(ac, speedKt);
    // A believable turn, tighter when that would swing wide past the
    // sample, up to the tightest the aircraft flies.
    const double nmPerTick = m.turnFirstSpeedKt / kTicksPerHour;
    const double arc = nm > 0.0 ? 2.0 * nmPerTick * std::sin(std::fabs(diff)) / nm : 0.0;
    m.turnFirstStep = std::clamp(kTurnMargin * arc, lf_easyTurnStep(ac, m.turnFirstSpeedKt),
                                 lf_tightestTurnStep(ac, m.turnFirstSpeedKt));
    m.turnFirstArc = 0;
    double arcSpeed = m.turnFirstSpeedKt;
    if (const double step = circles ? 0.0 : lf_arcTurn(ac, diff, nm, arcSpeed); step > 0.0)
    {
        // The data turns steadily through the sample: the aircraft flies
        // the steady turn from its nose through it, at the pace the turn's
        // length asks by the sample's moment, and comes to it with its
        // nose on the data's track (or as far off it the other way as it
        // was before). Turned tighter, then flown straight at its reported
        // speed, a glider met each sample of its thermal with its nose
        // further behind its data's, and the next ones behind it.
        m.turnFirstSpeedKt = arcSpeed;
        m.turnFirstStep = step;
        m.turnFirstArc = 1;
        m.segmentSpeedKt = arcSpeed;
    }
    m.turnFirstTurned = 0.0;
    m.turnFirstWidens = 0;
    m.turnFirstCircles = 0;
    ac.headingStep = 0.0;
    ac.latitudeStep = 0.0;
    ac.longitudeStep = 0.0;
    const double bank = lf_bankFor(ac, m.turnFirstStep * 100.0, 100.0);
    m.bankTarget = diff >= 0.0 ? bank : -bank;
}

} // namespace

double gf_rotorPitch(double speedKt)
{
    const double share = std::clamp(speedKt / kRotorCruiseKt, 0.0, 1.0);
    return (kRotorHoverPitchDeg + (kRotorCruisePitchDeg - kRotorHoverPitchDeg) * share) * kDegToRad;
}

double gf_pitchForRate(double fpm)
{
    const double v = fpm >= 0.0 ? std::min(fpm, 2400.0) : std::max(fpm, -3000.0) / 2.0;
    return (-3.0 - v / 600.0 * 2.2) * kDegToRad;
}

void gf_pitchTick(LiveAc& ac, double fpm)
{
    const double target = ac.category == AircraftCategory::rotorcraft
                              ? gf_rotorPitch(ac.motion.segmentSpeedKt)
                              : gf_pitchForRate(fpm);
    const double d = target - ac.cur.pitch;
    ac.cur.pitch += std::clamp(d, -kPitchEaseStep, kPitchEaseStep);
}

double gf_segmentRateFpm(const LiveAc& ac)
{
    if (ac.samples.empty())
    {
        return 0.0;
    }
    // The segment being set up ends at the second sample.
    const std::size_t end = ac.samples.size() >= 2 ? 1 : 0;
    if (ac.samples[end].verticalRate != 0.0)
    {
        return ac.samples[end].verticalRate;
    }
    const std::int64_t now = g_clock.load();
    std::size_t k = end;
    while (k + 1 < ac.samples.size() && ac.samples[k].playMoment - now < kRateSpanTicks)
    {
        ++k;
    }
    // A sample on the ground lies at the wheels.
    const PositionSample& s = ac.samples[k];
    const double to =
        s.airborne != 0 ? s.altitude : ac.cur.altitude - std::max(0.0, ac.aboveGround - ac.staticCgHeight);
    const std::int64_t ticks = std::max(kShortestSegment, s.playMoment - now);
    return (to - ac.cur.altitude) / static_cast<double>(ticks) * 6000.0;
}

void gf_airHeadingTick(LiveAc& ac)
{
    const double diff = gf_turn(ac.cur.heading, ac.course);
    const double step = std::fabs(ac.headingStep);
    lf_rollOut(ac, diff, step);
    if (std::fabs(diff) <= step || step <= 0.0)
    {
        if (step > 0.0)
        {
            ac.cur.heading = ac.course;
        }
        ac.motion.bankTarget = 0.0;
        ac.headingStep = 0.0;
    }
    else
    {
        ac.cur.heading += diff > 0.0 ? step : -step;
    }
}

void gf_bankTick(LiveAc& ac)
{
    double target = ac.motion.bankTarget;
    if (gf_landing(ac.phase))
    {
        // Wings level at the touchdown.
        const double most = std::max(0.0, ac.aboveGround - ac.staticCgHeight - kLandingLevelFt) *
                            kLandingBankDegPerFt * kDegToRad;
        target = std::clamp(target, -most, most);
    }
    const double rate = lf_rollRate(ac);
    const double d = target - ac.cur.bank;
    ac.cur.bank = std::fabs(d) <= rate ? target : ac.cur.bank + (d > 0.0 ? rate : -rate);
}

double lf_descentRate(const LiveAc& ac)
{
    if (ac.aboveGround > 100.0 && ac.samples.size() >= 2)
    {
        const double mean = (ac.samples[0].verticalRate + ac.samples[1].verticalRate) / 2.0;
        const double qnh = static_cast<double>(g_qnhHpa.load());
        return std::min(mean - (qnh - 1013.25) * 6.0, -601.0);
    }
    return -600.0;
}

double lf_bankFor(const LiveAc& ac, double headingChange, double ticks)
{
    if (!(ticks > 0.0))
    {
        return 0.0;
    }
    // A coordinated turn: tan(bank) = speed x turn rate / g.
    const double rate = headingChange / (ticks / 100.0); // radians per second
    const double speed = lf_turnSpeedKt(ac, ac.cur.trueAirspeed) * kMetresPerSecondPerKnot;
    const double bank = std::atan(speed * rate / kGravity);
    const double most = gf_maxBankDeg(ac.category) * kDegToRad;
    return std::clamp(bank, -most, most);
}

void lf_airStep(LiveAc& ac)
{
    lf_skipPassedSamples(ac);
    if (ac.category != AircraftCategory::rotorcraft && !ac.groundMode() && ac.samples[0].groundSpeed > 0.0)
    {
        gf_touchdownBefore(ac, ac.samples[0].groundSpeed);
    }
    const PositionSample& f = ac.samples[0];
    PositionSample& n = ac.samples[1];
    if (gf_slowRotorcraft(ac, f, n))
    {
        // Hovering or creeping, a rotorcraft takes the samples' own time:
        // the height it changes in a hover is flown over that time. A
        // sample a few metres off is the scatter of its positions, not a
        // move: it holds its place.
        if (gf_distanceNm(gf_here(ac), gf_at(n)) * kMetresPerNm <= kRotorcraftMovesMetres)
        {
            n.latitude = ac.cur.latitude;
            n.longitude = ac.cur.longitude;
        }
        n.playMoment = std::max(n.playMoment, g_clock.load() + kShortestSegment);
        gf_noteSegmentSpeed(ac, gf_distanceNm(gf_at(f), gf_at(n)));
        return;
    }
    if (n.onGround != 0)
    {
        ac.motion.segmentSpeedKt = 0.0;
        if (ac.category == AircraftCategory::rotorcraft)
        {
            lf_groundTiming(ac);
        }
        return;
    }
    const double d = gf_distanceNm(gf_at(f), gf_at(n));
    const bool flying = ac.situation() == Situation::flying && !(ac.landingMark() && n.airborne == 0);
    double speed = 0.0;
    if (ac.landingMark() && n.airborne == 0)
    {
        speed = f.groundSpeed > 0.0 ? f.groundSpeed : 100.0;
    }
    else if (flying)
    {
        // The samples' play moments jitter by a second or two from one reply
        // to the next: met segment by segment, they had an airliner surge
        // between 200 and 600 kt at cruise. In flight the speed changes as an
        // aircraft's can, and the slack of the play moments takes up the rest.
        speed = gf_steadySpeed(ac, gf_easedSpeed(ac), d);
        // Never below what its kind flies at: over the short way between
        // the reports of a glider circling in a thermal it crawled at 3 kt.
        speed = std::max(speed, gf_leastAirSpeedKt(ac.category));
    }
    else
    {
        speed = lf_segmentSpeed(ac);
    }
    const std::int64_t ticks = gf_toTicks(d * kTicksPerHour / std::max(1.0, speed));
    ac.motion.turnFirstCircles = 0;
    const double own = std::max(lf_reportedSpeedKt(ac), gf_leastAirSpeedKt(ac.category));
    const double circle = kTwoPi / lf_tightestTurnStep(ac, own);
    const auto early =
        static_cast<double>(n.playMoment - g_clock.load() - gf_toTicks(d * kTicksPerHour / own));
    if (flying && !ac.landingMark() && ac.category != AircraftCategory::rotorcraft &&
        (early > circle / 2.0 ||
         (ac.samples.size() == 2 && early > kCircleForLastTicks && circle < kCircleForLastMostTicks)))
    {
        // Early for the sample by more than half a circle at its speed (for
        // its last one by a second, when it circles quicker than the play
        // delay: the next comes while it circles): it circles first, as a
        // glider in a thermal does, rather than crawl below its speed or
        // come to the sample early. Over the short way between the reports
        // of its circling, a glider met each one up to 11 s early, ran out
        // of samples and flew on straight, refusing the ones behind it that
        // came after.
        ac.motion.turnFirstCircles = 3;
        ac.motion.segmentSpeedKt = own;
        ac.motion.segmentEnd = n.playMoment;
        return;
    }
    lf_retimeNext(ac, std::max(ticks, kShortestSegment));
    if (flying && !ac.landingMark())
    {
        // Late beyond the play moments' slack, the segment still flies no
        // faster than its speed, which has the catch-up in it: held to the
        // slack, a glider covered 400 m in a second. A landing keeps to the
        // slack: the runway does not wait.
        const std::int64_t least = gf_toTicks(d * kTicksPerHour / std::max(1.0, speed));
        n.playMoment = std::max(n.playMoment, g_clock.load() + std::max(least, kShortestSegment));
    }
    const double noted = ac.motion.segmentSpeedKt;
    gf_noteSegmentSpeed(ac, d);
    if (ticks < kShortestSegment)
    {
        // A step of a few metres held to the shortest segment (an aircraft
        // created just before one of its samples) is flown slower than the
        // aircraft flies: taken for its speed, the next segments' limit on
        // acceleration held an airliner at half its data's speed for 20 s.
        ac.motion.segmentSpeedKt = noted;
    }
}

namespace
{

// Low on a landing, the samples ahead come down onto the runway and none
// climbs away in between: the ticks to the first of them on the ground.
// Held level on the heights between, stale ones that a real recording
// keeps for many seconds after the touchdown, it floated 50 ft over the
// runway while its data rolled.
std::optional<double> lf_ticksToTouchdown(const LiveAc& ac)
{
    if (!ac.landingMark() || ac.category == AircraftCategory::rotorcraft ||
        ac.aboveGround - ac.staticCgHeight > kLandingLowFt)
    {
        return std::nullopt;
    }
    const double runwayFt = ac.cur.altitude - ac.aboveGround;
    for (std::size_t k = 1; k < ac.samples.size(); ++k)
    {
        const PositionSample& s = ac.samples[k];
        if (s.airborne == 0)
        {
            return static_cast<double>(std::max(kShortestSegment, s.playMoment - g_clock.load()));
        }
        if (s.altitude > runwayFt + kLandingLowFt)
        {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The climb or descent of an air segment of `t` ticks: up to the next
// sample within what the aircraft climbs, or down to it (to the wheels
// when it is on the ground, at least at the reported rate); the flare
// keeps its own descent.
void lf_verticalSteps(LiveAc& ac, double t)
{
    const PositionSample& n = ac.samples[1];
    // A landing does not level off low over the runway on samples that come
    // down onto it later, whether the next one lies a little above or below.
    const std::optional<double> touchdownTicks = n.airborne != 0 ? lf_ticksToTouchdown(ac) : std::nullopt;
    if (ac.category == AircraftCategory::rotorcraft && n.airborne != 0 &&
        gf_slowRotorcraft(ac, ac.samples[0], n))
    {
        // Hovering, a rotorcraft climbs or descends at its data's rate, read
        // over the samples ahead: sample by sample, the jitter of their play
        // moments made a staircase of holds and drops.
        const double step =
            std::clamp(gf_segmentRateFpm(ac) / 6000.0, -kSteepestDescentStep, gf_climbLimit(ac));
        ac.verticalStep = step;
        ac.motion.targetAltitude =
            std::max(ac.cur.altitude +
                         step * static_cast<double>(std::max(kRateSpanTicks, n.playMoment - g_clock.load())),
                     ac.cur.altitude - std::max(0.0, ac.aboveGround - ac.staticCgHeight));
        ac.segmentVerticalSpeed = step * 6000.0;
        return;
    }
    if (n.altitude >= ac.cur.altitude && n.airborne != 0 && !touchdownTicks)
    {
        double step = std::min((n.altitude - ac.cur.altitude) / t, gf_climbLimit(ac));
        // A rotorcraft climbs at the samples' own rate, also off the ground.
        if (ac.aboveGround < kNearGroundFt && n.altitude > ac.cur.altitude &&
            ac.category != AircraftCategory::rotorcraft)
        {
            step = std::max(step, kLeastNearGroundStep);
        }
        ac.verticalStep = step;
        ac.motion.targetAltitude = n.altitude;
    }
    else
    {
        // The altitude still to lose over the time to the next sample: down
        // to that sample, or to the wheels when it is on the ground, where
        // the reported rate is a floor (a feed without rates gives none).
        double step = 0.0;
        if (n.airborne != 0 && !touchdownTicks)
        {
            step = (n.altitude - ac.cur.altitude) / t;
        }
        else
        {
            const double toWheels = std::max(0.0, ac.aboveGround - ac.staticCgHeight);
            step = std::min(lf_descentRate(ac) / 6000.0, -toWheels / touchdownTicks.value_or(t));
            if (n.airborne != 0)
            {
                // Never held above a next sample that lies lower still.
                step = std::min(step, (n.altitude - ac.cur.altitude) / t);
            }
            if (ac.category == AircraftCategory::rotorcraft)
            {
                // Onto the pad at about the rate it came down at: a short
                // segment to the first sample on the ground dropped it the
                // last feet at once.
                const double rate = std::max(std::fabs(std::min(ac.verticalStep, 0.0)), kRotorLandingStep);
                step = std::max(step, -kRotorLandingShare * rate);
            }
        }
        ac.verticalStep = std::clamp(step, -kSteepestDescentStep, 0.0);
        // Towards the ground the landing goes on until the simulator reports it.
        ac.motion.targetAltitude =
            n.airborne != 0 && !ac.landingMark() ? n.altitude : -std::numeric_limits<double>::infinity();
    }
    if (n.verticalRate == 0.0)
    {
        ac.segmentVerticalSpeed = ac.verticalStep * 6000.0;
    }
    if (gf_flareStage(ac.phase) > 0)
    {
        // The flare keeps its own descent.
        ac.verticalStep = kFlare[gf_flareStage(ac.phase) - 1].step;
        ac.motion.targetAltitude = -std::numeric_limits<double>::infinity();
    }
}

} // namespace

void lf_airSegment(LiveAc& ac, std::int64_t ticks)
{
    const PositionSample& n = ac.samples[1];
    ac.segmentVerticalSpeed = n.verticalRate;
    ac.segmentAirspeed = n.trueAirspeed;
    const double t = static_cast<double>(ticks);
    const bool ownHeading = gf_rotorcraftOwnHeading(ac, ac.samples[0], n);
    lf_verticalSteps(ac, t);
    // The nose points where the aircraft goes from where it is (a slow
    // rotorcraft's where the feed says, set with the segment).
    const LatLon here = gf_here(ac);
    const double toNext = gf_distanceNm(here, gf_at(n));
    if (!ownHeading && toNext > 0.0)
    {
        ac.course = gf_bearing(here, gf_at(n));
    }
    const double diff = gf_turn(ac.cur.heading, ac.course);
    ac.motion.turnFirst = 0;
    const bool circles = ac.motion.turnFirstCircles == 3;
    // A steady turn of the data is flown as one, however little the nose
    // is off the next sample.
    double arcSpeed = lf_reportedSpeedKt(ac);
    const bool arc = lf_arcTurn(ac, diff, toNext, arcSpeed) > 0.0;
    if (!ownHeading && ac.situation() == Situation::flying && gf_flareStage(ac.phase) == 0 &&
        (std::fabs(diff) > kTurnFirstRad || circles || arc))
    {
        // At its own speed: a catch-up speed would only widen the turn.
        lf_beginTurnFirst(ac, diff, circles ? ac.motion.segmentSpeedKt : lf_reportedSpeedKt(ac), toNext);
        MotionState& m = ac.motion;
        const int side = m.turnFirstArc == 0 ? lf_circlingSide(ac) : 0;
        // On the data's steady turn, the way it turns.
        m.turnFirstSide = static_cast<std::int8_t>(m.turnFirstArc != 0 ? (diff >= 0.0 ? 1 : -1) : side);
        bool more = circles;
        if (side != 0)
        {
            // Its data circled on between the samples: round to the next
            // the way it circles, the long way where it lies the other
            // side, and one more circle only where that leaves it early by
            // more than half one. Circled towards the side the sample lay
            // on, then turned to it, a glider whose data circled left came
            // to each report a third of a circle off its data's track.
            const double step = lf_tightestTurnStep(ac, m.turnFirstSpeedKt);
            const double way = side * diff >= 0.0 ? std::fabs(diff) : kTwoPi - std::fabs(diff);
            const double early = static_cast<double>(n.playMoment - g_clock.load()) - way / step -
                                 toNext * kTicksPerHour / m.turnFirstSpeedKt;
            more = early > kPi / step;
            m.turnFirstStep = step;
        }
        if (more)
        {
            m.turnFirstCircles = (side != 0 ? side : diff) >= 0.0 ? 1 : 2;
            m.turnFirstStep = lf_tightestTurnStep(ac, m.turnFirstSpeedKt);
        }
        lf_airConfig(ac);
        return;
    }
    // The heading turns to the course within the first half of the segment at
    // most at the turn step, with the bank of that turn.
    const double step =
        std::min(ac.turnStep > 0.0 ? ac.turnStep : ac.baseTurnStep, std::fabs(diff) / std::max(1.0, t / 2.0));
    ac.headingStep = diff >= 0.0 ? step : -step;
    ac.motion.bankTarget = step > 0.0 ? lf_bankFor(ac, diff, std::fabs(diff) / step) : 0.0;
    if (ac.situation() == Situation::takeOff || ownHeading)
    {
        // A rotorcraft turns on the spot level.
        ac.motion.bankTarget = 0.0;
    }
    lf_airConfig(ac);
}

double gf_steadyHalfTurn(const PositionSample& from, const PositionSample& to)
{
    return lf_steadyHalfTurn(from, to);
}

void gf_turnFirstTick(LiveAc& ac)
{
    MotionState& m = ac.motion;
    if (ac.samples.empty())
    {
        m.turnFirst = 0;
        return;
    }
    PositionSample& target = ac.samples.front();
    const LatLon here = gf_here(ac);
    const double toTarget = gf_bearing(here, gf_at(target));
    const double nm = gf_distanceNm(here, gf_at(target));
    const double off = gf_turn(ac.cur.heading, toTarget);
    const double nmPerTick = m.turnFirstSpeedKt / kTicksPerHour;
    const std::int64_t now = g_clock.load();
    // On the data's steady turn the sample is met where the turn comes to
    // it: a little beside it, the nose never points at it.
    if (m.turnFirstArc != 0 && std::fabs(off) < kPi / 2.0)
    {
        m.turnFirstArc = 2;
    }
    const bool abeam = m.turnFirstArc == 2 && std::fabs(off) >= kPi / 2.0;
    if (abeam)
    {
        // Turning no tighter than it can, it passed beside the sample: met
        // just ahead of where it came nearest, not orbited.
        const LatLon on = gf_destinationPoint(here, ac.cur.heading,
                                              nmPerTick * static_cast<double>(kShortestSegment) * kFeetPerNm);
        target.latitude = on.lat;
        target.longitude = on.lon;
    }
    const bool round = std::fabs(off) <= m.turnFirstStep ||
                       (m.turnFirstArc != 0 && (abeam || nm <= kArcMetTicks * nmPerTick));
    if (m.turnFirstCircles != 0)
    {
        const double step = m.turnFirstCircles == 1 ? m.turnFirstStep : -m.turnFirstStep;
        // The wings roll level as the circle and the turn on to the
        // sample after it end: held banked to the circle's end, a glider
        // flew on straight banked 40 degrees into its next sample.
        const double toward = std::fmod(off * (step > 0.0 ? 1.0 : -1.0) + kTwoPi, kTwoPi);
        const double rest = kTwoPi - m.turnFirstTurned + std::fmod(toward + m.turnFirstTurned, kTwoPi);
        if (!lf_rollOut(ac, step > 0.0 ? rest : -rest, m.turnFirstStep))
        {
            const double bank = lf_bankFor(ac, m.turnFirstStep * 100.0, 100.0);
            m.bankTarget = step > 0.0 ? bank : -bank;
        }
        ac.cur.heading = gf_wrap(ac.cur.heading + step);
        m.turnFirstTurned += m.turnFirstStep;
        if (m.turnFirstTurned >= kTwoPi - m.turnFirstStep)
        {
            m.turnFirstCircles = 0;
            m.turnFirstTurned = 0.0;
        }
        ac.cur.latitude += nmPerTick * std::cos(ac.cur.heading) / 60.0;
        ac.cur.longitude +=
            nmPerTick * std::sin(ac.cur.heading) / (60.0 * std::cos(ac.cur.latitude * kDegToRad));
        target.playMoment = std::max(target.playMoment, now + 2);
        return;
    }
    const double circle = kTwoPi / lf_tightestTurnStep(ac, m.turnFirstSpeedKt);
    const auto early = static_cast<double>(target.playMoment - now - gf_toTicks(nm / nmPerTick));
    if (round && ac.category != AircraftCategory::rotorcraft &&
        (early > circle / 2.0 ||
         (ac.samples.size() == 1 && early > kCircleForLastTicks && circle < kCircleForLastMostTicks)))
    {
        // Round, but early for the sample by more than half a circle: one
        // more circle, as a glider in its thermal does, which meets the
        // sample nearer its moment (a rotorcraft slows into its hover).
        // Early for its last sample, a quick circle waits for the next: come
        // to it 5 s early, a glider whose data circled between reports 20 s
        // apart ran out of samples and flew on straight, refusing the ones
        // behind it that came after.
        m.turnFirstCircles = ac.cur.bank >= 0.0 ? 1 : 2;
        m.turnFirstTurned = 0.0;
        m.turnFirstStep = lf_tightestTurnStep(ac, m.turnFirstSpeedKt);
        gf_turnFirstTick(ac);
        return;
    }
    if (round || m.turnFirstTurned >= kTwoPi)
    {
        // Round: straight on to the sample, at the speed of the turn, and
        // later than it was due. After a whole circle without getting round
        // (a sample that keeps moving off), the nose comes round on the way.
        ac.course = toTarget;
        ac.headingStep = round ? 0.0 : (off > 0.0 ? m.turnFirstStep : -m.turnFirstStep);
        if (round && m.turnFirstArc == 0)
        {
            ac.cur.heading = toTarget;
            m.bankTarget = 0.0;
        }
        m.turnFirst = 0;
        const std::int64_t ticks = std::max(kShortestSegment, gf_toTicks(nm / nmPerTick));
        if (round && m.turnFirstArc != 0 && target.track != 0.0)
        {
            // Met on the data's steady turn: the nose goes on turning the
            // way it did, onto the data's track at the sample. Held on the
            // bearing to the sample for the last few metres, a glider came
            // to each sample with its nose behind its data's and flew the
            // next circle wider and later, falling behind by a circle in
            // two minutes.
            const double rest = gf_turn(ac.cur.heading, target.track * kDegToRad);
            const double most = m.turnFirstStep * static_cast<double>(ticks);
            if (rest != 0.0 && (rest > 0.0) == (ac.cur.bank > 0.0))
            {
                ac.course = gf_wrap(ac.cur.heading + std::clamp(rest, -most, most));
                ac.headingStep = rest > 0.0 ? m.turnFirstStep : -m.turnFirstStep;
            }
        }
        target.playMoment = now + ticks;
        ac.latitudeStep = (target.latitude - here.lat) / static_cast<double>(ticks);
        ac.longitudeStep = (target.longitude - here.lon) / static_cast<double>(ticks);
        ac.cur.latitude += ac.latitudeStep;
        ac.cur.longitude += ac.longitudeStep;
        return;
    }
    // Inside the circle the turn flies, it would only orbit the sample:
    // straight on, wings level, until the sample can be reached with the
    // margin kept. Turned to as soon as it lay on that circle, turning and
    // flying straight by turns, a glider orbited its sample for half a
    // minute.
    m.turnFirstWidens =
        m.turnFirstArc == 0 &&
                lf_insideTurn(ac, nm, off, m.turnFirstSpeedKt,
                              m.turnFirstWidens != 0 ? m.turnFirstStep / kTurnMargin : m.turnFirstStep)
            ? 1
            : 0;
    if (m.turnFirstWidens != 0)
    {
        m.bankTarget = 0.0;
    }
    else
    {
        // Near enough round, the wings roll level over the rest of the turn;
        // should the sample draw off again, they roll back into it.
        // On the data's steady turn the nose never points at the sample:
        // the wings stay banked to the end (rolled level as the nose came
        // near the bearing to it, a glider levelled its wings at each
        // report of its circling). Circling, it turns round the way it
        // circles, the long way where it must.
        double way = off;
        if (m.turnFirstSide * off < 0.0)
        {
            way = off + (m.turnFirstSide > 0 ? kTwoPi : -kTwoPi);
        }
        // Where the data goes on circling past it they stay banked; where
        // it does not, they roll level as the nose comes onto its track.
        double rollOver = way;
        if (m.turnFirstArc != 0)
        {
            const bool goesOn = ac.samples.size() > 1 && lf_steadyHalfTurn(target, ac.samples[1]) * way > 0.0;
            const double rest = target.track != 0.0 ? gf_turn(ac.cur.heading, target.track * kDegToRad) : 0.0;
            rollOver = goesOn ? kTwoPi : (rest * way > 0.0 ? rest : 0.0);
        }
        if (!lf_rollOut(ac, rollOver, m.turnFirstStep))
        {
            const double bank = lf_bankFor(ac, m.turnFirstStep * 100.0, 100.0);
            m.bankTarget = way >= 0.0 ? bank : -bank;
        }
        ac.cur.heading = gf_wrap(ac.cur.heading + (way > 0.0 ? m.turnFirstStep : -m.turnFirstStep));
        m.turnFirstTurned += m.turnFirstStep;
    }
    const double h = ac.cur.heading;
    ac.cur.latitude += nmPerTick * std::cos(h) / 60.0;
    ac.cur.longitude += nmPerTick * std::sin(h) / (60.0 * std::cos(ac.cur.latitude * kDegToRad));
    // The segment lasts until the turn is done.
    target.playMoment = std::max(target.playMoment, now + 2);
}

} // namespace ovr

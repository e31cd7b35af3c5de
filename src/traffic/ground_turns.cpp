#include "traffic/ground_turns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "core/log.h"
#include "traffic/ground_samples.h"
#include "traffic/motion_common.h"

namespace ovr
{

namespace
{

constexpr double kHeadingTolerance = 1e-4; // radians
// radians
constexpr double kStraightEnough = 3.0 * kDegToRad;
constexpr double kSteadyHeading = 5.0 * kDegToRad;
constexpr double kLongestLeadMetres = 60.0;
// Radians a tick: 20 degrees a second.
constexpr double kQuickestGroundTurn = 0.2 * kDegToRad;
// An aircraft turning round where it stands rolls on once its way lies this
// close ahead; the rest of the turn is rolled.
constexpr double kPivotUntil = 30.0 * kDegToRad;
// Faster than a taxi (on a runway) it rolls round a way that turns back
// behind the nose.
constexpr double kPivotFromMostKt = 25.0;
// Rolling, an aircraft turns round on a radius, not where it stands: it
// brakes at 5 kt a second (as a roll does) to 8 kt at most, on the radius
// that wheels turning the nose at their quickest give at that speed (some
// 12 m). One whose way lies inside that circle brakes to a stop as its
// nose swings and turns the rest where it stands; one rolling slower than
// 1 kt turns where it stands.
constexpr double kTurnRoundBrakeKtPerS = 5.0;
constexpr double kTurnRoundLeastKt = 1.0;
constexpr std::int64_t kTurnRoundMostTicks = 1800;
// On a rolled curve the nose stays on its tangent up to this (25 degrees a
// second), so that it does not lag a quick bend, but a tangent that swings
// faster, as on a short bend that leaves along a nose a little past the way
// on, is not followed in a snap.
constexpr double kQuickestOnTangent = 0.25 * kDegToRad;
// Slowed in its bends, a curve is rolled elsewhere at most this many times
// its mean pace to end in time; it brakes into a bend and gains after it as
// a roll does (5 kt a second, in metres a tick a tick).
constexpr double kQuickestCurveCatchUp = 1.5;
// A way shorter than this says nothing of its direction against the
// positions' scatter; a nose this far off the way on disagrees with it.
constexpr double kEndWayLeastMetres = 10.0;
// A stop's reported nose further off the way into it than this is no turn
// rolled into the stop: it is turned to where the aircraft stands.
constexpr double kLongestBendIntoStop = 120.0 * kDegToRad;
constexpr double kEndNoseOffWayIn = 20.0 * kDegToRad;
constexpr double kEndNoseOffWayOn = 45.0 * kDegToRad;
// A curve along the end's nose is at most this much longer than the data's
// way through its corner (its length read as a third of the chord and two
// of its control legs, near enough for a quadratic curve).
constexpr double kLongestLoopShare = 1.5;
constexpr double kBendPaceChange = 5.0 * kMetresPerNm / 3600.0 / 10000.0;

// The nose a step of at most `step` towards `target`; one within the
// tolerance is left as it is.
void lf_turnAtMost(LiveAc& ac, double target, double step)
{
    const double diff = gf_turn(ac.cur.heading, target);
    if (std::fabs(diff) <= kHeadingTolerance)
    {
        return;
    }
    if (std::fabs(diff) <= step || step <= 0.0)
    {
        ac.cur.heading = target;
    }
    else
    {
        ac.cur.heading += diff > 0.0 ? step : -step;
    }
}

// Rolled straight, the nose turns to point along the way, or, where the
// sample says where its nose is, that agrees with the way and holds steady
// into the sample after, there: such a heading does not scatter with the
// positions (one made from them would, and is not taken).
double lf_noseOnTheWay(const LiveAc& ac, const PositionSample& n, double way)
{
    if (n.headingKnown != 0 && std::fabs(gf_turn(way, gf_wrap(n.trueHeading))) <= kHeadingAgrees &&
        ac.samples.size() >= 3 && ac.samples[2].headingKnown != 0 &&
        std::fabs(gf_turn(n.trueHeading, ac.samples[2].trueHeading)) <= kSteadyHeading)
    {
        return gf_wrap(n.trueHeading);
    }
    return way;
}

// The nose a stop reports: its heading, else, where the records report no
// heading, its track where that turned from the track the aircraft rolled
// in with (which agreed with its way) and both its records say it. Set off
// from a nose 90 degrees off its data's line-up, an airliner pivoted as its
// take-off roll began and leapt 20 kt in a second to catch up.
std::optional<double> lf_stopNose(const LiveAc& ac, const PositionSample& stop)
{
    if (stop.headingKnown != 0)
    {
        return gf_wrap(stop.trueHeading);
    }
    const PositionSample& n = ac.samples[1];
    const std::optional<double> track = gf_standingTrackNose(ac.samples[0], stop, ac.course);
    if (!track || n.headingKnown != 0 || std::fabs(gf_turn(*track, n.track * kDegToRad)) > kSteadyHeading)
    {
        return std::nullopt;
    }
    return track;
}

// The nose the next sample is reached with where the way in turns onto
// it: a stand's heading; a stop's reported nose, where the data turns as
// it stops (lining up, at a hold). Pivoted to at the stop instead, an
// airliner lining up swung its nose 90 degrees in the first seconds of its
// data's stop.
std::optional<double> lf_arrivalNose(const LiveAc& ac)
{
    const PositionSample& n = ac.samples[1];
    if (ac.situation() == Situation::parking && ac.sim.standId != 0 &&
        std::fabs(n.latitude - ac.sim.latitude) < kSamePositionDeg &&
        std::fabs(n.longitude - ac.sim.longitude) < kSamePositionDeg)
    {
        return ac.sim.heading;
    }
    if (ac.situation() != Situation::taxi || ac.motion.backing != 0 || ac.motion.pushedAlong != 0 ||
        ac.samples.size() < 3)
    {
        return std::nullopt;
    }
    const PositionSample& stop = ac.samples[2];
    if (stop.onGround == 0 || !gf_samePlace(stop, n))
    {
        return std::nullopt;
    }
    const std::optional<double> nose = lf_stopNose(ac, stop);
    if (!nose || std::fabs(gf_turn(ac.course, *nose)) > kLongestBendIntoStop)
    {
        return std::nullopt;
    }
    return nose;
}

// Into a stand or such a stop the curve leaves along the nose (`leaves`)
// and arrives along the nose it is reached with; false when there is none,
// or the way lies straight along it.
bool lf_bendIntoStand(LiveAc& ac, double leaves, double leadFt)
{
    const PositionSample& n = ac.samples[1];
    const std::optional<double> arrival = lf_arrivalNose(ac);
    if (!arrival || std::fabs(gf_turn(ac.course, *arrival)) <= kStraightEnough)
    {
        return false;
    }
    const LatLon here = gf_here(ac);
    LatLon control = gf_meetingPoint(here, leaves, gf_at(n), *arrival);
    if (std::isnan(control.lat))
    {
        // No single bend joins the nose to the arrival's: arrive along it,
        // turning onto the path on the first metres.
        control = gf_destinationPoint(gf_at(n), gf_wrap(*arrival + kPi), leadFt);
    }
    gf_curveVia(ac, control, gf_at(n));
    const double leaving = gf_bearing(here, control);
    ac.motion.turnAngle =
        (std::fabs(gf_turn(leaves, leaving)) + std::fabs(gf_turn(leaving, *arrival))) * kRadToDeg;
    return true;
}

// A bend rolled from the way the aircraft goes (`travel`) onto the way on
// from the sample where there is one, else onto the chord: a bend that
// leaves along the nose halfway along arrives as far off the other way,
// and the next bend swings back.
void lf_rolledBend(LiveAc& ac, double travel, double leadFt)
{
    const PositionSample& n = ac.samples[1];
    const LatLon here = gf_here(ac);
    double onward = ac.course;
    if (ac.samples.size() >= 3 && ac.samples[2].onGround == 0 &&
        gf_distanceNm(gf_at(n), gf_at(ac.samples[2])) * kMetresPerNm >= kLeastCurveMetres)
    {
        onward = gf_bearing(gf_at(n), gf_at(ac.samples[2]));
    }
    LatLon control = gf_meetingPoint(here, travel, gf_at(n), onward);
    if (std::isnan(control.lat))
    {
        control = gf_destinationPoint(here, travel, leadFt / 2.0);
    }
    gf_curveVia(ac, control, gf_at(n));
}

// The speed (knots) of a turn round on its radius at its tick `k`.
double lf_turnRoundKt(const MotionState& m, std::int64_t k)
{
    return m.pivotFromKt > m.pivotToKt
               ? std::max(m.pivotToKt, m.pivotFromKt - kTurnRoundBrakeKtPerS * static_cast<double>(k) / 100.0)
               : m.pivotFromKt;
}

// One tick of a turn round, its `k`th: the nose swings on by the wheels'
// step, less while it rolls faster than the turn's speed (the radius
// stays), and the aircraft rolls along it; `turned` adds up the swing.
void lf_turnRoundStep(const MotionState& m, std::int64_t k, LatLon& at, double& turned, double& heading)
{
    const double kt = lf_turnRoundKt(m, k);
    turned += kQuickestGroundTurn * (kt > kTurnRoundKt ? kTurnRoundKt / kt : 1.0);
    heading = gf_wrap(m.pivotStartHeading + m.pivotSide * turned);
    at = gf_destinationPoint(at, heading, kt / kTicksPerHour * kFeetPerNm);
}

// Rolling towards a way that lies behind the nose, the aircraft turns round
// to the side the way lies, braking to `toKt`, until the way to the next
// sample lies within kPivotUntil ahead (0 ticks: not before the nose has
// swung `most`), or, braking to a stop, once it has swung that far: the
// ticks that takes, where it ends and its nose there.
std::int64_t lf_planTurnRound(LiveAc& ac, double side, double toKt, double most, LatLon next, LatLon& end,
                              double& nose)
{
    MotionState& m = ac.motion;
    m.pivotStart = gf_here(ac);
    m.pivotStartHeading = ac.cur.heading;
    m.pivotFromKt = m.rollKt;
    m.pivotToKt = toKt;
    m.pivotSide = side;
    m.pivotTurned = 0;
    m.pivotTurnedRad = 0.0;
    end = m.pivotStart;
    double turned = 0.0;
    for (std::int64_t k = 1; k <= kTurnRoundMostTicks && turned < most; ++k)
    {
        lf_turnRoundStep(m, k, end, turned, nose);
        if (gf_distanceNm(end, next) * kMetresPerNm >= kLeastCurveMetres &&
            ((toKt <= 0.0 && turned >= most) ||
             std::fabs(gf_turn(nose, gf_bearing(end, next))) <= kPivotUntil))
        {
            return k;
        }
    }
    m.pivotFromKt = 0.0;
    return 0;
}

// The way on from where the aircraft is, leaving along `leaves` (rolling
// along `travel`), `turn` off the way to the next sample `metres` away: a
// bend into a stand, a rolled bend, or the nose turned as it rolls; a bend
// where `curved` (the way is rolled from elsewhere than where it stands).
void lf_wayOn(LiveAc& ac, double leaves, double travel, double turn, double metres, double nose, bool curved)
{
    const double lead = std::min(metres / 2.0, kLongestLeadMetres) / kMetresPerNm * kFeetPerNm;
    if (lf_bendIntoStand(ac, leaves, lead))
    {
        return;
    }
    // Pointing already where its data's nose points, steadily, it rolls on
    // so: bent onto positions that scatter a few metres about that nose's
    // line, the nose swung 25 degrees off it and back.
    const bool noseHolds = !curved && std::fabs(gf_turn(leaves, nose)) <= kSteadyHeading;
    if ((turn > kCurveAbove || curved) && !noseHolds)
    {
        lf_rolledBend(ac, travel, lead);
        ac.motion.turnAngle = turn * kRadToDeg;
    }
    else
    {
        ac.motion.directTurn = std::fabs(gf_turn(leaves, nose)) > kStraightEnough ? 1 : 0;
    }
}

} // namespace

LatLon gf_meetingPoint(LatLon here, double nose, LatLon end, double endHeading)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double north = 0.0;
    double east = 0.0;
    gf_offsetMetres(here, end, north, east);
    const double d = std::hypot(north, east);
    const double nx = std::sin(nose);
    const double ny = std::cos(nose);
    const double sx = std::sin(endHeading);
    const double sy = std::cos(endHeading);
    const double det = nx * sy - ny * sx;
    if (d <= 0.0 || std::fabs(det) < 1e-3)
    {
        return LatLon{kNaN, kNaN};
    }
    // here + a * nose = end - b * endHeading.
    const double a = (east * sy - north * sx) / det;
    const double b = (nx * north - ny * east) / det;
    if (a < 0.1 * d || b < 0.1 * d || a > 2.0 * d || b > 2.0 * d)
    {
        return LatLon{kNaN, kNaN};
    }
    return gf_destinationPoint(here, nose, a / kMetresPerNm * kFeetPerNm);
}

bool gf_turnsRoundAfter(const LiveAc& ac)
{
    if (ac.samples.size() < 3 || ac.motion.backing != 0)
    {
        return false;
    }
    const PositionSample& n = ac.samples[1];
    const PositionSample& e = ac.samples[2];
    if (n.onGround != 0 || e.onGround != 0 || n.airborne != 0 || e.airborne != 0 ||
        n.groundSpeed > kPivotFromMostKt ||
        gf_distanceNm(gf_at(n), gf_at(e)) * kMetresPerNm < kLeastCurveMetres)
    {
        return false;
    }
    const double way = gf_bearing(gf_rollsFrom(ac), gf_at(n));
    return std::fabs(gf_turn(way, gf_bearing(gf_at(n), gf_at(e)))) > kPi / 2.0;
}

double gf_turnRoundEndKt(const LiveAc& ac)
{
    return ac.motion.pivotFromKt > 0.0 ? lf_turnRoundKt(ac.motion, ac.motion.pivotTicks) : 0.0;
}

LatLon gf_rollsFrom(const LiveAc& ac)
{
    return ac.motion.pivotTicks > 0 && ac.motion.pivotFromKt > 0.0 ? ac.motion.pivotEnd : gf_here(ac);
}

void gf_turnOnTheMove(LiveAc& ac)
{
    const PositionSample& n = ac.samples[1];
    const LatLon here = gf_here(ac);
    ac.course = gf_bearing(here, gf_at(n));
    double travel = gf_travel(ac);
    double turn = std::fabs(gf_turn(travel, ac.course));
    const double metres = gf_distanceNm(here, gf_at(n)) * kMetresPerNm;
    const double nose = lf_noseOnTheWay(ac, n, ac.motion.backing != 0 ? gf_wrap(ac.course + kPi) : ac.course);
    ac.motion.noseTo = nose;
    ac.motion.directTurn = 0;
    ac.motion.pivotTicks = 0;
    ac.motion.pivotFrom = 0;
    ac.motion.pivotFromKt = 0.0;
    if (metres < kLeastCurveMetres)
    {
        // Too short to bend, the last metres into a stop turn the nose as
        // they roll towards the one it stops with.
        ac.motion.noseTo = lf_arrivalNose(ac).value_or(nose);
        ac.motion.directTurn = std::fabs(gf_turn(ac.cur.heading, ac.motion.noseTo)) > kStraightEnough ? 1 : 0;
        return;
    }
    // The nose the roll leaves along.
    double leaves = ac.cur.heading;
    // Only from a taxi does an aircraft turn round where it stands: rolling
    // off a runway, stopping dead to turn would be a jolt no wheels give,
    // and it rolls the bend instead.
    const PositionSample& f = ac.samples[0];
    const bool taxies = f.onGround != 0 || f.groundSpeed <= kPivotFromMostKt;
    if (ac.motion.backing == 0 && turn > kPi / 2.0 && taxies)
    {
        // The way turns back behind the nose, as where a feed shows an
        // aircraft turning round within one report: no path that leaves
        // along the nose gets there without rolling tail first. The aircraft
        // turns where it stands until the way lies nearly ahead, and rolls
        // on from there as from that nose.
        const double side = gf_turn(travel, ac.course) >= 0.0 ? 1.0 : -1.0;
        LatLon end;
        double endNose = 0.0;
        // On a radius where the way lies outside its circle; else braking
        // into a turn where it stands, the nose swinging as it slows.
        std::int64_t round = 0;
        if (ac.motion.rollKt >= kTurnRoundLeastKt)
        {
            round = lf_planTurnRound(ac, side, kTurnRoundKt, turn, gf_at(n), end, endNose);
            if (round == 0)
            {
                round = lf_planTurnRound(ac, side, 0.0, turn - kPivotUntil, gf_at(n), end, endNose);
            }
        }
        if (round > 0)
        {
            // Rolled round on its radius: the way on is planned from where
            // that ends.
            ac.motion.pivotTo = endNose;
            ac.motion.pivotTicks = round;
            ac.motion.pivotEnd = end;
            const auto cur = ac.cur;
            ac.cur.latitude = end.lat;
            ac.cur.longitude = end.lon;
            ac.cur.heading = endNose;
            const double way = gf_bearing(end, gf_at(n));
            const double rest = std::fabs(gf_turn(endNose, way));
            const double from = gf_distanceNm(end, gf_at(n)) * kMetresPerNm;
            lf_wayOn(ac, endNose, endNose, rest, from, nose, true);
            // The whole turn is timed as one: a wide one widens the slack.
            ac.motion.turnAngle += std::fabs(gf_turn(cur.heading, endNose)) * kRadToDeg;
            ac.cur.latitude = cur.latitude;
            ac.cur.longitude = cur.longitude;
            ac.cur.heading = cur.heading;
            return;
        }
        ac.motion.pivotTo = gf_wrap(ac.course - side * kPivotUntil);
        ac.motion.pivotTicks =
            static_cast<std::int64_t>(std::ceil((turn - kPivotUntil) / kQuickestGroundTurn));
        leaves = ac.motion.pivotTo;
        travel = leaves;
        turn = kPivotUntil;
    }
    lf_wayOn(ac, leaves, travel, turn, metres, nose, false);
}

void gf_turnWhereItStands(LiveAc& ac)
{
    const PositionSample& n = ac.samples[1];
    // A rotorcraft on its pad turns as its own motion has it.
    if (n.onGround == 0 || n.headingKnown == 0 || ac.category == AircraftCategory::rotorcraft)
    {
        return;
    }
    // Standing, the nose is where the data says: an aircraft that stops as
    // it lines up, or turns at a hold, turns there, and stands still after.
    const double off = std::fabs(gf_turn(ac.cur.heading, gf_wrap(n.trueHeading)));
    if (off <= kStraightEnough)
    {
        return;
    }
    ac.motion.pivotTo = gf_wrap(n.trueHeading);
    ac.motion.pivotTicks = static_cast<std::int64_t>(std::ceil(off / kQuickestGroundTurn));
    ac.motion.pivotFromKt = 0.0;
    // A turn its data makes standing is made as the data makes it, ending at
    // the sample that shows it: begun as the stop began, the nose swung
    // round while the data still stood as before. A nose the data already
    // stands with is owed at once: left for the end of the wait, the turn
    // held back the roll that follows it.
    const PositionSample& f = ac.samples[0];
    const bool dataTurns =
        f.headingKnown == 0 ||
        std::fabs(gf_turn(gf_wrap(f.trueHeading), gf_wrap(n.trueHeading))) > kStraightEnough;
    ac.motion.pivotFrom =
        f.onGround != 0 && dataTurns ? std::max(g_clock.load(), n.playMoment - ac.motion.pivotTicks) : 0;
}

void gf_pivotTowards(LiveAc& ac, double target)
{
    MotionState& m = ac.motion;
    if (m.pivotFromKt > 0.0)
    {
        // Turning round on its radius: as planned, ending where the way on
        // was planned from.
        LatLon at = gf_here(ac);
        ++m.pivotTurned;
        lf_turnRoundStep(m, m.pivotTurned, at, m.pivotTurnedRad, ac.cur.heading);
        ac.cur.latitude = at.lat;
        ac.cur.longitude = at.lon;
        if (m.pivotTicks == 0)
        {
            ac.cur.heading = target;
        }
        return;
    }
    lf_turnAtMost(ac, target, kQuickestGroundTurn);
    ac.cur.heading = gf_wrap(ac.cur.heading);
}

void gf_turnTowards(LiveAc& ac, double target)
{
    // The timing may quicken the step to finish a turn within a short
    // segment; no aircraft on its wheels turns faster than this, though.
    lf_turnAtMost(ac, target,
                  std::min(ac.turnStep > 0.0 ? ac.turnStep : ac.baseTurnStep, kQuickestGroundTurn));
}

namespace
{

// Metres per unit of the curve's parameter at `u`.
double lf_curvePace(const CurveRecord& c, double u)
{
    const double east = 2.0 * ((1.0 - u) * c.controlEast + u * (c.endEast - c.controlEast));
    const double north = 2.0 * ((1.0 - u) * c.controlNorth + u * (c.endNorth - c.controlNorth));
    return std::hypot(east, north);
}

double lf_curveLength(const CurveRecord& c)
{
    constexpr int kParts = 16;
    double metres = 0.0;
    for (int k = 0; k < kParts; ++k)
    {
        metres += lf_curvePace(c, (static_cast<double>(k) + 0.5) / kParts) / kParts;
    }
    return metres;
}

// The pace (metres a tick) at which a curve's tangent swings as quickly as
// the nose follows it, at `u`.
double lf_bendPace(const CurveRecord& c, double u)
{
    const double east = 2.0 * ((1.0 - u) * c.controlEast + u * (c.endEast - c.controlEast));
    const double north = 2.0 * ((1.0 - u) * c.controlNorth + u * (c.endNorth - c.controlNorth));
    const double swing = std::fabs(east * 2.0 * (c.endNorth - 2.0 * c.controlNorth) -
                                   north * 2.0 * (c.endEast - 2.0 * c.controlEast));
    const double pace = std::hypot(east, north);
    return swing > 0.0 ? kQuickestOnTangent * pace * pace * pace / swing
                       : std::numeric_limits<double>::infinity();
}

// Where a rolled curve's parameter stops: at its end.
constexpr double kCurveEndU = 0.999999;

// Along a curve, the metres from its start and the bend's pace at even steps
// of its parameter.
struct CurveBends
{
    static constexpr int kParts = 64;
    std::array<double, kParts + 1> metres{};
    std::array<double, kParts + 1> pace{};

    explicit CurveBends(const CurveRecord& c)
    {
        for (int k = 0; k <= kParts; ++k)
        {
            const double u = static_cast<double>(k) / kParts;
            metres[k] = k == 0 ? 0.0 : metres[k - 1] + lf_curvePace(c, u - 0.5 / kParts) / kParts;
            pace[k] = lf_bendPace(c, u);
        }
    }

    double metresAt(double u) const
    {
        const double at = std::clamp(u, 0.0, 1.0) * kParts;
        const int k = std::min(static_cast<int>(at), kParts - 1);
        return metres[k] + (metres[k + 1] - metres[k]) * (at - k);
    }

    // The share of the pace `slowAbove` (metres a tick) the curve is rolled
    // at `u`: less where it bends quicker than the nose follows at that pace,
    // braking into such a bend and gaining after it no harder than a roll
    // does, and no less than braking from the pace it entered at
    // (`enters`).
    double share(double u, double slowAbove, double enters) const
    {
        constexpr double kLeastShare = 0.02;
        if (!(slowAbove > 0.0))
        {
            return 1.0;
        }
        const double here = metresAt(u);
        const double braking = enters * enters - 2.0 * kBendPaceChange * here;
        double bend = std::numeric_limits<double>::infinity();
        for (int k = 0; k <= kParts; ++k)
        {
            bend = std::min(bend, pace[k] * pace[k] + 2.0 * kBendPaceChange * std::fabs(here - metres[k]));
        }
        const double v = std::sqrt(std::max({bend, braking, 0.0}));
        return std::clamp(v / slowAbove, kLeastShare, 1.0);
    }

    // The curve's length with each metre rolled at a share of the pace
    // counted as long as it takes.
    double span(double slowAbove, double enters) const
    {
        double total = 0.0;
        for (int k = 0; k < kParts; ++k)
        {
            const double u = (static_cast<double>(k) + 0.5) / kParts;
            total += (metres[k + 1] - metres[k]) / share(u, slowAbove, enters);
        }
        return total;
    }
};

} // namespace

std::int64_t gf_planCurvePace(LiveAc& ac, std::int64_t ticks)
{
    MotionState& m = ac.motion;
    m.curveSlowAbove = 0.0;
    m.curveSpanMetres = 0.0;
    if (gf_curveSet(ac) && m.evenCurve != 0 && m.backing == 0 && ticks > 0)
    {
        // A roll-out's turn-off gains no speed to catch up: it takes at
        // least as long as braking evenly from the speed rolled to its end's.
        // Timed by its sample alone, a landing 30 m behind its data rolled
        // its turn-off at 94 kt from 55.
        const double from = m.rollKt;
        const double to = m.curveToKt;
        if (from > 0.0 && to > 0.0 && to <= from)
        {
            m.curveFromKt = from;
            const double least = lf_curveLength(m.curve) / kMetresPerNm * kTicksPerHour / ((from + to) / 2.0);
            return std::max(ticks, static_cast<std::int64_t>(std::ceil(least)));
        }
        return ticks;
    }
    const Situation s = ac.situation();
    if (!gf_curveSet(ac) || m.evenCurve != 0 || m.backing != 0 || ticks <= 0 ||
        !(s == Situation::taxi || s == Situation::parking))
    {
        return ticks;
    }
    // Stepped evenly in its parameter, a curve whose control point lies near
    // one end is rolled at a crawl there and in a rush at the other. Along
    // its length it is rolled at a pace that ends it in time, and slower
    // where it bends quicker than the nose swings at that pace: the pace
    // sought is at most half as fast again as the mean. A bend that takes
    // longer even so is rolled later, not in a rush.
    const CurveBends bends(m.curve);
    const double kt = m.pivotTicks > 0 ? gf_turnRoundEndKt(ac) : m.rollKt;
    m.curveEnters = std::max(kt, 0.0) / kTicksPerHour * kMetresPerNm;
    const double t = static_cast<double>(ticks);
    double low = bends.metres.back() / t;
    double high = kQuickestCurveCatchUp * low;
    if (bends.span(high, m.curveEnters) <= high * t)
    {
        for (int k = 0; k < 30; ++k)
        {
            const double mid = (low + high) / 2.0;
            (bends.span(mid, m.curveEnters) > mid * t ? low : high) = mid;
        }
    }
    m.curveSlowAbove = high;
    m.curveSpanMetres = bends.span(high, m.curveEnters);
    return std::max(ticks, static_cast<std::int64_t>(std::ceil(m.curveSpanMetres / high)));
}

double gf_curveEntryShare(const LiveAc& ac)
{
    const MotionState& m = ac.motion;
    return gf_curveSet(ac) && m.curveSpanMetres > 0.0
               ? CurveBends(m.curve).share(0.0, m.curveSlowAbove, m.curveEnters)
               : 1.0;
}

void gf_curveTick(LiveAc& ac)
{
    MotionState& m = ac.motion;
    if (m.curveSpanMetres > 0.0 && m.evenCurve == 0)
    {
        // Along its length: the share of the span this tick, slowed in the
        // bend (its middle's share), and the speed rolled kept for the
        // segment after.
        const CurveBends bends(m.curve);
        const double span = m.curveStep * m.curveSpanMetres;
        const double pace0 = std::max(lf_curvePace(m.curve, m.curveU), 1e-6);
        const double half = span * bends.share(m.curveU, m.curveSlowAbove, m.curveEnters) / pace0 / 2.0;
        const double mid = std::min(m.curveU + half, 1.0);
        const double metres = span * bends.share(mid, m.curveSlowAbove, m.curveEnters);
        m.curveU += metres / std::max(lf_curvePace(m.curve, mid), 1e-6);
        m.rollKt = metres / kMetresPerNm * kTicksPerHour;
    }
    // A roll-out rolls its turn-off along the curve braking evenly from its
    // speed to the next sample's: stepped evenly in the curve's parameter, a
    // bend whose control point lies near one end was rolled at a crawl there
    // and in a rush at the other (4 to 33 kt on one turn-off).
    double step = m.curveSpanMetres > 0.0 && m.evenCurve == 0 ? 0.0 : m.curveStep;
    if (m.evenCurve != 0)
    {
        const double length = lf_curveLength(m.curve);
        const double pace = std::max(lf_curvePace(m.curve, m.curveU), 0.1 * length);
        const double a = m.curveFromKt;
        const double b = m.curveToKt;
        const auto covered = [a, b](double x)
        { return a > 0.0 && b > 0.0 ? (a * x + (b - a) * x * x / 2.0) / ((a + b) / 2.0) : x; };
        const double after = std::min(1.0, m.curveTime + m.curveStep);
        const double share = covered(after) - covered(m.curveTime);
        m.curveTime = after;
        step = length > 0.0 ? share * length / pace : m.curveStep;
    }
    m.curveU = std::clamp(m.curveU + step, 0.0, kCurveEndU);
    if (m.curveSpanMetres > 0.0 && m.evenCurve == 0 && m.curveU >= kCurveEndU && !ac.samples.empty())
    {
        // Rolled ahead of its plan (braking no harder than it may, or
        // planned to catch up), it has come to the curve's end, its next
        // sample, before the segment's moment: it rolls on from there at
        // once. Held at the end, it stood there until then and set off
        // again at the speed it had come in at.
        PositionSample& end = ac.samples.front();
        end.playMoment = std::min(end.playMoment, g_clock.load() + 1);
    }
    LatLon p;
    double tangent = 0.0;
    if (!gf_pointOnCurve(m.curve, m.curveU, p, tangent))
    {
        gf_log(fmt::format("{} error in curve at index: {:.2F}", ac.callsign, m.curveU));
        return;
    }
    ac.cur.latitude = p.lat;
    ac.cur.longitude = p.lon;
    if (m.backing != 0)
    {
        tangent = gf_wrap(tangent + kPi);
    }
    // Rolling, forward or pushed back, the nose is the path's tangent: a
    // turn step behind the path would slide the aircraft sideways through
    // the turn. A path that did not leave along the nose is caught up with
    // at a quick but finite rate, not in one jump; so is a tangent that
    // swings quicker than wheels turn (a short curve that leaves along a
    // nose a little past the way on).
    const double off = gf_turn(ac.cur.heading, tangent);
    const double most = m.onTangent != 0 ? kQuickestOnTangent : kQuickestGroundTurn;
    if (std::fabs(off) <= most)
    {
        ac.cur.heading = tangent;
        m.onTangent = 1;
    }
    else
    {
        ac.cur.heading += off > 0.0 ? most : -most;
    }
}

// The way a curve ends at `e`, the corner `c` before it: the nose reported
// there, unless a way into `e` or on from it, long enough to tell, goes
// well off it (positions that lag the nose, as a turn-off reported before
// they show it). None where the aircraft backs or `e` stands.
std::optional<double> lf_endDirection(const LiveAc& ac, const PositionSample& c, const PositionSample& e)
{
    if (ac.motion.backing != 0 || e.groundSpeed <= 0.0 || e.headingKnown == 0)
    {
        return std::nullopt;
    }
    const double nose = gf_wrap(e.trueHeading);
    const auto offWay = [nose](const PositionSample& from, const PositionSample& to, double most)
    {
        return gf_distanceNm(gf_at(from), gf_at(to)) * kMetresPerNm >= kEndWayLeastMetres &&
               std::fabs(gf_turn(gf_bearing(gf_at(from), gf_at(to)), nose)) > most;
    };
    if (offWay(c, e, kEndNoseOffWayIn))
    {
        return std::nullopt;
    }
    if (ac.samples.size() > 3)
    {
        const PositionSample& after = ac.samples[3];
        if (after.airborne == 0 && after.onGround == 0 && offWay(e, after, kEndNoseOffWayOn))
        {
            return std::nullopt;
        }
    }
    return nose;
}

void lf_setupCurve(LiveAc& ac)
{
    PositionSample& c = ac.samples[1];
    PositionSample& e = ac.samples[2];
    // The curve leaves along the nose and ends along the nose reported at
    // its end: rounding only the corner at `c`, a turn reported every few
    // metres ended far past the end's nose (195 degrees where the data said
    // 154), to swing back on the next. Without a nose there, it ends along
    // the way from `c` on (below); where that line and the nose's do not
    // meet, it rounds the corner: its control point is where the nose's line
    // comes nearest `c`.
    const LatLon here = gf_here(ac);
    double north = 0.0;
    double east = 0.0;
    gf_offsetMetres(here, gf_at(c), north, east);
    const double toCorner = std::hypot(north, east);
    const double travel = gf_travel(ac);
    const double along = east * std::sin(travel) + north * std::cos(travel);
    const std::optional<double> endWay = lf_endDirection(ac, c, e);
    // Without a nose there, it ends along the way from the corner on: a
    // control point beside a corner a few metres before the end, where the
    // nose's line passed it, ended a turn of 45 degrees at 70, and the nose
    // swung back on the next segment.
    LatLon control = gf_meetingPoint(here, travel, gf_at(e), endWay.value_or(gf_bearing(gf_at(c), gf_at(e))));
    // Nor where they meet far out, from a nose that lags the data's turn:
    // the loop is far longer than the data's way round the corner. Rolled in
    // the data's time, a 160-m loop through a U-turn the data made in 50 m
    // had an airliner turning at 50 kt and running 80 m ahead of its data.
    const auto metres = [](LatLon a, LatLon b) { return gf_distanceNm(a, b) * kMetresPerNm; };
    if (!std::isnan(control.lat) &&
        (2.0 * (metres(here, control) + metres(control, gf_at(e))) + metres(here, gf_at(e))) / 3.0 >
            kLongestLoopShare * (toCorner + metres(gf_at(c), gf_at(e))))
    {
        control.lat = std::numeric_limits<double>::quiet_NaN();
    }
    if (std::isnan(control.lat))
    {
        // Where the two lines do not meet (the end lies across the nose's
        // line from where its nose leads), the shortest lead keeps the end
        // near its way: the corner's lead had a turn end 87 degrees off it.
        const double lead = endWay ? 0.25 * toCorner : std::clamp(along, 0.25 * toCorner, toCorner);
        control =
            toCorner > 0.0 ? gf_destinationPoint(here, travel, lead / kMetresPerNm * kFeetPerNm) : gf_at(c);
    }
    gf_curveVia(ac, control, gf_at(e));
    // A sample without a speed that stands is a stop: the curve brakes into
    // it, not rolls through it at the corner's pace.
    if (e.groundSpeed == 0.0 && !(e.feedTime > 0.0 && gf_standsAt(e)))
    {
        e.groundSpeed = (ac.samples[0].groundSpeed + c.groundSpeed) / 2.0;
    }
    ac.samples.erase(ac.samples.begin() + 1);
}

void gf_curveVia(LiveAc& ac, LatLon control, LatLon end)
{
    MotionState& m = ac.motion;
    const LatLon start = gf_here(ac);
    m.curve.originLat = start.lat;
    m.curve.originLon = start.lon;
    m.curve.startTime = 0.0;
    m.curve.endTime = 1.0;
    gf_offsetMetres(start, control, m.curve.controlNorth, m.curve.controlEast);
    gf_offsetMetres(start, end, m.curve.endNorth, m.curve.endEast);
    m.curveU = 0.0;
    const double leaving = gf_bearing(start, control) + (m.backing != 0 ? kPi : 0.0);
    m.onTangent = std::fabs(gf_turn(ac.cur.heading, leaving)) <= kStraightEnough ? 1 : 0;
    m.evenCurve = ac.touchdownMark() ? 1 : 0;
    m.curveTime = 0.0;
    m.curveSlowAbove = 0.0;
    m.curveSpanMetres = 0.0;
    m.curveEnters = 0.0;
    m.curveFromKt = ac.motion.segmentSpeedKt;
    m.curveToKt = 0.0;
    for (std::size_t k = 1; k < std::min<std::size_t>(ac.samples.size(), 3); ++k)
    {
        if (gf_distanceNm(gf_at(ac.samples[k]), end) * kMetresPerNm < 1.0)
        {
            m.curveToKt = ac.samples[k].groundSpeed;
        }
    }
}

} // namespace ovr

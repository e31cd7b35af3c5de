#include "traffic/motion_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <fmt/format.h>

#include "airports/apf_updates.h"
#include "airports/park_airport.h"
#include "airports/stand_learning.h"
#include "airports/stand_list.h"
#include "airports/weekday_hour.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "simlink/sim_queues.h"
#include "traffic/live_life.h"
#include "traffic/live_lists.h"
#include "traffic/live_parking.h"
#include "traffic/motion_common.h"
#include "traffic/queues.h"

namespace ovr
{

namespace
{

constexpr double kHeadingTolerance = 1e-4; // radians
constexpr double kStraightEnough = 3.0 * kDegToRad;
// Below this the nose turns onto the next segment as it rolls along it. A
// curve that leaves along the nose arrives as far off the other way: over
// the small bends of a straight taxiway it swung the nose from side to side
// for ever.
constexpr double kCurveAbove = 12.0 * kDegToRad;
// A reported heading this close to the way a sample lies is where its nose
// points; farther off it is stale or wrong.
constexpr double kHeadingAgrees = 25.0 * kDegToRad;
constexpr double kSteadyHeading = 5.0 * kDegToRad;
constexpr double kLeastCurveMetres = 2.0;
constexpr double kLongestLeadMetres = 60.0;
// Radians a tick: 20 degrees a second.
constexpr double kQuickestGroundTurn = 0.2 * kDegToRad;
// An aircraft turning round where it stands rolls on once its way lies this
// close ahead; the rest of the turn is rolled.
constexpr double kPivotUntil = 30.0 * kDegToRad;
// On a rolled curve the nose stays on its tangent up to this (25 degrees a
// second), so that it does not lag a quick bend, but a tangent that swings
// faster, as on a short bend that leaves along a nose a little past the way
// on, is not followed in a snap.
constexpr double kQuickestOnTangent = 0.25 * kDegToRad;
// Without a reported nose, samples that leave a stand more than this off
// its heading are a pushback.
constexpr double kPushedBackOff = 120.0 * kDegToRad;
// A sample this close behind the nose is reached rolling back, not by
// turning round.
constexpr double kShortestBackMetres = 10.0;
// A rolling sample this close behind, with the one after it ahead, is an
// out-of-order report.
constexpr double kSkippedBehindMetres = 20.0;
// Positions scatter by a metre or two, as far as a tug moves an aircraft
// between two reports: which way a slow aircraft goes on is read from the
// first rolling sample this far off.
constexpr double kBeyondScatterMetres = 8.0;
// Nobody pushes or tows an aircraft backwards faster: a quicker sample
// whose nose points away from its way is a wrong heading.
constexpr double kFastestBackingKt = 10.0;
// A pushback read from the stand's heading alone, without a reported nose,
// is what a tug does: at a walking pace and out of the stand. Samples that
// roll on faster or farther (a taxi that keeps speeding up along the same
// line, for hundreds of metres) were a roll-out forwards: the tug lets go.
constexpr double kFastestInferredPushKt = 6.0;
constexpr double kLongestInferredPushMetres = 100.0;
// Rolling positions scatter by metres, which over the few metres between
// dense samples turns their bearings by tens of degrees: the path aims at
// the samples ahead within this reach, up to so many, and keeps from the
// next one only how far along it lies. A sample farther off that line than
// scatter goes is a turn of the path and is met, when the samples after it
// go on off the way it came by as much: a lone sample that they come back
// from is scatter all the same.
constexpr double kSmoothingReachMetres = 80.0;
// Faster, as on a roll-out, it reaches as far as the aircraft rolls in so
// long, but not to samples that play later.
constexpr double kSmoothingReachSeconds = 10.0;
constexpr std::size_t kSmoothingSamples = 5;
constexpr double kMostScatterMetres = 12.0;

// Off-frame for the curve: north and east metres of `p` from `origin`.
void lf_offset(LatLon origin, LatLon p, double& north, double& east)
{
    north = (p.lat - origin.lat) * kMetresPerDegreeLat;
    east = (p.lon - origin.lon) * kMetresPerDegreeLat * std::cos(origin.lat * kDegToRad);
}

// The way the aircraft rolls: along the nose, or against it while backing.
double lf_travel(const LiveAc& ac)
{
    return ac.motion.backing != 0 ? gf_wrap(ac.cur.heading + kPi) : ac.cur.heading;
}

// The samples say the aircraft rolls backwards to `to` along `course`: its
// true heading points more than a right angle away from its way, at a speed
// a pushback or a tow goes.
bool lf_movesBackwards(const PositionSample& to, double course)
{
    return to.headingKnown != 0 && to.onGround == 0 && to.airborne == 0 &&
           to.groundSpeed <= kFastestBackingKt &&
           std::fabs(gf_turn(gf_wrap(to.trueHeading), course)) > kPi / 2.0;
}

// The aircraft rolls backwards to the next sample: the sample says so with
// its nose, or, saying nothing of it, lies a few metres straight behind,
// where an aircraft that rolled a little past a stop would otherwise turn
// round to reach it.
bool lf_backsTo(const LiveAc& ac, const PositionSample& to)
{
    if (to.onGround != 0 || to.airborne != 0)
    {
        return false;
    }
    const LatLon here = gf_here(ac);
    const double course = gf_bearing(here, gf_at(to));
    if (to.headingKnown != 0)
    {
        if (!lf_movesBackwards(to, course))
        {
            return false;
        }
        // One nose pointing away from its way is a stale heading (an
        // aircraft that stops at a hold may report the nose it turns to
        // next): a pushback or a tow goes on backwards, or the sample after
        // says so too.
        const bool after = ac.samples.size() >= 3 && &ac.samples[1] == &to &&
                           lf_movesBackwards(ac.samples[2], gf_bearing(gf_at(to), gf_at(ac.samples[2])));
        // Nor is a nose the aircraft already points: one created in the
        // middle of a pushback, with no sample after this one yet, is
        // pushed on, not turned round to roll forwards.
        const bool pointsSo = std::fabs(gf_turn(ac.cur.heading, gf_wrap(to.trueHeading))) <= kHeadingAgrees;
        if ((ac.motion.backing != 0 || after || pointsSo) && to.groundSpeed > 0.0)
        {
            return true;
        }
    }
    const auto behind = [&](const PositionSample& p)
    { return std::fabs(gf_turn(ac.cur.heading, gf_bearing(here, gf_at(p)))) > 0.75 * kPi; };
    const auto fewMetres = [&](const PositionSample& p)
    { return gf_distanceNm(here, gf_at(p)) * kMetresPerNm < kShortestBackMetres; };
    if (!behind(to) || !fewMetres(to))
    {
        return false;
    }
    // Unless the samples go on behind: dense samples of a way that leads off
    // behind the nose each lie a few metres back, and would be backed along
    // one after the other for as long as the way goes.
    if (ac.samples.size() >= 3 && &ac.samples[1] == &to)
    {
        const PositionSample& after = ac.samples[2];
        return after.onGround != 0 || after.airborne != 0 || !behind(after) || fewMetres(after);
    }
    return true;
}

// Where the rolling samples lead from here: to the first one beyond the
// scatter of the positions, else to the next.
double lf_wayBeyondScatter(const LiveAc& ac)
{
    const LatLon here = gf_here(ac);
    for (std::size_t k = 1; k < ac.samples.size(); ++k)
    {
        const PositionSample& s = ac.samples[k];
        if (s.onGround != 0 || s.airborne != 0)
        {
            break;
        }
        if (gf_distanceNm(here, gf_at(s)) * kMetresPerNm >= kBeyondScatterMetres)
        {
            return gf_bearing(here, gf_at(s));
        }
    }
    return gf_bearing(here, gf_at(ac.samples[1]));
}

// A pushback along the samples goes on: the next one says so, or, saying
// nothing of its nose, still lies behind the aircraft, as slow and as near
// the stand as a tug takes it.
bool lf_stillBacking(const LiveAc& ac, const PositionSample& to, double course)
{
    if (to.headingKnown != 0)
    {
        return lf_movesBackwards(to, course);
    }
    if (const Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
        stand != nullptr &&
        gf_distanceNm({stand->latitude, stand->longitude}, gf_at(to)) * kMetresPerNm > kLongestInferredPushMetres)
    {
        return false;
    }
    return to.onGround == 0 && to.airborne == 0 && to.groundSpeed <= kFastestInferredPushKt &&
           std::fabs(gf_turn(ac.cur.heading, course)) > kPi / 2.0;
}

// A sample `metres` from where the smoothing starts, which plays at
// `fromPlay`, is too far ahead to say anything of the scatter there: farther
// than the reach, than what the aircraft rolls in so long at `knots`, or
// than the reach and played later than that. A sample the aircraft reaches
// only after slowing, as beyond a turn-off, is not on the line it rolls
// along now.
bool lf_beyondReach(const PositionSample& ahead, double metres, std::int64_t fromPlay, double knots)
{
    const double rolled = knots * kMetresPerNm / 3600.0 * kSmoothingReachSeconds;
    return metres > kSmoothingReachMetres &&
           (metres > rolled ||
            static_cast<double>(ahead.playMoment - fromPlay) > kSmoothingReachSeconds * kTicksPerHour / 3600.0);
}

// Visits the rolling samples from `first` on, at most `most` of them, while
// they lie within the smoothing's reach of `from`, with their offsets
// (north, east metres) from it; returns how many it visited.
template <typename Visit>
std::size_t lf_forRollingAhead(const LiveAc& ac, std::size_t first, std::size_t most, LatLon from,
                               std::int64_t fromPlay, double speed, Visit visit)
{
    std::size_t used = 0;
    for (std::size_t i = first; i < ac.samples.size() && used < most; ++i)
    {
        const PositionSample& ahead = ac.samples[i];
        if (ahead.onGround != 0 || ahead.airborne != 0)
        {
            break;
        }
        double north = 0.0;
        double east = 0.0;
        lf_offset(from, gf_at(ahead), north, east);
        if (lf_beyondReach(ahead, std::hypot(north, east), fromPlay, speed))
        {
            break;
        }
        visit(ahead, north, east);
        ++used;
    }
    return used;
}

// The samples after sample k (up to the smoothing's reach from `from`) lie,
// on average, farther off the way the aircraft came to `from` than scatter
// goes, to the side sample k lies `across` it: the path bends there. A
// sample off to one side of a bend that goes off to the other is scatter,
// as on the outside of a corner.
bool lf_pathBendsAfter(const LiveAc& ac, std::size_t k, LatLon from, std::int64_t fromPlay, double arrival,
                       double across)
{
    double sumAcross = 0.0;
    const std::size_t used =
        lf_forRollingAhead(ac, k + 1, kSmoothingSamples - 1, from, fromPlay, ac.samples[k].groundSpeed,
                           [&](const PositionSample&, double north, double east)
                           { sumAcross += north * std::sin(arrival) - east * std::cos(arrival); });
    // Without a sample after it there is nothing to say it is scatter.
    return used == 0 ||
           (std::fabs(sumAcross) / static_cast<double>(used) > kMostScatterMetres && sumAcross * across > 0.0);
}

// Dense rolling samples: sample k is moved onto the line from the one
// before it (from where the aircraft is, for the next one) towards the
// samples ahead, keeping how far along it lies, so that their scatter does
// not swing the nose from side to side on a straight taxiway.
void lf_smoothSample(LiveAc& ac, std::size_t k)
{
    PositionSample& s = ac.samples[k];
    if (k + 1 >= ac.samples.size() || s.onGround != 0 || s.airborne != 0)
    {
        return;
    }
    const LatLon from = k == 1 ? gf_here(ac) : gf_at(ac.samples[k - 1]);
    const std::int64_t fromPlay = k == 1 ? g_clock.load() : ac.samples[k - 1].playMoment;
    double sumNorth = 0.0;
    double sumEast = 0.0;
    double sumTicks = 0.0;
    const std::size_t used = lf_forRollingAhead(ac, k, kSmoothingSamples, from, fromPlay, ac.samples[k].groundSpeed,
                                                [&](const PositionSample& ahead, double north, double east)
                                                {
                                                    sumNorth += north;
                                                    sumEast += east;
                                                    sumTicks += static_cast<double>(ahead.playMoment - fromPlay);
                                                });
    const double length = std::hypot(sumNorth, sumEast);
    if (used < 2 || length <= 0.0)
    {
        return;
    }
    double north = 0.0;
    double east = 0.0;
    lf_offset(from, gf_at(s), north, east);
    const double ux = sumEast / length;
    const double uy = sumNorth / length;
    double along = east * ux + north * uy;
    const double across = north * ux - east * uy;
    if (along < kLeastCurveMetres)
    {
        // Scattered back to where the aircraft is, or behind it, while the
        // samples after it go on: where its time puts it at their pace, not
        // a turn round.
        const double ticks = static_cast<double>(s.playMoment - fromPlay);
        if (sumTicks <= 0.0 || ticks <= 0.0)
        {
            return;
        }
        along = length / static_cast<double>(used) * ticks / (sumTicks / static_cast<double>(used));
    }
    if (std::fabs(across) > kMostScatterMetres)
    {
        // The way it came to `from`: along the aircraft for the next sample,
        // else from the sample before (already on its line).
        const LatLon before = k == 1 ? from : (k == 2 ? gf_here(ac) : gf_at(ac.samples[k - 2]));
        const bool known = k > 1 && gf_distanceNm(before, from) * kMetresPerNm >= kLeastCurveMetres;
        const double arrival = known ? gf_bearing(before, from) : lf_travel(ac);
        if (lf_pathBendsAfter(ac, k, from, fromPlay, arrival, north * std::sin(arrival) - east * std::cos(arrival)))
        {
            return;
        }
    }
    const LatLon on = gf_destinationPoint(from, std::atan2(ux, uy), along / kMetresPerNm * kFeetPerNm);
    s.latitude = on.lat;
    s.longitude = on.lon;
}

// The control point of a turn that leaves `here` along the nose and, where
// the geometry allows, arrives at `end` along `endHeading`: where the two
// lines meet. NaN when they do not meet ahead of both ends.
LatLon lf_meetingPoint(LatLon here, double nose, LatLon end, double endHeading)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double north = 0.0;
    double east = 0.0;
    lf_offset(here, end, north, east);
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

// A turn on the ground is rolled: the path leaves along the nose and, into
// a stand, arrives along the stand's heading, so that the nose follows the
// direction of travel instead of sliding round at the turn step.
void lf_turnOnTheMove(LiveAc& ac)
{
    const PositionSample& n = ac.samples[1];
    const LatLon here = gf_here(ac);
    ac.course = gf_bearing(here, gf_at(n));
    double travel = lf_travel(ac);
    double turn = std::fabs(gf_turn(travel, ac.course));
    const double metres = gf_distanceNm(here, gf_at(n)) * kMetresPerNm;
    // Rolled straight, the nose turns to point along the way, or, where the
    // sample says where its nose is, that agrees with the way and holds
    // steady into the sample after, there: such a heading does not scatter
    // with the positions (one made from them would, and is not taken).
    const double way = ac.motion.backing != 0 ? gf_wrap(ac.course + kPi) : ac.course;
    double nose = way;
    if (n.headingKnown != 0 && std::fabs(gf_turn(way, gf_wrap(n.trueHeading))) <= kHeadingAgrees &&
        ac.samples.size() >= 3 && ac.samples[2].headingKnown != 0 &&
        std::fabs(gf_turn(n.trueHeading, ac.samples[2].trueHeading)) <= kSteadyHeading)
    {
        nose = gf_wrap(n.trueHeading);
    }
    ac.motion.noseTo = nose;
    ac.motion.directTurn = 0;
    ac.motion.pivotTicks = 0;
    if (metres < kLeastCurveMetres)
    {
        ac.motion.directTurn = std::fabs(gf_turn(ac.cur.heading, nose)) > kStraightEnough ? 1 : 0;
        return;
    }
    // The nose the roll leaves along.
    double leaves = ac.cur.heading;
    if (ac.motion.backing == 0 && turn > kPi / 2.0)
    {
        // The way turns back behind the nose, as where a feed shows an
        // aircraft turning round within one report: no path that leaves
        // along the nose gets there without rolling tail first. The aircraft
        // turns where it stands until the way lies nearly ahead, and rolls
        // on from there as from that nose.
        const double side = gf_turn(travel, ac.course) >= 0.0 ? 1.0 : -1.0;
        ac.motion.pivotTo = gf_wrap(ac.course - side * kPivotUntil);
        ac.motion.pivotTicks = static_cast<std::int64_t>(std::ceil((turn - kPivotUntil) / kQuickestGroundTurn));
        leaves = ac.motion.pivotTo;
        travel = leaves;
        turn = kPivotUntil;
    }
    const double lead = std::min(metres / 2.0, kLongestLeadMetres) / kMetresPerNm * kFeetPerNm;
    const bool intoStand = ac.situation() == Situation::parking && ac.sim.standId != 0 &&
                           std::fabs(n.latitude - ac.sim.latitude) < kSamePositionDeg &&
                           std::fabs(n.longitude - ac.sim.longitude) < kSamePositionDeg;
    if (intoStand && std::fabs(gf_turn(ac.course, ac.sim.heading)) > kStraightEnough)
    {
        LatLon control = lf_meetingPoint(here, leaves, gf_at(n), ac.sim.heading);
        if (std::isnan(control.lat))
        {
            // No single bend joins the nose to the stand's heading: arrive
            // along it, turning onto the path on the first metres.
            control = gf_destinationPoint(gf_at(n), gf_wrap(ac.sim.heading + kPi), lead);
        }
        gf_curveVia(ac, control, gf_at(n));
        const double leaving = gf_bearing(here, control);
        ac.motion.turnAngle =
            (std::fabs(gf_turn(leaves, leaving)) + std::fabs(gf_turn(leaving, ac.sim.heading))) * kRadToDeg;
        return;
    }
    if (turn > kCurveAbove)
    {
        // Onto the way on from the sample where there is one, else onto the
        // chord: a bend that leaves along the nose halfway along arrives as
        // far off the other way, and the next bend swings back.
        double onward = ac.course;
        if (ac.samples.size() >= 3 && ac.samples[2].onGround == 0 &&
            gf_distanceNm(gf_at(n), gf_at(ac.samples[2])) * kMetresPerNm >= kLeastCurveMetres)
        {
            onward = gf_bearing(gf_at(n), gf_at(ac.samples[2]));
        }
        LatLon control = lf_meetingPoint(here, travel, gf_at(n), onward);
        if (std::isnan(control.lat))
        {
            control = gf_destinationPoint(here, travel, lead / 2.0);
        }
        gf_curveVia(ac, control, gf_at(n));
        ac.motion.turnAngle = turn * kRadToDeg;
    }
    else
    {
        ac.motion.directTurn = std::fabs(gf_turn(leaves, nose)) > kStraightEnough ? 1 : 0;
    }
}

// From standing, the aircraft rolls when its samples begin to: it would
// otherwise set off at once and creep to the first rolling sample, however
// long after that one plays. The wait is a standing sample of its own, so
// that the segment after it is timed as any other.
bool lf_waitToRoll(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    if (f.onGround == 0 || n.onGround != 0 || n.airborne != 0 || n.groundSpeed <= 0.0)
    {
        return false;
    }
    // Setting off from standing: on average half the speed it reaches.
    const double ticks = gf_distanceNm(gf_at(f), gf_at(n)) * kTicksPerHour / (n.groundSpeed / 2.0);
    const std::int64_t rolls = n.playMoment - gf_toTicks(ticks);
    if (rolls <= g_clock.load() + kShortestSegment)
    {
        return false;
    }
    PositionSample wait = f;
    wait.playMoment = rolls;
    ac.samples.insert(ac.samples.begin() + 1, wait);
    return true;
}

void lf_pushbackEnds(LiveAc& ac)
{
    MotionState& m = ac.motion;
    ac.course = ac.cur.heading;
    gf_engineStart(ac.sim.objectId);
    gf_setThrottle(ac, 0);
    gf_setFlaps(ac, 1);
    gf_movePhase(ac, Phase::pushedBack, PhaseCause::tugLetsGo);
    m.pushedBackDistance = 900.0;
    m.backing = 0;
    ac.extrapolationCount = 0;
}

// The made-up pushback: straight back, then the tail swings round to the
// side the samples head for, then the tug lets go.
void lf_pushbackStep(LiveAc& ac)
{
    MotionState& m = ac.motion;
    if (ac.phase == Phase::pushback)
    {
        gf_movePhase(ac, Phase::pushbackTurn, PhaseCause::tailSwings);
        if (m.turnSideKnown != 0 && ac.samples.size() >= 2)
        {
            const LatLon end = m.turnSide != 0 ? m.pushEndRight : m.pushEndLeft;
            PositionSample& newest = ac.samples.back();
            newest.latitude = end.lat;
            newest.longitude = end.lon;
            newest.onGround = 0;
            newest.groundSpeed = std::max(1.0, ac.standSpeed);
            const LatLon here = gf_here(ac);
            const LatLon corner = gf_destinationPoint(here, gf_wrap(ac.cur.heading + kPi),
                                                      std::max(ac.radius, 0.005) * kFeetPerNm);
            gf_curveVia(ac, corner, end);
            const std::int64_t n = std::max<std::int64_t>(1, gf_toTicks(90.0 / ac.turnStep / 100.0));
            m.curveStep = 1.0 / static_cast<double>(n);
            m.turnAngle = 90.0;
            newest.playMoment = g_clock.load() + n;
        }
        return;
    }
    lf_pushbackEnds(ac);
}

} // namespace

namespace
{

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

} // namespace

void gf_pivotTowards(LiveAc& ac, double target)
{
    lf_turnAtMost(ac, target, kQuickestGroundTurn);
    ac.cur.heading = gf_wrap(ac.cur.heading);
}

void gf_turnTowards(LiveAc& ac, double target)
{
    // The timing may quicken the step to finish a turn within a short
    // segment; no aircraft on its wheels turns faster than this, though.
    lf_turnAtMost(ac, target, std::min(ac.turnStep > 0.0 ? ac.turnStep : ac.baseTurnStep, kQuickestGroundTurn));
}

void gf_curveTick(LiveAc& ac)
{
    MotionState& m = ac.motion;
    m.curveU = std::clamp(m.curveU + m.curveStep, 0.0, 0.999999);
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

void lf_setupCurve(LiveAc& ac)
{
    PositionSample& c = ac.samples[1];
    PositionSample& e = ac.samples[2];
    // The curve rounds the corner at `c` but leaves along the nose: its
    // control point is where the nose's line comes nearest `c`.
    const LatLon here = gf_here(ac);
    double north = 0.0;
    double east = 0.0;
    lf_offset(here, gf_at(c), north, east);
    const double toCorner = std::hypot(north, east);
    const double travel = lf_travel(ac);
    const double along = east * std::sin(travel) + north * std::cos(travel);
    const double lead = std::clamp(along, 0.25 * toCorner, toCorner);
    const LatLon control =
        toCorner > 0.0 ? gf_destinationPoint(here, travel, lead / kMetresPerNm * kFeetPerNm) : gf_at(c);
    gf_curveVia(ac, control, gf_at(e));
    if (e.groundSpeed == 0.0)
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
    lf_offset(start, control, m.curve.controlNorth, m.curve.controlEast);
    lf_offset(start, end, m.curve.endNorth, m.curve.endEast);
    m.curveU = 0.0;
    const double leaving = gf_bearing(start, control) + (m.backing != 0 ? kPi : 0.0);
    m.onTangent = std::fabs(gf_turn(ac.cur.heading, leaving)) <= kStraightEnough ? 1 : 0;
}

void lf_speedChange(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    PositionSample mid = f;
    mid.latitude = (f.latitude + n.latitude) / 2.0;
    mid.longitude = (f.longitude + n.longitude) / 2.0;
    mid.groundSpeed = (f.groundSpeed + n.groundSpeed) / 2.0;
    mid.playMoment = f.playMoment + (n.playMoment - f.playMoment) / 2;
    mid.onGround = mid.groundSpeed == 0.0 ? 1 : 0;
    ac.samples.insert(ac.samples.begin() + 1, mid);
}

void lf_speedCheck(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    if (std::fabs(n.groundSpeed - f.groundSpeed) > 5.0 && gf_distanceNm(gf_at(f), gf_at(n)) * kMetresPerNm >= 100.0)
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
        const double d = gf_distanceNm(gf_at(f), gf_at(n));
        // Rolling, as in cruise: met sample by sample, the play moments'
        // jitter had a landing airliner brake from 73 to 36 m/s, run on at
        // 90 and stop dead from 35.
        const double speed = gf_steadySpeed(ac, gf_easedSpeed(ac), d);
        const std::int64_t t = std::max(gf_toTicks(d * kTicksPerHour / speed), kShortestSegment);
        if (gf_curveSet(ac) || ac.motion.directTurn != 0)
        {
            const double a = ac.motion.directTurn != 0
                                 ? std::fabs(gf_turn(ac.cur.heading, ac.motion.noseTo)) * kRadToDeg
                                 : ac.motion.turnAngle;
            // Degrees over the radian turn step, as the timing was tuned.
            const std::int64_t n2 = gf_toTicks(a / ac.turnStep / 100.0);
            if (a > 0.0 && d > 0.0)
            {
                const double r = static_cast<double>(t) / static_cast<double>(std::max<std::int64_t>(n2, 1));
                if (a <= 45.0)
                {
                    if (r >= 1.2)
                    {
                        const double m = std::min({r, r * 10.0 / a, r * 30.0 * kNmPerMetre / d});
                        if (m > 0.0)
                        {
                            ac.turnStep *= 1.0 / m;
                        }
                    }
                    else if (r > 0.0)
                    {
                        ac.turnStep *= 1.0 / r;
                    }
                }
                else
                {
                    ac.turnStep *= std::min(r, std::min(a, 90.0) / 30.0);
                    if (a >= 90.0)
                    {
                        ac.slackEarly = std::max(ac.slackEarly, 2000);
                        ac.slackLate = std::max(ac.slackLate, 2000);
                    }
                }
            }
        }
        lf_retimeNext(ac, t + ac.motion.pivotTicks);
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

void lf_pushBack(LiveAc& ac)
{
    MotionState& m = ac.motion;
    const Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
    const double standRadius = stand != nullptr && stand->radius > 0.0 ? stand->radius : ac.radius;
    const double h = ac.cur.heading;
    const LatLon here = gf_here(ac);
    const double backFt = 2.5 * standRadius * kFeetPerNm;
    const double rFt = std::max(ac.radius, 0.005) * kFeetPerNm;
    const LatLon b = gf_destinationPoint(here, gf_wrap(h + kPi), backFt);
    const LatLon corner = gf_destinationPoint(b, gf_wrap(h + kPi), rFt);
    // Nose to the right: the tail swings to the left of the heading.
    m.pushEndRight = gf_destinationPoint(corner, gf_wrap(h - kPi / 2.0), rFt);
    m.pushEndLeft = gf_destinationPoint(corner, gf_wrap(h + kPi / 2.0), rFt);
    const double speed = std::max(1.0, ac.standSpeed);
    const std::int64_t now = g_clock.load();
    PositionSample front = ac.samples.front();
    front.onGround = 0;
    front.groundSpeed = speed;
    front.headingKnown = 0;
    PositionSample back = front;
    back.latitude = b.lat;
    back.longitude = b.lon;
    back.playMoment = now + std::max(kShortestSegment, gf_toTicks(backFt / kFeetPerNm * kTicksPerHour / speed));
    PositionSample end = back;
    end.onGround = 1;
    end.groundSpeed = 0.0;
    end.playMoment = back.playMoment + kWaitTicks;
    ac.samples.clear();
    ac.samples.push_back(front);
    ac.samples.push_back(back);
    ac.samples.push_back(end);
    gf_sendLights(ac, kTaxiLights);
    gf_movePhase(ac, Phase::pushback, PhaseCause::pushedOff);
    m.backing = 1;
    m.leavesAlongData = 0;
    if (STRAIGHT_PBS_ONLY.current.load())
    {
        m.turnSideKnown = 0;
    }
}

// The samples show the aircraft leaving its stand: it is pushed back along
// them, or rolls out forwards along them, from the moment they move.
void lf_leaveAlongData(LiveAc& ac, bool backwards)
{
    MotionState& m = ac.motion;
    gf_sendLights(ac, kTaxiLights);
    ac.course = gf_bearing(gf_here(ac), gf_at(ac.samples[1]));
    if (backwards)
    {
        gf_movePhase(ac, Phase::pushback, PhaseCause::pushedOff);
        m.backing = 1;
        return;
    }
    m.leavesAlongData = 0;
    m.backing = 0;
    gf_movePhase(ac, Phase::taxi, PhaseCause::pullsOut);
    gf_engineStart(ac.sim.objectId);
    gf_setThrottle(ac, 0);
    gf_setFlaps(ac, 1);
    gf_log(fmt::format("{:8}: {:8} pulling out", gf_standName(ac.sim.standId), ac.callsign));
}

void gf_pullOutStep(LiveAc& ac)
{
    const double speed = std::max(1.0, ac.standSpeed);
    const double distNm = 2.0 * std::max(ac.radius, 0.005);
    const LatLon to = gf_destinationPoint(gf_here(ac), ac.cur.heading, distNm * kFeetPerNm);
    PositionSample front = ac.samples.front();
    front.onGround = 0;
    front.groundSpeed = speed;
    front.headingKnown = 0;
    PositionSample target = front;
    target.latitude = to.lat;
    target.longitude = to.lon;
    target.playMoment = g_clock.load() + std::max(kShortestSegment, gf_toTicks(distNm / speed * kTicksPerHour));
    ac.samples.clear();
    ac.samples.push_back(front);
    ac.samples.push_back(target);
    ac.motion.backing = 0;
    ac.motion.leavesAlongData = 0;
    gf_movePhase(ac, Phase::taxi, PhaseCause::pullsOut);
    ac.course = ac.cur.heading;
    gf_sendLights(ac, kTaxiLights);
    gf_engineStart(ac.sim.objectId);
    gf_setThrottle(ac, 0);
    gf_setFlaps(ac, 1);
    gf_log(fmt::format("{:8}: {:8} pulling out", gf_standName(ac.sim.standId), ac.callsign));
}

void nextPosGround(LiveAc& ac)
{
    if (ac.phase == Phase::heldOnGround && ac.samples[1].airborne == 0)
    {
        // Down without a reported touchdown: it rolls on, as the take-off
        // it may still be in.
        gf_movePhase(ac, ac.takeOffMark() ? Phase::takeOffRoll : Phase::taxi, PhaseCause::downWithoutTouchdown);
    }
    MotionState& m = ac.motion;
    switch (ac.situation())
    {
    case Situation::pushingBack:
        if (m.leavesAlongData == 0)
        {
            lf_pushbackStep(ac);
            return;
        }
        // Judged on the way beyond the scatter: a tow that stops and goes
        // forwards again, its standing reports lost, has its first forward
        // samples a few metres behind an aircraft that has not quite
        // reached the stop.
        if (!lf_stillBacking(ac, ac.samples[1], lf_wayBeyondScatter(ac)))
        {
            // The samples stand, or roll on forwards: the tug lets go.
            lf_pushbackEnds(ac);
            return;
        }
        break;
    case Situation::parked:
        gf_wideSlack(ac, 3000);
        if (!ac.pullOutMark() && ac.samples.size() >= 2 && ac.samples[1].onGround == 0 &&
            ac.samples[1].airborne == 0)
        {
            // Samples that roll reached the stream before the aircraft was
            // seen leaving (taken while it was being created): it leaves
            // along them, not sliding there with the stand's nose.
            ac.motion.leavesAlongData = 1;
            lf_pullOut(ac, ac.samples[1]);
        }
        if (ac.pullOutMark() && ac.samples.size() >= 2)
        {
            const Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
            const LatLon standAt = stand != nullptr ? LatLon{stand->latitude, stand->longitude} : gf_here(ac);
            const double standHeading = stand != nullptr ? stand->heading : ac.cur.heading;
            const PositionSample& n = ac.samples[1];
            const double way = gf_bearing(standAt, gf_at(n));
            const double offNose = std::fabs(gf_turn(standHeading, way));
            if (m.leavesAlongData == 0)
            {
                if (offNose > kPi / 2.0)
                {
                    lf_pushBack(ac);
                }
                else
                {
                    gf_pullOutStep(ac);
                }
                return;
            }
            // The nose the samples give says which way round it leaves.
            // Without one, samples that go off across the stand's heading
            // are rolled along forwards: a pushback goes back.
            lf_leaveAlongData(ac, n.headingKnown != 0 ? lf_movesBackwards(n, way) : offNose > kPushedBackOff);
            break;
        }
        return;
    case Situation::pushedBack:
        if (m.leavesAlongData == 0 || ac.samples[1].onGround != 0)
        {
            return;
        }
        // The samples roll on: a taxi from the place the pushback left it.
        gf_movePhase(ac, Phase::taxi, PhaseCause::rollsOn);
        m.leavesAlongData = 0;
        m.turnSideKnown = 0;
        ac.sim.latitude = 0.0;
        ac.sim.longitude = 0.0;
        ac.sim.standId = 0;
        ac.sim.standFlagCopy = 0;
        [[fallthrough]];
    default:
        // Scatter must not put the next sample behind an aircraft that rolls on.
        lf_smoothSample(ac, 1);
        // A report older than the one before lies a few metres behind an
        // aircraft that rolls on: it is skipped, not reached by turning
        // round or by rolling back.
        // So is one within the scatter behind while the way beyond it lies
        // ahead.
        const auto offNose = [&](double bearing) { return std::fabs(gf_turn(ac.cur.heading, bearing)); };
        const auto towards = [&](std::size_t k) { return gf_bearing(gf_here(ac), gf_at(ac.samples[k])); };
        while (m.backing == 0 && ac.samples.size() >= 3 && ac.samples[1].onGround == 0 &&
               ac.samples[2].onGround == 0 && ac.samples[1].airborne == 0 &&
               gf_distanceNm(gf_here(ac), gf_at(ac.samples[1])) * kMetresPerNm < kSkippedBehindMetres &&
               offNose(towards(1)) > kPi / 2.0 &&
               (offNose(towards(2)) < kPi / 2.0 || offNose(lf_wayBeyondScatter(ac)) < kPi / 2.0))
        {
            ac.samples.erase(ac.samples.begin() + 1);
        }
        m.backing = lf_backsTo(ac, ac.samples[1]) ? 1 : 0;
        break;
    }
    if (lf_waitToRoll(ac))
    {
        return;
    }
    // The next two: the turn between them decides whether a curve is due.
    lf_smoothSample(ac, 1);
    lf_smoothSample(ac, 2);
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
            if (turn > 45.0 && gf_distanceNm(gf_at(f), gf_at(c)) > 0.027 && c.groundSpeed <= 43.0 &&
                c.playMoment - f.playMoment >= 600)
            {
                lf_speedChange(ac);
            }
            else if (turn <= 160.0 && !gf_samePlace(e, f))
            {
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
        lf_turnOnTheMove(ac);
    }
    lf_groundTiming(ac);
    // Into a stand: the newest sample stands still near where the aircraft is.
    // The stands are those of the park airport's file that was read; the
    // airport list's stand count is 0 for most airports and says nothing
    // about them.
    bool standsInForce = false;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        standsInForce = !g_parkAirport.icao.empty();
    }
    standsInForce = standsInForce && !g_stands.empty();
    const PositionSample& newest = ac.samples.back();
    if (newest.onGround != 0 && ac.situation() == Situation::taxi && standsInForce)
    {
        const bool fromStand = ac.previousSituation == Situation::parked ||
                               ac.previousSituation == Situation::pushingBack ||
                               ac.previousSituation == Situation::pushedBack;
        if (fromStand && ac.towedMark == 0)
        {
            return;
        }
        if (ac.extrapolationCount > 0 ||
            (ac.samples[1].groundSpeed <= 5.0 && gf_distanceNm(gf_at(newest), gf_here(ac)) <= 0.0189))
        {
            // Stopped on made-up samples: the stand may lie a little farther.
            try2Park(ac, ac.extrapolationCount > 0);
            if (ac.situation() == Situation::parking && ac.samples.size() >= 2 && ac.samples[1].onGround == 0)
            {
                // The way now leads into the stand: the turn planned to the
                // sample the stand replaced would end beside it.
                gf_resetCurve(ac);
                lf_turnOnTheMove(ac);
                lf_groundTiming(ac);
            }
        }
    }
}

void lf_groundSegment(LiveAc& ac)
{
    const PositionSample& f = ac.samples[0];
    const PositionSample& n = ac.samples[1];
    const double gs = f.groundSpeed;
    const double next = n.groundSpeed;
    std::uint32_t throttle = 0;
    if (ac.category == AircraftCategory::rotorcraft || gs >= 25.0 || next >= 30.0)
    {
        throttle = 4;
    }
    else if (gs >= 20.0 || next >= 25.0)
    {
        throttle = 2;
    }
    else if (gs >= 15.0 || next >= 20.0)
    {
        throttle = 1;
    }
    if (!ac.touchdownMark() || ac.takeOffMark())
    {
        gf_setThrottle(ac, throttle);
    }
    if (ac.touchdownMark())
    {
        const double change = std::fabs(gf_turn(ac.touchdownHeading, ac.course)) * kRadToDeg;
        if (change >= 15.0)
        {
            // Off the runway: the roll-out is over.
            gf_setFlaps(ac, 0);
            gf_setSpoilers(ac, false);
            gf_sendTouchdownData(ac, 0.0, 0.0);
            gf_sendLights(ac, kTaxiLights);
            gf_movePhase(ac, ac.phase == Phase::touchAndGo ? Phase::takeOffRoll : Phase::taxi, PhaseCause::turnsOff);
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
    if (ac.takeOffMark() && next >= 43.0 && lf_atRotationSpeed(ac, ac.category))
    {
        lf_startTakeOff(ac);
        const double ticks = static_cast<double>(std::max(kShortestSegment, n.playMoment - g_clock.load()));
        ac.verticalStep = std::max(0.1, n.altitude - ac.cur.altitude) / ticks;
    }
}

void drive2Stand(LiveAc& ac, const Stand& stand)
{
    if (ac.samples.empty())
    {
        gf_log(fmt::format("{} empty sz?", "drive2Stand"));
        return;
    }
    PositionSample& newest = ac.samples.back();
    const double speed = std::max(1.0, ac.standSpeed);
    const double d = gf_distanceNm(gf_at(newest), LatLon{stand.latitude, stand.longitude});
    const std::int64_t ticks = std::max<std::int64_t>(100, gf_toTicks(d * kTicksPerHour / speed));
    const bool alreadyThere = newest.onGround != 0 && d < 0.00108;
    newest.groundSpeed = speed;
    PositionSample at = newest;
    at.latitude = stand.latitude;
    at.longitude = stand.longitude;
    at.altitude = ac.cur.altitude;
    at.groundSpeed = speed;
    at.trueAirspeed = speed;
    at.track = stand.heading * kRadToDeg;
    at.verticalRate = 0.0;
    at.airborne = 0;
    // Made up: no reported nose.
    at.headingKnown = 0;
    at.onGround = alreadyThere ? 1 : 0;
    at.roll = ac.cur.bank;
    at.playMoment = newest.playMoment + ticks;
    ac.samples.push_back(at);
    PositionSample still = at;
    still.groundSpeed = 0.0;
    still.trueAirspeed = 0.0;
    still.onGround = 1;
    still.playMoment = ac.samples.front().playMoment + 50 + ticks;
    if (still.playMoment <= at.playMoment)
    {
        still.playMoment = at.playMoment + 1;
    }
    ac.samples.push_back(still);
    ac.course = stand.heading;
    if (ac.extrapolationCount > 0 || ac.extrapolated != 0)
    {
        gf_endExtrapolation(ac);
        gf_wideSlack(ac, 3000);
    }
}

void lf_cargoStand(LiveAc& ac)
{
    if (ac.key.cargo == 0 || ac.sim.standFlagCopy != 0)
    {
        return;
    }
    Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
    if (stand == nullptr || stand->ramp == 0)
    {
        return;
    }
    stand->ramp = 0;
    stand->cargo = 1;
    // Saved with the learned file, and counted where the window shows it.
    stand->cargoChanged = 1;
    gf_countApfUpdate();
}

void lf_arriveAtStand(LiveAc& ac)
{
    Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
    if (stand == nullptr)
    {
        gf_movePhase(ac, Phase::taxi, PhaseCause::standLost);
        return;
    }
    if (stand->occupied != 0)
    {
        // Another aircraft parked there first and keeps the stand and its
        // flag: this one lets go of the stand before it goes.
        ac.sim.standId = 0;
        ac.sim.standFlagCopy = 0;
        ac.extrapolationCount = 1;
        removeAircraftFromSim(ac);
        return;
    }
    if (gf_distanceNm(gf_here(ac), LatLon{stand->latitude, stand->longitude}) > 0.00108)
    {
        gf_movePhase(ac, Phase::taxi, PhaseCause::standLost);
        return;
    }
    gf_movePhase(ac, Phase::parked, PhaseCause::arrives);
    ac.sim.parkedSince = g_weekdayHour.load();
    stand->occupied = 1;
    if (ac.towedMark != 0)
    {
        gf_log(fmt::format("          towed aircraft {} parks", ac.callsign));
    }
    // A short last segment cannot finish a wide turn: it stands straight.
    ac.cur.heading = gf_wrap(stand->heading);
    ac.sim.heading = ac.cur.heading;
    ac.sim.latitude = stand->latitude;
    ac.sim.longitude = stand->longitude;
    if (!ac.samples.empty())
    {
        ac.samples.front().onGround = 1;
        ac.samples.front().groundSpeed = 0.0;
    }
    ac.latitudeStep = 0.0;
    ac.longitudeStep = 0.0;
    ac.parkedTime = gf_loopClock().now().time_since_epoch().count();
    ac.reportedAtStand = 0;
    ac.pullOutWatching = 0;
    ac.pullOutSteps = 0;
    lf_cargoStand(ac);
    gf_setParkedConfig(ac);
    gf_log(fmt::format("{:8}: {:8} arrived at stand", stand->name, ac.callsign));
    gf_queuePendingInit(ac.aiKey);
    lf_addRealStandOption(static_cast<std::int32_t>(ac.sim.standId), ac, 0);
    gf_checkMaxPark(0);
}

} // namespace ovr

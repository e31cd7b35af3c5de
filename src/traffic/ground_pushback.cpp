#include "traffic/ground_pushback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "airports/stand_learning.h"
#include "airports/stand_list.h"
#include "airports/stand_marks.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "simlink/sim_queues.h"
#include "traffic/ground_samples.h"
#include "traffic/ground_turns.h"
#include "traffic/motion_common.h"
#include "traffic/motion_config.h"
#include "traffic/motion_extend.h"

namespace ovr
{

namespace
{

// Without a reported nose, samples that leave a stand more than this off
// its heading are a pushback.
constexpr double kPushedBackOff = 120.0 * kDegToRad;

// How long an aircraft of the category stands at least before it flies on;
// a shorter stay that ends in a move is a tow to another stand.
std::int64_t lf_towedBelowSeconds(AircraftCategory category)
{
    switch (category)
    {
    case AircraftCategory::heavy:
        return 3600;
    case AircraftCategory::large:
        return 1500;
    case AircraftCategory::buzjet:
        return 900;
    case AircraftCategory::light:
    case AircraftCategory::highPerformance:
    case AircraftCategory::rotorcraft:
        return 0;
    }
    return 0;
}

// A stop reported behind the aircraft, beyond the scatter, is where the
// tug lets go: it pushes on to there, as to a rolling report. Let go where
// it was when its next report already stood, an A350 stood 15 m short of
// its data's stop, and set off from there ahead of its next samples,
// swinging round to reach them.
void lf_pushOnToStop(LiveAc& ac)
{
    PositionSample& stop = ac.samples[1];
    const LatLon here = gf_here(ac);
    if (stop.airborne != 0 || !gf_standsAt(stop) ||
        gf_distanceNm(here, gf_at(stop)) * kMetresPerNm < kBeyondScatterMetres ||
        std::fabs(gf_turn(ac.cur.heading, gf_bearing(here, gf_at(stop)))) <= kPi / 2.0)
    {
        return;
    }
    PositionSample reached = stop;
    reached.onGround = 0;
    reached.groundSpeed = std::max({ac.samples[0].groundSpeed, ac.standSpeed, 1.0});
    stop.playMoment += 1;
    ac.samples.insert(ac.samples.begin() + 1, reached);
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
    back.playMoment =
        now + std::max(kShortestSegment, gf_toTicks(backFt / kFeetPerNm * kTicksPerHour / speed));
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

} // namespace

void lf_pullOut(LiveAc& ac, PositionSample& sample)
{
    sample.onGround = 0;
    if (ac.previousSituation != Situation::parked)
    {
        gf_endExtrapolation(ac);
    }
    if (ac.situation() == Situation::parked && ac.parkedDurationMark != 0)
    {
        const std::int64_t stoodS =
            (gf_loopClock().now().time_since_epoch().count() - ac.parkedTime) / 1'000'000'000;
        if (stoodS < lf_towedBelowSeconds(ac.category))
        {
            ac.towedMark = 1;
        }
    }
    ac.parkedDurationMark = 0;
    // The front waits a week ahead while the aircraft is parked. It rolls
    // off when its samples begin to move, never before: the sample that told
    // of it plays later, after the way to it (along them, or the made-up way
    // out when they do not show it). A rotorcraft lifts off now.
    if (!ac.samples.empty())
    {
        PositionSample& front = ac.samples.front();
        std::int64_t from = g_clock.load() + 1;
        if (sample.airborne == 0)
        {
            const double knots = std::max({sample.groundSpeed, ac.standSpeed, 1.0});
            const double ticks = gf_distanceNm(gf_at(front), gf_at(sample)) * 360000.0 / knots;
            from = std::max(from, sample.playMoment - static_cast<std::int64_t>(ticks));
        }
        front.playMoment = from;
    }
    ac.slackEarly = 3000;
    ac.slackLate = ac.takeOffMark() ? 5000 : 3000;
    lf_addRealStandOption(static_cast<std::int32_t>(ac.sim.standId), ac, 2);
    // Only the aircraft that parked there holds the stand's flag.
    if (ac.situation() == Situation::parked)
    {
        gf_setStandOccupied(ac.sim.standId, false);
    }
    gf_movePhase(ac, Phase::pullOut, PhaseCause::seenLeaving);
}

bool gf_standSegment(LiveAc& ac)
{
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
    if (!ac.pullOutMark() || ac.samples.size() < 2)
    {
        return false;
    }
    const Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
    const LatLon standAt = stand != nullptr ? LatLon{stand->latitude, stand->longitude} : gf_here(ac);
    const double standHeading = stand != nullptr ? stand->heading : ac.cur.heading;
    const PositionSample& n = ac.samples[1];
    const double way = gf_bearing(standAt, gf_at(n));
    const double offNose = std::fabs(gf_turn(standHeading, way));
    if (ac.motion.leavesAlongData == 0)
    {
        if (offNose > kPi / 2.0)
        {
            lf_pushBack(ac);
        }
        else
        {
            gf_pullOutStep(ac);
        }
        return false;
    }
    // The nose the samples give says which way round it leaves. Without
    // one, samples that go off across the stand's heading are rolled along
    // forwards: a pushback goes back.
    lf_leaveAlongData(ac, n.headingKnown != 0 ? gf_movesBackwards(n, way) : offNose > kPushedBackOff);
    return true;
}

bool gf_pushbackSegment(LiveAc& ac)
{
    if (ac.motion.leavesAlongData == 0)
    {
        lf_pushbackStep(ac);
        return false;
    }
    lf_pushOnToStop(ac);
    // Judged on the way beyond the scatter: a tow that stops and goes
    // forwards again, its standing reports lost, has its first forward
    // samples a few metres behind an aircraft that has not quite reached
    // the stop.
    if (!gf_stillBacking(ac, ac.samples[1], gf_wayBeyondScatter(ac)))
    {
        // The samples stand, or roll on forwards: the tug lets go.
        lf_pushbackEnds(ac);
        return false;
    }
    return true;
}

bool gf_pushedBackSegment(LiveAc& ac)
{
    MotionState& m = ac.motion;
    if (m.leavesAlongData == 0 || ac.samples[1].onGround != 0)
    {
        return false;
    }
    // The samples roll on: a taxi from the place the pushback left it.
    gf_movePhase(ac, Phase::taxi, PhaseCause::rollsOn);
    m.leavesAlongData = 0;
    m.turnSideKnown = 0;
    ac.sim.latitude = 0.0;
    ac.sim.longitude = 0.0;
    ac.sim.standId = 0;
    ac.sim.standFlagCopy = 0;
    return true;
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
    target.playMoment =
        g_clock.load() + std::max(kShortestSegment, gf_toTicks(distNm / speed * kTicksPerHour));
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

} // namespace ovr

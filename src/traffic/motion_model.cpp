#include "traffic/motion_model.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/flight_text.h"
#include "core/log.h"
#include "traffic/ground_stand.h"
#include "traffic/ground_step.h"
#include "traffic/ground_turns.h"
#include "traffic/live_parking.h"
#include "traffic/motion_air.h"
#include "traffic/motion_common.h"
#include "traffic/motion_extend.h"
#include "traffic/motion_landing.h"
#include "traffic/motion_takeoff.h"

namespace ovr
{

namespace
{

// A stop this near and this slow, its newest sample standing, may be beside
// a stand: 35 m, 5 kt.
constexpr double kStopNearStandMetres = 35.0;
constexpr double kStopNearStandKt = 5.0;
// Samples of a stop this near each other are the scatter of one place.
constexpr double kStopScatterMetres = 5.0;

// Where a slow rotorcraft points: where the feed says its nose is, else
// along a move it makes, else where it pointed.
double lf_rotorcraftHeading(const LiveAc& ac, const PositionSample& front, const PositionSample& next)
{
    if (next.headingKnown != 0)
    {
        return gf_wrap(next.trueHeading);
    }
    if (gf_distanceNm(gf_at(front), gf_at(next)) * kMetresPerNm > kRotorcraftMovesMetres)
    {
        return gf_bearing(gf_at(front), gf_at(next));
    }
    return ac.cur.heading;
}

// What a rotorcraft in the air does on its way to the next sample.
Phase lf_rotorcraftPhase(const LiveAc& ac, const PositionSample& front, const PositionSample& next)
{
    if (next.airborne == 0)
    {
        return Phase::verticalDescent;
    }
    return gf_slowRotorcraft(ac, front, next) ? Phase::hover : Phase::air;
}

// A new segment begins: no curve yet; a rotorcraft's phase follows what it
// does now, and one on the ground whose next sample flies lifts off; a next
// sample at the same place stands; the course leads to the next sample (a
// slow rotorcraft points its own way).
void lf_beginSegment(LiveAc& ac)
{
    gf_resetCurve(ac);
    ac.motion.turnFirst = 0;
    if (ac.category == AircraftCategory::rotorcraft && !ac.groundMode())
    {
        gf_movePhase(ac, lf_rotorcraftPhase(ac, ac.samples[0], ac.samples[1]), PhaseCause::rotorSegment);
    }
    if (ac.groundMode() && ac.category == AircraftCategory::rotorcraft && ac.samples[1].airborne != 0)
    {
        // Before the course: a rotorcraft in the air points its own way.
        gf_liftOff(ac);
    }
    PositionSample& front = ac.samples[0];
    PositionSample& next = ac.samples[1];
    // A rotorcraft in the air at the same place hovers: it does not stand.
    const bool hovers = ac.category == AircraftCategory::rotorcraft && next.airborne != 0;
    // One on the ground whose data stands within a few metres stands: the
    // scatter of its positions is no move to turn its nose to.
    const bool rotorStands = ac.category == AircraftCategory::rotorcraft && ac.groundMode() &&
                             next.airborne == 0 &&
                             gf_distanceNm(gf_here(ac), gf_at(next)) * kMetresPerNm <= kRotorcraftMovesMetres;
    if (next.onGround == 0 && (gf_samePlace(next, front) || rotorStands) && !hovers)
    {
        next.onGround = 1;
    }
    if (gf_rotorcraftOwnHeading(ac, front, next))
    {
        ac.course = lf_rotorcraftHeading(ac, front, next);
    }
    else if (next.onGround == 0)
    {
        ac.course = gf_bearing(gf_at(front), gf_at(next));
    }
    if (ac.groundMode() && (ac.situation() == Situation::taxi || ac.situation() == Situation::flying) &&
        ac.samples[1].airborne != 0 && gf_climbsAway(ac, ac.cur.altitude - ac.aboveGround))
    {
        // Held on the ground while its samples climb away: it takes off.
        lf_startTakeOff(ac);
    }
}

// A taxiing aircraft whose newest sample stands still near where it is, at
// the park airport whose stands were read, is given a stand if one is free
// (the airport list's stand count is 0 for most airports and says nothing
// about them). One that came from a stand keeps taxiing, unless it was
// towed there.
void lf_parkWhereItStops(LiveAc& ac)
{
    bool standsInForce = false;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        standsInForce = !g_parkAirport.icao.empty();
    }
    standsInForce = standsInForce && !g_stands.empty();
    const PositionSample& newest = ac.samples.back();
    if (newest.onGround == 0 || ac.situation() != Situation::taxi || !standsInForce)
    {
        return;
    }
    const bool fromStand = ac.previousSituation == Situation::parked ||
                           ac.previousSituation == Situation::pushingBack ||
                           ac.previousSituation == Situation::pushedBack;
    if (fromStand && ac.towedMark == 0)
    {
        return;
    }
    // Its next sample is where its data stops (those after it stand there):
    // the way to the stop is this one leg, nothing on it to cut, and it is
    // driven into the stand from here, at the pace of its data's stop, to
    // arrive along the stand's line; rolled straight to the stop first, it
    // was turned onto the stand's heading where it stood, after its data
    // had stopped.
    const bool lastLeg =
        std::all_of(ac.samples.begin() + 1, ac.samples.end(),
                    [&newest](const PositionSample& p)
                    { return gf_distanceNm(gf_at(p), gf_at(newest)) * kMetresPerNm <= kStopScatterMetres; });
    if (ac.extrapolationCount > 0 ||
        (ac.samples[1].groundSpeed <= kStopNearStandKt &&
         (lastLeg || gf_distanceNm(gf_at(newest), gf_here(ac)) * kMetresPerNm <= kStopNearStandMetres)))
    {
        // Stopped on made-up samples: the stand may lie a little farther.
        try2Park(ac, ac.extrapolationCount > 0);
        if (ac.phase == Phase::intoStand && ac.samples.size() >= 2 && ac.samples[1].onGround == 0)
        {
            // The way now leads into the stand: the turn planned to the
            // sample the stand replaced would end beside it.
            gf_resetCurve(ac);
            gf_turnOnTheMove(ac);
            lf_groundTiming(ac);
        }
    }
}

// The phase's own set-up of the segment: on the ground the roll (braking
// after a touchdown) or the phase's step on the stand or in a pushback; in
// the air the timing of the air segment.
void lf_phaseSegment(LiveAc& ac)
{
    switch (ac.phase)
    {
    case Phase::rollOut:
        gf_rollOutBraking(ac);
        [[fallthrough]];
    case Phase::parked:
    case Phase::pullOut:
    case Phase::pushback:
    case Phase::pushbackTurn:
    case Phase::pushedBack:
    case Phase::taxi:
    case Phase::takeOffRoll:
    case Phase::touchAndGo:
    case Phase::intoStand:
    case Phase::heldOnGround:
        if (nextPosGround(ac))
        {
            lf_parkWhereItStops(ac);
        }
        break;
    case Phase::rotation:
    case Phase::climbOut:
    case Phase::air:
    case Phase::approach:
    case Phase::flare1:
    case Phase::flare2:
    case Phase::flare3:
    case Phase::flare4:
    case Phase::liftOff:
    case Phase::hover:
    case Phase::verticalDescent:
    case Phase::birth:
        lf_airStep(ac);
        break;
    }
}

// The per-tick steps of the segment to the next sample: none to a standing
// sample; else the position's, the curve's, and the ground's or the air's.
void lf_segmentSteps(LiveAc& ac)
{
    PositionSample& next = ac.samples[1];
    // A rotorcraft in the air comes down onto a sample on the ground: it
    // lands where that sample stands, straight down when it hovers over it.
    if (ac.category == AircraftCategory::rotorcraft && !ac.groundMode())
    {
        // Moving towards it, not standing yet: the per-tick step runs.
        next.onGround = 0;
    }
    if (next.onGround != 0)
    {
        ac.latitudeStep = 0.0;
        ac.longitudeStep = 0.0;
        ac.motion.curveStep = 0.0;
        ac.motion.rollKt = 0.0;
        ac.motion.rollMeanKt = 0.0;
        if (!ac.touchdownMark() && !ac.takeOffMark())
        {
            gf_decaySlack(ac);
        }
        if (!ac.groundMode())
        {
            ac.verticalStep = 0.0;
        }
        return;
    }
    // A turn where it stands comes before the roll.
    std::int64_t ticks = std::max(kShortestSegment, next.playMoment - g_clock.load() - ac.motion.pivotTicks);
    // A curve whose bends take longer is rolled later.
    const bool curveTimed =
        gf_curveSet(ac) && !(ac.situation() == Situation::pushingBack && ac.motion.leavesAlongData == 0);
    if (curveTimed)
    {
        ticks = gf_planCurvePace(ac, ticks);
        next.playMoment = std::max(next.playMoment, g_clock.load() + ac.motion.pivotTicks + ticks);
    }
    ac.latitudeStep = (next.latitude - ac.cur.latitude) / static_cast<double>(ticks);
    ac.longitudeStep = (next.longitude - ac.cur.longitude) / static_cast<double>(ticks);
    // The made-up pushback times its turn itself.
    if (curveTimed)
    {
        ac.motion.curveStep = 1.0 / static_cast<double>(ticks);
    }
    gf_planRoll(ac, ticks);
    if (ac.groundMode())
    {
        lf_groundSegment(ac);
    }
    else
    {
        lf_airSegment(ac, ticks);
    }
}

// Per tick: the nose and the position, by what the segment set up.
void lf_moveTick(LiveAc& ac, Situation s)
{
    if (ac.motion.pivotTicks > 0 && g_clock.load() >= ac.motion.pivotFrom)
    {
        // A turn where it stands comes before the roll.
        --ac.motion.pivotTicks;
        gf_pivotTowards(ac, ac.motion.pivotTo);
        return;
    }
    const double roll = gf_rollFactor(ac);
    if (gf_curveSet(ac))
    {
        const double step = ac.motion.curveStep;
        ac.motion.curveStep *= roll;
        gf_curveTick(ac);
        ac.motion.curveStep = step;
        return;
    }
    if (s == Situation::flying && ac.motion.turnFirst != 0)
    {
        gf_turnFirstTick(ac);
        return;
    }
    if (s == Situation::takeOff || s == Situation::flying || s == Situation::parked || s == Situation::birth)
    {
        gf_airHeadingTick(ac);
    }
    else if (ac.motion.directTurn != 0)
    {
        gf_turnTowards(ac, ac.motion.noseTo);
    }
    else if (s == Situation::parking)
    {
        gf_turnTowards(ac, ac.course);
    }
    if (s != Situation::pushedBack)
    {
        ac.cur.latitude += ac.latitudeStep * roll;
        ac.cur.longitude += ac.longitudeStep * roll;
    }
}

// Per tick in the air: the altitude towards its target, the pitch of the
// rate flown, the flare, and never through the runway while the
// simulator's report of the ground is due.
void lf_altitudeTick(LiveAc& ac)
{
    const double target = ac.motion.targetAltitude;
    double alt = ac.cur.altitude + ac.verticalStep;
    if ((ac.verticalStep > 0.0 && alt > target && ac.cur.altitude <= target) ||
        (ac.verticalStep < 0.0 && alt < target && ac.cur.altitude >= target))
    {
        alt = target;
    }
    const double climbed = alt - ac.cur.altitude;
    ac.aboveGround += climbed;
    ac.cur.altitude = alt;
    if (ac.attitudeTicks <= 1 && ac.motion.flareTicksLeft == 0 && gf_flareStage(ac.phase) == 0)
    {
        gf_pitchTick(ac, climbed * 6000.0);
    }
    gf_flare(ac);
    if (ac.landingMark() && ac.staticCgHeight > 0.0 && ac.aboveGround < ac.staticCgHeight)
    {
        ac.cur.altitude += ac.staticCgHeight - ac.aboveGround;
        ac.aboveGround = ac.staticCgHeight;
    }
}

} // namespace

void lf_nextSegment(LiveAc& ac)
{
    lf_beginSegment(ac);
    lf_phaseSegment(ac);
    if (ac.samples.size() < 2)
    {
        return;
    }
    lf_segmentSteps(ac);
    ac.samples.pop_front();
}

void nextPosMain(LiveAc& ac)
{
    try
    {
        for (;;)
        {
            if (ac.samples.size() >= 2)
            {
                if (ac.groundMode() || ac.samples[1].onGround == 0 ||
                    ac.category == AircraftCategory::rotorcraft)
                {
                    lf_nextSegment(ac);
                    return;
                }
                ac.samples.erase(ac.samples.begin() + 1);
                continue;
            }
            if (ac.phase == Phase::intoStand && !ac.samples.empty())
            {
                // The way in has ended.
                gf_arriveAtStand(ac);
                if (ac.sim.simState == SimState::removing)
                {
                    return;
                }
                if (ac.phase == Phase::parked)
                {
                    gf_checkMaxPark(0);
                }
            }
            if (!lf_extendStream(ac))
            {
                removeAircraftFromSim(ac);
                return;
            }
        }
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("{}: {} {}, sz:{}, fs:{}, st:{}", "nextPosMain", e.what(), gf_flightText(ac),
                           ac.samples.size(), gf_situationText(ac.situation()),
                           gf_simStateText(ac.sim.simState)));
        throw;
    }
}

void lf_curveStep(LiveAc& ac)
{
    const AcPosition before = ac.cur;
    const Situation s = ac.situation();
    lf_moveTick(ac, s);
    switch (ac.phase)
    {
    case Phase::rotation:
    case Phase::climbOut:
        gf_takeOffTick(ac);
        break;
    default:
        if (ac.attitudeTicks > 1)
        {
            --ac.attitudeTicks;
            ac.cur.pitch += ac.pitchStep;
            ac.cur.bank += ac.bankStep;
        }
        else if (!ac.groundMode())
        {
            gf_bankTick(ac);
        }
        gf_flarePitchTick(ac);
        if (!ac.groundMode())
        {
            lf_altitudeTick(ac);
        }
        break;
    }
    ac.cur.heading = gf_wrap(ac.cur.heading);
    ac.cur.pitch = std::clamp(ac.cur.pitch, -kPi / 2.0, kPi / 2.0);
    const AcPosition& c = ac.cur;
    if (!std::isfinite(c.latitude) || !std::isfinite(c.longitude) || !std::isfinite(c.altitude) ||
        !std::isfinite(c.heading) || !std::isfinite(c.pitch) || !std::isfinite(c.bank))
    {
        ac.cur = before;
    }
}

} // namespace ovr

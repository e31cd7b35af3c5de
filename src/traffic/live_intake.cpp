#include "traffic/live_intake.h"

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/stand_learning.h"
#include "airports/stand_marks.h"
#include "airports/weekday_hour.h"
#include "core/code_pool.h"
#include "core/flight_text.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/user_error.h"
#include "core/user_on_ground.h"
#include "liveries/livery_matching.h"
#include "liveries/registration_lookup.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/flight_plans.h"
#include "traffic/ground_pushback.h"
#include "traffic/live_life.h"
#include "traffic/live_lists.h"
#include "traffic/live_parking.h"
#include "traffic/motion_common.h"
#include "traffic/motion_extend.h"
#include "traffic/motion_landing.h"
#include "traffic/motion_model.h"
#include "traffic/motion_takeoff.h"
#include "traffic/not_created.h"
#include "traffic/queues.h"
#include "traffic/respawns.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <mutex>
#include <optional>
#include <string_view>

namespace ovr
{

namespace
{

constexpr std::size_t kMostSamples = 200;
constexpr double kNearPositionDeg = 0.00015;
constexpr double kRollingKt = 1.0;
// A parked aircraft's samples within this of its stand keep it there (twice
// as far right after it drove in); beyond kStandGoneNm it left unseen.
constexpr double kStandNearNm = 0.0458963; // 85 m
constexpr double kStandGoneNm = 0.108;     // 200 m
constexpr double kPullOutStepNm = 0.00162; // 3 m
// A pause in the records of a taxiing aircraft is bridged on the ground up
// to this long, towards a place ahead of its nose at a taxi speed: the
// faster of its speeds (at least the slowest here) times the factor.
constexpr double kLongestBridgedPauseS = 120.0;
constexpr double kBridgeAheadDeg = 60.0;
constexpr double kSlowestBridgeKt = 10.0;
// A landed aircraft whose samples climb this far above the runway goes
// round again (a touch-and-go).
constexpr double kClimbsAwayFt = 200.0;
constexpr double kBridgeSpeedFactor = 1.5;

// A stop of a taxiing aircraft shorter than this between two rolling
// reports is a pause in the records, not a stop.
constexpr std::int64_t kShortestStopTicks = 300;
// A taxiing aircraft slower than this that reports standing still stops
// where it reports it.
constexpr double kStandingKt = 0.5;
// The positions of a standing aircraft scatter by up to this, at no more
// than this pace between two records.
constexpr double kStandingScatterMetres = 30.0;
constexpr double kStandingScatterPaceMps = 1.5;
// Farther than this from the rolling report before it, a report of standing
// is where the aircraft rolled to, not scatter.
constexpr double kRolledToStopMetres = 5.0;
constexpr double kStopsFromKt = 10.0;

// `to` lies ahead of `from` along the way it rolled (its track).
bool lf_aheadOf(const PositionSample& from, const PositionSample& to)
{
    return std::fabs(gf_turn(from.track * kDegToRad, gf_bearing(gf_at(from), gf_at(to)))) < kPi / 2.0;
}

bool lf_samePosition(const PositionSample& a, const PositionSample& b, double tolerance)
{
    return std::fabs(a.latitude - b.latitude) < tolerance && std::fabs(a.longitude - b.longitude) < tolerance;
}

// How long an aircraft stood between its last rolling sample and a new
// rolling one, where a standing one lies between: until it set off for the
// new one, at most as long as the way there takes at the speed it reaches
// (it sets off briskly). A position frozen while the aircraft rolled on
// leaves no time standing.
std::int64_t lf_stopTicks(const PositionSample& lastRolling, const PositionSample& standing,
                          const PositionSample& next)
{
    const double knots = std::max(next.groundSpeed, kRollingKt);
    const double setOff = gf_distanceNm(gf_at(standing), gf_at(next)) * kTicksPerHour / knots;
    return next.playMoment - static_cast<std::int64_t>(setOff) - lastRolling.playMoment;
}

// While it is pushed straight back, a sample tells which way the tail will
// swing: towards the side the aircraft heads for.
void lf_learnTurnSide(LiveAc& ac, const PositionSample& sample)
{
    if (STRAIGHT_PBS_ONLY.current.load() || gf_pushbackStage(ac.phase) != 2 || ac.motion.leavesAlongData != 0)
    {
        return;
    }
    double towards = 0.0;
    if (sample.headingKnown != 0)
    {
        towards = sample.trueHeading;
    }
    else if (sample.track != 0.0)
    {
        towards = sample.track * kDegToRad;
    }
    else
    {
        return;
    }
    const double turn = std::remainder(gf_normalisedHeading(towards) - ac.cur.heading, kTwoPi);
    ac.motion.turnSide = turn > 0.0 ? 1 : 0;
    ac.motion.turnSideKnown = 1;
}

// A pushed-back aircraft waits until its samples lie clearly away from it:
// then it rolls on as a taxiing aircraft that has left its stand.
bool lf_pushedBackSample(LiveAc& ac, PositionSample& sample)
{
    const double d = gf_distanceNm(LatLon{ac.cur.latitude, ac.cur.longitude}, gf_at(sample));
    MotionState& m = ac.motion;
    if ((d > 2.75 * ac.radius && d > m.pushedBackDistance) || d > 6.0 * ac.radius)
    {
        sample.onGround = 0;
        if (ac.extrapolationCount > 0 || ac.extrapolated != 0)
        {
            if (!ac.samples.empty())
            {
                ac.samples.front().playMoment = g_clock.load() + 1;
            }
            gf_endExtrapolation(ac);
            ac.slackEarly = 3000;
            ac.slackLate = ac.takeOffMark() ? 5000 : 3000;
        }
        m.turnSideKnown = 0;
        gf_movePhase(ac, Phase::taxi, PhaseCause::rollsOn);
        ac.sim.latitude = 0.0;
        ac.sim.longitude = 0.0;
        ac.sim.standId = 0;
        ac.sim.standFlagCopy = 0;
        ac.extrapolated = 0;
        return true;
    }
    if (ac.extrapolated == 0)
    {
        ac.extrapolated = 1;
        ac.extrapolationStart = g_clock.load();
    }
    m.pushedBackDistance = d;
    return false;
}

// A parked or parking aircraft whose samples go clearly away from the stand.
bool lf_standSample(LiveAc& ac, PositionSample& sample)
{
    ac.reportedAtStand = 1;
    const double d = gf_distanceNm(LatLon{ac.sim.latitude, ac.sim.longitude}, gf_at(sample));
    const double nearNm = ac.previousSituation == Situation::parking ? 2.0 * kStandNearNm : kStandNearNm;
    if (d <= nearNm)
    {
        ac.parkedTime = gf_loopClock().now().time_since_epoch().count();
        if (ac.pullOutWatching == 0)
        {
            // A first sample that already rolls away from where the aircraft
            // stands (the intake keeps few of a slow start) is its first step
            // out from there; one still rolling in towards it is not.
            const LatLon standsAt{ac.sim.latitude, ac.sim.longitude};
            const bool rollsOut =
                sample.groundSpeed >= kRollingKt && d >= kPullOutStepNm &&
                std::fabs(std::remainder(gf_bearing(standsAt, gf_at(sample)) - sample.track * kDegToRad,
                                         kTwoPi)) < kPi / 2.0;
            ac.pullOutWatching = 1;
            ac.pullOutFirstNm = rollsOut ? 0.0 : d;
            ac.pullOutLastNm = d;
            ac.pullOutSteps = rollsOut ? 1 : 0;
            return false;
        }
        if (d >= ac.pullOutLastNm + kPullOutStepNm)
        {
            ++ac.pullOutSteps;
            ac.pullOutLastNm = d;
            const double out = d - ac.pullOutFirstNm;
            if ((ac.pullOutSteps >= 3 && out >= 0.5 * ac.radius) || out > ac.radius)
            {
                // Seen leaving: it leaves along what is seen.
                ac.motion.leavesAlongData = 1;
                lf_pullOut(ac, sample);
                return true;
            }
            return false;
        }
        if (d <= ac.pullOutLastNm - kPullOutStepNm)
        {
            ac.pullOutSteps = 0;
            ac.pullOutLastNm = d;
        }
        return false;
    }
    if (ac.phase == Phase::intoStand)
    {
        gf_movePhase(ac, Phase::taxi, PhaseCause::leavesStand);
        sample.onGround = 0;
        return true;
    }
    if (d > kStandGoneNm)
    {
        // It turned up far from its stand: it left unseen.
        lf_addRealStandOption(static_cast<std::int32_t>(ac.sim.standId), ac, 3);
        gf_removeCounted(ac);
        return false;
    }
    // Seen only once well away: with a reported nose the sample still says
    // which way round the aircraft left, and it goes there as the sample
    // does; without one it leaves the way its stand faces. Watched stepping
    // out before (its first samples near the stand thinned out by the
    // intake), it was seen leaving: it leaves along them, when they move.
    ac.motion.leavesAlongData = sample.headingKnown != 0 || ac.pullOutSteps > 0 ? 1 : 0;
    lf_pullOut(ac, sample);
    return true;
}

bool lf_acceptBySituation(LiveAc& ac, PositionSample& sample)
{
    switch (ac.situation())
    {
    case Situation::pushingBack:
    case Situation::pushedBack:
        if (ac.motion.leavesAlongData != 0)
        {
            // Pushed back along its samples: it goes on along them.
            return lf_checkGroundSample(ac, sample);
        }
        if (ac.situation() == Situation::pushingBack)
        {
            lf_learnTurnSide(ac, sample);
            return false;
        }
        return lf_pushedBackSample(ac, sample);
    case Situation::parking:
    case Situation::parked:
        if (ac.sim.simState == SimState::buffer || ac.sim.simState == SimState::adding || ac.pullOutMark())
        {
            // Seen leaving, it waits for its samples to play: they are its way.
            return lf_checkGroundSample(ac, sample);
        }
        if (ac.category == AircraftCategory::rotorcraft && sample.airborne != 0)
        {
            // A rotorcraft leaves its stand straight up: no pull-out, and the
            // samples of it standing there go.
            lf_pullOut(ac, sample);
            gf_endExtrapolation(ac);
            if (ac.samples.size() > 1)
            {
                ac.samples.erase(std::remove_if(ac.samples.begin() + 1, ac.samples.end(),
                                                [](const PositionSample& s) { return s.onGround != 0; }),
                                 ac.samples.end());
            }
            return true;
        }
        return lf_standSample(ac, sample);
    case Situation::taxi:
    case Situation::takeOff:
    case Situation::flying:
    {
        // The landing's checks hold until the roll-out ends: on the taxiways
        // turns of any angle are the path.
        if (ac.landingMark() && (!ac.groundMode() || ac.touchdownMark()))
        {
            return checkNewPosDuringLanding(ac, sample);
        }
        if (!lf_checkGroundSample(ac, sample))
        {
            return false;
        }
        if (ac.extrapolationCount > 0)
        {
            if (!ac.groundMode() && !ac.samples.empty())
            {
                const double bearing = gf_bearing(gf_at(ac.samples.back()), gf_at(sample));
                double turn = std::fabs(gf_normalisedHeading(bearing) - ac.cur.heading);
                turn = std::min(turn, kTwoPi - turn);
                if (turn >= 100.0 * kDegToRad)
                {
                    return false;
                }
            }
            gf_endExtrapolation(ac);
        }
        return true;
    }
    case Situation::birth:
        return lf_checkGroundSample(ac, sample);
    }
    return lf_checkGroundSample(ac, sample);
}

} // namespace

bool lf_checkGroundSample(LiveAc& ac, PositionSample& sample)
{
    if (ac.samples.empty())
    {
        return true;
    }
    const PositionSample& newest = ac.samples.back();
    const bool repeated = lf_samePosition(sample, newest, kSamePositionDeg);
    // A rotorcraft in the air at the same place hovers; it does not stand.
    if (repeated && !(ac.category == AircraftCategory::rotorcraft && sample.airborne != 0))
    {
        sample.onGround = 1;
    }
    if (ac.category == AircraftCategory::rotorcraft)
    {
        return true;
    }
    const bool activeInAir = ac.sim.simState == SimState::active && !ac.groundMode();
    if (repeated)
    {
        if (sample.airborne != 0 || activeInAir)
        {
            return false;
        }
        if (ac.takeOffMark() && sample.groundSpeed > 0.0 && newest.groundSpeed >= 30.0)
        {
            return false;
        }
        sample.groundSpeed = 0.0;
        return true;
    }
    // A few metres from the newest is standing still, unless the sample
    // reports more than a creep: a pushback or a slow taxi covers no more
    // between two records. So is a report of standing a little farther from
    // where the aircraft stands, come at no more than a creep's pace: the
    // scatter of a standing aircraft's positions, not a move to crawl.
    const double metres = gf_distanceNm(gf_at(sample), gf_at(newest)) * kMetresPerNm;
    const double seconds = sample.feedTime - newest.feedTime;
    const bool scatterWhileStanding = newest.onGround != 0 && newest.airborne == 0 && sample.airborne == 0 &&
                                      sample.groundSpeed <= kStandingKt && metres <= kStandingScatterMetres &&
                                      newest.feedTime > 0.0 && seconds > 0.0 &&
                                      metres / seconds <= kStandingScatterPaceMps;
    if ((lf_samePosition(sample, newest, kNearPositionDeg) && sample.groundSpeed <= kRollingKt) ||
        scatterWhileStanding)
    {
        if (sample.airborne != 0 || activeInAir)
        {
            return false;
        }
        if (ac.takeOffMark() && sample.groundSpeed > 0.0 && newest.groundSpeed >= 50.0)
        {
            return false;
        }
        // The first report of standing (or creeping) after a rolling one,
        // beyond the scatter of positions, is where the aircraft rolled to:
        // put back where it rolled from, the stop lay metres short, and it
        // stood there and then crept on into its stand.
        const bool stopsFromRolling = newest.onGround == 0 && newest.groundSpeed > kRollingKt &&
                                      sample.groundSpeed <= kRollingKt && sample.onGround == 0 &&
                                      metres > kRolledToStopMetres;
        if (stopsFromRolling && lf_aheadOf(newest, sample))
        {
            // It rolls on there and stands: taken as standing, the segment
            // to it had no steps, and an arrival stood 16 m short of its
            // stop while its data crept on in.
            sample.groundSpeed = 0.0;
            return true;
        }
        if (!stopsFromRolling)
        {
            const PositionSample reported = sample;
            sample = newest;
            sample.playMoment = reported.playMoment;
            sample.feedTime = reported.feedTime;
            if (reported.headingKnown != 0)
            {
                // Where it stands its nose is where the report says.
                sample.headingKnown = 1;
                sample.trueHeading = reported.trueHeading;
            }
        }
        sample.groundSpeed = 0.0;
        sample.onGround = 1;
        return true;
    }
    if (sample.groundSpeed != 0.0 || (!ac.takeOffMark() && sample.airborne == 0))
    {
        return true;
    }
    return newest.groundSpeed < 50.0;
}

// A taxiing aircraft waited on the spot through a short pause in its
// records, and the next one lies ahead along its way at a taxi speed over
// the pause: it drives on there instead of going and coming back anew. A
// next one in the air ahead is a take-off whose roll the records lack: it
// is rolled. The intake has taken the sample already: the record taken
// before it is the last one before the pause.
static bool lf_bridgesGroundPause(const LiveAc& ac, const PositionSample& sample)
{
    if (ac.situation() != Situation::taxi || !ac.groundMode() || ac.intake.beforeHeld == 0)
    {
        return false;
    }
    const double paused = sample.feedTime - ac.intake.before.feedTime;
    if (!(paused > 0.0) || paused > kLongestBridgedPauseS)
    {
        return false;
    }
    const LatLon here{ac.cur.latitude, ac.cur.longitude};
    const double nm = gf_distanceNm(here, gf_at(sample));
    const double turn = std::fabs(std::remainder(gf_bearing(here, gf_at(sample)) - ac.cur.heading, kTwoPi));
    const double fastest = std::max({ac.intake.before.groundSpeed, sample.groundSpeed, kSlowestBridgeKt});
    return turn <= kBridgeAheadDeg * kDegToRad && nm / (paused / 3600.0) <= kBridgeSpeedFactor * fastest;
}

// The roll of a departure begins, or a landing goes round.
static void lf_takeOffWatch(LiveAc& ac, const PositionSample& sample)
{
    if (ac.sim.simState != SimState::active || !ac.groundMode() || ac.takeOffMark() || ac.samples.empty())
    {
        return;
    }
    const PositionSample& newest = ac.samples.back();
    if (!ac.touchdownMark())
    {
        if ((sample.airborne != 0 || (sample.groundSpeed >= 43.0 && newest.groundSpeed >= 43.0)) &&
            ac.situation() == Situation::taxi)
        {
            lf_markTakeOff(ac);
        }
    }
    else if (newest.airborne != 0 && sample.airborne != 0 &&
             sample.altitude > ac.cur.altitude - ac.aboveGround + kClimbsAwayFt)
    {
        // Its samples climb away from the runway again. Reports of the
        // air that go on at the height before the touchdown are stale.
        gf_movePhase(ac, Phase::takeOffRoll, PhaseCause::touchAndGo);
        gf_goAgain(ac);
        ac.landedHere = 0;
        ac.parkedDurationMark = 0;
        const std::array<std::uint32_t, 7> allOn{1, 1, 1, 1, 1, 1, 1};
        gf_setLights(ac.sim.objectId, allOn);
        ac.slackEarly = 3000;
        ac.slackLate = 5000;
    }
}

void decodeExisting(LiveAc& ac, PositionSample sample)
{
    try
    {
        if (ac.samples.size() > kMostSamples)
        {
            removeAircraftFromSim(ac);
            return;
        }
        if (ac.extrapolated != 0 && !ac.samples.empty() &&
            gf_distanceNm(gf_at(ac.samples.front()), gf_at(sample)) * kMetresPerNm >
                static_cast<double>(HOLDING_THRESHOLD_METERS.current.load()) &&
            !lf_bridgesGroundPause(ac, sample))
        {
            ac.extrapolated = 0;
            ac.extrapolationStart = 0;
            removeAircraftFromSim(ac);
            return;
        }
        if (ac.situation() == Situation::birth)
        {
            if (!ac.samples.empty() && !lf_checkGroundSample(ac, sample))
            {
                return;
            }
        }
        else
        {
            if (!lf_acceptBySituation(ac, sample))
            {
                return;
            }
            if (sample.airborne == 0 && !ac.samples.empty() && ac.samples.back().onGround != 0)
            {
                if (sample.onGround != 0 &&
                    std::ranges::all_of(ac.samples, [](const PositionSample& s) { return s.onGround != 0; }))
                {
                    ac.samples.resize(1);
                }
                else if (sample.onGround == 0 && ac.samples.size() >= 3)
                {
                    const std::size_t newest = ac.samples.size() - 1;
                    const std::size_t last = newest >= 8 ? newest - 8 : 0;
                    for (std::size_t i = newest - 1; i + 1 > last + 1 && i > 0; --i)
                    {
                        const PositionSample& s = ac.samples[i];
                        if (s.onGround == 0)
                        {
                            // A short stop is a pause in the records. A long
                            // one is kept wherever the aircraft goes on from:
                            // it rolls on from where it stopped, and without
                            // the stop it crept through it. It lasts until
                            // the aircraft sets off to the new sample, not
                            // only to the last standing report taken: those
                            // of a stop come seldom.
                            if (lf_stopTicks(s, ac.samples[newest], sample) < kShortestStopTicks)
                            {
                                ac.samples.resize(i + 1);
                            }
                            break;
                        }
                    }
                }
            }
        }
        if (!ac.samples.empty() && sample.playMoment <= ac.samples.back().playMoment)
        {
            sample.playMoment = ac.samples.back().playMoment + 1;
        }
        if (ac.situation() != Situation::birth)
        {
            lf_takeOffWatch(ac, sample);
            gf_fillMissingRoll(ac, sample);
        }
        const bool stopsThere =
            ac.situation() == Situation::taxi && !ac.samples.empty() && sample.airborne == 0 &&
            sample.onGround == 0 && sample.groundSpeed <= kStandingKt && ac.samples.back().onGround == 0 &&
            ac.samples.back().airborne == 0 && ac.samples.back().groundSpeed <= kStopsFromKt;
        ac.samples.push_back(sample);
        if (stopsThere)
        {
            // It rolls there and stands: the intake keeps few reports of a
            // stop, and the first may lie a few metres on from the last
            // rolling one.
            PositionSample stands = sample;
            stands.onGround = 1;
            stands.playMoment = sample.playMoment + 1;
            ac.samples.push_back(stands);
        }
        if (ac.situation() != Situation::birth && ac.samples.size() == 2 && ac.samples[0].onGround != 0 &&
            ac.samples[1].onGround != 0)
        {
            ac.samples[0].playMoment = g_clock.load() + 1;
            ac.samples[0].groundSpeed = ac.samples[1].groundSpeed;
        }
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("{} exception {}", "decodeExisting", e.what()));
        throw;
    }
}

} // namespace ovr

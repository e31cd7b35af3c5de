// Situations on the ground, each a small stream of samples: a landed
// aircraft whose reports of the air go on, a stop whose reports come
// seldom, the nose where an aircraft stands, and the throttle of a taxi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/geometry.h"
#include "core/loop_clock.h"
#include "traffic/ground_step.h"
#include "traffic/ground_turns.h"
#include "traffic/live_intake.h"
#include "traffic/motion_common.h"
#include "traffic/motion_model.h"
#include "flight_fixture.h"

namespace ovr::test
{
namespace
{

class GroundStepTest : public FlightTest
{
};

// `metres` east of 52N 4E.
PositionSample eastOf(double metres, double altFt, double gsKt, std::int64_t play)
{
    const LatLon at = gf_destinationPoint({52.0, 4.0}, kPi / 2.0, metres / kMetresPerNm * kFeetPerNm);
    return sampleAt(at.lat, at.lon, altFt, gsKt, play);
}

LiveAc rollingOut()
{
    LiveAc ac = flyingEast(0.0);
    ac.phase = Phase::rollOut;
    ac.sim.simState = SimState::active;
    ac.cur.altitude = kGroundFt + 9.0;
    ac.aboveGround = 9.0;
    return ac;
}

struct TouchAndGoCase
{
    const char* name;
    double newestFt; // the newest sample's altitude (0: on the ground)
    double newFt;    // the new one's
    bool goesAgain;
};

class TouchAndGoTest : public GroundStepTest, public ::testing::WithParamInterface<TouchAndGoCase>
{
};

TEST_P(TouchAndGoTest, ALandedAircraftGoesAgainOnlyWhenItsSamplesClimbAway)
{
    const TouchAndGoCase& c = GetParam();
    LiveAc ac = rollingOut();
    ac.samples = {eastOf(0.0, 0.0, 120.0, 0), eastOf(600.0, c.newestFt == 0.0 ? 0.0 : kGroundFt + c.newestFt, 115.0,
                                                     1000)};
    decodeExisting(ac, eastOf(1200.0, c.newFt == 0.0 ? 0.0 : kGroundFt + c.newFt, 110.0, 2000));
    EXPECT_EQ(ac.phase, c.goesAgain ? Phase::takeOffRoll : Phase::rollOut);
    EXPECT_EQ(ac.takeOffMark(), c.goesAgain);
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchAndGoTest,
                         ::testing::Values(
                             // Reports of the air that keep the height of before the touchdown.
                             TouchAndGoCase{"stale_reports_at_50_ft", 50.0, 50.0, false},
                             TouchAndGoCase{"stale_reports_at_150_ft", 150.0, 150.0, false},
                             TouchAndGoCase{"climbing_away_to_400_ft", 150.0, 400.0, true},
                             TouchAndGoCase{"back_on_the_ground", 50.0, 0.0, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(GroundStepTest, AStopWhoseReportsComeSeldomIsKeptAndNotCreptThrough)
{
    // Rolling at 15 kt, then standing 20 s, of which the intake kept one
    // report; then setting off at 2 kt.
    LiveAc ac = rollingOut();
    ac.phase = Phase::taxi;
    ac.samples = {eastOf(0.0, 0.0, 15.0, 0), eastOf(38.0, 0.0, 15.0, 500), eastOf(76.0, 0.0, 15.0, 1000)};
    decodeExisting(ac, eastOf(76.0, 0.0, 0.0, 1150));
    ASSERT_EQ(ac.samples.back().onGround, 1) << "the standing report stands";
    decodeExisting(ac, eastOf(76.3, 0.0, 2.0, 3100));
    ASSERT_GE(ac.samples.size(), 2u);
    EXPECT_EQ(ac.samples[ac.samples.size() - 2].onGround, 1) << "the stop is kept";
}

TEST_F(GroundStepTest, AStandingReportNearTheLastKeepsItsOwnNoseAndTheAircraftTurnsThere)
{
    LiveAc ac = rollingOut();
    ac.phase = Phase::taxi;
    ac.samples = {eastOf(0.0, 0.0, 10.0, 0), eastOf(50.0, 0.0, 5.0, 1000)};
    PositionSample lined = eastOf(52.0, 0.0, 0.0, 1200);
    lined.headingKnown = 1;
    lined.trueHeading = kPi; // turned to the south as it stopped
    decodeExisting(ac, lined);
    ASSERT_EQ(ac.samples.back().onGround, 1);
    ASSERT_EQ(ac.samples.back().headingKnown, 1);
    // Towards it, the nose turns where the aircraft stands, as quickly as
    // wheels turn it.
    ac.samples.pop_front();
    gf_turnWhereItStands(ac);
    EXPECT_NEAR(ac.motion.pivotTo, kPi, 1e-9);
    EXPECT_EQ(ac.motion.pivotTicks, 450);
}

TEST_F(GroundStepTest, AStandingReportPastTheScatterOfARollingOneIsWhereTheAircraftStops)
{
    // Rolling at 7.7 kt, then standing 9.6 m on 5 s later (as it brakes into
    // its stand): the stop is there. Put back where it rolled from, the
    // aircraft stood 9.6 m short and crept on into its stand while its data
    // stood. A standing report within the scatter is where it stands.
    for (const double metres : {9.6, 2.0})
    {
        LiveAc ac = rollingOut();
        ac.phase = Phase::taxi;
        ac.samples = {eastOf(0.0, 0.0, 10.0, 0), eastOf(50.0, 0.0, 7.7, 1000)};
        decodeExisting(ac, eastOf(50.0 + metres, 0.0, 0.0, 1500));
        ASSERT_EQ(ac.samples.back().onGround, 1) << metres;
        const double kept = metres > 5.0 ? 50.0 + metres : 50.0;
        EXPECT_NEAR(ac.samples.back().longitude, eastOf(kept, 0.0, 0.0, 0).longitude, 1e-7) << metres;
    }
}

TEST_F(GroundStepTest, ATurnTheDataMakesStandingIsMadeWhenTheDataMakesIt)
{
    // Standing with the nose east; 20 s on the data still stands there,
    // turned south: the nose turns only as that sample comes, not as the
    // stop begins. One that rolls into the stop turns at once, and so does
    // one whose data already stands turned south (created as it lined up):
    // left for the end of the stop, the turn held back its take-off roll.
    struct Case
    {
        bool standing;
        bool stoodTurned;
        std::int64_t pivotFrom;
    };
    for (const Case c : {Case{true, false, 2100 - 450}, Case{false, false, 0}, Case{true, true, 0}})
    {
        LiveAc ac = rollingOut();
        ac.phase = Phase::taxi;
        g_clock.store(100);
        PositionSample stood = eastOf(52.0, 0.0, c.standing ? 0.0 : 5.0, 100);
        stood.onGround = c.standing ? 1 : 0;
        if (c.stoodTurned)
        {
            stood.headingKnown = 1;
            stood.trueHeading = kPi;
        }
        PositionSample turned = eastOf(52.0, 0.0, 0.0, 2100);
        turned.onGround = 1;
        turned.headingKnown = 1;
        turned.trueHeading = kPi;
        ac.samples = {stood, turned};
        gf_turnWhereItStands(ac);
        ASSERT_EQ(ac.motion.pivotTicks, 450) << c.standing << c.stoodTurned;
        EXPECT_EQ(ac.motion.pivotFrom, c.pivotFrom) << c.standing << c.stoodTurned;
    }
}

TEST_F(GroundStepTest, AnAircraftTaxiingTowardsAWayBehindItTurnsRoundOnARadius)
{
    // Rolling east at 20 kt, its next sample 60 m behind (a feed that shows
    // it turned round within one report): it brakes as its nose swings and
    // rolls round, never stopping dead to turn where it stands.
    LiveAc ac = rollingOut();
    ac.phase = Phase::taxi;
    g_clock.store(0);
    ac.motion.rollKt = 20.0;
    ac.samples = {eastOf(0.0, 0.0, 20.0, 0), eastOf(-60.0, 0.0, 10.0, 1500)};
    gf_turnOnTheMove(ac);
    ASSERT_GT(ac.motion.pivotTicks, 0);
    constexpr double kMpsPerKt = kMetresPerNm / 3600.0;
    double lastMps = 20.0 * kMpsPerKt;
    while (ac.motion.pivotTicks > 0)
    {
        const LatLon from = gf_here(ac);
        int ticks = 0;
        for (; ticks < 100 && ac.motion.pivotTicks > 0; ++ticks)
        {
            --ac.motion.pivotTicks;
            gf_pivotTowards(ac, ac.motion.pivotTo);
        }
        const double mps = gf_distanceNm(from, gf_here(ac)) * kMetresPerNm * 100.0 / ticks;
        // No harder than 5 kt a second, and rolling while it has speed.
        EXPECT_GE(mps, lastMps - 5.0 * kMpsPerKt - 0.1);
        lastMps = mps;
    }
    EXPECT_GT(std::fabs(gf_turn(kPi / 2.0, ac.cur.heading)), kPi / 2.0) << "turned round";
}

TEST_F(GroundStepTest, AStopKeptRollingAtNoSpeedTurnsItsNoseWhereItStandsBeforeItSetsOff)
{
    // Rolled east into a stop whose record, kept as a rolling one at no
    // speed, reports the nose turned south (a line-up); the next record rolls
    // south at 16.6 kt 25 s later. The nose turns where the aircraft stands
    // as it waits: left for the roll, it swung round as the aircraft set off
    // and the roll then leapt to catch up with its data.
    LiveAc ac = rollingOut();
    ac.phase = Phase::taxi;
    g_clock.store(1000);
    PositionSample stop = eastOf(52.0, 0.0, 0.0, 1000);
    stop.headingKnown = 1;
    stop.trueHeading = kPi;
    const LatLon rolls = gf_destinationPoint(gf_at(stop), kPi, 20.0 / kMetresPerNm * kFeetPerNm);
    PositionSample south = sampleAt(rolls.lat, rolls.lon, 0.0, 16.6, 3500);
    ac.cur.latitude = stop.latitude;
    ac.cur.longitude = stop.longitude;
    ac.samples = {stop, south};
    nextPosMain(ac);
    EXPECT_EQ(ac.motion.pivotTicks, 450);
    EXPECT_NEAR(ac.motion.pivotTo, kPi, 1e-9);
    EXPECT_LE(ac.motion.pivotFrom, g_clock.load());
}

TEST_F(GroundStepTest, AStopAtACornerIsMetWhereItIsReportedAndNotCreptThrough)
{
    // Rolling east at 9 kt, stopping 15 m on where the way turns south (a
    // line-up), standing 17 s and rolling off south: its stop is neither
    // rounded off nor smoothed onto the line of the roll that follows.
    const PositionSample stop = eastOf(15.0, 0.0, 0.0, 700);
    const auto southOf = [&](double metres, double gsKt, std::int64_t play)
    {
        const LatLon at = gf_destinationPoint(gf_at(stop), kPi, metres / kMetresPerNm * kFeetPerNm);
        return sampleAt(at.lat, at.lon, 0.0, gsKt, play);
    };
    LiveAc ac = rollingOut();
    ac.phase = Phase::taxi;
    ac.cur.altitude = kGroundFt;
    ac.aboveGround = 0.0;
    ac.samples = {eastOf(0.0, 0.0, 9.0, 0), stop, southOf(1.0, 3.0, 2400), southOf(21.0, 16.0, 2850),
                  southOf(56.0, 26.0, 3150)};
    double farthest = 0.0;
    for (g_clock.store(1); g_clock.load() < 2300; g_clock.fetch_add(1))
    {
        motionTick(ac);
        if (g_clock.load() >= 1200)
            farthest = std::max(farthest, gf_distanceNm(gf_here(ac), gf_at(stop)) * kMetresPerNm);
    }
    EXPECT_LT(farthest, 3.0) << "metres from its stop while its data stands there";
}

TEST_F(GroundStepTest, ARollIntoAStopBrakesIntoItAndIsNeverStoppedDead)
{
    // Rolling east at 15 kt towards a stop 60 m on, its report played
    // soon (as when it is late): it may gain to make up the time, but it
    // brakes into the stop no harder than 10 kt a second, arriving later
    // rather than stopping dead where it stands.
    LiveAc ac = rollingOut();
    ac.phase = Phase::taxi;
    ac.cur.altitude = kGroundFt;
    ac.aboveGround = 0.0;
    ac.motion.rollKt = 15.0;
    PositionSample stood = eastOf(60.0, 0.0, 0.0, 2400);
    stood.onGround = 1;
    ac.samples = {eastOf(0.0, 0.0, 15.0, 0), eastOf(60.0, 0.0, 15.0, 400), stood};
    constexpr double kMpsPerKt = kMetresPerNm / 3600.0;
    LatLon last = gf_here(ac);
    double lastMps = 15.0 * kMpsPerKt;
    double hardest = 0.0;
    for (g_clock.store(1); g_clock.load() < 2300; g_clock.fetch_add(1))
    {
        motionTick(ac);
        if (g_clock.load() % 100 == 0)
        {
            const double mps = gf_distanceNm(last, gf_here(ac)) * kMetresPerNm;
            hardest = std::max(hardest, lastMps - mps);
            last = gf_here(ac);
            lastMps = mps;
        }
    }
    EXPECT_LE(hardest, 10.0 * kMpsPerKt + 0.1) << "m/s lost in a second";
    EXPECT_LT(gf_distanceNm(gf_here(ac), gf_at(stood)) * kMetresPerNm, 1.0) << "metres from its stop";
}

TEST_F(GroundStepTest, ATaxiFarBehindItsRecordsCatchesUpAtATaxiSpeed)
{
    // Taxiing east at 10 kt, 400 m behind records of 20 kt whose moments
    // have come: it gains a little on them, at a taxi's speed, and never
    // races after them.
    LiveAc ac = rollingOut();
    ac.phase = Phase::taxi;
    ac.cur.altitude = kGroundFt;
    ac.aboveGround = 0.0;
    ac.motion.rollKt = 10.0;
    ac.samples = {eastOf(0.0, 0.0, 10.0, 0)};
    for (int i = 0; i < 20; ++i)
    {
        PositionSample s = eastOf(400.0 + 20.0 * i, 0.0, 20.0, 100 + 200 * i);
        s.feedTime = 1000.0 + 2.0 * i;
        ac.samples.push_back(s);
    }
    constexpr double kMpsPerKt = kMetresPerNm / 3600.0;
    LatLon last = gf_here(ac);
    double fastest = 0.0;
    double lastKt = 10.0;
    double hardestGain = 0.0;
    for (g_clock.store(1); g_clock.load() < 6000; g_clock.fetch_add(1))
    {
        motionTick(ac);
        if (g_clock.load() % 100 == 0)
        {
            const double kt = gf_distanceNm(last, gf_here(ac)) * kMetresPerNm / kMpsPerKt;
            fastest = std::max(fastest, kt);
            hardestGain = std::max(hardestGain, kt - lastKt);
            last = gf_here(ac);
            lastKt = kt;
        }
    }
    EXPECT_LE(fastest, 35.0) << "kt at the fastest";
    EXPECT_LE(hardestGain * kMpsPerKt, 5.0) << "m/s gained in a second";
    EXPECT_GT(gf_distanceNm(gf_at(eastOf(0.0, 0.0, 0.0, 0)), gf_here(ac)) * kMetresPerNm, 300.0) << "metres rolled";
}

struct TaxiThrottleCase
{
    const char* name;
    bool departing;
    double nowKt;
    double nextKt;
    std::uint32_t throttle;
};

class TaxiThrottleTest : public GroundStepTest, public ::testing::WithParamInterface<TaxiThrottleCase>
{
};

TEST_P(TaxiThrottleTest, TheThrottleOfATaxiFollowsTheSpeed)
{
    const TaxiThrottleCase& c = GetParam();
    LiveAc ac = rollingOut();
    ac.phase = c.departing ? Phase::takeOffRoll : Phase::taxi;
    ac.departing = c.departing ? 1 : 0;
    ac.sim.lastThrottleIndex = 5;
    ac.samples = {eastOf(0.0, 0.0, c.nowKt, 0), eastOf(200.0, 0.0, c.nextKt, 2000)};
    lf_groundSegment(ac);
    EXPECT_EQ(ac.sim.lastThrottleIndex, c.throttle);
}

INSTANTIATE_TEST_SUITE_P(Cases, TaxiThrottleTest,
                         ::testing::Values(TaxiThrottleCase{"steady_taxi_at_28_kt", false, 28.0, 28.0, 0},
                                           TaxiThrottleCase{"slowing_taxi", false, 25.0, 12.0, 0},
                                           TaxiThrottleCase{"gaining_a_few_knots", false, 12.0, 17.0, 1},
                                           TaxiThrottleCase{"setting_off", false, 0.0, 20.0, 2},
                                           TaxiThrottleCase{"lining_up_for_take_off", true, 10.0, 15.0, 1},
                                           TaxiThrottleCase{"take_off_roll", true, 30.0, 60.0, 4}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
} // namespace ovr::test

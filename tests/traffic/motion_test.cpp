// The motion model on one aircraft record, pass by pass on g_clock: segment
// timing, configuration by height, curves, extrapolation and waits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>
#include <vector>

#include "airports/park_airport.h"
#include "core/geometry.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/ground_step.h"
#include "traffic/live_life.h"
#include "traffic/live_spawn.h"
#include "traffic/motion_common.h"
#include "traffic/motion_config.h"
#include "traffic/motion_extend.h"
#include "traffic/motion_landing.h"
#include "traffic/motion_model.h"
#include "motion_fixture.h"
#include "traffic/motion_takeoff.h"

namespace ovr::test
{
namespace
{

TEST_F(MotionTest, ASegmentWhoseNextSampleIsDueLastsTwentyFiveTicks)
{
    LiveAc ac = airliner();
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.altitude = 10000.0;
    ac.aboveGround = 10000.0;
    ac.extrapolationCount = 1; // no slack limits: the flown time stands
    ac.cur.heading = kPi / 2.0; // along the segment
    // 0.0001 degrees at 300 kt take 4 ticks: the segment lasts the shortest 25.
    ac.samples = {sampleAt(52.0, 4.0, 10000.0, 300.0, g_clock.load() - 50),
                  sampleAt(52.0, 4.0001, 10000.0, 300.0, g_clock.load() - 10)};
    nextPosMain(ac);
    ASSERT_EQ(ac.samples.size(), 1u);
    EXPECT_NEAR(ac.longitudeStep * 25.0, 0.0001, 1e-12);
    EXPECT_EQ(ac.samples.front().playMoment, g_clock.load() + 25);
}

TEST_F(MotionTest, TheSegmentStepsReachTheNextSampleAtItsPlayTime)
{
    LiveAc ac = airliner();
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.altitude = 10000.0;
    ac.aboveGround = 10000.0;
    ac.cur.heading = kPi / 2.0; // along the segment
    const double d = gf_distanceNm({52.0, 4.0}, {52.0, 4.1});
    const std::int64_t ticks = std::llround(d * 360000.0 / 300.0);
    ac.samples = {sampleAt(52.0, 4.0, 10000.0, 300.0, g_clock.load()),
                  sampleAt(52.0, 4.1, 10000.0, 300.0, g_clock.load() + ticks)};
    nextPosMain(ac);
    for (std::int64_t i = 0; i < ticks; ++i)
    {
        lf_curveStep(ac);
    }
    EXPECT_NEAR(ac.cur.longitude, 4.1, 1e-6);
    EXPECT_NEAR(ac.cur.latitude, 52.0, 1e-9);
}

// An airliner (0.6 ft a tick, 3,600 fpm, usually) climbing from 4,000 ft
// along a segment of 60 s whose samples climb at the data's rate.
struct ClimbCase
{
    const char* name;
    double dataFpm;
    double flownFpm; // what the aircraft climbs over the segment
};

class ClimbTest : public MotionTest, public ::testing::WithParamInterface<ClimbCase>
{
};

TEST_P(ClimbTest, AClimbFollowsTheDataUpToTwiceTheUsualRate)
{
    const ClimbCase& c = GetParam();
    LiveAc ac = airliner();
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.altitude = 4000.0;
    ac.aboveGround = 4000.0;
    constexpr std::int64_t kTicks = 6000;
    const double d = 250.0 * 60.0 / 3600.0; // NM at 250 kt
    ac.samples = {sampleAt(52.0, 4.0, 4000.0, 250.0, g_clock.load(), c.dataFpm),
                  sampleAt(52.0, 4.0 + d / 60.0 / std::cos(52.0 * kDegToRad), 4000.0 + c.dataFpm, 250.0,
                           g_clock.load() + kTicks, c.dataFpm)};
    nextPosMain(ac);
    for (std::int64_t i = 0; i < kTicks; ++i)
    {
        lf_curveStep(ac);
    }
    EXPECT_NEAR(ac.cur.altitude - 4000.0, c.flownFpm, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClimbTest,
                         ::testing::Values(ClimbCase{"usual", 2400.0, 2400.0},
                                           // A heavy departure's data climbing faster
                                           // than the category usually does.
                                           ClimbCase{"faster_than_usual", 4500.0, 4500.0},
                                           // A record's altitude far off: no leap.
                                           ClimbCase{"beyond_twice_the_usual", 9000.0, 7200.0}),
                         [](const ::testing::TestParamInfo<ClimbCase>& p) { return std::string(p.param.name); });

struct ConfigCase
{
    const char* name;
    double aboveGround;
    double verticalRate;
    std::uint32_t flapsBefore;
    std::uint32_t gearEvent;   // data of GEAR_SET expected, 2 = none
    std::uint32_t flapsExpect; // index after the step
};

class AirConfigTest : public MotionTest, public ::testing::WithParamInterface<ConfigCase>
{
};

TEST_P(AirConfigTest, AnAirlinerConfiguresByHeight)
{
    const ConfigCase& c = GetParam();
    LiveAc ac = airliner();
    ac.aboveGround = c.aboveGround;
    ac.cur.altitude = c.aboveGround; // level with its sample where the rate is 0
    ac.sim.lastFlapsIndex = c.flapsBefore;
    ac.motion.gearDown = 1;
    ac.sim.lastThrottleIndex = 3;
    ac.samples = {sampleAt(52.0, 4.0, c.aboveGround, 250.0, g_clock.load(), c.verticalRate)};
    lf_airConfig(ac);
    const std::vector<ClientEventCmd> events = takeEvents();
    EXPECT_EQ(ac.sim.lastFlapsIndex, c.flapsExpect);
    if (c.gearEvent != 2)
    {
        EXPECT_TRUE(sent(events, kGearSet, c.gearEvent));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AirConfigTest,
                         ::testing::Values(ConfigCase{"climbing_through_2400", 2450.0, 1500.0, 1, 0, 0},
                                           ConfigCase{"descending_below_2000_flaps1", 1900.0, -800.0, 1, 2, 2},
                                           ConfigCase{"descending_above_2000_flaps1", 2100.0, -800.0, 1, 2, 1},
                                           ConfigCase{"level_at_2200_flaps0", 2200.0, 0.0, 0, 2, 1},
                                           ConfigCase{"cruise", 30000.0, 0.0, 0, 0, 0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// An airliner flying east at 10,000 ft and 300 kt over 52 N 4 E, at its
// last sample.
LiveAc recordsEndedFlyingEast()
{
    LiveAc ac = airliner();
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.heading = kPi / 2.0;
    ac.samples = {sampleAt(52.0, 4.0, 10000.0, 300.0, g_clock.load())};
    return ac;
}

TEST_F(MotionTest, AStreamThatEndsInTheAirIsExtendedEightTimesThenTheAircraftGoes)
{
    LiveAc ac = recordsEndedFlyingEast();
    std::vector<double> speeds;
    int added = 0;
    while (lf_extendStream(ac))
    {
        ++added;
        speeds.push_back(ac.samples.back().groundSpeed);
        EXPECT_EQ(ac.samples.back().playMoment - ac.samples[ac.samples.size() - 2].playMoment, 800);
        ac.samples.pop_front();
        ASSERT_LT(added, 20);
    }
    EXPECT_EQ(added, 8);
    EXPECT_NEAR(speeds.front(), 285.0, 1e-9);
    EXPECT_NEAR(speeds.back(), 300.0 * std::pow(0.95, 8), 1e-6);
    EXPECT_GT(ac.samples.back().longitude, 4.0); // along the heading, east

    // Slowing, it never goes below the speed it lifted off at, nor below
    // its own when that was lower: slowed on to 85 kt after its climb, a
    // regional jet flew slower than its kind flies.
    const double vr = gf_rotationSpeedKt(ac.category);
    for (const double lastKt : {vr + 10.0, vr - 10.0})
    {
        ac.samples = {sampleAt(52.0, 4.0, 3000.0, lastKt, g_clock.load())};
        ac.extrapolationCount = 0;
        double slowest = lastKt;
        while (lf_extendStream(ac))
        {
            slowest = std::min(slowest, ac.samples.back().groundSpeed);
            ac.samples.pop_front();
        }
        EXPECT_DOUBLE_EQ(slowest, std::min(vr, lastKt)) << lastKt;
    }
}

// Its records ended as it flew out of the range (they are not taken beyond
// it): the made-up samples end at the range's edge, not a minute beyond.
TEST_F(MotionTest, MadeUpSamplesInTheAirEndAtTheRangesEdge)
{
    LiveAc ac = recordsEndedFlyingEast();
    g_userPos = UserAcState{};
    g_userPos.latitude = 52.0;
    g_userPos.longitude = gf_destinationPoint(LatLon{52.0, 4.0}, -kPi / 2.0, 8.8 * kFeetPerNm).lon;
    g_rangeNm.store(10.0);
    int added = 0;
    while (lf_extendStream(ac) && added < 9)
    {
        ++added;
        ac.samples.pop_front();
    }
    g_userPos = UserAcState{};
    g_rangeNm.store(40.0);
    // 8.8 NM out, 0.63 NM a made-up sample: one to 9.4 NM, the next past
    // 9.5, where it goes.
    EXPECT_EQ(added, 2);
}

// Made-up samples climb or descend on as the aircraft did, easing towards
// level (half the rate each time) and never below 1000 ft over the ground:
// held level, an airliner climbing out of the range at 2000 ft/min fell
// 250 ft below its data.
TEST_F(MotionTest, MadeUpSamplesInTheAirClimbOrDescendOnEasingToLevel)
{
    struct Case
    {
        double rateFpm;
        double aboveGroundFt;
        std::vector<double> expectedFt;
    };
    const Case cases[] = {
        {2000.0, 9636.0, {10266.7, 10400.0, 10466.7}},
        {-3000.0, 1500.0, {9600.0, 9500.0, 9500.0}},
    };
    for (const Case& c : cases)
    {
        LiveAc ac = recordsEndedFlyingEast();
        ac.samples.front().feedTime = 1.0;
        ac.cur.altitude = ac.samples.front().altitude;
        ac.verticalStep = c.rateFpm / 6000.0;
        ac.aboveGround = c.aboveGroundFt;
        std::vector<double> heights;
        while (lf_extendStream(ac) && heights.size() < c.expectedFt.size())
        {
            heights.push_back(ac.samples.back().altitude);
            ac.samples.pop_front();
        }
        ASSERT_EQ(heights.size(), c.expectedFt.size());
        for (std::size_t k = 0; k < heights.size(); ++k)
        {
            EXPECT_NEAR(heights[k], c.expectedFt[k], 0.1) << c.rateFpm << " ft/min, sample " << k;
        }
    }
}

TEST_F(MotionTest, ATaxiingAircraftWaitsThreeSecondsAtATimeUpToTheHoldingLimit)
{
    LiveAc ac = airliner();
    ac.phase = Phase::taxi;
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 10.0, g_clock.load())};
    const std::int64_t limitTicks = static_cast<std::int64_t>(MAX_HOLDING_MINUTES.current.load()) * 6000;
    std::int64_t waited = 0;
    while (lf_extendStream(ac))
    {
        const PositionSample& w = ac.samples.back();
        EXPECT_EQ(w.playMoment - ac.samples.front().playMoment, 300);
        EXPECT_EQ(w.onGround, 1);
        EXPECT_EQ(w.groundSpeed, 0.0);
        ac.samples.pop_front();
        g_clock.fetch_add(300);
        waited += 300;
        ASSERT_LE(waited, limitTicks + 6000 + 300);
    }
    EXPECT_GE(waited, limitTicks);
}

// A taxiing airliner sets off from standing along samples that roll 30 s
// at `firstKt`, then `seconds` at `kt`, and on: its speed changes by at most
// 5 kt a second, and it reaches the second sample at its moment where that
// allows.
struct RollCase
{
    const char* name;
    double firstKt;
    double kt;
    double seconds;
    bool reaches;
};

class RollTest : public MotionTest, public ::testing::WithParamInterface<RollCase>
{
};

TEST_P(RollTest, TheSpeedOnTheGroundChangesAsAnAircraftCan)
{
    const RollCase& rc = GetParam();
    LiveAc ac = airliner();
    ac.phase = Phase::taxi;
    ac.slackEarly = 0;
    ac.slackLate = 0;
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.heading = kPi / 2.0; // along the way
    const auto lonAfter = [](double nm) { return 4.0 + nm / (60.0 * std::cos(52.0 * kDegToRad)); };
    const double firstLon = lonAfter(rc.firstKt * 30.0 / 3600.0);
    const double lastLon = lonAfter(rc.firstKt * 30.0 / 3600.0 + rc.kt * rc.seconds / 3600.0);
    const std::int64_t start = g_clock.load();
    const std::int64_t end = start + 3000 + static_cast<std::int64_t>(rc.seconds * 100.0);
    const double onLon = lonAfter(rc.firstKt * 30.0 / 3600.0 + rc.kt * (rc.seconds + 20.0) / 3600.0);
    ac.samples = {sampleAt(52.0, 4.0, 0.0, rc.firstKt, start),
                  sampleAt(52.0, firstLon, 0.0, rc.firstKt, start + 3000),
                  sampleAt(52.0, lastLon, 0.0, rc.kt, end), sampleAt(52.0, onLon, 0.0, rc.kt, end + 2000)};
    double lastKt = 0.0;
    LatLon before{ac.cur.latitude, ac.cur.longitude};
    while (g_clock.load() < end)
    {
        if (ac.samples.size() >= 2 && g_clock.load() >= ac.samples.front().playMoment)
        {
            nextPosMain(ac);
        }
        lf_curveStep(ac);
        g_clock.fetch_add(1);
        if ((g_clock.load() - start) % 100 == 0)
        {
            const double kt = gf_distanceNm(before, {ac.cur.latitude, ac.cur.longitude}) * 3600.0;
            // The ramps are whole ticks long: a little over 5 kt in a second.
            EXPECT_LE(std::fabs(kt - lastKt), 5.1) << "second " << (g_clock.load() - start) / 100;
            lastKt = kt;
            before = {ac.cur.latitude, ac.cur.longitude};
        }
    }
    const double leftMetres =
        gf_distanceNm({ac.cur.latitude, ac.cur.longitude}, {52.0, lastLon}) * kMetresPerNm;
    if (rc.reaches)
    {
        EXPECT_LT(leftMetres, 2.0);
    }
    else
    {
        EXPECT_GT(leftMetres, 100.0);
    }
}

const RollCase kRollCases[] = {
    {"gains", 10.0, 20.0, 60.0, true},
    {"slows_down", 30.0, 15.0, 40.0, true},
    {"rolls_on", 20.0, 20.0, 30.0, true},
    // A take-off run whose records show it only once it is fast.
    {"falls_behind_a_run_it_cannot_make", 5.0, 75.0, 20.0, false},
};

INSTANTIATE_TEST_SUITE_P(Rolls, RollTest, ::testing::ValuesIn(kRollCases),
                         [](const ::testing::TestParamInfo<RollCase>& p)
                         { return std::string(p.param.name); });

// A landed airliner still rolls west along its runway while its samples,
// 30 s ahead, turn off it and back east: a new sample far behind the nose
// keeps the samples of the turn before it when it goes on from them the way
// the tracks say; one that doubles back on samples still rolling west is a
// glitch and drops the newest of them.
struct TurnOffCase
{
    const char* name;
    double lastTrack; // of the newest queued sample, degrees
    double track;     // of the new sample
    double bearing;   // from the newest to the new sample
    std::size_t kept; // queued samples after the new one
};

class TurnOffTest : public MotionTest, public ::testing::WithParamInterface<TurnOffCase>
{
};

TEST_P(TurnOffTest, ALandedAircraftKeepsTheSamplesOfItsTurnOff)
{
    const TurnOffCase& c = GetParam();
    LiveAc ac = airliner();
    ac.phase = Phase::rollOut;
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.heading = 270.0 * kDegToRad;
    const auto offset = [](const PositionSample& from, double bearingDeg, double metres)
    {
        PositionSample s = from;
        const double nm = metres * kNmPerMetre;
        s.latitude += nm / 60.0 * std::cos(bearingDeg * kDegToRad);
        s.longitude += nm / 60.0 * std::sin(bearingDeg * kDegToRad) / std::cos(s.latitude * kDegToRad);
        return s;
    };
    PositionSample a = sampleAt(52.0, 3.998, 0.0, 30.0, g_clock.load() + 100);
    a.track = 270.0;
    PositionSample b = offset(a, (270.0 + c.lastTrack) / 2.0, 40.0);
    b.track = c.lastTrack;
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 40.0, g_clock.load()), a, b};
    PositionSample n = offset(b, c.bearing, 60.0);
    n.track = c.track;
    n.groundSpeed = 20.0;
    EXPECT_TRUE(checkNewPosDuringLanding(ac, n));
    EXPECT_EQ(ac.samples.size(), c.kept);
}

const TurnOffCase kTurnOffCases[] = {
    {"turns_back_off_the_runway", 180.0, 100.0, 140.0, 3},
    {"doubles_back_on_samples_rolling_on", 270.0, 270.0, 90.0, 1},
};

INSTANTIATE_TEST_SUITE_P(TurnOffs, TurnOffTest, ::testing::ValuesIn(kTurnOffCases),
                         [](const ::testing::TestParamInfo<TurnOffCase>& p)
                         { return std::string(p.param.name); });

TEST_F(MotionTest, AGroundTurnFollowsTheCurveAcrossNorth)
{
    LiveAc ac = airliner();
    ac.phase = Phase::taxi;
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.heading = 330.0 * kDegToRad;
    // North-west, then north-east: the path turns right through north.
    const LatLon corner = gf_destinationPoint({52.0, 4.0}, 330.0 * kDegToRad, 600.0);
    const LatLon end = gf_destinationPoint(corner, 30.0 * kDegToRad, 600.0);
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 15.0, now), sampleAt(corner.lat, corner.lon, 0.0, 15.0, now + 500),
                  sampleAt(end.lat, end.lon, 0.0, 15.0, now + 1000)};
    nextPosMain(ac);
    ASSERT_FALSE(std::isnan(ac.motion.curve.controlEast));
    ASSERT_EQ(ac.samples.size(), 1u); // the control sample is taken out
    const std::int64_t until = ac.samples.front().playMoment;
    double previous = ac.cur.heading;
    double widest = 0.0;
    bool crossed = false;
    LatLon last{ac.cur.latitude, ac.cur.longitude};
    while (g_clock.load() < until)
    {
        lf_curveStep(ac);
        g_clock.fetch_add(1);
        const double change = std::fabs(std::remainder(ac.cur.heading - previous, 2.0 * kPi));
        widest = std::max(widest, change);
        crossed = crossed || (previous > kPi && ac.cur.heading < kPi);
        previous = ac.cur.heading;
        ASSERT_GE(ac.cur.heading, 0.0);
        ASSERT_LT(ac.cur.heading, 2.0 * kPi);
        const LatLon here{ac.cur.latitude, ac.cur.longitude};
        EXPECT_LT(gf_distanceNm(last, here) * 1852.0, 5.0);
        last = here;
    }
    EXPECT_TRUE(crossed);
    EXPECT_LE(widest, ac.turnStep + 1e-12);
    EXPECT_LT(gf_distanceNm(last, end) * 1852.0, 2.0);
    EXPECT_NEAR(std::remainder(ac.cur.heading - 30.0 * kDegToRad, 2.0 * kPi), 0.0, 5.0 * kDegToRad);
}

TEST_F(MotionTest, AGroundSegmentTooLongForTicksIsANarrowingError)
{
    LiveAc ac = airliner();
    ac.phase = Phase::taxi;
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 1e-9, g_clock.load()), sampleAt(10.0, 100.0, 0.0, 1e-9, g_clock.load())};
    ac.samples[0].trueAirspeed = 1e-9;
    ac.samples[1].trueAirspeed = 1e-9;
    EXPECT_THROW(lf_groundTiming(ac), std::overflow_error);
}

TEST_F(MotionTest, TheRollRotatesAtRotationSpeedAndClimbsOut)
{
    LiveAc ac = airliner();
    ac.phase = Phase::taxi;
    ac.aboveGround = 10.0;
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.altitude = 10.0;
    ac.cur.pitch = 0.6 * kDegToRad;
    ac.cur.heading = kPi / 2.0;
    lf_markTakeOff(ac);
    EXPECT_TRUE(ac.takeOffMark());
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 120.0, now), sampleAt(52.0, 4.02, 0.0, 150.0, now + 600),
                  sampleAt(52.0, 4.06, 1500.0, 160.0, now + 2000, 2000.0)};
    nextPosMain(ac);
    EXPECT_EQ(ac.situation(), Situation::takeOff);
    EXPECT_FALSE(ac.groundMode());
    takeEvents();
    std::int64_t gearUpAt = -1;
    std::int64_t flyingAt = -1;
    for (std::int64_t t = 1; t < 20000 && flyingAt < 0; ++t)
    {
        g_clock.fetch_add(1);
        if (ac.samples.size() >= 1 && g_clock.load() >= ac.samples.front().playMoment)
        {
            nextPosMain(ac);
        }
        lf_curveStep(ac);
        for (const ClientEventCmd& e : takeEvents())
        {
            if (e.eventId == kGearSet && e.data == 0 && gearUpAt < 0)
            {
                gearUpAt = t;
            }
            if (e.eventId == kThrottleSet && e.data == 11468)
            {
                flyingAt = t;
            }
        }
        ASSERT_GE(ac.cur.pitch, -kPi / 2.0);
    }
    EXPECT_NEAR(static_cast<double>(gearUpAt), 300.0, 2.0);
    ASSERT_GT(flyingAt, 0);
    EXPECT_EQ(ac.situation(), Situation::flying);
    EXPECT_GE(ac.aboveGround, 800.0);
    EXPECT_NEAR(ac.cur.pitch, ac.climbOutPitch, 1e-9);
}

TEST_F(MotionTest, TheFlareGoesThroughFourStagesAndNeverBelowTheWheels)
{
    LiveAc ac = airliner();
    ac.phase = Phase::approach;
    ac.aboveGround = 60.0;
    ac.cur.altitude = 60.0;
    ac.verticalStep = -0.1;
    ac.motion.targetAltitude = -1e9;
    std::vector<std::uint8_t> stages;
    for (int t = 0; t < 5000; ++t)
    {
        lf_curveStep(ac);
        if (stages.empty() || stages.back() != gf_flareStage(ac.phase))
        {
            stages.push_back(gf_flareStage(ac.phase));
        }
        ASSERT_GE(ac.cur.altitude, ac.staticCgHeight - 0.5);
    }
    EXPECT_EQ(stages, (std::vector<std::uint8_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(sent(takeEvents(), kThrottleSet, 0));
    EXPECT_NEAR(ac.cur.pitch, -4.0 * kDegToRad, 1e-6);
}

TEST_F(MotionTest, TouchdownStartsTheRollOutAsTaxi)
{
    LiveAc ac = airliner();
    ac.sim.objectId = 0; // no simulator data call without an object
    ac.phase = Phase::approach;
    ac.cur.pitch = -4.0 * kDegToRad;
    gf_onTouchdown(ac);
    EXPECT_EQ(ac.situation(), Situation::taxi);
    EXPECT_EQ(ac.previousSituation, Situation::flying);
    EXPECT_TRUE(ac.groundMode());
    EXPECT_TRUE(ac.touchdownMark());
    for (std::uint32_t i = 0; i < ac.noseLoweringTicks + 5; ++i)
    {
        lf_curveStep(ac);
    }
    EXPECT_NEAR(ac.cur.pitch, ac.staticPitch, 1e-9);
}

TEST_F(MotionTest, TheInitialPitchOfADescentIsHalfTheRateAtMostFifteenHundred)
{
    for (const auto& [rate, pitchDeg] : std::vector<std::pair<double, double>>{
             {-1000.0, -3.0 + 500.0 / 600.0 * 2.2}, {-4000.0, -3.0 + 1500.0 / 600.0 * 2.2}, {3000.0, -3.0 - 4 * 2.2}})
    {
        LiveAc ac = airliner();
        ac.samples = {sampleAt(52.0, 4.0, 5000.0, 250.0, g_clock.load(), rate),
                      sampleAt(52.0, 4.1, 5000.0, 250.0, g_clock.load() + 1000, rate)};
        lf_initialAttitude(ac);
        EXPECT_NEAR(ac.cur.pitch, pitchDeg * kDegToRad, 1e-9) << rate;
    }
}

// Low on a landing, samples that hold a height the aircraft reached and
// then come down onto the runway are stale heights: it goes on down to the
// wheels by the first sample on the ground (held level on them, it floated
// 50 ft over the runway for 15 s while its data rolled). Samples that climb
// away instead are followed. A held height a fraction of a foot below the
// aircraft (where its last descent ended) is as stale as one at its height.
TEST_F(MotionTest, ALandingLowOverTheRunwayDoesNotLevelOffOnStaleHeights)
{
    struct Case
    {
        bool landsLater;
        double heldBelowFt;
    };
    for (const Case c : {Case{true, 0.0}, Case{true, 0.25}, Case{false, 0.0}})
    {
        const bool landsLater = c.landsLater;
        LiveAc ac = airliner();
        ac.phase = Phase::approach;
        ac.cur.latitude = 52.0;
        ac.cur.longitude = 4.0;
        ac.cur.heading = kPi / 2.0;
        ac.aboveGround = 50.0 + ac.staticCgHeight;
        ac.cur.altitude = ac.aboveGround;
        const std::int64_t now = g_clock.load();
        const double level = ac.cur.altitude - c.heldBelowFt;
        ac.samples = {sampleAt(52.0, 4.0, ac.cur.altitude, 130.0, now, -600.0),
                      sampleAt(52.0, 4.002, level, 125.0, now + 200, -600.0),
                      sampleAt(52.0, 4.004, level, 120.0, now + 400, -600.0),
                      sampleAt(52.0, 4.006, landsLater ? 0.0 : level + 300.0, 115.0, now + 600, -600.0)};
        nextPosMain(ac);
        if (landsLater)
        {
            EXPECT_LE(ac.verticalStep * 600.0, -50.0) << c.heldBelowFt;
        }
        else
        {
            EXPECT_GE(ac.verticalStep, 0.0);
        }
    }
}

// A take-off roll reported 10 s apart at 50 and 100 kt: samples every
// 10 kt join the two at an even acceleration (met record by record, the
// roll leapt from 22 to 38 m/s in a second); records whose way is not what
// their speeds cover are left alone.
TEST_F(MotionTest, ATakeOffRollsRecordsFarApartInSpeedAreJoinedAtAnEvenAcceleration)
{
    for (const double wayShare : {1.0, 0.6})
    {
        LiveAc ac = airliner();
        ac.phase = Phase::takeOffRoll;
        ac.departing = 1;
        const std::int64_t now = g_clock.load();
        const double nm = 75.0 * 10.0 / 3600.0 * wayShare;
        const LatLon to = gf_destinationPoint({50.0, 8.5}, kPi / 2.0, nm * kFeetPerNm);
        ac.samples = {sampleAt(50.0, 8.5, 0.0, 50.0, now), sampleAt(to.lat, to.lon, 0.0, 100.0, now + 1000)};
        gf_evenRollSpeeds(ac);
        if (wayShare != 1.0)
        {
            EXPECT_EQ(ac.samples.size(), 2u);
            continue;
        }
        ASSERT_EQ(ac.samples.size(), 6u);
        for (std::size_t k = 1; k + 1 < ac.samples.size(); ++k)
        {
            const PositionSample& s = ac.samples[k];
            const double kt = 50.0 + 10.0 * static_cast<double>(k);
            EXPECT_DOUBLE_EQ(s.groundSpeed, kt);
            EXPECT_EQ(s.playMoment, now + 200 * static_cast<std::int64_t>(k));
            // At an even acceleration the way grows with the square of the speed.
            EXPECT_NEAR(gf_distanceNm({50.0, 8.5}, gf_at(s)), nm * (kt * kt - 2500.0) / 7500.0, 1e-6);
        }
    }
}

// A record of standing, then one 750 m on at 75 kt 20 s later (the way
// twice what the speeds cover): the roll gains speed at the speeds' rate
// from where it stood, marked as a take-off or not, and reaches the record
// later and faster (met at the pace of the positions, a created aircraft
// leapt off at 75 kt and rotated at once). One whose way the speeds could
// only cover beyond the rotation speed is left alone.
TEST_F(MotionTest, ATakeOffRollFromAStandingRecordGainsSpeedAsItsSpeedsDo)
{
    for (const double metres : {750.0, 3000.0})
    {
        LiveAc ac = airliner();
        const std::int64_t now = g_clock.load();
        const LatLon to = gf_destinationPoint({50.0, 8.5}, kPi / 2.0, metres / kMetresPerNm * kFeetPerNm);
        ac.samples = {sampleAt(50.0, 8.5, 0.0, 0.0, now), sampleAt(to.lat, to.lon, 0.0, 75.0, now + 2000)};
        ac.samples[0].onGround = 1;
        ac.samples[0].feedTime = 1000.0;
        ac.samples[1].feedTime = 1020.0;
        gf_evenRollSpeeds(ac);
        if (metres > 1000.0)
        {
            EXPECT_EQ(ac.samples.size(), 2u);
            continue;
        }
        // 3.75 kt a second: 750 m in 27.9 s, at 105 kt.
        const double reaches = std::sqrt(2.0 * 75.0 / 20.0 * 3600.0 * metres / kMetresPerNm);
        ASSERT_EQ(ac.samples.size(), 11u);
        const PositionSample& record = ac.samples.back();
        EXPECT_NEAR(record.groundSpeed, reaches, 1e-6);
        EXPECT_NEAR(static_cast<double>(record.playMoment - now), reaches / 75.0 * 2000.0, 1.0);
        for (std::size_t k = 1; k + 1 < ac.samples.size(); ++k)
        {
            const PositionSample& s = ac.samples[k];
            EXPECT_DOUBLE_EQ(s.groundSpeed, 10.0 * static_cast<double>(k));
            EXPECT_NEAR(static_cast<double>(s.playMoment - now), s.groundSpeed / 75.0 * 2000.0, 1.0);
            EXPECT_LT(s.playMoment, ac.samples[k + 1].playMoment);
        }
    }
}

// Lifted off at 140 kt, towards a sample whose way over its 20 s asks for
// 190 kt: it gains speed evenly from 140 kt, at most 8 kt a second, then
// holds it, and covers the way in the segment's time (flown at the mean,
// it leapt from 140 to 190 kt as its wheels left the ground).
TEST_F(MotionTest, ClimbingOutItGainsSpeedOnFromTheSpeedItLiftedOffAt)
{
    LiveAc ac = airliner();
    ac.phase = Phase::climbOut;
    ac.cur.latitude = 50.0;
    ac.cur.longitude = 8.5;
    ac.motion.rollKt = 140.0;
    const std::int64_t now = g_clock.load();
    const LatLon to = gf_destinationPoint({50.0, 8.5}, kPi / 2.0, 190.0 * 20.0 / 3600.0 * kFeetPerNm);
    ac.samples = {sampleAt(50.0, 8.5, 400.0, 140.0, now), sampleAt(to.lat, to.lon, 1500.0, 180.0, now + 2000)};
    gf_planRoll(ac, 2000);
    double covered = 0.0;
    double before = 140.0;
    for (int k = 0; k < 2000; ++k)
    {
        covered += gf_rollFactor(ac) / 2000.0;
        EXPECT_LE(ac.motion.rollKt - before, 8.1 / 100.0) << k;
        EXPECT_GE(ac.motion.rollKt, before) << k;
        before = ac.motion.rollKt;
        g_clock.fetch_add(1);
    }
    EXPECT_NEAR(covered, 1.0, 1e-3);
}

TEST_F(MotionTest, ADescentNearTheParkAirportConfiguresForLandingAndFlares)
{
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport.icao = IcaoCode("EHAM");
        g_parkAirport.latitude = 52.0;
        g_parkAirport.longitude = 4.1;
    }
    LiveAc ac = airliner();
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.altitude = 1500.0;
    ac.aboveGround = 1500.0;
    ac.cur.heading = kPi / 2.0;
    ac.sim.lastFlapsIndex = 2;
    const std::int64_t now = g_clock.load();
    // 3 NM at 150 kt, 1500 ft down: about 1250 ft/min.
    for (int k = 0; k <= 12; ++k)
    {
        const double alt = std::max(0.0, 1500.0 - 125.0 * k);
        ac.samples.push_back(sampleAt(52.0, 4.0 + 0.004 * k, alt, 150.0, now + 600 * k, -1250.0));
    }
    std::vector<ClientEventCmd> events;
    std::uint8_t stage = 0;
    for (int t = 0; t < 9000 && !ac.groundMode(); ++t)
    {
        if (!ac.samples.empty() && g_clock.load() >= ac.samples.front().playMoment)
        {
            nextPosMain(ac);
        }
        lf_curveStep(ac);
        g_clock.fetch_add(1);
        ASSERT_GE(ac.cur.altitude, ac.staticCgHeight - 0.5);
        stage = std::max(stage, gf_flareStage(ac.phase));
        if (ac.aboveGround <= ac.staticCgHeight + 0.01 && gf_flareStage(ac.phase) == 4)
        {
            gf_onTouchdown(ac); // the simulator reports the ground
        }
        for (const ClientEventCmd& e : takeEvents())
        {
            events.push_back(e);
        }
    }
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport = Airport{};
    }
    EXPECT_TRUE(sent(events, kFlapsSet, 16383));
    EXPECT_TRUE(sent(events, kGearSet, 1));
    EXPECT_TRUE(sent(events, kThrottleSet, 4914));
    EXPECT_TRUE(sent(events, kThrottleSet, 0));
    EXPECT_TRUE(sent(events, kSpoilersSet, 16383));
    EXPECT_EQ(stage, 4);
    EXPECT_TRUE(ac.groundMode());
    EXPECT_EQ(ac.situation(), Situation::taxi);
}

// The heading arithmetic skips the library call where it would change
// nothing: bit for bit what fmod and remainder give, at the edges too.
TEST(HeadingArithmetic, EqualsTheLibraryCallsBitForBit)
{
    const auto wrapped = [](double heading)
    {
        double h = std::fmod(heading, kTwoPi);
        if (h < 0.0)
            h += kTwoPi;
        if (h >= kTwoPi - 1e-12)
            h = 0.0;
        return h;
    };
    const double half = kTwoPi * 0.5;
    const double top = kTwoPi - 1e-12;
    std::vector<double> values{0.0,
                               -0.0,
                               half,
                               -half,
                               std::nextafter(half, 0.0),
                               std::nextafter(half, 4.0),
                               std::nextafter(-half, 0.0),
                               std::nextafter(-half, -4.0),
                               top,
                               std::nextafter(top, 0.0),
                               kTwoPi,
                               std::nextafter(kTwoPi, 0.0),
                               -kTwoPi,
                               3.0 * kTwoPi + 0.5,
                               -1e-300,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> wide(-3.0 * kTwoPi, 3.0 * kTwoPi);
    for (int i = 0; i < 20000; ++i)
        values.push_back(wide(engine));
    for (const double v : values)
    {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(gf_wrap(v)), std::bit_cast<std::uint64_t>(wrapped(v))) << v;
        for (const double from : {0.0, 1.0, -2.5, 6.0})
        {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(gf_turn(from, v + from)),
                      std::bit_cast<std::uint64_t>(std::remainder((v + from) - from, kTwoPi)))
                << from << " " << v;
        }
    }
}

} // namespace
} // namespace ovr::test

// Motion a pilot would believe, aircraft by aircraft on g_clock with the
// simulator's ground reports fed back: landings that flare down to the
// runway, airborne aircraft that are not held on the ground, descents that
// lose the altitude the samples ask for, landings that never turn back,
// configuration and pitch in the air, timing from the samples' own times,
// turns rolled on the ground and the small ends of an aircraft's life.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/geometry.h"
#include "core/loop_clock.h"
#include "simlink/object_events.h"
#include "simlink/sim_ids.h"
#include "traffic/adding_stack.h"
#include "traffic/ground_samples.h"
#include "traffic/ground_stand.h"
#include "traffic/ground_turns.h"
#include "traffic/live_intake.h"
#include "traffic/live_life.h"
#include "traffic/live_spawn.h"
#include "traffic/motion_air.h"
#include "traffic/motion_common.h"
#include "traffic/motion_config.h"
#include "traffic/motion_model.h"
#include "traffic/object_activation.h"
#include "flight_fixture.h"

namespace ovr::test
{
namespace
{

TEST_F(FlightTest, GroundReportsDuringTheFlareNeitherDropTheAircraftNorHoldItsTouchdown)
{
    LiveAc ac = flyingEast(10.0 + 45.0); // the airliner's CG height and 45 ft
    ac.phase = Phase::approach;
    ac.sim.lastFlapsIndex = 3;
    ac.motion.gearDown = 1;
    ac.cur.pitch = -2.0 * kDegToRad;
    const std::int64_t now = g_clock.load();
    const LatLon runway = ahead(0.8);
    ac.samples = {sampleAt(52.0, 4.0, ac.cur.altitude, 140.0, now),
                  sampleAt(runway.lat, runway.lon, 0.0, 140.0, now + 2000)};
    g_liveAircraft = {ac};
    double worstDrop = 0.0;
    std::int64_t down = -1;
    std::int64_t touchdown = -1;
    for (std::int64_t t = 0; t < 4000 && touchdown < 0; ++t)
    {
        const double before = g_liveAircraft.front().cur.altitude;
        pass();
        const LiveAc& a = g_liveAircraft.front();
        if (!a.touchdownMark())
        {
            worstDrop = std::max(worstDrop, before - a.cur.altitude);
        }
        if (down < 0 && a.cur.altitude <= kGroundFt + a.staticCgHeight + 1.0)
        {
            down = t;
        }
        if (a.touchdownMark())
        {
            touchdown = t;
        }
    }
    EXPECT_LE(worstDrop, 0.5);
    ASSERT_GE(touchdown, 0);
    EXPECT_LE(touchdown - down, 1); // the report of the wheels is the touchdown
}

struct GroundReportCase
{
    const char* name;
    double startAboveFt;  // above the ground
    bool startHeld;       // in ground mode already
    double lastAboveFt;   // the newest sample, above the ground
    bool lastAirborne;
    bool heldAtEnd;
};

class GroundReportTest : public FlightTest, public ::testing::WithParamInterface<GroundReportCase>
{
};

TEST_P(GroundReportTest, AnAircraftIsHeldOnTheGroundOnlyWhenItsSamplesComeDown)
{
    const GroundReportCase& c = GetParam();
    {
        // Far from the park airport: no landing configuration.
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport = Airport{};
    }
    LiveAc ac = flyingEast(c.startAboveFt);
    ac.phase = c.startHeld ? Phase::heldOnGround : Phase::air;
    ac.aboveGround = c.startAboveFt; // the simulator's last report
    const std::int64_t now = g_clock.load();
    const LatLon mid = ahead(1.0);
    const LatLon end = ahead(2.0);
    const double midAbove = (c.startAboveFt + c.lastAboveFt) / 2.0;
    ac.samples = {sampleAt(52.0, 4.0, kGroundFt + c.startAboveFt, 160.0, now),
                  sampleAt(mid.lat, mid.lon, kGroundFt + midAbove, 160.0, now + 2250),
                  sampleAt(end.lat, end.lon, c.lastAirborne ? kGroundFt + c.lastAboveFt : 0.0, 160.0, now + 4500)};
    ac.samples[1].airborne = midAbove > 50.0 ? 1 : 0;
    ac.samples[2].airborne = c.lastAirborne ? 1 : 0;
    g_liveAircraft = {ac};
    for (int t = 0; t < 4500; ++t)
    {
        pass();
    }
    const LiveAc& a = g_liveAircraft.front();
    EXPECT_EQ(a.groundMode(), c.heldAtEnd);
    if (!c.heldAtEnd)
    {
        EXPECT_GT(a.cur.altitude, kGroundFt + 500.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroundReportTest,
    ::testing::Values(GroundReportCase{"lift_off_sample_below_the_field", -5.0, false, 2500.0, true, false},
                      GroundReportCase{"held_while_its_samples_climb_away", 10.0, true, 2500.0, true, false},
                      GroundReportCase{"landing_away_from_the_park_airport", 300.0, false, 0.0, false, true}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(FlightTest, AnApproachWithoutVerticalRateLosesItsAltitudeAndConfiguresForLanding)
{
    LiveAc ac = flyingEast(1500.0);
    ac.sim.lastFlapsIndex = 2;
    ac.motion.gearDown = 0;
    const std::int64_t now = g_clock.load();
    // 150 kt, a sample every 20 s, 330 ft lower each: about 1000 ft/min.
    for (int k = 0; k <= 4; ++k)
    {
        const LatLon p = ahead(0.8333 * k);
        ac.samples.push_back(sampleAt(p.lat, p.lon, kGroundFt + 1500.0 - 330.0 * k, 150.0, now + 2000 * k, 0.0));
    }
    const std::vector<PositionSample> wanted(ac.samples.begin(), ac.samples.end());
    g_liveAircraft = {ac};
    std::vector<ClientEventCmd> events;
    double worst = 0.0;
    for (std::int64_t t = 1; t <= 8000; ++t)
    {
        pass();
        if (t % 2000 == 0)
        {
            const double want = wanted[static_cast<std::size_t>(t / 2000)].altitude;
            worst = std::max(worst, std::fabs(g_liveAircraft.front().cur.altitude - want));
        }
        for (const ClientEventCmd& e : takeEvents())
        {
            events.push_back(e);
        }
    }
    EXPECT_LE(worst, 60.0);
    EXPECT_TRUE(sent(events, kFlapsSet, 16383));
    EXPECT_TRUE(sent(events, kGearSet, 1));
    EXPECT_TRUE(g_liveAircraft.front().landingMark());
}

struct LandingSampleCase
{
    const char* name;
    std::vector<double> aheadNm;  // the samples in the stream, east of the aircraft
    double fromNewestDeg;         // bearing of the new sample from the newest one
    double distanceNm;            // and its distance from it
    double speedKt;
    bool taken;
    std::size_t size;             // samples afterwards
};

class LandingSampleTest : public FlightTest, public ::testing::WithParamInterface<LandingSampleCase>
{
};

TEST_P(LandingSampleTest, ALandingSampleThatTurnsBackIsRefusedOrRestartsTheStream)
{
    const LandingSampleCase& c = GetParam();
    LiveAc ac = flyingEast(1000.0);
    ac.phase = Phase::approach;
    const std::int64_t now = g_clock.load();
    for (std::size_t k = 0; k < c.aheadNm.size(); ++k)
    {
        const LatLon p = ahead(c.aheadNm[k]);
        ac.samples.push_back(sampleAt(p.lat, p.lon, ac.cur.altitude, 140.0, now + 500 * static_cast<std::int64_t>(k + 1)));
    }
    const LatLon from{ac.samples.back().latitude, ac.samples.back().longitude};
    const LatLon to = gf_destinationPoint(from, c.fromNewestDeg * kDegToRad, c.distanceNm * kFeetPerNm);
    PositionSample s = sampleAt(to.lat, to.lon, ac.cur.altitude, c.speedKt, now + 3000);
    const PositionSample frontBefore = ac.samples.front();
    decodeExisting(ac, s);
    ASSERT_EQ(ac.samples.size(), c.size);
    if (c.taken)
    {
        EXPECT_NEAR(ac.samples.back().latitude, to.lat, 1e-9);
        EXPECT_LE(ac.samples.back().groundSpeed, 140.0);
    }
    if (c.aheadNm.size() == 1 && c.taken)
    {
        // The stream starts again where the aircraft is, at once.
        EXPECT_NEAR(ac.samples.front().longitude, ac.cur.longitude, 1e-12);
        EXPECT_EQ(ac.samples.front().playMoment, g_clock.load() + 1);
    }
    else if (!c.taken)
    {
        EXPECT_NEAR(ac.samples.front().longitude, frontBefore.longitude, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LandingSampleTest,
    ::testing::Values(LandingSampleCase{"turned_120_is_refused", {1.0}, 210.0, 0.3, 140.0, false, 1},
                      LandingSampleCase{"turned_160_restarts_where_it_is", {1.0}, 250.0, 0.5, 140.0, true, 2},
                      LandingSampleCase{"on_course_faster_is_capped", {0.5, 1.0}, 90.0, 0.5, 180.0, true, 3},
                      LandingSampleCase{"behind_the_aircraft_is_refused", {0.5, 1.0}, 270.0, 1.8, 140.0, false, 2}),
    [](const auto& i) { return std::string(i.param.name); });

struct SpawnConfigCase
{
    const char* name;
    double aboveGroundFt;
    double verticalRate;
    std::uint32_t gearEvent; // data of GEAR_SET expected, 2 = none
    std::uint32_t flaps;     // index afterwards
};

class SpawnConfigTest : public FlightTest, public ::testing::WithParamInterface<SpawnConfigCase>
{
};

TEST_P(SpawnConfigTest, AnAircraftCreatedInTheAirSendsTheConfigurationItWants)
{
    const SpawnConfigCase& c = GetParam();
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport = Airport{};
    }
    LiveAc ac = flyingEast(c.aboveGroundFt); // flaps and gear as the simulator created it
    ac.samples = {sampleAt(52.0, 4.0, ac.cur.altitude, 250.0, g_clock.load(), c.verticalRate)};
    lf_airConfig(ac);
    const std::vector<ClientEventCmd> events = takeEvents();
    EXPECT_EQ(ac.sim.lastFlapsIndex, c.flaps);
    if (c.gearEvent != 2)
    {
        EXPECT_TRUE(sent(events, kGearSet, c.gearEvent));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpawnConfigTest,
                         ::testing::Values(SpawnConfigCase{"cruise", 41000.0, 0.0, 0, 0},
                                           SpawnConfigCase{"descending_low", 1800.0, -800.0, 2, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FlightTest, ThePitchEasesFromTheClimbOutToTheAttitudeOfLevelFlight)
{
    LiveAc ac = flyingEast(5000.0);
    ac.cur.pitch = ac.climbOutPitch;
    const std::int64_t now = g_clock.load();
    const LatLon end = ahead(1.5);
    ac.samples = {sampleAt(52.0, 4.0, ac.cur.altitude, 250.0, now),
                  sampleAt(end.lat, end.lon, ac.cur.altitude, 250.0, now + 2160)};
    g_liveAircraft = {ac};
    for (int t = 0; t < 2000; ++t)
    {
        pass();
    }
    EXPECT_NEAR(g_liveAircraft.front().cur.pitch, gf_pitchForRate(0.0), 0.5 * kDegToRad);
}

struct TimingCase
{
    const char* name;
    double frontKt;
    double nextKt;
    double airspeedKt; // the decoder's, on both
    double metres;
    std::int64_t ticks; // between the samples' own times
};

class SegmentTimingTest : public MotionTest, public ::testing::WithParamInterface<TimingCase>
{
};

TEST_P(SegmentTimingTest, ASegmentIsTimedFromTheSamplesWhenTheirSpeedsSayNothingOrDisagree)
{
    const TimingCase& c = GetParam();
    LiveAc ac = airliner();
    const LatLon to = gf_destinationPoint({52.0, 4.0}, kPi / 2.0, c.metres / 1852.0 * kFeetPerNm);
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, c.frontKt, now), sampleAt(to.lat, to.lon, 0.0, c.nextKt, now + c.ticks)};
    ac.samples[0].trueAirspeed = c.airspeedKt;
    ac.samples[1].trueAirspeed = c.airspeedKt;
    const double implied = c.metres / 1852.0 * 360000.0 / static_cast<double>(c.ticks);
    EXPECT_NEAR(lf_segmentSpeed(ac), implied, implied * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Cases, SegmentTimingTest,
                         ::testing::Values(TimingCase{"roll_from_standstill", 0.0, 40.0, 180.0, 200.0, 2000},
                                           TimingCase{"reported_twice_too_fast", 150.0, 150.0, 0.0, 1000.0, 2000},
                                           // 240 kt over the ground against a reported 200 kt: flown at the
                                           // reported speed, each such segment would end 3 s late.
                                           TimingCase{"reported_a_sixth_too_slow", 200.0, 200.0, 0.0, 2469.3, 2000}),
                         [](const auto& i) { return std::string(i.param.name); });

struct OwnTimesCase
{
    const char* name;
    double reportedKt;
    double ownKt;       // distance over the samples' data times
    double feedSeconds; // between the data times
    double lateSeconds; // behind the next sample's play moment
    double expectedKt;
};

class OwnTimesTest : public MotionTest, public ::testing::WithParamInterface<OwnTimesCase>
{
  protected:
    // An airliner between two samples as the case has them, from one
    // altitude to the other.
    static LiveAc caseAircraft(const OwnTimesCase& c, double fromFt, double toFt)
    {
        LiveAc ac = airliner();
        const double nm = c.ownKt * c.feedSeconds / 3600.0;
        const LatLon to = gf_destinationPoint({50.0, 8.5}, kPi / 2.0, nm * kFeetPerNm);
        const std::int64_t now = g_clock.load();
        const auto due = static_cast<std::int64_t>((c.feedSeconds - c.lateSeconds) * 100.0);
        ac.samples = {sampleAt(50.0, 8.5, fromFt, c.reportedKt, now),
                      sampleAt(to.lat, to.lon, toFt, c.reportedKt, now + due)};
        ac.samples[0].feedTime = 1.8e9;
        ac.samples[1].feedTime = 1.8e9 + c.feedSeconds;
        return ac;
    }
};

TEST_P(OwnTimesTest, ASegmentIsTimedFromTheDataTimesWhenTheReportedSpeedDisagrees)
{
    const OwnTimesCase& c = GetParam();
    EXPECT_NEAR(lf_segmentSpeed(caseAircraft(c, 5000.0, 6000.0)), c.expectedKt, c.expectedKt * 0.01);
}

// A departure reporting 170 kt whose positions, 20 s apart, lie 259 kt apart:
// flown at the reported speed (and a quarter more to catch up) it fell
// further behind with every segment.
INSTANTIATE_TEST_SUITE_P(Cases, OwnTimesTest,
                         ::testing::Values(OwnTimesCase{"on_time", 170.0, 259.0, 20.0, 0.0, 259.0},
                                           OwnTimesCase{"a_little_late", 170.0, 259.0, 20.0, 4.0, 323.75},
                                           OwnTimesCase{"far_behind", 170.0, 259.0, 20.0, 10.0, 323.75},
                                           // Catching up stops at 600 kt over the ground.
                                           OwnTimesCase{"fast_cruiser_behind", 400.0, 520.0, 20.0, 10.0, 600.0},
                                           // The samples fly faster than that themselves.
                                           OwnTimesCase{"faster_than_the_cap", 480.0, 650.0, 20.0, 10.0, 650.0},
                                           // Two positions a few seconds apart: their whole-second
                                           // times say too little, the reported speed is flown.
                                           OwnTimesCase{"short_span", 170.0, 259.0, 4.0, 0.0, 212.5}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MotionTest, FromOneSegmentToTheNextTheSpeedChangesAsAnAircraftsCan)
{
    LiveAc ac = airliner();
    ac.motion.segmentSpeedKt = 400.0;
    ac.motion.segmentEnd = g_clock.load();
    // A nautical mile at 400 kt takes 9 s: 45 kt at 5 kt a second.
    EXPECT_NEAR(gf_steadySpeed(ac, 500.0, 1.0), 445.0, 0.01);
    EXPECT_NEAR(gf_steadySpeed(ac, 300.0, 1.0), 355.0, 0.01);
    EXPECT_DOUBLE_EQ(gf_steadySpeed(ac, 420.0, 1.0), 420.0);
    // A segment that ended a while ago says nothing about the speed now.
    ac.motion.segmentEnd = g_clock.load() - 1000;
    EXPECT_DOUBLE_EQ(gf_steadySpeed(ac, 500.0, 1.0), 500.0);
}

class CruiseSpeedTest : public OwnTimesTest
{
};

TEST_P(CruiseSpeedTest, InCruiseALeadOrLagOnThePlayMomentsIsMadeUpSlowly)
{
    const OwnTimesCase& c = GetParam();
    EXPECT_NEAR(gf_easedSpeed(caseAircraft(c, 35000.0, 35000.0)), c.expectedKt, c.expectedKt * 0.01);
}

// A second or two of jitter on the play moments is made up over 45 s, not
// within the segment: met at once it had a cruising airliner surge between
// 200 and 600 kt.
INSTANTIATE_TEST_SUITE_P(Cases, CruiseSpeedTest,
                         ::testing::Values(OwnTimesCase{"on_time", 450.0, 450.0, 20.0, 0.0, 450.0},
                                           OwnTimesCase{"two_seconds_late", 450.0, 450.0, 20.0, 2.0, 470.93},
                                           OwnTimesCase{"five_seconds_early", 450.0, 450.0, 20.0, -5.0, 405.0},
                                           OwnTimesCase{"far_behind", 450.0, 450.0, 20.0, 30.0, 562.5},
                                           OwnTimesCase{"far_ahead", 450.0, 450.0, 20.0, -40.0, 337.5},
                                           // Catching up stops at 600 kt over the ground.
                                           OwnTimesCase{"fast_cruiser_behind", 520.0, 520.0, 20.0, 30.0, 600.0},
                                           // Data times too close to tell: the reported speed is the
                                           // aircraft's own, half a second behind at it.
                                           OwnTimesCase{"short_span", 400.0, 450.0, 4.0, 0.0, 404.49}),
                         [](const auto& i) { return std::string(i.param.name); });

// A take-off roll reported every 2 s at 100 kt, its next record 8 s behind:
// rolling, the whole lag is made up over 45 s (held to the 2-s segment it
// stayed 6 s behind its data up to the rotation); in the air only the
// segment's worth counts.
TEST_F(CruiseSpeedTest, RollingALagOfSeveralRecordsIsMadeUpInFull)
{
    const OwnTimesCase late{"late", 100.0, 100.0, 2.0, 8.0, 0.0};
    LiveAc rolling = caseAircraft(late, 0.0, 0.0);
    rolling.phase = Phase::takeOffRoll;
    EXPECT_NEAR(gf_easedSpeed(rolling), 100.0 * 45.0 / 37.0, 0.1);
    const OwnTimesCase onTime{"on_time", 100.0, 100.0, 2.0, 0.0, 0.0};
    LiveAc due = caseAircraft(onTime, 0.0, 0.0);
    due.phase = Phase::takeOffRoll;
    EXPECT_NEAR(gf_easedSpeed(due), 100.0, 0.1);
    LiveAc flying = caseAircraft(late, 3000.0, 3000.0);
    EXPECT_NEAR(gf_easedSpeed(flying), 100.0 * 45.0 / 43.25, 0.1);
}

TEST_F(MotionTest, ATaxiTurnIsRolledWithTheNoseAlongTheWayOfTravel)
{
    LiveAc ac = airliner();
    ac.phase = Phase::taxi;
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.heading = 0.0;
    // The next sample lies 250 m away to the east: a right turn of 90 degrees.
    const LatLon to = gf_destinationPoint({52.0, 4.0}, kPi / 2.0, 250.0 / 1852.0 * kFeetPerNm);
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 15.0, now), sampleAt(to.lat, to.lon, 0.0, 15.0, now + 3240)};
    nextPosMain(ac);
    const std::int64_t until = ac.samples.front().playMoment;
    int moving = 0;
    int crabbing = 0;
    LatLon last{ac.cur.latitude, ac.cur.longitude};
    while (g_clock.load() < until)
    {
        lf_curveStep(ac);
        g_clock.fetch_add(1);
        const LatLon here{ac.cur.latitude, ac.cur.longitude};
        if (gf_distanceNm(last, here) * 1852.0 > 0.01)
        {
            ++moving;
            const double travel = gf_bearing(last, here);
            if (std::fabs(std::remainder(ac.cur.heading - travel, 2.0 * kPi)) > 30.0 * kDegToRad)
            {
                ++crabbing;
            }
        }
        last = here;
    }
    ASSERT_GT(moving, 1000);
    EXPECT_LE(crabbing, moving / 100);
    EXPECT_LT(gf_distanceNm(last, to) * 1852.0, 3.0);
}

// What a ground roll looked like, second by second as the flight check
// sees it (tools/trace-plot/flight_check.h).
struct GroundRoll
{
    int moving = 0;   // seconds faster than 3 kt
    int crabbing = 0; // of those, with the nose more than 30 degrees off the way
    double widestTurnDeg = 0.0; // the largest heading change in one second
    int rolling = 0;            // seconds faster than 1 m/s
    int leading = 0;            // of those, with the nose within a right angle of the way
    int swinging = 0;           // moving seconds whose nose swings from side to side
    std::vector<LatLon> path;   // where it was on every pass
    std::vector<double> noses;  // and where its nose pointed
};

// Over five seconds either side, the nose turns more than 40 degrees more
// than it ends up turned.
int swingingSeconds(const std::vector<double>& turnsDeg, const std::vector<bool>& moving)
{
    int swinging = 0;
    for (std::size_t i = 5; i + 5 < turnsDeg.size(); ++i)
    {
        double total = 0.0;
        double net = 0.0;
        bool all = true;
        for (std::size_t k = i - 5; k <= i + 5; ++k)
        {
            all = all && moving[k];
            total += std::fabs(turnsDeg[k]);
            net += turnsDeg[k];
        }
        swinging += all && total - std::fabs(net) > 40.0 ? 1 : 0;
    }
    return swinging;
}

// Flies a taxiing aircraft through its samples pass by pass until half a
// minute after the last sample's play moment, or until it has parked.
GroundRoll rollOut(LiveAc& ac)
{
    // Late samples are played up to half a minute late.
    const std::int64_t until = ac.samples.back().playMoment + 3000;
    const std::int64_t latest = until + 30000;
    GroundRoll r;
    LatLon last{ac.cur.latitude, ac.cur.longitude};
    double lastHeading = ac.cur.heading;
    std::vector<double> turns;
    std::vector<bool> moved;
    while ((ac.situation() == Situation::parking && g_clock.load() < latest) || g_clock.load() < until)
    {
        g_clock.fetch_add(1);
        motionTick(ac);
        r.path.push_back({ac.cur.latitude, ac.cur.longitude});
        r.noses.push_back(ac.cur.heading);
        if (g_clock.load() % 100 != 0)
        {
            continue;
        }
        const LatLon here{ac.cur.latitude, ac.cur.longitude};
        const double turn = std::remainder(ac.cur.heading - lastHeading, 2.0 * kPi) * kRadToDeg;
        r.widestTurnDeg = std::max(r.widestTurnDeg, std::fabs(turn));
        const double metres = gf_distanceNm(last, here) * 1852.0;
        turns.push_back(turn);
        moved.push_back(metres > 1.0);
        if (metres > 1.0)
        {
            ++r.rolling;
            const double off = std::fabs(std::remainder(ac.cur.heading - gf_bearing(last, here), 2.0 * kPi));
            r.leading += off < kPi / 2.0 ? 1 : 0;
        }
        if (metres > 3.0 * 0.5144)
        {
            ++r.moving;
            const double off = std::fabs(std::remainder(ac.cur.heading - gf_bearing(last, here), 2.0 * kPi));
            r.crabbing += off > 30.0 * kDegToRad ? 1 : 0;
        }
        last = here;
        lastHeading = ac.cur.heading;
    }
    r.swinging = swingingSeconds(turns, moved);
    return r;
}

// A point metres north and east of 52N 4E.
LatLon metresFrom(double north, double east)
{
    return LatLon{52.0 + north / kMetresPerDegreeLat, 4.0 + east / (kMetresPerDegreeLat * std::cos(52.0 * kDegToRad))};
}

// An airliner taxiing at 52N 4E with its nose on the heading (radians).
LiveAc taxiingAt(double nose)
{
    LiveAc ac = airliner();
    ac.phase = Phase::taxi;
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.heading = nose;
    return ac;
}

struct TaxiCase
{
    const char* name;
    double noseDeg;
    // Samples, metres north and east of the start, each `seconds` after the
    // one before, at the ground speed.
    std::vector<std::array<double, 2>> way;
    double seconds;
    double knots;
};

class TaxiTest : public MotionTest, public ::testing::WithParamInterface<TaxiCase>
{
};

TEST_P(TaxiTest, TheNoseFollowsTheWayOfTravel)
{
    const TaxiCase& c = GetParam();
    LiveAc ac = taxiingAt(c.noseDeg * kDegToRad);
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, c.knots, now)};
    std::int64_t play = now;
    for (const auto& [north, east] : c.way)
    {
        play += static_cast<std::int64_t>(c.seconds * 100.0);
        const LatLon p = metresFrom(north, east);
        ac.samples.push_back(sampleAt(p.lat, p.lon, 0.0, c.knots, play));
    }
    const GroundRoll r = rollOut(ac);
    ASSERT_GT(r.moving, 10);
    EXPECT_LE(r.crabbing, r.moving / 100) << r.crabbing << " of " << r.moving << " s";
    const LatLon end = metresFrom(c.way.back()[0], c.way.back()[1]);
    EXPECT_LT(gf_distanceNm({ac.cur.latitude, ac.cur.longitude}, end) * 1852.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TaxiTest,
    ::testing::Values(
        // Standing across the taxiway after a hold, then off along it: the
        // corner's curve must leave along the nose, not towards the corner.
        TaxiCase{"off_a_hold_nose_across", 90.0, {{60.0, 0.0}, {120.0, 40.0}, {180.0, 80.0}, {240.0, 120.0}}, 8.0, 15.0},
        // Lined up crooked, then a roll that speeds up along the runway as
        // an airliner can.
        TaxiCase{"crooked_line_up", 160.0, {{-30.0, -80.0}, {-90.0, -250.0}, {-200.0, -560.0}, {-400.0, -1100.0}},
                 12.0, 40.0},
        // A zig-zag of tight corners on the taxiways.
        TaxiCase{"tight_corners", 0.0, {{80.0, 0.0}, {80.0, 80.0}, {160.0, 80.0}, {160.0, 160.0}, {240.0, 160.0}},
                 12.0, 14.0}),
    [](const auto& i) { return std::string(i.param.name); });

// Noisy surveillance on the ground: a report every two seconds along a way
// of straight legs, each anywhere within 20 m of it (evenly over the disc),
// as the feeds' noise makes them.
struct ScatteredWayCase
{
    const char* name;
    // The corners of the way, metres north and east of the start; the
    // aircraft starts on the first leg with its nose along it.
    std::vector<std::array<double, 2>> corners;
    double knots;
    unsigned seed;
};

class ScatteredWayTest : public MotionTest, public ::testing::WithParamInterface<ScatteredWayCase>
{
};

TEST_P(ScatteredWayTest, TheNoseHoldsAStraightLineAndTurnsWhereTheWayDoes)
{
    const ScatteredWayCase& c = GetParam();
    constexpr double kScatterM = 20.0;
    constexpr double kHalfTaxiwayM = 11.5;
    const auto& w = c.corners;
    const double first = std::atan2(w[1][1] - w[0][1], w[1][0] - w[0][0]);
    LiveAc ac = taxiingAt(gf_wrap(first));
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, c.knots, now)};
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double step = c.knots * 0.5144 * 2.0;
    std::int64_t play = now;
    double carried = step;
    for (std::size_t leg = 1; leg < w.size(); ++leg)
    {
        const double north = w[leg][0] - w[leg - 1][0];
        const double east = w[leg][1] - w[leg - 1][1];
        const double length = std::hypot(north, east);
        for (double along = carried; along <= length; along += step)
        {
            const double r = kScatterM * std::sqrt(unit(random));
            const double a = 2.0 * kPi * unit(random);
            play += 200;
            const LatLon p = metresFrom(w[leg - 1][0] + north * along / length + r * std::cos(a),
                                        w[leg - 1][1] + east * along / length + r * std::sin(a));
            ac.samples.push_back(sampleAt(p.lat, p.lon, 0.0, c.knots, play));
            carried = along + step - length;
        }
    }
    const LatLon last = gf_at(ac.samples.back());
    const GroundRoll r = rollOut(ac);
    ASSERT_GT(r.moving, 20);
    EXPECT_EQ(r.swinging, 0);
    EXPECT_LE(r.crabbing, r.moving / 100) << r.crabbing << " of " << r.moving << " s";
    EXPECT_LT(gf_distanceNm({ac.cur.latitude, ac.cur.longitude}, last) * 1852.0, 3.0);
    // Every corner is rounded within a taxiway's half-width of it, beyond
    // what the reports' scatter there asks for.
    for (std::size_t i = 1; i + 1 < w.size(); ++i)
    {
        const LatLon corner = metresFrom(w[i][0], w[i][1]);
        double nearest = 1e9;
        for (const LatLon& p : r.path)
        {
            nearest = std::min(nearest, gf_distanceNm(p, corner) * 1852.0);
        }
        EXPECT_LT(nearest, kHalfTaxiwayM) << "corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ScatteredWayTest,
    ::testing::Values(
        // Down a straight taxiway at 16 kt, reports 16 m apart.
        ScatteredWayCase{"straight", {{0.0, 0.0}, {-200.0, -560.0}}, 16.0, 1}),
    [](const auto& i) { return std::string(i.param.name); });

// Down one taxiway and onto another at a right angle, the corner's reports
// scattered as much. Not yet met: the line a sample before the corner is
// smoothed onto aims at the samples past it, which cuts the corner by about
// 21 m, and a scattered sample past it that is met swings the nose.
INSTANTIATE_TEST_SUITE_P(
    DISABLED_Corners, ScatteredWayTest,
    ::testing::Values(
        ScatteredWayCase{"right_angle_right", {{0.0, 0.0}, {0.0, -300.0}, {300.0, -300.0}}, 16.0, 2},
        ScatteredWayCase{"right_angle_left", {{0.0, 0.0}, {300.0, 0.0}, {300.0, -300.0}}, 12.0, 3}),
    [](const auto& i) { return std::string(i.param.name); });

struct StandCase
{
    const char* name;
    double noseDeg;
    double standNorth; // metres from the start
    double standEast;
    double standHeadingDeg;
};

class StandArrivalTest : public MotionTest, public ::testing::WithParamInterface<StandCase>
{
  protected:
    void TearDown() override
    {
        g_stands.edit([](std::vector<Stand>& v) { v.clear(); });
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport = Airport{};
        MotionTest::TearDown();
    }

    // A park airport around the start, whose only stand is B7 at `at`.
    static Stand parkAirportWithStand(LatLon at, double heading)
    {
        {
            const std::lock_guard lock(g_parkAirportsMutex);
            g_parkAirport.icao = IcaoCode("EHAM");
            g_parkAirport.latitude = 52.0;
            g_parkAirport.longitude = 4.0;
        }
        Stand stand = gf_makeStand("B7", {}, at.lat, at.lon, heading, 40.0, 0, false, false, false);
        stand.numericId = 7;
        g_stands.edit([&](std::vector<Stand>& v) { v = {stand}; });
        return stand;
    }
};

// The last metres into a stand turn onto the stand's heading; the aircraft
// stops there without a jump of its nose.
TEST_P(StandArrivalTest, TheAircraftTurnsOntoTheStandHeadingOverTheLastMetres)
{
    const StandCase& c = GetParam();
    const LatLon at = metresFrom(c.standNorth, c.standEast);
    Stand stand;
    stand.name = "B7";
    stand.numericId = 7;
    stand.latitude = at.lat;
    stand.longitude = at.lon;
    stand.heading = c.standHeadingDeg * kDegToRad;
    stand.radius = 0.02;
    g_stands.edit([&](std::vector<Stand>& v) { v = {stand}; });
    LiveAc ac = taxiingAt(c.noseDeg * kDegToRad);
    ac.phase = Phase::intoStand;
    ac.previousSituation = Situation::taxi;
    ac.sim.standId = 7;
    ac.sim.latitude = at.lat;
    ac.sim.longitude = at.lon;
    ac.sim.heading = stand.heading;
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 8.0, g_clock.load())};
    drive2Stand(ac, stand);
    const GroundRoll r = rollOut(ac);
    ASSERT_EQ(ac.situation(), Situation::parked);
    EXPECT_LE(r.crabbing, r.moving / 100) << r.crabbing << " of " << r.moving << " s";
    EXPECT_LT(r.widestTurnDeg, 25.0);
    EXPECT_NEAR(ac.cur.latitude, at.lat, 2e-6);
    EXPECT_NEAR(ac.cur.longitude, at.lon, 2e-6);
    EXPECT_NEAR(std::remainder(ac.cur.heading - stand.heading, 2.0 * kPi), 0.0, 1e-6);
}

// Through the stand search: an aircraft that stops beside a stand is sent
// into it on a turn that leaves along its nose, not on the turn it had
// planned to the sample the stand replaced.
TEST_F(StandArrivalTest, AnAircraftStoppingBesideAStandTurnsIntoIt)
{
    // Nose north; the aircraft comes along 15 m south of it, heading east.
    const LatLon at = metresFrom(15.0, 40.0);
    const Stand stand = parkAirportWithStand(at, 0.0);
    LiveAc ac = taxiingAt(kPi / 2.0);
    ac.previousSituation = Situation::flying;
    const std::int64_t now = g_clock.load();
    const LatLon stop = metresFrom(0.0, 30.0);
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 8.0, now), sampleAt(stop.lat, stop.lon, 0.0, 4.0, now + 1000),
                  sampleAt(stop.lat, stop.lon, 0.0, 0.0, now + 1500)};
    ac.samples.back().onGround = 1;
    const GroundRoll r = rollOut(ac);
    ASSERT_EQ(ac.situation(), Situation::parked);
    EXPECT_EQ(r.crabbing, 0) << r.moving << " s moving";
    EXPECT_LT(r.widestTurnDeg, 25.0);
    EXPECT_NEAR(ac.cur.latitude, at.lat, 2e-6);
    EXPECT_NEAR(ac.cur.longitude, at.lon, 2e-6);
    EXPECT_NEAR(std::remainder(ac.cur.heading - stand.heading, 2.0 * kPi), 0.0, 1e-6);
}

// Its data stops on a stand 70 m on, 25 degrees off its nose (it came
// round from a turn): it is sent into the stand from there and arrives along
// the stand's heading, not rolled straight to the stop and then turned where
// it stands.
TEST_F(StandArrivalTest, AnAircraftWhoseNextSampleStopsOnAStandTurnsOntoItsLineOnTheWay)
{
    const LatLon at = metresFrom(0.0, 70.0);
    const Stand stand = parkAirportWithStand(at, 115.0 * kDegToRad);
    LiveAc ac = taxiingAt(kPi / 2.0);
    ac.previousSituation = Situation::flying;
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 10.0, now), sampleAt(at.lat, at.lon, 0.0, 0.0, now + 1400),
                  sampleAt(at.lat, at.lon, 0.0, 0.0, now + 3000)};
    ac.samples.back().onGround = 1;
    const GroundRoll r = rollOut(ac);
    ASSERT_EQ(ac.situation(), Situation::parked);
    // Its nose on the stand's line as it comes within a metre of the stand.
    const auto near = std::find_if(r.path.begin(), r.path.end(), [&at](const LatLon& p)
                                   { return gf_distanceNm(p, at) * kMetresPerNm < 1.0; });
    ASSERT_NE(near, r.path.end());
    const double nose = r.noses[static_cast<std::size_t>(near - r.path.begin())];
    EXPECT_LT(std::fabs(std::remainder(nose - stand.heading, 2.0 * kPi)) * kRadToDeg, 3.0);
    EXPECT_NEAR(ac.cur.latitude, at.lat, 2e-6);
    EXPECT_NEAR(ac.cur.longitude, at.lon, 2e-6);
    EXPECT_NEAR(std::remainder(ac.cur.heading - stand.heading, 2.0 * kPi), 0.0, 1e-6);
}

// Rolling in at 16 kt to a stand 30 m on, whose data stops 11 s later: it
// is there when its data stops, not crept to at the stand speed long after.
TEST_F(StandArrivalTest, AnAircraftRollingIntoItsStandIsThereWhenItsDataStops)
{
    const LatLon at = metresFrom(0.0, 30.0);
    Stand stand;
    stand.latitude = at.lat;
    stand.longitude = at.lon;
    stand.heading = kPi / 2.0;
    LiveAc ac = taxiingAt(kPi / 2.0);
    ac.motion.rollKt = 16.0;
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 16.0, now)};
    drive2Stand(ac, stand, now + 1100);
    ASSERT_GE(ac.samples.size(), 2u);
    EXPECT_LE(ac.samples[1].playMoment, now + 1100);
    EXPECT_GT(ac.samples[1].groundSpeed, ac.standSpeed);
}

INSTANTIATE_TEST_SUITE_P(Stands, StandArrivalTest,
                         ::testing::Values(StandCase{"turn_left_into_it", 90.0, 40.0, 80.0, 0.0},
                                           StandCase{"turn_right_into_it", 0.0, 90.0, 30.0, 90.0},
                                           StandCase{"nearly_straight_in", 85.0, 10.0, 120.0, 95.0}),
                         [](const auto& i) { return std::string(i.param.name); });

// Samples every two seconds along a straight way, scattered sideways as
// surveillance positions on the ground are: metres either side, in turn.
constexpr std::array<double, 8> kScatterM{2.5, -2.0, 3.0, -2.5, 1.0, -3.0, 2.0, -1.0};

struct NoseCase
{
    const char* name;
    double noseDeg;
    double wayDeg; // where the samples go
    double knots;
    bool scattered;
    std::optional<double> reportedNoseDeg; // the samples' true heading
    bool backwards;                        // the nose is to trail the way
    // The true heading made from the scattered positions, as a feed without
    // a heading of its own might send it.
    bool noseFromPositions = false;
};

class NoseTest : public MotionTest, public ::testing::WithParamInterface<NoseCase>
{
};

TEST_P(NoseTest, RollingTheNoseStaysOnTheWayRoundTheSamplesSay)
{
    const NoseCase& c = GetParam();
    LiveAc ac = taxiingAt(c.noseDeg * kDegToRad);
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, 0.0, c.knots, now)};
    const double step = c.knots * 1852.0 / 3600.0 * 2.0;
    const double way = c.wayDeg * kDegToRad;
    for (std::size_t i = 1; i <= 40; ++i)
    {
        const double along = step * static_cast<double>(i);
        const double side = c.scattered ? kScatterM[i % kScatterM.size()] : 0.0;
        const LatLon p = metresFrom(along * std::cos(way) - side * std::sin(way),
                                    along * std::sin(way) + side * std::cos(way));
        PositionSample s = sampleAt(p.lat, p.lon, 0.0, c.knots, now + static_cast<std::int64_t>(i) * 200);
        if (c.reportedNoseDeg)
        {
            s.headingKnown = 1;
            s.trueHeading = *c.reportedNoseDeg * kDegToRad;
        }
        if (c.noseFromPositions)
        {
            s.headingKnown = 1;
            s.trueHeading = gf_bearing({ac.samples.back().latitude, ac.samples.back().longitude}, p);
        }
        ac.samples.push_back(s);
    }
    const LatLon end{ac.samples.back().latitude, ac.samples.back().longitude};
    const GroundRoll r = rollOut(ac);
    ASSERT_GT(r.rolling, 40);
    EXPECT_EQ(r.swinging, 0) << "of " << r.rolling << " s";
    if (c.backwards)
    {
        EXPECT_EQ(r.leading, 0) << "the nose leads the way";
    }
    else
    {
        EXPECT_LE(r.crabbing, r.moving / 100) << r.crabbing << " of " << r.moving << " s";
    }
    EXPECT_LT(gf_distanceNm({ac.cur.latitude, ac.cur.longitude}, end) * 1852.0, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Ways, NoseTest,
                         ::testing::Values(NoseCase{"straight_taxiway", 90.0, 90.0, 15.0, true, std::nullopt,
                                                    false},
                                           NoseCase{"straight_taxiway_with_the_nose_reported", 90.0, 90.0,
                                                    15.0, true, 90.0, false},
                                           NoseCase{"slow_taxi", 90.0, 90.0, 6.0, true, std::nullopt, false},
                                           NoseCase{"nose_reported_as_scattered_as_the_positions", 90.0, 90.0,
                                                    6.0, true, std::nullopt, false, true},
                                           // Pushed back south at 2 kt, the nose north.
                                           NoseCase{"pushback", 0.0, 180.0, 2.0, true, 0.0, true},
                                           NoseCase{"tow_backwards", 45.0, 225.0, 4.0, false, 45.0, true}),
                         [](const auto& i) { return std::string(i.param.name); });

struct LeaveCase
{
    const char* name;
    double wayDeg; // where the samples go off the stand, which faces north
    bool backwards;
    double stopOnMetres = 0.0; // how far on from the last rolling sample the stop is reported
};

// Parked nose north at 52N 4E, seen leaving its stand, with its standing
// sample played `now`: the samples after it say how it leaves.
LiveAc parkedSeenLeaving(std::int64_t now)
{
    LiveAc ac = taxiingAt(0.0);
    ac.phase = Phase::pullOut;
    ac.motion.leavesAlongData = 1;
    PositionSample stood = sampleAt(52.0, 4.0, 0.0, 0.0, now);
    stood.onGround = 1;
    ac.samples = {stood};
    return ac;
}

class LeaveStandTest : public MotionTest, public ::testing::WithParamInterface<LeaveCase>
{
};

// Parked nose north; its samples, which say nothing of the nose, go 30 m
// off at 2 kt and stop (there, or where the stop is reported further on).
TEST_P(LeaveStandTest, SeenLeavingWithoutAReportedNoseItFollowsItsSamples)
{
    const LeaveCase& c = GetParam();
    const std::int64_t now = g_clock.load();
    LiveAc ac = parkedSeenLeaving(now);
    const double way = c.wayDeg * kDegToRad;
    const int rolling = c.stopOnMetres > 0.0 ? 9 : 15;
    for (int i = 1; i <= rolling; ++i)
    {
        const LatLon p = metresFrom(2.0 * i * std::cos(way), 2.0 * i * std::sin(way));
        ac.samples.push_back(sampleAt(p.lat, p.lon, 0.0, 2.0, now + 200 * i));
    }
    const LatLon end = metresFrom(30.0 * std::cos(way), 30.0 * std::sin(way));
    PositionSample stop = ac.samples.back();
    stop.latitude = end.lat;
    stop.longitude = end.lon;
    stop.onGround = 1;
    stop.playMoment += c.stopOnMetres > 0.0 ? 1200 : 1000;
    ac.samples.push_back(stop);
    const GroundRoll r = rollOut(ac);
    ASSERT_GT(r.rolling, 20);
    EXPECT_LT(gf_distanceNm({ac.cur.latitude, ac.cur.longitude}, end) * 1852.0, 2.0);
    if (c.backwards)
    {
        EXPECT_EQ(r.leading, 0) << "the nose leads the way";
        EXPECT_EQ(ac.situation(), Situation::pushedBack);
        // Trailing the way, straight back.
        EXPECT_NEAR(std::remainder(ac.cur.heading - way - kPi, 2.0 * kPi), 0.0, 3.0 * kDegToRad);
    }
    else
    {
        EXPECT_GE(r.leading, r.rolling - 3) << "the nose trails the way";
        EXPECT_EQ(ac.situation(), Situation::taxi);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveStandTest,
                         ::testing::Values(LeaveCase{"straight_back", 180.0, true},
                                           LeaveCase{"back_and_aside", 135.0, true},
                                           // The reports of its last 12 m lost: the
                                           // first standing one is where the tug lets go.
                                           LeaveCase{"stop_reported_on", 180.0, true, 12.0},
                                           LeaveCase{"across", 95.0, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// Parked nose north; samples that say nothing of the nose go straight back
// south, but at 8 kt and on for 250 m: faster than a tug pushes. The
// aircraft is not pushed along them: it rolls out forwards.
TEST_F(MotionTest, SamplesBehindTheStandFasterThanATugPushesAreRolledAlongForwards)
{
    const std::int64_t now = g_clock.load();
    LiveAc ac = parkedSeenLeaving(now);
    constexpr double kKnots = 8.0;
    const double metresPerSample = kKnots * 1852.0 / 3600.0 * 2.0;
    for (int i = 1; i <= 30; ++i)
    {
        const LatLon p = metresFrom(-metresPerSample * i, 0.0);
        ac.samples.push_back(sampleAt(p.lat, p.lon, 0.0, kKnots, now + 200 * i));
    }
    const GroundRoll r = rollOut(ac);
    ASSERT_GT(r.rolling, 40);
    EXPECT_GE(r.leading, r.rolling - 15) << "rolled backwards " << r.rolling - r.leading << " of " << r.rolling
                                          << " s";
    EXPECT_NEAR(std::remainder(ac.cur.heading - kPi, 2.0 * kPi), 0.0, 10.0 * kDegToRad);
}

TEST_F(MotionTest, OnTheGroundTheNoseTurnsNoQuickerThanTwentyDegreesASecond)
{
    LiveAc ac = taxiingAt(0.0);
    // As the timing quickens it to finish a wide turn within a short segment.
    ac.turnStep = 50.0 * ac.baseTurnStep;
    for (int tick = 0; tick < 100; ++tick)
        gf_turnTowards(ac, kPi);
    EXPECT_NEAR(ac.cur.heading, 20.0 * kDegToRad, 1e-9);
}

TEST_F(MotionTest, ASampleAFewMetresBehindIsReachedRollingBackUnlessItsNoseSaysOtherwise)
{
    // Rolled 4 m past where the samples stop: the next one lies behind.
    // Saying nothing of its nose, or pointing it east as the aircraft does,
    // it is reached rolling back; pointing it west, by turning round.
    for (const std::optional<double> nose : {std::optional<double>(), std::optional<double>(90.0),
                                              std::optional<double>(270.0)})
    {
        LiveAc ac = taxiingAt(90.0 * kDegToRad);
        const std::int64_t now = g_clock.load();
        const LatLon behind = metresFrom(0.0, -4.0);
        PositionSample back = sampleAt(behind.lat, behind.lon, 0.0, 2.0, now + 500);
        back.headingKnown = nose ? 1 : 0;
        back.trueHeading = nose.value_or(0.0) * kDegToRad;
        PositionSample stop = back;
        stop.onGround = 1;
        stop.playMoment = now + 800;
        ac.samples = {sampleAt(52.0, 4.0, 0.0, 2.0, now), back, stop};
        const GroundRoll r = rollOut(ac);
        EXPECT_EQ(r.widestTurnDeg > 0.0, nose == 270.0) << nose.value_or(-1.0);
    }
}

// A report as the feed sends it: seconds of its data time, metres north and
// east of 52N 4E, ground speed and nose.
struct Report
{
    double seconds;
    double north;
    double east;
    double knots;
    double noseDeg;
};

struct ReportsCase
{
    const char* name;
    std::vector<Report> reports; // in the order they arrive
};

void PrintTo(const ReportsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReportedRollTest : public MotionTest, public ::testing::WithParamInterface<ReportsCase>
{
};

// The reports arrive two seconds after their data times and play 15 s
// after them, through the intake (decodeExisting), whose order may differ
// from their data times'. Second by second: the nose never flips round,
// and never trails the way the aircraft rolls.
TEST_P(ReportedRollTest, TheNoseLeadsAndTurnsAtTaxiRates)
{
    const std::vector<Report>& reports = GetParam().reports;
    LiveAc ac = taxiingAt(reports.front().noseDeg * kDegToRad);
    ac.sim.simState = SimState::active;
    constexpr std::int64_t kPlayAfter = 1500;
    constexpr std::int64_t kArrivesAfter = 200;
    const std::int64_t start = g_clock.load();
    const auto dataTick = [&](const Report& r)
    { return start + static_cast<std::int64_t>(std::llround((r.seconds - reports.front().seconds) * 100.0)); };
    const auto toSample = [&](const Report& r)
    {
        const LatLon p = metresFrom(r.north, r.east);
        PositionSample s = sampleAt(p.lat, p.lon, 0.0, r.knots, dataTick(r) + kPlayAfter);
        s.headingKnown = 1;
        s.trueHeading = r.noseDeg * kDegToRad;
        return s;
    };
    const PositionSample first = toSample(reports.front());
    ac.cur.latitude = first.latitude;
    ac.cur.longitude = first.longitude;
    ac.samples = {first};
    std::size_t delivered = 1;
    std::int64_t latest = start;
    for (const Report& r : reports)
        latest = std::max(latest, dataTick(r));
    LatLon last{ac.cur.latitude, ac.cur.longitude};
    double lastHeading = ac.cur.heading;
    double widestTurnDeg = 0.0;
    int rolling = 0;
    int trailing = 0;
    while (g_clock.load() < latest + kPlayAfter + 3000 && !ac.samples.empty())
    {
        g_clock.fetch_add(1);
        while (delivered < reports.size() && dataTick(reports[delivered]) + kArrivesAfter <= g_clock.load())
        {
            decodeExisting(ac, toSample(reports[delivered]));
            ++delivered;
        }
        motionTick(ac);
        if (g_clock.load() % 100 != 0)
            continue;
        const LatLon here{ac.cur.latitude, ac.cur.longitude};
        widestTurnDeg = std::max(widestTurnDeg, std::fabs(std::remainder(ac.cur.heading - lastHeading, 2.0 * kPi)) * kRadToDeg);
        if (gf_distanceNm(last, here) * 1852.0 > 1.0)
        {
            ++rolling;
            trailing += std::fabs(std::remainder(ac.cur.heading - gf_bearing(last, here), 2.0 * kPi)) > kPi / 2.0 ? 1 : 0;
        }
        last = here;
        lastHeading = ac.cur.heading;
    }
    ASSERT_GT(rolling, 10);
    // Pulling onto the runway from standing the curve's tangent swings
    // quicker than taxiing turns; a flip round is 180.
    EXPECT_LE(widestTurnDeg, 45.0);
    EXPECT_EQ(trailing, 0) << "of " << rolling << " s rolling";
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, ReportedRollTest,
    ::testing::Values(
        // Taxiing west, slowing to a stop at a runway's entry, where the
        // nose is reported turned onto the runway before it rolls south
        // along it; data times a little out of order. It came to the stop
        // rolling with the nose east.
        ReportsCase{"stop_at_a_runway_entry",
                    {{92.43, -4.0, 192.1, 19.9, 275.4}, {94.92, -1.6, 166.7, 20.0, 275.4},
                     {94.19, -2.3, 174.1, 19.9, 275.4}, {99.77, 0.0, 118.6, 17.9, 270.0},
                     {98.79, 0.0, 127.8, 18.6, 270.0},  {103.61, 0.0, 85.6, 15.5, 270.0},
                     {102.09, 0.0, 98.1, 16.4, 270.0},  {107.19, 0.0, 59.2, 13.2, 270.0},
                     {107.10, 0.0, 59.8, 13.2, 270.0},  {108.12, 0.0, 53.1, 12.6, 270.0},
                     {109.40, 0.0, 45.1, 11.7, 270.0},  {111.61, 0.0, 32.6, 10.3, 270.0},
                     {115.59, 0.0, 14.1, 7.8, 270.0},   {115.70, 0.0, 13.6, 7.7, 270.0},
                     {121.12, 0.0, 0.0, 0.0, 180.0},    {120.67, 0.0, 0.0, 0.0, 180.0},
                     {122.12, 0.0, 0.0, 0.0, 180.0},    {123.52, 0.0, 0.0, 0.0, 180.0},
                     {129.50, 0.0, 0.0, 0.0, 180.0},    {130.95, 0.0, 0.0, 0.0, 180.0},
                     {132.19, 0.0, 0.0, 0.0, 180.0},    {133.43, 0.0, 0.0, 0.0, 180.0},
                     {136.89, 0.0, 0.0, 0.0, 180.0},    {138.70, 0.0, 0.0, 0.0, 180.0},
                     {137.79, 0.0, 0.0, 0.0, 180.0},    {139.68, 0.0, 0.0, 0.0, 180.0},
                     {144.42, -17.3, 0.0, 14.8, 180.0}, {146.13, -32.7, 0.0, 20.3, 180.0},
                     {145.98, -31.2, 0.0, 19.9, 180.0}, {149.93, -84.6, 0.0, 32.7, 180.0}}},
        // Rolling north at 20 kt 60 m past its stand, then seen turned round
        // within one report, 12 m back, and rolling south into the stand:
        // no curve that leaves along the nose gets there nose first.
        ReportsCase{"turned_round_within_one_report",
                    {{0.0, -60.0, 0.0, 20.0, 0.0},     {2.0, -40.0, 0.0, 20.0, 0.0},
                     {4.0, -20.0, 0.0, 20.0, 0.0},     {6.0, 0.0, 0.0, 20.0, 0.0},
                     {8.5, -12.0, 0.0, 16.0, 180.0},   {10.5, -28.0, 0.0, 14.0, 180.0},
                     {12.5, -42.0, 0.0, 11.0, 180.0},  {14.5, -53.0, 0.0, 8.0, 180.0},
                     {16.5, -59.0, 0.0, 4.0, 180.0},   {18.5, -60.0, 0.0, 0.0, 180.0},
                     {24.5, -60.0, 0.0, 0.0, 180.0}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(MotionTest, AnAircraftSeenInTheMiddleOfAPushbackIsPushedOnBeforeAnyReportFollows)
{
    // Nose 262 degrees, pushed back towards 082 at 3 kt: the one sample
    // ahead says so with its nose, and none follows it yet.
    LiveAc ac = taxiingAt(262.0 * kDegToRad);
    const std::int64_t now = g_clock.load();
    const LatLon back = gf_destinationPoint({52.0, 4.0}, 82.0 * kDegToRad, 25.0 / 1852.0 * kFeetPerNm);
    PositionSample pushed = sampleAt(back.lat, back.lon, 0.0, 3.0, now + 1600);
    pushed.headingKnown = 1;
    pushed.trueHeading = 262.0 * kDegToRad;
    PositionSample here = sampleAt(52.0, 4.0, 0.0, 3.0, now);
    here.headingKnown = 1;
    here.trueHeading = pushed.trueHeading;
    ac.samples = {here, pushed};
    const GroundRoll r = rollOut(ac);
    ASSERT_GT(r.rolling, 5);
    EXPECT_EQ(r.leading, 0) << "turned round to roll forwards";
}

TEST_F(MotionTest, APushbackInferredFromAStandsNoseEndsWhereATugWouldLetGo)
{
    // Created backing out of a stand it was not given, nose north: samples
    // without a nose that go on south at a tug's pace are pushed along only
    // as far as a tug takes an aircraft from where it was first seen.
    g_stands.edit([](std::vector<Stand>& v) { v.clear(); });
    LiveAc ac = taxiingAt(0.0);
    ac.motion.backing = 1;
    ac.motion.pushedAlong = 1;
    ac.motion.pushedFrom = {52.0, 4.0};
    for (const auto& [south, backs] : {std::pair{40.0, true}, std::pair{95.0, true}, std::pair{160.0, false}})
    {
        const LatLon at = metresFrom(-south, 0.0);
        const PositionSample to = sampleAt(at.lat, at.lon, 0.0, 4.0, g_clock.load());
        EXPECT_EQ(gf_stillBacking(ac, to, kPi), backs) << south << " m south of where it was first seen";
    }
    // Nor while the samples after speed up beyond a tug's pace with no stop.
    for (const auto& [laterKt, backs] : {std::pair{5.0, true}, std::pair{9.0, false}})
    {
        ac.samples.clear();
        for (const auto& [south, kt] : {std::pair{0.0, 3.0}, std::pair{20.0, 4.0}, std::pair{40.0, laterKt}})
        {
            const LatLon at = metresFrom(-south, 0.0);
            ac.samples.push_back(sampleAt(at.lat, at.lon, 0.0, kt, g_clock.load()));
        }
        EXPECT_EQ(gf_stillBacking(ac, ac.samples[1], kPi), backs) << "samples after at " << laterKt << " kt";
    }
}

TEST_F(MotionTest, WithoutAStandAMoveOffAStandstillAtATugsPaceIsAPushback)
{
    // Standing at an airport without stands, then reports saying nothing of
    // the nose, moving south: at a tug's pace for 15 s it is pushed back, its
    // nose north; a taxi that speeds up says nothing of it. Until the
    // reports tell (none yet beyond the positions' scatter, or at a tug's
    // pace not yet long enough, a standing report long before counting for
    // nothing) the aircraft waits to be created, but never past the moment
    // its data sets off.
    g_stands.edit([](std::vector<Stand>& v) { v.clear(); });
    struct Move
    {
        const char* name;
        std::vector<std::array<double, 3>> secondsSouthKt; // seconds after the report before
        std::optional<double> noseDeg;
        bool waits;
    };
    for (const Move& move :
         {Move{"pushed", {{{14.0, 20.0, 3.0}}, {{14.0, 42.0, 3.0}}}, 0.0, false},
          Move{"taxis", {{{14.0, 15.0, 4.0}}, {{14.0, 60.0, 9.0}}}, std::nullopt, false},
          Move{"too_short", {{{14.0, 9.0, 2.0}}}, std::nullopt, true},
          Move{"within_scatter", {{{16.0, 4.0, 1.5}}}, std::nullopt, true},
          Move{"towed", {{{16.0, 4.0, 1.5}}, {{16.0, 16.0, 1.5}}}, 0.0, false},
          Move{"set_off_long_after_standing", {{{16.0, 20.0, 5.0}}}, std::nullopt, true}})
    {
        LiveAc ac = taxiingAt(0.0);
        const std::int64_t now = g_clock.load();
        ac.samples = {sampleAt(52.0, 4.0, 0.0, 0.0, now)};
        for (const auto& [seconds, south, kt] : move.secondsSouthKt)
        {
            const LatLon at = metresFrom(-south, 0.0);
            ac.samples.push_back(sampleAt(at.lat, at.lon, 0.0, kt,
                                          ac.samples.back().playMoment + static_cast<std::int64_t>(seconds * 100.0)));
        }
        const std::optional<double> nose = gf_pushedOffStandNose(ac);
        ASSERT_EQ(nose.has_value(), move.noseDeg.has_value()) << move.name;
        if (nose)
        {
            EXPECT_NEAR(std::remainder(*nose * kRadToDeg - *move.noseDeg, 360.0), 0.0, 1.0) << move.name;
        }
        EXPECT_EQ(gf_setOffWayUnseen(ac), move.waits) << move.name;
        g_clock.store(ac.samples[1].playMoment);
        EXPECT_FALSE(gf_setOffWayUnseen(ac)) << move.name << " when its data sets off";
        g_clock.store(now);
    }
}

TEST_F(MotionTest, AMoveAwayFromAStandIsAPushbackOnlyWithinATugsReach)
{
    // A stand facing north; an aircraft first seen south of it, its nose
    // unreported, moving on south at a tug's pace: pushed back from it while
    // its samples stay within a tug's reach of the stand; one first seen
    // 85 m off that rolls on beyond it is taxiing.
    Stand stand;
    stand.name = "B7";
    stand.numericId = 7;
    stand.latitude = 52.0;
    stand.longitude = 4.0;
    stand.heading = 0.0;
    stand.radius = 0.02;
    g_stands.edit([&](std::vector<Stand>& v) { v = {stand}; });
    for (const auto& [firstSouth, pushed] : {std::pair{25.0, true}, std::pair{85.0, false}})
    {
        LiveAc ac = taxiingAt(0.0);
        const std::int64_t now = g_clock.load();
        for (int k = 0; k < 5; ++k)
        {
            const LatLon at = metresFrom(-(firstSouth + 12.0 * k), 0.0);
            ac.samples.push_back(sampleAt(at.lat, at.lon, 0.0, 4.0, now + 600 * k));
        }
        const std::optional<double> nose = gf_pushedOffStandNose(ac);
        ASSERT_EQ(nose.has_value(), pushed) << firstSouth << " m south of the stand";
        if (nose)
        {
            EXPECT_NEAR(std::remainder(*nose * kRadToDeg, 360.0), 0.0, 1.0);
        }
    }
}

// Plays a taxiing aircraft's samples from now up to `ticks` on: the tick
// at which it first moved off where it was (-1: never).
std::int64_t firstMoveWithin(LiveAc& ac, std::int64_t ticks)
{
    const std::int64_t now = g_clock.load();
    const LatLon was{ac.cur.latitude, ac.cur.longitude};
    std::int64_t moved = -1;
    while (g_clock.load() < now + ticks)
    {
        g_clock.fetch_add(1);
        motionTick(ac);
        if (moved < 0 && gf_distanceNm(was, {ac.cur.latitude, ac.cur.longitude}) * 1852.0 > 0.1)
            moved = g_clock.load() - now;
    }
    return moved;
}

struct SetOffCase
{
    const char* name;
    double firstMetres; // east of where it stands, reached `firstTicks` on
    double firstKt;
    std::int64_t firstTicks;
    double secondMetres; // the record after, 4 s later in its data
    std::int64_t leastSetOff;
    // The sample it stands at is flagged standing, not only without a
    // speed (as an aircraft's first).
    bool flagged = true;
};

class SetOffTest : public MotionTest, public ::testing::WithParamInterface<SetOffCase>
{
};

TEST_P(SetOffTest, FromStandingTheAircraftSetsOffWhenItsSamplesDo)
{
    const SetOffCase& c = GetParam();
    LiveAc ac = taxiingAt(90.0 * kDegToRad);
    const std::int64_t now = g_clock.load();
    PositionSample stood = sampleAt(52.0, 4.0, 0.0, 0.0, now);
    stood.onGround = c.flagged ? 1 : 0;
    const LatLon first = metresFrom(0.0, c.firstMetres);
    const LatLon second = metresFrom(0.0, c.secondMetres);
    ac.samples = {stood, sampleAt(first.lat, first.lon, 0.0, c.firstKt, now + c.firstTicks),
                  sampleAt(second.lat, second.lon, 0.0, c.firstKt * 2.0, now + c.firstTicks + 400)};
    ac.samples[1].feedTime = 1000.0;
    ac.samples[2].feedTime = 1004.0;
    EXPECT_GE(firstMoveWithin(ac, c.firstTicks), c.leastSetOff) << "crept off early";
    EXPECT_LT(gf_distanceNm({ac.cur.latitude, ac.cur.longitude}, first) * 1852.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetOffTest,
                         ::testing::Values(
                             // 8 m on at 3 kt (its records no faster beyond): it sets off no sooner
                             // than 10 s before it is due there.
                             SetOffCase{"at_the_reported_speed", 8.0, 3.0, 3000, 14.0, 1500},
                             SetOffCase{"from_a_first_sample_without_a_speed", 8.0, 3.0, 3000, 14.0, 1500,
                                        false},
                             // 18 m on at a stale 7 kt, its records rolling on at 18 kt: it stood
                             // until a few seconds before that record, not crawling there.
                             SetOffCase{"at_the_pace_its_records_roll_on_at", 18.0, 7.0, 1000, 56.0, 500}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MotionTest, SettingOffOntoAWayFarOffTheNoseTheSpeedNeverLeaps)
{
    // Standing with its nose north, then off along a way 85 degrees to the
    // right (as onto a runway from its entry), gaining speed along it: the
    // curve from the nose onto the way is rolled at a speed that changes
    // from second to second as wheels change it (by no more than 4 m/s),
    // not crawled at its start and rushed at its end (14 m/s, then 4.5 on
    // the straight after).
    LiveAc ac = taxiingAt(0.0);
    const std::int64_t now = g_clock.load();
    PositionSample stood = sampleAt(52.0, 4.0, 0.0, 0.0, now);
    stood.onGround = 1;
    ac.samples = {stood};
    const double way = 85.0 * kDegToRad;
    for (const auto& [metres, kt, ticks] :
         {std::array<double, 3>{90.0, 16.0, 1400.0}, {200.0, 24.0, 2000.0}, {350.0, 30.0, 2600.0},
          {540.0, 34.0, 3200.0}})
    {
        const LatLon at = metresFrom(metres * std::cos(way), metres * std::sin(way));
        ac.samples.push_back(sampleAt(at.lat, at.lon, 0.0, kt, now + static_cast<std::int64_t>(ticks)));
    }
    std::vector<double> speeds; // m/s, second by second
    LatLon last{ac.cur.latitude, ac.cur.longitude};
    while (g_clock.load() < now + 3400)
    {
        g_clock.fetch_add(1);
        motionTick(ac);
        if (g_clock.load() % 100 != 0)
            continue;
        const LatLon here{ac.cur.latitude, ac.cur.longitude};
        speeds.push_back(gf_distanceNm(last, here) * 1852.0);
        last = here;
    }
    ASSERT_GT(*std::max_element(speeds.begin(), speeds.end()), 10.0);
    for (std::size_t k = 1; k < speeds.size(); ++k)
    {
        EXPECT_LE(std::fabs(speeds[k] - speeds[k - 1]), 4.0)
            << "at " << k << " s: " << speeds[k - 1] << " -> " << speeds[k] << " m/s";
    }
}

TEST_F(MotionTest, RollingIntoAStopTheAircraftStopsThereAsSoonAsItCan)
{
    // Rolling at 15 kt towards a stop 40 m on whose record plays 25 s later:
    // it rolls on and brakes, and stands there 5 s before that record,
    // instead of creeping there at 3 kt.
    LiveAc ac = taxiingAt(90.0 * kDegToRad);
    const std::int64_t now = g_clock.load();
    const LatLon stop = metresFrom(0.0, 40.0);
    PositionSample stands = sampleAt(stop.lat, stop.lon, 0.0, 0.0, now + 2501);
    stands.onGround = 1;
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 15.0, now), sampleAt(stop.lat, stop.lon, 0.0, 0.0, now + 2500),
                  stands};
    firstMoveWithin(ac, 2050);
    EXPECT_LT(gf_distanceNm({ac.cur.latitude, ac.cur.longitude}, stop) * 1852.0, 0.5);
}

struct GroundSampleCase
{
    const char* name;
    double metres; // from the newest sample
    double knots;  // reported
    bool standing; // taken as standing still
    // The newest sample stands, this long before the new one in their data.
    bool newestStands = false;
    double seconds = 2.0;
};

class GroundSampleTest : public MotionTest, public ::testing::WithParamInterface<GroundSampleCase>
{
};

TEST_P(GroundSampleTest, ASampleAFewMetresOnStandsUnlessItReportsASpeed)
{
    const GroundSampleCase& c = GetParam();
    LiveAc ac = taxiingAt(0.0);
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 0.0, g_clock.load())};
    ac.samples[0].onGround = c.newestStands ? 1 : 0;
    ac.samples[0].feedTime = 1000.0;
    const LatLon p = metresFrom(c.metres, 0.0);
    PositionSample s = sampleAt(p.lat, p.lon, 0.0, c.knots, g_clock.load() + 200);
    s.feedTime = 1000.0 + c.seconds;
    ASSERT_TRUE(lf_checkGroundSample(ac, s));
    EXPECT_EQ(s.onGround != 0, c.standing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroundSampleTest,
    ::testing::Values(GroundSampleCase{"scatter_standing", 6.0, 0.0, true},
                      GroundSampleCase{"a_creep", 6.0, 1.0, true},
                      GroundSampleCase{"pushed_back", 2.0, 2.0, false},
                      GroundSampleCase{"slow_taxi", 6.0, 5.0, false},
                      GroundSampleCase{"far", 30.0, 0.0, false},
                      // Standing, positions scattered farther off at a creep's pace.
                      GroundSampleCase{"standing_scatter", 20.0, 0.0, true, true, 16.0},
                      GroundSampleCase{"moved_off_standing", 20.0, 0.0, false, true, 4.0},
                      GroundSampleCase{"far_off_standing", 40.0, 0.0, false, true, 40.0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(MotionTest, AStopOfItsRecordsIsKeptWhenTheAircraftGoesOnFromItAfterAWhile)
{
    // A stop of a few seconds or more is kept; one of a second between two
    // rolling records is a pause in them.
    for (const std::int64_t stoodTicks : {100, 1000, 2500})
    {
        LiveAc ac = taxiingAt(0.0);
        ac.sim.simState = SimState::active;
        const std::int64_t now = g_clock.load();
        const LatLon before = metresFrom(-10.0, 0.0);
        const LatLon after = metresFrom(4.0, 0.0);
        PositionSample stop = sampleAt(52.0, 4.0, 0.0, 0.0, now + 200);
        stop.onGround = 1;
        ac.samples = {sampleAt(before.lat, before.lon, 0.0, 8.0, now),
                      sampleAt(52.0, 4.0, 0.0, 8.0, now + 100), stop};
        stop.playMoment = now + 100 + stoodTicks;
        ac.samples.push_back(stop);
        decodeExisting(ac, sampleAt(after.lat, after.lon, 0.0, 5.0, now + 200 + stoodTicks));
        const bool kept =
            std::ranges::any_of(ac.samples, [](const PositionSample& x) { return x.onGround != 0; });
        EXPECT_EQ(kept, stoodTicks >= 1000) << stoodTicks << " ticks";
    }
}

TEST_F(MotionTest, OnTheGroundTheNoseIsCreatedWhereTheDataSaysItIs)
{
    LiveAc ac = airliner();
    ac.phase = Phase::taxi;
    // Pushed back south, its nose north.
    const LatLon behind = metresFrom(-10.0, 0.0);
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 2.0, g_clock.load()),
                  sampleAt(behind.lat, behind.lon, 0.0, 2.0, g_clock.load() + 500)};
    ac.samples.front().headingKnown = 1;
    ac.samples.front().trueHeading = 2.0 * kDegToRad;
    lf_initialAttitude(ac);
    EXPECT_NEAR(ac.cur.heading, 2.0 * kDegToRad, 1e-9);
}

TEST_F(MotionTest, AnAircraftCreatedInTheAirStartsLevelUnlessCreatedAgain)
{
    // The data reports 28 degrees of bank; the next sample 20 s on holds the
    // course, or turns 40 degrees: either way the first way is flown
    // straight. Created again, it keeps the bank it flew.
    for (const double nextTrackDeg : {90.0, 130.0})
    {
        for (const int respawn : {0, 1})
        {
            LiveAc ac = airliner();
            ac.phase = Phase::air;
            ac.respawnMark = static_cast<std::uint8_t>(respawn);
            ac.samples = {sampleAt(52.0, 4.0, 3000.0, 220.0, g_clock.load()),
                          sampleAt(52.0, 4.04, 3100.0, 220.0, g_clock.load() + 2000)};
            ac.samples[0].track = 90.0;
            ac.samples[1].track = nextTrackDeg;
            ac.samples[0].rollKnown = 1;
            ac.samples[0].roll = 28.0 * kDegToRad;
            EXPECT_NEAR(gf_createdBank(ac) * kRadToDeg, respawn != 0 ? 28.0 : 0.0, 1e-9)
                << nextTrackDeg << " " << respawn;
        }
    }
}

TEST_F(MotionTest, AnAircraftCreatedOnTheGroundStandsOnItsWheels)
{
    LiveAc ac = airliner();
    ac.staticCgHeight = 0.0; // not reported yet
    ac.phase = Phase::taxi;
    ac.samples = {sampleAt(52.0, 4.0, 0.0, 10.0, g_clock.load()),
                  sampleAt(52.0, 4.001, 0.0, 10.0, g_clock.load() + 1000)};
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport.icao = IcaoCode("EHAM");
        g_parkAirport.latitude = 52.0;
        g_parkAirport.longitude = 4.0;
        g_parkAirport.elevation = 12.0f;
    }
    lf_initialAttitude(ac);
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport = Airport{};
    }
    EXPECT_GT(ac.staticCgHeight, 0.0);
    EXPECT_NEAR(ac.cur.altitude, 12.0 + ac.staticCgHeight, 1e-9);
}

// Created rolling out on a runway at 72 kt, the aircraft does not stand
// through the two seconds before its activation and then leap to its data's
// speed: it rolls on from where it appeared at its data's pace.
TEST_F(FlightTest, AnAircraftCreatedRollingMovesFromItsCreationAtItsDatasPace)
{
    LiveAc created = airliner();
    created.phase = Phase::taxi;
    created.sim.simState = SimState::adding;
    created.cur.latitude = 52.0;
    created.cur.longitude = 4.0;
    created.cur.heading = kPi / 2.0;
    created.cur.altitude = kGroundFt + created.staticCgHeight;
    const std::int64_t now = g_clock.load();
    constexpr double kKt = 72.0;
    constexpr double kMetresPerSecond = kKt * kMetresPerNm / 3600.0;
    for (int k = 0; k < 8; ++k)
    {
        const LatLon at = ahead(kKt * 2.0 * k / 3600.0);
        created.samples.push_back(sampleAt(at.lat, at.lon, 0.0, kKt, now + 200 * k));
    }
    g_liveAircraft.push_back(created);
    LiveAc& ac = g_liveAircraft.front();
    std::vector<double> metres;
    for (std::uint32_t pass = 1; pass <= kActivationPasses; ++pass)
    {
        g_clock.fetch_add(1);
        updateLiveAc(ac);
        if (pass % 100 == 0)
        {
            metres.push_back(gf_distanceNm(LatLon{52.0, 4.0}, gf_here(ac)) * kMetresPerNm);
        }
    }
    ASSERT_EQ(ac.sim.simState, SimState::adding);
    ASSERT_EQ(metres.size(), 2u);
    EXPECT_NEAR(metres[0], kMetresPerSecond, 0.25 * kMetresPerSecond);
    EXPECT_NEAR(metres[1] - metres[0], kMetresPerSecond, 0.25 * kMetresPerSecond);
}

// Created at cruise a tenth of a second before one of its samples (placed
// where its data had come to while it waited for its creation), the
// airliner does not take that step of a few metres for its speed: the
// next segments' acceleration held from there, it flew at half its data's
// 400 kt for 20 s.
TEST_F(FlightTest, AnAircraftCreatedJustBeforeASampleFliesOnAtItsDatasSpeed)
{
    constexpr double kKt = 400.0;
    constexpr double kUpFt = 30000.0;
    g_liveAircraft.push_back(flyingEast(kUpFt));
    LiveAc& ac = g_liveAircraft.front();
    ac.phase = Phase::air;
    const std::int64_t now = g_clock.load();
    ac.samples.push_back(sampleAt(52.0, 4.0, kGroundFt + kUpFt, kKt, now));
    for (int k = 0; k < 6; ++k)
    {
        const double seconds = 0.1 + 6.0 * k;
        const LatLon at = ahead(kKt * seconds / 3600.0);
        ac.samples.push_back(sampleAt(at.lat, at.lon, kGroundFt + kUpFt, kKt, now + 10 + 600 * k));
    }
    for (int p = 0; p < 1000; ++p)
    {
        pass();
    }
    EXPECT_NEAR(gf_distanceNm(LatLon{52.0, 4.0}, gf_here(ac)), kKt * 10.0 / 3600.0, 0.05);
}

// Created on short final, its samples half a minute on already on the
// runway, an airliner is activated as one in the air: activated as one on
// the ground, it took its landing flaps in and came down clean.
TEST_F(FlightTest, AnAircraftCreatedOnShortFinalKeepsItsLandingFlapsWhenActivated)
{
    LiveAc ac = flyingEast(600.0);
    ac.phase = Phase::air;
    ac.sim.objectId = 0;
    ac.sim.simState = SimState::adding;
    const std::int64_t now = g_clock.load();
    // 140 kt and 720 ft a minute down: on the runway 50 s on.
    for (int k = 0; k <= 6; ++k)
    {
        const LatLon p = ahead(140.0 * 10.0 * k / 3600.0);
        ac.samples.push_back(
            sampleAt(p.lat, p.lon, k < 5 ? kGroundFt + 600.0 - 120.0 * k : 0.0, 140.0, now + 1000 * k, -720.0));
    }
    g_liveAircraft = {ac};
    gf_pushSimEvent(SimEvent{77, ac.aiKey, 0, kSimEventLiveCreated, kGroundFt, 600.0});
    for (std::uint32_t p = 0; p <= kActivationPasses + 100; ++p)
    {
        pass();
    }
    EXPECT_EQ(g_liveAircraft.front().sim.simState, SimState::active);
    EXPECT_EQ(g_liveAircraft.front().sim.lastFlapsIndex, 3u); // full
}

TEST_F(MotionTest, ACreationTheSimulatorNeverConfirmsIsDroppedAfterAMinute)
{
    LiveAc ac = airliner();
    ac.sim.objectId = 0;
    ac.sim.simState = SimState::adding;
    ac.addingSince = g_clock.load();
    g_clock.fetch_add(5000);
    updateLiveAc(ac);
    EXPECT_EQ(ac.sim.erase, 0);
    g_clock.fetch_add(1001);
    EXPECT_TRUE(updateLiveAc(ac));
}

TEST_F(MotionTest, AnAircraftTheSimulatorRemovesFreesItsStand)
{
    Stand stand;
    stand.name = "A1";
    stand.numericId = 7;
    stand.latitude = 52.0;
    stand.longitude = 4.0;
    stand.occupied = 1;
    g_stands.edit([&](std::vector<Stand>& v) { v = {stand}; });
    LiveAc ac = airliner();
    ac.sim.objectId = 77;
    ac.sim.standId = 7;
    ac.phase = Phase::parked;
    g_liveAircraft = {ac};
    gf_onObjectRemoved(77);
    EXPECT_TRUE(g_liveAircraft.empty());
    ASSERT_NE(gf_findStand(7), nullptr);
    EXPECT_EQ(gf_findStand(7)->occupied, 0);
    g_stands.edit([](std::vector<Stand>& v) { v.clear(); });
}

} // namespace
} // namespace ovr::test

// A rotorcraft flown pass by pass over flat ground: it hovers where its
// samples stay in one place in the air, climbs and comes down straight there
// at the samples' own rate, points where the feed says its nose is while it
// hovers or creeps, and keeps its pitch within a few degrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/loop_clock.h"
#include "traffic/live_intake.h"
#include "traffic/live_life.h"
#include "traffic/live_spawn.h"
#include "traffic/motion_model.h"
#include "flight_fixture.h"

namespace ovr::test
{
namespace
{

constexpr double kRotorCgFt = 5.0;
// Pitch a rotorcraft keeps, nose up or down.
constexpr double kMostPitchDeg = 5.0;

// A light helicopter (category 5) at 52N 4E, on the ground below its CG
// height, else hovering at that height above the ground.
LiveAc rotorcraft(double aboveGroundFt, double headingDeg = 0.0)
{
    LiveAc ac = airliner();
    ac.category = AircraftCategory::rotorcraft;
    ac.radius = 0.0055;
    ac.baseTurnStep = 0.2 * kDegToRad;
    ac.turnStep = ac.baseTurnStep;
    ac.rotationPitch = -20.0 * kDegToRad;
    ac.climbOutPitch = -30.0 * kDegToRad;
    ac.flareTicks = 100;
    ac.noseLoweringTicks = 100;
    ac.rotationTicks = 100;
    ac.pitchUpTicks = 100;
    ac.maxAltitudeChangePerTick = 0.75;
    ac.standSpeed = 5.0;
    ac.staticCgHeight = kRotorCgFt;
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.heading = headingDeg * kDegToRad;
    const bool onGround = aboveGroundFt <= kRotorCgFt;
    ac.aboveGround = onGround ? kRotorCgFt : aboveGroundFt;
    ac.cur.altitude = kGroundFt + ac.aboveGround;
    ac.phase = onGround ? Phase::taxi : Phase::air;
    return ac;
}

// A sample at 52N 4E, `seconds` from now: on the ground (standing) at a
// height of 0, else that far above the ground.
PositionSample above(double seconds, double heightFt)
{
    const auto play = g_clock.load() + static_cast<std::int64_t>(seconds * 100.0);
    if (heightFt <= 0.0)
    {
        PositionSample s = sampleAt(52.0, 4.0, 0.0, 0.0, play);
        s.onGround = 1;
        return s;
    }
    return sampleAt(52.0, 4.0, kGroundFt + heightFt, 0.0, play);
}

struct Flown
{
    double worstAltitudeErrorFt = 0.0; // at the samples' moments
    double widestDriftM = 0.0;         // from 52N 4E
    double steepestPitchDeg = 0.0;
    double steepestBankDeg = 0.0;
};

class RotorcraftTest : public FlightTest
{
  protected:
    // Flies the aircraft g_liveAircraft[0] until its last sample is due and
    // a while beyond, comparing its height with the samples' at their
    // moments.
    static Flown flyThrough(const std::vector<PositionSample>& wanted, std::int64_t beyondTicks = 500);
};

Flown RotorcraftTest::flyThrough(const std::vector<PositionSample>& wanted, std::int64_t beyondTicks)
{
    Flown f;
    const std::int64_t end = wanted.back().playMoment + beyondTicks;
    while (g_clock.load() < end)
    {
        pass();
        const LiveAc& ac = g_liveAircraft.front();
        for (const PositionSample& s : wanted)
        {
            if (s.playMoment == g_clock.load())
            {
                const double want = s.airborne != 0 ? s.altitude : kGroundFt + kRotorCgFt;
                f.worstAltitudeErrorFt = std::max(f.worstAltitudeErrorFt, std::fabs(ac.cur.altitude - want));
            }
        }
        if (g_clock.load() <= wanted.back().playMoment)
        {
            f.widestDriftM = std::max(f.widestDriftM, gf_distanceNm({52.0, 4.0}, gf_here(ac)) * 1852.0);
        }
        f.steepestPitchDeg = std::max(f.steepestPitchDeg, std::fabs(ac.cur.pitch) * kRadToDeg);
        f.steepestBankDeg = std::max(f.steepestBankDeg, std::fabs(ac.cur.bank) * kRadToDeg);
    }
    return f;
}

struct VerticalCase
{
    const char* name;
    double startAboveFt; // at or below the CG height: standing on the ground
    // (seconds from now, height above the ground; 0 on the ground)
    std::vector<std::pair<double, double>> samples;
    bool groundAtEnd;
};

class RotorcraftVerticalTest : public RotorcraftTest, public ::testing::WithParamInterface<VerticalCase>
{
};

TEST_P(RotorcraftVerticalTest, ItClimbsAndComesDownStraightAtTheSamplesRate)
{
    const VerticalCase& c = GetParam();
    LiveAc ac = rotorcraft(c.startAboveFt);
    for (const auto& [seconds, height] : c.samples)
    {
        ac.samples.push_back(above(seconds, height));
    }
    const std::vector<PositionSample> wanted(ac.samples.begin(), ac.samples.end());
    g_liveAircraft = {ac};
    const Flown f = flyThrough(wanted);
    const LiveAc& a = g_liveAircraft.front();
    EXPECT_LE(f.worstAltitudeErrorFt, 30.0);
    EXPECT_LE(f.widestDriftM, 1.0);
    EXPECT_LE(f.steepestPitchDeg, kMostPitchDeg);
    EXPECT_LE(f.steepestBankDeg, 1.0);
    EXPECT_EQ(a.groundMode(), c.groundAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RotorcraftVerticalTest,
    ::testing::Values(VerticalCase{"lifts_off_straight_up", 0.0, {{0, 0}, {10, 0}, {40, 300}, {60, 300}}, false},
                      VerticalCase{"hovers_and_comes_straight_down",
                                   300.0,
                                   {{0, 300}, {20, 300}, {50, 60}, {60, 0}, {80, 0}},
                                   true},
                      VerticalCase{"climbs_fast_in_a_hover", 100.0, {{0, 100}, {20, 900}, {30, 900}}, false}),
    [](const auto& i) { return std::string(i.param.name); });

struct HeadingCase
{
    const char* name;
    double speedKt;    // east
    double featureDeg; // the true heading the feed sends
};

class RotorcraftHeadingTest : public RotorcraftTest, public ::testing::WithParamInterface<HeadingCase>
{
};

TEST_P(RotorcraftHeadingTest, ASlowRotorcraftPointsWhereTheFeedSaysAndFliesItsSamplesTime)
{
    const HeadingCase& c = GetParam();
    LiveAc ac = rotorcraft(300.0);
    const std::int64_t now = g_clock.load();
    for (int k = 0; k <= 4; ++k)
    {
        const LatLon p = gf_destinationPoint({52.0, 4.0}, kPi / 2.0, c.speedKt * 10.0 * k * kFeetPerNm / 3600.0);
        PositionSample s = sampleAt(p.lat, p.lon, kGroundFt + 300.0, c.speedKt, now + 1000 * k);
        s.headingKnown = 1;
        s.trueHeading = c.featureDeg * kDegToRad;
        ac.samples.push_back(s);
    }
    const PositionSample last = ac.samples.back();
    g_liveAircraft = {ac};
    double steepestBank = 0.0;
    while (g_clock.load() < last.playMoment)
    {
        pass();
        steepestBank = std::max(steepestBank, std::fabs(g_liveAircraft.front().cur.bank) * kRadToDeg);
    }
    const LiveAc& a = g_liveAircraft.front();
    EXPECT_NEAR(std::remainder(a.cur.heading * kRadToDeg - c.featureDeg, 360.0), 0.0, 1.0);
    EXPECT_LE(gf_distanceNm(gf_here(a), {last.latitude, last.longitude}) * 1852.0, 3.0);
    EXPECT_LE(steepestBank, 1.0);
    EXPECT_LE(std::fabs(a.cur.pitch) * kRadToDeg, kMostPitchDeg);
}

INSTANTIATE_TEST_SUITE_P(Cases, RotorcraftHeadingTest,
                         ::testing::Values(HeadingCase{"hovering_turns_on_the_spot", 0.0, 90.0},
                                           HeadingCase{"creeping_sideways", 10.0, 0.0},
                                           HeadingCase{"slow_along_its_nose", 25.0, 95.0}),
                         [](const auto& i) { return std::string(i.param.name); });

// Records every 2 s as a real feed sends them, each taken in 30 s before
// its moment: 60 s at 60 kt east, ending over 52N 4E at 500 ft; 30 s
// hovering there, scattered by a few metres, the speed of the first hover
// records still the 60 kt of before; a vertical descent at 500 fpm onto a
// pad there, reached at 150 s, and standing on it.
TEST_F(RotorcraftTest, AfterForwardFlightItHoversWhereItsRecordsStayAndComesDownOntoThePad)
{
    constexpr double kKt = 60.0;
    constexpr double kHoverFromS = 60.0;
    constexpr double kDescentFromS = 90.0;
    constexpr double kLandsAtS = 150.0;
    constexpr std::int64_t kTakenAheadTicks = 3000;
    const auto west = [](double seconds)
    {
        const double feet = kKt * seconds * kFeetPerNm / 3600.0;
        return gf_destinationPoint({52.0, 4.0}, 1.5 * kPi, feet);
    };
    LiveAc ac = rotorcraft(500.0, 90.0);
    const LatLon start = west(kHoverFromS);
    ac.cur.latitude = start.lat;
    ac.cur.longitude = start.lon;
    const std::int64_t now = g_clock.load();
    std::deque<PositionSample> feed;
    for (double t = 0.0; t <= kLandsAtS + 20.0; t += 2.0)
    {
        const auto play = now + static_cast<std::int64_t>(t * 100.0);
        if (t < kHoverFromS)
        {
            const LatLon p = west(kHoverFromS - t);
            feed.push_back(sampleAt(p.lat, p.lon, kGroundFt + 500.0, kKt, play));
        }
        else if (t < kLandsAtS)
        {
            const double height = t <= kDescentFromS ? 500.0 : 500.0 - (t - kDescentFromS) * 500.0 / 60.0;
            const double scatterFt = 12.0 * std::sin(t * 1.7);
            const LatLon p = gf_destinationPoint({52.0, 4.0}, t, std::fabs(scatterFt));
            const double kt = t < kHoverFromS + 7.0 ? kKt : 0.0;
            feed.push_back(sampleAt(p.lat, p.lon, kGroundFt + height, kt, play, t < kDescentFromS ? 0.0 : -500.0));
        }
        else
        {
            feed.push_back(sampleAt(52.0, 4.0, 0.0, 0.0, play));
        }
    }
    while (!feed.empty() && feed.front().playMoment <= now + kTakenAheadTicks)
    {
        ac.samples.push_back(feed.front());
        feed.pop_front();
    }
    g_liveAircraft = {ac};
    double farthestPastM = 0.0; // east of the hover point, over the data's hover and descent
    double steepestBankDeg = 0.0;
    double fastestHoverKt = 0.0; // over the last 15 s of the hover
    std::optional<double> landedAtS;
    LatLon before = gf_here(g_liveAircraft.front());
    double heightAt100 = 0.0;
    double heightAt120 = 0.0;
    for (std::int64_t tick = 1; tick <= static_cast<std::int64_t>((kLandsAtS + 20.0) * 100.0); ++tick)
    {
        while (!feed.empty() && feed.front().playMoment <= g_clock.load() + kTakenAheadTicks)
        {
            decodeExisting(g_liveAircraft.front(), feed.front());
            feed.pop_front();
        }
        pass();
        const LiveAc& a = g_liveAircraft.front();
        const double t = static_cast<double>(tick) / 100.0;
        const LatLon here = gf_here(a);
        steepestBankDeg = std::max(steepestBankDeg, std::fabs(a.cur.bank) * kRadToDeg);
        if (t >= kHoverFromS && here.lon > 4.0)
        {
            farthestPastM = std::max(farthestPastM, gf_distanceNm({52.0, 4.0}, here) * kMetresPerNm);
        }
        if (tick % 100 == 0)
        {
            if (t > kDescentFromS - 15.0 && t <= kDescentFromS)
            {
                fastestHoverKt = std::max(fastestHoverKt, gf_distanceNm(before, here) * 3600.0);
            }
            before = here;
        }
        if (tick == 10000)
            heightAt100 = a.cur.altitude - kGroundFt;
        if (tick == 12000)
            heightAt120 = a.cur.altitude - kGroundFt;
        if (!landedAtS && a.groundMode())
        {
            landedAtS = t;
            EXPECT_LE(gf_distanceNm({52.0, 4.0}, here) * kMetresPerNm, 10.0) << "lands beside the pad";
        }
    }
    EXPECT_LE(farthestPastM, 60.0) << "flew on through the hover";
    EXPECT_LE(fastestHoverKt, 3.0);
    EXPECT_LE(steepestBankDeg, 12.0);
    // 500 fpm: 167 ft in 20 s.
    EXPECT_NEAR(heightAt100 - heightAt120, 167.0, 40.0);
    ASSERT_TRUE(landedAtS.has_value());
    EXPECT_NEAR(*landedAtS, kLandsAtS, 4.0);
}

TEST_F(RotorcraftTest, ARotorcraftStandingOnItsStandLiftsOffStraightUp)
{
    LiveAc ac = rotorcraft(0.0, 190.0);
    ac.phase = Phase::parked;
    ac.previousSituation = Situation::taxi;
    // Parked: the front waits a week ahead on a made-up sample.
    PositionSample stand = above(0.0, 0.0);
    PositionSample week = stand;
    week.playMoment += 604800LL * 100;
    ac.samples = {stand, week};
    ac.extrapolationCount = 1;
    g_liveAircraft = {ac};
    decodeExisting(g_liveAircraft.front(), above(10.0, 100.0));
    decodeExisting(g_liveAircraft.front(), above(20.0, 200.0));
    const std::vector<PositionSample> wanted(g_liveAircraft.front().samples.begin(),
                                             g_liveAircraft.front().samples.end());
    ASSERT_EQ(wanted.size(), 3u);
    const Flown f = flyThrough({wanted[1], wanted[2]}, 0);
    const LiveAc& a = g_liveAircraft.front();
    EXPECT_FALSE(a.groundMode());
    EXPECT_LE(f.worstAltitudeErrorFt, 30.0);
    EXPECT_LE(f.widestDriftM, 1.0);
    EXPECT_NEAR(a.cur.heading * kRadToDeg, 190.0, 0.5);
}

TEST_F(FlightTest, ARotorcraftCreatedInAClimbKeepsItsPitchWithinAFewDegrees)
{
    LiveAc ac = rotorcraft(500.0);
    const std::int64_t now = g_clock.load();
    ac.samples = {sampleAt(52.0, 4.0, kGroundFt + 500.0, 60.0, now, 2000.0),
                  sampleAt(52.01, 4.0, kGroundFt + 800.0, 60.0, now + 1000, 2000.0)};
    lf_initialAttitude(ac);
    EXPECT_LE(std::fabs(ac.cur.pitch) * kRadToDeg, kMostPitchDeg);
}

} // namespace
} // namespace ovr::test

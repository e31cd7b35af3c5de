// Situations of real traffic in the air, flown pass by pass over flat ground:
// a go-around and a touch-and-go configure from the segment being flown, not
// from the samples half a minute ahead; a landing far from the park airport
// configures and touches down as any other; the roll-out brakes from one
// sample's speed to the next, and from the approach's to a first ground
// sample far slower; a sample far off the nose is turned to at a
// believable rate, never flown at sideways or backwards; and a glider
// circling between its reports circles at its own speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "airports/park_airport.h"
#include "core/geometry.h"
#include "core/loop_clock.h"
#include "flight_fixture.h"
#include "simlink/sim_ids.h"
#include "traffic/motion_config.h"
#include "traffic/motion_model.h"

namespace ovr::test
{
namespace
{

constexpr std::uint32_t kFlapsIntermediate = 10240;
constexpr std::uint32_t kFlapsTakeOff = 3072;
constexpr std::uint32_t kFlapsFull = 16383;

// One pass as seen from outside: the aircraft's height over the ground, its
// position, whether it is held on the ground and the events it sent.
struct Pass
{
    std::int64_t tick = 0;
    double heightFt = 0.0;
    LatLon at;
    double headingDeg = 0.0;
    bool held = false;
    bool touchedDown = false;
    std::vector<ClientEventCmd> events;
    double bankDeg = 0.0;
};

class AirSituationTest : public FlightTest
{
  protected:
    // Flies g_liveAircraft[0] for `ticks` passes.
    static std::vector<Pass> fly(std::int64_t ticks)
    {
        std::vector<Pass> passes;
        for (std::int64_t t = 0; t < ticks; ++t)
        {
            pass();
            const LiveAc& ac = g_liveAircraft.front();
            passes.push_back(Pass{t, ac.cur.altitude - kGroundFt, gf_here(ac), ac.cur.heading * kRadToDeg,
                                  ac.groundMode(), ac.touchdownMark(), takeEvents(),
                                  ac.cur.bank * kRadToDeg});
        }
        return passes;
    }

    // The first pass that sent this event, if any.
    static std::optional<Pass> firstSent(const std::vector<Pass>& passes, std::uint32_t id,
                                         std::uint32_t data)
    {
        for (const Pass& p : passes)
        {
            if (sent(p.events, id, data))
            {
                return p;
            }
        }
        return std::nullopt;
    }

    // Landing east at that height, configured for it.
    static LiveAc onFinal(double heightFt)
    {
        LiveAc ac = flyingEast(heightFt);
        ac.phase = Phase::approach;
        ac.sim.lastFlapsIndex = 3;
        ac.sim.lastThrottleIndex = 1;
        ac.motion.gearDown = 1;
        return ac;
    }

    // A sample `seconds` from now, `nm` east of 52N 4E, that far above the
    // ground (0: on the ground) at that speed and vertical rate.
    static PositionSample eastAt(double seconds, double nm, double heightFt, double speedKt,
                                 double rateFpm = 0.0)
    {
        const LatLon p = ahead(nm);
        const auto play = g_clock.load() + static_cast<std::int64_t>(seconds * 100.0);
        return sampleAt(p.lat, p.lon, heightFt > 0.0 ? kGroundFt + heightFt : 0.0, speedKt, play, rateFpm);
    }

    // Samples every `step` seconds along a straight run east at a steady
    // speed, from one height to another.
    static void addRun(LiveAc& ac, double fromS, double toS, double step, double fromFt, double toFt,
                       double speedKt, double startNm)
    {
        const double rate = (toFt - fromFt) / (toS - fromS) * 60.0;
        for (double t = fromS + step; t <= toS + 1e-9; t += step)
        {
            const double h = fromFt + (toFt - fromFt) * (t - fromS) / (toS - fromS);
            ac.samples.push_back(eastAt(t, startNm + speedKt * (t - fromS) / 3600.0, h, speedKt, rate));
        }
    }
};

TEST_F(AirSituationTest, AGoAroundKeepsItsGearDownUntilItsClimbHoldsAndTakesIntermediateFlapsFirst)
{
    LiveAc ac = onFinal(600.0);
    ac.samples = {eastAt(0.0, 0.0, 600.0, 140.0, -900.0)};
    // Down to 300 ft in 20 s, then up at 1,800 ft/min: the samples of the
    // climb are buffered from the start.
    addRun(ac, 0.0, 20.0, 2.0, 600.0, 300.0, 140.0, 0.0);
    addRun(ac, 20.0, 60.0, 2.0, 300.0, 1500.0, 140.0, 140.0 * 20.0 / 3600.0);
    g_liveAircraft = {ac};
    const std::vector<Pass> passes = fly(6000);
    const auto lowest = std::ranges::min_element(passes, {}, &Pass::heightFt);

    const std::optional<Pass> gearUp = firstSent(passes, kGearSet, 0);
    ASSERT_TRUE(gearUp.has_value());
    EXPECT_GT(gearUp->tick, lowest->tick);
    EXPECT_GE(gearUp->heightFt, lowest->heightFt + 50.0);
    // The first flaps step of the go-around is to the intermediate setting,
    // as its climb starts.
    std::optional<Pass> firstFlaps;
    for (const Pass& p : passes)
    {
        for (const ClientEventCmd& e : p.events)
        {
            if (e.eventId == kFlapsSet && !firstFlaps)
            {
                firstFlaps = p;
                EXPECT_EQ(e.data, kFlapsIntermediate);
            }
        }
    }
    ASSERT_TRUE(firstFlaps.has_value());
    EXPECT_GE(firstFlaps->tick, lowest->tick - 200);
    const std::optional<Pass> flapsTakeOff = firstSent(passes, kFlapsSet, kFlapsTakeOff);
    ASSERT_TRUE(flapsTakeOff.has_value());
    EXPECT_GE(flapsTakeOff->heightFt, 1000.0);
}

TEST_F(AirSituationTest, ATouchAndGoTouchesDownOnItsGearAndClimbsAwayWithItsSpoilersIn)
{
    LiveAc ac = onFinal(100.0);
    ac.samples = {eastAt(0.0, 0.0, 100.0, 130.0, -700.0), eastAt(6.0, 0.216, 30.0, 128.0, -700.0),
                  eastAt(9.0, 0.322, 0.0, 125.0)};
    addRun(ac, 9.0, 21.0, 4.0, 0.0, 0.0, 120.0, 0.322);
    addRun(ac, 21.0, 60.0, 3.0, 40.0, 900.0, 140.0, 0.722);
    g_liveAircraft = {ac};
    const std::vector<Pass> passes = fly(6000);

    const auto touchdown = std::ranges::find_if(passes, &Pass::touchedDown);
    ASSERT_NE(touchdown, passes.end());
    const std::optional<Pass> gearUp = firstSent(passes, kGearSet, 0);
    if (gearUp)
    {
        EXPECT_GT(gearUp->tick, touchdown->tick);
    }
    // Climbing away again, the spoilers of the touchdown come in and stay in.
    const auto liftOff = std::find_if(touchdown, passes.end(), [](const Pass& p) { return !p.held; });
    ASSERT_NE(liftOff, passes.end());
    EXPECT_GT(passes.back().heightFt, 500.0);
    std::optional<std::uint32_t> lastSpoilers;
    for (auto p = touchdown; p != passes.end(); ++p)
    {
        for (const ClientEventCmd& e : p->events)
        {
            if (e.eventId == kSpoilersSet)
            {
                lastSpoilers = e.data;
            }
        }
    }
    ASSERT_TRUE(lastSpoilers.has_value());
    EXPECT_EQ(*lastSpoilers, 0u);
}

TEST_F(AirSituationTest, ALandingFarFromTheParkAirportConfiguresAndTouchesDown)
{
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport = Airport{};
    }
    LiveAc ac = flyingEast(1400.0);
    ac.sim.lastFlapsIndex = 0;
    ac.sim.lastThrottleIndex = 3;
    ac.motion.gearDown = 0;
    // 700 ft/min down at 140 kt, on the runway after two minutes.
    ac.samples = {eastAt(0.0, 0.0, 1400.0, 140.0, -700.0)};
    addRun(ac, 0.0, 115.0, 5.0, 1400.0, 58.0, 140.0, 0.0);
    ac.samples.push_back(eastAt(120.0, 140.0 * 120.0 / 3600.0, 0.0, 130.0));
    ac.samples.push_back(eastAt(140.0, 140.0 * 120.0 / 3600.0 + 0.5, 0.0, 40.0));
    g_liveAircraft = {ac};
    const std::vector<Pass> passes = fly(14000);

    const std::optional<Pass> gearDown = firstSent(passes, kGearSet, 1);
    ASSERT_TRUE(gearDown.has_value());
    EXPECT_GE(gearDown->heightFt, 1000.0);
    const std::optional<Pass> flapsFull = firstSent(passes, kFlapsSet, kFlapsFull);
    ASSERT_TRUE(flapsFull.has_value());
    EXPECT_GE(flapsFull->heightFt, 1000.0);
    EXPECT_TRUE(std::ranges::any_of(passes, &Pass::touchedDown));
}

struct CreatedLowCase
{
    const char* name;
    double heightFt;
    double rateFpm;
    std::uint32_t flaps; // index afterwards, 4 = none sent
};

class CreatedLowTest : public AirSituationTest, public ::testing::WithParamInterface<CreatedLowCase>
{
};

TEST_P(CreatedLowTest, AnAircraftCreatedLowShowsTheFlapsOfItsWayAtOnce)
{
    const CreatedLowCase& c = GetParam();
    LiveAc ac = flyingEast(c.heightFt);
    ac.sim.lastFlapsIndex = 4;
    ac.samples = {eastAt(0.0, 0.0, c.heightFt, 140.0, c.rateFpm),
                  eastAt(5.0, 0.2, c.heightFt, 140.0, c.rateFpm)};
    gf_configureAirSpawn(ac);
    EXPECT_EQ(ac.sim.lastFlapsIndex, c.flaps);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreatedLowTest,
                         ::testing::Values(CreatedLowCase{"on_final", 600.0, -700.0, 3},
                                           CreatedLowCase{"descending_at_1800_ft", 1800.0, -700.0, 2},
                                           CreatedLowCase{"climbing_out", 600.0, 1500.0, 4}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AirSituationTest, TheRollOutBrakesFromOneSamplesSpeedToTheNext)
{
    LiveAc ac = flyingEast(10.0);
    ac.phase = Phase::rollOut;
    ac.motion.rollKt = 130.0; // touched down at 130 kt
    // 130 kt to 40 kt over 20 s: 0.472 NM.
    ac.samples = {eastAt(0.0, 0.0, 0.0, 130.0), eastAt(20.0, 0.4722, 0.0, 40.0)};
    const PositionSample end = ac.samples.back();
    g_liveAircraft = {ac};
    const std::vector<Pass> passes = fly(2000);
    // Speeds over whole seconds.
    std::vector<double> speeds;
    for (std::size_t k = 100; k < passes.size(); k += 100)
    {
        speeds.push_back(gf_distanceNm(passes[k - 100].at, passes[k].at) * 3600.0);
    }
    ASSERT_GE(speeds.size(), 18u);
    EXPECT_GE(speeds.front(), 115.0);
    EXPECT_LE(speeds[17], 60.0);
    for (std::size_t k = 1; k < speeds.size(); ++k)
    {
        EXPECT_LE(speeds[k], speeds[k - 1] + 1.0) << "second " << k;
    }
    EXPECT_LE(gf_distanceNm(passes.back().at, {end.latitude, end.longitude}) * 1852.0, 5.0);
}

// Records seconds apart: the first one on the ground is far along the
// roll-out, much slower than the approach. The aircraft touches down before
// it and brakes to its speed on the way, never as fast as it flew.
TEST_F(AirSituationTest, ALandingWhoseFirstGroundSampleIsFarSlowerTouchesDownBeforeItAndBrakes)
{
    LiveAc ac = onFinal(150.0);
    // 145 kt at 150 ft, then 60 kt on the runway 1.4 NM on, 40 s later.
    ac.samples = {eastAt(0.0, 0.0, 150.0, 145.0, -700.0), eastAt(40.0, 1.4, 0.0, 60.0)};
    const PositionSample ground = ac.samples.back();
    g_liveAircraft = {ac};
    const std::vector<Pass> passes = fly(4500);

    const LatLon there{ground.latitude, ground.longitude};
    const auto arrives = std::ranges::find_if(passes, [&](const Pass& p)
                                              { return gf_distanceNm(p.at, there) * kMetresPerNm <= 10.0; });
    ASSERT_NE(arrives, passes.end());
    const auto touchdown = std::ranges::find_if(passes, &Pass::touchedDown);
    ASSERT_NE(touchdown, passes.end());
    EXPECT_GE(gf_distanceNm(touchdown->at, there) * kMetresPerNm, 500.0);
    // Over the last second before it, within a braking step of its speed.
    const auto at = static_cast<std::size_t>(arrives - passes.begin());
    ASSERT_GE(at, 100u);
    EXPECT_LE(gf_distanceNm(passes[at - 100].at, arrives->at) * 3600.0, 75.0);
    // Never quicker than an aircraft brakes: 5 m/s (10 kt) a second.
    double before = -1.0;
    for (std::size_t k = static_cast<std::size_t>(touchdown - passes.begin()) + 100; k <= at; k += 100)
    {
        const double kt = gf_distanceNm(passes[k - 100].at, passes[k].at) * 3600.0;
        if (before >= 0.0)
        {
            EXPECT_LE(before - kt, 10.0) << "second " << k / 100;
        }
        before = kt;
    }
}

// A glider circling in a thermal at 45 kt, a circle of 80 m radius every
// 20 s, reported every 7 s: it circles as its data does, at its own speed,
// not crawling along the short way between the reports nor flying straight
// past samples it took for passed.
TEST_F(AirSituationTest, AGliderCirclingBetweenItsReportsCirclesAtItsOwnSpeed)
{
    LiveAc ac = flyingEast(3000.0);
    ac.category = AircraftCategory::light;
    ac.baseTurnStep = 0.15 * kDegToRad;
    ac.turnStep = ac.baseTurnStep;
    ac.cur.trueAirspeed = 45.0;
    constexpr double kRadiusFt = 80.0 / 0.3048;
    constexpr double kPeriodS = 20.0;
    constexpr double kReportedS = 140.0;
    // Turning right from east: the centre lies south.
    const LatLon centre = gf_destinationPoint({52.0, 4.0}, kPi, kRadiusFt);
    const auto now = g_clock.load();
    ac.samples.clear();
    for (double s = 0.0; s <= kReportedS; s += 7.0)
    {
        const LatLon p = gf_destinationPoint(centre, kTwoPi * s / kPeriodS, kRadiusFt);
        ac.samples.push_back(
            sampleAt(p.lat, p.lon, kGroundFt + 3000.0, 45.0, now + static_cast<std::int64_t>(s * 100.0)));
    }
    g_liveAircraft = {ac};
    const std::vector<Pass> passes = fly(static_cast<std::int64_t>(kReportedS * 100.0));
    double slowestKt = 1e9;
    double turnedDeg = 0.0;
    for (std::size_t k = 100; k < passes.size(); k += 100)
    {
        slowestKt = std::min(slowestKt, gf_distanceNm(passes[k - 100].at, passes[k].at) * 3600.0);
        turnedDeg += std::remainder(passes[k].headingDeg - passes[k - 100].headingDeg, 360.0);
    }
    // Its kind's least, 35 kt, over the chord of a second of its circle.
    EXPECT_GE(slowestKt, 33.0);
    // The data turns seven circles; the least it may turn is five.
    EXPECT_GE(turnedDeg, 5.0 * 360.0);
}

// The same glider reported every 4.7 s with its tracks, as the service
// sends them: between each two reports it turns on as its data does and
// keeps to its data's circle, a few seconds behind at most. Turned tighter
// towards each report and flown straight on to it, it came to each with
// its nose behind its data's, took the next ones for passed and left the
// circle, 150 m off it and 310 m from its data.
TEST_F(AirSituationTest, AGliderCirclingBetweenItsReportsKeepsToItsDataCircles)
{
    LiveAc ac = flyingEast(3000.0);
    ac.category = AircraftCategory::light;
    ac.baseTurnStep = 0.15 * kDegToRad;
    ac.turnStep = ac.baseTurnStep;
    constexpr double kRadiusFt = 80.0 / 0.3048;
    constexpr double kPeriodS = 20.0;
    constexpr double kReportedS = 140.0;
    const double kt = kTwoPi * 80.0 / kPeriodS / 0.514444;
    ac.cur.trueAirspeed = kt;
    // Turning right from east: the centre lies south.
    const LatLon centre = gf_destinationPoint({52.0, 4.0}, kPi, kRadiusFt);
    const auto dataAt = [&](double s) { return gf_destinationPoint(centre, kTwoPi * s / kPeriodS, kRadiusFt); };
    const auto now = g_clock.load();
    ac.samples.clear();
    for (double s = 0.0; s <= kReportedS; s += 4.7)
    {
        const LatLon p = dataAt(s);
        PositionSample sample =
            sampleAt(p.lat, p.lon, kGroundFt + 3000.0, kt, now + static_cast<std::int64_t>(s * 100.0));
        sample.track = std::fmod(90.0 + 360.0 * s / kPeriodS, 360.0);
        sample.feedTime = 1.78e9 + s;
        ac.samples.push_back(sample);
    }
    g_liveAircraft = {ac};
    const std::vector<Pass> passes = fly(static_cast<std::int64_t>(kReportedS * 100.0));
    double farthestM = 0.0;
    double offCircleM = 0.0;
    for (std::size_t k = 500; k < passes.size(); k += 100)
    {
        farthestM = std::max(farthestM, gf_distanceNm(passes[k].at, dataAt(static_cast<double>(k) / 100.0)) * 1852.0);
        offCircleM = std::max(offCircleM, std::fabs(gf_distanceNm(passes[k].at, centre) * 1852.0 - 80.0));
    }
    // On its data's circle, a second or two off it at most, and not
    // falling further behind circle by circle (met with its nose held on
    // the bearing to each report, it lost 5 s in two minutes).
    EXPECT_LE(offCircleM, 30.0);
    EXPECT_LE(farthestM, 60.0);
}

// What follows the sample far off the nose.
enum class Then
{
    onAlongItsWay,  // a sample 2 NM further the same way
    aheadOfTheNose, // a sample 3 NM ahead of the nose
    nothing,
};

struct FarOffCase
{
    const char* name;
    double offDeg; // of the next sample from the nose, to the right
    double nm;     // and its distance
    Then then;
    bool turnsToIt;
};

class FarOffTest : public AirSituationTest, public ::testing::WithParamInterface<FarOffCase>
{
};

TEST_P(FarOffTest, ASampleFarOffTheNoseIsTurnedToNotFlownAtSideways)
{
    const FarOffCase& c = GetParam();
    LiveAc ac = flyingEast(5000.0);
    ac.cur.trueAirspeed = 250.0;
    const double bearing = kPi / 2.0 + c.offDeg * kDegToRad;
    const LatLon next = gf_destinationPoint({52.0, 4.0}, bearing, c.nm * kFeetPerNm);
    const auto now = g_clock.load();
    const auto nextTicks = static_cast<std::int64_t>(c.nm / 250.0 * 360000.0);
    ac.samples = {sampleAt(52.0, 4.0, kGroundFt + 5000.0, 250.0, now),
                  sampleAt(next.lat, next.lon, kGroundFt + 5000.0, 250.0, now + nextTicks)};
    LatLon last = next;
    std::int64_t lastTicks = nextTicks;
    if (c.then != Then::nothing)
    {
        last = c.then == Then::aheadOfTheNose ? ahead(3.0)
                                              : gf_destinationPoint(next, bearing, 2.0 * kFeetPerNm);
        lastTicks += static_cast<std::int64_t>(gf_distanceNm(next, last) / 250.0 * 360000.0);
        ac.samples.push_back(sampleAt(last.lat, last.lon, kGroundFt + 5000.0, 250.0, now + lastTicks));
    }
    g_liveAircraft = {ac};
    const std::vector<Pass> passes = fly(lastTicks + 12000);

    double worstCrab = 0.0;
    double widestFromEast = 0.0;
    for (std::size_t k = 10; k < passes.size(); k += 10)
    {
        const double nm = gf_distanceNm(passes[k - 10].at, passes[k].at);
        if (nm * 1852.0 < 1.0)
        {
            continue;
        }
        const double track = gf_bearing(passes[k - 10].at, passes[k].at) * kRadToDeg;
        worstCrab = std::max(worstCrab, std::fabs(std::remainder(passes[k].headingDeg - track, 360.0)));
        widestFromEast =
            std::max(widestFromEast, std::fabs(std::remainder(passes[k].headingDeg - 90.0, 360.0)));
    }
    EXPECT_LE(worstCrab, 5.0);
    // The wings are level as the turn ends: never banked beyond 10 degrees
    // for long while the nose turns at less than a quarter of the rate
    // that bank turns it.
    int bankedStraightS = 0;
    int run = 0;
    for (std::size_t k = 100; k < passes.size(); k += 100)
    {
        const double bank = std::fabs(passes[k].bankDeg);
        const double turnDegPerS =
            std::fabs(std::remainder(passes[k].headingDeg - passes[k - 100].headingDeg, 360.0));
        const double bankTurnDegPerS = 9.80665 * std::tan(bank * kDegToRad) / (250.0 * 0.514444) * kRadToDeg;
        run = bank > 10.0 && turnDegPerS < 0.25 * bankTurnDegPerS ? run + 1 : 0;
        bankedStraightS = std::max(bankedStraightS, run);
    }
    EXPECT_LE(bankedStraightS, 2);
    if (!c.turnsToIt)
    {
        // Past it already: on along the nose, no turn back.
        EXPECT_LE(widestFromEast, 10.0);
        return;
    }
    // And it gets there.
    double nearest = 1e9;
    for (const Pass& p : passes)
    {
        nearest = std::min(nearest, gf_distanceNm(p.at, last));
    }
    EXPECT_LE(nearest * 1852.0, 50.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FarOffTest,
    ::testing::Values(FarOffCase{"sixty_degrees_off", 60.0, 3.0, Then::onAlongItsWay, true},
                      FarOffCase{"behind_the_nose", 150.0, 4.0, Then::onAlongItsWay, true},
                      FarOffCase{"far_behind_alone", 170.0, 6.0, Then::nothing, true},
                      FarOffCase{"just_passed_with_one_ahead", 170.0, 0.2, Then::aheadOfTheNose, true},
                      FarOffCase{"just_passed_alone", 170.0, 0.2, Then::nothing, false}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
} // namespace ovr::test

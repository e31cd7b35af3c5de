#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "feed_positions.h"
#include "flight_check.h"
#include "trace_model.h"

using namespace ovr::traceplot;

namespace
{

constexpr double kEpochS = 1780308000.0;
constexpr double kMetresPerDegree = 111195.0;
constexpr double kLat0 = 50.0;
constexpr double kLon0 = 8.0;
constexpr double kDelayS = 33.0;

// A moment of a flight in metres from a fixed point.
struct Point
{
    double t = 0.0;
    double northM = 0.0;
    double eastM = 0.0;
    double altFt = 0.0;
    bool ground = false;
    double headingDeg = 90.0;
    bool gear = false;
    double flaps = 0.0;
    double bankDeg = 0.0;
    double throttle = 0.0;
    // The speed the feed reports here; none: the speed of the step to the
    // next point.
    std::optional<double> gsKt = std::nullopt;
};

double latOf(const Point& p)
{
    return kLat0 + p.northM / kMetresPerDegree;
}

double lonOf(const Point& p)
{
    return kLon0 + p.eastM / (kMetresPerDegree * std::cos(kLat0 * 3.14159265358979 / 180.0));
}

// The feed reports the nose as the point's heading (unless it sends none),
// and the track and speed of the step to the next point (of the last step
// at the end).
FeedAircraft feedOf(const std::string& key, const std::string& callsign, const std::vector<Point>& points,
                    const std::string& category = "A3", bool noseSent = true,
                    const std::string& type = "A20N")
{
    FeedAircraft a{key, callsign, "D-" + key, category, type, {}};
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Point& p = points[i];
        const Point& from = i + 1 < points.size() || i == 0 ? p : points[i - 1];
        const Point& to = i + 1 < points.size() ? points[i + 1] : p;
        const double metres = std::hypot(to.northM - from.northM, to.eastM - from.eastM);
        const double east = to.eastM - from.eastM;
        const double north = to.northM - from.northM;
        const double radians = metres > 0.0 ? std::atan2(east, north) : 0.0;
        const double track = std::fmod(radians * 180.0 / 3.14159265358979 + 360.0, 360.0);
        const double knots = to.t > from.t ? metres / (to.t - from.t) * 3600.0 / 1852.0 : 0.0;
        a.positions.push_back(FeedPosition{kEpochS + p.t, latOf(p), lonOf(p), p.altFt, p.ground, p.altFt,
                                           track, p.gsKt.value_or(knots),
                                           noseSent ? std::optional<double>(p.headingDeg) : std::nullopt});
    }
    return a;
}

// What the program shows: the feed's points `delay` seconds after their time.
TracedObject objectOf(long long id, const std::string& callsign, const std::vector<Point>& points,
                      double delay = kDelayS)
{
    TracedObject o;
    o.id = id;
    o.kind = ObjectKind::live;
    o.callsign = callsign;
    for (const Point& p : points)
        o.samples.push_back(Sample{(p.t + delay) * 1000.0, latOf(p), lonOf(p), p.altFt, p.ground,
                                   p.headingDeg, p.gear, p.flaps, 0.0, p.bankDeg, p.throttle});
    return o;
}

// East at `speed` m/s and a constant altitude, one point a second.
std::vector<Point> straight(int seconds, double speed, double altFt, bool ground = false)
{
    std::vector<Point> points;
    for (int t = 0; t <= seconds; ++t)
        points.push_back(Point{static_cast<double>(t), 0.0, speed * t, altFt, ground});
    return points;
}

// A descent at `fpm` to the ground at 0 ft, then the roll-out.
std::vector<Point> landing(double fpm)
{
    std::vector<Point> points;
    double alt = 1200.0;
    for (int t = 0; t <= 200; ++t)
    {
        const bool ground = alt <= 0.0;
        points.push_back(Point{static_cast<double>(t), 0.0, 70.0 * t, std::max(alt, 0.0), ground, 90.0, true, 30.0});
        alt -= fpm / 60.0;
    }
    return points;
}

// A trace of the objects with a table every second from their first moment
// (or `fromMs`) to their last (or `untilMs`); the user stands at the fixed
// point when `user` is set.
Trace traceOf(const std::vector<TracedObject>& objects, bool user = false, double untilMs = 0.0,
              double fromMs = std::numeric_limits<double>::infinity())
{
    Trace trace;
    trace.objects = objects;
    double first = std::numeric_limits<double>::infinity();
    double last = -first;
    for (const TracedObject& o : objects)
    {
        for (const Sample& s : o.samples)
        {
            first = std::min(first, s.tMs);
            last = std::max(last, s.tMs);
        }
    }
    std::vector<double>& times = trace.tableTimesMs;
    for (double t = std::min(first, fromMs); t <= std::max(last, untilMs); t += 1000.0)
        times.push_back(t);
    trace.lastTableMs = times.empty() ? 0.0 : times.back();
    if (user)
    {
        TracedObject u;
        u.id = 1000;
        u.kind = ObjectKind::user;
        for (double t : times)
            u.samples.push_back(Sample{t, kLat0, kLon0, 364.0, true});
        trace.objects.insert(trace.objects.begin(), u);
    }
    return trace;
}

FlightCheck check(const std::vector<TracedObject>& objects, const std::vector<FeedAircraft>& feed,
                  std::optional<double> delay = std::nullopt, std::optional<double> rangeNm = std::nullopt,
                  double untilMs = 0.0, const std::vector<StandPoint>& stands = {},
                  double fromMs = std::numeric_limits<double>::infinity())
{
    CheckOptions options;
    options.epochMsAtZero = kEpochS * 1000.0;
    options.delayS = delay;
    options.rangeNm = rangeNm;
    options.stands = stands;
    return checkFlights(traceOf(objects, rangeNm.has_value(), untilMs, fromMs), feed, options);
}

std::vector<bool> passes(const FlightCheck& c)
{
    std::vector<bool> out;
    for (const LimitCheck& l : c.limits)
        out.push_back(l.pass);
    return out;
}

// The limits in the order the check gives them.
enum Limit
{
    kGroundWhileAirborne,
    kStep,
    kSink,
    kDrop,
    kCrab,
    kSurge,
    kGear,
    kError,
    kCreated,
    kFlapsLow,
    kGearAtTouchdown,
    kAirCrab,
    kAirborneWhileFeedGround,
    kAltitude,
    kAbsent,
    kWrongWay,
    kCreep,
    kWeave,
    kRollingError,
    kBackingNose,
    kUnflownMove,
    kBankedStraight,
    kTouchdownBank,
    kOffSpeed,
    kSlowAirborne,
    kStopCreep,
    kGroundAccel,
    kLateCreation,
    kTaxiThrottle,
    kSpeedLeap,
    kLimitCount
};

} // namespace

TEST(FeedPositions, ReadPerAircraftInTimeOrderEachReportOnce)
{
    std::istringstream in(
        R"({"sent":10,"key":"3C0001","callsign":"DLH1","registration":"D-AIAA","data_time":8.5,"lat":50,"lon":8,"alt_ft":3000,"on_ground":false,"buffer":-1})"
        "\n"
        R"({"sent":12,"key":"3C0001","callsign":"","registration":"D-AIAA","data_time":8.5,"lat":50,"lon":8,"alt_ft":3000,"on_ground":false,"buffer":-1})"
        "\n"
        "not json\n"
        R"({"sent":12,"key":"3C0002","callsign":"BAW2","data_time":9,"lat":51,"lon":0,"on_ground":true})"
        "\n"
        R"({"sent":12,"key":"3C0001","callsign":"DLH1","data_time":6.0,"lat":49.9,"lon":8,"alt_ft":2800})"
        "\n"
        R"({"sent":12,"key":"3C0003","callsign":"DLH3","lat":49.9,"lon":8})"
        "\n");
    const std::vector<FeedAircraft> feed = readFeedPositions(in);
    ASSERT_EQ(feed.size(), 2u);
    EXPECT_EQ(feed[0].key, "3C0001");
    EXPECT_EQ(feed[0].callsign, "DLH1") << "an empty callsign keeps the one known";
    EXPECT_EQ(feed[0].registration, "D-AIAA");
    ASSERT_EQ(feed[0].positions.size(), 2u);
    EXPECT_DOUBLE_EQ(feed[0].positions[0].dataTime, 6.0);
    EXPECT_DOUBLE_EQ(feed[0].positions[1].altFt, 3000.0);
    EXPECT_TRUE(feed[1].positions[0].onGround);
}

TEST(TraceRead, ObjectsCarryTheirAttitudeConfigurationGroundAndTheClock)
{
    std::istringstream in(
        R"({"t_ms":0,"kind":"clock","epoch_ms":1780308000500})"
        "\n"
        R"({"t_ms":1000,"kind":"objects","objects":[{"id":3,"atc_id":"DLH1","owner":"Vora","atc_model":"A20N","lat":50,"lon":8,"alt_ft":900,"on_ground":false,"heading_deg":251.5,"gear_down":true,"flaps_percent":37.5,"ground_ft":364,"bank_deg":-12.5,"throttle_percent":[62.0,60.0]}]})"
        "\n");
    const Trace trace = readTrace(in);
    ASSERT_TRUE(trace.epochMsAtZero.has_value());
    EXPECT_DOUBLE_EQ(*trace.epochMsAtZero, 1780308000500.0);
    ASSERT_EQ(trace.objects.size(), 1u);
    const Sample& s = trace.objects[0].samples.at(0);
    EXPECT_DOUBLE_EQ(s.headingDeg, 251.5);
    EXPECT_TRUE(s.gearDown);
    EXPECT_DOUBLE_EQ(s.flapsPercent, 37.5);
    EXPECT_DOUBLE_EQ(s.groundFt, 364.0);
    EXPECT_DOUBLE_EQ(s.bankDeg, -12.5);
    EXPECT_DOUBLE_EQ(s.throttlePercent, 62.0) << "the first engine's";
    EXPECT_EQ(trace.objects[0].atcModel, "A20N");
}

TEST(FlightCheck, AFaithfulFlightPassesAndTheDelayIsFound)
{
    const std::vector<Point> path = straight(200, 120.0, 6000.0);
    const FlightCheck c = check({objectOf(5, "DLH1", path)}, {feedOf("3C0001", "DLH1", path)});
    EXPECT_DOUBLE_EQ(c.delayS, kDelayS);
    ASSERT_EQ(c.aircraft.size(), 1u);
    EXPECT_EQ(c.aircraft[0].feedKey, "3C0001");
    EXPECT_NEAR(c.aircraft[0].airborne.worstM, 0.0, 1.0);
    EXPECT_NEAR(c.aircraft[0].fastestStepMps, 120.0, 1.0);
    EXPECT_TRUE(c.passed()) << checkText(c);
    EXPECT_NE(checkText(c).find("Flight check: PASS"), std::string::npos);
}

TEST(FlightCheck, AnAircraftAheadOfItsDataShowsItsOwnDelayAndItsError)
{
    const std::vector<Point> path = straight(200, 120.0, 6000.0);
    // 10 s ahead of its data: 1.2 km off at the program's delay.
    const FlightCheck c = check({objectOf(5, "DLH1", path, kDelayS - 10.0)}, {feedOf("3C0001", "DLH1", path)},
                                kDelayS);
    ASSERT_EQ(c.aircraft.size(), 1u);
    ASSERT_TRUE(c.aircraft[0].ownDelayS.has_value());
    EXPECT_DOUBLE_EQ(*c.aircraft[0].ownDelayS, kDelayS - 10.0);
    EXPECT_NEAR(c.airborne.medianM, 1200.0, 5.0);
    EXPECT_FALSE(c.limits.at(kError).pass);
}

TEST(FlightCheck, AircraftAreMatchedByCallsignThenByWhereTheyFlew)
{
    const std::vector<Point> north = [] {
        std::vector<Point> p = straight(120, 100.0, 5000.0);
        for (Point& q : p)
            q.northM = 20000.0;
        return p;
    }();
    const std::vector<Point> south = straight(120, 100.0, 5000.0);
    const std::vector<FeedAircraft> feed = {feedOf("3C0001", "DLH1", north), feedOf("3C0002", "DLH1", south),
                                            feedOf("3C0003", "ABCDEFGHIJKLMN", south), feedOf("3C0004", "", south)};
    const FlightCheck c = check({objectOf(5, "DLH1", south), objectOf(6, "DLH1", north),
                                 objectOf(7, "ABCDEFGHIJKL", south), objectOf(8, "D-3C0004", south),
                                 objectOf(9, "XYZ9", south)},
                                feed);
    ASSERT_EQ(c.aircraft.size(), 5u);
    EXPECT_EQ(c.aircraft[0].feedKey, "3C0002");
    EXPECT_EQ(c.aircraft[1].feedKey, "3C0001");
    EXPECT_EQ(c.aircraft[2].feedKey, "3C0003") << "the simulator keeps 12 characters";
    EXPECT_EQ(c.aircraft[3].feedKey, "3C0004") << "the registration as the tail number";
    EXPECT_EQ(c.aircraft[4].feedKey, "");
}

// The service may send one flight under two transponder ids, a few hundred
// feet apart over the same ground; the program flies one of them.
TEST(FlightCheck, TwinsOfOneCallsignAreToldApartByTheirHeight)
{
    const std::vector<Point> low = straight(120, 100.0, 5000.0);
    std::vector<Point> high = straight(120, 100.0, 5300.0);
    std::vector<Point> flown = low;
    for (Point& p : high)
        p.eastM -= 5.0; // the twin a little nearer over the ground
    for (Point& p : flown)
        p.eastM -= 4.0;
    const FeedAircraft lowFeed = feedOf("3C0001", "DLH1", low);
    const FeedAircraft highFeed = feedOf("3C0002", "DLH1", high);
    for (const std::vector<FeedAircraft>& feed : {std::vector{lowFeed, highFeed}, std::vector{highFeed, lowFeed}})
    {
        const FlightCheck c = check({objectOf(5, "DLH1", flown)}, feed);
        ASSERT_EQ(c.aircraft.size(), 1u);
        EXPECT_EQ(c.aircraft[0].feedKey, "3C0001");
        EXPECT_TRUE(c.limits.at(kAltitude).pass);
    }
}

TEST(FlightCheck, WithoutTheTraceClockTheCheckCannotStart)
{
    Trace trace;
    EXPECT_THROW(checkFlights(trace, {}), std::runtime_error);
}

// On the ground at 8 m/s east, standing from 60 s to 180 s, then on.
std::vector<Point> taxiWithStop()
{
    std::vector<Point> points;
    double east = 0.0;
    for (int t = 0; t <= 240; ++t)
    {
        points.push_back(Point{static_cast<double>(t), 0.0, east, 0.0, true});
        east += t < 60 || t >= 180 ? 8.0 : 0.0;
    }
    return points;
}

// Standing nose east until 60 s, pushed back west at 1.5 m/s for 30 s with
// the nose east, standing again, then taxiing east.
std::vector<Point> pushbackThenTaxi()
{
    std::vector<Point> points;
    double east = 0.0;
    for (int t = 0; t <= 240; ++t)
    {
        points.push_back(Point{static_cast<double>(t), 0.0, east, 0.0, true});
        east += t >= 60 && t < 90 ? -1.5 : (t >= 150 ? 8.0 : 0.0);
    }
    return points;
}

// On the ground at 8 m/s east, a quarter circle left over ten seconds,
// then north.
std::vector<Point> taxiRoundACorner()
{
    std::vector<Point> points;
    const double radius = 8.0 * 10.0 / (3.14159265358979 / 2.0);
    for (int t = 0; t <= 200; ++t)
    {
        Point p{static_cast<double>(t), 0.0, 8.0 * std::min(t, 60), 0.0, true, 90.0};
        if (t > 60)
        {
            const double turned = std::min(t - 60, 10) / 10.0 * 3.14159265358979 / 2.0;
            p.eastM += radius * std::sin(turned);
            p.northM = radius * (1.0 - std::cos(turned)) + 8.0 * std::max(t - 70, 0);
            p.headingDeg = 90.0 - turned * 180.0 / 3.14159265358979;
        }
        points.push_back(p);
    }
    return points;
}

// On the ground at 8 m/s east, standing from 60 s to 80 s, then on.
std::vector<Point> taxiWithShortStop()
{
    std::vector<Point> points;
    double east = 0.0;
    for (int t = 0; t <= 160; ++t)
    {
        points.push_back(Point{static_cast<double>(t), 0.0, east, 0.0, true});
        east += t < 60 || t >= 80 ? 8.0 : 0.0;
    }
    return points;
}

// In cruise at 100 m/s, from 40 s to 70 s turning right at 3 degrees a
// second, banked as that turn banks an aircraft.
std::vector<Point> turnInCruise()
{
    constexpr double kSpeed = 100.0;
    constexpr double kRate = 3.0;
    const double bank =
        std::atan(kSpeed * kRate * 3.14159265358979 / 180.0 / 9.80665) * 180.0 / 3.14159265358979;
    std::vector<Point> points;
    double north = 0.0;
    double east = 0.0;
    double heading = 90.0;
    for (int t = 0; t <= 120; ++t)
    {
        const bool turning = t >= 40 && t < 70;
        points.push_back(Point{static_cast<double>(t), north, east, 8000.0, false, heading, false, 0.0,
                               turning ? bank : 0.0});
        // Along the mean heading of the second to come.
        const double next = heading + (turning ? kRate : 0.0);
        const double mean = (heading + next) / 2.0 * 3.14159265358979 / 180.0;
        north += kSpeed * std::cos(mean);
        east += kSpeed * std::sin(mean);
        heading = next;
    }
    return points;
}

// From standing, the take-off roll east at 2.5 m/s per second to 75 m/s,
// then on at that speed, all on the ground, at full throttle.
std::vector<Point> takeoffRoll()
{
    std::vector<Point> points;
    for (int t = 0; t <= 60; ++t)
    {
        const double s = static_cast<double>(t);
        const double east = t <= 30 ? 1.25 * s * s : 1125.0 + 75.0 * (s - 30.0);
        points.push_back(Point{s, 0.0, east, 0.0, true, 90.0, true, 20.0, 0.0, 100.0});
    }
    return points;
}

// The take-off roll, lifting off at 30 s and 75 m/s and climbing on at
// 1,500 fpm.
std::vector<Point> takeoff()
{
    std::vector<Point> points = takeoffRoll();
    for (std::size_t i = 31; i < points.size(); ++i)
    {
        points[i].ground = false;
        points[i].altFt = 25.0 * static_cast<double>(i - 30);
    }
    return points;
}

// On the ground at 55 m/s, slowing by 9 m/s a second to 19 m/s, 2 s at
// that, and back as fast: a stop-and-go no aircraft makes.
std::vector<Point> stopAndGo()
{
    const std::vector<double> speeds = {55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 46, 37, 28, 19, 19, 19,
                                        28, 37, 46, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55};
    std::vector<Point> points;
    double east = 0.0;
    for (std::size_t i = 0; i < speeds.size(); ++i)
    {
        points.push_back(Point{static_cast<double>(i), 0.0, east, 0.0, true});
        east += speeds[i];
    }
    return points;
}

// A landing whose reports on the runway freeze for 20 s while the speed
// they report goes on; the program flies the roll-out as it was.
std::vector<Point> landingFrozenOnTheRunway()
{
    std::vector<Point> points = landing(600.0);
    for (Point& p : points)
        p.gsKt = 70.0 * 3600.0 / 1852.0;
    for (std::size_t i = 150; i < 170; ++i)
    {
        points[i].eastM = points[149].eastM;
    }
    return points;
}

// The stand the pushbacks start from, its nose east.
const std::vector<StandPoint> kStandEast = {StandPoint{"A1", kLat0, kLon0, 90.0}};

// Each flight breaks the limits named and no other.
struct LimitCase
{
    const char* name;
    std::function<std::vector<Point>()> feed;
    // What the program made of it.
    std::function<void(std::vector<Point>&)> spoil;
    std::vector<Limit> broken;
    const char* category = "A3"; // the feed's emitter category; A7 a helicopter
    bool noseSent = true;        // the feed reports the heading
    const char* type = "A20N";
    // Where the flight's truth lies in a frozen feed: what the program flew
    // when not the feed's positions.
    std::function<std::vector<Point>()> flownFrom = nullptr;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FlightLimits : public testing::TestWithParam<LimitCase>
{
};

TEST_P(FlightLimits, BreakOnlyWhatTheFlightBreaks)
{
    const LimitCase& lc = GetParam();
    const std::vector<Point> sent = lc.feed();
    std::vector<Point> flown = lc.flownFrom ? lc.flownFrom() : sent;
    lc.spoil(flown);
    const FlightCheck c = check({objectOf(5, "DLH1", flown)},
                                {feedOf("3C0001", "DLH1", sent, lc.category, lc.noseSent, lc.type)}, kDelayS,
                                std::nullopt, 0.0, kStandEast, kDelayS * 1000.0);
    std::vector<bool> expected(kLimitCount, true);
    for (Limit l : lc.broken)
        expected[l] = false;
    EXPECT_EQ(passes(c), expected) << checkText(c);
    EXPECT_EQ(c.passed(), lc.broken.empty());
}

const LimitCase kLimitCases[] = {
    {"faithful_cruise", [] { return straight(120, 100.0, 8000.0); }, [](std::vector<Point>&) {}, {}},
    {"ground_10_s_while_flying",
     [] { return straight(120, 100.0, 3000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 40; i < 50; ++i)
             p[i].ground = p[i].gear = true;
     },
     {}},
    {"ground_11_s_while_flying",
     [] { return straight(120, 100.0, 3000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 40; i < 51; ++i)
             p[i].ground = p[i].gear = true;
     },
     {kGroundWhileAirborne}},
    {"ground_while_flying_low_is_not_counted",
     [] { return straight(120, 60.0, 400.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 40; i < 80; ++i)
             p[i].ground = p[i].gear = true;
     },
     {}},
    {"jump_sideways",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 60; i < 63; ++i)
             p[i].northM = 800.0;
     },
     {kStep, kSurge}},
    {"gentle_landing", [] { return landing(600.0); }, [](std::vector<Point>&) {}, {}},
    {"steep_landing", [] { return landing(1200.0); }, [](std::vector<Point>&) {}, {kSink}},
    {"last_30_ft_in_one_step",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 1; i < p.size(); ++i)
         {
             if (p[i].ground && !p[i - 1].ground)
             {
                 // Held 30 ft up, then put on the ground.
                 for (std::size_t k = i - 4; k < i; ++k)
                     p[k].altFt = 30.0;
                 break;
             }
         }
     },
     {kDrop}},
    {"taxi_nose_on_the_track", [] { return straight(300, 8.0, 0.0, true); }, [](std::vector<Point>&) {}, {}},
    {"taxi_sideways",
     [] { return straight(300, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 100; i < 104; ++i)
             p[i].headingDeg = 160.0;
     },
     {kCrab}},
    {"pushback_is_left_out",
     []
     {
         std::vector<Point> p = straight(100, 2.0, 0.0, true);
         for (Point& q : p)
             q.headingDeg = 270.0;
         return p;
     },
     [](std::vector<Point>&) {},
     {}},
    {"pushback_nose_trailing", pushbackThenTaxi, [](std::vector<Point>&) {}, {}},
    {"pushback_nose_leading",
     pushbackThenTaxi,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 60; i <= 90; ++i)
             p[i].headingDeg = 270.0;
     },
     {kWrongWay, kBackingNose}},
    {"taxi_flown_backwards",
     [] { return straight(300, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 100; i < 110; ++i)
             p[i].headingDeg = 270.0;
     },
     {kWrongWay}},
    {"taxi_round_a_corner", taxiRoundACorner, [](std::vector<Point>&) {}, {}},
    // Past the corner by 20 degrees and back: an overshoot, not a swing.
    {"taxi_overshooting_a_corner",
     taxiRoundACorner,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 71; i < 75; ++i)
             p[i].headingDeg -= 5.0 * static_cast<double>(std::min<std::size_t>(i - 70, 75 - i));
     },
     {}},
    // 15 degrees either side of the track, to and fro every eight seconds.
    {"taxi_swinging",
     [] { return straight(300, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 100; i < 200; ++i)
             p[i].headingDeg = 90.0 + 15.0 * std::sin(static_cast<double>(i) * 3.14159265358979 / 4.0);
     },
     {kWeave}},
    {"standing_still", taxiWithStop, [](std::vector<Point>&) {}, {}},
    {"creeping_while_standing",
     taxiWithStop,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 100; i < p.size(); ++i)
             p[i].eastM += std::min(static_cast<double>(i - 100), 10.0);
     },
     {kCreep, kStopCreep}},
    {"turning_while_standing",
     taxiWithStop,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 100; i < 180; ++i)
             p[i].headingDeg = 90.0 + std::min(5.0 * static_cast<double>(i - 100), 70.0);
     },
     {kCreep, kStopCreep}},
    // Six seconds behind the feed until it stands: it rolls on after the
    // feed has stopped, which is no creeping.
    {"rolling_into_the_stop_late",
     taxiWithStop,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 66; i-- > 1;)
             p[i].eastM = p[i < 6 ? 0 : i - 6].eastM;
     },
     {}},
    // 20 m/s faster, then slower, five seconds each: within 100 m of the
    // feed, but surging back and forth.
    {"surging_in_cruise",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 0; i < p.size(); ++i)
         {
             const double phase = static_cast<double>(i % 10);
             p[i].eastM += 20.0 * (phase <= 5.0 ? phase : 10.0 - phase);
         }
     },
     {kSurge}},
    {"one_hop_ahead",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 60; i < p.size(); ++i)
             p[i].eastM += 20.0;
     },
     {}},
    {"gear_down_at_6000_ft_agl",
     [] { return straight(120, 100.0, 6000.0); },
     [](std::vector<Point>& p) { p[30].gear = true; },
     {kGear}},
    {"gear_down_at_4000_ft_agl",
     [] { return straight(120, 100.0, 4000.0); },
     [](std::vector<Point>& p) { p[30].gear = true; },
     {}},
    // Created in the air with the simulator's gear: the first snapshot may
    // come before the program could raise it, the second may not.
    {"gear_down_when_created_only",
     [] { return straight(120, 100.0, 6000.0); },
     [](std::vector<Point>& p) { p[0].gear = true; },
     {}},
    {"gear_down_after_creation",
     [] { return straight(120, 100.0, 6000.0); },
     [](std::vector<Point>& p) { p[0].gear = p[1].gear = true; },
     {kGear}},
    {"flown_500_m_to_the_side",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.northM += 500.0;
     },
     {kError}},
    {"flaps_up_on_the_approach",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.flaps = 0.0;
     },
     {kFlapsLow}},
    // Created on a low approach: the simulator's flaps show until the
    // program has configured the new object.
    {"flaps_up_until_configured",
     []
     {
         const std::vector<Point> whole = landing(600.0);
         return std::vector<Point>(whole.begin() + 40, whole.end());
     },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 0; i < 4; ++i)
             p[i].flaps = 0.0;
     },
     {}},
    {"helicopter_without_flaps_and_gear",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.flaps = 0.0, q.gear = false;
     },
     {},
     "A7"},
    {"gear_up_at_the_touchdown",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.gear = !q.ground;
     },
     {kGearAtTouchdown}},
    // Created on the ground a few feet up with the simulator's gear, it
    // settles: no landing.
    {"ground_spawn_settles",
     [] { return straight(60, 0.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         p[0].ground = p[1].ground = false;
         p[0].altFt = 8.0;
         p[1].altFt = 6.0;
     },
     {}},
    {"three_s_sideways_in_cruise",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 50; i < 53; ++i)
             p[i].headingDeg = 130.0;
     },
     {kAirCrab}},
    {"two_s_sideways_in_cruise",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 50; i < 52; ++i)
             p[i].headingDeg = 130.0;
     },
     {}},
    {"helicopter_sideways_at_39_kt",
     [] { return straight(120, 20.0, 1000.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.headingDeg = 0.0;
     },
     {},
     "A7"},
    {"airborne_11_s_over_the_taxiway",
     [] { return straight(120, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 40; i < 51; ++i)
             p[i].ground = false;
     },
     {kAirborneWhileFeedGround, kSlowAirborne}},
    {"airborne_10_s_over_the_taxiway",
     [] { return straight(120, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 40; i < 50; ++i)
             p[i].ground = false;
     },
     {kSlowAirborne}},
    {"cruise_160_ft_high",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.altFt += 160.0;
     },
     {kAltitude}},
    {"cruise_140_ft_high",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.altFt += 140.0;
     },
     {}},
    {"cruise_600_ft_off_for_5_s",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 50; i < 55; ++i)
             p[i].altFt -= 600.0;
     },
     {kAltitude}},
    // The positions in a table are the last ones written, up to two frames
    // (70 ms) before it: at 220 m/s the one-second speeds swing by 15 m/s.
    {"cruise_sampled_up_to_70_ms_early",
     [] { return straight(300, 220.0, 35000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 0; i < p.size(); ++i)
             p[i].eastM -= 220.0 * (i % 2 == 0 ? 0.0 : 0.07);
     },
     {}},
    // A stall of the program loses half a second in one second; the next
    // catches up.
    {"cruise_loses_half_a_second_every_20_s",
     [] { return straight(300, 220.0, 35000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 10; i < p.size(); i += 20)
             p[i].eastM -= 110.0;
     },
     {kSurge}},
    // The share limits need a few seconds as well as their share.
    {"one_surge_in_four_airborne_seconds",
     [] { return straight(5, 20.0, 1000.0); },
     [](std::vector<Point>& p) { p[5].eastM += 300.0; },
     {},
     "A1"},
    {"two_seconds_sideways_in_ten_taxiing",
     [] { return straight(10, 8.0, 0.0, true); },
     [](std::vector<Point>& p) { p[4].headingDeg = p[5].headingDeg = 140.0; },
     {}},
    // On the ground where the feed rolls.
    {"rolled_out_ahead_of_the_feed",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         double ahead = 0.0;
         for (Point& q : p)
         {
             ahead += q.ground ? 5.0 : 0.0;
             q.eastM += ahead;
         }
     },
     {kRollingError}},
    {"rolled_out_50_m_behind_the_feed",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.eastM -= 50.0;
     },
     {}},
    {"positions_frozen_on_the_runway_flown_through",
     landingFrozenOnTheRunway,
     [](std::vector<Point>&) {},
     {},
     "A3",
     true,
     "A20N",
     [] { return landing(600.0); }},
    // The nose at the start of a pushback: the feed's heading, else the
    // stand's.
    {"pushback_nose_trailing_nose_not_sent", pushbackThenTaxi, [](std::vector<Point>&) {}, {}, "A3", false},
    {"pushback_nose_leading_nose_not_sent",
     pushbackThenTaxi,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 60; i <= 90; ++i)
             p[i].headingDeg = 270.0;
     },
     {kBackingNose},
     "A3",
     false},
    // Created late in the middle of the pushback, nose first: also the nose
    // the wrong way round, and shown late.
    {"created_mid_push_nose_first",
     pushbackThenTaxi,
     [](std::vector<Point>& p)
     {
         p.erase(p.begin(), p.begin() + 75);
         for (Point& q : p)
             q.headingDeg = q.t <= 90.0 ? 270.0 : q.headingDeg;
     },
     {kWrongWay, kBackingNose, kLateCreation}},
    // The feed's tow of 45 m, not flown: the object stands on until the
    // taxi, then rolls 45 m ahead of it.
    {"tow_not_flown",
     pushbackThenTaxi,
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.eastM = q.t < 150.0 ? 0.0 : q.eastM + 45.0;
     },
     {kUnflownMove}},
    // Bank in straight flight and at the touchdown.
    {"banked_in_a_turn", turnInCruise, [](std::vector<Point>&) {}, {}},
    {"bank_held_10_s_after_the_turn",
     turnInCruise,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 70; i < 80; ++i)
             p[i].bankDeg = 20.0 - static_cast<double>(i - 70);
     },
     {kBankedStraight}},
    {"bank_held_5_s_after_the_turn",
     turnInCruise,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 70; i < 75; ++i)
             p[i].bankDeg = 20.0;
     },
     {}},
    {"banked_12_degrees_at_the_touchdown",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 1; i < p.size(); ++i)
         {
             if (p[i].ground && !p[i - 1].ground)
                 p[i - 2].bankDeg = p[i - 1].bankDeg = 12.0;
         }
     },
     {kTouchdownBank}},
    {"banked_4_degrees_at_the_touchdown",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 1; i < p.size(); ++i)
         {
             if (p[i].ground && !p[i - 1].ground)
                 p[i - 2].bankDeg = p[i - 1].bankDeg = 4.0;
         }
     },
     {}},
    // The speed against the feed's, 8 s 40 % slow and 8 s 40 % fast.
    {"cruise_16_s_40_percent_off_the_speed",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 50; i < p.size(); ++i)
         {
             const double s = static_cast<double>(std::min<std::size_t>(i - 50, 16));
             p[i].eastM -= s <= 8.0 ? 40.0 * s : 40.0 * (16.0 - s);
         }
     },
     {kOffSpeed}},
    {"cruise_16_s_25_percent_off_the_speed",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 50; i < p.size(); ++i)
         {
             const double s = static_cast<double>(std::min<std::size_t>(i - 50, 16));
             p[i].eastM -= s <= 8.0 ? 25.0 * s : 25.0 * (16.0 - s);
         }
     },
     {}},
    {"helicopter_creeping_in_its_hover",
     [] { return straight(60, 0.0, 500.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 0; i < p.size(); ++i)
             p[i].eastM = 2.0 * static_cast<double>(i);
     },
     {},
     "A7"},
    {"helicopter_flying_on_through_its_hover",
     [] { return straight(60, 0.0, 500.0); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 0; i < p.size(); ++i)
             p[i].eastM = 31.0 * static_cast<double>(std::min<std::size_t>(i, 30));
     },
     {kError, kOffSpeed, kSpeedLeap},
     "A7"},
    // Slower than its kind flies.
    {"airliner_in_the_air_at_39_kt",
     [] { return straight(120, 20.0, 1500.0); },
     [](std::vector<Point>&) {},
     {kSlowAirborne}},
    {"light_aircraft_in_the_air_at_39_kt",
     [] { return straight(120, 20.0, 1500.0); },
     [](std::vector<Point>&) {},
     {},
     "A1"},
    {"helicopter_by_its_type_without_flaps",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.flaps = 0.0, q.gear = false;
     },
     {},
     "",
     true,
     "EC35"},
    // A stop of 20 s, too short for the judgment of the long stands.
    {"standing_in_a_20_s_stop", taxiWithShortStop, [](std::vector<Point>&) {}, {}},
    {"creeping_in_a_20_s_stop",
     taxiWithShortStop,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 66; i < p.size(); ++i)
             p[i].eastM += std::min(static_cast<double>(i - 66), 12.0);
     },
     {kStopCreep}},
    // The speed on the ground.
    {"takeoff_roll", takeoffRoll, [](std::vector<Point>&) {}, {}},
    {"stop_and_go_on_the_runway", stopAndGo, [](std::vector<Point>&) {}, {kGroundAccel}},
    {"taxi_speed_leaps_for_a_second",
     [] { return straight(300, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 100; i < p.size(); ++i)
             p[i].eastM += 25.0;
     },
     {kGroundAccel}},
    // Created standing on the runway, 0 to 88 m/s in a second.
    {"standing_then_88_m_s_in_a_second",
     []
     {
         std::vector<Point> p = straight(60, 88.0, 0.0, true);
         return p;
     },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 0; i < p.size(); ++i)
             p[i].eastM = i < 5 ? 0.0 : p[i].eastM - 88.0 * 4.0;
     },
     {kRollingError, kGroundAccel}},
    // The speed in the seconds the wheels leave the ground or touch it, and
    // in a new object's first: no leap.
    {"takeoff_lifting_off", takeoff, [](std::vector<Point>&) {}, {}},
    {"lift_off_at_a_leap_of_30_m_s",
     takeoff,
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 31; i < p.size(); ++i)
             p[i].eastM += 30.0;
     },
     {kSpeedLeap}},
    // As it lifts off, gaining 8 m/s a second more than its roll did, for
    // 4 s: no leap, but no aircraft accelerates so.
    {"lift_off_gaining_8_m_s_a_second_more",
     []
     {
         std::vector<Point> p = takeoff();
         double ahead = 0.0;
         for (std::size_t i = 1; i < p.size(); ++i)
         {
             ahead += std::clamp(8.0 * (static_cast<double>(i) - 29.0), 0.0, 32.0);
             p[i].eastM += ahead;
         }
         return p;
     },
     [](std::vector<Point>&) {},
     {kSpeedLeap}},
    {"touchdown_at_a_leap_50_m_back",
     [] { return landing(600.0); },
     [](std::vector<Point>& p)
     {
         for (Point& q : p)
             q.eastM -= q.ground ? 50.0 : 0.0;
     },
     {kSpeedLeap}},
    // Its data taxis at 8 m/s; it starts at 20 m/s and slows by 2 m/s a
    // second to 8 m/s.
    {"created_taxiing_at_20_m_s_while_its_data_taxis_at_8",
     [] { return straight(120, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         double ahead = 0.0;
         for (std::size_t i = 1; i < p.size(); ++i)
         {
             ahead += std::max(0.0, 14.0 - 2.0 * static_cast<double>(i));
             p[i].eastM += ahead;
         }
     },
     {kSpeedLeap}},
    // The throttle while taxiing: a break-away of a few seconds is no taxi
    // set-up.
    {"taxiing_at_80_percent_throttle",
     [] { return straight(300, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 100; i < 110; ++i)
             p[i].throttle = 80.0;
     },
     {kTaxiThrottle}},
    {"break_away_thrust_for_4_s",
     [] { return straight(300, 8.0, 0.0, true); },
     [](std::vector<Point>& p)
     {
         for (std::size_t i = 100; i < 104; ++i)
             p[i].throttle = 80.0;
     },
     {}},
    {"created_40_s_after_its_data",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p) { p.erase(p.begin(), p.begin() + 40); },
     {kLateCreation}},
    {"created_25_s_after_its_data",
     [] { return straight(120, 100.0, 8000.0); },
     [](std::vector<Point>& p) { p.erase(p.begin(), p.begin() + 25); },
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlightLimits, testing::ValuesIn(kLimitCases),
                         [](const testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

TEST(FlightCheck, ASpeedLeapOnTheGroundIsMeasured)
{
    // Taxiing at 8 m/s, it leaps to 33 m/s for ten seconds and back.
    const std::vector<Point> sent = straight(300, 8.0, 0.0, true);
    std::vector<Point> flown = sent;
    for (std::size_t i = 100; i < flown.size(); ++i)
        flown[i].eastM += i < 110 ? 25.0 * static_cast<double>(i - 99) : 250.0;
    const FlightCheck c = check({objectOf(5, "DLH1", flown)}, {feedOf("3C0001", "DLH1", sent)}, kDelayS);
    ASSERT_EQ(c.aircraft.size(), 1u);
    EXPECT_NEAR(c.aircraft[0].largestGroundChangeMps, 25.0, 0.5);
    EXPECT_NEAR(check({objectOf(5, "DLH1", sent)}, {feedOf("3C0001", "DLH1", sent)}, kDelayS)
                    .aircraft[0]
                    .largestGroundChangeMps,
                0.0, 0.5);
}

TEST(FlightCheck, AnApproachLeftHighShowsInTheAltitudeError)
{
    const std::vector<Point> sent = landing(800.0);
    std::vector<Point> flown = sent;
    for (Point& p : flown)
        p.altFt = std::max(p.altFt, 400.0);
    const FlightCheck c = check({objectOf(5, "DLH1", flown)}, {feedOf("3C0001", "DLH1", sent)}, kDelayS);
    EXPECT_NEAR(c.airborneAltitude.worstM, 400.0, 15.0) << checkText(c);
    EXPECT_DOUBLE_EQ(c.airborneAltitude.medianM, 0.0);
}

TEST(FlightCheck, FlapsUpOnADescentBelow1000FtAreCounted)
{
    std::vector<Point> path = landing(600.0);
    for (Point& p : path)
        p.flaps = 0.0;
    const FlightCheck c = check({objectOf(5, "DLH1", path)}, {feedOf("3C0001", "DLH1", path)}, kDelayS);
    ASSERT_EQ(c.aircraft.size(), 1u);
    // 1,000 ft at 10 ft/s, less the first five seconds that cannot show a descent yet.
    EXPECT_NEAR(c.aircraft[0].flapsUpLowS, 95, 5);
    ASSERT_EQ(c.aircraft[0].touchdowns.size(), 1u);
    EXPECT_NEAR(c.aircraft[0].touchdowns[0].sinkFpm, 600.0, 10.0);
}

TEST(FlightCheck, ARunWithoutAnAircraftFlownFails)
{
    const std::vector<Point> path = straight(120, 100.0, 8000.0);
    // With something flown that is not in the feed, the feed's aircraft is
    // never shown.
    for (const auto& [c, neverShown] :
         {std::pair{check({}, {feedOf("3C0001", "DLH1", path)}), false},
          std::pair{check({objectOf(5, "XYZ9", path)}, {feedOf("3C0001", "DLH1", path)}), true}})
    {
        std::vector<bool> expected(kLimitCount, true);
        expected[kCreated] = false;
        expected[kLateCreation] = !neverShown;
        EXPECT_EQ(passes(c), expected) << checkText(c);
    }
}

TEST(FlightCheck, TheAltitudeShownIsThePressureAltitudeSentCorrectedByTheQnh)
{
    // At 10,000 ft on the standard pressure with a QNH of 1021 hPa, the
    // program shows 10,209 ft; the service's own idea of the true altitude
    // is not what it sent.
    std::istringstream in(
        R"({"key":"3C0001","callsign":"DLH1","category":"A3","data_time":100,"lat":50,"lon":8,"alt_ft":10000,"on_ground":false,"pressure_alt_ft":10000,"qnh_hpa":1021})"
        "\n"
        R"({"key":"3C0002","callsign":"DLH2","data_time":100,"lat":50,"lon":8,"alt_ft":3000,"on_ground":false})"
        "\n");
    const std::vector<FeedAircraft> feed = readFeedPositions(in);
    ASSERT_EQ(feed.size(), 2u);
    EXPECT_NEAR(feed[0].positions.at(0).shownAltFt, 10209.25, 1e-9);
    EXPECT_DOUBLE_EQ(feed[0].positions.at(0).altFt, 10000.0);
    EXPECT_EQ(feed[0].category, "A3");
    EXPECT_FALSE(feed[0].rotorcraft());
    EXPECT_DOUBLE_EQ(feed[1].positions.at(0).shownAltFt, 3000.0) << "without a pressure altitude, the true one";
}

// An aircraft the program created must stay in the simulator while its
// data goes on within the range.
struct AbsenceCase
{
    const char* name;
    std::vector<std::pair<int, int>> shown; // seconds of the feed in which an object was there
    std::optional<std::pair<int, int>> feedGap;
    double rangeNm;
    bool broken;
    bool taxi = false; // taxiing east from the user at 8 m/s instead of flying
    // Another aircraft stands where it was last seen, from a second after.
    bool anotherTakesItsPlace = false;
};

class Absences : public testing::TestWithParam<AbsenceCase>
{
};

TEST_P(Absences, AreJudgedInRangeWhileTheDataGoesOn)
{
    const AbsenceCase& ac = GetParam();
    // East from the user at 100 m/s: 6.5 NM after two minutes.
    const auto path = [&ac] { return ac.taxi ? straight(120, 8.0, 0.0, true) : straight(120, 100.0, 3000.0); };
    std::vector<Point> sent = path();
    if (ac.feedGap)
        std::erase_if(sent, [&](const Point& p) { return p.t > ac.feedGap->first && p.t < ac.feedGap->second; });
    std::vector<TracedObject> objects;
    for (const auto& [from, to] : ac.shown)
    {
        std::vector<Point> part;
        for (const Point& p : path())
        {
            if (p.t >= from && p.t <= to)
                part.push_back(p);
        }
        objects.push_back(objectOf(5 + static_cast<long long>(objects.size()), "DLH1", part));
    }
    if (ac.anotherTakesItsPlace)
    {
        const Point last = path()[static_cast<std::size_t>(ac.shown.front().second)];
        std::vector<Point> standing;
        for (int t = 1; t <= 20; ++t)
            standing.push_back(Point{last.t + t, last.northM, last.eastM + 10.0, 0.0, true});
        objects.push_back(objectOf(9, "BAW2", standing));
    }
    const FlightCheck c =
        check(objects, {feedOf("3C0001", "DLH1", sent)}, kDelayS, ac.rangeNm, (120.0 + kDelayS) * 1000.0);
    EXPECT_EQ(c.limits.at(kAbsent).pass, !ac.broken) << checkText(c);
    EXPECT_EQ(c.passed(), !ac.broken) << checkText(c);
}

const AbsenceCase kAbsenceCases[] = {
    {"always_there", {{0, 120}}, std::nullopt, 20.0, false},
    {"gone_25_s_and_back", {{0, 40}, {66, 120}}, std::nullopt, 20.0, true},
    {"gone_15_s_and_back", {{0, 40}, {56, 120}}, std::nullopt, 20.0, false},
    {"gone_for_good", {{0, 40}}, std::nullopt, 20.0, true},
    {"gone_while_out_of_range", {{0, 40}}, std::nullopt, 3.0, false},
    {"gone_while_the_data_pauses", {{0, 40}, {90, 120}}, std::make_pair(40, 90), 20.0, false},
    {"not_there_before_its_first_creation", {{60, 120}}, std::nullopt, 20.0, false},
    // Removed 40 m from the user's aircraft on the ground, created anew
    // once its data had gone on.
    {"made_way_for_the_user", {{0, 5}, {40, 120}}, std::nullopt, 20.0, false, true},
    {"gone_on_the_taxiway", {{0, 40}, {75, 120}}, std::nullopt, 20.0, true, true},
    // Removed from its stand for an aircraft that arrives there.
    {"made_way_on_its_stand", {{0, 40}, {75, 120}}, std::nullopt, 20.0, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Absences, testing::ValuesIn(kAbsenceCases),
                         [](const testing::TestParamInfo<AbsenceCase>& p) { return std::string(p.param.name); });

TEST(FlightCheck, GroundTrafficHeldOffTheUsersAircraftIsNotLate)
{
    // Taxiing off the user's stand at 8 m/s, it is created 45 s after its
    // data: for the first 19 s, within 150 m of the user, it could not be.
    const std::vector<Point> sent = straight(120, 8.0, 0.0, true);
    const std::vector<Point> flown(sent.begin() + 45, sent.end());
    const auto late = [&](std::optional<double> rangeNm)
    {
        return check({objectOf(5, "DLH1", flown)}, {feedOf("3C0001", "DLH1", sent)}, kDelayS, rangeNm, 0.0, {},
                     kDelayS * 1000.0)
            .limits.at(kLateCreation);
    };
    EXPECT_TRUE(late(20.0).pass) << late(20.0).found;
    EXPECT_FALSE(late(std::nullopt).pass) << "without a user aircraft, 45 s late";
}

TEST(FlightCheck, ASurgeIsAChangeBeyondWhatFlightAndTheWriteMomentsGive)
{
    struct Case
    {
        double before;
        double after;
        bool surge;
    };
    const Case cases[] = {
        {220.0, 250.8, false}, // a table up to 70 ms late on both sides
        {220.0, 110.0, true},  // half a second lost
        {110.0, 330.0, true},  // and caught up
        {100.0, 114.0, false}, // within 15 m/s
        {40.0, 60.0, true},    // a third of it
        {0.0, 14.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSurge(c.before, c.after), c.surge) << c.before << " -> " << c.after;
}

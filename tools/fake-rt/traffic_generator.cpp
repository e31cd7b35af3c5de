/*
 * Generates a repeatable fake live-traffic feed around the scenario's airport, where each JSON
 * array row describes one aircraft and is keyed by a six-digit hex address. Each traffic slot
 * repeats a flight on its own period: an arrival, departure, overflight or stand-to-stand move.
 * For a given moment, sighting() picks the slot's cycle and rebuilds that cycle's flight from
 * seeded draws with flight(), then samples its FlightPath. liveTraffic() removes registration and
 * address clashes between slots in slot order, formats each sighting with liveArray(), and appends
 * interpolated scenario tracks in the same array form. Defective and parked entries are built the
 * same seeded way, so equal seeds and times always give equal output; the constructor's checks are
 * what flight() relies on.
 */
#include "fake-rt/traffic_generator.h"

#include "fake-rt/flight_path.h"
#include "fake-rt/registration_pattern.h"
#include "fake-rt/seeded_random.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

namespace ovr::fakert
{

namespace
{

using nlohmann::json;

// kRad turns degrees into radians when multiplied and back when divided by, as airState does for
// crab and track rate.
constexpr double kNm = kMetresPerNm;
constexpr double kRad = std::numbers::pi / 180.0;
constexpr double kGravity = 9.80665;
constexpr double kMagneticVariation = 2.0; // east, around Frankfurt
// Cycle lengths in seconds of a slot's repeating flight: 1800 s gives an arrival or departure
// every half hour and 600 s a ground move every ten minutes; overflights take theirs from
// kOverflightLengthNm and their speed in slotTiming.
constexpr double kArrivalPeriod = 1800.0;
constexpr double kDeparturePeriod = 1800.0;
constexpr double kGroundPeriod = 600.0;
// An overflight flies one straight line of this length, centred on its point of closest approach,
// so 80 NM lie on each side.
constexpr double kOverflightLengthNm = 160.0;
// Seconds the transponder stays on after an arrival or ground move reaches its stand, and is on
// before a departure's pushback begins; both become the Flight's visible window.
constexpr double kTransponderOnAtStand = 45.0;
constexpr double kTaxiSpeedKt = 20.0;
// Setting off from a standstill: a few metres straight ahead, a turn on a
// taxiway's radius towards the way on where it lies off the nose, and the
// taxi speed gained in the metres after it. A taxi turns on that radius.
constexpr double kRollBeforeTurnM = 15.0;
// Turns towards the next way of at most 20 degrees are not flown as an arc at all.
constexpr double kTurnOffNoseDeg = 20.0;
constexpr double kTaxiTurnRadiusM = 40.0;
constexpr double kTaxiTurnKt = 10.0;
constexpr double kSetOffM = 60.0;
// A move from one stand to another.
constexpr double kTowSpeedKt = 16.0;
// A pushback: so far back, at a tug's pace, its last metres slowing to a stop.
constexpr double kPushbackM = 60.0;
// The 60 m pushback runs as 50 m at 4 kt and then the last 10 m slowing to 0 kt, followed by a 20
// s stand-still before taxiing.
constexpr double kPushbackStopM = 10.0;
constexpr double kPushbackKt = 4.0;
constexpr double kTugLetsGoS = 20.0;
// Below it altitudes are flown on the local QNH, above it on flight levels;
// in between the two blend so that the reported altitude stays smooth.
constexpr double kTransitionLowFt = 4000.0;
constexpr double kTransitionHighFt = 8000.0;
// A departure climbs at this rate at most through its first turn; the
// climb to its cruise level goes on along the leg after it.
constexpr double kTurnClimbFpm = 2500.0;

// Roughly the mix seen around a hub: arrivals, departures, over-flights and
// a few ground movements.
constexpr std::array<FlightRole, 20> kRolePattern = {
    FlightRole::Arrival,    FlightRole::Departure,      FlightRole::Overflight, FlightRole::Arrival,
    FlightRole::Overflight, FlightRole::Departure,      FlightRole::Arrival,    FlightRole::Overflight,
    FlightRole::Departure,  FlightRole::GroundMovement, FlightRole::Arrival,    FlightRole::Overflight,
    FlightRole::Departure,  FlightRole::Overflight,     FlightRole::Arrival,    FlightRole::Departure,
    FlightRole::Overflight, FlightRole::Arrival,        FlightRole::Departure,  FlightRole::Overflight};

// Purposes of the random streams, so that streams never coincide.
enum Stream : std::uint64_t
{
    kTimingStream = 0x51,
    kFlightStream = 0xF1,
    kAgeStream = 0xA6E,
    kDefectStream = 0xBAD,
    kParkedStream = 0x9A,
    kParkedOrderStream = 0x9B,
    kTrackNoiseStream = 0x7015E
};

// One way to spoil a feed entry; wellFormed is copied onto the entry so a consumer's handling can
// be checked against it.
struct Defect
{
    const char* name;
    bool wellFormed;
};

// Dropped and tolerated defects alternate, so that a handful of bad entries
// already holds both kinds.
constexpr std::array<Defect, 20> kDefects = {{
    {"short_array", false},       {"null_fillers", true},           {"long_array", false},
    {"tas_as_text", true},        {"latitude_out_of_range", false}, {"hex_with_suffix", true},
    {"position_as_text", false},  {"registration_null", true},      {"hex_not_hex", false},
    {"roll_as_text", true},       {"hex_too_small", false},         {"numbers_as_integers", true},
    {"type_null", false},         {"ground_vehicle", false},        {"registration_too_long", false},
    {"heading_above_360", false}, {"origin_not_a_code", false},     {"no_identity", false},
    {"test_callsign", false},     {"not_an_array", false},
}};

// Registrations are matched by starts_with in table order, so the first matching prefix wins; the
// empty prefix at the end matches any registration. The addresses of a block are base up to base +
// size - 1.
struct AddressBlock
{
    std::string_view prefix;
    unsigned base;
    unsigned size;
};

// ICAO 24-bit address blocks of the registration prefixes the fleets use.
constexpr std::array<AddressBlock, 30> kAddressBlocks = {{
    {"A6-", 0x896000, 0x1000}, {"A7-", 0x06A000, 0x400},   {"9V-", 0x768000, 0x4000},
    {"4X-", 0x738000, 0x8000}, {"SU-", 0x010000, 0x8000},  {"VT-", 0x800000, 0x40000},
    {"TC-", 0x4B8000, 0x8000}, {"EI-", 0x4CA000, 0x1000},  {"TF-", 0x4CC000, 0x1000},
    {"HB-", 0x4B0000, 0x8000}, {"OE-", 0x440000, 0x8000},  {"OO-", 0x448000, 0x8000},
    {"OH-", 0x460000, 0x8000}, {"LN-", 0x478000, 0x8000},  {"PH-", 0x480000, 0x8000},
    {"SP-", 0x488000, 0x8000}, {"CS-", 0x490000, 0x8000},  {"SE-", 0x4A8000, 0x8000},
    {"OY-", 0x458000, 0x8000}, {"EC-", 0x340000, 0x40000}, {"D-", 0x3C0000, 0x40000},
    {"G-", 0x400000, 0x40000}, {"F-", 0x380000, 0x40000},  {"I-", 0x300000, 0x40000},
    {"C-", 0xC00000, 0x40000}, {"B-", 0x780000, 0x40000},  {"JA", 0x840000, 0x40000},
    {"HL", 0x718000, 0x8000},  {"N", 0xA00000, 0xE0000},   {"", 0x3C0000, 0x40000},
}};

// Hashes the bytes in the FNV-1a pattern (xor, then multiply) and finishes with mix64, which makes
// results depend only on the text and not on the run; it keys track noise streams and picks
// addresses within a block.
std::uint64_t textHash(std::string_view text)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : text)
    {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return mix64(h);
}

// Rounds half away from zero at the given number of decimals: round(12.3456, 1) gives 12.3.
double round(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// Nearest whole multiple of step, with step taken as a whole number: roundTo(3712, 25) gives
// llround(148.48) = 148, so 3700; a vertical rate of 1000 with step 64 gives 16 × 64 = 1024.
long long roundTo(double v, double step)
{
    return static_cast<long long>(std::llround(v / step)) * static_cast<long long>(step);
}

// Moves distance metres from p along a compass bearing in the flat east/north frame.
EastNorth plus(EastNorth p, double bearing, double distance)
{
    const EastNorth u = unitVector(bearing);
    return {p.x + u.x * distance, p.y + u.y * distance};
}

// Whether p lies to the right of a line running on the bearing through from.
bool rightOf(EastNorth from, double bearing, EastNorth p)
{
    const EastNorth u = unitVector(bearing);
    // The sign of the cross product of the bearing's unit vector and the offset to p; a point
    // exactly on the line counts as not to the right.
    return u.x * (p.y - from.y) - u.y * (p.x - from.x) < 0.0;
}

// Level-turn radius r = v² / (g tan bank), with v in m/s: 180 kt at 25 degrees is 92.6 m/s, and
// 8575 / 4.573 gives about 1875 m.
double turnRadius(double speedKt, double bankDeg)
{
    const double v = speedKt * kMetresPerSecondPerKnot;
    return v * v / (kGravity * std::tan(bankDeg * kRad));
}

// Roulette-wheel pick: negative weights count as zero, x is drawn between 0 and their total, and
// each item's weight is subtracted until x falls below zero. With weights 1 and 3 and x = 2.5, x
// becomes 1.5 and then -1.5, so the second item is picked. items must not be empty; when every
// weight is zero, or rounding leaves x at or above zero, the last item is returned.
template <typename T> const T& pickWeighted(const std::vector<T>& items, SeededRandom& r)
{
    double total = 0.0;
    for (const T& item : items)
    {
        total += std::max(item.weight, 0.0);
    }
    double x = r.uniform(0.0, total);
    for (const T& item : items)
    {
        x -= std::max(item.weight, 0.0);
        if (x < 0.0)
        {
            return item;
        }
    }
    return items.back();
}

// An index inside [0, count) that no other slot can draw while count holds
// a share for every slot; otherwise the slots take turns.
unsigned long long slotIndex(unsigned long long count, int slot, int slots, SeededRandom& r)
{
    // Zero or negative slot counts are treated as one.
    const auto n = static_cast<unsigned long long>(std::max(slots, 1));
    // Drawn even when unused, so the draws that follow in flight() do not shift with count.
    const std::uint64_t draw = r.next();
    if (count >= n)
    {
        // Example: count 100 over 8 slots gives a share of 12, so slot 3 draws from 36 to 47; with
        // count 5 and 8 slots, slot 6 takes 6 % 5 = 1.
        const unsigned long long share = count / n;
        return static_cast<unsigned long long>(slot) * share + draw % share;
    }
    return static_cast<unsigned long long>(slot) % std::max(count, 1ULL);
}

std::string hexText(unsigned address)
{
    // Six lowercase hex digits, zero-padded: the key of an entry in the feed.
    return fmt::format("{:06x}", address);
}

// The text and number columns of one feed row. An absent value is written as the literal text
// "null" (for example iataFlight or origin), not as a JSON null. targetAltitude feeds the MCP
// altitude column.
struct Identity
{
    std::string hex;
    std::string registration;
    std::string type;
    std::string category;
    std::string callsign;
    std::string iataFlight;
    std::string origin;
    std::string destination;
    std::string squawk;
    std::string source;
    double targetAltitude = 0.0;
};

// Nobody turns round on a stand: a way on that lies behind the nose of an
// aircraft standing at `standPos` starts with a pushback, the nose kept, and
// a stop as the tug lets go.
void pushBackIfBehind(FlightPath& path, EastNorth standPos, double standHeading, EastNorth wayTo)
{
    // remainder brings the bearing difference into -180..180, so a way on more than 90 degrees off
    // the nose counts as behind: with heading 090 and the way on at 250, the difference is 160, so
    // the aircraft is pushed back.
    if (std::fabs(std::remainder(bearingOf(standPos, wayTo) - standHeading, 360.0)) > 90.0)
    {
        path.back(kPushbackM - kPushbackStopM, kPushbackKt).back(kPushbackStopM, 0.0).stop(kTugLetsGoS);
    }
}

// A taxiing aircraft turns on a taxiway's radius towards where it goes
// next, where that lies off its nose, rather than all at once where it is.
void turnTowards(FlightPath& path, EastNorth wayTo, double elevationFt, double speedKt)
{
    // The signed shortest turn from the path's current end heading; its sign gives the turn's
    // side, positive being to the right as flight() uses it.
    const double turn = std::remainder(bearingOf(path.endPosition(), wayTo) - path.endHeading(), 360.0);
    if (std::fabs(turn) > kTurnOffNoseDeg)
    {
        path.turn(kTaxiTurnRadiusM, turn, elevationFt, speedKt);
    }
}

// An arrival that reaches its stand's approach point with the stand behind
// it (it came along the stand's line from beyond the stand) turns back on a
// taxiway's radius: a quarter turn away from the stand's side, then three
// quarters the other way, which brings it back onto the line it came along,
// two radii further on, facing the stand; never reversing where it is.
void turnBackIfBehind(FlightPath& path, EastNorth standPos, double elevationFt)
{
    // Within 90 degrees of the nose the stand is ahead, and the ordinary taxi on to it is enough.
    if (std::fabs(std::remainder(bearingOf(path.endPosition(), standPos) - path.endHeading(), 360.0)) <= 90.0)
    {
        return;
    }
    // With the stand on the right, away is -1, so the first quarter turn goes left and the
    // three-quarter turn goes right, for a net 180 degrees; turnTowards then takes up whatever
    // angle is left towards the stand.
    const double away = rightOf(path.endPosition(), path.endHeading(), standPos) ? -1.0 : 1.0;
    path.turn(kTaxiTurnRadiusM, 90.0 * away, elevationFt, kTaxiTurnKt)
        .turn(kTaxiTurnRadiusM, -270.0 * away, elevationFt, kTaxiTurnKt);
    turnTowards(path, standPos, elevationFt, kTaxiTurnKt);
}

// A taxi from a standstill towards `wayTo`: it rolls round to face it and
// gains its speed in its first metres, not over the whole way, where it
// would creep for minutes, nor turning on the spot as it sets off.
void setOffTowards(FlightPath& path, EastNorth wayTo, double elevationFt, double speedKt = kTaxiSpeedKt)
{
    // Only a way on more than 20 degrees off the nose gets the 15 m roll at turning speed before
    // the arc; a smaller angle goes straight to the acceleration.
    const double turn = std::remainder(bearingOf(path.endPosition(), wayTo) - path.endHeading(), 360.0);
    if (std::fabs(turn) > kTurnOffNoseDeg)
    {
        path.straight(kRollBeforeTurnM, elevationFt, kTaxiTurnKt);
        turnTowards(path, wayTo, elevationFt, kTaxiTurnKt);
    }
    // The acceleration is measured from where the turn left the path and is capped at the
    // remaining distance, so a close target is not overshot; the caller finishes the way with
    // to().
    const EastNorth from = path.endPosition();
    path.face(bearingOf(from, wayTo))
        .straight(std::min(kSetOffM, distanceOf(from, wayTo)), elevationFt, speedKt);
}

} // namespace

// One cycle of one slot's flight. Every role branch of flight() sets path. visibleFrom and
// visibleUntil are path seconds (tau) bounding when the entry appears in the feed. The
// registration pattern and index are kept so liveTraffic can move a clashing flight on to the next
// registration.
struct TrafficGenerator::Flight
{
    FlightRole role = FlightRole::Arrival;
    Identity id;
    std::string registrationPattern;
    unsigned long long registrationIndex = 0;
    std::optional<FlightPath> path;
    // the part of the path during which the transponder is on
    double visibleFrom = 0.0;
    double visibleUntil = std::numeric_limits<double>::infinity();
};

// A flight sampled at one moment: its path state, the cycle it belongs to, the report's data time
// and the noise stream seeded for that second, from which liveArray draws roll jitter and signal.
struct TrafficGenerator::Sighting
{
    int slot;
    long long cycle;
    Flight flight;
    PathState state;
    double dataTime;
    SeededRandom noise;
};

namespace
{

// role comes from kRolePattern by slot number, and period is the slot's cycle length in seconds.
// phase shifts where cycles begin, and cruiseSpeedKt is drawn for every role.
struct SlotTiming
{
    FlightRole role;
    double period;
    double phase;
    double cruiseSpeedKt;
};

// Each slot on the ground has stands of its own, so that no two aircraft
// stand on one at once (a slot's flights follow one another): the first of
// them. Only a scenario with more such slots than stands shares them.
std::size_t firstStandOf(int slot)
{
    // Arrivals and departures hold one stand, ground moves two (from and to), overflights none.
    const auto uses = [](FlightRole role) -> std::size_t
    { return role == FlightRole::Overflight ? 0 : role == FlightRole::GroundMovement ? 2 : 1; };
    const auto at = static_cast<std::size_t>(slot);
    std::size_t perPattern = 0;
    std::size_t before = 0;
    for (std::size_t i = 0; i < kRolePattern.size(); ++i)
    {
        perPattern += uses(kRolePattern[i]);
        before += i < at % kRolePattern.size() ? uses(kRolePattern[i]) : 0;
    }
    // With the pattern's 6 arrivals, 6 departures, one ground move and 7 overflights, each pattern
    // of 20 slots holds 14 stands. Slot 10 (an arrival) has 8 stands before it and gets stand 8;
    // slot 23 gets 14 + 2 = 16; the ground move in slot 9 gets stands 6 and 7.
    return at / kRolePattern.size() * perPattern + before;
}

SlotTiming slotTiming(std::uint64_t seed, int slot)
{
    // Seeded by slot only, so sighting() and flight() rebuild the same timing on every call;
    // cruise speed is drawn before phase, and swapping the two would change every slot.
    SeededRandom r(seed, kTimingStream, static_cast<std::uint64_t>(slot));
    SlotTiming t{kRolePattern[static_cast<std::size_t>(slot) % kRolePattern.size()], 0.0, 0.0,
                 r.uniform(400.0, 490.0)};
    switch (t.role)
    {
    case FlightRole::Arrival:
        t.period = kArrivalPeriod;
        break;
    case FlightRole::Departure:
        t.period = kDeparturePeriod;
        break;
    case FlightRole::Overflight:
        // The time to fly the whole line, so a new overflight starts as the last one ends: 160 NM
        // at 450 kt gives 1280 s.
        t.period = kOverflightLengthNm * 3600.0 / t.cruiseSpeedKt;
        break;
    default:
        t.period = kGroundPeriod;
        break;
    }
    // A random offset within the period, so slots of one role do not all change cycle at once.
    t.phase = r.uniform(0.0, t.period);
    return t;
}

// Air data derived from a path state for the full ADS-B columns of a feed row.
struct AirState
{
    double windSpeedKt;
    double tasKt;
    double trueHeading;
    double iasKt;
    double mach;
    double oatC;
    double tatC;
    double trackRate;
};

AirState airState(const Scenario& sc, const PathState& s)
{
    AirState a{};
    const double alt = std::max(s.altitudeFt, 0.0);
    // Wind strengthens 1.5 kt per 1000 ft up to 40000 ft: a 10 kt surface wind becomes 40 kt at
    // 20000 ft.
    a.windSpeedKt = sc.windKt + std::min(alt, 40000.0) / 1000.0 * 1.5;
    const double rel = (sc.windDir - s.trackDeg) * kRad;
    // A wind blowing from along the track (rel 0) adds its full speed as a headwind. True airspeed
    // is floored at 60 kt, which also keeps the crab division sane on the ground.
    a.tasKt = std::max(s.groundSpeedKt + a.windSpeedKt * std::cos(rel), 60.0);
    const double crab =
        s.onGround ? 0.0 : std::asin(std::clamp(a.windSpeedKt * std::sin(rel) / a.tasKt, -0.5, 0.5)) / kRad;
    // A heading the path gives wins over track plus crab; normalising again after rounding folds
    // 359.96 (rounded to 360.0) back to 0.
    a.trueHeading = normaliseHeading(round(normaliseHeading(s.headingDeg.value_or(s.trackDeg + crab)), 1));
    // Density ratio from the standard-atmosphere troposphere formula, with its base floored at
    // 0.05. At 35000 ft sigma is about 0.31, so 450 kt true gives about 250 kt indicated.
    const double sigma = std::pow(std::max(1.0 - 6.8756e-6 * alt, 0.05), 4.2559);
    a.iasKt = a.tasKt * std::sqrt(sigma);
    // Standard lapse down to 216.65 K, shifted by the scenario's deviation from 15 °C.
    const double tempK = std::max(216.65, 288.15 - 0.0019812 * alt) + (sc.temperatureC - 15.0);
    a.oatC = tempK - 273.15;
    // Mach is TAS over the sea-level speed of sound in knots, scaled by the square root of the
    // temperature ratio.
    a.mach = a.tasKt / (661.47 * std::sqrt(tempK / 288.15));
    const double v = a.tasKt * kMetresPerSecondPerKnot;
    // Ram rise v² / 2009 with v in m/s: 450 kt (231.5 m/s) adds about 26.7 K.
    a.tatC = a.oatC + v * v / 2009.0;
    // Coordinated-turn rate g·tan(roll)/v in degrees per second, with v floored at 1 m/s so a slow
    // aircraft does not divide by nearly zero.
    a.trackRate = std::tan(s.rollDeg * kRad) * kGravity / std::max(v, 1.0) / kRad;
    return a;
}

// Builds the 48-column row of one aircraft; column indices are noted beside each push_back. full
// is true only for ADS-B while airborne, and the richer columns are null or placeholders
// otherwise.
json liveArray(const Scenario& sc, double qnh, const Identity& id, const PathState& s, LatLon pos,
               double dataTime, double age, SeededRandom& noise)
{
    const bool adsb = id.source == "adsb_icao";
    const bool air = !s.onGround;
    const bool full = adsb && air;
    const AirState a = airState(sc, s);
    // The altimeter offset at 27 ft per hPa: a QNH of 1023.25 gives 270 ft.
    const double correction = (qnh - 1013.25) * 27.0;
    // The blend between QNH and flight levels: 0 below 4000 ft, 1 above 8000 ft, and 0.5 at 6000
    // ft.
    const double onLevels =
        std::clamp((s.altitudeFt - kTransitionLowFt) / (kTransitionHighFt - kTransitionLowFt), 0.0, 1.0);
    // Below the transition the whole correction comes off: 3000 ft on QNH 1023.25 becomes 2730,
    // reported as 2725 after rounding to 25 ft.
    const double pressureAlt = s.altitudeFt - correction * (1.0 - onLevels);
    double roll = s.rollDeg;
    // A wings-level path would report exactly zero roll, so a jitter of up to 0.7 degrees is
    // drawn; it is drawn even when the roll column ends up null.
    if (std::fabs(roll) < 0.01)
    {
        roll = noise.uniform(-0.7, 0.7);
    }
    // A JSON null, unlike the "null" text written into string columns such as column 33 or 42.
    const json null = nullptr;

    json arr = json::array();
    arr.push_back(id.hex);                                                             // 0
    arr.push_back(round(pos.lat, 6));                                                  // 1
    arr.push_back(round(pos.lon, 6));                                                  // 2
    arr.push_back(round(s.trackDeg, 1));                                               // 3
    arr.push_back(roundTo(pressureAlt, 25.0));                                         // 4
    arr.push_back(round(s.groundSpeedKt, 1));                                          // 5
    arr.push_back(id.squawk);                                                          // 6
    arr.push_back(adsb ? "A" : "M");                                                   // 7 feeder kind
    arr.push_back(id.type);                                                            // 8
    arr.push_back(id.registration);                                                    // 9
    arr.push_back(dataTime);                                                           // 10
    arr.push_back(id.origin);                                                          // 11
    arr.push_back(id.destination);                                                     // 12
    arr.push_back(id.callsign);                                                        // 13
    arr.push_back(air ? 0 : 1);                                                        // 14 on ground
    arr.push_back(roundTo(s.verticalRateFpm, 64.0));                                   // 15
    arr.push_back(id.iataFlight);                                                      // 16
    arr.push_back(id.source);                                                          // 17
    // Geometric altitude adds the correction back plus 150 ft: the 3000 ft example gives 2730 +
    // 270 + 150 = 3150.
    arr.push_back(air ? json(roundTo(pressureAlt + correction + 150.0, 25.0)) : null); // 18 geometric
    arr.push_back(full ? json(std::lround(a.iasKt)) : null);                           // 19 IAS
    // A missing TAS is sent as -1 rather than null.
    arr.push_back(full ? json(std::lround(a.tasKt)) : json(-1));                       // 20 TAS
    arr.push_back(full ? json(round(a.mach, 3)) : null);                               // 21
    arr.push_back(full ? json(round(a.trackRate, 2)) : null);                          // 22 track rate
    // On the ground an ADS-B row reports a roll of exactly 0.0, while an MLAT row leaves it null.
    arr.push_back(full ? json(round(roll, 2)) : (adsb ? json(0.0) : null));            // 23 roll
    // Magnetic heading is true heading minus the 2 degrees of east variation, for every ADS-B row
    // including those on the ground.
    arr.push_back(adsb ? json(round(normaliseHeading(a.trueHeading - kMagneticVariation), 1)) : null); // 24
    arr.push_back(adsb ? json(a.trueHeading) : null);                     // 25 true heading
    arr.push_back(full ? json(roundTo(s.verticalRateFpm, 64.0)) : null);  // 26 geometric rate
    arr.push_back("none");                                                // 27 emergency
    arr.push_back(id.category);                                           // 28
    arr.push_back(full ? json(round(qnh, 1)) : null);                     // 29 selected QNH
    arr.push_back(full ? json(roundTo(id.targetAltitude, 100.0)) : null); // 30 MCP altitude
    arr.push_back(null);                                                  // 31 FMS altitude
    arr.push_back(full ? json(round(s.trackDeg, 1)) : null);              // 32 selected heading
    arr.push_back(full ? json("autopilot,lnav,tcas") : json("null"));     // 33 modes
    arr.push_back(round(age, 1));                                         // 34 seen
    arr.push_back(round(-noise.uniform(8.0, 28.0), 1));                   // 35 signal
    arr.push_back(full ? json(std::lround(sc.windDir)) : null);           // 36
    arr.push_back(full ? json(std::lround(a.windSpeedKt)) : null);        // 37
    arr.push_back(full ? json(std::lround(a.oatC)) : null);               // 38
    arr.push_back(full ? json(std::lround(a.tatC)) : null);               // 39
    arr.push_back(1);                                                     // 40 ICAO address
    arr.push_back(null);                                                  // 41
    arr.push_back("null");                                                // 42
    arr.push_back(8);                                                     // 43 NIC
    arr.push_back(186);                                                   // 44 Rc
    arr.push_back(adsb ? 2 : 0);                                          // 45 version
    arr.push_back(adsb ? 10 : 0);                                         // 46 NACp
    arr.push_back(adsb ? 3 : 0);                                          // 47 SIL
    return arr;
}

} // namespace

namespace
{

// The first block whose prefix the registration starts with; the empty prefix at the end of the
// table takes any registration.
const AddressBlock& addressBlock(const std::string& registration)
{
    for (const AddressBlock& block : kAddressBlocks)
    {
        if (registration.starts_with(block.prefix))
        {
            return block;
        }
    }
    return kAddressBlocks.back();
}

// An address in the registration's block that no other slot can get, and
// that differs from the slot's previous flight: a key on the feed never
// jumps from one aircraft to another.
unsigned flightAddress(const std::string& registration, int slot, long long cycle, int slots)
{
    const AddressBlock& block = addressBlock(registration);
    // The block is split into 2 × slots interleaved lanes: lane 2·slot + (cycle & 1). No two slots
    // ever share a lane, and consecutive cycles of one slot alternate between two.
    const auto lanes = 2ULL * static_cast<unsigned long long>(std::max(slots, 1));
    const std::uint64_t h = textHash(registration);
    if (lanes > block.size)
    {
        // With more lanes than addresses the lanes are dropped and only the hash picks;
        // liveTraffic's probing for a free key then settles any clash.
        return block.base + static_cast<unsigned>(h % block.size);
    }
    const unsigned long long lane =
        2ULL * static_cast<unsigned long long>(slot) + static_cast<unsigned long long>(cycle & 1);
    // Example: 10 slots give 20 lanes; a block of 0x1000 holds 204 groups of 20; slot 3 on an odd
    // cycle takes lane 7, at base + (h % 204) × 20 + 7.
    return block.base + static_cast<unsigned>((h % (block.size / lanes)) * lanes + lane);
}

} // namespace

unsigned hexAddressFor(const std::string& registration)
{
    // A stable address per registration with no lanes: parked aircraft use it directly, and
    // flight() uses it until liveTraffic replaces it.
    const AddressBlock& block = addressBlock(registration);
    return block.base + static_cast<unsigned>(textHash(registration) % block.size);
}

TrafficGenerator::TrafficGenerator(Scenario scenario)
    : m_scenario(std::move(scenario)), m_frame(m_scenario.airport.pos), m_qnh(qnhHectopascal(json::parse(m_scenario.qnhJson)))
{
    const Scenario& sc = m_scenario;
    // With neither slots nor generated parked aircraft, flight() and the generated-parked branch
    // never run, so the checks below are skipped.
    if (sc.traffic.aircraft <= 0 && sc.traffic.parkedGenerated <= 0)
    {
        return;
    }
    // flight() dereferences sc.runway() of each listed runway unchecked, so each name must
    // resolve.
    bool runwaysKnown = !sc.arrivalRunways.empty() && !sc.departureRunways.empty();
    for (const std::string& name : sc.arrivalRunways)
    {
        runwaysKnown = runwaysKnown && sc.runway(name) != nullptr;
    }
    for (const std::string& name : sc.departureRunways)
    {
        runwaysKnown = runwaysKnown && sc.runway(name) != nullptr;
    }
    // pickWeighted needs non-empty aircraft lists, routes.front() needs routes, and the
    // flight-number span must hold at least one number.
    bool fleetUsable = !sc.fleet.empty();
    for (const Operator& op : sc.fleet)
    {
        fleetUsable = fleetUsable && !op.aircraft.empty() && !op.routes.empty() &&
                      op.firstFlightNumber >= 1 && op.lastFlightNumber >= op.firstFlightNumber;
    }
    // Two stands at least, because a ground move tows from the slot's stand to the next one.
    if (!runwaysKnown || !fleetUsable || sc.stands.size() < 2)
    {
        throw std::invalid_argument(
            "traffic generator: the scenario needs arrival and departure runways, two stands and a fleet");
    }
}

// Rebuilds one slot's flight for one cycle from scratch, seeded by slot and cycle. The draws run
// in a fixed order: operator, type, registration, flight number, two route ends, squawk, source,
// the stand draw, then the role's own. Inserting, removing or reordering any draw changes every
// later choice of every flight.
TrafficGenerator::Flight TrafficGenerator::flight(int slot, long long cycle) const
{
    const Scenario& sc = m_scenario;
    const SlotTiming timing = slotTiming(sc.traffic.seed, slot);
    SeededRandom r(sc.traffic.seed, kFlightStream, static_cast<std::uint64_t>(slot),
                   static_cast<std::uint64_t>(cycle));

    Flight f;
    f.role = timing.role;
    const Operator& op = pickWeighted(sc.fleet, r);
    const FleetType& ft = pickWeighted(op.aircraft, r);
    const int slots = sc.traffic.aircraft;
    f.id.type = ft.type;
    f.id.category = ft.category;
    f.registrationPattern = ft.registration;
    // While the pattern holds at least one registration per slot, slots draw from disjoint ranges;
    // liveTraffic settles what is left over.
    f.registrationIndex = slotIndex(registrationCount(ft.registration), slot, slots, r);
    f.id.registration = fillRegistration(ft.registration, f.registrationIndex);
    f.id.hex = hexText(hexAddressFor(f.id.registration));
    const auto numbers = static_cast<unsigned long long>(op.lastFlightNumber - op.firstFlightNumber + 1);
    unsigned long long index = slotIndex(numbers, slot, slots, r);
    const unsigned long long share = numbers / static_cast<unsigned long long>(std::max(slots, 1));
    // Example: numbers 100 to 199 over 4 slots give a share of 25 and a half of 12. Slot 1 drawing
    // index 37 keeps offset (37 - 25) % 12 = 0, so it flies 125 on even cycles and 137 on odd
    // ones, and never repeats a number on the next cycle.
    if (sc.traffic.uniqueCallsigns && share >= 2)
    {
        // The slot's share of the numbers in two halves, one for its even
        // cycles and one for its odd ones.
        const unsigned long long half = share / 2;
        index = static_cast<unsigned long long>(slot) * share +
                static_cast<unsigned long long>(((cycle % 2) + 2) % 2) * half + (index - static_cast<unsigned long long>(slot) * share) % half;
    }
    const auto number = static_cast<unsigned long long>(op.firstFlightNumber) + index;
    f.id.callsign = fmt::format("{}{}", op.icao, number);
    f.id.iataFlight = op.iata.empty() ? "null" : fmt::format("{}{}", op.iata, number);
    // The home airport is left out so neither end of a route is the airport itself.
    std::vector<std::string> routes;
    for (const std::string& code : op.routes)
    {
        if (code != sc.airport.iata)
        {
            routes.push_back(code);
        }
    }
    const std::string far1 = routes.empty() ? "null" : routes[r.below(routes.size())];
    std::string far2 = routes.empty() ? "null" : routes[r.below(routes.size())];
    // When both draws hit the same route, far2 moves to the next route in the list, so an
    // overflight's two ends differ whenever there are two routes.
    if (far2 == far1 && routes.size() > 1)
    {
        const auto at = static_cast<std::size_t>(std::find(routes.begin(), routes.end(), far1) - routes.begin());
        far2 = routes[(at + 1) % routes.size()];
    }
    // Four digits: the first from 1 to 6 and the others from 0 to 7, so each is an octal digit as
    // squawks are.
    f.id.squawk = fmt::format("{}{}{}{}", 1 + r.below(6), r.below(8), r.below(8), r.below(8));
    // 15% of flights are MLAT, which leaves their rows without the full ADS-B columns.
    f.id.source = r.chance(0.15) ? "mlat" : "adsb_icao";

    const double airportElevation = sc.airport.elevationFt;
    // The draw a stand once took keeps the rest of the flight as it was.
    static_cast<void>(r.below(sc.stands.size()));
    // The stand comes from the slot, not from the draw above; when more slots need stands than
    // exist, the index wraps and slots share stands.
    const std::size_t ownStand = firstStandOf(slot) % sc.stands.size();
    const Stand& stand = sc.stands[ownStand];
    const EastNorth standPos = m_frame.toLocal(stand.pos);

    switch (f.role)
    {
    case FlightRole::Arrival:
    {
        f.id.origin = far1;
        f.id.destination = sc.airport.iata;
        std::vector<const Runway*> runways;
        for (const std::string& name : sc.arrivalRunways)
        {
            const Runway* rw = sc.runway(name);
            // Runways that list the type in noTypes are skipped, and the first arrival runway is
            // the fallback when every runway excludes it.
            if (std::find(rw->noTypes.begin(), rw->noTypes.end(), ft.type) == rw->noTypes.end())
            {
                runways.push_back(rw);
            }
        }
        if (runways.empty())
        {
            runways.push_back(sc.runway(sc.arrivalRunways.front()));
        }
        const Runway& rw = *runways[r.below(runways.size())];
        const EastNorth thr = m_frame.toLocal(rw.threshold);
        const double psi = rw.headingTrue;
        const double e = rw.elevationFt;
        // The point 12 NM out on the extended centreline, where both kinds of approach reach
        // final.
        const EastNorth final12 = plus(thr, psi + 180.0, 12.0 * kNm);
        f.id.targetAltitude = e + 3000.0;
        if (r.chance(0.5))
        {
            f.path.emplace(plus(thr, psi + 180.0, 30.0 * kNm), psi, e + 8500.0, 250.0, false);
            f.path->straight(18.0 * kNm, e + 3820.0, 180.0);
        }
        else
        {
            // base leg and a 25-degree-bank turn that rolls out on a 12 NM final
            const double d = r.sign();
            const double radius = turnRadius(180.0, 25.0);
            // d picks the side of final. With psi 090 and d = 1, the base runs north from 10 NM
            // south of turnStart, and a 90-degree right turn about a centre one radius south of
            // final12 ends at final12 heading 090.
            const EastNorth centre = plus(final12, psi + 90.0 * d, radius);
            const EastNorth turnStart = plus(centre, psi + 180.0, radius);
            const double baseHeading = psi - 90.0 * d;
            f.path.emplace(plus(turnStart, baseHeading + 180.0, 10.0 * kNm), baseHeading, e + 5000.0, 210.0,
                           false);
            f.path->straight(10.0 * kNm, e + 3820.0, 180.0).turn(radius, 90.0 * d, e + 3820.0, 180.0);
        }
        // Final descends to 50 ft at 140 kt, then 300 m to touchdown, then 1500 m of rollout
        // slowing to 30 kt.
        f.path->straight(12.0 * kNm, e + 50.0, 140.0).straight(300.0, e, 135.0);
        f.path->onGround(true).straight(1500.0, e, 30.0);
        const bool right = rightOf(f.path->endPosition(), psi, standPos);
        // A right-angle exit on a 45 m radius towards the stand's side of the runway.
        f.path->turn(45.0, right ? 90.0 : -90.0, e, kTaxiSpeedKt);
        // A point 60 m behind the stand on its line, so the last 60 m are taxied nose first into
        // the stand and slowing to zero.
        const EastNorth standApproach = plus(standPos, stand.headingTrue + 180.0, 60.0);
        turnTowards(*f.path, standApproach, airportElevation, kTaxiTurnKt);
        f.path->to(standApproach, airportElevation, kTaxiSpeedKt);
        turnBackIfBehind(*f.path, standPos, airportElevation);
        f.path->to(standPos, airportElevation, 0.0);
        f.visibleUntil = f.path->duration() + kTransponderOnAtStand;
        // A wait on the stand pads the path to the full period, so the path covers the whole
        // cycle.
        if (f.path->duration() < timing.period)
        {
            f.path->stop(timing.period - f.path->duration());
        }
        break;
    }
    case FlightRole::Departure:
    {
        f.id.origin = sc.airport.iata;
        f.id.destination = far1;
        const Runway& rw = *sc.runway(sc.departureRunways[r.below(sc.departureRunways.size())]);
        const EastNorth thr = m_frame.toLocal(rw.threshold);
        const double psi = rw.headingTrue;
        const double e = rw.elevationFt;
        // The holding point lies 150 m abeam the threshold on the side of the stand.
        const EastNorth hold = plus(thr, psi + (rightOf(thr, psi, standPos) ? 90.0 : -90.0), 150.0);
        // A first turn of 30 to 120 degrees to either side and a cruise level from 15000 to 24000
        // ft in whole thousands.
        const double turn = r.sign() * r.uniform(30.0, 120.0);
        const double cruise = 1000.0 * std::round(r.uniform(15.0, 24.0));
        f.id.targetAltitude = cruise;
        // The path is built from the wait on the stand, so it can be built twice with the same
        // draws already taken.
        const auto build = [&](double wait)
        {
            FlightPath p(standPos, stand.headingTrue, airportElevation, 0.0, true);
            p.stop(wait);
            pushBackIfBehind(p, standPos, stand.headingTrue, hold);
            setOffTowards(p, hold, e);
            // Line-up at 5 kt, then facing the runway heading and holding 20 s before the roll.
            p.to(hold, e, kTaxiSpeedKt).to(thr, e, 5.0).face(psi).stop(20.0);
            // A 1900 m take-off roll to 155 kt, then 3 NM climbing to 1800 ft above the runway at
            // 190 kt.
            p.straight(1900.0, e, 155.0).onGround(false).straight(3.0 * kNm, e + 1800.0, 190.0);
            const double radius = turnRadius(200.0, 25.0);
            // The arc's length over the mean of 190 and 220 kt: a 90-degree turn on the 2315 m
            // radius of 200 kt at 25 degrees is 3637 m, which takes about 34.5 s.
            const double turnSeconds =
                radius * std::fabs(turn) * kRad / ((190.0 + 220.0) / 2.0 * kMetresPerSecondPerKnot);
            // At 2500 fpm the 34.5 s example climbs 1437 ft, so the turn tops out at 3237 ft above
            // the runway, below the 4000 ft cap.
            const double turnTop = std::min(e + 4000.0, e + 1800.0 + kTurnClimbFpm * turnSeconds / 60.0);
            p.turn(radius, turn, turnTop, 220.0).straight(40.0 * kNm, cruise, 320.0);
            return p;
        };
        // A first build without a wait gives the moving time, and the wait is what is left of the
        // period; the climb-out then ends at the cycle's end, or the wait is zero when moving
        // alone fills the period.
        const double moving = build(0.0).duration();
        const double wait = std::max(timing.period - moving, 0.0);
        f.path.emplace(build(wait));
        // The transponder comes on 45 s before the pushback starts, and never before the cycle
        // starts.
        f.visibleFrom = std::max(wait - kTransponderOnAtStand, 0.0);
        break;
    }
    case FlightRole::Overflight:
    {
        f.id.origin = far1;
        f.id.destination = far2;
        const double track = r.uniform(0.0, 360.0);
        // The closest approach lies up to 25 NM to either side of the airport, at the frame's
        // origin, across the track.
        const EastNorth closest = plus(EastNorth{}, track + 90.0, r.uniform(-25.0, 25.0) * kNm);
        double alt0 = 0.0;
        double alt1 = 0.0;
        if (r.chance(0.7))
        {
            // semicircular levels: odd eastbound, even westbound
            const int step = static_cast<int>(r.below(5));
            // Level flights keep semicircular levels: eastbound tracks below 180 take 31000 to
            // 39000 ft, westbound ones 30000 to 38000 ft.
            alt0 = track < 180.0 ? 31000.0 + 2000.0 * step : 30000.0 + 2000.0 * step;
            alt1 = alt0;
        }
        else
        {
            alt0 = 1000.0 * std::round(r.uniform(11.0, 24.0));
            // A climb or descent of 4000 to 9000 ft from a level between 11000 and 24000 ft, never
            // ending below 6000 ft.
            alt1 = std::max(alt0 + r.sign() * 1000.0 * std::round(r.uniform(4.0, 9.0)), 6000.0);
        }
        f.id.targetAltitude = alt1;
        // Starts half the line before the closest point, so the track crosses it halfway through.
        f.path.emplace(plus(closest, track + 180.0, kOverflightLengthNm / 2.0 * kNm), track, alt0,
                       timing.cruiseSpeedKt, false);
        f.path->straight(kOverflightLengthNm * kNm, alt1, timing.cruiseSpeedKt);
        break;
    }
    default:
    {
        f.id.origin = "null";
        f.id.destination = "null";
        // Draws kept for their place in the stream, so the draws after them stay where they were.
        static_cast<void>(r.below(sc.stands.size()));
        static_cast<void>(r.below(sc.stands.size() - 1));
        const std::size_t first = ownStand;
        // The tow goes from the slot's stand to the next stand in the list, wrapping at the end.
        const std::size_t second = (ownStand + 1) % sc.stands.size();
        const EastNorth from = m_frame.toLocal(sc.stands[first].pos);
        const EastNorth to = m_frame.toLocal(sc.stands[second].pos);
        // The midpoint is the way point both for leaving the first stand and for lining up on the
        // second.
        const EastNorth middle{(from.x + to.x) / 2.0, (from.y + to.y) / 2.0};
        // From the stand's nose, as a departure.
        const double standHeading = sc.stands[first].headingTrue;
        f.path.emplace(from, standHeading, airportElevation, 0.0, true);
        f.path->stop(20.0);
        pushBackIfBehind(*f.path, from, standHeading, middle);
        setOffTowards(*f.path, middle, airportElevation, kTowSpeedKt);
        f.path->to(middle, airportElevation, kTowSpeedKt);
        // Into the other stand as an arrival: along its line, slowing in
        // its last metres.
        const EastNorth standApproach = plus(to, sc.stands[second].headingTrue + 180.0, 60.0);
        turnTowards(*f.path, standApproach, airportElevation, kTaxiTurnKt);
        f.path->to(standApproach, airportElevation, kTowSpeedKt);
        turnBackIfBehind(*f.path, to, airportElevation);
        f.path->to(to, airportElevation, 0.0);
        // As for an arrival: visible until 45 s after stopping, then padded to the period with a
        // wait.
        f.visibleUntil = f.path->duration() + kTransponderOnAtStand;
        if (f.path->duration() < timing.period)
        {
            f.path->stop(timing.period - f.path->duration());
        }
        break;
    }
    }
    return f;
}

std::optional<TrafficGenerator::Sighting> TrafficGenerator::sighting(int slot, double t) const
{
    const Scenario& sc = m_scenario;
    const SlotTiming timing = slotTiming(sc.traffic.seed, slot);
    // Seeded by whole seconds of t, so every call in the same second reports the same age and
    // jitter.
    SeededRandom noise(sc.traffic.seed, kAgeStream, static_cast<std::uint64_t>(slot),
                       static_cast<std::uint64_t>(std::floor(t)));
    // Reports lag the moment asked for by 1 to 6 s.
    const double dataTime = round(t - noise.uniform(1.0, 6.0), 2);
    // Example: period 1800, phase 500, data time 10000 give cycle floor(10500 / 1800) = 5 and tau
    // = 10500 - 9000 = 1500.
    const auto cycle = static_cast<long long>(std::floor((dataTime + timing.phase) / timing.period));
    const double tau = dataTime + timing.phase - static_cast<double>(cycle) * timing.period;
    Flight f = flight(slot, cycle);
    // Outside the transponder window the slot sends nothing.
    if (tau < f.visibleFrom || tau > f.visibleUntil)
    {
        return std::nullopt;
    }
    const PathState state = f.path->at(tau);
    return Sighting{slot, cycle, std::move(f), state, dataTime, noise};
}

namespace
{

// Scripted aircraft report one second before the moment asked for.
constexpr double kTrackAge = 1.0;
// Places in an aircraft array.
constexpr std::size_t kGeometricRate = 26;
constexpr std::size_t kOnGroundFlag = 14;
constexpr std::size_t kMagneticHeading = 24;
constexpr std::size_t kTrueHeading = 25;

// Where a report of the track stands: beside it or along it inside a jump.
LatLon jumped(const Track& tr, double tau, LatLon pos, double trackDeg)
{
    for (const TrackJump& j : tr.jumps)
    {
        if (tau >= j.from && tau < j.to)
        {
            const EastNorth side = unitVector(trackDeg + 90.0);
            const EastNorth ahead = unitVector(trackDeg);
            const double right = j.rightNm * kMetresPerNm;
            const double forward = j.aheadNm * kMetresPerNm;
            return LocalFrame(pos).toLatLon(
                EastNorth{side.x * right + ahead.x * forward, side.y * right + ahead.y * forward});
        }
    }
    return pos;
}

bool within(const std::vector<std::pair<double, double>>& spans, double tau)
{
    // Spans are half-open: a span ends just before its second value.
    return std::any_of(spans.begin(), spans.end(),
                       [tau](const std::pair<double, double>& s) { return tau >= s.first && tau < s.second; });
}

// The track second whose place a report at `tau` gives: inside a freeze,
// the freeze's start.
double placeSecond(const Track& tr, double tau)
{
    for (const std::pair<double, double>& freeze : tr.freezes)
    {
        if (tau >= freeze.first && tau < freeze.second)
        {
            // Clamped to the first point's time, so a freeze that starts before the track still
            // interpolates inside it.
            return std::max(freeze.first, tr.points.front().t);
        }
    }
    return tau;
}

// The first of the two points around a track second.
std::size_t legAt(const Track& tr, double tau)
{
    std::size_t i = 0;
    // Stops at the second-to-last point, so i + 1 is always valid and times past the end use the
    // last leg. The comparison is strict: with points at 0, 10 and 20, tau 10 gives leg 0 and tau
    // 15 leg 1. The track needs at least two points.
    while (i + 2 < tr.points.size() && tau > tr.points[i + 1].t)
    {
        ++i;
    }
    return i;
}

// The altitude, vertical rate and ground state of the track at a track
// second, between the two points around it.
void verticalAt(const Track& tr, double tau, PathState& state)
{
    const std::size_t i = legAt(tr, tau);
    const TrackPoint& a = tr.points[i];
    const TrackPoint& b = tr.points[i + 1];
    // f is not clamped, so times outside the leg extrapolate.
    const double f = (tau - a.t) / (b.t - a.t);
    state.altitudeFt = a.altitudeFt + (b.altitudeFt - a.altitudeFt) * f;
    // The slope in feet per second times 60 gives feet per minute; tracks without vertical rate
    // report level flight.
    state.verticalRateFpm = tr.verticalRate ? (b.altitudeFt - a.altitudeFt) / (b.t - a.t) * 60.0 : 0.0;
    // Between two points the aircraft counts as on the ground only when both ends are, so a leg
    // from ground to air is airborne just after its first point.
    state.onGround = f <= 0.0 ? a.onGround : (f >= 1.0 ? b.onGround : a.onGround && b.onGround);
}

// The track's place at a track second: between the two points around it.
LatLon placeAt(const Track& tr, double tau)
{
    const std::size_t i = legAt(tr, tau);
    const TrackPoint& a = tr.points[i];
    const TrackPoint& b = tr.points[i + 1];
    const double f = (tau - a.t) / (b.t - a.t);
    // Interpolated linearly in degrees of latitude and longitude, not along a great circle.
    return LatLon{a.pos.lat + (b.pos.lat - a.pos.lat) * f, a.pos.lon + (b.pos.lon - a.pos.lon) * f};
}

// The ground speed of the track at a track second.
double trackSpeedAt(const Track& tr, double tau)
{
    const std::size_t i = legAt(tr, tau);
    const TrackPoint& a = tr.points[i];
    const TrackPoint& b = tr.points[i + 1];
    // Unlike the other interpolations, f is clamped, so speeds never overshoot either point.
    const double f = std::clamp((tau - a.t) / (b.t - a.t), 0.0, 1.0);
    return a.groundSpeedKt + (b.groundSpeedKt - a.groundSpeedKt) * f;
}

// A report's position scattered around the track, its ground speed held
// from an earlier moment: a transponder renews its speed less often than its
// position, each aircraft in its own rhythm.
void addNoise(const Track& tr, double tau, SeededRandom& random, LatLon& pos, PathState& state)
{
    const TrackNoise& n = tr.noise;
    if (n.scatterM > 0.0)
    {
        // The square root of the radius draw spreads points evenly over the disc's area rather
        // than bunching them at the centre.
        const double metres = n.scatterM * std::sqrt(random.uniform());
        const EastNorth way = unitVector(random.uniform(0.0, 360.0));
        pos = LocalFrame(pos).toLatLon(EastNorth{way.x * metres, way.y * metres});
    }
    if (n.speedSticksS > 0.0)
    {
        // A per-track offset taken from the hex, 0 to 999 thousandths of the renewal period.
        const double phase = static_cast<double>(textHash(tr.hex) % 1000) / 1000.0 * n.speedSticksS;
        // Example: a 4 s period with a 1.2 s offset at tau 10 gives floor(11.2 / 4) × 4 - 1.2 =
        // 6.8, so the speed of second 6.8 is sent.
        const double renewed = std::floor((tau + phase) / n.speedSticksS) * n.speedSticksS - phase;
        state.groundSpeedKt = trackSpeedAt(tr, std::max(renewed, tr.points.front().t));
    }
}

// The altitudes sent (pressure and geometric) in the noise's coarser steps,
// each a step higher or lower now and then, as a level aircraft's reports
// flicker between two.
void stepAltitudes(const Track& tr, SeededRandom& random, nlohmann::json& array)
{
    constexpr std::size_t kPressureAltitude = 4;
    constexpr std::size_t kGeometricAltitude = 18;
    const double step = tr.noise.altitudeStepFt;
    for (const std::size_t at : {kPressureAltitude, kGeometricAltitude})
    {
        if (array[at].is_number())
        {
            // Example: step 100 at 3725 ft adds between -50 and +50 before rounding, so the report
            // reads 3700 or 3800. Null columns, such as geometric altitude on the ground, are left
            // alone.
            array[at] = roundTo(array[at].get<double>() + random.uniform(-step / 2.0, step / 2.0), step);
        }
    }
}

bool standsStill(const Track& tr, std::size_t leg)
{
    const TrackPoint& a = tr.points[leg];
    const TrackPoint& b = tr.points[leg + 1];
    // Exact equality: any change in a point's position counts as movement.
    return a.pos.lat == b.pos.lat && a.pos.lon == b.pos.lon;
}

// The nose along a leg at the share f of it, when both its points give one.
std::optional<double> givenHeading(const Track& tr, std::size_t leg, double f)
{
    const TrackPoint& a = tr.points[leg];
    const TrackPoint& b = tr.points[leg + 1];
    if (!a.headingDeg || !b.headingDeg)
    {
        return std::nullopt;
    }
    // Interpolates the shorter way round: from 350 to 10 halfway gives 350 + 20 × 0.5 = 360,
    // normalised to 0.
    return normaliseHeading(*a.headingDeg + std::remainder(*b.headingDeg - *a.headingDeg, 360.0) * f);
}

struct LegDirection
{
    double trackDeg = 0.0;
    std::optional<double> headingDeg;
};

// A leg that stands still has no track of its own: a transponder keeps
// sending the one of the last movement (of the first while none was made).
LegDirection legDirection(const Track& tr, std::size_t leg, double f)
{
    const std::optional<double> heading = givenHeading(tr, leg, f);
    if (!standsStill(tr, leg))
    {
        return {bearingDeg(tr.points[leg].pos, tr.points[leg + 1].pos), heading};
    }
    for (std::size_t k = leg; k-- > 0;)
    {
        if (!standsStill(tr, k))
        {
            return {bearingDeg(tr.points[k].pos, tr.points[k + 1].pos),
                    heading ? heading : givenHeading(tr, k, 1.0)};
        }
    }
    for (std::size_t k = leg + 1; k + 1 < tr.points.size(); ++k)
    {
        if (!standsStill(tr, k))
        {
            return {bearingDeg(tr.points[k].pos, tr.points[k + 1].pos),
                    heading ? heading : givenHeading(tr, k, 0.0)};
        }
    }
    return {0.0, heading};
}

std::optional<LiveAircraft> trackSighting(const Scenario& sc, double qnh, const Track& tr, double t)
{
    // A scripted report lags one second behind t.
    double dataTime = round(t - kTrackAge, 2);
    double tau = dataTime - sc.tracksEpoch;
    if (tr.intervalS > 0.0)
    {
        // The latest report: the feed repeats it until the next one.
        tau = std::floor(tau / tr.intervalS) * tr.intervalS;
        dataTime = sc.tracksEpoch + tau;
    }
    else if (!tr.reportTimes.empty())
    {
        // The track's own time says whether it is in the feed at all; the
        // latest report is repeated until the next one.
        const auto next = std::upper_bound(tr.reportTimes.begin(), tr.reportTimes.end(), tau);
        if (tau > tr.points.back().t || next == tr.reportTimes.begin())
        {
            return std::nullopt;
        }
        tau = *std::prev(next);
        dataTime = sc.tracksEpoch + tau;
    }
    // Short tracks, times outside the points and half-open gaps send nothing.
    if (tr.points.size() < 2 || tau < tr.points.front().t || tau > tr.points.back().t || within(tr.gaps, tau))
    {
        return std::nullopt;
    }
    const std::size_t i = legAt(tr, tau);
    const TrackPoint& a = tr.points[i];
    const TrackPoint& b = tr.points[i + 1];
    const double f = (tau - a.t) / (b.t - a.t);
    PathState state;
    verticalAt(tr, tau, state);
    state.groundSpeedKt = a.groundSpeedKt + (b.groundSpeedKt - a.groundSpeedKt) * f;
    const LegDirection direction = legDirection(tr, i, f);
    state.trackDeg = direction.trackDeg;
    state.headingDeg = direction.headingDeg;
    // Roll interpolates only when both points give one; otherwise the state keeps PathState's own
    // roll.
    if (a.rollDeg && b.rollDeg)
    {
        state.rollDeg = *a.rollDeg + (*b.rollDeg - *a.rollDeg) * f;
    }
    // What the report says of its height: inside a stale span, what it said
    // at the span's start.
    PathState sent = state;
    // sent keeps the lateral state and takes only its vertical part from the stale span's start;
    // the first matching span that applies wins, and a later overlapping one overwrites it.
    for (const std::pair<double, double>& span : tr.stale)
    {
        if (tau >= span.first && tau < span.second)
        {
            verticalAt(tr, std::max(span.first, tr.points.front().t), sent);
        }
    }
    Identity id;
    id.hex = tr.hex;
    id.registration = tr.registration;
    id.type = tr.type;
    id.category = tr.category;
    id.callsign = tr.callsign;
    id.origin = tr.origin;
    id.destination = tr.destination;
    id.squawk = "1000";
    id.source = "adsb_icao";
    // The next point's altitude is the MCP target.
    id.targetAltitude = b.altitudeFt;
    LiveAircraft out;
    out.key = tr.hex;
    // Tracks are reported with the overflight role whatever they fly.
    out.role = FlightRole::Overflight;
    // The place comes from the freeze second; the jump offset is then applied along the current
    // track direction.
    out.pos = jumped(tr, tau, placeAt(tr, placeSecond(tr, tau)), state.trackDeg);
    out.altitudeFt = state.altitudeFt;
    out.dataTime = dataTime;
    out.onGround = state.onGround;
    // Drawn per report, not per reply: a report sent again is the same.
    SeededRandom reportNoise(sc.traffic.seed, kTrackNoiseStream, textHash(tr.hex),
                             static_cast<std::uint64_t>(std::llround(tau * 100.0)));
    addNoise(tr, tau, reportNoise, out.pos, sent);
    // A separate stream for age and signal, seeded by whole seconds of t like slot sightings.
    SeededRandom noise(sc.traffic.seed, kAgeStream, textHash(tr.hex), static_cast<std::uint64_t>(std::floor(t)));
    // The age is t minus the report's data time, so a repeated report ages until the next one.
    out.array = liveArray(sc, qnh, id, sent, out.pos, dataTime, t - dataTime, noise);
    if (!tr.verticalRate)
    {
        out.array[kGeometricRate] = nullptr;
    }
    // Stepping applies only airborne; it takes its draws from reportNoise after addNoise.
    if (tr.noise.altitudeStepFt > 0.0 && !sent.onGround)
    {
        stepAltitudes(tr, reportNoise, out.array);
    }
    if (!tr.headings)
    {
        out.array[kMagneticHeading] = nullptr;
        out.array[kTrueHeading] = nullptr;
    }
    // Drawn last, and only when asked for: the other noise stays as it was.
    if (!tr.groundFlag ||
        (tr.noise.groundFlagDropped > 0.0 && reportNoise.uniform() < tr.noise.groundFlagDropped))
    {
        out.array[kOnGroundFlag] = nullptr;
    }
    return out;
}

} // namespace

// Two passes: the first collects visible sightings in slot order and settles clashes so that a
// lower slot keeps its registration and address; the second formats rows. Scripted tracks follow
// the slots, keyed by their own hex.
std::vector<LiveAircraft> TrafficGenerator::liveTraffic(double t) const
{
    std::vector<Sighting> seen;
    std::set<std::string> registrations;
    std::set<std::string> keys;
    for (int slot = 0; slot < m_scenario.traffic.aircraft; ++slot)
    {
        std::optional<Sighting> s = sighting(slot, t);
        if (!s)
        {
            continue;
        }
        // A small fleet can hand one airframe to two flights at once; the
        // later slot takes the next free registration of its pattern.
        Flight& f = s->flight;
        const unsigned long long count = registrationCount(f.registrationPattern);
        // At most count successors are tried; when every registration of the pattern is in use,
        // the last one tried is kept.
        for (unsigned long long step = 0; step < count && registrations.contains(f.id.registration); ++step)
        {
            f.id.registration = fillRegistration(f.registrationPattern, ++f.registrationIndex);
        }
        registrations.insert(f.id.registration);
        // Replaces flight()'s hex with a lane address, then probes upward until the key is free
        // among the slots seen so far.
        unsigned address = flightAddress(f.id.registration, s->slot, s->cycle, m_scenario.traffic.aircraft);
        while (keys.contains(hexText(address)))
        {
            ++address;
        }
        f.id.hex = hexText(address);
        keys.insert(f.id.hex);
        seen.push_back(std::move(*s));
    }

    std::vector<LiveAircraft> out;
    out.reserve(seen.size());
    for (Sighting& s : seen)
    {
        LiveAircraft a;
        a.key = s.flight.id.hex;
        a.role = s.flight.role;
        // The path works in the airport's local frame; the feed needs latitude and longitude.
        a.pos = m_frame.toLatLon(s.state.pos);
        a.altitudeFt = s.state.altitudeFt;
        a.dataTime = s.dataTime;
        a.onGround = s.state.onGround;
        a.array =
            liveArray(m_scenario, m_qnh, s.flight.id, s.state, a.pos, s.dataTime, t - s.dataTime, s.noise);
        out.push_back(std::move(a));
    }
    for (const Track& tr : m_scenario.tracks)
    {
        if (std::optional<LiveAircraft> a = trackSighting(m_scenario, m_qnh, tr, t))
        {
            out.push_back(std::move(*a));
        }
    }
    return out;
}

std::vector<LiveAircraft> TrafficGenerator::liveTraffic(double t, const Box& box, int badEntries) const
{
    std::vector<LiveAircraft> out;
    for (LiveAircraft& a : liveTraffic(t))
    {
        // Kept only inside the box, and not on the ground when the scenario asks for airborne
        // traffic only.
        if (box.contains(a.pos) && !(m_scenario.traffic.airborneOnly && a.onGround))
        {
            out.push_back(std::move(a));
        }
    }
    // Defective entries are added after filtering, badEntries of them, running through kDefects in
    // table order by k.
    for (int k = 0; k < badEntries; ++k)
    {
        out.push_back(defectiveEntry(k, t, box));
    }
    return out;
}

LiveAircraft TrafficGenerator::defectiveEntry(int k, double t, const Box& box) const
{
    const Scenario& sc = m_scenario;
    const Defect& defect = kDefects[static_cast<std::size_t>(k) % kDefects.size()];
    // Seeded by k alone, so a defect's place, identity and key stay the same from call to call;
    // only its times follow t.
    SeededRandom r(sc.traffic.seed, kDefectStream, static_cast<std::uint64_t>(k));

    const LatLon centre = box.centre();
    const double halfLat = (box.top - box.bottom) / 2.0;
    // A box whose left edge lies east of its right edge crosses the antimeridian, so 360 is added
    // to the span.
    const double halfLon =
        box.left <= box.right ? (box.right - box.left) / 2.0 : (box.right + 360.0 - box.left) / 2.0;
    LiveAircraft a;
    a.role = FlightRole::Defective;
    a.defect = defect.name;
    a.wellFormed = defect.wellFormed;
    // Placed within 30% of the box's half-extents around its centre, so each defect lands inside
    // the box.
    a.pos = {centre.lat + r.uniform(-0.3, 0.3) * halfLat, centre.lon + r.uniform(-0.3, 0.3) * halfLon};
    // Example: k 3 gives 9000 + 1500 = 10500 ft.
    a.altitudeFt = 9000.0 + 500.0 * (k % 20);
    a.dataTime = round(t - r.uniform(1.0, 6.0), 2);
    // Keys repeat every 0x300 entries.
    a.key = hexText(0x4D0100u + static_cast<unsigned>(k % 0x300));

    const Operator& op = pickWeighted(sc.fleet, r);
    const FleetType& ft = pickWeighted(op.aircraft, r);
    Identity id;
    id.hex = a.key;
    id.type = ft.type;
    id.category = ft.category;
    id.registration = fillRegistration(ft.registration, r.next());
    const auto number =
        op.firstFlightNumber +
        static_cast<int>(r.below(static_cast<std::size_t>(op.lastFlightNumber - op.firstFlightNumber + 1)));
    id.callsign = fmt::format("{}{}", op.icao, number);
    id.iataFlight = op.iata.empty() ? "null" : fmt::format("{}{}", op.iata, number);
    id.origin = op.routes.front();
    id.destination = op.routes.back();
    id.squawk = "1000";
    id.source = "adsb_icao";
    id.targetAltitude = a.altitudeFt;
    PathState s;
    s.altitudeFt = a.altitudeFt;
    s.groundSpeedKt = 280.0;
    s.trackDeg = round(r.uniform(1.0, 359.0), 1);
    // Built as a well-formed ADS-B row first; each defect then spoils only its own columns.
    json arr = liveArray(sc, m_qnh, id, s, a.pos, a.dataTime, t - a.dataTime, r);

    const std::string_view name = defect.name;
    if (name == "short_array")
    {
        // Drops column 47, leaving 47 columns; long_array leaves 49.
        arr.erase(arr.size() - 1);
    }
    else if (name == "long_array")
    {
        arr.push_back(nullptr);
    }
    else if (name == "latitude_out_of_range")
    {
        arr[1] = 91.5;
    }
    else if (name == "position_as_text")
    {
        arr[1] = fmt::format("{:.4f}", a.pos.lat);
        arr[2] = fmt::format("{:.4f}", a.pos.lon);
    }
    else if (name == "hex_not_hex")
    {
        arr[0] = fmt::format("zz{:04x}", k);
    }
    else if (name == "hex_too_small")
    {
        arr[0] = "2710";
    }
    else if (name == "type_null")
    {
        arr[8] = "null";
    }
    else if (name == "ground_vehicle")
    {
        arr[8] = "GRND";
        arr[28] = "C2";
        arr[9] = "FOLLOWME3";
        arr[13] = "FOLLOW3";
        arr[5] = 14.0;
    }
    else if (name == "registration_too_long")
    {
        // Padded with X and cut to 13 characters.
        arr[9] = (id.registration + "XXXXXXXXXXXXX").substr(0, 13);
    }
    else if (name == "heading_above_360")
    {
        // The source column is set to ADS-B explicitly along with a true heading above 360.
        arr[17] = "adsb_icao";
        arr[25] = 361.5;
    }
    else if (name == "origin_not_a_code")
    {
        arr[11] = "FRAN";
    }
    else if (name == "no_identity")
    {
        arr[9] = "null";
        arr[13] = "null";
    }
    else if (name == "test_callsign")
    {
        arr[13] = "TEST";
    }
    else if (name == "not_an_array")
    {
        arr = nullptr;
    }
    else if (name == "null_fillers")
    {
        // Every optional column becomes a real JSON null, and origin and destination become the
        // text "null".
        for (std::size_t i : {6u,  7u,  14u, 16u, 18u, 19u, 21u, 22u, 24u, 26u, 27u, 29u, 30u, 31u, 32u,
                              33u, 34u, 35u, 36u, 37u, 38u, 39u, 40u, 41u, 42u, 43u, 44u, 45u, 46u, 47u})
        {
            arr[i] = nullptr;
        }
        arr[11] = "null";
        arr[12] = "null";
    }
    else if (name == "tas_as_text")
    {
        arr[20] = "n/a";
    }
    else if (name == "roll_as_text")
    {
        arr[23] = "null";
    }
    else if (name == "hex_with_suffix")
    {
        arr[0] = a.key + " ";
    }
    else if (name == "registration_null")
    {
        arr[9] = "null";
    }
    else if (name == "numbers_as_integers")
    {
        // Track, speed and data time sent as whole numbers instead of decimals.
        arr[3] = std::lround(s.trackDeg);
        arr[5] = std::lround(s.groundSpeedKt);
        arr[10] = std::llround(a.dataTime);
    }
    a.array = std::move(arr);
    return a;
}

// Scenario-listed parked aircraft come first; generated ones then fill free stands up to
// parkedGenerated. Each row is seven columns: latitude, longitude, stand name, type, registration,
// last-seen time in whole seconds, callsign.
std::vector<ParkedEntry> TrafficGenerator::parkedTraffic(double t, const Box& box) const
{
    const Scenario& sc = m_scenario;
    std::vector<ParkedEntry> out;
    std::set<std::string> keys;
    std::set<std::string> taken;
    const auto add = [&](std::string hex, const Stand& stand, const std::string& type, const std::string& reg,
                         double minutesAgo, const std::string& callsign)
    {
        // Keys are recorded even for stands outside the box, so generated addresses avoid every
        // parked aircraft, not only the visible ones.
        keys.insert(hex);
        if (!box.contains(stand.pos))
        {
            return;
        }
        ParkedEntry e;
        e.key = std::move(hex);
        e.pos = stand.pos;
        e.array = json::array({round(stand.pos.lat, 6), round(stand.pos.lon, 6), stand.name, type, reg,
                               std::llround(t - minutesAgo * 60.0), callsign});
        out.push_back(std::move(e));
    };
    for (const ParkedAircraft& p : sc.parked)
    {
        taken.insert(p.stand);
        // p.stand must name a stand of the scenario; the result is dereferenced unchecked.
        add(p.hex, *sc.stand(p.stand), p.type, p.registration, p.seenMinutesAgo, p.callsign);
    }
    if (sc.traffic.parkedGenerated <= 0 || sc.fleet.empty())
    {
        return out;
    }
    // free stands in an order that depends on the seed only
    std::vector<std::pair<std::uint64_t, std::size_t>> order;
    for (std::size_t i = 0; i < sc.stands.size(); ++i)
    {
        if (!taken.contains(sc.stands[i].name))
        {
            // The sort key is a draw seeded by stand index only, so the free stands keep one
            // relative order for a seed however many are taken.
            order.emplace_back(SeededRandom(sc.traffic.seed, kParkedOrderStream, i).next(), i);
        }
    }
    std::sort(order.begin(), order.end());
    const std::size_t count = std::min(order.size(), static_cast<std::size_t>(sc.traffic.parkedGenerated));
    for (std::size_t n = 0; n < count; ++n)
    {
        const std::size_t i = order[n].second;
        // One stream per stand: a stand's aircraft stays the same when parkedGenerated or the
        // taken stands change.
        SeededRandom r(sc.traffic.seed, kParkedStream, i);
        const Operator& op = pickWeighted(sc.fleet, r);
        const FleetType& ft = pickWeighted(op.aircraft, r);
        const std::string reg = fillRegistration(ft.registration, r.next());
        unsigned address = hexAddressFor(reg);
        // Probes upward past addresses already used by parked aircraft.
        while (keys.contains(hexText(address)))
        {
            ++address;
        }
        std::string callsign;
        // 60% carry a flight number, 20% the text "null", and the remaining 20% an empty callsign.
        if (r.chance(0.6))
        {
            callsign =
                fmt::format("{}{}", op.icao,
                            op.firstFlightNumber + static_cast<int>(r.below(static_cast<std::size_t>(
                                                       op.lastFlightNumber - op.firstFlightNumber + 1))));
        }
        else if (r.chance(0.5))
        {
            callsign = "null";
        }
        add(hexText(address), sc.stands[i], ft.type, reg, r.uniform(5.0, 1200.0), callsign);
    }
    return out;
}

json TrafficGenerator::toData(const std::vector<LiveAircraft>& aircraft)
{
    json data = json::object();
    for (const LiveAircraft& a : aircraft)
    {
        // A later entry with the same key overwrites an earlier one.
        data[a.key] = a.array;
    }
    return data;
}

json TrafficGenerator::toData(const std::vector<ParkedEntry>& parked)
{
    json data = json::object();
    for (const ParkedEntry& p : parked)
    {
        data[p.key] = p.array;
    }
    return data;
}

std::vector<std::string> TrafficGenerator::defectKinds()
{
    std::vector<std::string> out;
    // In table order, so entry k % 20 of the result names the defect that defectiveEntry(k)
    // builds.
    for (const Defect& d : kDefects)
    {
        out.emplace_back(d.name);
    }
    return out;
}

} // namespace ovr::fakert

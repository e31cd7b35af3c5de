// The flight-quality check: what the program flew (the stand-in simulator's
// trace) against what the service sent (feed_positions.h), per live
// aircraft and overall, with the limits a pilot's eye sets.
//
// A live object is matched to the feed aircraft whose callsign it carries as
// its tail number (the simulator keeps 12 characters of it; a registration
// serves as well); of several with that callsign, the one it flew closest to.
// The program plays each report a fixed time after its data time (the
// buffering delay); the check estimates that delay as the one that fits the
// airborne aircraft best, unless it is given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "feed_positions.h"
#include "trace_model.h"

namespace ovr::traceplot
{

// The limits.
inline constexpr int kMaxGroundWhileFeedAirborneS = 10; // per aircraft, feed above 500 ft AGL
inline constexpr double kMaxStepMps = 350.0;
inline constexpr double kMaxTouchdownSinkFpm = 900.0;   // over the last 10 s
inline constexpr double kMaxTouchdownDropFt = 20.0;     // in one second of the last 10 s
inline constexpr double kMaxCrabShare = 0.01;           // of the moving ground seconds
inline constexpr double kMaxSurgeShare = 0.03;          // of the airborne seconds; a new object's first counts
inline constexpr int kMaxGearDownHighS = 0;             // above 5,000 ft AGL
inline constexpr double kMaxAirborneMedianErrorM = 100.0;
inline constexpr double kMaxAirborneP90ErrorM = 400.0;
inline constexpr int kMaxFlapsUpLowS = 0;               // per aircraft, descending below 1,000 ft AGL
inline constexpr int kMaxGearUpTouchdowns = 0;
inline constexpr int kMaxAirCrabS = 2;                  // per aircraft, in the air above 50 kt
inline constexpr int kMaxAirborneWhileFeedGroundS = 10; // per aircraft
inline constexpr double kMaxAltitudeP90Ft = 150.0;      // per aircraft, in the air
inline constexpr double kMaxAltitudeWorstFt = 500.0;
inline constexpr double kMaxAbsentS = 20.0;             // in range, while the feed goes on
inline constexpr int kMaxWrongWayS = 2; // per aircraft, on the ground
inline constexpr int kMaxCreepS = 2;    // per aircraft, on the ground
inline constexpr int kMaxWeavingS = 5;  // per aircraft, on the ground
// A share limit breaks only beyond this many seconds as well: one surge in
// four airborne seconds of a short run is no pattern.
inline constexpr int kLeastShareS = 2;
// Per aircraft, while the feed rolls on the ground (faster than 3 kt).
inline constexpr double kMaxRollingP90M = 150.0;
inline constexpr double kMaxRollingWorstM = 300.0;
// The nose at the start of a backward move of the feed (a pushback, a tow)
// off the feed's heading before it, else the stand's.
inline constexpr double kMaxBackingNoseOffDeg = 45.0;
// Standing on the ground, per aircraft at a time, while the feed moves on
// (more than 10 m over 10 s): a move that is not flown, such as a tow.
inline constexpr int kMaxUnflownMoveS = 10;
// In the air above 50 kt, per aircraft: banked more than 10 degrees while
// the nose turns at less than a quarter of the rate that bank turns it.
inline constexpr double kBankedAboveDeg = 10.0;
inline constexpr int kMaxBankedStraightS = 5;
// Over the last 2 s before a touchdown.
inline constexpr double kMaxTouchdownBankDeg = 7.0;
// In the air, per aircraft at a time: the speed off the feed's by more than
// 30 % of it (and 10 kt).
inline constexpr double kOffSpeedShare = 0.30;
inline constexpr int kMaxOffSpeedS = 5;
// Per fixed-wing aircraft: seconds in the air slower than its kind flies.
inline constexpr int kMaxSlowAirborneS = 2;
// Per aircraft: seconds creeping or turning in a stop of the feed of 10 s
// or more.
inline constexpr double kJudgedStopS = 10.0;
inline constexpr int kMaxStopCreepS = 2;
// On the ground: the change of the speed over 4 s means, and leaps from one
// second to the next.
inline constexpr double kMaxGroundAccelMps2 = 5.0;
inline constexpr int kMaxGroundLeaps = 0;
// Per aircraft: seconds in range, with its data going on, before the
// program first showed it (or in all when it never did), counted from when
// its first report sent plays: a report interval of a sparse feed and the
// paced creations are more than the buffering explains.
inline constexpr double kMaxAbsentBeforeCreationS = 30.0;
// Per aircraft: seconds taxiing (on the ground, 3 to 30 kt) with the
// throttle above 50 %.
inline constexpr int kMaxTaxiThrottleS = 5;
// While the wheels leave the ground or touch it, the speed changes as on the
// ground (kMaxGroundAccelMps2 over 4-s means, no leap from one second to the
// next), and a new object's first moving second is off its data's speed by
// no leap (in the air, no surge).
inline constexpr int kMaxSpeedLeaps = 0;

struct ErrorFigures
{
    std::size_t count = 0;
    double medianM = 0.0;
    double p90M = 0.0;
    double worstM = 0.0;
};

struct Touchdown
{
    double tMs = 0.0;
    double sinkFpm = 0.0;        // average over the last 10 s before it
    double largestDropFt = 0.0;  // the largest one-second drop in those 10 s
    bool gearDown = true;        // at the touchdown
    double bankDeg = 0.0;        // the most over the last 2 s before it, either way
};

struct AircraftCheck
{
    long long id = 0;
    std::string callsign;
    std::string feedKey; // empty: no aircraft of the feed matched
    bool rotorcraft = false; // the feed says so: no flaps, no gear to judge
    ErrorFigures airborne;
    ErrorFigures ground;
    // In feet, against the altitude the program must show (the pressure
    // altitude sent, corrected by the QNH).
    ErrorFigures airborneAltitude;
    // The delay that fits this aircraft alone, when enough of it is flown.
    std::optional<double> ownDelayS;
    double fastestStepMps = 0.0;
    double fastestStepAtMs = 0.0;
    int groundWhileFeedAirborneS = 0; // the feed above 500 ft AGL
    std::vector<Touchdown> touchdowns;
    int movingGroundS = 0; // faster than 3 kt, pushbacks left out
    int crabS = 0;         // of those, the nose more than 30 degrees off the track
    int gearDownHighS = 0; // above 5,000 ft AGL
    int flapsUpLowS = 0;   // descending below 1,000 ft AGL with the flaps up
    int airborneStepsS = 0; // one-second steps in the air, from the first that moves
    int surgeS = 0;         // of those, the speed off the step before by more than a surge
    int fastAirborneS = 0;  // one-second steps in the air faster than 50 kt
    int airCrabS = 0;       // of those, the nose more than 30 degrees off the track
    int airborneWhileFeedGroundS = 0;
    double largestGroundChangeMps = 0.0; // of the speed from one 1-s step to the next, on the ground
    double largestGroundChangeAtMs = 0.0;
    // On the ground against the feed: seconds moving while the feed says
    // which way round the aircraft rolls, and of those the seconds with the
    // nose the wrong way round (leading in a pushback, trailing on a taxi);
    // seconds rolling, and of those the seconds its nose swings from side
    // to side; seconds while the feed stands still, and of those the
    // seconds it crept or turned.
    int directedGroundS = 0;
    int wrongWayS = 0;
    double wrongWayAtMs = 0.0; // the first of them
    int rollingGroundS = 0;
    int weavingS = 0;
    int standingS = 0;
    int creepS = 0;
    double creepAtMs = 0.0;

    // While the feed rolls on the ground.
    ErrorFigures rollingGround;
    // At the starts of the feed's backward moves: how many, and the nose's
    // largest offset then from the feed's heading before it, else the
    // stand's (none: the object was not there).
    int backwardStarts = 0;
    std::optional<double> backingNoseOffDeg;
    double backingNoseAtMs = 0.0;
    // The longest run of seconds standing while the feed moves.
    int unflownMoveS = 0;
    double unflownMoveAtMs = 0.0;
    int bankedStraightS = 0; // the longest run of seconds banked while the nose holds its course
    // The longest run of airborne seconds with the speed far off the feed's.
    int offSpeedS = 0;
    double offSpeedAtMs = 0.0;
    double offSpeedKt = 0.0;     // its own speed then
    double offSpeedFeedKt = 0.0; // and the feed's
    double leastFlyingKt = 0.0;  // of its kind; 0 for a rotorcraft
    int slowAirborneS = 0;
    double slowestAirborneKt = 0.0;
    int judgedStopS = 0; // seconds judged in the feed's stops of 10 s or more
    int stopCreepS = 0;  // of those, creeping or turning
    double stopCreepAtMs = 0.0;
    double groundAccelMps2 = 0.0; // the largest change of 4-s mean speeds, per second
    double groundAccelAtMs = 0.0;
    int groundLeaps = 0;
    double groundLeapAtMs = 0.0;
    int taxiS = 0;         // on the ground from 3 to 30 kt
    int taxiThrottleS = 0; // of those, the throttle above 50 %
    // The largest change of 4-s mean speeds per second across a lift-off or
    // a touchdown.
    double wheelsAccelMps2 = 0.0;
    double wheelsAccelAtMs = 0.0;
    // Speed leaps at a lift-off, a touchdown or the object's creation, and
    // the first of them: its moment, the speeds (the data's at a creation)
    // and where.
    int speedLeaps = 0;
    double speedLeapAtMs = 0.0;
    double speedLeapFromMps = 0.0;
    double speedLeapToMps = 0.0;
    std::string speedLeapWhere;
};

// The longest time an aircraft of the feed that the program created was
// missing from the simulator while its data went on within the range.
struct Absence
{
    std::string feedKey;
    std::string callsign;
    double seconds = 0.0;
    double fromMs = 0.0; // trace time of its first second
};

// The seconds an aircraft of the feed was in range, its data going on,
// before the program first showed it: all of its time in range when it never
// did.
struct LateCreation
{
    std::string feedKey;
    std::string callsign;
    double seconds = 0.0;
    double fromMs = 0.0; // trace time of its first second in range
    bool created = true;
};

struct LimitCheck
{
    std::string limit;
    bool pass = true;
    std::string found; // the figure that decides, and whose it is
    // A short name that stays when the figures in the text change.
    std::string key = {};
};

struct FlightCheck
{
    double delayS = 0.0;
    bool delayEstimated = true;
    std::vector<AircraftCheck> aircraft; // the live objects, in trace order
    ErrorFigures airborne;
    ErrorFigures ground;
    ErrorFigures airborneAltitude; // feet
    std::vector<Absence> absences; // per feed aircraft created, the longest
    std::vector<LateCreation> lateCreations; // per feed aircraft in range
    std::vector<LimitCheck> limits;

    bool passed() const;
};

struct CheckOptions
{
    // UTC (epoch ms) at the trace's time 0; the trace's own clock record
    // when not given.
    std::optional<double> epochMsAtZero;
    // The buffering delay in seconds; estimated when not given.
    std::optional<double> delayS;
    // The range around the user in NM within which an aircraft must be
    // shown; taken from the program's requests in the trace when not given,
    // every distance when neither says.
    std::optional<double> rangeNm;
    // The airport's stands with their headings: where an aircraft stands on
    // one, its nose points along it.
    std::vector<StandPoint> stands;
};

// Speeds of two one-second steps in the air that differ like this are a
// surge: the speed changed by more than an aircraft can change it in a
// second, and by more than the few hundredths that the moments of the
// position writes (every 33 to 70 ms) give a step.
bool isSurge(double speedBeforeMps, double speedMps);

// Throws std::runtime_error when the trace's time cannot be tied to UTC.
FlightCheck checkFlights(const Trace& trace, const std::vector<FeedAircraft>& feed, const CheckOptions& options = {});

// A table per aircraft, the overall figures and PASS or FAIL per limit.
std::string checkText(const FlightCheck& check);

} // namespace ovr::traceplot

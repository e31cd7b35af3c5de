// What the phases of the motion model share: the units and limits of a
// segment, the per-category tables, small geometry on samples and the marks
// every phase sets. Each phase lives in its own file:
//   motion_model.cpp   the segment step and the per-tick step (dispatch)
//   motion_ground.cpp  taxi, turn curves, pushback, pull-out, into a stand
//   motion_takeoff.cpp the take-off roll, rotation and climb-out
//   motion_air.cpp     air segments: timing, vertical steps, heading, bank
//   motion_landing.cpp the landing: its start, flare and touchdown
//   motion_config.cpp  lights, gear, flaps, throttle by height
//   motion_extend.cpp  made-up samples when a stream runs out
// Main-loop thread only.
#pragma once

#include <array>
#include <cstdint>

#include "core/geometry.h"
#include "core/loop_clock.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

inline constexpr std::int64_t kShortestSegment = 25; // ticks
inline constexpr double kTicksPerHour = 360000.0;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr std::int64_t kWaitTicks = 300;
inline constexpr double kSamePositionDeg = 1e-8;
// A rotorcraft that moves less than this between samples points where it
// pointed.
inline constexpr double kRotorcraftMovesMetres = 10.0;

// Lights in their order: nav, beacon, landing, taxi, strobes, logo, cabin.
using LightSet = std::array<std::uint32_t, 7>;
inline constexpr LightSet kAllLights{1, 1, 1, 1, 1, 1, 1};
inline constexpr LightSet kTakeOffLights{1, 1, 1, 1, 1, 1, 0};
inline constexpr LightSet kTaxiLights{1, 1, 0, 1, 0, 1, 0};

// Flare stages: height over the static CG height, vertical step per tick,
// the vertical rate shown.
struct FlareStage
{
    double aboveCgFt;
    double step;
    double rate;
};
inline constexpr std::array<FlareStage, 4> kFlare{{{30.0, -0.1, -601.0},
                                                   {20.0, -0.075, -450.0},
                                                   {10.0, -0.05, -300.0},
                                                   {3.0, -0.025, -150.0}}};

std::size_t gf_cat(AircraftCategory category);
// A rotorcraft between two samples in the air that hovers or moves slowly:
// it flies their own time and points where the feed says its nose is.
bool gf_slowRotorcraft(const LiveAc& ac, const PositionSample& from, const PositionSample& to);
// A rotorcraft in the air that is slow or comes down onto the ground: its
// nose points its own way, not along its path.
bool gf_rotorcraftOwnHeading(const LiveAc& ac, const PositionSample& from, const PositionSample& to);
LatLon gf_at(const PositionSample& s);
LatLon gf_here(const LiveAc& ac);
bool gf_samePlace(const PositionSample& a, const PositionSample& b);
// A heading brought into 0..2pi.
double gf_wrap(double heading);
// The signed shorter turn from one heading to another, in -pi..pi.
double gf_turn(double from, double to);
std::int64_t gf_toTicks(double value);
// The largest climb per tick towards the next sample: the category's usual
// one, or the climb that the data show between the two airborne samples of
// the segment and a quarter more (so that a lag is made up), up to twice the
// usual. A climb the data show is one the aircraft flew.
double gf_climbLimit(const LiveAc& ac);

void gf_decaySlack(LiveAc& ac);
void gf_wideSlack(LiveAc& ac, std::int32_t early);
// The landing is over: what it left on the ground goes, and one still in
// the air climbs away.
void gf_clearLandingMarks(LiveAc& ac);
void gf_resetCurve(LiveAc& ac);
bool gf_curveSet(const LiveAc& ac);

// Per-tick parts of the phases, called by the per-tick step.
void gf_curveTick(LiveAc& ac);
// Turns the aircraft where it stands, as quickly as wheels turn it.
void gf_pivotTowards(LiveAc& ac, double target);
void gf_turnTowards(LiveAc& ac, double target);
void gf_takeOffTick(LiveAc& ac);
void gf_airHeadingTick(LiveAc& ac);
// Turning towards a sample far off the nose, at a believable rate, before
// flying on to it.
void gf_turnFirstTick(LiveAc& ac);
void gf_bankTick(LiveAc& ac);
// Outside rotation, flare and nose lowering the pitch eases towards the
// attitude of the rate flown (feet per minute).
void gf_pitchTick(LiveAc& ac, double fpm);
void gf_flare(LiveAc& ac);
void gf_flarePitchTick(LiveAc& ac);
void lf_airSegment(LiveAc& ac, std::int64_t ticks);

// Configuration (motion_config.cpp).
void gf_sendLights(LiveAc& ac, const LightSet& lights);
// The throttle levers and spoilers handle of an aircraft that lands or
// finishes its roll-out; light aircraft have neither.
void gf_sendTouchdownData(const LiveAc& ac, double spoilers, double throttle);
void gf_gear(LiveAc& ac, bool down);
// The landing (motion_landing.cpp).
void gf_landingBegins(LiveAc& ac);
// After the touchdown, the segment to the next sample on the ground is
// flown braking from the one speed to the other.
void gf_rollOutBraking(LiveAc& ac);

} // namespace ovr

// What the phases of the motion model share: the units and limits of a
// segment, the per-category tables, small geometry on samples, the
// play-time slack, the speed a segment is flown at and the marks every
// phase sets. Each phase lives in files of its own (docs/motion.md):
//   motion_model      the segment step and the per-tick step (the dispatch
//                     over the phase, on the floor above the phases)
//   ground_samples    which way a rolling aircraft goes; scatter smoothing
//   ground_turns      turn curves, turning where it stands, the nose
//   ground_pushback   leaving the stand: pull-out and pushback
//   ground_step       the ground segment, its turn plan and its timing
//   ground_stand      the way into a stand and the arrival there
//   motion_takeoff    the take-off roll, rotation and climb-out; lift-off
//   motion_air        air segments: timing, vertical steps, heading, bank
//   motion_landing    the landing: its start, flare and touchdown
//   motion_config     lights, gear, flaps, throttle by height
//   motion_extend     made-up samples when a stream runs out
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

// Flare stages: height over the static CG height, vertical step per tick,
// the vertical rate shown.
struct FlareStage
{
    double aboveCgFt;
    double step;
    double rate;
};
inline constexpr std::array<FlareStage, 4> kFlare{
    {{30.0, -0.1, -601.0}, {20.0, -0.075, -450.0}, {10.0, -0.05, -300.0}, {3.0, -0.025, -150.0}}};

std::size_t gf_cat(AircraftCategory category);
// Per-category tables, categories 0..5.
double gf_rotationSpeedKt(AircraftCategory category);
double gf_maxBankDeg(AircraftCategory category);
// The least speed over the ground an aircraft of the category flies at: its
// stall speed with the flaps out, less a headwind (0 for a rotorcraft).
double gf_leastAirSpeedKt(AircraftCategory category);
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

// The speed of a segment: the samples' own, within reason of what the
// next play moment asks for.
double lf_segmentSpeed(const LiveAc& aircraft);
// The speed of a segment in cruise or rolling on the ground: the aircraft's
// own, eased towards the play moments; over `wayNm` when the way flown to
// the next sample is not the straight one (an arc), else over that.
double gf_easedSpeed(const LiveAc& aircraft, double wayNm = 0.0);
// `speed` for the segment over `nm` to the next sample, changed by no more
// than an aircraft can from the segment flown just before.
double gf_steadySpeed(const LiveAc& aircraft, double speed, double nm);
// Keeps the speed the next sample's play moment leaves for the segment over
// `nm`, for the segment after it.
void gf_noteSegmentSpeed(LiveAc& aircraft, double nm);
// The next sample plays `duration` from now, within its play-time slack.
void lf_retimeNext(LiveAc& aircraft, std::int64_t duration);

} // namespace ovr

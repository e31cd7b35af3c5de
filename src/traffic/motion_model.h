// The motion and configuration of a live aircraft between its samples: a
// segment step when the aircraft reaches its front sample (`nextPosMain`)
// and a per-tick step on every pass (`lf_curveStep`). Turns on the ground
// follow quadratic curves; in the air the heading turns towards the
// segment's course with a matching bank, and a sample far off the nose is
// turned to first at a believable rate. Lights, gear, flaps, spoilers and
// throttle follow the phase of the segment being flown: the landing begins
// descending within 10 NM of the park airport or below 1,500 ft anywhere,
// flares in four stages and rolls out braking after the simulator reports
// the ground; the take-off rolls, rotates and climbs out; a go-around takes
// intermediate flaps as its climb starts. A rotorcraft hovers, lifts off and
// comes down straight. On the ground the nose points where the aircraft
// rolls, or where the samples say it points when that agrees, and trails the
// way in a pushback or tow the samples show; dense positions are smoothed so
// that their scatter does not swing the nose; a standing aircraft keeps its
// nose and sets off when its samples do. The model pushes back, pulls out
// and drives into stands. A stream that runs out is extended by made-up
// samples. Main-loop thread only.
#pragma once

#include <cstdint>

#include "airports/stand.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// Per-category tables, categories 0..5.
double gf_rotationSpeedKt(AircraftCategory category);
double gf_maxBankDeg(AircraftCategory category);

// The segment step, when g_clock reaches the front sample's play time.
void nextPosMain(LiveAc& aircraft);
void lf_nextSegment(LiveAc& aircraft);
// The per-tick step.
void lf_curveStep(LiveAc& aircraft);
// The simulator reported the ground under a landing aircraft.
void gf_onTouchdown(LiveAc& aircraft);
// A received sample of a landing aircraft until its roll-out ends: samples
// that would turn it back are refused or cut the stream (false: refused).
bool checkNewPosDuringLanding(LiveAc& aircraft, PositionSample& sample);
// Made-up samples when fewer than two remain; false when none may be added.
bool lf_extendStream(LiveAc& aircraft);
void lf_extrapolate(LiveAc& aircraft, std::int32_t count);
// The made-up samples end: a received one was accepted.
void gf_endExtrapolation(LiveAc& aircraft);

void lf_airConfig(LiveAc& aircraft);
// The configuration an aircraft created in the air wants, sent at its creation.
void gf_configureAirSpawn(LiveAc& aircraft);
void lf_lowAirConfig(LiveAc& aircraft);
void nextPosGround(LiveAc& aircraft);
void lf_groundSegment(LiveAc& aircraft);
void lf_groundTiming(LiveAc& aircraft);
void lf_airStep(LiveAc& aircraft);
void lf_setupCurve(LiveAc& aircraft);
// A turn curve from where the aircraft is, through a control point, to an end.
void gf_curveVia(LiveAc& aircraft, LatLon control, LatLon end);
void lf_speedCheck(LiveAc& aircraft);
void lf_speedChange(LiveAc& aircraft);
void lf_pushBack(LiveAc& aircraft);
void gf_pullOutStep(LiveAc& aircraft);

// The take-off roll begins.
void lf_markTakeOff(LiveAc& aircraft);
// The rotation.
void lf_startTakeOff(LiveAc& aircraft);
// A rotorcraft leaves the ground straight up.
void gf_liftOff(LiveAc& aircraft);
// A touch-and-go rolls off again: take-off thrust, spoilers in.
void gf_goAgain(LiveAc& aircraft);
void lf_climbStep(LiveAc& aircraft);
// The samples ahead fly well above the ground (feet) and the newest is in
// the air: a report of the ground is not a landing.
bool gf_climbsAway(const LiveAc& aircraft, double groundFt);
void lf_retimeNext(LiveAc& aircraft, std::int64_t duration);

bool lf_atRotationSpeed(const LiveAc& aircraft, AircraftCategory category);
double lf_segmentSpeed(const LiveAc& aircraft);
// The speed of a segment in cruise or rolling on the ground: the aircraft's
// own, eased towards the play moments.
double gf_easedSpeed(const LiveAc& aircraft);
// `speed` for the segment over `nm` to the next sample, changed by no more
// than an aircraft can from the segment flown just before.
double gf_steadySpeed(const LiveAc& aircraft, double speed, double nm);
// Keeps the speed the next sample's play moment leaves for the segment over
// `nm`, for the segment after it.
void gf_noteSegmentSpeed(LiveAc& aircraft, double nm);
double lf_descentRate(const LiveAc& aircraft);
// The climb (+) or descent (-) of the segment being flown, feet per minute:
// the reported rate of the sample it flies to, or what the altitudes of the
// next few seconds' samples imply when the feed gives none.
double gf_segmentRateFpm(const LiveAc& aircraft);
// The pitch (radians, nose up negative) of an aircraft climbing or
// descending at that rate (feet per minute).
double gf_pitchForRate(double fpm);
// The pitch of a rotorcraft at that speed: a little nose up in the hover,
// a little nose down in cruise, whatever its climb.
double gf_rotorPitch(double speedKt);
// The bank (radians, positive to the right) that turns by the heading change
// (radians) over the ticks at the aircraft's speed, within its maximum bank.
double lf_bankFor(const LiveAc& aircraft, double headingChange, double ticks);

// The path into a stand, and the end of a taxi into it.
void drive2Stand(LiveAc& aircraft, const Stand& stand);
void lf_arriveAtStand(LiveAc& aircraft);
void lf_cargoStand(LiveAc& aircraft);

} // namespace ovr

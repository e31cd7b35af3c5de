// The landing: it begins descending within 10 NM of the park airport or
// below 1,500 ft anywhere, flares in four stages by the height over the
// wheels, and rolls out braking once the simulator reports the ground;
// samples received meanwhile that would turn it back are refused.
// Main-loop thread only.
#pragma once

#include "traffic/live_aircraft.h"

namespace ovr
{

void gf_landingBegins(LiveAc& aircraft);
// Per tick: the flare's next stage at its height, and its pitch change.
void gf_flare(LiveAc& aircraft);
void gf_flarePitchTick(LiveAc& aircraft);
// The simulator reported the ground under a landing aircraft.
void gf_onTouchdown(LiveAc& aircraft);
// After the touchdown, the segment to the next sample on the ground is
// flown braking from the one speed to the other.
void gf_rollOutBraking(LiveAc& aircraft);
// Whether a roll-out brakes in steps from one sample's speed to the next's.
bool gf_brakesBetween(const PositionSample& from, const PositionSample& to);
// A landing aircraft flying at `approachKt` towards a sample on the ground
// that its data reach much slower has touched down before it: a sample where
// it touches down is put before that one, at the approach speed, so that
// it brakes on the runway to the data's speed instead of arriving at it
// at the approach speed. Returns whether one was put there.
bool gf_touchdownBefore(LiveAc& aircraft, double approachKt);
// A received sample of a landing aircraft until its roll-out ends: samples
// that would turn it back are refused or cut the stream (false: refused).
bool checkNewPosDuringLanding(LiveAc& aircraft, PositionSample& sample);

} // namespace ovr

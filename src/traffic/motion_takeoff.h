// The take-off: the roll begins with the take-off's configuration, the
// rotation at the category's speed pins the aircraft to the runway while
// the nose comes up, the climb-out pitches up further and rises in steps
// until the climb settles at 800 ft. A touch-and-go rolls off again with
// take-off thrust; a rotorcraft lifts off straight up. Main-loop thread only.
#pragma once

#include "core/aircraft_category.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// The take-off roll begins.
void lf_markTakeOff(LiveAc& aircraft);
// A departure whose records go from the ground into the air, `up`, further
// on than its roll takes: the roll is filled in, accelerating along the way
// to `up`, which is put back when the roll could not begin in time.
void gf_fillMissingRoll(LiveAc& aircraft, PositionSample& up);
// On a take-off roll, records far apart in speed are joined by samples
// every 10 kt at an even acceleration between them.
void gf_evenRollSpeeds(LiveAc& aircraft);
// The rotation.
void lf_startTakeOff(LiveAc& aircraft);
// A rotorcraft leaves the ground straight up.
void gf_liftOff(LiveAc& aircraft);
// A touch-and-go rolls off again: take-off thrust, spoilers in.
void gf_goAgain(LiveAc& aircraft);
// Per tick in the rotation and the climb-out.
void gf_takeOffTick(LiveAc& aircraft);
// The climb towards the next sample when it is higher.
void lf_climbStep(LiveAc& aircraft);
// The samples ahead fly well above the ground (feet) and the newest is in
// the air: a report of the ground is not a landing.
bool gf_climbsAway(const LiveAc& aircraft, double groundFt);
// Every sample after the front runs at the category's rotation speed.
bool lf_atRotationSpeed(const LiveAc& aircraft, AircraftCategory category);

} // namespace ovr

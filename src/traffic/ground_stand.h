// The way into a stand: the samples that take an aircraft onto its stand
// at the stand speed, arriving along the stand's heading, and its arrival
// there. Main-loop thread only.
#pragma once

#include "airports/stand.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// The path into a stand: a sample on it at the stand speed, then a
// standing one.
void drive2Stand(LiveAc& aircraft, const Stand& stand);
// The way in has ended: the aircraft parks on its stand, or taxis on when
// the stand is gone or it stopped short; one that finds another aircraft
// parked there first goes.
void gf_arriveAtStand(LiveAc& aircraft);
// A cargo aircraft parked on a ramp stand makes it a cargo stand.
void gf_cargoStand(LiveAc& aircraft);

} // namespace ovr

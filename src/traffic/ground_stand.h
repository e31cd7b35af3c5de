// The way into a stand: the samples that take an aircraft onto its stand
// at the stand speed, arriving along the stand's heading, and its arrival
// there. Main-loop thread only.
#pragma once

#include "airports/stand.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// The path into a stand: a sample on it at the stand speed, or at the pace
// that has it there when its data stops (`stopsAt`, a play moment; 0: not
// known) where that is quicker, then a standing one.
void drive2Stand(LiveAc& aircraft, const Stand& stand, std::int64_t stopsAt = 0);
// The way in has ended: the aircraft parks on its stand, or taxis on when
// the stand is gone or it stopped short; one that finds another aircraft
// parked there first goes.
void gf_arriveAtStand(LiveAc& aircraft);
// A cargo aircraft parked on a ramp stand makes it a cargo stand.
void gf_cargoStand(LiveAc& aircraft);

} // namespace ovr

// Made-up samples when a stream runs out: a taxiing or pushed-back aircraft
// waits on the spot, 3 s at a time, up to the holding limit (one still
// rolling at its last record first brakes to a stop ahead); one in the air
// flies on at 95 % of its speed for eight 8-s samples; a take-off or a
// roll-out runs on at the speeds of its kind; then the aircraft goes.
// Main-loop thread only.
#pragma once

#include <cstdint>

#include "traffic/live_aircraft.h"

namespace ovr
{

// Made-up samples when fewer than two remain; false when none may be added.
bool lf_extendStream(LiveAc& aircraft);
void lf_extrapolate(LiveAc& aircraft, std::int32_t count);
// The made-up samples end: a received one was accepted.
void gf_endExtrapolation(LiveAc& aircraft);

} // namespace ovr

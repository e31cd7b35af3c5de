// The ground step: at each segment of an aircraft on its wheels the phase's
// own step (on the stand, in a pushback, pushed back), then the rolling
// segment's turn and timing, and the throttle, flaps and spoilers of the
// roll. Main-loop thread only.
#pragma once

#include <cstdint>

#include "traffic/live_aircraft.h"

namespace ovr
{

// The segment step of an aircraft on its wheels; true when it rolls on to
// the next sample (a stop there may be a stand), false when the phase's own
// step took the segment.
bool nextPosGround(LiveAc& aircraft);
// The throttle, the roll-out's end and the take-off's rotation of a segment
// rolled on the ground.
void lf_groundSegment(LiveAc& aircraft);
// Times the next sample of a ground segment (and of a rotorcraft coming
// down onto a standing sample).
void lf_groundTiming(LiveAc& aircraft);
// The speed through the segment to the next sample of `ticks` (after a
// turn where it stands): rolling, it changes from the speed it rolled at
// no faster than an aircraft gains or loses speed.
void gf_planRoll(LiveAc& aircraft, std::int64_t ticks);
// Per tick: the share of the segment's mean step the aircraft moves now.
double gf_rollFactor(LiveAc& aircraft);
// A change of speed is flown in two steps: a sample between the two.
void lf_speedChange(LiveAc& aircraft);
// A speed change of more than 5 kt over 100 m or more is flown in two steps.
void lf_speedCheck(LiveAc& aircraft);

} // namespace ovr

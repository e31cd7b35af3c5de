// Leaving the stand: seen leaving, an aircraft pulls out forwards or is
// pushed back, along its samples when they show the way, else on a made-up
// pushback (straight back, then the tail swings to the side its samples
// head for) or a made-up pull-out; pushed back, it waits until its samples
// roll on. Main-loop thread only.
#pragma once

#include "traffic/live_aircraft.h"

namespace ovr
{

// A parked or parking aircraft starts to move off its stand with the sample.
void lf_pullOut(LiveAc& aircraft, PositionSample& sample);
// The segment of an aircraft on its stand; false while it stands there, or
// when its leaving sets up a segment of its own.
bool gf_standSegment(LiveAc& aircraft);
// The segment of a pushback; false when it is the pushback's own (made up,
// or the tug lets go).
bool gf_pushbackSegment(LiveAc& aircraft);
// The segment of an aircraft where the tug left it; false while it waits
// there, true when its samples roll on and it taxis.
bool gf_pushedBackSegment(LiveAc& aircraft);
// The made-up pull-out: two radii ahead along the stand's heading.
void gf_pullOutStep(LiveAc& aircraft);

} // namespace ovr

// The motion of a live aircraft between its samples: a segment step when
// the aircraft reaches its front sample (`nextPosMain`) and a per-tick step
// on every pass (`lf_curveStep`), each a dispatch over the aircraft's phase
// (traffic/flight_phase.h) to the phases' own files (motion_common.h lists
// them; docs/motion.md shows the phases, their moves and thresholds). On
// the ground a segment may end beside a free stand, which the parking then
// gives the aircraft; a way into a stand that ends parks it there. A stream
// that runs out is extended by made-up samples, and the aircraft goes when
// none may be added. Main-loop thread only.
#pragma once

#include "traffic/live_aircraft.h"

namespace ovr
{

// The segment step, when g_clock reaches the front sample's play time.
void nextPosMain(LiveAc& aircraft);
void lf_nextSegment(LiveAc& aircraft);
// The per-tick step.
void lf_curveStep(LiveAc& aircraft);

} // namespace ovr

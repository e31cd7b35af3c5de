// What the three files of a live aircraft's life share (live_life.cpp, the
// per-pass step; live_spawn.cpp, the spawn and creation; live_intake.cpp,
// the intake of further samples): the normalised heading and the count of
// the places taken against MAX_LIVE_SEL. Main-loop thread only; traffic/
// code outside these three files does not include it.
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// Active and adding2sim live aircraft, counted at the start of each pass and
// kept up to date by the spawns and removals of the pass.
extern std::int64_t g_liveSlots;

// A heading in radians brought into 0 up to 2 pi.
double gf_normalisedHeading(double heading);
// Removes the aircraft from the simulator; a place it held (active or
// adding2sim) goes back to g_liveSlots.
void gf_removeCounted(LiveAc& ac);

} // namespace ovr

// The step of a live aircraft on every pass (live_life.cpp): the spawn
// decision while it waits in buffer, the motion while it is active, the
// wait for its creation in between. Its spawn and creation are in
// live_spawn.h, the intake of its further samples in live_intake.h.
// Main-loop thread only.
#pragma once

#include <cstdint>

#include "traffic/live_aircraft.h"

namespace ovr
{

// Active and adding2sim live aircraft, counted at the start of each pass and
// kept up to date by the spawns and removals of the pass.
extern std::int64_t g_liveSlots;

// Counts the live aircraft that hold a place against MAX_LIVE_SEL (active
// and adding2sim); once per pass before the aircraft are stepped.
void gf_countLiveSlots();
// The per-pass step; true when the aircraft is to be dropped from the list.
bool updateLiveAc(LiveAc& aircraft);
// A heading in radians brought into 0 up to 2 pi.
double gf_normalisedHeading(double heading);
// Removes the aircraft from the simulator; a place it held (active or
// adding2sim) goes back to g_liveSlots.
void gf_removeCounted(LiveAc& ac);

} // namespace ovr

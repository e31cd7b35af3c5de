// The traffic logic's heartbeat, run once on every 10 ms pass of the main
// loop: the simulator's events, one step of every live aircraft, the position
// updates handed to the SimClient thread, a share of the received records
// (traffic/received_intake.h), one creation request from the adding stack,
// paced creations (one per 500 ms) and removals (one per 100 ms), the
// periodic requests and the motion clock.
// Main-loop thread only, except where a lock is named.
#pragma once

namespace ovr
{

// One pass. Exceptions other than those of one aircraft propagate.
void lf_handleAddingStack();
// Takes every simulator event of the pass (created, creation failed,
// removed, ground data, static values, blocked callsign) out of the queue
// under g_objectEventsMutex and acts on each without it; the name is the one
// the traffic logic has always had, not only for ground slots.
void lf_onGroundSlots();
// Room in the traffic containers at session start.
void gf_reserveTrafficContainers();
// The traffic state back to its start before a restart.
void gf_clearTrafficState();

} // namespace ovr

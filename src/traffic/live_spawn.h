// The spawn of a live aircraft: the decision while it waits in buffer
// (too near the user, a ghost, no livery, where it begins: in the air, on a
// stand, or rolling), its livery and first attitude, and its creation by
// the simulator. Main-loop thread only.
#pragma once

#include "simlink/object_events.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

void lf_spawnDecision(LiveAc& aircraft);
bool lf_holdNearUser(LiveAc& aircraft);
// The aircraft is ahead of the user within the mode's box (0 on the ground,
// 1 in the air); then it is removed.
bool lf_aheadOfUser(LiveAc& aircraft, int mode);
void spawnLiveAc(LiveAc& aircraft);
void lf_initialAttitude(LiveAc& aircraft);
// The bank an aircraft is created with: the one its data reports where its
// first two samples turn, or the one it flew before it was created again.
double gf_createdBank(const LiveAc& aircraft);
// The simulator created the object: false when the id cannot be ours.
bool gf_onLiveAcCreated(LiveAc& aircraft, const SimEvent& event);

} // namespace ovr

// The traffic logic's queues between the intake, the aircraft's lives and
// the SimClient thread's sends: what waits to be created, removed or
// activated. They stand at the bottom of traffic/ so that every file that
// fills or empties one reaches them without the traffic pass above.
// Main-loop thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/aircraft_records.h"
#include "simlink/object_events.h"
#include "simlink/sim_queues.h"

namespace ovr
{

// Created events kept for the delayed activation; `aux` counts the passes.
extern std::vector<SimEvent> g_createdEvents;
// Keys of live aircraft whose creation is due; last in, first out.
extern std::vector<std::uint32_t> g_addingStack;
// The paced creations, first in, first out.
extern std::deque<CreateRequest> g_createQueueLive;
extern std::deque<CreateRequest> g_createQueueStatic;
// Object ids waiting for removal, one handed to the link per 100 ms.
extern std::deque<std::uint32_t> g_removalQueue;
// Keys of live aircraft that wait for their first-time initialisation (the
// per-second step takes one a second).
extern std::deque<std::uint32_t> g_pendingInit;

void gf_queueObjectRemoval(std::uint32_t objectId);
void gf_queuePendingInit(std::uint32_t key);

// Removes the queued creations of this aircraft: those with its key; where
// several share the key (static keys repeat after 10000), only those with
// its callsign too. True when one was removed.
bool gf_eraseQueuedCreate(std::deque<CreateRequest>& queue, const AiAircraftRecord& aircraft);

} // namespace ovr

// The hand-over of received traffic from the Traffic Reader to the main loop.
// Each record gets the moment at which the simulator is to show it: a fixed
// offset ahead of now on g_clock, spread by its data time around the batch's
// median. The buffered batches of the first request go straight to the
// traffic logic (through the taker) before the main loop runs; every live batch waits in one
// hand-over vector until the main loop collects it, on its next pass.
#pragma once

#include "core/loop_clock.h"
#include "service/traffic_record.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace ovr
{

// The live records waiting for the main loop, which collects them whole on
// its next pass; guarded by g_trafficMutex.
extern std::vector<TrafficRecord> g_trafficHandover;
// Guards g_trafficHandover and g_running.
extern std::mutex g_trafficMutex;
// The session accepts received traffic; written under g_trafficMutex.
extern std::uint8_t g_running;

// The play offset of every live batch, seconds.
inline constexpr std::int32_t kLivePlayOffset = 30;

// Stamps the records of the batch with the offset (seconds) and passes it
// on: a live reply into the hand-over vector while the session runs
// (dropped whole while it does not); when the main loop has not yet
// collected the batch before, the two are joined and each aircraft keeps its
// newest record (service/newest_records.h). A buffered snapshot record by
// record to the taker on this thread. The batch is empty afterwards.
void gf_queueReceivedTraffic(std::vector<TrafficRecord>& batch, std::int32_t offset, bool buffered = false);
// A new session's first batch sets the play delay anew (Traffic Reader
// thread).
void gf_resetPlayClock();

// The buffered reply arrived (the reader calls it before decoding the reply).
// Its snapshots are stamped against g_clock, which stands until the main
// loop runs: the loop's start can be held up for seconds (files, the parked
// traffic, a busy machine), and the snapshots would be played that much
// later after their data than the live replies.
void gf_bufferedReplyArrived();
// At the main loop's start: the hundredths of a second since the buffered
// reply arrived, which g_clock is to count, as it stood all that time; 0
// when there was none or the clock has run since. Once per reply.
std::int64_t gf_ticksSinceBufferedReply(LoopClock::TimePoint now);

// Who takes the records of a buffered snapshot: the traffic logic's
// gf_takeReceivedAc, which is floors above; the program sets it at start,
// tests set their own. Unset, those records are dropped.
using ReceivedTaker = void (*)(const TrafficRecord&);
void gf_setReceivedTaker(ReceivedTaker taker);

} // namespace ovr

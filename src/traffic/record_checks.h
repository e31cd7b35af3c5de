// Whether a received record of a known live aircraft is taken: too soon
// after the last one, a speed that jumps, a place the aircraft cannot have
// reached or that lies behind it, judged against the records around it. A
// refused record is kept: the next one that agrees with it rather than with
// the last taken one shows the aircraft really moved on, so one bad record
// never locks an aircraft out; a taken record that its neighbours contradict
// is taken back. Main-loop thread.
#pragma once

#include "service/traffic_record.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// True when the record may go on to the aircraft. A confirmed jump to
// another place, or a landed aircraft reported far away in the air, removes
// the aircraft (it is created again there from the next records) and is
// false.
bool gf_recordFits(LiveAc& aircraft, const TrafficRecord& record);

// The speed of one record after another is believable (knots).
bool gf_speedsAgree(double lastKt, double nextKt);
// The distance between two samples can be flown in the seconds between them.
bool gf_placesAgree(const PositionSample& last, const PositionSample& next, double seconds);
// The way from one record to the next, `seconds` later, is one the aircraft
// can have gone: an aircraft too fast for a pushback or tow is not reported
// clearly backwards against both records' tracks. A way short for its speed
// is one it waited, slowed or circled on.
bool gf_wayAgrees(const PositionSample& last, const PositionSample& next);

} // namespace ovr

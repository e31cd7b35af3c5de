// The intake of further samples of a live aircraft: each is judged by
// what the aircraft is doing (on its stand, in a pushback, landing,
// rolling, flying) and joins its stream or is refused; a departure's roll
// and a touch-and-go are seen here. Main-loop thread only.
#pragma once

#include "service/traffic_record.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

void decodeExisting(LiveAc& aircraft, PositionSample sample);
bool lf_checkGroundSample(LiveAc& aircraft, PositionSample& sample);

} // namespace ovr

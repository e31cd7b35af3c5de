// Why an aircraft in range is not put into the simulator, told once per
// aircraft: the records of one that stays out come every few seconds, and
// each would say the same. Main-loop thread only (and the Traffic Reader's
// thread for the buffered batches before the main loop runs).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/flight_base.h"

namespace ovr
{

// Logs "<flight> not created: <reason>" the first time for this key (the
// transponder id) in the session.
void gf_logNotCreated(const FlightBase& flight, std::uint32_t key, std::string_view reason);
// Forgets which aircraft were told of (the traffic reset before a restart).
void gf_clearNotCreated();

} // namespace ovr

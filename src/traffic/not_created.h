// Why an aircraft in range is not put into the simulator, told once per
// aircraft: the records of one that stays out come every few seconds, and
// each would say the same. Past a few aircraft a minute they are counted,
// not named. Main-loop thread only (and the Traffic Reader's
// thread for the buffered batches before the main loop runs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/flight_base.h"

namespace ovr
{

// Logs "<flight> not created: <reason>" the first time for this key (the
// transponder id) in the session; the ones past the minute's share are
// counted instead.
void gf_logNotCreated(const FlightBase& flight, std::uint32_t key, std::string_view reason);
// The reason for one whose reports ran out while `others` aircraft waited
// for their creation before it.
std::string gf_reportsRanOutReason(std::size_t others);
// Logs how many were counted and not named, once their minute is over.
void gf_tellFoldedNotCreated();
// Forgets which aircraft were told of (the traffic reset before a restart).
void gf_clearNotCreated();

} // namespace ovr

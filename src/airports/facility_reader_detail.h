// Facility-reader internals for the tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "airports/stand.h"
#include "platform/simconnect/simconnect.h"

namespace ovr::detail
{

// How long the reader waits for the next message before it gives up.
void setFacilityWait(std::chrono::milliseconds wait);

// The entries of the facility definition, in the order they are added.
std::span<const char* const> facilityDefinitionEntries();

// What the reader makes of the simulator's answer to request `requestId`
// for `icao`: `messages` are the records one after another, each as long as
// its dwSize says, as the library would hand them to the dispatch. True,
// with the record filled, when they end the answer; throws what a handler
// threw, std::invalid_argument for a code that is no ICAO code.
bool takeFacilityAnswer(std::string_view icao, DWORD requestId, std::span<const std::byte> messages,
                        AirportStands& record, std::uint32_t& helipads);

// The suffix of the n-th repeat of a parking number: a..z, then aa, ab ...
std::string repeatSuffix(std::uint32_t n);

} // namespace ovr::detail

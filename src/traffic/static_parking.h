// The static parked aircraft of the park airport: how many stands to fill,
// with which aircraft (the service's parked-traffic report first, then the
// learned options of the stands in widening fit windows), and the placing of
// one chosen aircraft per creation slot. The 20-minute adjustment reuses the
// pieces declared here. Main loop only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "airports/parking_state.h"
#include "core/flight_key.h"
#include "service/parked_traffic.h"
#include "service/parked_traffic_record.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// A static aircraft kept through an adjustment.
struct ParkPosition
{
    std::string callsign;
    std::string secondCallsign;
    std::string text;
    std::string registration;
    FlightKey key;
    std::uint32_t weekday = 0; // of its arrival, 1..7
    std::uint32_t slot = 0;    // of its arrival, 0..47
    std::uint32_t age = 0;     // half hours since its arrival
    std::uint32_t standId = 0;
    std::uint8_t replace = 0;
};

// A static aircraft to take out of the simulator at the end of an
// adjustment.
struct StaticRemoval
{
    std::string callsign;
    std::uint32_t standId = 0;
};

extern std::vector<StaticRemoval> g_staticRemovals;
// A parking calculation runs (its controls are disabled meanwhile).
extern std::atomic<std::uint8_t> g_parkingBusy;
// Parking candidates counted while the calculation runs.
extern std::atomic<std::int32_t> g_parkingCandidateCount;
extern std::vector<ParkPosition> g_keptPositions;
// Transponder ids flying live in the collection window (their callsigns are
// g_callsignsInUse): no static aircraft is made of them.
extern std::unordered_set<std::uint32_t> g_liveIdsInUse;
// The key of the static aircraft built last, 1..9999.
extern std::uint32_t g_staticRunningNumber;

// The park limit: how many stands of the park airport get a parked aircraft
// (the share of stands the parking percentage asks for, at most
// MAX_PARK_SEL); shown in the window. A percentage of 0 or an airport
// without stands parks nobody.
std::int32_t gf_wantedParking();

// The next free static key: the running number advances through 1..9999,
// never 0 (no object to the simulator link) and never a key that a static
// aircraft still holds; 0 only when all 9999 are held.
std::uint32_t gf_nextStaticKey();

// The packed weekday and slot of an arrival `age` half hours before `now`,
// counted back through the week.
std::uint64_t gf_arrivalOf(std::uint64_t now, std::uint32_t age);
// Where an arrival stands in the week: (weekday - 1) x 48 + slot.
std::uint32_t gf_arrivalIndex(std::uint64_t arrival);
// Half hours that a static aircraft has stood on its stand at `now` (packed
// weekday and slot), counted back through the week: 0..335.
std::uint32_t gf_staticAge(const StaticAc& aircraft, std::uint64_t now);

// Logs the day line; returns the packed weekday and slot of now.
std::uint64_t lf_logDay();
// The collected live identities become g_callsignsInUse and g_liveIdsInUse;
// the collection ends.
void lf_takeLiveIdentities();
// Clears the choice marks of every stand; marks the reserved stand and the
// stand under the user aircraft.
void lf_markReservedStands();

// Places the static parked aircraft of the park airport.
void gf_calcStaticParked();
// Places the last static parking candidate on its stand.
void lf_checkStaticStand();
// Puts a static aircraft on the removal list (g_staticRemovals). It stays
// active until the list is worked off, so that its removal is queued once.
void gf_listForRemoval(const StaticAc& aircraft);
bool gf_listedForRemoval(const StaticAc& aircraft);

// The answer of a parked-traffic request, taken without waiting. A refusal
// (400, 403) is logged and counts as no records.
ParkedTake gf_collectParkedTraffic(std::uint64_t sequence);
// The calculation's request, armed when the calculation becomes pending;
// false when none is asked (MAX_PARK_SEL 0, or the account has none).
bool gf_armCalcParkedTraffic();
// Whether the pending calculation may run: its request was answered, has
// failed, or none was asked.
bool gf_calcParkedTrafficReady();

// Every static aircraft goes (closing down, leaving the park airport).
void gf_removeAllStatics();

// The parking calculation begins and ends: the window's controls are
// marked busy and done (the busy flag alone without a window), and the
// static aircraft are renewed 20 minutes after it ended.
void gf_markParkingBusy();
void gf_markParkingDone();

} // namespace ovr

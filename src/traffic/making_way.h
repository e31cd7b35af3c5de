// Clearing the way for a live aircraft: the static parked aircraft on the
// stand it takes and on its close neighbours go, a live aircraft parked on a
// neighbour that would touch the newcomer goes too, a stand's occupant gives
// way to the flight that wants it, and the static aircraft that a live one
// replaces or runs into while it taxies go. Main-loop thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "airports/stand.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// Ghost callsigns replaced by their real flight; never spawned again.
extern std::vector<std::string> g_liveCallsigns;

// Removes the aircraft from the simulator; a removal that fails is tried
// again by the next check that finds it.
void gf_removeQuietly(StaticAc& aircraft);
void gf_removeQuietly(LiveAc& aircraft);

// The static aircraft on the stand go (an active one is removed, a queued
// creation taken back or marked to go when created), then the static ones
// on its neighbours that would touch the live aircraft.
void lf_makeWay(const LiveAc& live, const Stand& stand);
// The first active static aircraft on the neighbour `adjacentId` whose
// wingtips would reach the live aircraft on `stand` goes.
void lf_makeWayAdjacent(const LiveAc& live, std::int32_t adjacentId, const Stand& stand);
// A live aircraft parked or pushing back on the neighbour `adjacentId` whose
// wingtips would reach `parking` on `stand` goes.
void lf_clearAdjacentStand(std::int32_t adjacentId, const LiveAc& parking, const Stand& stand);

// The clearance two aircraft on neighbouring stands need: the sum of their
// radii with a tenth to spare (nautical miles).
double gf_standClearanceNm(double radiusA, double radiusB);
// The stand with that id when its position is known (id 1 or more, in the
// stand list, not at 0,0); none otherwise.
const Stand* gf_placedStand(std::int32_t standId);
// A live aircraft X on the neighbour `adjacent` (id `adjacentId`) is in the
// way of `parking` on `stand`: X stands there parked or pushing back, is
// active, and their clearance reaches from one stand to the other.
bool gf_liveInTheWay(const LiveAc& x, std::int32_t adjacentId, const Stand& adjacent, const LiveAc& parking,
                     const Stand& stand);

// Whether the live aircraft `callsign` may have the stand; an occupant that
// must give way is removed.
bool lf_standWanted(std::int32_t standId, std::string_view callsign);
// The static parked aircraft that conflict with a live aircraft go.
void lf_removeStaticsFor(const LiveAc& aircraft);
// The first static aircraft that a live aircraft on the ground replaces
// (same registration, or its callsign with the static's "*") goes.
void lf_removeStaticsReplacedByLive();
// Each taxiing aircraft that moved since it last looked clears its path.
void gf_clearStaticsOnTaxiPaths();
// The first active static aircraft with another callsign that the taxiing
// aircraft would touch goes.
void lf_clearStaticsInPath(LiveAc& aircraft);

} // namespace ovr

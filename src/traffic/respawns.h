// Keeping the simulator's picture consistent while received data change: the
// respawn check for each new record of a known aircraft (route, identity and
// callsign changes), the livery respawn itself and the ghost rules (a
// callsign ending in "_" names the same flight as the callsign without it).
// Main-loop thread only. Making way on a stand, and the static aircraft a
// live one replaces or runs into, are in making_way.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/traffic_record.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// How a record changes an aircraft's route.
enum class RouteChange
{
    unchanged,
    filled,  // a missing origin or destination was taken from the record
    changed, // the record flies another route
};

// True: take the record's sample. False: the record is refused, or the
// aircraft respawns with its new identity.
bool gf_checkRespawn(LiveAc& aircraft, const TrafficRecord& record);
// While the aircraft waits in buffer it simply takes what the record says.
void lf_takeRecordIdentity(LiveAc& aircraft, const TrafficRecord& record);
RouteChange lf_routeChanged(LiveAc& aircraft, const TrafficRecord& record);
// True when the record's registration makes it another aircraft (it then
// carries the new flight key); the registration is always taken.
bool lf_identityChanged(LiveAc& aircraft, const TrafficRecord& record);
bool lf_identityFromRegistration(LiveAc& aircraft, const TrafficRecord& record);
// Its livery is chosen again at its next spawn.
void lf_forgetLivery(LiveAc& aircraft);
// Removes the object; the simulator's removal report puts the aircraft back
// into buffer, from where it is created again.
void liveryRespawn(LiveAc& aircraft);

// The real flight `callsign` flies: its ghost (callsign + "_") goes and never
// comes back.
void lf_ghostReplaced(std::string_view callsign);
// A live aircraft flies under the ghost's callsign without "_" and is not
// being removed.
bool lf_realFlightExists(std::string_view ghostCallsign);

} // namespace ovr

// The records of the aircraft that the program puts into the simulator:
// `AiAircraftRecord` (what the aircraft is and how it moves), `SimObject`
// (its object in the simulator) and `StaticAc` (a parked aircraft: the two
// together). The fields that the stand searches and the stand learning
// (airports) read are here; a live aircraft (traffic/live_aircraft.h) holds
// the same two beside its motion.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/aircraft_category.h"
#include "core/flight_base.h"

namespace ovr
{

struct AiAircraftRecord : FlightBase
{
    double radius = 0.0;         // half the wingspan, nautical miles
    double staticCgHeight = 0.0; // feet, 0 until the simulator reports it
    double staticPitch = 0.0;    // radians, 0 until reported
    double rotationPitch = 0.0;
    double climbOutPitch = 0.0;
    double baseTurnStep = 0.0;
    double turnStep = 0.0;
    double maxAltitudeChangePerTick = 0.0;
    double standSpeed = 0.0;
    // A live aircraft's transponder id (above 10000), a static aircraft's
    // small index (10000 or below).
    std::uint32_t aiKey = 0;
    AircraftCategory category = AircraftCategory::light;
    std::string_view liveryTitle;
    std::uint32_t flareTicks = 0;
    std::uint32_t noseLoweringTicks = 0;
    std::uint32_t rotationTicks = 0;
    std::uint32_t pitchUpTicks = 0;
    std::uint8_t reverseThrust = 0;
};

// Where a placed aircraft stands in the life of its simulator object,
// numbered in the order of its texts in log lines (gf_simStateText).
//   buffer          no object: a live aircraft before its spawn, or one whose
//                   object is gone to be created anew; objectId 0
//   adding          its creation is queued or sent (addingSince), objectId 0
//                   until the created event names its object
//   active          it has its object (objectId set) and moves or stands
//   liveryRespawn   a live aircraft's object is being removed so that it is
//                   created anew with another livery; back to buffer when
//                   the removal is seen
//   removing        its object's removal is queued; the record goes (erase)
// A static aircraft takes buffer, adding, active and removing only.
enum class SimState : std::uint8_t
{
    buffer = 0,
    adding = 1,
    active = 2,
    liveryRespawn = 3,
    removing = 4,
};

// An aircraft's object in the simulator, from the decision to create it to
// its removal: its id, its state, the stand it holds and the configuration
// last sent to it.
struct SimObject
{
    std::uint32_t objectId = 0;
    // Where the object stands: a static aircraft's stand, a live aircraft's
    // while it drives into or stands on one (0 elsewhere).
    double latitude = 0.0;
    double longitude = 0.0;
    double heading = 0.0; // radians
    // The packed weekday and slot at which it was put on its stand.
    std::uint64_t parkedSince = 0;
    std::uint32_t standId = 0;
    SimState simState = SimState::buffer;
    std::uint32_t lastThrottleIndex = 5;
    std::uint32_t lastFlapsIndex = 4;
    std::uint8_t standFlagCopy = 0;
    std::uint8_t removeWhenCreated = 0;
    std::uint8_t erase = 0;
    std::uint8_t createCancelled = 0;
};

struct StaticAc : AiAircraftRecord
{
    SimObject sim;
    // Where its candidate came from: 0 the service's parked-traffic report,
    // 1 the learned options of its stand.
    std::uint32_t source = 0;
    // The transponder id of the parked-traffic report it came from (0 for
    // one from the learned options); the live aircraft with that id replaces it.
    std::uint32_t identity = 0;
};

} // namespace ovr

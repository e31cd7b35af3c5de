// A stand is one parking place or helipad of an airport, with the flight
// options learned for it: which aircraft was seen parked there, on which
// weekday and in which half hours. `AirportStands` is one airport's stands as
// one source describes them (an airport parking file, the simulator's facility
// data or a scenery file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "airports/half_hours.h"
#include "core/fixed_code.h"
#include "core/flight_key.h"
#include "core/geometry.h"

namespace ovr
{

struct StandOption
{
    FlightKey key;
    std::string registration;
    std::string callsign;  // the first callsign seen, without one trailing "_"
    std::string callsign2; // a later, different callsign; empty until then
    HalfHourSet hours = 0;
    // 1-based within its stand (options before it + 1); 0 = none, or retired
    // by the static-parking search. No search takes an option with id 0.
    std::uint32_t id = 0;
    std::uint32_t day = 0;      // weekday 1..7, Sunday 7
    std::uint32_t fromFile = 0; // 1 = read from an airport file, 0 = learned while running
    std::uint32_t real = 1;     // 1 = a real sighting, 0 = a soft (derived) one
    std::uint8_t cpl = 0;       // learned in modes 2 and 3
};

// The simulator's parking types (its TAXI_PARKING TYPE), by the numbers the
// scenery, the facility data and the airport files' "type" give them.
enum class ParkingType : std::uint16_t
{
    none = 0, // no type given: a stand judged by its size
    rampGa = 1,
    rampGaSmall = 2,
    rampGaMedium = 3,
    rampGaLarge = 4,
    rampCargo = 5,
    rampMilitaryCargo = 6,
    rampMilitaryCombat = 7,
    gateSmall = 8,
    gateMedium = 9,
    gateHeavy = 10,
    dockGa = 11,
    fuel = 12,
    vehicles = 13,
    rampGaExtra = 14,
    gateExtra = 15,
};
inline constexpr std::size_t kParkingTypeCount = 16;

constexpr bool gf_isType(std::uint16_t type, ParkingType wanted)
{
    return type == static_cast<std::uint16_t>(wanted);
}
// The general-aviation ramps: 1-4 and 14.
constexpr bool gf_isGaRampType(std::uint16_t type)
{
    return (type >= static_cast<std::uint16_t>(ParkingType::rampGa) &&
            type <= static_cast<std::uint16_t>(ParkingType::rampGaLarge)) ||
           gf_isType(type, ParkingType::rampGaExtra);
}
// The cargo ramps, civil and military: 5 and 6.
constexpr bool gf_isCargoRampType(std::uint16_t type)
{
    return gf_isType(type, ParkingType::rampCargo) || gf_isType(type, ParkingType::rampMilitaryCargo);
}
// The gates of every size: 8-10 and 15.
constexpr bool gf_isGateType(std::uint16_t type)
{
    return (type >= static_cast<std::uint16_t>(ParkingType::gateSmall) &&
            type <= static_cast<std::uint16_t>(ParkingType::gateHeavy)) ||
           gf_isType(type, ParkingType::gateExtra);
}
// A place an aircraft parks: a type given, and not the vehicles' parking.
constexpr bool gf_isAircraftParkingType(std::uint16_t type)
{
    return !gf_isType(type, ParkingType::none) && !gf_isType(type, ParkingType::vehicles);
}

struct Stand
{
    std::vector<StandOption> options;
    std::string name;                   // unique within one airport (12, 12a, helipad1)
    std::vector<std::int32_t> adjacent; // numeric ids of the neighbouring stands
    double latitude = 0.0;
    double longitude = 0.0;
    double heading = 0.0;           // true heading, radians
    double radius = 0.0;            // nautical miles
    std::int32_t numericId = 0;     // the stand list is sorted by it; 0 for helipads
    std::uint16_t type = 0;         // a ParkingType's number as stored; a file may give others
    std::uint8_t manual = 0;        // added by hand in the airport file
    std::uint8_t radiusChanged = 0; // enlarged by learning; written back
    std::uint8_t cargoChanged = 0;  // cargo flag changed by hand
    std::uint8_t staticTaken = 0;   // static chosen: a static parked aircraft is placed on it
    std::uint8_t occupied = 0;      // live occupied: a live aircraft stands on it
    std::uint8_t reserved = 0;      // the user's stand; never given to an aircraft
    std::uint8_t adjacentTaken = 0; // adjacent chosen: a neighbouring stand is taken
    std::uint8_t cargo = 0;
    std::uint8_t ramp = 0;
    std::uint8_t heli = 0;

    bool typed() const { return !gf_isType(type, ParkingType::none); }
    bool isType(ParkingType wanted) const { return gf_isType(type, wanted); }
    bool isGate() const { return gf_isGateType(type); }
    // The flags, which the type decides when it is given and the airport
    // file's "cargo" and "ramp" (or a cargo aircraft seen there) otherwise.
    bool isCargo() const { return cargo != 0; }
    bool isRamp() const { return ramp != 0; }
    bool isHelipad() const { return heli != 0; }
};

struct AirportStands
{
    IcaoCode icao;               // empty for none
    std::uint8_t sourceKind = 0; // 1 = the simulator's facility data, 0 = scenery files
    std::string name;
    std::filesystem::path sceneryPath;
    std::string sceneryPathText; // "BGLpath" in airport files
    std::string publisher;
    std::string packageText;
    std::string version;
    std::string manufacturer;
    std::string creator;
    std::uint8_t packageDetails = 0; // the package gave version, manufacturer and creator
    std::int32_t realFigure = -1;    // coverage figures; -1 when absent
    std::int32_t softFigure = -1;
    std::int32_t elevation = 0; // feet
    std::vector<Stand> stands;
};

// Options and aircraft are the same flight when airline, operating airline
// and type agree (cargo and database marks aside).
inline bool gf_sameAirlineAndType(const FlightKey& a, const FlightKey& b)
{
    return a.airline == b.airline && a.secondAirline == b.secondAirline && a.model == b.model;
}

// A stand as an airport file or a scenery source describes it: the radius is
// given in metres, the numeric id is left to the caller, and only the cargo,
// ramp and heli flags are set. Room for 8 neighbours is set aside.
Stand gf_makeStand(std::string name, std::vector<StandOption> options, double latitude, double longitude,
                   double headingRadians, double radiusMetres, std::uint16_t type, bool cargo, bool ramp,
                   bool heli);
// The same made at the end of `stands`, without room for neighbours: the
// stands of a scanned scenery file are written to an airport file and never
// linked, and a scan makes hundreds of thousands of them.
void gf_appendScannedStand(std::vector<Stand>& stands, std::string_view name, double latitude,
                           double longitude, double headingRadians, double radiusMetres, std::uint16_t type,
                           bool heli);

// Whether a stand read from a file or the simulator can be placed and linked:
// finite coordinates within range and a finite radius above zero. A stand
// that fails would invert the neighbour search or place aircraft nowhere.
bool gf_standGeometryValid(double latitude, double longitude, double radiusMetres);

// Whether a parking type accepts an aircraft category (0 light, 1 business
// jet, 2 large, 3 heavy, 4 high performance, 5 rotorcraft). Type 0 accepts
// nothing: such a stand is judged by its size instead.
bool gf_standAcceptsClass(const Stand& stand, std::int32_t category);

// A message about the stand at a position of a file: the format receives the
// ordinal number and the attribute name "id".
std::string gf_standMessage(std::string_view format, std::int32_t ordinal);

} // namespace ovr

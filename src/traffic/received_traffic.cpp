#include "traffic/received_traffic.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "airports/park_airport.h"
#include "core/code_pool.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/parameters.h"
#include "core/user_error.h"
#include "core/user_on_ground.h"
#include "liveries/model_lookups.h"
#include "liveries/registration_lookup.h"
#include "service/traffic_reader.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_intake.h"
#include "traffic/live_life.h"
#include "traffic/motion_common.h"
#include "traffic/not_created.h"
#include "traffic/record_checks.h"
#include "traffic/respawns.h"

namespace ovr
{

namespace
{

constexpr double kLowAltitudeFt = 10000.0;
constexpr double kNearFieldElevationFt = 108.0;
// One flight under two transponder ids is reported at one place, give or
// take a few seconds of flight: its callsign and model this far off are
// another aircraft's.
constexpr double kSameFlightNm = 5.0;

// Records in the air at their field's elevation are of aircraft standing or
// rolling there: ground traffic that the intake does not place on its own.
bool lf_nearFieldElevation(const TrafficRecord& record)
{
    const double altitude = record.sample.altitude;
    if (!(altitude > 0.0 && altitude < kLowAltitudeFt))
    {
        return false;
    }
    const std::optional<double> field = gf_fieldElevationAt(record.sample.latitude, record.sample.longitude);
    return field && std::fabs(altitude - *field) <= kNearFieldElevationFt;
}

// An aircraft that first shows up on the ground is placed where the user can
// see it: at the park airport, or around the user standing on the ground.
// Ground traffic is reported from every airport in range, and filling all of
// them would take the slots of the traffic the user meets.
bool lf_groundTrafficShown(const TrafficRecord& record)
{
    const LatLon at{record.sample.latitude, record.sample.longitude};
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        if (!g_parkAirport.icao.empty() &&
            gf_distanceNm(at, LatLon{g_parkAirport.latitude, g_parkAirport.longitude}) <= kFieldNearNm)
        {
            return true;
        }
    }
    return g_userOnGround.load() != 0 && gf_distanceNm(at, g_trafficReader.refPos.load()) <= kFieldNearNm;
}

// Too soon, a jump of speed or of place: the judgement keeps what it
// refused, so that the aircraft is never locked out by one bad record.
bool lf_tooSoon(LiveAc& ac, const TrafficRecord& record)
{
    return !gf_recordFits(ac, record);
}

// The record's flight already flies under another transponder id. The
// same callsign and model far off is another aircraft, an arrival and a
// departure under one flight number: refused, the arrival went unshown for
// two minutes while the departure flew.
bool lf_sameFlightFlies(const TrafficRecord& record)
{
    // The index answers the usual case at once; a callsign twice is rare.
    if (!g_liveAircraft.hasFlight(record.callsign, record.key.model))
    {
        return false;
    }
    const LatLon at = gf_at(record.sample);
    return std::ranges::any_of(g_liveAircraft,
                               [&](const LiveAc& a)
                               {
                                   return a.callsign == record.callsign && a.key.model == record.key.model &&
                                          gf_distanceNm(a.samples.empty() ? gf_here(a)
                                                                          : gf_at(a.samples.back()),
                                                        at) <= kSameFlightNm;
                               });
}

void lf_addNewLiveAc(const TrafficRecord& record, const FlightKey& key)
{
    FlightBase flight = record;
    flight.key = key;
    flight.secondCallsign = record.callsign;
    flight.text.clear();
    flight.identityTaken = 0;
    const AiAircraftRecord aircraft = gf_makeAiRecord(flight, record.hexId);
    g_liveAircraft.push_back(gf_makeLiveAc(gf_sampleOf(record), aircraft, record.dataTime));
}

void lf_takeNewAc(const TrafficRecord& record)
{
    FlightKey key = record.key;
    if (const std::optional<FlightKey> registered = gf_findRegistrationKey(record.registration))
    {
        key = *registered;
    }
    if (!gf_isKnownModel(g_modelCodes.text(key.model)))
    {
        gf_logNotCreated(record, record.hexId, "not a known model");
        return;
    }
    if (const AircraftCategory category = gf_categoryOfModel(key.model); !gf_categoryAdmitted(category))
    {
        gf_logNotCreated(record, record.hexId,
                         fmt::format("category {} not admitted", gf_categoryIndex(category)));
        return;
    }
    if (lf_nearFieldElevation(record) || (record.sample.airborne == 0 && !lf_groundTrafficShown(record)))
    {
        return;
    }
    lf_addNewLiveAc(record, key);
}

void lf_takeRecord(const TrafficRecord& record)
{
    LiveAc* ac = gf_findLiveAc(record.hexId);
    if (ac == nullptr)
    {
        if (lf_sameFlightFlies(record))
        {
            gf_logNotCreated(record, record.hexId,
                             "the same flight already flies under another transponder id");
            return;
        }
        lf_takeNewAc(record);
        return;
    }
    if (ac->sim.simState == SimState::liveryRespawn || ac->sim.simState == SimState::removing)
    {
        return;
    }
    if (!ac->samples.empty() && lf_tooSoon(*ac, record))
    {
        return;
    }
    if (ac->sim.simState == SimState::buffer && lf_nearFieldElevation(record))
    {
        return;
    }
    if (!gf_checkRespawn(*ac, record))
    {
        return;
    }
    ac->lastDataTime = record.dataTime;
    decodeExisting(*ac, gf_sampleOf(record));
}

} // namespace

void gf_takeReceivedAc(const TrafficRecord& record)
{
    try
    {
        lf_takeRecord(record);
    }
    catch (const UserErrorException&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        // One bad record costs that record only.
        gf_logWarning(fmt::format("{}: {}", "gf_takeReceivedAc", e.what()));
    }
}

} // namespace ovr

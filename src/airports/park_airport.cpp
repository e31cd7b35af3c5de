/*
 * Holds the park airport state and finds field elevation, trying the park airport first and then
 * the listed airports.
 */
#include "airports/park_airport.h"

#include "airports/airport_list.h"
#include "core/geometry.h"

namespace ovr
{

Airport g_parkAirport;
std::string g_reservedStand;
std::mutex g_parkAirportsMutex;

std::optional<double> gf_fieldElevationAt(double latitude, double longitude)
{
    {
        // The lock covers only the park airport check and is released before the listed-airport
        // search.
        const std::lock_guard lock(g_parkAirportsMutex);
        if (!g_parkAirport.icao.empty() &&
            gf_distanceNm(LatLon{latitude, longitude},
                          LatLon{g_parkAirport.latitude, g_parkAirport.longitude}) <= kFieldNearNm)
        {
            return static_cast<double>(g_parkAirport.elevation);
        }
    }
    return gf_fieldElevationNear(latitude, longitude, kFieldNearNm);
}

} // namespace ovr

/*
 * Maps a category to whether the settings admit it: light, high-performance and rotorcraft each
 * read their own switch, and business jets, large and heavy are always admitted.
 */
#include "core/aircraft_category.h"

#include "core/parameters.h"

namespace ovr
{

bool gf_categoryAdmitted(AircraftCategory category)
{
    switch (category)
    {
    case AircraftCategory::light:
        return LIGHT_AIRCRAFT.current.load();
    case AircraftCategory::highPerformance:
        return HIGH_PERF_AIRCRAFT.current.load();
    case AircraftCategory::rotorcraft:
        return HELICOPTERS.current.load();
    case AircraftCategory::buzjet:
    case AircraftCategory::large:
    case AircraftCategory::heavy:
        return true;
    }
    // A value outside the named categories falls through the switch and is admitted.
    return true;
}

} // namespace ovr

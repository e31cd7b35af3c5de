#include "liveries/model_lookups.h"

#include "core/code_pool.h"
#include "liveries/model_database.h"

namespace ovr
{

std::string_view gf_categoryName(AircraftCategory category)
{
    switch (category)
    {
    case AircraftCategory::light:
        return "Light";
    case AircraftCategory::buzjet:
        return "Buzjets";
    case AircraftCategory::large:
        return "Large";
    case AircraftCategory::heavy:
        return "Heavy";
    case AircraftCategory::highPerformance:
        return "HighPerf";
    case AircraftCategory::rotorcraft:
        return "Rotorcraft";
    }
    return {};
}

// A type in several class sets takes the first of this order: large wins over
// heavy, heavy over business jet, and so on.
AircraftCategory gf_categoryOfModel(std::uint16_t model)
{
    if (g_largeModels.contains(model))
        return AircraftCategory::large;
    if (g_heavyModels.contains(model))
        return AircraftCategory::heavy;
    if (g_buzjetModels.contains(model))
        return AircraftCategory::buzjet;
    if (g_rotorcraftModels.contains(model))
        return AircraftCategory::rotorcraft;
    if (g_highPerformanceModels.contains(model))
        return AircraftCategory::highPerformance;
    return AircraftCategory::light;
}

AircraftCategory gf_categoryOfModelName(std::string_view model)
{
    return gf_categoryOfModel(gf_modelId(model));
}

bool gf_isKnownModel(std::string_view model)
{
    return !model.empty() && g_knownModels.contains(model);
}

bool gf_isKnownAirline(std::string_view airline)
{
    return !airline.empty() && g_icaoAirlines.contains(airline);
}

// Types interned after the database was read have no wingspan; their ids lie
// beyond the table and read as 0.0 like any other type without one.
double gf_wingspanOf(std::uint16_t model)
{
    return model < g_wingspanTable.size() ? g_wingspanTable[model] : 0.0;
}

} // namespace ovr

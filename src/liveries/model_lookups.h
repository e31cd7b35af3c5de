// Small, hot lookups over the model database: the category of a type, its
// clearance radius, and whether a type or airline code is known. Valid once
// the database has been read; safe from any thread afterwards.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/aircraft_category.h"
#include "liveries/model_fixes.h"

namespace ovr
{

// The name of a category in log lines: "Light", "Buzjets", "Large", "Heavy",
// "HighPerf", "Rotorcraft".
std::string_view gf_categoryName(AircraftCategory category);

// The category of a model id; light for a type in no class set.
AircraftCategory gf_categoryOfModel(std::uint16_t model);
// The category of a type designator, interning the text when it is new.
AircraftCategory gf_categoryOfModelName(std::string_view model);

// Exact, case-sensitive membership; never true for the empty text.
bool gf_isKnownModel(std::string_view model);
bool gf_isKnownAirline(std::string_view airline);

// Half the wingspan in nautical miles; 0.0 for a type without a wingspan, so
// the caller falls back to g_maxWingSpan.
double gf_wingspanOf(std::uint16_t model);

} // namespace ovr

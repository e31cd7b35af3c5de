// The category of an aircraft type, from the class sets of the model
// database. The numbers are those of the database's class sets and of the
// stands' class masks, and they index the per-category tables of the motion
// and the matching.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovr
{

enum class AircraftCategory : std::uint8_t
{
    light = 0,
    buzjet = 1,
    large = 2,
    heavy = 3,
    highPerformance = 4,
    rotorcraft = 5,
};

inline constexpr std::size_t kCategoryCount = 6;

// The category's number, the index into a per-category table.
constexpr std::size_t gf_categoryIndex(AircraftCategory category)
{
    return static_cast<std::size_t>(category);
}

// Airliners and business jets, which fly by instruments and climb high.
constexpr bool gf_isJetOrAirliner(AircraftCategory category)
{
    return category == AircraftCategory::buzjet || category == AircraftCategory::large ||
           category == AircraftCategory::heavy;
}

// Whether the settings let aircraft of this category into the simulator:
// light aircraft, high-performance aircraft and helicopters each have their
// own switch.
bool gf_categoryAdmitted(AircraftCategory category);

} // namespace ovr

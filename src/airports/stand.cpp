/*
 * Builds stands and answers questions about them. gf_makeStand and gf_appendScannedStand both set
 * place and kind through lf_place, which stores the radius in nautical miles and clears the cargo
 * and ramp flags for scanned stands. gf_standGeometryValid is the check readers apply before
 * building. A fixed table from parking type to category bitmask decides which aircraft categories
 * a stand accepts.
 */
#include "airports/stand.h"

#include <cmath>

#include <fmt/format.h>

namespace ovr
{

namespace
{

constexpr std::size_t kAdjacentReserved = 8;

// Bit c set: the parking type accepts category c.
constexpr std::uint8_t lf_categories(std::initializer_list<int> categories)
{
    std::uint8_t mask = 0;
    for (int c : categories)
        mask = static_cast<std::uint8_t>(mask | (1u << c));
    return mask;
}

// The categories each parking type takes; none for no type (judged by size)
// and for the vehicles' parking.
constexpr std::uint8_t lf_acceptedCategories(ParkingType type)
{
    // Types none and vehicles, and any number matching no case, fall through to 0, so no category
    // is accepted there.
    switch (type)
    {
    case ParkingType::rampGa:
    case ParkingType::rampGaSmall:
        return lf_categories({0});
    case ParkingType::rampGaMedium:
        return lf_categories({0, 1, 4});
    case ParkingType::rampGaLarge:
    case ParkingType::gateSmall:
        return lf_categories({1, 2});
    case ParkingType::rampCargo:
    case ParkingType::rampMilitaryCargo:
    case ParkingType::gateExtra:
        return lf_categories({2, 3});
    case ParkingType::rampMilitaryCombat:
        return lf_categories({4});
    case ParkingType::gateMedium:
        return lf_categories({2});
    case ParkingType::gateHeavy:
        return lf_categories({3});
    case ParkingType::dockGa:
        return lf_categories({0, 5});
    case ParkingType::fuel:
        return lf_categories({0, 1, 2, 3, 4, 5});
    case ParkingType::rampGaExtra:
        return lf_categories({0, 4});
    case ParkingType::none:
    case ParkingType::vehicles:
        break;
    }
    return 0;
}

// The place and kind a stand is made with; the others keep their defaults.
void lf_place(Stand& stand, double latitude, double longitude, double headingRadians, double radiusMetres,
              std::uint16_t type, bool cargo, bool ramp, bool heli)
{
    stand.latitude = latitude;
    stand.longitude = longitude;
    stand.heading = headingRadians;
    // The caller gives metres; from here on the radius is in nautical miles.
    stand.radius = radiusMetres * kNmPerMetre;
    stand.type = type;
    stand.cargo = cargo ? 1 : 0;
    stand.ramp = ramp ? 1 : 0;
    stand.heli = heli ? 1 : 0;
}

} // namespace

Stand gf_makeStand(std::string name, std::vector<StandOption> options, double latitude, double longitude,
                   double headingRadians, double radiusMetres, std::uint16_t type, bool cargo, bool ramp,
                   bool heli)
{
    Stand stand;
    stand.options = std::move(options);
    stand.name = std::move(name);
    lf_place(stand, latitude, longitude, headingRadians, radiusMetres, type, cargo, ramp, heli);
    // Only this path reserves neighbour room; scanned stands leave adjacent empty.
    stand.adjacent.reserve(kAdjacentReserved);
    return stand;
}

void gf_appendScannedStand(std::vector<Stand>& stands, std::string_view name, double latitude,
                           double longitude, double headingRadians, double radiusMetres, std::uint16_t type,
                           bool heli)
{
    // In place, with no string or list made first: a scan appends a stand
    // for every parking of thousands of airports.
    Stand& stand = stands.emplace_back();
    // The stand is filled after emplace_back, so everything other than name, place and kind keeps
    // its default.
    stand.name.assign(name);
    lf_place(stand, latitude, longitude, headingRadians, radiusMetres, type, false, false, heli);
}

bool gf_standGeometryValid(double latitude, double longitude, double radiusMetres)
{
    return std::isfinite(latitude) && std::fabs(latitude) <= 90.0 && std::isfinite(longitude) &&
           std::fabs(longitude) <= 180.0 && std::isfinite(radiusMetres) && radiusMetres > 0.0;
}

bool gf_standAcceptsClass(const Stand& stand, std::int32_t category)
{
    // A file may give type numbers of kParkingTypeCount or more, and these are refused before the
    // cast, as are categories outside 0..5.
    if (stand.type >= kParkingTypeCount || category < 0 || category > 5)
        return false;
    // For a gateSmall stand (type 8) the mask is 6. Category 2 shifts to 1 and is accepted, while
    // category 0 gives 6 & 1 = 0 and is refused.
    return (lf_acceptedCategories(static_cast<ParkingType>(stand.type)) >> category) & 1u;
}

std::string gf_standMessage(std::string_view format, std::int32_t ordinal)
{
    // fmt::runtime is needed because the format arrives at run time. The first placeholder takes
    // the ordinal and the second takes "id", giving for example "Stand #3 has empty 'id'
    // attribute."
    return fmt::format(fmt::runtime(format), ordinal, "id");
}

} // namespace ovr

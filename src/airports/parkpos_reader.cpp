/*
 * Reads a document's parkpositions element into a stand list. Each parkpos must have an id
 * attribute that yields a non-empty name not seen before, otherwise a UserErrorException stops the
 * read. Stands already appended at that point stay in the list. A parkpos that passes is turned
 * into a Stand from its position, radius, kind and usable opts, while one with bad geometry is
 * only logged and skipped.
 */
#include "airports/parkpos_reader.h"

#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "airports/apf_format.h"
#include "airports/half_hours.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/user_error.h"

namespace ovr
{

namespace
{

constexpr std::int32_t kErrorMissingId = 93;
constexpr std::int32_t kErrorDuplicateId = 94;
// This only sizes the seen-name set up front; more stands still fit.
constexpr std::size_t kExpectedStands = 512;

// One opt as an option, or none when it has no half hours or no weekday.
std::optional<StandOption> lf_readOption(pugi::xml_node opt, std::uint32_t fromFile)
{
    // An opt with zero hours, or with a day outside 1..7 (a missing day reads as 0), is dropped.
    const HalfHourSet hours = gf_hours2bitset(opt.attribute("hh").value());
    const int day = opt.attribute("day").as_int(0);
    if (hours == 0 || day < 1 || day > 7)
        return std::nullopt;
    return gf_optionOf(opt, hours, fromFile);
}

} // namespace

bool lf_readParkpos(const std::string& name, pugi::xml_node parkpos, std::uint32_t fromFile,
                    StandList& stands)
{
    const double latitude = parkpos.attribute("latitude").as_double(0.0);
    const double longitude = parkpos.attribute("longitude").as_double(0.0);
    // Both coordinates at zero, which includes both attributes missing, counts as having no
    // position.
    if (latitude == 0.0 && longitude == 0.0)
    {
        gf_logWarning(fmt::format("stand {} has no valid lat/lon", name));
        return false;
    }
    const double radiusMetres = parkpos.attribute("radius").as_double(0.0);
    // This catches what the zero test cannot: NaN, values out of range, and a missing or
    // non-positive radius.
    if (!gf_standGeometryValid(latitude, longitude, radiusMetres))
    {
        gf_logWarning(fmt::format("stand {} has an invalid position or radius, dropped", name));
        return false;
    }
    const std::uint16_t type = gf_standTypeOf(parkpos);
    StandKind kind = gf_standKindOf(type, parkpos);
    const bool cargoChanged = parkpos.attribute("cargo_change").as_bool(false);
    // A cargo flag changed by hand holds against the parking type.
    if (cargoChanged)
        kind.cargo = parkpos.attribute("cargo").as_bool(false);

    std::vector<StandOption> options;
    const auto opts = parkpos.children("opt");
    // The reserve counts every opt child, including ones later dropped; shrink_to_fit below trims
    // that spare room.
    options.reserve(static_cast<std::size_t>(std::distance(opts.begin(), opts.end())));
    for (const pugi::xml_node opt : opts)
    {
        if (std::optional<StandOption> option = lf_readOption(opt, fromFile))
        {
            // Ids count kept options only, so a dropped opt leaves no gap: the third kept opt gets
            // id 3 whatever fell before it.
            option->id = static_cast<std::uint32_t>(options.size() + 1);
            options.push_back(std::move(*option));
        }
    }
    options.shrink_to_fit();

    // The file gives the heading in degrees, converted here to radians; the radius stays in metres
    // for gf_makeStand to convert.
    Stand stand = gf_makeStand(name, std::move(options), latitude, longitude,
                               parkpos.attribute("heading").as_double(0.0) * kDegToRad, radiusMetres, type,
                               kind.cargo, kind.ramp, parkpos.attribute("heli").as_bool(false));
    // A handmade learned file carries its stands whole, with what was made
    // or changed by hand; reading it back keeps that.
    stand.manual = parkpos.attribute("manual").as_bool(false) ? 1 : 0;
    stand.radiusChanged = parkpos.attribute("radius_change").as_bool(false) ? 1 : 0;
    stand.cargoChanged = cargoChanged ? 1 : 0;
    stands.push_back(std::move(stand));
    return true;
}

void gf_readParkpositions(const pugi::xml_document& document, StandList& stands, std::uint32_t fromFile)
{
    const pugi::xml_node parkpositions = gf_parkpositionsOf(document);
    if (!parkpositions)
        return;
    std::unordered_set<std::string> seen;
    seen.reserve(kExpectedStands);
    // The ordinal counts every parkpos from 1, so error messages name a stand by its position in
    // the file even when it has no usable id.
    std::int32_t ordinal = 0;
    for (const pugi::xml_node parkpos : parkpositions.children("parkpos"))
    {
        ++ordinal;
        // A missing attribute and an attribute that yields an empty name are checked apart and get
        // different messages, both under kErrorMissingId.
        if (!parkpos.attribute("id"))
            throw UserErrorException(kErrorMissingId,
                                     gf_standMessage("Parking position #{} has no '{}' attribute.", ordinal));
        std::string name = gf_standIdOf(parkpos);
        if (name.empty())
            throw UserErrorException(kErrorMissingId,
                                     gf_standMessage("Stand #{} has empty '{}' attribute.", ordinal));
        if (!seen.insert(name).second)
            throw UserErrorException(kErrorDuplicateId,
                                     fmt::format("Stand '{}' appears more than once.", name));
        // A stand dropped here for bad geometry is only logged, but its name is already in seen,
        // so a later parkpos with the same name still throws.
        lf_readParkpos(name, parkpos, fromFile, stands);
    }
}

} // namespace ovr

/*
 * Reads the airport list from its encrypted file into the globals and answers lookups on it. A
 * read decrypts to a plain XML file and parses it into fresh containers sorted by ICAO bytes. It
 * removes the plain file whether or not the parse succeeds, and only then swaps the results in,
 * bumping a generation counter. Code lookups binary-search the sorted vector, and elevation
 * lookups use a latitude-sorted copy behind a mutex that is rebuilt when the list changes.
 */
#include "airports/airport_list.h"

#include "airports/airport_list_detail.h"
#include "airports/closest_stand_at_destination.h"
#include "core/data_file_check.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/stream_decrypt.h"
#include "core/user_error.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace ovr
{

std::vector<Airport> g_airports;
std::unordered_set<IcaoCode> g_knownAirports;

namespace
{

constexpr std::size_t kAirportsReserved = 15000;
constexpr double kClosestAirportNm = 5.0;
// Any start above kClosestAirportNm works, since a candidate must also lie within that radius.
constexpr double kStartBestNm = 100.0;

// Once set, further reads return at once without touching the files.
std::atomic<bool> s_airportsRead{false};
// Counts the lists read or cleared, so that an index of one is made anew.
std::atomic<unsigned> s_listGeneration{0};

bool lf_icaoLess(const Airport& a, const Airport& b)
{
    // Unsigned bytes, so that the order is the same on every platform.
    return std::lexicographical_compare(
        a.icao.bytes().begin(), a.icao.bytes().end(), b.icao.bytes().begin(), b.icao.bytes().end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

void lf_addAirport(const pugi::xml_node& ap, const IcaoCode& icao, std::vector<Airport>& airports,
                   std::unordered_set<IcaoCode>& known)
{
    // An airport missing its position or altitude is skipped with a warning; one without a stand
    // count is still stored, with stands 0.
    if (!ap.attribute("la") || !ap.attribute("lo"))
    {
        gf_logWarning(fmt::format("Missing latLons for airport '{}'", icao.text()));
        return;
    }
    if (!ap.attribute("a"))
    {
        gf_logWarning(fmt::format("Missing alt for airport '{}'", icao.text()));
        return;
    }
    if (!ap.attribute("s"))
        gf_logWarning(fmt::format("Missing stands for airport '{}'", icao.text()));

    const pugi::xml_attribute code3 = ap.attribute("i");
    // Any std::exception while building or storing one airport drops only that airport, with a
    // warning; the parse continues with the next one.
    try
    {
        Airport airport;
        airport.icao = icao;
        // Without an 'i' attribute the three-letter code is the placeholder "XXX", which
        // lf_codePairText leaves out of its text.
        airport.code3 = code3 ? IataCode(code3.as_string()) : IataCode("XXX");
        airport.latitude = ap.attribute("la").as_double(0.0);
        airport.longitude = ap.attribute("lo").as_double(0.0);
        airport.elevation = ap.attribute("a").as_float(0.0f);
        airport.stands = ap.attribute("s").as_int(0);
        airports.push_back(airport);
        known.insert(icao);
    }
    catch (const std::exception& e)
    {
        gf_logWarning(
            fmt::format("Error storing airport '{}' '{}': {}", icao.text(), code3.as_string(), e.what()));
    }
}

// Reads the plain list into fresh containers, so that a failed read leaves
// the program's list as it was (and a second attempt does not add the
// airports of the first twice).
void lf_parseAirports(const std::filesystem::path& plainPath, std::vector<Airport>& airports,
                      std::unordered_set<IcaoCode>& known)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(plainPath.c_str());
    if (!result)
        throw std::runtime_error(fmt::format("{} not loaded: {}", plainPath.string(), result.description()));
    const pugi::xml_node list = document.child("root").child("airports");
    if (!list)
        throw std::runtime_error("Missing <airports> root in: " + plainPath.string());
    for (const pugi::xml_node ap : list.children("ap"))
    {
        const IcaoCode icao(ap.attribute("c").as_string());
        lf_addAirport(ap, icao, airports, known);
    }
    // gf_findAirport's lower_bound relies on this order; if a code appears twice, the lookup finds
    // whichever copy sorts first.
    std::sort(airports.begin(), airports.end(), lf_icaoLess);
    gf_log(fmt::format("{:5} airports read", airports.size()));
}

} // namespace

std::string lf_codePairText(const IcaoCode& icao, const IataCode& code3)
{
    // An empty ICAO shows as '?', and the IATA code is appended in parentheses only when it is not
    // the placeholder, e.g. 'ABCD (ABC)'.
    std::string text = icao.empty() ? std::string("?") : icao.text();
    if (code3 != IataCode("XXX"))
        text += fmt::format(" ({})", code3.text());
    return text;
}

namespace detail
{

bool readAirportList(const std::filesystem::path& encryptedPath, const std::filesystem::path& plainPath)
{
    // After a successful read, later calls only report whether the list is non-empty.
    if (s_airportsRead.load())
        return !g_airports.empty();

    std::error_code ec;
    // Only a definite absence raises the missing-file error; if exists itself fails (ec set),
    // decryption is attempted and reports its own failure.
    if (!std::filesystem::exists(encryptedPath, ec) && !ec)
    {
        const std::string text =
            fmt::format("{} is missing: {}", encryptedPath.string(), gf_dataFileRemedy());
        gf_logWarning(fmt::format("{} exception : {}", "gf_readAirports", text));
        throw UserErrorException(88, text);
    }
    // The decryption logs its own reason and leaves no plain file behind.
    if (!gf_streamDecrypt(encryptedPath, plainPath))
    {
        const std::string text = fmt::format("could not decrypt {}: it is damaged; {}",
                                             encryptedPath.string(), gf_dataFileRemedy());
        gf_logWarning(fmt::format("{} exception : {}", "gf_readAirports", text));
        throw UserErrorException(88, text);
    }

    std::vector<Airport> airports;
    std::unordered_set<IcaoCode> known;
    airports.reserve(kAirportsReserved);
    try
    {
        lf_parseAirports(plainPath, airports, known);
    }
    catch (const std::exception& e)
    {
        // The plain file is removed on both the failure and the success path, so no decrypted copy
        // outlives the read.
        gf_removeFileWarn(plainPath);
        throw UserErrorException(88, e.what());
    }
    gf_removeFileWarn(plainPath);
    airports.shrink_to_fit();
    // The globals are replaced only after a full successful parse; the generation bump then makes
    // gf_fieldElevationNear rebuild its index.
    g_airports = std::move(airports);
    g_knownAirports = std::move(known);
    s_listGeneration.fetch_add(1);
    s_airportsRead.store(true);
    return !g_airports.empty();
}

// Clears the read flag so that the next read starts over; the generation bump invalidates the
// latitude index even if the vector's storage is reused.
void resetAirportList()
{
    g_airports.clear();
    g_knownAirports.clear();
    s_listGeneration.fetch_add(1);
    s_airportsRead.store(false);
}

} // namespace detail

bool gf_readAirports()
{
    return detail::readAirportList(g_airportsEncPath, g_airportsXmlPath);
}

bool gf_isKnownAirport(const IcaoCode& icao)
{
    return g_knownAirports.contains(icao);
}

const Airport* gf_findAirport(const IcaoCode& icao)
{
    Airport probe;
    probe.icao = icao;
    const auto it = std::lower_bound(g_airports.begin(), g_airports.end(), probe, lf_icaoLess);
    if (it == g_airports.end() || it->icao != icao)
        return nullptr;
    return &*it;
}

const Airport* gf_findClosestAirport(double latitude, double longitude)
{
    double best = kStartBestNm;
    const Airport* current = nullptr;
    const Airport* neighbour = nullptr;
    for (const Airport& airport : g_airports)
    {
        const double d =
            gf_distanceNm(LatLon{latitude, longitude}, LatLon{airport.latitude, airport.longitude});
        // current moves only to a strictly closer airport within 5 NM, and the airport it
        // displaces becomes neighbour; for example, distances 4, 3, 3.5 give current at 3 and
        // neighbour at 4, so the one at 3.5 is never compared.
        if (d <= kClosestAirportNm && d < best)
        {
            best = d;
            if (current)
                neighbour = current;
            current = &airport;
        }
    }
    // With one candidate or none there is nothing to compare, and no stand file is read.
    if (!current || !neighbour)
        return current;

    gf_log(
        fmt::format("Airport {} is closest, neighbour is {}", current->icao.text(), neighbour->icao.text()));
    std::string currentStand;
    std::string neighbourStand;
    const double currentStandNm =
        gf_readDestApfForClosestStand(current->icao, latitude, longitude, currentStand);
    const double neighbourStandNm =
        gf_readDestApfForClosestStand(neighbour->icao, latitude, longitude, neighbourStand);
    if (neighbourStandNm < currentStandNm)
    {
        gf_log(fmt::format(
            "Airport {} is closest, but stand {} at neighbouring airport {} is closer at {:.0F} "
            "meters ...",
            current->icao.text(), neighbourStand, neighbour->icao.text(), neighbourStandNm * kMetresPerNm));
        return neighbour;
    }
    return current;
}

namespace
{

// The airport list's places and heights ordered by latitude: the airports
// near a position lie in one band of it. Made anew when the list is another
// (the tests fill their own).
struct FieldPoint
{
    double latitude;
    double longitude;
    double elevation;
};

struct LatitudeIndex
{
    std::mutex mutex;
    unsigned generation = ~0u;
    const Airport* data = nullptr;
    std::size_t size = 0;
    std::vector<FieldPoint> byLatitude;
};

LatitudeIndex g_latitudeIndex;

} // namespace

std::optional<double> gf_fieldElevationNear(double latitude, double longitude, double maxNm)
{
    const std::scoped_lock lock(g_latitudeIndex.mutex);
    LatitudeIndex& index = g_latitudeIndex;
    // The data pointer and size checks also catch a list replaced directly, without a generation
    // bump.
    if (index.generation != s_listGeneration.load() || index.data != g_airports.data() ||
        index.size != g_airports.size())
    {
        index.byLatitude.clear();
        index.byLatitude.reserve(g_airports.size());
        for (const Airport& airport : g_airports)
        {
            index.byLatitude.push_back(
                FieldPoint{airport.latitude, airport.longitude, static_cast<double>(airport.elevation)});
        }
        std::ranges::sort(index.byLatitude, {}, &FieldPoint::latitude);
        index.generation = s_listGeneration.load();
        index.data = g_airports.data();
        index.size = g_airports.size();
    }
    // One minute of latitude is one nautical mile.
    const double band = maxNm / 60.0;
    const LatLon at{latitude, longitude};
    std::optional<double> elevation;
    // Starting at maxNm makes the result empty when no airport lies within range; with <=, an
    // airport exactly at maxNm counts, and on equal distances the later one in latitude order
    // wins.
    double best = maxNm;
    // The band of maxNm/60 degrees (0.1° for 6 NM) holds every airport within range, since the
    // distance is never less than the latitude difference; longitude is not filtered.
    for (auto it = std::ranges::lower_bound(index.byLatitude, latitude - band, {}, &FieldPoint::latitude);
         it != index.byLatitude.end() && it->latitude <= latitude + band; ++it)
    {
        const double d = gf_distanceNm(at, LatLon{it->latitude, it->longitude});
        if (d <= best)
        {
            best = d;
            elevation = it->elevation;
        }
    }
    return elevation;
}

} // namespace ovr

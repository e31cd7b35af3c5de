/*
 * Gives each airport the scan found its airport file: either a link file naming the archive's
 * copy, or a file generated from its stands. The file goes to the simaddon folder when the
 * publisher is "simaddon", and to the thirdparty folder otherwise. lf_airportFromFacilities tries
 * the link before reading the simulator's facility data. gf_scanSink hands the BGL reader the same
 * link and write steps as callbacks. Each link or generated file that is written is noted as a
 * scan file and followed by a recount of the window's folder counters, and failures are mostly
 * reported and returned as false.
 */
#include "scanners/airport_files_generation.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "airports/apf_locate.h"
#include "airports/apf_writer.h"
#include "airports/facility_reader.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/text_lines.h"
#include "core/window_repaint.h"
#include "liveries/model_database.h"
#include "liveries/publishers.h"
#include "scanners/airport_file_counts.h"
#include "scanners/package_manifest.h"
#include "scanners/scan_report.h"
#include "scanners/scan_written_files.h"

namespace fs = std::filesystem;

namespace ovr
{

namespace
{

// The publisher value that marks an airport as simulator-supplied; it picks both the working
// folder and the archive branch.
constexpr std::string_view kSimaddon = "simaddon";

const fs::path& lf_folderOf(const ScannedAirport& airport)
{
    return airport.record.publisher == kSimaddon ? g_mySimaddonPath : g_myThirdpartyPath;
}

// True only when a manifest exists and both its manufacturer and creator are under 4 characters,
// e.g. "ab" and "" but not "abcd"; an airport without a manifest is never thin.
bool lf_thinManifest(const ScannedAirport& airport)
{
    return airport.manifest && airport.manifest->manufacturer.size() < 4 &&
           airport.manifest->creator.size() < 4;
}

} // namespace

void gf_reportFacilityFailure(const IcaoCode& icao)
{
    const std::string message =
        fmt::format("Reading Facilites data for {} via SimConnect failed, is MSFS connected?", icao.text());
    gf_log(message);
    gf_reportScan(message);
    gf_saveScanReport();
}

void gf_recountSimaddon()
{
    g_mySimaddonCount.store(gf_countFolderEntries(g_mySimaddonPath));
    gf_repaintStatusPanel();
}

void gf_recountThirdparty()
{
    g_myThirdpartyCount.store(gf_countFolderEntries(g_myThirdpartyPath));
    gf_repaintStatusPanel();
}

std::optional<std::string> lf_simaddonArchiveName(const IcaoCode& icao)
{
    // The name is built before the lookup, and the lookup picks the 2020 or the 2024 simaddon list
    // by g_simIs2020, where any non-zero value means 2020.
    std::string name = fmt::format("archive/{}/{}", kSimaddon, gf_icaoXmlName(icao));
    const TextSet& listed = g_simIs2020.load() != 0 ? g_simaddons20 : g_simaddons24;
    if (listed.contains(icao.text()))
        return name;
    gf_reportScan(fmt::format("{} does not exist as simaddon", icao.text()));
    return std::nullopt;
}

std::optional<std::string> lf_thirdpartyArchiveName(const ScannedAirport& airport)
{
    const AirportStands& record = airport.record;
    std::string folder;
    // Spaces in the publisher become "%20" in the archive folder, e.g. "Big Pub" gives
    // "archive/thirdparty/Big%20Pub/"; the list lookups below still use the publisher as written.
    for (const char c : record.publisher)
    {
        if (c == ' ')
            folder += "%20";
        else
            folder += c;
    }
    const std::string prefix = fmt::format("archive/thirdparty/{}/", folder);
    const bool sim2020 = g_simIs2020.load() != 0;
    // The manifest's versioned key is tried first, so a versioned archive file wins over the plain
    // one; without a manifest, or when that key is not listed, the bare ICAO code is tried.
    if (airport.manifest)
    {
        const std::string key = gf_icaoNamedFile(record.icao, airport.manifest->version);
        if (gf_isThirdParty(sim2020, record.publisher, key))
            return prefix + key + ".xml";
    }
    if (gf_isThirdParty(sim2020, record.publisher, record.icao.text()))
        return prefix + gf_icaoXmlName(record.icao);
    gf_reportScan(fmt::format("thirdparty {} {} does not exist", record.publisher, record.icao.text()));
    return std::nullopt;
}

bool lf_linkAirport(ScannedAirport& airport)
{
    AirportStands& record = airport.record;
    // Classification may fill the publisher; if it stays empty the airport cannot be linked, and
    // the caller goes on to generate it.
    if (record.publisher.empty())
        lf_classifyPublisher(airport);
    if (record.publisher.empty())
        return false;
    const bool simaddon = record.publisher == kSimaddon;
    const std::optional<std::string> name =
        simaddon ? lf_simaddonArchiveName(record.icao) : lf_thirdpartyArchiveName(airport);
    if (!name)
        return false;
    const fs::path& folder = lf_folderOf(airport);
    const fs::path linkFile = folder / gf_icaoTxtPath(record.icao);
    // The error code keeps a failure to create the folder from throwing; the link write that
    // follows is still tried.
    std::error_code ec;
    fs::create_directories(folder, ec);
    gf_makeRoomForScanFile(linkFile, record.sceneryPathText);
    if (!gf_writeTextLines(*name, linkFile, true))
    {
        // Without its link file the airport would have no file at all:
        // generate it instead.
        gf_reportScan(fmt::format("{}Writing {} did not succeed", "===> ", gf_pathToUtf8(linkFile)));
        return false;
    }
    gf_noteScanWritten(linkFile, record.sceneryPathText);
    if (simaddon)
        gf_reportScan(fmt::format("{} airport {} linked to {}\n", kSimaddon, record.icao.text(), *name));
    else
        gf_reportScan(fmt::format("thirdparty airport {} linked to {}\n", record.icao.text(), *name));
    return true;
}

void lf_writeAirportFile(ScannedAirport& airport, std::uint32_t helipads)
{
    AirportStands& record = airport.record;
    if (record.stands.empty())
    {
        gf_reportScan(fmt::format("{} has no stands", record.icao.text()));
        return;
    }
    const fs::path& folder = lf_folderOf(airport);
    const std::size_t count = record.stands.size();
    // The suffix counts helipads among the positions: 0 gives nothing, 1 gives " of which 1
    // helipad", and 3 gives " of which 3 helipads"; likewise 1 stand reads "1 position".
    const std::string ofHelipads =
        helipads >= 1 ? fmt::format(" of which {} helipad{}", helipads, helipads == 1 ? "" : "s")
                      : std::string();
    gf_reportScan(fmt::format("Generated {}: {} position{}{}", gf_icaoXmlName(record.icao), count,
                              count == 1 ? "" : "s", ofHelipads));
    // Stands are written in name order, so the file's order does not depend on the order in which
    // they were read.
    std::sort(record.stands.begin(), record.stands.end(),
              [](const Stand& a, const Stand& b) { return a.name < b.name; });
    // A working folder without its airports folder yet gets it here.
    if (!fs::exists(folder))
        fs::create_directories(folder);
    gf_takeManifestDetails(airport);
    const fs::path file = folder / gf_icaoXmlPath(record.icao);
    gf_makeRoomForScanFile(file, record.sceneryPathText);
    if (gf_writeAirportFile(record, file, kApfFullMode, false, g_simNumber.load()))
        gf_noteScanWritten(file, record.sceneryPathText);
    else
        gf_reportScan(fmt::format("{}Writing {} did not succeed", "===> ", gf_pathToUtf8(file)));
}

bool lf_airportFromFacilities(const fs::path& path)
{
    gf_reportScan(fmt::format("\nFac: {}", gf_pathToUtf8(path)));
    ScannedAirport airport = gf_scannedAirportAt(path);
    airport.manifest = gf_searchManifest(path);
    bool unsupported = false;
    // Without a code, the unsupported flag set by the BGL lookup becomes the result: true ends the
    // work on this file, and false lets the BGL reader try it.
    const std::optional<IcaoCode> code = gf_airportCodeFromBgl(airport, unsupported);
    if (!code)
        return unsupported;
    airport.record.icao = *code;
    // Linking needs no facility data, so it comes first; both counters are recounted because a
    // link may go to either folder.
    if (lf_linkAirport(airport))
    {
        gf_recountSimaddon();
        gf_recountThirdparty();
        return true;
    }
    // A thin manifest skips the facility read and returns false, so the scenery file itself is
    // read instead.
    if (lf_thinManifest(airport))
        return false;
    std::uint32_t helipads = 0;
    if (gf_readFacility(airport.record.icao.text(), airport.record, helipads))
    {
        lf_writeAirportFile(airport, helipads);
        gf_recountThirdparty();
        return true;
    }
    // A failed facility read is reported and still returns false, which hands the file to the BGL
    // reader.
    gf_reportFacilityFailure(*code);
    return false;
}

BglAirportSink gf_scanSink()
{
    BglAirportSink sink;
    sink.link = [](ScannedAirport& airport)
    {
        if (!lf_linkAirport(airport))
            return false;
        gf_recountSimaddon();
        gf_recountThirdparty();
        return true;
    };
    // Writing recounts only the thirdparty folder, while the link callback above recounts both.
    sink.write = [](ScannedAirport& airport, std::uint32_t helipads)
    {
        lf_writeAirportFile(airport, helipads);
        gf_recountThirdparty();
    };
    return sink;
}

} // namespace ovr

/*
 * Runs two airport scans: a recursive walk of an addon folder for scenery .bgl files, and a pass
 * over the streamed packages of one folder. In the walk, each .bgl file that passes the path
 * filter and has an airport section goes first to lf_airportFromFacilities; when that returns
 * false, it goes to the BGL reader with gf_scanSink's callbacks. In the streamed pass, each
 * package folder whose path holds a known ICAO is marked simaddon or given the publisher found in
 * its path, then linked or generated from facility data. Both scans visit entries in path order
 * and test for a stop request before each file or package.
 */
#include "scanners/airport_walks.h"

#include <algorithm>
#include <array>
#include <exception>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/facility_reader.h"
#include "core/log.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/window_repaint.h"
#include "liveries/publishers.h"
#include "scanners/airport_file_counts.h"
#include "scanners/airport_files_generation.h"
#include "scanners/bgl_reader.h"
#include "scanners/folder_visits.h"
#include "scanners/scan_report.h"
#include "scanners/tblo_zip.h"

namespace fs = std::filesystem;

namespace ovr
{

namespace
{

// Substrings of a scenery file's path text; a file whose path contains any of them is not scanned.
// Matching uses find, so the case must match.
constexpr std::array<std::string_view, 7> kSceneryFilters = {
    "statics",         "afcad updates",    "_heliports",   "duijffmedia-eham-remove",
    "immersivelights", "immersive-lights", "bksq-scenery-"};

// Substrings of a streamed package folder's path; a package whose path holds any of them is
// skipped before its ICAO is looked for.
constexpr std::array<std::string_view, 40> kStreamedSkips = {"fs20-",
                                                             "-landingchallenge-",
                                                             "-cabin-services",
                                                             "-credits-override",
                                                             "-devmode-streamed",
                                                             "-livingworld",
                                                             "-fa18e-character",
                                                             "-jetways",
                                                             "-material-lib",
                                                             "-palettelib",
                                                             "-procedural-hangar-",
                                                             "-eventtriggers",
                                                             "-event-rescuechallenge",
                                                             "-discovery-",
                                                             "-challenges-",
                                                             "-aircraft-",
                                                             "-ships-",
                                                             "-certification-",
                                                             "-training-",
                                                             "-activities-",
                                                             "-passiveaircraft-",
                                                             "-trainings-",
                                                             "-fs-base-",
                                                             "-runway-lights",
                                                             "-travelbook-",
                                                             "-simobjects-",
                                                             "-airrace-",
                                                             "-procedural-",
                                                             "-palette-",
                                                             "-spotlight-",
                                                             "-modellib-",
                                                             "-texturelib",
                                                             "-textlib",
                                                             "-scenery-",
                                                             "-surface-",
                                                             "-vfx-",
                                                             "-coverage-",
                                                             "-point-of-interest",
                                                             "-proceduralgeneration",
                                                             "-simattachmentlib-"};

// A package path holding any of these is taken as an official airport: publisher "simaddon" and a
// fixed manifest, with no publisher search.
constexpr std::array<std::string_view, 3> kOfficialMarkers = {"asobo-airport", "microsoft-airport",
                                                              "microsoft-eddk"};

bool lf_containsAny(const std::string& text, std::span<const std::string_view> fragments)
{
    return std::any_of(fragments.begin(), fragments.end(),
                       [&](std::string_view fragment) { return text.find(fragment) != std::string::npos; });
}

bool lf_isBglFile(const fs::path& path)
{
    std::string extension = path.extension().string();
    gf_lowerAsciiInPlace(extension);
    return extension == ".bgl";
}

// The entries of a folder sorted by name; none when it cannot be read.
std::vector<fs::directory_entry> lf_sortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // A folder denied by permissions gives no entries instead of an error; any other error stops
    // the listing, and the entries gathered so far are still returned, sorted.
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(*it);
    // Sorting by path gives the walk and its report a fixed order, whatever order the file system
    // lists entries in.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

// One scenery file: a failure of this file is reported and the walk goes on.
void lf_scanSceneryFile(const fs::path& path, const BglAirportSink& sink)
{
    try
    {
        // The facilities route runs first; the scenery file is read by the BGL reader only when
        // that route returns false.
        if (lf_airportFromFacilities(path))
            return;
        gf_reportScan("Facilities reader did not succeed, trying the BGL file reader ...");
        lf_processBGLfile(path, sink);
    }
    catch (const std::exception& e)
    {
        gf_reportScan(fmt::format("{}{} skipped, cause: {}", "===> ", gf_pathToUtf8(path), e.what()));
    }
}

// Walks the folder down; false once a stop ended the walk. Packages are
// often linked into Community rather than copied: links are followed, and
// each real folder is entered once.
bool lf_walkAddonFolder(const fs::path& folder, const BglAirportSink& sink, FolderVisits& visits)
{
    for (const fs::directory_entry& entry : lf_sortedEntries(folder))
    {
        const fs::path& path = entry.path();
        if (lf_skipAddonFolder(path))
            continue;
        std::error_code ec;
        // status follows links, so a linked package folder counts as a directory; an entry whose
        // status cannot be read is skipped without a report.
        const fs::file_status status = entry.status(ec);
        if (ec)
            continue;
        if (fs::is_directory(status))
        {
            // A stop inside a subfolder returns false here too, so the whole recursion unwinds
            // without scanning further files.
            if (visits.enter(path) && !lf_walkAddonFolder(path, sink, visits))
                return false;
            continue;
        }
        // Only regular files with a .bgl extension (in any letter case) go on; an error in the
        // type check skips the entry.
        if (!entry.is_regular_file(ec) || ec || !lf_isBglFile(path))
            continue;
        const std::string text = gf_pathToUtf8(path);
        if (gf_isFilteredSceneryFile(text))
            continue;
        if (!lf_bglHasAirportSection(path))
            continue;
        // The stop is checked after the filters and just before each file is scanned, so a request
        // ends the walk without starting another file.
        if (gf_stopRequested())
            return false;
        lf_scanSceneryFile(path, sink);
    }
    return true;
}

void lf_settleStreamedAirport(ScannedAirport& airport)
{
    // Unlike the addon walk, this has no BGL reader fallback: an airport that is neither linked
    // nor read from facility data is only reported.
    if (lf_linkAirport(airport))
        return;
    std::uint32_t helipads = 0;
    if (gf_readFacility(airport.record.icao.text(), airport.record, helipads))
        lf_writeAirportFile(airport, helipads);
    else
        gf_reportFacilityFailure(airport.record.icao);
}

} // namespace

bool gf_isFilteredSceneryFile(const std::string& pathText)
{
    return lf_containsAny(pathText, kSceneryFilters);
}

bool gf_isSkippedStreamedPackage(const std::string& pathText)
{
    return lf_containsAny(pathText, kStreamedSkips);
}

void lf_scanBglFolder(const fs::path& folder)
{
    const std::string folderText = gf_pathToUtf8(folder);
    const std::string message =
        fmt::format("\n***** Scanning for {} airports in:\n{}\n", "addon", folderText);
    gf_setStatus(message, true);
    gf_reportScan(message);
    try
    {
        FolderVisits visits;
        // The root is passed to visits.enter before the walk, as each subfolder is before it is
        // entered; the walk's result is not used.
        visits.enter(folder);
        lf_walkAddonFolder(folder, gf_scanSink(), visits);
    }
    catch (const std::exception& e)
    {
        // An exception escaping the walk ends the scan of this whole folder; failures of single
        // files are already caught in lf_scanSceneryFile.
        gf_reportScan(
            fmt::format("{} airports search in folder {} aborted, cause: {}", "===> ", folderText, e.what()));
    }
}

void lf_scanStreamedAirports(const fs::path& folder)
{
    gf_setStatus("Scanning for streamed airports ...", false);
    const std::string message =
        fmt::format("\n***** Scanning for streamed airports in:\n{}\n", gf_pathToUtf8(folder));
    gf_log(message);
    gf_reportScan(message);

    std::vector<fs::directory_entry> entries;
    // Unlike lf_sortedEntries, this iterator takes no error code, so a folder that cannot be
    // opened or read throws out of the function.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

    std::int64_t official = 0;
    for (const fs::directory_entry& entry : entries)
    {
        std::error_code ec;
        const fs::file_status status = entry.status(ec);
        // A status error skips the entry; only no_such_file_or_directory goes unreported.
        if (ec)
        {
            // One entry whose status cannot be read (a link to itself, a
            // package being removed) costs only that entry, not the scan.
            if (ec != std::errc::no_such_file_or_directory)
                gf_reportScan(fmt::format("{}{} skipped, cause: {}", "===> ", gf_pathToUtf8(entry.path()),
                                          ec.message()));
            continue;
        }
        if (!fs::is_directory(status))
            continue;
        const std::string text = gf_pathToUtf8(entry.path());
        if (gf_isSkippedStreamedPackage(text))
            continue;
        // A stop is checked before each package is reported; breaking out still runs the tblo copy
        // and the recount after the loop.
        if (gf_stopRequested())
            break;
        gf_reportScan(fmt::format("\n{}", text));
        // The ICAO comes from the package path text: a path without one is skipped silently, and a
        // code not in the airport list gets a report line.
        const std::optional<IcaoCode> code = gf_findAirportCodeInText(text);
        if (!code)
            continue;
        if (!gf_isKnownAirport(*code))
        {
            gf_reportScan("no supported airport ICAO in BGL path");
            continue;
        }
        ScannedAirport airport = gf_scannedAirportAt(entry.path());
        airport.record.icao = *code;
        if (lf_containsAny(text, kOfficialMarkers))
        {
            gf_reportScan(fmt::format("airport has '{}' in directory path", code->text()));
            // g_mySimaddonCount gets the running official count only at every tenth airport, e.g.
            // after the 10th and 20th but not the 15th; gf_recountSimaddon at the end replaces it.
            if (++official % 10 == 0)
            {
                g_mySimaddonCount.store(official);
                gf_repaintStatusPanel();
            }
            airport.record.publisher = "simaddon";
            // No package manifest is searched on this path, so official airports get this fixed
            // one, which gf_takeManifestDetails sees when their file is generated.
            airport.manifest = PackageManifest{"", "", "microsoft", "asobo"};
        }
        else
        {
            gf_reportScan(fmt::format("airport has '{}' in folder path", code->text()));
            // The report is saved after the ICAO line and again after the publisher search, both
            // before linking or the facility read starts.
            gf_saveScanReport();
            // When no publisher is found, the record keeps the publisher gf_scannedAirportAt gave
            // it, and lf_linkAirport classifies it if that is empty.
            if (const std::optional<std::string> publisher = gf_findPublisher(text))
            {
                airport.record.publisher = *publisher;
                gf_reportScan(fmt::format("publisher '{}' found", *publisher));
            }
            gf_saveScanReport();
        }
        lf_settleStreamedAirport(airport);
        // A stop seen after settling a package saves the report before leaving the loop, which the
        // check at the loop's top does not do.
        if (gf_stopRequested())
        {
            gf_saveScanReport();
            break;
        }
    }
    // Runs after the loop whether it finished or was stopped, and is followed by a recount of the
    // simaddon folder.
    lf_copySimaddonToTblo();
    gf_recountSimaddon();
}

} // namespace ovr

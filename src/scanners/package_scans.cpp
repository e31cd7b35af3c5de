#include "scanners/package_scans.h"

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/globals.h"
#include "core/log.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/parameters_file.h"
#include "core/paths.h"
#include "core/sim_data_path.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/text_convert.h"
#include "core/user_error.h"
#include "core/window_repaint.h"
#include "liveries/livery_data.h"
#include "scanners/liveries_scan.h"
#include "scanners/scan_lists.h"
#include "scanners/scan_window.h"

namespace ovr
{

namespace fs = std::filesystem;

std::atomic<std::int32_t> g_maxScanTasks{2};
std::atomic<std::int32_t> g_runningScanTasks{0};

namespace
{

// The user errors that say the scan found nothing where the settings point
// (no package, no livery, a folder that is not there: a packages drive not
// mounted); a missing setting (48) is not among them.
bool lf_foundNothing(std::int32_t code)
{
    return code == kNoPackagesError || code == kNoManualLiveriesError || code == kNoAutomaticLiveriesError ||
           code == kMissingLfolderError;
}

bool lf_lastScanKept()
{
    std::error_code ec;
    return fs::is_regular_file(g_liveriesScannedXmlPath, ec);
}

// The last good scan's file stays in use; SCAN_LIVERIES stays on, so the
// next start scans again.
void lf_keepLastScan(const std::string& why)
{
    const std::string text = fmt::format("{}: the liveries of the last scan in {} are used", why,
                                         gf_pathToUtf8(g_liveriesScannedXmlPath));
    gf_logWarning(text);
    gf_setStatus(text, false);
    gf_enableParameterControl(AI_PACKAGE_SELECTOR, true);
}

// Walks the folders the settings name; throws the scan's user errors.
ScanOutcome lf_findAndScan(bool automatic)
{
    std::vector<fs::path> folders;
    folders.reserve(10);
    if (automatic)
    {
        const fs::path community = gf_simDataPath(g_communityPath);
        if (!community.empty())
            lf_findAIPackagesAutomatically(community, folders);
    }
    else
    {
        lf_checkLfolders(folders);
    }
    if (folders.empty())
    {
        if (automatic)
        {
            gf_enableParameterControl(AI_PACKAGE_SELECTOR, true);
            throw UserErrorException(kNoPackagesError,
                                     "Automatic scan has not found any AI packages, choose a "
                                     "different selection (or go to Manual mode, see Manual 5.2)");
        }
        const ScanWindow& window = gf_scanWindow();
        if (window.openManual)
            window.openManual();
        if (window.openParametersFolder)
            window.openParametersFolder();
        throw UserErrorException(kNoLfoldersError,
                                 fmt::format("Exit {} first!   Then set one or more lfolder "
                                             "parameters to your liveries, see Manual 5.2",
                                             g_programShortName));
    }
    const ScanOutcome outcome = lf_scanLiveryFolders(folders);
    if (outcome == ScanOutcome::noneFound)
    {
        if (!automatic)
            throw UserErrorException(kNoManualLiveriesError, "no liveries found");
        gf_enableParameterControl(AI_PACKAGE_SELECTOR, true);
        throw UserErrorException(
            kNoAutomaticLiveriesError,
            "Automatic scan has not found any liveries, choose a different selection, or switch "
            "off automatic and set lfolder parameter(-s)");
    }
    return outcome;
}

} // namespace

void gf_scanLiveries()
{
    const bool automatic = LIG_AUTOMATIC.current.load();
    gf_enableParameterControl(AI_PACKAGE_SELECTOR, false);
    gf_setStatus(
        fmt::format("Scanning {}for liveries ...", LIG_PRIORITIZE.current.load() ? "prioritized " : ""),
        false);
    gf_log(fmt::format("\n++++++++++++++++++++++++ liveries scan {} starts ++++++++++++++++++++++++++++++++",
                       automatic ? "automatic" : "manual"));
    // Whatever an earlier scan of this process left (a stopped one included)
    // must not leak into this one.
    lf_clearScanLists();
    g_liveriesCount.store(0);
    gf_repaintMainWindow();

    ScanOutcome outcome = ScanOutcome::noneFound;
    try
    {
        outcome = lf_findAndScan(automatic);
    }
    catch (const UserErrorException& e)
    {
        // A rescan that finds nothing does not take the last good one away.
        if (!lf_foundNothing(e.code()) || !lf_lastScanKept())
            throw;
        lf_keepLastScan(fmt::format("The liveries scan found nothing ({})", e.what()));
        return;
    }
    if (outcome == ScanOutcome::stopped)
    {
        // A stopped scan wrote nothing: the next start-up scans again.
        gf_enableParameterControl(AI_PACKAGE_SELECTOR, true);
        gf_log("liveries scan stopped");
        return;
    }
    if (outcome == ScanOutcome::notSaved)
    {
        if (!lf_lastScanKept())
        {
            gf_enableParameterControl(AI_PACKAGE_SELECTOR, true);
            throw UserErrorException(kScannedLiveriesFileError,
                                     fmt::format("{} could not be saved (is the disk full?), see Log.txt",
                                                 gf_pathToUtf8(g_liveriesScannedXmlPath)));
        }
        lf_keepLastScan("The new liveries scan could not be saved");
        return;
    }
    SCAN_LIVERIES.current.store(false);
    gf_saveBoolSetting(SCAN_LIVERIES);
    gf_showParameterCheck(SCAN_LIVERIES);
    gf_repaintMainWindow();
    gf_enableParameterControl(AI_PACKAGE_SELECTOR, true);
    gf_log("\n++++++++++++++++++++++++ liveries scan ends ++++++++++++++++++++++++++++++++\n");
}

} // namespace ovr

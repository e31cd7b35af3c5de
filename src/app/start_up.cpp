/*
 * Runs one session's start-up on its own thread. lf_startUpVora runs lf_runStartUp, turns each
 * exception into an error status (and some kinds into a stop request), and then always runs
 * lf_closingDown. lf_runStartUp checks the working folder, reads settings and data files through
 * lf_readDataFiles, scans and processes liveries, waits out the service interval, then starts the
 * session and runs the main loop. Between the long steps it checks for a stop and turns one into
 * the user's close. g_firstSessionDone and g_dbaseRead outlive a session, so a restart in the same
 * process skips the update check and the model database read.
 */
#include "app/start_up.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "app/main_loop.h"
#include "app/start_up_detail.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/parameters_file.h"
#include "core/path_exists.h"
#include "core/paths.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/upgrade.h"
#include "core/user_error.h"
#include "gui/app_window.h"
#include "gui/option_helpers.h"
#include "gui/setting_control_windows.h"
#include "gui/setting_controls.h"
#include "gui/updater.h"
#include "gui/window_state.h"
#include "liveries/livery_tables.h"
#include "liveries/model_database.h"
#include "liveries/scanned_liveries_file.h"
#include "scanners/package_scans.h"
#include "service/service_address.h"
#include "service/service_login.h"
#include "simlink/sim_client.h"
#include "simlink/sim_detection.h"
#include "traffic/flight_plans.h"
#include "traffic/park_airports.h"

namespace fs = std::filesystem;

namespace ovr
{

// Zero until a closing down ends in a restart; lf_readDataFiles checks for updates only while it
// is zero.
std::atomic<std::uint8_t> g_firstSessionDone{0};
// Stored by the entry point from the command-line switch before the first start message is posted;
// it skips the licence check and ends the start-up after the data files.
std::atomic<bool> g_production{false};
std::jthread g_startUpThread;

namespace
{

// The least gap between service visits; holdForService waits out what is left of it since
// LAST_EPOCH_TIME.
constexpr std::int32_t kServiceIntervalSeconds = 2;
constexpr std::int32_t kParkingPercentageAtStart = 30;
// Thrown when no packages folder is set or found; a missing licence uses kErrorNoLicence only when
// this code is not already set.
constexpr std::int32_t kErrorNoInstallPath = 150;

// The model database is read once per process.
bool g_dbaseRead = false;

// A missing path counts as a normal result, and any other error throws. Callers can therefore
// treat missing as false or as already removed.
void lf_throwUnlessMissing(const char* what, const fs::path& path, const std::error_code& ec)
{
    if (ec && ec != std::errc::no_such_file_or_directory)
    {
        throw fs::filesystem_error(what, path, ec);
    }
}

// fs::status with an error code reports a missing path as not a directory, while access and other
// errors throw and end the start-up.
bool lf_isDirectory(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    lf_throwUnlessMissing("status", path, ec);
    return fs::is_directory(status);
}

void lf_checkWorkingFolder()
{
    // Without the docs folder the start-up ends with user error 41, which lf_startUpVora shows on
    // the status line.
    if (!lf_isDirectory(g_docsPath))
    {
        throw UserErrorException(
            41, fmt::format("{} must be run from the {} folder!", g_programShortName, g_programShortName));
    }
}

StringParameter& lf_packagesPathSetting()
{
    // Depends on g_simIs2020, which lf_readDataFiles sets, so this must not be called before it.
    return g_simIs2020.load() != 0 ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH;
}

void lf_startTimeShift()
{
    // The lists are filled before the shift is applied, and the controls are enabled only after
    // it.
    for (IntListParameter* parameter : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
    {
        lf_fillListCombo(*parameter);
    }
    lf_enableSettingControl(KEEP_SIM_TIME_PAR);
    if (SIM_TIME.current.load())
    {
        gf_applySimTimeSetting();
    }
    else if (TIME_SHIFT_DAYS.current.load() != TIME_SHIFT_DAYS.defaultValue ||
             TIME_SHIFT_HOURS.current.load() != TIME_SHIFT_HOURS.defaultValue ||
             TIME_SHIFT_MINS.current.load() != TIME_SHIFT_MINS.defaultValue)
    {
        // The shift in minutes: 1 day, 2 hours and 30 minutes give (1*24+2)*60+30 = 1590.
        gf_timeShift((TIME_SHIFT_DAYS.current.load() * 24 + TIME_SHIFT_HOURS.current.load()) * 60 +
                         TIME_SHIFT_MINS.current.load(),
                     true);
    }
    for (IntListParameter* parameter : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
    {
        lf_enableSettingControl(*parameter);
    }
    lf_enableSettingControl(SIM_TIME);
}

void lf_showPackagesPath()
{
    // ALL_INSTALL_PATH shows the path of whichever simulator is chosen; it is copied from that
    // setting, then enabled and shown.
    ALL_INSTALL_PATH.setValue(lf_packagesPathSetting().value());
    lf_enableSettingControl(ALL_INSTALL_PATH);
    gf_showParameterText(ALL_INSTALL_PATH);
}

void lf_countAddonFolders()
{
    // Each count repaints the top panel at once, so the first shows before the second folder is
    // counted.
    g_mySimaddonCount.store(gf_countFolderEntries(g_mySimaddonPath));
    gf_repaintRect(kTopPanelRect);
    g_myThirdpartyCount.store(gf_countFolderEntries(g_myThirdpartyPath));
    gf_repaintRect(kTopPanelRect);
}

void lf_applyDestination()
{
    const std::string destination = DESTINATION.value();
    if (destination.empty())
    {
        return;
    }
    // The match is by ICAO bytes. A code not in g_airports is ignored, and no destination is set.
    const IcaoCode code{destination};
    const auto it =
        std::ranges::find_if(g_airports, [&](const Airport& a) { return a.icao.bytes() == code.bytes(); });
    if (it != g_airports.end())
    {
        gf_setDestination(destination, *it);
    }
}

// What a new user must give before a session can run: the simulator's
// packages folder, the service's licence and SimConnect.dll. All that is
// missing is named at once, each piece in the log with what to do and all
// together on the status line, rather than one piece a start. Without the
// folder or the licence no session can start, and the start ends as for the
// folder alone. SimConnect.dll alone does not end it: the program waits for
// the simulator and takes the DLL when it is copied in (the link says why it
// waits). Production mode needs only the folder.
void lf_checkMissingPieces()
{
    std::vector<std::string> missing;
    // Keeps the first reason: the folder's code if that is missing, else the licence's.
    std::int32_t code = 0;
    if (ALL_INSTALL_PATH.value().empty())
    {
        if (gf_findMsfsPackagesPath())
        {
            lf_showPackagesPath();
        }
        else
        {
            code = kErrorNoInstallPath;
            missing.emplace_back(
                "No install path detected. Type the full path to your Community folder above, "
                "then press Enter");
            gf_logWarning(missing.back());
        }
    }
    if (!g_production.load() && gf_rtLicence().empty())
    {
        code = code != 0 ? code : kErrorNoLicence;
        missing.push_back(gf_noLicenceText());
        gf_logWarning(missing.back());
    }
    if (missing.empty())
    {
        return;
    }
    if (!g_production.load())
    {
        if (const SimLibraryProblem library = gf_simLibraryProblem(); !library.status.empty())
        {
            missing.push_back(library.status);
            gf_logWarning(library.log);
        }
    }
    // The pieces are joined with ". ", so A and B give "A. B".
    std::string text = missing.front();
    for (std::size_t i = 1; i < missing.size(); ++i)
    {
        text += ". " + missing[i];
    }
    throw UserErrorException(code, text);
}

// A stop check of the start-up: a stop seen here ends the session before it
// started, as the user's close.
bool lf_stopSeen()
{
    if (!gf_stopRequested())
    {
        return false;
    }
    gf_requestUserClose();
    return true;
}

void lf_runStartUp()
{
    lf_checkWorkingFolder();
    if (!lf_readDataFiles())
    {
        return;
    }
    for (const fs::path* plain : {&g_airportsXmlPath, &g_dbaseXmlPath, &g_aigRegcodesXmlPath})
    {
        gf_removeFileWarn(*plain);
    }
    const unsigned threads = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown, and 2 tasks are then allowed.
    g_maxScanTasks.store(threads == 0 ? 2 : static_cast<std::int32_t>(threads));
    g_runningScanTasks.store(0);
    gf_setAsideDamagedScannedLiveries();
    // Scans when the setting asks for it or when no earlier scan result exists.
    if (SCAN_LIVERIES.current.load() || !gf_pathExists(g_liveriesScannedXmlPath))
    {
        gf_scanLiveries();
    }
    // A stop set during the scan (a settings change) means a restart: the
    // tables are built from the next scan, not from what this one left.
    if (lf_stopSeen())
    {
        return;
    }
    gf_processScannedLiveries();
    if (lf_stopSeen())
    {
        return;
    }
    detail::holdForService();
    if (lf_stopSeen())
    {
        return;
    }
    lf_countAddonFolders();
    if (lf_stopSeen())
    {
        return;
    }
    gf_createFlightPlanFolder();
    gf_readParkAirports();
    gf_enableRereadButton(true);
    lf_applyDestination();
    // The size and position are kept; only the z-order changes with the setting.
    SetWindowPos(g_hMainWnd.load(), ALWAYS_ON_TOP.current.load() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
    // A session that cannot start becomes the user's close, and the closing down follows without
    // the main loop.
    if (!lf_startSession())
    {
        gf_requestUserClose();
        return;
    }
    lf_mainLoop();
}

} // namespace

namespace detail
{

// Strips a trailing Community folder: "D:\Packages\Community" gives "D:\Packages", while
// "D:\MyCommunity" is kept because the character before it is no separator. "Community" alone is
// shorter than 10 characters and is returned as it is.
std::string trimCommunity(const std::string& path)
{
    static constexpr std::string_view kCommunity = "Community";
    if (path.size() < 10 || !path.ends_with(kCommunity))
    {
        return path;
    }
    const char separator = path[path.size() - kCommunity.size() - 1];
    if (separator != '\\' && separator != '/')
    {
        return path;
    }
    return path.substr(0, path.size() - kCommunity.size() - 1);
}

void holdForService()
{
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t elapsed = now - LAST_EPOCH_TIME.current.load();
    if (elapsed >= kServiceIntervalSeconds)
    {
        return;
    }
    // With an interval of 2, elapsed 1 waits 1 second. Elapsed 0 or less (same second, or the
    // clock moved back) waits the full 2.
    const std::int64_t hold = elapsed <= 0 ? kServiceIntervalSeconds : kServiceIntervalSeconds - elapsed;
    gf_setStatus(fmt::format("Holding for {} seconds... (RT API cannot be revisited within {} seconds)", hold,
                             kServiceIntervalSeconds),
                 true);
    // The wait ends early on a stop, which the caller's next lf_stopSeen picks up.
    gf_waitUnlessStopped(std::chrono::seconds(hold));
}

} // namespace detail

void lf_housekeeping()
{
    for (const fs::path* folder :
         {&g_outputPath, &g_outputInfoPath, &g_outputErrorsPath, &g_airportsPath, &g_airportsLearnedPath,
          &g_learnedStockPath, &g_learnedSimaddonPath, &g_learnedThirdpartyPath, &g_mySimaddonPath,
          &g_myThirdpartyPath, &g_myRegcodesPath})
    {
        // Each missing output folder is created. Any error, other than the folder being missing,
        // throws and ends the start-up.
        if (lf_isDirectory(*folder))
        {
            continue;
        }
        std::error_code ec;
        fs::create_directories(*folder, ec);
        if (ec)
        {
            throw fs::filesystem_error("create_directories", *folder, ec);
        }
    }
    std::error_code ec;
    // The object id list is removed at every start; a missing file is not an error.
    fs::remove(g_objectIdListTxtPath, ec);
    lf_throwUnlessMissing("remove", g_objectIdListTxtPath, ec);
}

void lf_productionRun()
{
    try
    {
        gf_log("production");
        // A clean quit code, then the user's close, so the closing down follows once the data
        // files have been read.
        g_quitCode.store(0);
        gf_requestUserClose();
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("exception {}", e.what()));
        g_quitCode.store(1);
    }
}

bool lf_readDataFiles()
{
    lf_convertOldParameters();
    gf_repaintRect(kTopPanelRect);

    gf_setOptionControlsStartState();
    // "MSFS 2020" gives 1 and sim number 1; any other choice gives 0 and sim number 2.
    g_simIs2020.store(SIM_CHOICE.value() == "MSFS 2020" ? 1 : 0);
    g_simNumber.store(g_simIs2020.load() != 0 ? 1 : 2);
    // Parking starts at 30% each session, whatever value was saved.
    parking_percentage.current.store(kParkingPercentageAtStart);
    gf_showParameterValue(parking_percentage);

    StringParameter& packages = lf_packagesPathSetting();
    const std::string trimmed = detail::trimCommunity(packages.value());
    // The trimmed path is written back only when it changed.
    if (trimmed != packages.value())
    {
        gf_setParameter(packages, trimmed);
    }
    lf_housekeeping();
    // Only the first session of the process checks for updates; a false result ends this start-up
    // without reading any further.
    if (g_firstSessionDone.load() == 0 && !gf_checkForUpdates())
    {
        return false;
    }
    lf_startTimeShift();
    gf_setWeekdayHour();
    // Read once per process; a failed read throws, and a later restart tries it again.
    if (!g_dbaseRead)
    {
        if (!gf_readDbase())
        {
            throw std::runtime_error("reading data files failed!");
        }
        g_dbaseRead = true;
    }
    if (!gf_readAirports())
    {
        throw std::runtime_error(fmt::format("reading '{}' failed!", g_airportsEncPath.string()));
    }
    lf_showPackagesPath();
    lf_checkMissingPieces();
    gf_repaintRect(kOptionsAreaRect);
    // Production mode stops here. The false result makes lf_runStartUp return, and the closing
    // down runs.
    if (g_production.load())
    {
        lf_productionRun();
        return false;
    }
    return true;
}

// The previous session's thread posted this message as its last act, so
// joining it waits only for its return.
void gf_startStartUpThread()
{
    if (g_startUpThread.joinable())
    {
        g_startUpThread.join();
    }
    g_startUpThread = std::jthread(lf_startUpVora);
}

void lf_startUpVora()
{
    try
    {
        lf_runStartUp();
    }
    catch (const UserErrorException& e)
    {
        // User errors and unknown exceptions set the status and exit reason only, while the
        // standard exceptions below also request a stop.
        gf_setErrorStatus(e.what());
        g_exitReason.store(kExitSystemError);
    }
    catch (const fmt::format_error& e)
    {
        gf_setErrorStatus(fmt::format("std::format error: {}", e.what()));
        gf_setErrorStatus(e.what());
        gf_requestStop(kExitSystemError, 0);
    }
    catch (const std::bad_alloc& e)
    {
        gf_setErrorStatus(e.what());
        gf_requestStop(kExitSystemError, 0);
    }
    catch (const std::exception& e)
    {
        gf_setErrorStatus(e.what());
        gf_requestStop(kExitSystemError, 0);
    }
    catch (...)
    {
        gf_setErrorStatus("Unknown exception");
        g_exitReason.store(kExitSystemError);
    }
    // Reached after every catch as well, so each start-up ends in the closing down.
    lf_closingDown();
}

} // namespace ovr

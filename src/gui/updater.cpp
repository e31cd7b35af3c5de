#include "gui/updater.h"
#include "gui/updater_detail.h"

#include "core/data_file_check.h"
#include "core/download.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/known_folders.h"
#include "core/log.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/parameters_file.h"
#include "core/path_exists.h"
#include "core/paths.h"
#include "core/shell_open.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/text_convert.h"
#include "core/update_files.h"
#include "core/version_data.h"
#include "gui/app_window.h"
#include "gui/message_box.h"
#include "platform/kernel/kernel32.h"
#include "platform/shell/shell32.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ovr
{

namespace detail
{

// The installer is a Windows program.
#ifdef _WIN32
std::atomic<bool> g_installerRuns{true};
#else
std::atomic<bool> g_installerRuns{false};
#endif
std::atomic<std::uintmax_t> g_installerByteCap{kInstallerByteCap};

} // namespace detail

namespace
{

namespace fs = std::filesystem;

const fs::path kVersionsJsonPath{"versions.json"};
const fs::path kLatestVersionZipPath{"latest_version.zip"};
const fs::path kReadmeName{"README.txt"};
constexpr std::string_view kProgramKey = "msfs";
constexpr std::string_view kCheckingText = "Checking for updates";

// What each download of the update check may take. versions.json is a few
// hundred bytes; the installer a program package (detail::g_installerByteCap);
// the release notes a PDF.
constexpr DownloadBudget kVersionInfoBudget{std::uintmax_t{64} << 10, std::chrono::seconds(20)};
constexpr std::chrono::seconds kInstallerDeadline{600};
constexpr DownloadBudget kReleaseNotesBudget{std::uintmax_t{32} << 20, std::chrono::seconds(60)};

constexpr std::string_view kAdministratorNotice =
    "A new version is available. Run the installer as Administrator";
constexpr std::string_view kNormalNotice =
    "A new version is available.\nThe installer can be executed normally (no Administrator rights required).";

// What a newer component version asks for.
enum class ComponentAction
{
    download, // fetch the data file over the installed one
    scan,     // switch the scan on for this start
};

struct Component
{
    std::string_view key;
    StringParameter* installed;
    // The file that must exist for an up-to-date component; null when none.
    const fs::path* file;
    ComponentAction action;
    // For a download: the file's name on the service and in the input folder.
    const fs::path* downloadName;
    // For a scan: the setting that asks for it.
    BoolParameter* scanSetting;
    // For a download: the section under "root" that the file's reader needs.
    const char* section;
};

// In the order the components are handled.
const std::array<Component, 5> kComponents{{
    {"airports", &AIRPORTS_VERSION, &g_airportsEncPath, ComponentAction::download, &g_airportsEncName,
     nullptr, "airports"},
    {"aig", &AIG_VERSION, &g_aigRegcodesEncPath, ComponentAction::download, &g_aigRegcodesEncName, nullptr,
     "aig"},
    {"liveries", &LIV_SCAN_VERSION, &g_liveriesScannedXmlPath, ComponentAction::scan, nullptr, &SCAN_LIVERIES,
     nullptr},
    {"addons", &ADDONS_SCAN_VERSION, nullptr, ComponentAction::scan, nullptr, &SCAN_AIRPORTS, nullptr},
    {"dbase", &DBASE_VERSION, &g_dbaseEncPath, ComponentAction::download, &g_dbaseEncName, nullptr, "dbase"},
}};

// "Checking for updates" on the status line while the check runs; taken
// away at its end unless another message has replaced it.
struct CheckingShown
{
    CheckingShown() { gf_setStatus(kCheckingText, false); }
    ~CheckingShown()
    {
        if (gf_statusTexts().status == kCheckingText)
        {
            gf_clearStatus();
        }
    }
    CheckingShown(const CheckingShown&) = delete;
    CheckingShown& operator=(const CheckingShown&) = delete;
};

std::string lf_versionText(const VersionData& version)
{
    return fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
}

bool lf_download(std::string_view url, const fs::path& target, const DownloadBudget& budget,
                 std::string* failure = nullptr)
{
    CurlHandle handle(curl_easy_init());
    return gf_download(handle.get(), url, target, true, budget, failure);
}

// Removes an installer left in the working folder; false (logged) when one
// stays there.
bool lf_removeOldInstaller()
{
    std::error_code ec;
    fs::remove(g_installNewVersionExePath, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
    {
        gf_logWarning(fmt::format("Warning: could not remove old installer: {}", ec.message()));
        return false;
    }
    return true;
}

// new_version exists and holds no files.
void lf_prepareNewVersionFolder()
{
    if (gf_pathExists(g_newVersionPath))
    {
        gf_removeFilesFromDirectory(g_newVersionPath);
    }
    else
    {
        fs::create_directory(g_newVersionPath);
    }
}

// Moves the extracted installer into new_version through a temporary name,
// so that new_version never holds a partly moved installer.
bool lf_moveInstaller()
{
    const fs::path dst = g_newVersionPath / g_installNewVersionExePath;
    fs::path tmp = dst;
    tmp += ".part";
    std::error_code ec;
    fs::remove(dst, ec);
    fs::remove(tmp, ec);

    const std::uintmax_t size1 = fs::file_size(g_installNewVersionExePath, ec);
    if (ec)
    {
        gf_log(fmt::format("file_size({}) failed: {}", g_installNewVersionExePath.string(), ec.message()));
        return false;
    }
    fs::rename(g_installNewVersionExePath, tmp, ec);
    if (ec)
    {
        gf_log(fmt::format("could not rename {} => {}: {}", g_installNewVersionExePath.string(), tmp.string(),
                           ec.message()));
        return false;
    }
    const std::uintmax_t size2 = fs::file_size(tmp, ec);
    if (ec)
    {
        gf_log(fmt::format("file_size({}) failed: {}", tmp.string(), ec.message()));
        fs::remove(tmp, ec);
        return false;
    }
    if (size2 != size1)
    {
        gf_log(fmt::format("rename {} => {} suspicious: size {} != {}", g_installNewVersionExePath.string(),
                           tmp.string(), size2, size1));
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, dst, ec);
    if (ec)
    {
        gf_log(
            fmt::format("could not finalize rename {} => {}: {}", tmp.string(), dst.string(), ec.message()));
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// True when install_new_version.exe ends up in new_version.
bool lf_downloadAndUnzipInstaller(const VersionData& version)
{
    // An installer of an earlier attempt must not pass for this version's.
    if (!lf_removeOldInstaller())
    {
        return false;
    }
    const std::string url = fmt::format("{}{}/{}", gf_downloadBase() + "release/", g_programShortName,
                                        kLatestVersionZipPath.string());
    if (!lf_download(url, kLatestVersionZipPath,
                     DownloadBudget{detail::g_installerByteCap.load(), kInstallerDeadline}))
    {
        gf_setStatus(
            fmt::format("Downloading program installer file version {} failed", lf_versionText(version)),
            true);
    }
    else
    {
        gf_log(fmt::format("Downloaded {}", kLatestVersionZipPath.string()));
        const std::string why = gf_unpackInstaller(kLatestVersionZipPath, g_installNewVersionExePath,
                                                   detail::g_installerByteCap.load());
        if (why.empty())
        {
            gf_log(fmt::format("{} unzipped to {}", kLatestVersionZipPath.string(),
                               g_installNewVersionExePath.string()));
        }
        else
        {
            gf_logWarning(why);
        }
    }

    lf_prepareNewVersionFolder();
    std::error_code ec;
    fs::remove(kLatestVersionZipPath, ec);
    if (ec)
    {
        gf_logWarning(fmt::format("Warning: could not remove downloaded zip: {}", ec.message()));
    }
    if (!gf_pathExists(g_installNewVersionExePath))
    {
        gf_logWarning(fmt::format("{} does not exists?", g_installNewVersionExePath.string()));
        return false;
    }
    if (!lf_moveInstaller())
    {
        return false;
    }
    fs::remove(g_installNewVersionExePath, ec);
    if (ec)
    {
        gf_logWarning(fmt::format("Warning: could not remove extracted: {}", ec.message()));
    }
    return true;
}

bool lf_writeReadme(const std::string& notice)
{
    return gf_replaceFile(g_newVersionPath / kReadmeName,
                          [&notice](std::ostream& out)
                          {
                              out << notice;
                              return static_cast<bool>(out);
                          });
}

// What the user must know of an update that is not used: in the log and on
// the status line.
void lf_warnAndShow(const std::string& text)
{
    gf_logWarning(text);
    gf_setStatus(text, false);
}

// Unpacks the new version into new_version, writes how to install it, shows
// the folder and stops the program; true then. False when this system cannot
// run the installer or it could not be unpacked: said once, and the start
// goes on with the installed program, which would otherwise stop at every
// start.
bool lf_offerNewVersion(const VersionData& web)
{
    if (!detail::g_installerRuns.load())
    {
        lf_warnAndShow(fmt::format(
            "Version {} is available via the Halvaro website; its installer cannot run on this system",
            lf_versionText(web)));
        return false;
    }
    if (!lf_downloadAndUnzipInstaller(web))
    {
        lf_warnAndShow(
            "The downloading/unzipping of the new version failed? Try manually via the Halvaro website");
        return false;
    }
    const fs::path notesTarget = g_newVersionPath / g_releaseNotesPdfPath;
    if (!lf_download(gf_downloadBase() + "docs/" + g_releaseNotesPdfPath.string(), notesTarget,
                     kReleaseNotesBudget))
    {
        gf_logWarning(fmt::format("could not download {} to {}", g_releaseNotesPdfPath.string(),
                                  (fs::current_path() / g_newVersionPath).string()));
    }
    const std::string notice = gf_newVersionNotice(fs::current_path());
    gf_log(notice);
    if (!lf_writeReadme(notice))
    {
        gf_logWarning(fmt::format("Could not write {}", (g_newVersionPath / kReadmeName).string()));
    }
    if (!gf_openWithShell(g_newVersionPath / g_installNewVersionExePath))
    {
        gf_messageBox("Could not open File Explorer at new version", MB_ICONEXCLAMATION);
        gf_setStatus("Opening file explorer at the new version failed? Try manually via the Halvaro website.",
                     true);
    }
    if (!gf_stopRequested())
    {
        gf_requestStop(kExitNewVersion, 0);
    }
    return true;
}

void lf_markUpdated(const Component& component, const VersionData& web)
{
    const std::string text = lf_versionText(web);
    gf_setParameter(*component.installed, text);
    gf_log(fmt::format("{} updated to {}", component.key, text));
}

// Fetches the component's file beside the installed one and puts it in
// place only when it reads, so that anything else the service may send (a
// login page, a cut file, a file of another key) keeps the installed file
// and its version, and the next start asks again.
bool lf_installDataFile(const Component& component)
{
    const fs::path installed = g_inputPath / *component.downloadName;
    fs::path fetched = installed;
    fetched += ".new";
    if (!gf_downloadFile(*component.downloadName, fetched))
    {
        return false;
    }
    std::string why;
    const bool reads = gf_dataFileReads(fetched, component.section, why);
    std::error_code ec;
    if (reads)
    {
        fs::rename(fetched, installed, ec);
        if (!ec)
        {
            return true;
        }
        why = fmt::format("it could not replace the installed file: {}", ec.message());
    }
    fs::remove(fetched, ec);
    const std::string text =
        fmt::format("The {} from the update service is not used ({}); the installed one is kept",
                    component.downloadName->string(), why);
    lf_warnAndShow(text);
    return false;
}

// Whether the installed file of a download component reads; the reason
// when it does not.
std::optional<std::string> lf_installedFileFault(const Component& component)
{
    if (!gf_pathExists(*component.file))
    {
        return std::string("it is missing");
    }
    std::string why;
    if (component.action == ComponentAction::download &&
        !gf_dataFileReads(*component.file, component.section, why))
    {
        return why;
    }
    return std::nullopt;
}

void lf_updateComponent(const Component& component, const PublishedVersions& published)
{
    const std::optional<VersionData> web = published.of(component.key);
    if (!web)
    {
        gf_logWarning(fmt::format("{} version not found", component.key));
        return;
    }
    // A stored version that cannot be read counts as 0.0.0, so the component
    // is fetched again. So is a file that is not there or does not read (a
    // disk fault, a cut copy): the service holds a good one.
    const VersionData installed(component.installed->value());
    const std::optional<std::string> fault =
        component.file == nullptr ? std::nullopt : lf_installedFileFault(component);
    if (*web <= installed && !fault)
    {
        gf_log(fmt::format("{} version up-to-date", component.key));
        return;
    }
    if (component.action == ComponentAction::download)
    {
        const std::string file = gf_pathToUtf8(*component.file);
        if (fault && *web <= installed)
        {
            gf_logWarning(fmt::format("{} does not read ({}); it is fetched again", file, *fault));
        }
        if (!gf_pathExists(g_inputPath))
        {
            fs::create_directory(g_inputPath);
        }
        if (lf_installDataFile(component))
        {
            lf_markUpdated(component, *web);
        }
        else if (fault)
        {
            // Its reader says so on the status line when it is read.
            gf_logWarning(fmt::format("{} does not read ({}) and could not be fetched again: {}", file,
                                      *fault, gf_dataFileRemedy()));
        }
        return;
    }
    BoolParameter& scan = *component.scanSetting;
    scan.current.store(true);
    gf_saveBoolSetting(scan);
    gf_showParameterCheck(scan);
    gf_repaintRect(kOptionsAreaRect);
    lf_markUpdated(component, *web);
}

// What an interrupted run left of its downloads (a kill, a power cut): the
// parts of a download and a data file not yet checked, the installer
// package and an installer unpacked but not moved into new_version. None
// of it is ever used as it is; each would only fill the disk.
void lf_removeLeftovers()
{
    std::vector<fs::path> leftovers{
        kVersionsJsonPath,          fs::path(kVersionsJsonPath) += ".part",
        kLatestVersionZipPath,      fs::path(kLatestVersionZipPath) += ".part",
        g_installNewVersionExePath, (g_newVersionPath / g_installNewVersionExePath) += ".part"};
    for (const Component& component : kComponents)
    {
        if (component.downloadName != nullptr)
        {
            fs::path fetched = g_inputPath / *component.downloadName;
            fetched += ".new";
            leftovers.push_back(fetched);
            leftovers.push_back(fs::path(fetched) += ".part");
        }
    }
    for (const fs::path& file : leftovers)
    {
        std::error_code ec;
        if (fs::remove(file, ec))
        {
            gf_log(fmt::format("{} left by an interrupted update removed", gf_pathToUtf8(file)));
        }
        else if (ec && ec != std::errc::no_such_file_or_directory)
        {
            gf_logWarning(fmt::format("{} left by an interrupted update could not be removed: {}",
                                      gf_pathToUtf8(file), ec.message()));
        }
    }
}

// The process's token says it runs elevated.
bool lf_processIsElevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    {
        return false;
    }
    TOKEN_ELEVATION elevation{};
    DWORD length = 0;
    const bool queried =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &length) != 0;
    CloseHandle(token);
    return queried && elevation.TokenIsElevated != 0;
}

// A file can be created in the folder and written to (it is gone again when
// its handle closes).
bool lf_folderIsWritable(const fs::path& folder)
{
    const std::wstring name = gf_utf8ToWide(gf_pathToUtf8(folder / ".write_test.tmp"));
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    const char byte = 0;
    DWORD written = 0;
    const bool ok = WriteFile(file, &byte, 1, &written, nullptr) != 0 && written == 1;
    CloseHandle(file);
    return ok;
}

// The folder lies in the known folder or below it. Whole path elements are
// compared, so that a sibling whose name merely begins the same (a folder
// "Program Files Tools" beside "Program Files") is not taken for it.
bool lf_isUnder(const fs::path& folder, REFKNOWNFOLDERID id)
{
    const std::optional<std::wstring> known = gf_knownFolderPath(id);
    if (!known || known->empty())
    {
        return false;
    }
    const fs::path base = gf_utf8ToPath(gf_wideToUtf8(*known)).lexically_normal();
    const fs::path relative = folder.lexically_normal().lexically_relative(base);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

std::string gf_newVersionNotice(const std::filesystem::path& programFolder)
{
    const bool protectedFolder = lf_isUnder(programFolder, FOLDERID_ProgramFiles) ||
                                 lf_isUnder(programFolder, FOLDERID_ProgramFilesX86);
    const bool writable = lf_folderIsWritable(programFolder);
    if (protectedFolder && !writable && !lf_processIsElevated())
    {
        return std::string(kAdministratorNotice);
    }
    return std::string(kNormalNotice);
}

bool gf_checkForUpdates()
{
    // What an interrupted run left goes also when no service is asked.
    lf_removeLeftovers();
    // Without an update service there is nothing to ask, and no failure to
    // report at every start: said once, plainly.
    if (gf_downloadBase().empty())
    {
        gf_log("No update check: no update service is configured");
        return true;
    }
    const CheckingShown checking;
    std::string failure;
    if (!lf_download(gf_downloadBase() + kVersionsJsonPath.string(), kVersionsJsonPath, kVersionInfoBudget,
                     &failure))
    {
        gf_logWarning(fmt::format("Downloading version info from my web site failed! No update check this "
                                  "time ({})",
                                  failure));
        return true;
    }
    std::string text;
    {
        std::ifstream in(kVersionsJsonPath, std::ios::binary);
        if (!in)
        {
            gf_logWarning(fmt::format("Cannot open {}", kVersionsJsonPath.string()));
            return true;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove(kVersionsJsonPath);
    // A damaged file says nothing about the versions: start as if the service
    // could not be reached.
    const std::optional<PublishedVersions> published = PublishedVersions::read(text);
    if (!published)
    {
        gf_logWarning(
            fmt::format("{} is not valid JSON; no update check this time", kVersionsJsonPath.string()));
        return true;
    }

    if (const std::optional<VersionData> web = published->of(kProgramKey))
    {
        gf_log(fmt::format("{} program version at web = {}", kProgramKey, lf_versionText(*web)));
        if (*web > g_version)
        {
            if (lf_offerNewVersion(*web))
            {
                return false;
            }
        }
        else
        {
            gf_log(fmt::format("{} version up-to-date", kProgramKey));
        }
    }
    else
    {
        gf_logWarning(fmt::format("{} version not found", kProgramKey));
    }

    for (const Component& component : kComponents)
    {
        lf_updateComponent(component, *published);
    }
    return true;
}

} // namespace ovr

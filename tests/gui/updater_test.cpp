// The update check against an update service on 127.0.0.1: versions.json,
// the data components (good ones, and what a wrong or slow server sends), a
// new program version in a zip built here, and the notice README.txt
// receives.
#include "../params/parameters_fixture.h"
#include "../support/file_server.h"
#include "core/download_detail.h"
#include "core/library_init.h"
#include "core/paths.h"
#include "core/secret_stream.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/zip_archive.h"
#include "gui/updater.h"
#include "gui/updater_detail.h"
#include "platform/shell/shell32.h"
#include "platform/win/test_support.h"

#include "stream_encrypt.h"

#include <future>
#include <set>

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;
namespace pt = ovr::platform_test;

// Builds a version object: for example, versionJson(12, 5, 5) gives
// {"major":12,"minor":5,"patch":5}, which publish and the cases splice into versions.json under a
// component key.
std::string versionJson(int major, int minor, int patch)
{
    return "{\"major\":" + std::to_string(major) + ",\"minor\":" + std::to_string(minor) +
           ",\"patch\":" + std::to_string(patch) + "}";
}

// A zip with the entries given, built with the program's own wrapper.
std::string zipOf(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The zip is built in the test folder, read back as bytes and removed, so only the served copy
    // exists and the folder checks see no trace of it.
    const fs::path file = folder / "built.zip";
    {
        // The inner scope ends the archive's lifetime after close(), before the file is read back.
        std::optional<ZipArchive> archive = ZipArchive::createNew(file);
        EXPECT_TRUE(archive);
        for (const auto& [name, content] : entries)
        {
            EXPECT_TRUE(archive->addData(name, std::as_bytes(std::span(content.data(), content.size()))));
        }
        EXPECT_EQ(archive->close(), 0);
    }
    std::string bytes = readFile(file);
    fs::remove(file);
    return bytes;
}

// A Windows program as far as its headers go: "MZ", the PE header's offset
// at 0x3C, "PE\0\0" there and the COFF characteristics of an executable
// image.
std::string windowsProgram(std::size_t size, std::uint16_t characteristics = 0x0022)
{
    std::string bytes(size, '\0');
    // Every byte gets a value derived from its position so the body is not uniform; the header
    // fields below then overwrite their places.
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<char>((i * 7919) % 253);
    }
    bytes.replace(0, 2, "MZ");
    // The PE header's offset is written little-endian at 0x3C and points at 0x80, where the
    // signature goes.
    bytes.replace(0x3C, 4, std::string("\x80\0\0\0", 4));
    bytes.replace(0x80, 4, std::string("PE\0\0", 4));
    // Characteristics sit 22 bytes after the PE signature (4 signature bytes plus 18 into the COFF
    // header), stored little-endian; the library case passes 0x2022, which adds the 0x2000 bit to
    // the default and is expected to be refused.
    bytes[0x80 + 22] = static_cast<char>(characteristics & 0xFF);
    bytes[0x80 + 23] = static_cast<char>(characteristics >> 8);
    return bytes;
}

// At 700000 bytes it stays below kTestInstallerCap (1048576), so the good installer passes the
// lowered cap that NewProgramVersion sets.
const std::string kInstaller = windowsProgram(700000); // more than one unzip chunk
// 1 << 20 is 1048576; the over-the-cap cases use twice this, 2097152, the two figures the expected
// log line names.
constexpr std::uintmax_t kTestInstallerCap = std::uintmax_t{1} << 20;

// These are the two texts README.txt can receive; gf_newVersionNotice picks between them.
constexpr std::string_view kNormalNotice =
    "A new version is available.\nThe installer can be executed normally (no Administrator rights required).";
constexpr std::string_view kAdminNotice = "A new version is available. Run the installer as Administrator";

// A data file as its reader needs it: the section under "root", and enough
// text for more than one chunk, so that a cut file can end on a whole chunk.
std::string dataXml(std::string_view section)
{
    return "<?xml version=\"1.0\"?>\n<!-- " + std::string(5000, 'x') + " -->\n<root><" +
           std::string(section) + "/></root>\n";
}

std::string goodDataFile(std::string_view section)
{
    return datatool::encryptText(dataXml(section));
}

std::set<std::string> filesIn(const fs::path& folder)
{
    // A missing folder gives an empty set, which the failed-install test compares against.
    std::set<std::string> names;
    if (fs::exists(folder))
    {
        for (const auto& entry : fs::directory_iterator(folder))
        {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

class Updater : public ParametersFileTest
{
  protected:
    static void SetUpTestSuite() { gf_initLibraries(); }

    void SetUp() override
    {
        // The base fixture runs first because dir() and the parameter file come from it; the
        // working folder then moves to dir(), since relative names such as versions.json and
        // latest_version.zip are checked there, and TearDown moves it back.
        ParametersFileTest::SetUp();
        oldCwd_ = fs::current_path();
        fs::current_path(dir());
        fs::create_directories(g_inputPath);
        fs::create_directories(g_outputPath);
        g_exitReason = kExitNotYetSet;
        g_restartDelay = 0;
        // Both scans were done at an earlier start.
        SCAN_LIVERIES.current = false;
        SCAN_AIRPORTS.current = false;
        // Downloads go to the local FileServer; the 1500 ms deadline ceiling keeps the trickle
        // cases short, while the connect and low-speed limits are longer than it.
        detail::gf_setDownloadBase(server.base());
        detail::gf_setDownloadLimits({.connectTimeout = 15s, .lowSpeedTime = 5s, .deadlineCeiling = 1500ms});
        gf_resetStatusLine();
        // 42 is above 32, which ShellExecute reports as success, so opening the new-version folder
        // succeeds unless a test sets another result.
        pt::setShellExecuteResult(42);
        pt::clearMessageBoxes();
    }

    void TearDown() override
    {
        // Every fake platform state is reset so that elevation, unwritable folders, known folders
        // and message boxes set by one test do not reach the next.
        detail::gf_setDownloadBase("");
        detail::gf_setDownloadLimits({});
        pt::setShellExecuteResult(std::nullopt);
        pt::clearMessageBoxes();
        pt::setElevation(pt::Elevation::System);
        pt::setUnwritableFolders({});
        pt::clearKnownFolders();
        gf_resetStatusLine();
        g_exitReason = kExitNotYetSet;
        g_restartDelay = 0;
        fs::current_path(oldCwd_);
        ParametersFileTest::TearDown();
    }

    // versions.json with the program at its own version and the members given.
    void publish(const std::string& members)
    {
        // msfs stays at 12.5.5, so the program counts as current and only the members matter; with
        // no members, the object holds msfs alone.
        server.put("/downloads/versions.json",
                   "{\"msfs\":" + versionJson(12, 5, 5) + (members.empty() ? "" : "," + members) + "}");
    }

    bool logHas(std::string_view text) const { return logText().find(text) != std::string::npos; }

    // On the status line, and once in the log as a warning.
    void expectSaidOnce(const std::string& text) const
    {
        EXPECT_EQ(gf_statusTexts().status, text);
        const std::string log = logText();
        EXPECT_NE(log.find("==> " + text), std::string::npos) << log;
        // The first and last positions being equal means the text occurs exactly once, given that
        // the line above found it.
        EXPECT_EQ(log.find(text), log.rfind(text)) << "said once";
    }

    // The requests other than for versions.json.
    std::vector<std::string> downloads() const
    {
        std::vector<std::string> paths = server.requests();
        // Every versions.json request is erased, so the result lists only component and installer
        // fetches, in request order.
        std::erase(paths, std::string("/downloads/versions.json"));
        return paths;
    }

    FileServer server;

  private:
    fs::path oldCwd_;
};

TEST_F(Updater, UpToDateDownloadsNothing)
{
    // The stored version equals the published one and the file is present and readable, so nothing
    // is fetched and the file stays byte for byte; dbase is absent from versions.json and is
    // logged as not found.
    const std::string installedAirports = goodDataFile("airports");
    writeFile(g_airportsEncPath, installedAirports);
    gf_setParameter(AIRPORTS_VERSION, "2.1.0");
    publish("\"airports\":" + versionJson(2, 1, 0));

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_TRUE(logHas("msfs program version at web = 12.5.5")) << logText();
    EXPECT_TRUE(logHas("msfs version up-to-date"));
    EXPECT_TRUE(logHas("airports version up-to-date"));
    EXPECT_TRUE(logHas("dbase version not found"));
    EXPECT_TRUE(downloads().empty());
    EXPECT_EQ(readFile(g_airportsEncPath), installedAirports);
    // versions.json is read without leaving a copy in the working folder.
    EXPECT_FALSE(fs::exists("versions.json"));
    EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);
}

TEST_F(Updater, MissingComponentFileIsDownloaded)
{
    // The stored version already equals the published one, so the missing file alone causes the
    // fetch.
    gf_setParameter(AIRPORTS_VERSION, "2.1.0");
    publish("\"airports\":" + versionJson(2, 1, 0));
    const std::string airports = goodDataFile("airports");
    server.put("/downloads/12/airports.enc", airports);

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_EQ(readFile(g_airportsEncPath), airports);
    EXPECT_TRUE(logHas("airports updated to 2.1.0")) << logText();
    EXPECT_EQ(fileValue("AIRPORTS_VERSION"), "2.1.0");
}

TEST_F(Updater, NewerComponentsAreDownloadedAndStored)
{
    writeFile(g_aigRegcodesEncPath, "old codes");
    writeFile(g_dbaseEncPath, "old dbase");
    gf_setParameter(AIG_VERSION, "1.0.0");
    gf_setParameter(DBASE_VERSION, "3.4.5");
    // 1.0.0 to 1.0.1 and 3.4.5 to 3.5.0 are both newer, so each file is fetched and replaced, and
    // its new version is written to the parameter file.
    publish("\"aig\":" + versionJson(1, 0, 1) + ",\"dbase\":" + versionJson(3, 5, 0));
    const std::string codes = goodDataFile("aig");
    const std::string dbase = goodDataFile("dbase");
    server.put("/downloads/12/AIG-regcodes.enc", codes);
    server.put("/downloads/12/dbase.enc", dbase);

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_EQ(readFile(g_aigRegcodesEncPath), codes);
    EXPECT_EQ(readFile(g_dbaseEncPath), dbase);
    // Only the final names remain in the input folder, with no .new or .part files.
    EXPECT_EQ(filesIn(g_inputPath), (std::set<std::string>{"AIG-regcodes.enc", "dbase.enc"}));
    EXPECT_EQ(fileValue("AIG_VERSION"), "1.0.1");
    EXPECT_EQ(fileValue("DBASE_VERSION"), "3.5.0");
    EXPECT_EQ(downloads(),
              (std::vector<std::string>{"/downloads/12/AIG-regcodes.enc", "/downloads/12/dbase.enc"}));
}

TEST_F(Updater, FailedComponentDownloadKeepsTheInstalledFileAndVersion)
{
    // The explicit length of 19 keeps the embedded NUL and the bytes after it, so the byte
    // comparison covers binary content.
    const std::string old("old dbase \0\x01\xff bytes", 19);
    writeFile(g_dbaseEncPath, old);
    gf_setParameter(DBASE_VERSION, "3.4.5");
    publish("\"dbase\":" + versionJson(3, 5, 0)); // the file itself is a 404

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_EQ(readFile(g_dbaseEncPath), old);
    // Both the in-memory value and the stored one keep 3.4.5.
    EXPECT_EQ(DBASE_VERSION.value(), "3.4.5");
    EXPECT_EQ(fileValue("DBASE_VERSION"), "3.4.5");
    EXPECT_EQ(filesIn(g_inputPath), (std::set<std::string>{"dbase.enc"}));
    EXPECT_FALSE(logHas("dbase updated to"));
}

// These are the ways an installed data file is made unreadable while its stored version stays
// current.
enum class Damage
{
    bitFlipped, // one bit of a cipher chunk turned
    cut,        // whole chunks, but not the FINAL one
    plainText,  // not encrypted at all
};

struct DamagedCase
{
    const char* name;
    const char* key;
    StringParameter* setting;
    const fs::path* file;
    const char* section;
    Damage damage;
};

const DamagedCase kDamagedCases[] = {
    {"airports_bit_flipped", "airports", &AIRPORTS_VERSION, &g_airportsEncName, "airports",
     Damage::bitFlipped},
    {"dbase_cut", "dbase", &DBASE_VERSION, &g_dbaseEncName, "dbase", Damage::cut},
    {"aig_plain_text", "aig", &AIG_VERSION, &g_aigRegcodesEncName, "aig", Damage::plainText},
};

class DamagedDataFile : public Updater, public ::testing::WithParamInterface<DamagedCase>
{
  protected:
    fs::path installed() const { return g_inputPath / *GetParam().file; }

    void damageInstalledFile()
    {
        const DamagedCase& c = GetParam();
        std::string bytes = goodDataFile(c.section);
        switch (c.damage)
        {
        case Damage::bitFlipped:
            // Offset 100 past the header falls inside the first cipher chunk, because the plain
            // text is longer than one chunk.
            bytes[secret_stream::kHeaderBytes + 100] ^= 0x10;
            break;
        case Damage::cut:
            bytes.resize(secret_stream::kHeaderBytes + secret_stream::kCipherChunkBytes);
            break;
        case Damage::plainText:
            bytes = dataXml(c.section);
            break;
        }
        writeFile(installed(), bytes);
        // The stored version equals the published 2.1.0, so only the unreadable file can cause a
        // fetch.
        gf_setParameter(*c.setting, "2.1.0");
        publish("\"" + std::string(c.key) + "\":" + versionJson(2, 1, 0));
    }
};

// An installed data file of the current version that does not read (a
// disk fault, a cut copy) is fetched again like a missing one.
TEST_P(DamagedDataFile, IsFetchedAgain)
{
    const DamagedCase& c = GetParam();
    damageInstalledFile();
    const std::string good = goodDataFile(c.section);
    server.put("/downloads/12/" + c.file->string(), good);

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_EQ(readFile(installed()), good);
    EXPECT_TRUE(
        logHas("==> " + installed().string() + " does not read (it does not decrypt); it is fetched again"))
        << logText();
    EXPECT_TRUE(logHas(std::string(c.key) + " updated to 2.1.0"));
    EXPECT_EQ(filesIn(g_inputPath), (std::set<std::string>{c.file->string()}));
}

// When the fetch fails too, the log says which file and what to do (its
// reader says it on the status line).
TEST_P(DamagedDataFile, ThatCannotBeFetchedIsSaidWithWhatToDo)
{
    // Nothing is served for the file, so the fetch gets a 404, and the check still returns true
    // with no exit reason set.
    damageInstalledFile();

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_TRUE(
        logHas("==> " + installed().string() +
               " does not read (it does not decrypt) and could not be fetched again: Vora fetches it again "
               "at its next start when its update service can be reached; else install Vora again"))
        << logText();
    EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataFile, ::testing::ValuesIn(kDamagedCases), caseName);

// Whatever an interrupted update left (a kill in the middle of a download
// or of unpacking the installer) is removed at the next start.
TEST_F(Updater, LeftoversOfAnInterruptedUpdateAreRemoved)
{
    fs::create_directories(g_newVersionPath);
    // These are the files a cut run can leave: the zip and its .part, the unpacked installer,
    // versions.json.part, and .new or .new.part copies beside the data files; += appends .part to
    // the installer's name inside new_version rather than adding a path element.
    const std::vector<fs::path> leftovers{
        "latest_version.zip",
        "latest_version.zip.part",
        g_installNewVersionExePath,
        "versions.json.part",
        g_inputPath / "airports.enc.new.part",
        g_inputPath / "dbase.enc.new",
        g_inputPath / "AIG-regcodes.enc.new.part",
        (g_newVersionPath / g_installNewVersionExePath) += ".part",
    };
    for (const fs::path& file : leftovers)
    {
        writeFile(file, "cut");
    }
    // A finished data file with no published version must survive the cleanup.
    writeFile(g_dbaseEncPath, "installed");

    EXPECT_TRUE(gf_checkForUpdates());

    for (const fs::path& file : leftovers)
    {
        EXPECT_FALSE(fs::exists(file)) << file;
        EXPECT_TRUE(logHas(file.string() + " left by an interrupted update removed")) << logText();
    }
    EXPECT_EQ(readFile(g_dbaseEncPath), "installed");
}

enum class Served
{
    htmlPage,  // a captive portal's login page
    truncated, // whole chunks, but not the FINAL one
    wrongKey,
    notXml,
    noSection, // XML without the part the reader needs
    trickle,   // the right file, two bytes at a time
};

struct WrongData
{
    const char* name;
    const char* key;
    StringParameter* setting;
    const char* file;
    const char* section;
    Served served;
    const char* logLine;
};

// logLine is the part of the log that names the reason; several cases share "(it does not
// decrypt)".
const WrongData kWrongData[] = {
    {"dbase_html_page", "dbase", &DBASE_VERSION, "dbase.enc", "dbase", Served::htmlPage,
     "The dbase.enc from the update service is not used (it does not decrypt); the installed one is kept"},
    {"dbase_truncated", "dbase", &DBASE_VERSION, "dbase.enc", "dbase", Served::truncated,
     "(it does not decrypt)"},
    {"dbase_wrong_key", "dbase", &DBASE_VERSION, "dbase.enc", "dbase", Served::wrongKey,
     "(it does not decrypt)"},
    {"dbase_not_xml", "dbase", &DBASE_VERSION, "dbase.enc", "dbase", Served::notXml, "(its text is no XML: "},
    {"dbase_trickle", "dbase", &DBASE_VERSION, "dbase.enc", "dbase", Served::trickle, "Timeout was reached"},
    {"airports_html_page", "airports", &AIRPORTS_VERSION, "airports.enc", "airports", Served::htmlPage,
     "The airports.enc from the update service is not used (it does not decrypt)"},
    {"airports_no_section", "airports", &AIRPORTS_VERSION, "airports.enc", "airports", Served::noSection,
     "(it holds no airports section)"},
    {"aig_truncated", "aig", &AIG_VERSION, "AIG-regcodes.enc", "aig", Served::truncated,
     "The AIG-regcodes.enc from the update service is not used (it does not decrypt)"},
    {"aig_trickle", "aig", &AIG_VERSION, "AIG-regcodes.enc", "aig", Served::trickle, "Timeout was reached"},
};

class WrongDataFile : public Updater, public ::testing::WithParamInterface<WrongData>
{
};

// Whatever the service sends in place of a data file, the installed file
// stays byte for byte and its version is not stored, the start goes on
// within the deadline, and the next start fetches the good file.
TEST_P(WrongDataFile, KeepsTheInstalledFileUntilAGoodOneArrives)
{
    const WrongData& c = GetParam();
    const fs::path installed = g_inputPath / c.file;
    const std::string path = std::string("/downloads/12/") + c.file;
    // Two extra bytes make the installed file differ from the good one, so the byte check after
    // the second start proves it was replaced.
    const std::string old = goodDataFile(c.section) + std::string("\0\xff", 2);
    writeFile(installed, old);
    gf_setParameter(*c.setting, "3.4.5");
    publish("\"" + std::string(c.key) + "\":" + versionJson(3, 5, 0));
    const std::string good = goodDataFile(c.section);
    switch (c.served)
    {
    case Served::htmlPage:
        server.put(path,
                   "<html><head><title>Sign in to the hotel network</title></head><body></body></html>");
        break;
    case Served::truncated:
        server.put(path, good.substr(0, secret_stream::kHeaderBytes + secret_stream::kCipherChunkBytes));
        break;
    case Served::wrongKey:
    {
        // Encrypting with a different key gives a file of the right form that does not decrypt
        // with the reader's key.
        std::array<unsigned char, kDataKeyBytes> otherKey{};
        otherKey.fill(7);
        server.put(path, datatool::encryptText(dataXml(c.section), otherKey));
        break;
    }
    case Served::notXml:
        server.put(path, datatool::encryptText("dbase 3.5.0, no markup"));
        break;
    case Served::noSection:
        server.put(path, datatool::encryptText(dataXml("something_else")));
        break;
    case Served::trickle:
        // The good file, longer than 5000 bytes, arrives two bytes at a time with 100 ms between
        // pieces, so it cannot finish before the deadline and the download times out.
        server.putTrickle(path, good, 100ms);
        break;
    }

    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(gf_checkForUpdates());
    // Ten seconds bounds the whole check, so a download that ignored the deadline fails the test
    // instead of hanging it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

    EXPECT_EQ(readFile(installed), old);
    EXPECT_EQ(c.setting->value(), "3.4.5");
    EXPECT_EQ(fileValue(c.setting->name), "3.4.5");
    EXPECT_FALSE(logHas(std::string(c.key) + " updated to"));
    EXPECT_TRUE(logHas(c.logLine)) << logText();
    // No partial or .new copy is left beside the installed file.
    EXPECT_EQ(filesIn(g_inputPath), (std::set<std::string>{c.file}));
    EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);

    // The next start.
    server.put(path, good);
    EXPECT_TRUE(gf_checkForUpdates());
    EXPECT_EQ(readFile(installed), good);
    EXPECT_EQ(fileValue(c.setting->name), "3.5.0");
    EXPECT_TRUE(logHas(std::string(c.key) + " updated to 3.5.0"));
    EXPECT_EQ(filesIn(g_inputPath), (std::set<std::string>{c.file}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongDataFile, ::testing::ValuesIn(kWrongData), caseName);

// A service that trickles versions.json holds the start only up to the
// deadline; meanwhile the status line says what the program waits for.
TEST_F(Updater, ATricklingServiceHoldsTheStartOnlyUntilTheDeadline)
{
    writeFile(g_dbaseEncPath, "old dbase");
    // versions.json itself trickles with 200 ms between pieces, so only the deadline ends the
    // check.
    server.putTrickle("/downloads/versions.json", "{\"msfs\":" + versionJson(12, 5, 5) + "}", 200ms);

    const auto started = std::chrono::steady_clock::now();
    // The check runs on another thread so this one can poll the status line every 10 ms while it
    // waits.
    auto check = std::async(std::launch::async, [] { return gf_checkForUpdates(); });
    bool shown = false;
    while (check.wait_for(10ms) != std::future_status::ready)
    {
        shown = shown || gf_statusTexts().status == "Checking for updates";
    }
    EXPECT_TRUE(check.get());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

    EXPECT_TRUE(shown);
    // The status text is cleared once the check ends, and the failed download leaves neither
    // versions.json nor its .part file.
    EXPECT_EQ(gf_statusTexts().status, "");
    EXPECT_TRUE(logHas("Timeout was reached")) << logText();
    EXPECT_TRUE(logHas("Downloading version info from my web site failed!"));
    EXPECT_FALSE(fs::exists("versions.json"));
    EXPECT_FALSE(fs::exists("versions.json.part"));
    EXPECT_EQ(readFile(g_dbaseEncPath), "old dbase");
}

// versions.json is a few hundred bytes: anything far larger is no version
// information and is not read.
TEST_F(Updater, AnOversizedVersionInfoIsRefused)
{
    // 200000 blanks push the body past the 65536-byte limit the log names, although it is still
    // valid JSON.
    server.put("/downloads/versions.json",
               "{\"msfs\":" + versionJson(12, 5, 5) + std::string(200000, ' ') + "}");

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_TRUE(logHas("larger than 65536 bytes")) << logText();
    EXPECT_TRUE(logHas("Downloading version info from my web site failed!"));
    EXPECT_FALSE(logHas("msfs program version at web"));
    EXPECT_FALSE(fs::exists("versions.json"));
}

// One liveries case: the stored LIV_SCAN_VERSION text, the published numbers, and whether they
// count as newer.
struct ScanCase
{
    const char* name;
    const char* stored;
    int major, minor, patch;
    bool newer;
};

// Numbers, not texts, are compared; a stored version that cannot be read
// counts as 0.0.0.
const ScanCase kScanCases[] = {
    {"patch_10_after_9", "12.5.9", 12, 5, 10, true},
    {"minor_10_after_9", "12.9.9", 12, 10, 0, true},
    {"equal", "4.0.1", 4, 0, 1, false},
    {"older", "12.5.10", 12, 5, 9, false},
    {"nothing_stored", "", 0, 0, 1, true},
    {"garbage_stored", "four", 1, 0, 0, true},
};

class ScanComponent : public Updater, public ::testing::WithParamInterface<ScanCase>
{
};

TEST_P(ScanComponent, NewerLiveriesSwitchTheScanOn)
{
    const ScanCase& c = GetParam();
    // LiveriesScanned.xml exists, so only the comparison decides: 12.5.10 beats 12.5.9 although
    // "10" sorts before "9" as text, and "" or "four" read as 0.0.0, which is below 0.0.1 and
    // 1.0.0.
    writeFile(g_liveriesScannedXmlPath, "<scanned/>");
    gf_setParameter(LIV_SCAN_VERSION, c.stored);
    publish("\"liveries\":" + versionJson(c.major, c.minor, c.patch));

    EXPECT_TRUE(gf_checkForUpdates());

    const std::string web =
        std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.patch);
    EXPECT_EQ(SCAN_LIVERIES.current.load(), c.newer);
    EXPECT_EQ(fileValue("SCAN_LIVERIES"), c.newer ? "true" : "<none>");
    EXPECT_EQ(LIV_SCAN_VERSION.value(), c.newer ? web : std::string(c.stored));
    EXPECT_EQ(logHas("liveries updated to " + web), c.newer) << logText();
    EXPECT_EQ(logHas("liveries version up-to-date"), !c.newer);
    const std::vector<std::string> keys = shown();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "SCAN_LIVERIES"), c.newer ? 1 : 0);
    // Liveries are a scan, not a file: a newer version switches the scan on and fetches nothing.
    EXPECT_TRUE(downloads().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanComponent, ::testing::ValuesIn(kScanCases), caseName);

TEST_F(Updater, MissingScanFileAndNewerAddonsAskForBothScans)
{
    // Liveries stay at the published 1.0.0, yet LiveriesScanned.xml is missing, so that scan is
    // asked for anyway; addons go from 1.0.0 to 1.1.0, which switches SCAN_AIRPORTS on.
    gf_setParameter(LIV_SCAN_VERSION, "1.0.0");
    gf_setParameter(ADDONS_SCAN_VERSION, "1.0.0");
    publish("\"liveries\":" + versionJson(1, 0, 0) + ",\"addons\":" + versionJson(1, 1, 0));

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_TRUE(SCAN_LIVERIES.current.load()); // LiveriesScanned.xml is missing
    EXPECT_TRUE(SCAN_AIRPORTS.current.load());
    EXPECT_EQ(fileValue("ADDONS_SCAN_VERSION"), "1.1.0");
    EXPECT_TRUE(logHas("liveries updated to 1.0.0"));
    EXPECT_TRUE(logHas("addons updated to 1.1.0"));
}

struct UnreadableInfo
{
    const char* name;
    const char* body; // nullptr: no versions.json on the service
};

// There are three ways versions.json can be unusable: not served at all, cut-off JSON, and an
// empty body.
const UnreadableInfo kUnreadable[] = {
    {"not_served", nullptr},
    {"not_json", "{\"msfs\": {\"major\": 13,"},
    {"empty", ""},
};

class UnreadableVersions : public Updater, public ::testing::WithParamInterface<UnreadableInfo>
{
};

TEST_P(UnreadableVersions, StartUpGoesOnWithTheInstalledData)
{
    writeFile(g_dbaseEncPath, "old dbase");
    // A nullptr body leaves the path unserved, so the request gets a 404.
    if (GetParam().body != nullptr)
    {
        server.put("/downloads/versions.json", GetParam().body);
    }

    EXPECT_TRUE(gf_checkForUpdates());

    // Any line with the "==> " marker counts as the warning, and the scan flag that SetUp set to
    // false stays off.
    EXPECT_NE(logText().find("==> "), std::string::npos) << logText(); // a warning
    EXPECT_TRUE(downloads().empty());
    EXPECT_FALSE(fs::exists("versions.json"));
    EXPECT_EQ(readFile(g_dbaseEncPath), "old dbase");
    EXPECT_FALSE(SCAN_LIVERIES.current.load());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableVersions, ::testing::ValuesIn(kUnreadable), caseName);

// No service configured is no failure: one plain line, no warning, no try.
TEST_F(Updater, WithoutTheServiceStartUpGoesOnAndSaysSoPlainly)
{
    detail::gf_setDownloadBase("");

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_TRUE(logHas("\nNo update check: no update service is configured\n")) << logText();
    EXPECT_FALSE(logHas("==> ")) << logText();
    EXPECT_FALSE(logHas("Download error")) << logText();
    // No request at all reaches the local server.
    EXPECT_TRUE(server.requests().empty());
}

// A service that cannot be reached is one warning with the reason, not the
// download's error and the check's failure one after the other.
TEST_F(Updater, AServiceThatCannotBeReachedIsSaidOnce)
{
    // Nothing answers on port 1 of the loopback address here, and the expected line quotes the
    // resulting connect error.
    detail::gf_setDownloadBase("http://127.0.0.1:1/downloads/");

    EXPECT_TRUE(gf_checkForUpdates());

    const std::string log = logText();
    // "Download error" appears exactly once, because the warning carries the download's reason in
    // parentheses instead of logging a second line.
    EXPECT_EQ(log.find("Download error"), log.rfind("Download error")) << log;
    EXPECT_TRUE(logHas(
        "\n==> Downloading version info from my web site failed! No update check this time "
        "(Download error: 'Couldn't connect to server' for http://127.0.0.1:1/downloads/versions.json)\n"))
        << log;
}

// msfs given as a string and airports with a non-number major both read as 0.0.0, which is not
// newer, so nothing is fetched; the airports file is present and readable.
TEST_F(Updater, ComponentWithoutNumbersCountsAsZero)
{
    writeFile(g_airportsEncPath, goodDataFile("airports"));
    server.put("/downloads/versions.json", "{\"msfs\":\"twelve\",\"airports\":{\"major\":\"x\"}}");

    EXPECT_TRUE(gf_checkForUpdates());

    EXPECT_TRUE(logHas("msfs version up-to-date")) << logText();
    EXPECT_TRUE(logHas("airports version up-to-date"));
    EXPECT_TRUE(downloads().empty());
}

// Publishes program 12.5.10, newer than the 12.5.5 that publish() uses for the program itself, and
// airports 9.0.0, whose file is never served; its request shows whether the start went on to the
// components.
class NewProgramVersion : public Updater
{
  protected:
    void SetUp() override
    {
        Updater::SetUp();
        server.put("/downloads/versions.json",
                   "{\"msfs\":" + versionJson(12, 5, 10) + ",\"airports\":" + versionJson(9, 0, 0) + "}");
        server.put("/downloads/docs/ReleaseNotes.pdf", "%PDF notes");
        // The installer counts as runnable whatever the host, and the byte cap is lowered so the
        // over-the-cap zips need only 2 MiB.
        detail::g_installerRuns.store(true);
        detail::g_installerByteCap.store(kTestInstallerCap);
    }

    void TearDown() override
    {
        detail::g_installerRuns.store(installerRuns_);
        detail::g_installerByteCap.store(detail::kInstallerByteCap);
        Updater::TearDown();
    }

    void serveZip(std::string bytes)
    {
        server.put("/downloads/release/Vora/latest_version.zip", std::move(bytes));
    }

  private:
    // This is read when the fixture is constructed, before SetUp changes the value, so TearDown
    // can restore the process-wide setting.
    bool installerRuns_ = detail::g_installerRuns.load();
};

// Where the installer cannot run, a new version is announced once and the
// start goes on with the data components, instead of stopping every start.
TEST_F(NewProgramVersion, IsAnnouncedWhereTheInstallerCannotRun)
{
    // With the installer unable to run, the zip is never requested; airports.enc is the only
    // download.
    detail::g_installerRuns.store(false);
    serveZip(zipOf(dir(), {{"install_new_version.exe", kInstaller}}));

    EXPECT_TRUE(gf_checkForUpdates());

    expectSaidOnce(
        "Version 12.5.10 is available via the Halvaro website; its installer cannot run on this system");
    EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);
    EXPECT_EQ(downloads(), (std::vector<std::string>{"/downloads/12/airports.enc"}));
    EXPECT_FALSE(fs::exists(g_newVersionPath));
    EXPECT_TRUE(pt::shellExecuteCalls().empty());
}

TEST_F(NewProgramVersion, IsUnpackedIntoNewVersionAndStopsTheProgram)
{
    fs::create_directories(g_newVersionPath);
    // A stale file in new_version must be gone afterwards: the folder ends up holding exactly the
    // installer, the release notes and README.txt.
    writeFile(g_newVersionPath / "stale.txt", "from an earlier version");
    serveZip(zipOf(dir(), {{"install_new_version.exe", kInstaller}}));

    // A return of false tells the caller to stop: the exit reason is kExitNewVersion with no
    // restart delay, and one shell call opens new_version.
    EXPECT_FALSE(gf_checkForUpdates());

    const fs::path folder = g_newVersionPath;
    EXPECT_EQ(filesIn(folder),
              (std::set<std::string>{"install_new_version.exe", "ReleaseNotes.pdf", "README.txt"}));
    EXPECT_EQ(readFile(folder / "install_new_version.exe"), kInstaller);
    EXPECT_EQ(readFile(folder / "ReleaseNotes.pdf"), "%PDF notes");
    EXPECT_EQ(readFile(folder / "README.txt"), kNormalNotice);
    EXPECT_FALSE(fs::exists("install_new_version.exe"));
    EXPECT_FALSE(fs::exists("latest_version.zip"));
    EXPECT_EQ(g_exitReason.load(), kExitNewVersion);
    EXPECT_EQ(g_restartDelay.load(), 0);
    EXPECT_TRUE(logHas("msfs program version at web = 12.5.10")) << logText();
    EXPECT_FALSE(logHas("airports")); // the components wait for the new version
    const auto calls = pt::shellExecuteCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(fs::path(calls[0].file), fs::path("new_version"));
    EXPECT_TRUE(pt::messageBoxes().empty());
}

TEST_F(NewProgramVersion, TakesTheInstallerOutOfAFolderAndLeavesOtherEntries)
{
    // The entries sit inside a folder of the zip; only the installer is taken, and its readme
    // appears neither in the working folder nor in new_version.
    serveZip(
        zipOf(dir(), {{"Vora/", ""}, {"Vora/install_new_version.exe", kInstaller}, {"Vora/readme.md", "x"}}));

    EXPECT_FALSE(gf_checkForUpdates());

    EXPECT_EQ(readFile(g_newVersionPath / "install_new_version.exe"), kInstaller);
    EXPECT_FALSE(fs::exists("readme.md"));
    EXPECT_FALSE(fs::exists(g_newVersionPath / "readme.md"));
}

TEST_F(NewProgramVersion, ReadmeAsksForAdministratorUnderAProtectedFolder)
{
    // The working folder is the program folder: under Program Files, not
    // writable for the write test, the process not elevated.
    pt::setKnownFolder(FOLDERID_ProgramFiles, dir());
    pt::setUnwritableFolders({dir()});
    pt::setElevation(pt::Elevation::NotElevated);
    serveZip(zipOf(dir(), {{"install_new_version.exe", kInstaller}}));

    EXPECT_FALSE(gf_checkForUpdates());

    // Program Files is the working folder, unwritable and not elevated, so README.txt gets the
    // administrator notice and the log repeats it.
    EXPECT_EQ(readFile(g_newVersionPath / "README.txt"), kAdminNotice);
    EXPECT_TRUE(logHas(kAdminNotice));
}

TEST_F(NewProgramVersion, ShellFailureIsShownAndTheProgramStillStops)
{
    pt::setShellExecuteResult(2);                        // SE_ERR_FNF
    serveZip(zipOf(dir(), {{"setup.bin", kInstaller}})); // the only file, whatever its name

    EXPECT_FALSE(gf_checkForUpdates());

    // The shell failure is shown in one exclamation box and logged, and the program still stops
    // with kExitNewVersion.
    const auto boxes = pt::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not open File Explorer at new version");
    EXPECT_EQ(boxes[0].caption, "Vora");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_TRUE(
        logHas("Opening file explorer at the new version failed? Try manually via the Halvaro website."));
    EXPECT_EQ(g_exitReason.load(), kExitNewVersion);
}

// A zip whose entry fails its checksum: one byte of the stored data altered.
std::string corruptedZip(const fs::path& folder)
{
    std::string bytes = zipOf(folder, {{"install_new_version.exe", kInstaller}});
    // The entry's data starts after the 30-byte fixed local header and the entry name, with no
    // extra field expected; byte 200 of it is altered so the entry's checksum fails on unzipping.
    const std::size_t dataStart = 30 + std::string_view("install_new_version.exe").size();
    bytes[dataStart + 200] = static_cast<char>(bytes[dataStart + 200] ^ 0x5a);
    return bytes;
}

// A zip whose entry states a size far below what it unpacks to: its sizes
// (local header and central directory) patched.
std::string lyingZip(const fs::path& folder, const std::string& content, std::uint32_t stated)
{
    std::string bytes = zipOf(folder, {{"install_new_version.exe", content}});
    // The stated size is copied in host byte order, which on little-endian Windows matches the
    // zip's little-endian size fields.
    const std::string size(reinterpret_cast<const char*>(&stated), 4);
    // Offset 22 of the local header and offset 24 of the central directory entry both hold the
    // uncompressed size, so the stated 1000 passes the size check while the data unpacks to 2 MiB.
    bytes.replace(22, 4, size); // local file header
    const std::size_t central = bytes.find(std::string("PK\x01\x02", 4));
    EXPECT_NE(central, std::string::npos);
    bytes.replace(central + 24, 4, size);
    return bytes;
}

enum class Archive
{
    none,
    notAZip,
    twoFiles,
    corrupted,
    textFile,     // a 4-byte text as the only entry
    library,      // a DLL, not a program
    overTheCap,   // states more than the cap
    lyingOverCap, // states less, unpacks to more than the cap
};

struct BadInstall
{
    const char* name;
    Archive archive;
    const char* logLine;
};

// Each failure comes with the log text that names it; 2097152 and 1048576 are twice the test cap
// and the cap itself.
const BadInstall kBadInstalls[] = {
    {"download_fails", Archive::none, "Downloading program installer file version 12.5.10 failed"},
    {"not_a_zip", Archive::notAZip, "Could not open latest_version.zip"},
    {"several_files", Archive::twoFiles, "latest_version.zip holds no single installer"},
    {"corrupted_entry", Archive::corrupted, "Unzipping error code: "},
    {"text_file", Archive::textFile,
     "==> install_new_version.exe in latest_version.zip is no Windows program; it is not offered as the new "
     "version"},
    {"library", Archive::library, "is no Windows program"},
    {"entry_over_the_cap", Archive::overTheCap,
     "==> install_new_version.exe in latest_version.zip would unpack to 2097152 bytes, more than the 1048576 "
     "an "
     "installer may take; not unzipped"},
    {"entry_larger_than_stated", Archive::lyingOverCap, "==> Unzipping error code: "},
};

class FailedInstall : public NewProgramVersion, public ::testing::WithParamInterface<BadInstall>
{
};

// A failed installer is said once and the start goes on: an error that
// stopped it would stop every start while the version stays published.
TEST_P(FailedInstall, IsSaidOnceAndTheStartGoesOnWithoutAnyInstaller)
{
    // An installer left by an earlier attempt must not pass for the new one.
    writeFile("install_new_version.exe", "old installer");
    fs::create_directories(g_newVersionPath);
    // A copy in new_version as well: both copies must be gone after a failed attempt.
    writeFile(g_newVersionPath / "install_new_version.exe", "old installer");
    // Archive::none serves nothing, so the zip download gets a 404.
    switch (GetParam().archive)
    {
    case Archive::notAZip:
        serveZip("PK\x03\x04 this is no archive");
        break;
    case Archive::twoFiles:
        serveZip(zipOf(dir(), {{"a.exe", kInstaller}, {"b.exe", kInstaller}}));
        break;
    case Archive::corrupted:
        serveZip(corruptedZip(dir()));
        break;
    case Archive::textFile:
        serveZip(zipOf(dir(), {{"install_new_version.exe", "MZ?!"}}));
        break;
    case Archive::library:
        serveZip(zipOf(dir(), {{"install_new_version.exe", windowsProgram(5000, 0x2022)}}));
        break;
    case Archive::overTheCap:
        // This entry states its true size of twice the cap, so it is refused before unzipping.
        serveZip(zipOf(dir(), {{"install_new_version.exe", windowsProgram(2 * kTestInstallerCap)}}));
        break;
    case Archive::lyingOverCap:
        // This entry states 1000 bytes while unpacking to twice the cap, so only the unzip itself
        // can stop it.
        serveZip(lyingZip(dir(), windowsProgram(2 * kTestInstallerCap), 1000));
        break;
    case Archive::none:
        break;
    }

    EXPECT_TRUE(gf_checkForUpdates());

    // The same notice appears whatever went wrong; the specific reason is in the log line checked
    // below.
    expectSaidOnce(
        "The downloading/unzipping of the new version failed? Try manually via the Halvaro website");
    const std::vector<std::string> asked = downloads();
    // The airports file is still fetched exactly once, which proves the start went on to the
    // components.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "/downloads/12/airports.enc"), 1);

    EXPECT_FALSE(fs::exists("install_new_version.exe"));
    EXPECT_FALSE(fs::exists(g_newVersionPath / "install_new_version.exe"));
    EXPECT_FALSE(fs::exists("latest_version.zip"));
    EXPECT_FALSE(fs::exists("latest_version.zip.part"));
    EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);
    EXPECT_FALSE(logHas("unzipped to")) << logText();
    EXPECT_TRUE(logHas(GetParam().logLine)) << logText();
    EXPECT_TRUE(logHas("install_new_version.exe does not exists?"));
    EXPECT_TRUE(filesIn(g_newVersionPath).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedInstall, ::testing::ValuesIn(kBadInstalls), caseName);

struct NoticeCase
{
    const char* name;
    const char* folder; // under the test folder
    bool unwritable;
    pt::Elevation elevation;
    std::string_view notice;
};

// Only a folder under a protected known folder that the write test cannot write, with the process
// not elevated or its elevation unknown, gets the administrator notice; "Program Files Tools"
// merely shares the name's start and is not inside one.
const NoticeCase kNoticeCases[] = {
    {"protected_unwritable_not_elevated", "Program Files/Vora", true, pt::Elevation::NotElevated,
     kAdminNotice},
    {"protected_unwritable_query_fails", "Program Files/Vora", true, pt::Elevation::QueryFails, kAdminNotice},
    {"protected_x86_unwritable", "Program Files (x86)/Vora", true, pt::Elevation::NotElevated, kAdminNotice},
    {"protected_unwritable_elevated", "Program Files/Vora", true, pt::Elevation::Elevated, kNormalNotice},
    {"protected_writable", "Program Files/Vora", false, pt::Elevation::NotElevated, kNormalNotice},
    {"elsewhere_unwritable", "Games/Vora", true, pt::Elevation::NotElevated, kNormalNotice},
    {"sibling_with_same_start", "Program Files Tools/Vora", true, pt::Elevation::NotElevated, kNormalNotice},
};

class Notice : public Updater, public ::testing::WithParamInterface<NoticeCase>
{
};

TEST_P(Notice, TellsWhetherTheInstallerNeedsAdministratorRights)
{
    const NoticeCase& c = GetParam();
    // Both protected folders are placed inside the test folder so the cases can create folders
    // under them and mark them unwritable.
    pt::setKnownFolder(FOLDERID_ProgramFiles, dir() / "Program Files");
    pt::setKnownFolder(FOLDERID_ProgramFilesX86, dir() / "Program Files (x86)");
    const fs::path folder = dir() / c.folder;
    fs::create_directories(folder);
    if (c.unwritable)
    {
        pt::setUnwritableFolders({folder});
    }
    pt::setElevation(c.elevation);

    EXPECT_EQ(gf_newVersionNotice(folder), c.notice);
    // The writability probe must remove its file, whatever it found.
    EXPECT_FALSE(fs::exists(folder / ".write_test.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Notice, ::testing::ValuesIn(kNoticeCases), caseName);

} // namespace
} // namespace ovr::test

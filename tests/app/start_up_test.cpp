// The start-up thread's steps: the command-line switch, the packages path,
// the service's interval between sessions, the wait for the first traffic,
// and a close that comes before the session started.
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "../params/parameters_fixture.h"
#include "app/program_entry.h"
#include "app/start_up.h"
#include "app/start_up_detail.h"
#include "app_fixture.h"
#include "core/parameters.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "gui/app_window.h"
#include "platform/simconnect/library_status.h"
#include "service/service_address_detail.h"
#include "service/traffic_reader.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

// Arguments of the command line and the expected result: nullopt when no production switch is
// present, otherwise the value of the last one.
struct SwitchCase
{
    std::string name;
    std::vector<std::wstring_view> arguments;
    std::optional<bool> production;
};

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProductionSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

// The switch may start with "--" or "/", in any letter case, and must match the whole word
// ("--productions" counts as none); arguments in between, such as "x", are skipped.
TEST_P(ProductionSwitch, TheLastSwitchWinsWhateverItsCase)
{
    EXPECT_EQ(detail::productionSwitch(GetParam().arguments), GetParam().production);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProductionSwitch,
    ::testing::Values(SwitchCase{"None", {}, std::nullopt}, SwitchCase{"Other", {L"--verbose"}, std::nullopt},
                      SwitchCase{"Dashes", {L"--production"}, true},
                      SwitchCase{"Slash", {L"/production"}, true},
                      SwitchCase{"UpperCase", {L"--PRODUCTION"}, true},
                      SwitchCase{"MixedCase", {L"/ProDuction"}, true},
                      SwitchCase{"Off", {L"--no-production"}, false},
                      SwitchCase{"OnThenOff", {L"--production", L"x", L"/no-production"}, false},
                      SwitchCase{"OffThenOn", {L"/No-Production", L"--production"}, true},
                      SwitchCase{"NotAPrefix", {L"--productions"}, std::nullopt}),
    caseName);

// A path and what trimCommunity should make of it.
struct PathCase
{
    std::string name;
    std::string path;
    std::string trimmed;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommunityTrim : public ::testing::TestWithParam<PathCase>
{
};

// Only a final "Community" that follows a "\" or "/" is removed, once: "Twice" loses just the last
// one, "D:\MyCommunity" and a bare "Community" have no separator before the word and stay as they
// are, and "" stays empty.
TEST_P(CommunityTrim, OnlyATrailingCommunityFolderGoes)
{
    EXPECT_EQ(detail::trimCommunity(GetParam().path), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CommunityTrim,
    ::testing::Values(PathCase{"Windows", R"(D:\MSFS\Community)", R"(D:\MSFS)"},
                      PathCase{"Slash", "/opt/msfs/Community", "/opt/msfs"},
                      PathCase{"Middle", R"(D:\Community\Packages)", R"(D:\Community\Packages)"},
                      PathCase{"Twice", R"(D:\Community\Community)", R"(D:\Community)"},
                      PathCase{"NoSeparator", R"(D:\MyCommunity)", R"(D:\MyCommunity)"},
                      PathCase{"TooShort", "Community", "Community"}, PathCase{"Empty", "", ""}),
    caseName);

// The hold is nullopt when holdForService must not wait, otherwise the number of seconds it logs
// and waits.
struct HoldCase
{
    std::string name;
    std::int64_t secondsSinceLastSession;
    std::optional<std::int64_t> hold;
};

void PrintTo(const HoldCase& c, std::ostream* out)
{
    *out << c.name;
}

class ServiceInterval : public AppTest, public ::testing::WithParamInterface<HoldCase>
{
};

// The last session is stamped the given number of seconds ago; the hold is 2 minus the seconds
// that have passed: 1 second ago gives 1, just now gives 2, a stamp 30 seconds in the future is
// capped at 2, and 2 or more seconds gives no hold.
TEST_P(ServiceInterval, HoldsUntilTwoSecondsHavePassed)
{
    const HoldCase& c = GetParam();
    // The subtraction is done in 64 bits and only then narrowed to the stored 32-bit value.
    LAST_EPOCH_TIME.current.store(
        static_cast<std::int32_t>(static_cast<std::int64_t>(std::time(nullptr)) - c.secondsSinceLastSession));
    const auto before = clock.now();
    detail::holdForService();
    const std::string line = c.hold ? "Holding for " + std::to_string(*c.hold) +
                                          " seconds... (RT API cannot be revisited within 2 seconds)"
                                    : "";
    if (c.hold)
    {
        EXPECT_TRUE(logHas(line));
        // At least the hold's seconds must pass on the fixture's clock.
        EXPECT_GE(clock.now() - before, std::chrono::seconds(*c.hold));
    }
    else
    {
        // Without a hold the clock does not move and the status line is left empty.
        EXPECT_EQ(clock.now(), before);
        EXPECT_TRUE(gf_statusTexts().status.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Elapsed, ServiceInterval,
                         ::testing::Values(HoldCase{"LongAgo", 3600, std::nullopt},
                                           HoldCase{"TwoSeconds", 2, std::nullopt},
                                           HoldCase{"OneSecond", 1, 1}, HoldCase{"JustNow", 0, 2},
                                           HoldCase{"InTheFuture", -30, 2}),
                         caseName);

// Traffic never arrives, so after 10 seconds of the fixture's clock the wait gives up with a
// reader error and a restart delay of 15 seconds.
TEST_F(AppTest, NoTrafficWithinTenSecondsIsAReaderErrorWithARestartAfterFifteen)
{
    g_trafficReader.receiving.store(false);
    const auto before = clock.now();
    detail::awaitFirstTraffic();
    EXPECT_TRUE(logHas("TrafficReader receiving timed out after 10 seconds?"));
    EXPECT_GE(clock.now() - before, 10s);
    EXPECT_EQ(g_exitReason.load(), kExitReaderError);
    EXPECT_EQ(g_restartDelay.load(), 15);
}

TEST_F(AppTest, TrafficThatArrivesEndsTheWaitWithoutAStop)
{
    clock.onSleep = [this]
    {
        // Traffic starts at the 30th sleep; the wait must end there, so the test expects exactly
        // 30 sleeps and no stop.
        if (clock.sleeps() == 30)
        {
            g_trafficReader.receiving.store(true);
        }
    };
    detail::awaitFirstTraffic();
    EXPECT_EQ(g_stop.load(), 0);
    EXPECT_EQ(clock.sleeps(), 30);
    // Cleared again so no later test starts with traffic already arriving.
    g_trafficReader.receiving.store(false);
}

// No working folder is prepared, so the start fails with error 41 and then waits; the hook's user
// close on the first sleep ends that wait.
TEST_F(AppTest, AStartOutsideTheProgramsFolderIsASystemErrorShownToTheUser)
{
    // No docs folder here. The start-up then waits for the user to close.
    clock.onSleep = [] { gf_requestUserClose(); };
    lf_startUpVora();
    EXPECT_TRUE(logHas("Error 41: Vora must be run from the Vora folder!"));
    EXPECT_TRUE(logHas("Exiting: SYSTEM ERROR"));
    EXPECT_EQ(postedMessages(), std::vector<UINT>{kSaveAndQuitMessage});
}

TEST_F(AppTest, ACloseDuringTheHoldEndsTheRunWithoutASession)
{
    // A prepared folder lets the start reach the service hold.
    prepareWorkingFolder();
    // A last session stamped in the future holds for the whole interval, so
    // the logged hold does not depend on how long the start-up took to get here.
    std::string parameters = readFile(parametersFile());
    // The stamp an hour ahead is inserted before the closing tag of the parameters element, which
    // gives the full 2-second hold.
    parameters.insert(parameters.find("</parameters>"), "<parameter name=\"LAST_EPOCH_TIME:\" value=\"" +
                                                            std::to_string(std::time(nullptr) + 3600) + "\" />");
    writeFile(parametersFile(), parameters);
    // The close comes as soon as the status line shows the hold.
    clock.onSleep = []
    {
        if (gf_statusTexts().status.starts_with("Holding for"))
        {
            g_closeClicked.store(1);
            gf_requestUserClose();
        }
    };
    lf_startUpVora();
    EXPECT_TRUE(logHas("Holding for 2 seconds... (RT API cannot be revisited within 2 seconds)"));
    EXPECT_TRUE(logHas("Exiting: USER CLOSED SIM"));
    // Ended during the hold, the run never starts the link thread, never waits for the simulator,
    // and writes neither of the two input files.
    EXPECT_FALSE(g_simClientThread.joinable());
    for (const std::string& line : logLines())
    {
        EXPECT_EQ(line.find("Waiting for MSFS"), std::string::npos) << line;
    }
    EXPECT_EQ(postedMessages(), std::vector<UINT>{kSaveAndQuitMessage});
    EXPECT_FALSE(std::filesystem::exists(dir() / "input" / "dbase.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir() / "input" / "airports.xml"));
}

// What a new user has not given yet is named on one start, not one piece a
// start: each piece in the log with what to do, all of them in the one error
// of the status line, and the start ends as for the missing folder alone.
struct MissingCase
{
    // Whether the install path is present in the settings file.
    std::string name;
    // Whether a licence is given.
    bool installPath;
    // Whether the library status is left at its default or set to missing.
    bool licence;
    bool library;
    // Log lines that must each appear exactly once.
    std::string error; // the status line's error, "" for a start that goes on
    std::vector<std::string> warnings;
};

void PrintTo(const MissingCase& c, std::ostream* out)
{
    *out << c.name;
}

class MissingPieces : public AppTest, public ::testing::WithParamInterface<MissingCase>
{
  protected:
    void TearDown() override
    {
        // The library status is set back to its default so later tests do not see it as missing.
        sim::detail::setLibraryStatus({});
        AppTest::TearDown();
    }
};

const std::string kNoPath =
    "No install path detected. Type the full path to your Community folder above, then press Enter";
const std::string kNoLicence = "No RealTraffic licence is set: set VORA_RT_LICENSE or write the licence into "
                               "/nowhere/license.txt and start Vora again";
const std::string kNoDll = "SimConnect.dll is missing from the program's folder";
const std::string kNoDllLogged = "==> SimConnect.dll is missing from the program's folder C:\\Vora: copy it "
                                 "there from the simulator's SDK";

TEST_P(MissingPieces, AreNamedTogetherOnOneStart)
{
    const MissingCase& c = GetParam();
    prepareWorkingFolder();
    if (!c.installPath)
    {
        // A settings file without any parameter has no install path.
        writeFile(parametersFile(), "<?xml version=\"1.0\"?>\n<root><parameters /></root>\n");
    }
    if (!c.licence)
    {
        // An empty licence and a licence file that does not exist leave no licence.
        detail::setRtLicence("");
        detail::setRtLicenceFile("/nowhere/license.txt");
    }
    if (!c.library)
    {
        sim::detail::setLibraryStatus({sim::LibraryState::missing, L"C:\\Vora", 126, ""});
    }
    bool stoppedByTheError = false;
    clock.onSleep = [&]
    {
        // The start stops and waits for the user to close; a start that goes
        // on is ended at its first wait.
        stoppedByTheError = stoppedByTheError || !gf_statusTexts().error.empty();
        gf_requestUserClose();
    };
    lf_startUpVora();
    if (c.error.empty())
    {
        EXPECT_FALSE(logHas("Exiting: SYSTEM ERROR"));
        EXPECT_FALSE(stoppedByTheError);
    }
    else
    {
        // One error carries all the pieces: its number belongs to the first piece present (150 for
        // the install path, 400 for the licence), and the pieces are joined with ". ".
        EXPECT_EQ(logCount("Error " + c.error), 1U);
        EXPECT_TRUE(logHas("Exiting: SYSTEM ERROR"));
    }
    for (const std::string& warning : c.warnings)
    {
        EXPECT_EQ(logCount(warning), 1U) << warning;
    }
}

// Only the missing library, on its own, lets the start go on with no error; the program then waits
// for it.
INSTANTIATE_TEST_SUITE_P(
    Pieces, MissingPieces,
    ::testing::Values(MissingCase{"InstallPath", false, true, true, "150: " + kNoPath, {"==> " + kNoPath}},
                      MissingCase{"Licence", true, false, true, "400: " + kNoLicence, {"==> " + kNoLicence}},
                      MissingCase{"All",
                                  false,
                                  false,
                                  false,
                                  "150: " + kNoPath + ". " + kNoLicence + ". " + kNoDll,
                                  {"==> " + kNoPath, "==> " + kNoLicence, kNoDllLogged}},
                      MissingCase{"LicenceAndLibrary",
                                  true,
                                  false,
                                  false,
                                  "400: " + kNoLicence + ". " + kNoDll,
                                  {"==> " + kNoLicence, kNoDllLogged}},
                      // SimConnect.dll alone: the program waits for it (the link says why).
                      MissingCase{"LibraryOnly", true, true, false, "", {}}),
    caseName);

} // namespace
} // namespace ovr::test

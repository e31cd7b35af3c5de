// How a session ends: restart or end by exit reason, the countdown, the wait
// for the user after a system error, the notice of a new flight, and the
// state after the reset for a restart.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../params/parameters_fixture.h"
#include "airports/apf_reader.h"
#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "app/main_loop.h"
#include "app/start_up.h"
#include "app/start_up_detail.h"
#include "app_fixture.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/parameters_file_detail.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "gui/app_window.h"
#include "gui/window_state.h"
#include "liveries/livery_matching.h"
#include "platform/win/test_support.h"
#include "service/service_panel.h"
#include "service/traffic_reader.h"
#include "simlink/sim_client.h"
#include "simlink/user_aircraft.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

// One row per exit reason: the reason and delay handed to gf_requestStop, whether closing down
// restarts, whether both scan settings must read false afterwards (true otherwise), and the log
// lines a countdown must leave.
struct EndCase
{
    std::string name;
    std::int32_t reason;
    // Seconds of restart countdown; a restart with 0 here logs no countdown lines at all, as the
    // RestartWithoutDelay row shows.
    std::int32_t delay;
    bool restarts;
    bool scansTurnedOff;
    // Each line must appear in the log; when the list is empty, the test checks instead that
    // neither the finish line nor the 48-dash separator appears.
    std::vector<std::string> countdownLines;
};

// gtest calls this to print a parameter in failure messages, so only the case's name shows and not
// the raw struct.
void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

// AppTest supplies the fixture state; the parameter adds one EndCase per instantiated test.
class ClosingDownByReason : public AppTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(ClosingDownByReason, RestartsOrEndsAsTheReasonSays)
{
    const EndCase& c = GetParam();
    // The stop must be requested first, since lf_closingDown reads the reason and delay that this
    // call records.
    gf_requestStop(c.reason, c.delay);

    lf_closingDown();

    EXPECT_TRUE(logHas("Exiting: " + std::string(gf_exitReasonText(c.reason))));
    // Exactly one message is posted: the start-up message for a restart, the save-and-quit message
    // otherwise.
    EXPECT_EQ(postedMessages(), std::vector<UINT>{c.restarts ? kStartUpMessage : kSaveAndQuitMessage});
    // The first session counts as done only when a restart follows; a closing down that ends the
    // program leaves this at 0.
    EXPECT_EQ(g_firstSessionDone.load(), c.restarts ? 1 : 0);
    EXPECT_EQ(SCAN_LIVERIES.current.load(), !c.scansTurnedOff);
    EXPECT_EQ(SCAN_AIRPORTS.current.load(), !c.scansTurnedOff);
    EXPECT_EQ(logHas("Prepare for a restart ..."), c.restarts);
    for (const std::string& line : c.countdownLines)
    {
        EXPECT_TRUE(logHas(line)) << line;
    }
    // A case without a countdown must leave no trace of one, even when it restarts, as
    // RestartWithoutDelay does with delay 0.
    if (c.countdownLines.empty())
    {
        EXPECT_FALSE(logHas("Restart countdown finished"));
        EXPECT_FALSE(logHas(std::string(48, '-')));
    }
    // A restart clears the stop it acted on: the reason goes back to kExitNotYetSet and g_stop to
    // 0, so the next session does not begin already stopped.
    if (c.restarts)
    {
        EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);
        EXPECT_EQ(g_stop.load(), 0);
    }
}

// Only the 3-second countdown is also checked for its 48-dash separator; the 9- and 15-second ones
// are checked for their first and last lines.
const std::vector<std::string> kCountdown3{"Restarting after 3 seconds", std::string(48, '-'),
                                           "Restart countdown finished"};
const std::vector<std::string> kCountdown9{"Restarting after 9 seconds", "Restart countdown finished"};
const std::vector<std::string> kCountdown15{"Restarting after 15 seconds", "Restart countdown finished"};

// Reasons that restart are NewSettings (scans stay on), SimConnectError and ReaderError (scans
// turned off); the last three rows end the program; caseName names each test after EndCase::name.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ClosingDownByReason,
    ::testing::Values(EndCase{"NewSettings", kExitNewSettings, 3, true, false, kCountdown3},
                      EndCase{"SimConnectError", kExitSimConnectError, 9, true, true, kCountdown9},
                      EndCase{"ReaderError", kExitReaderError, 15, true, true, kCountdown15},
                      EndCase{"RestartWithoutDelay", kExitReaderError, 0, true, true, {}},
                      EndCase{"SimWasClosed", kExitSimWasClosed, 0, false, false, {}},
                      EndCase{"UserClosedSim", kExitUserClosedSim, 0, false, false, {}},
                      EndCase{"NewVersion", kExitNewVersion, 0, false, false, {}}),
    caseName);

// The status line changes each second: with delay 3 the three sleeps see 3, 2 and then "1 second"
// in the singular, while only the first of these reaches the log.
TEST_F(AppTest, ACountdownShowsEverySecondWithoutLoggingIt)
{
    std::vector<std::string> shown;
    // The hook runs at each sleep of the fixture's clock and records what the status line shows at
    // that moment.
    clock.onSleep = [&] { shown.push_back(gf_statusTexts().status); };
    g_restartDelay.store(3);
    lf_restartCountdown();
    EXPECT_EQ(shown, (std::vector<std::string>{"Restarting after 3 seconds", "Restarting after 2 seconds",
                                               "Restarting after 1 second"}));
    EXPECT_FALSE(logHas("Restarting after 2 seconds"));
}

// One livery is remembered under id 4711 and one entry is put in the unmatched set; afterwards the
// remembered map must be empty and the unmatched list's header must be in the log.
TEST_F(AppTest, ClosingDownForgetsTheRememberedLiveriesAndLogsTheUnmatched)
{
    gf_rememberLivery(4711, "B744 KLM");
    g_noMatch.insert("KLM     B744     PH-BFA");
    gf_requestStop(kExitSimWasClosed, 0);
    lf_closingDown();
    lf_clearNoMatchSet();
    EXPECT_TRUE(g_rememberedLiveries.empty());
    EXPECT_TRUE(logHas("No match found for:"));
}

// A new flight does not restart: closing down shows its notice, waits at least ten seconds on the
// fixture's clock, never starts the restart countdown, and posts save-and-quit.
TEST_F(AppTest, ANewFlightEndsWithItsNoticeAfterTenSeconds)
{
    gf_requestStop(kExitNewFlight, kDelayNewFlight);
    const auto before = clock.now();
    lf_closingDown();
    EXPECT_TRUE(logHas("New flight detected, Vora will close, please restart manually ..."));
    EXPECT_GE(clock.now() - before, 10s);
    EXPECT_FALSE(logHas("Restarting after 45 seconds"));
    EXPECT_EQ(postedMessages(), std::vector<UINT>{kSaveAndQuitMessage});
}

// Runs the closing down on a thread of its own, as the start-up thread does.
class WaitingClosingDown : public AppTest
{
  protected:
    // The thread must be joined through finish() before the fixture ends, since destroying a
    // joinable std::thread calls std::terminate.
    void start()
    {
        thread_ = std::thread([] { lf_closingDown(); });
    }
    void finish() { thread_.join(); }
    // Gives the waiting thread real time to show that it waits.
    static void letItWait() { std::this_thread::sleep_for(50ms); }

  private:
    std::thread thread_;
};

// With reason system error and no delay, closing down posts nothing until gf_requestUserClose
// releases it; only then are "User closed Vora" and save-and-quit expected.
TEST_F(WaitingClosingDown, ASystemErrorWaitsUntilTheUserClosesTheWindow)
{
    gf_requestStop(kExitSystemError, 0);
    start();
    letItWait();
    // After the 50 ms of real time, an empty message list shows the thread is still waiting.
    EXPECT_TRUE(postedMessages().empty());
    gf_requestUserClose();
    finish();
    EXPECT_TRUE(logHas("User closed Vora"));
    EXPECT_EQ(postedMessages(), std::vector<UINT>{kSaveAndQuitMessage});
}

TEST_F(WaitingClosingDown, ASystemErrorReplacedByAnotherStopFollowsTheNewReason)
{
    // The start-up's handler of a user error writes the reason without the
    // stop flag, so a later failure elsewhere can still set its own.
    g_exitReason.store(kExitSystemError);
    // The reason is already set, but g_stop is not, so the waiting thread has not yet been given a
    // reason that ends its wait.
    start();
    letItWait();
    // The request succeeds because no stop flag was set before; the waiting thread then takes the
    // reader error and restarts instead of waiting for the user.
    EXPECT_TRUE(gf_requestStop(kExitReaderError, 0));
    finish();
    EXPECT_FALSE(logHas("User closed Vora"));
    EXPECT_EQ(postedMessages(), std::vector<UINT>{kStartUpMessage});
}

// At the countdown's second sleep the user closes: the restart is dropped, so save-and-quit is
// posted, the first session stays not done and the finish line never appears.
TEST_F(AppTest, TheUsersCloseDuringTheCountdownEndsTheProgram)
{
    gf_requestStop(kExitReaderError, kDelayReaderError);
    clock.onSleep = [this]
    {
        if (clock.sleeps() == 2)
        {
            // The close is given both as a clicked flag and as a user close request, as the
            // start-up tests also do.
            g_closeClicked.store(1);
            gf_requestUserClose();
        }
    };
    lf_closingDown();
    EXPECT_EQ(postedMessages(), std::vector<UINT>{kSaveAndQuitMessage});
    EXPECT_EQ(g_firstSessionDone.load(), 0);
    EXPECT_FALSE(logHas("Restart countdown finished"));
}

// With LAST_EPOCH_TIME at 0, closing down after a reader error must neither log out nor note a
// session end, yet still restart.
TEST_F(AppTest, ClosingDownWithoutALoginNeitherWaitsForReadersNorLogsOut)
{
    LAST_EPOCH_TIME.current.store(0);
    gf_requestStop(kExitReaderError, 0);
    lf_closingDown();
    // A logout, whatever its outcome, logs a line about it and notes the
    // session's end.
    for (const std::string& line : logLines())
    {
        // No log line may contain this fragment, so no logout line of any outcome was written.
        EXPECT_EQ(line.find("eauthenticat"), std::string::npos) << line;
    }
    // The epoch staying 0 shows that no session end was noted.
    EXPECT_EQ(LAST_EPOCH_TIME.current.load(), 0);
    EXPECT_EQ(postedMessages(), std::vector<UINT>{kStartUpMessage});
}

// Both settings are cleared in memory and in the settings file; the file is checked for
// DESTINATION with an empty value.
TEST_F(AppTest, ClosingDownClearsTheDestinationAndTheBlockedCallsign)
{
    gf_setParameter(DESTINATION, "EDDF");
    gf_setParameter(BLOCK_CALLSIGN, "DLH123");
    gf_requestUserClose();
    lf_closingDown();
    EXPECT_EQ(DESTINATION.value(), "");
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "");
    const std::string file = readFile(parametersFile());
    EXPECT_NE(file.find(R"(name="DESTINATION" value="")"), std::string::npos) << file;
}

// The settings that closing down changes reach the file in one write: the
// file may hold megabytes of keys of other versions, each write all of them.
TEST_F(AppTest, ClosingDownWritesTheSettingsFileOnce)
{
    gf_setParameter(DESTINATION, "EDDF");
    gf_setParameter(BLOCK_CALLSIGN, "DLH123");
    SIM_TIME.current.store(true);
    KEEP_SIM_TIME_PAR.current.store(false);
    TIME_SHIFT_HOURS.current.store(3);
    gf_saveParameter(TIME_SHIFT_HOURS);
    // The save just above also wrote the file, so the record of flushed files is emptied here to
    // count only what closing down writes.
    platform_test::clearFlushedFiles();
    gf_requestUserClose();

    lf_closingDown();

    const std::vector<fs::path> flushed = platform_test::flushedFiles();
    // The settings file is written through a ".tmp" sibling (operator+= appends to the name
    // without a separator); exactly one flush of it means one write.
    EXPECT_EQ(std::count(flushed.begin(), flushed.end(), fs::path(parametersFile()) += ".tmp"), 1);
    const std::string file = readFile(parametersFile());
    // All four changes arrive in that single write: destination and callsign cleared, SIM_TIME
    // false because KEEP_SIM_TIME_PAR is off, and TIME_SHIFT_HOURS back from 3 to 0.
    for (const char* written : {R"(name="DESTINATION" value="")", R"(name="BLOCK_CALLSIGN" value="")",
                                R"(name="SIM_TIME" value="false")", R"(name="TIME_SHIFT_HOURS" value="0")"})
    {
        EXPECT_NE(file.find(written), std::string::npos) << written << "\n" << file;
    }
}

// A start that failed before the settings were read holds defaults: closing
// down must not write them over the user's file.
TEST_F(AppTest, ClosingDownBeforeTheSettingsWereReadWritesNoSetting)
{
    // Marks the settings as never read, as after a start that failed early.
    detail::setParametersRead(false);
    const std::string file = R"(<?xml version="1.0"?><root><parameters>)"
                             R"(<parameter name="SIM_TIME" value="true"/>)"
                             R"(<parameter name="TIME_SHIFT_HOURS" value="3"/>)"
                             R"(<parameter name="DESTINATION" value="EDDF"/>)"
                             R"(<parameter name="SCAN_LIVERIES" value="true"/>)"
                             R"(</parameters></root>)";
    {
        // Binary mode writes the text byte for byte, so the later comparison with the string is
        // exact.
        std::ofstream out(parametersFile(), std::ios::binary);
        out << file;
    }
    // Both a user close and a reader-error stop must leave the file untouched; resetLifecycleState
    // clears the first round's stop before the second round.
    for (bool userClose : {true, false})
    {
        resetLifecycleState();
        if (userClose)
            gf_requestUserClose();
        else
            gf_requestStop(kExitReaderError, 0);
        lf_closingDown();
        EXPECT_EQ(readFile(parametersFile()), file) << userClose;
    }
}

std::atomic<bool> g_hungReaderMayEnd{false};

// Polls every 10 ms and ignores any stop request, so the thread cannot end until the test releases
// it after closing down.
void lf_hangUntilReleased()
{
    while (!g_hungReaderMayEnd.load())
        std::this_thread::sleep_for(10ms);
}

// A session thread that could not be joined still runs on the session's
// state: the session is not restarted on it, the program ends instead. The
// wait for each is bounded.
TEST_F(AppTest, AThreadThatDidNotEndIsNeverReusedByARestart)
{
    for (const bool simClient : {false, true})
    {
        SCOPED_TRACE(simClient ? "SimClient" : "TrafficReader");
        resetLifecycleState();
        // The bound is 200 ms, which the log reports as "within 0 seconds".
        detail::setThreadEndTimeout(200ms);
        g_hungReaderMayEnd.store(false);
        if (simClient)
        {
            g_simClientEnded.store(false);
            // The hanging function takes no stop token, so the stop request of the std::jthread
            // has no effect on it.
            g_simClientThread = std::jthread(lf_hangUntilReleased);
        }
        else
        {
            g_trafficReader.ended.store(false);
            g_trafficReaderThread = std::thread(lf_hangUntilReleased);
        }
        gf_requestStop(kExitReaderError, 0);
        lf_closingDown();
        // Released only after closing down returned, so the thread stayed hung for the whole
        // bounded wait.
        g_hungReaderMayEnd.store(true);
        EXPECT_TRUE(logHas(simClient ? "==> SimClient did not end within 0 seconds"
                                     : "==> TrafficReader did not end within 0 seconds"));
        EXPECT_TRUE(logHas("A thread of the session did not end, Vora ends instead of restarting"));
        // The last posted message must be save-and-quit, not the start-up message that a reader
        // error would otherwise bring.
        EXPECT_EQ(postedMessages().back(), kSaveAndQuitMessage);
        std::this_thread::sleep_for(50ms); // the thread ends before the test does
    }
    g_simClientEnded.store(true);
}

// The park airport is left only once the simulator link has ended: what
// the leave removes is never sent (the simulator drops the objects with the
// connection), and what was learned there is still saved.
TEST_F(AppTest, ClosingDownLeavesTheParkAirportAfterTheSimulatorLinkEnded)
{
    {
        // The park airport is changed under its mutex.
        const std::scoped_lock lock(g_parkAirportsMutex);
        g_parkAirport.icao = IcaoCode{"EDDF"};
    }
    // One stand with one option gives the park airport something learned, so closing down has a
    // file to save.
    Stand stand;
    stand.name = "A1";
    stand.numericId = 1;
    stand.latitude = 50.03;
    stand.longitude = 8.57;
    StandOption option;
    option.registration = "D-AIZB";
    option.id = 1;
    option.day = 1;
    option.hours = 3;
    stand.options.push_back(option);
    g_stands.push_back(stand);
    g_learnedApfPath = std::filesystem::path("airports") / "learned" / "stock" / "EDDF.xml";
    g_learnedOverride.store(1);
    g_simClientEnded.store(false);
    g_simClientThread = std::jthread(
        [](std::stop_token stop)
        {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            gf_log("test: the simulator link ends");
            g_simClientEnded.store(true);
        });

    gf_requestUserClose();
    lf_closingDown();

    // The airport is left, the learned file exists, and the log shows the link ending before the
    // file was saved.
    EXPECT_TRUE(g_parkAirport.icao.empty());
    EXPECT_TRUE(std::filesystem::exists(g_learnedApfPath));
    const std::vector<std::string> lines = logLines();
    const auto linkEnded = std::ranges::find(lines, "test: the simulator link ends");
    const auto saved = std::ranges::find_if(
        lines, [](const std::string& l) { return l.find("EDDF.xml' saved with") != std::string::npos; });
    ASSERT_NE(linkEnded, lines.end());
    ASSERT_NE(saved, lines.end());
    EXPECT_LT(linkEnded, saved);
    // The path is cleared so no later test saves to it.
    g_learnedApfPath.clear();
}

// Every session flag is set away from its starting value, so each expectation below shows that the
// reset restored it.
TEST_F(AppTest, TheResetBeforeARestartPutsTheSessionBackToItsStart)
{
    gf_requestStop(kExitReaderError, kDelayReaderError);
    g_userClosed.store(1);
    g_tick.store(1234);
    g_flightPaused.store(1);
    g_rtProfessional.store(1);
    g_staticParkingArmed.store(1);
    g_blockListChanged.store(1);
    g_followChanged.store(1);
    g_userDataArrived.store(1);
    // This flag works the other way round: it starts at 1 and the reset sets it back to 1.
    g_notYetConnected.store(0);
    g_simRunning.store(1);
    g_simConnectError.store(1);
    g_userPos.latitude = 50.0;
    g_trafficIndicator.store(kIndicatorReceiving);
    g_qnhShown.store(1021);
    g_trafficReader.guid = "session";
    gf_setErrorStatus("broken");

    lf_resetForRestart();

    EXPECT_EQ(g_stop.load(), 0);
    EXPECT_EQ(g_userClosed.load(), 0);
    EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);
    // Once reset, the reason reads as "NOT YET SET".
    EXPECT_EQ(gf_exitReasonText(g_exitReason.load()), "NOT YET SET");
    EXPECT_EQ(g_tick.load(), 0);
    EXPECT_EQ(g_flightPaused.load(), 0);
    EXPECT_EQ(g_rtProfessional.load(), 0);
    EXPECT_EQ(g_staticParkingArmed.load(), 0);
    EXPECT_EQ(g_blockListChanged.load(), 0);
    EXPECT_EQ(g_followChanged.load(), 0);
    EXPECT_EQ(g_userDataArrived.load(), 0);
    EXPECT_EQ(g_notYetConnected.load(), 1);
    EXPECT_EQ(g_simRunning.load(), 0);
    EXPECT_EQ(g_simConnectError.load(), 0);
    EXPECT_EQ(g_userPos.latitude, 0.0);
    EXPECT_EQ(g_trafficIndicator.load(), kIndicatorStopped);
    EXPECT_EQ(g_qnhShown.load(), 0);
    EXPECT_TRUE(g_trafficReader.guid.empty());
    EXPECT_TRUE(gf_statusTexts().error.empty());
}

// The close comes between the countdown's last look and the reset: the
// session that starts must end at once, not run on with the close forgotten.
TEST_F(AppTest, ACloseThatCameDuringTheResetHoldsForTheNewSession)
{
    gf_requestStop(kExitReaderError, kDelayReaderError);
    g_closeClicked.store(1);
    gf_requestUserClose();

    lf_resetForRestart();

    EXPECT_TRUE(gf_stopRequested());
    EXPECT_EQ(g_userClosed.load(), 1);
    EXPECT_EQ(g_exitReason.load(), kExitUserClosedSim);
}

TEST_F(AppTest, TheTimeShiftIsResetUnlessItIsKept)
{
    const struct
    {
        bool keep;
        bool simTime;
        bool simTimeAfter;
        std::int32_t hoursAfter;
    } cases[] = {
        {false, true, false, 0}, // not kept: the simulator time and the shift go
        {true, true, true, 0},   // kept: the simulator time stays, the shift goes
        {true, false, false, 5}, // kept without simulator time: nothing changes
    };
    // Each round starts from resetLifecycleState with a shift of 5 hours; the shift is cleared
    // only when simulator time was on, and simulator time is kept only if KEEP_SIM_TIME_PAR says
    // so.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.keep << c.simTime);
        resetLifecycleState();
        KEEP_SIM_TIME_PAR.current.store(c.keep);
        TIME_SHIFT_HOURS.current.store(5);
        SIM_TIME.current.store(c.simTime);
        gf_requestUserClose();
        lf_closingDown();
        EXPECT_EQ(SIM_TIME.current.load(), c.simTimeAfter);
        EXPECT_EQ(TIME_SHIFT_HOURS.current.load(), c.hoursAfter);
    }
}

} // namespace
} // namespace ovr::test

// The SimClient thread's connection: registration, waiting for the
// simulator, the simulator's name, and the ends of a connection.
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "link_fixture.h"
#include "platform/simconnect/library_status.h"
#include "platform/simconnect/world_records.h"
#include "simconnect/sim_link_definitions.h"
#include "simlink/sim_client.h"
#include "simlink/sim_panel_fields.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

// Tests the client thread's connection against a world that records every call. LinkTest provides
// the world: startWorld runs a scenario, and calls(name) returns the recorded SimConnect calls
// with their arguments as JSON. logCount, gf_statusTexts and the g_ globals show what the program
// logged, displayed and decided. Each test starts the world, then a ClientThread, and waits with
// waitUntil because that thread runs on its own. IdName pairs an event id with its name so that
// call lists compare with one ==.
struct IdName
{
    DWORD id;
    std::string name;
    bool operator==(const IdName&) const = default;
};

// at() throws if a call lacks event_id or name, which fails the test rather than yielding a
// half-filled pair.
std::vector<IdName> idNames(const std::vector<sim::CallRecord>& calls)
{
    std::vector<IdName> out;
    for (const sim::CallRecord& c : calls)
    {
        out.push_back({c.args.at("event_id").get<DWORD>(), c.args.at("name").get<std::string>()});
    }
    return out;
}

class Registration : public LinkTest
{
};

TEST_F(Registration, RegistersEveryIdentifierInOrder)
{
    startWorld();
    connect();

    // FlightLoaded (205) is subscribed before Frame (204), so the order follows the calls, not the
    // ids.
    EXPECT_EQ(idNames(calls("SimConnect_SubscribeToSystemEvent")),
              (std::vector<IdName>{{201, "Sim"},
                                   {202, "ObjectAdded"},
                                   {203, "ObjectRemoved"},
                                   {205, "FlightLoaded"},
                                   {204, "Frame"}}));

    const std::vector<sim::CallRecord> fields = calls("SimConnect_AddToDataDefinition");
    // One AddToDataDefinition call for each table entry, checked in table order so that a moved
    // field fails here.
    ASSERT_EQ(fields.size(), sim::test::kLinkFields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        const sim::test::FieldSpec& want = sim::test::kLinkFields[i];
        // Names the field in any failure raised during this iteration.
        SCOPED_TRACE(want.name);
        EXPECT_EQ(fields[i].args.at("define_id"), want.define);
        EXPECT_EQ(fields[i].args.at("name"), want.name);
        // A field with null units must be recorded with JSON null as its units argument.
        EXPECT_EQ(fields[i].args.at("units"),
                  want.units != nullptr ? nlohmann::json(want.units) : nlohmann::json(nullptr));
        EXPECT_EQ(fields[i].args.at("type"), want.type);
    }

    std::vector<IdName> mapped;
    for (const sim::test::ClientEventSpec& event : sim::test::kLinkClientEvents)
    {
        mapped.push_back({event.id, event.name});
    }
    EXPECT_EQ(idNames(calls("SimConnect_MapClientEventToSimEvent")), mapped);

    std::vector<DWORD> grouped;
    for (const sim::CallRecord& c : calls("SimConnect_AddClientEventToNotificationGroup"))
    {
        // Every grouped event goes to group 301 and is maskable.
        EXPECT_EQ(c.args.at("group_id"), 301);
        EXPECT_EQ(c.args.at("maskable"), true);
        grouped.push_back(c.args.at("event_id").get<DWORD>());
    }
    EXPECT_EQ(grouped, (std::vector<DWORD>(sim::test::kLinkGroupedEvents.begin(),
                                           sim::test::kLinkGroupedEvents.end())));

    const std::vector<sim::CallRecord> priority = calls("SimConnect_SetNotificationGroupPriority");
    ASSERT_EQ(priority.size(), 1U);
    // Exactly one priority call for the group, with exactly these two arguments.
    EXPECT_EQ(priority[0].args, (nlohmann::json{{"group_id", 301}, {"priority", 1}}));

    // The kinds follow each other in blocks, in this order.
    std::vector<std::string> blocks;
    // Collapses each run of one function into a single entry. For example, Subscribe, Subscribe,
    // RequestSystemState, AddToDataDefinition gives three blocks. Open and CallDispatch are
    // skipped because dispatches interleave with the rest. A kind that shows up twice in the
    // result would mean registration returned to it after another kind.
    for (const sim::CallRecord& c : calls())
    {
        if (c.fn != "SimConnect_Open" && c.fn != "SimConnect_CallDispatch" &&
            (blocks.empty() || blocks.back() != c.fn))
        {
            blocks.push_back(c.fn);
        }
    }
    EXPECT_EQ(blocks,
              (std::vector<std::string>{"SimConnect_SubscribeToSystemEvent", "SimConnect_RequestSystemState",
                                        "SimConnect_AddToDataDefinition",
                                        "SimConnect_MapClientEventToSimEvent",
                                        "SimConnect_AddClientEventToNotificationGroup",
                                        "SimConnect_SetNotificationGroupPriority"}));

    // The stand-in accepted every registration.
    for (const sim::MessageRecord& m : world().messages())
    {
        // An exception sent to this client would mean a registration was refused; the record's
        // fields are printed to show which one.
        EXPECT_FALSE(m.client == "Vora" && m.id == SIMCONNECT_RECV_ID_EXCEPTION) << m.fields.dump();
    }
}

TEST_F(Registration, EachSessionRegistersAgainOnItsOwnConnection)
{
    startWorld();
    // Each ClientThread ends with its iteration, so the second session opens a new connection and
    // must register everything again.
    for (int session = 0; session < 2; ++session)
    {
        ClientThread client;
        ASSERT_TRUE(waitUntil(
            [&]
            {
                // Waits until the session's last registration call, the priority, has been
                // recorded.
                return calls("SimConnect_SetNotificationGroupPriority").size() ==
                       static_cast<std::size_t>(session + 1);
            }));
    }
    // 2 sessions × 5 subscriptions = 10. Likewise 66 is 2 × 33 data-definition calls, and two
    // closes show that each session closed its own connection.
    EXPECT_EQ(calls("SimConnect_SubscribeToSystemEvent").size(), 10U);
    EXPECT_EQ(calls("SimConnect_AddToDataDefinition").size(), 66U);
    EXPECT_EQ(calls("SimConnect_Close").size(), 2U);
}

class Waiting : public LinkTest
{
  protected:
    // Counts opens with a negative result, which happen while the simulator is absent.
    std::size_t failedOpens() const
    {
        std::size_t n = 0;
        for (const sim::CallRecord& c : calls("SimConnect_Open"))
        {
            n += c.result < 0 ? 1 : 0;
        }
        return n;
    }
};

TEST_F(Waiting, RetriesEvery100msQuietlyAndEndsOnAStop)
{
    sim::Scenario absent = baseScenario();
    absent.available = false;
    startWorld(absent);

    const auto start = std::chrono::steady_clock::now();
    ClientThread client;
    // Three failed opens 100 ms apart span at least 200 ms: the first at 0, the third at 200.
    ASSERT_TRUE(waitUntil([&] { return failedOpens() >= 3; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

    // The waiting line is logged once, not once per attempt.
    EXPECT_EQ(logCount("Waiting for MSFS 2020 ..."), 1);
    const std::vector<std::string> lines = logLines();
    // Exactly one log line consists of a single space.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " "), 1);
    EXPECT_EQ(gf_statusTexts().status, "Waiting for MSFS 2020 ...");

    // After a user close the thread must end within 2 s, and no further open may follow in the
    // next 150 ms.
    gf_requestUserClose();
    ASSERT_TRUE(waitUntil([&] { return client.ended(); }, 2s));
    const std::size_t opens = failedOpens();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(failedOpens(), opens);
    // The thread never connected, so nothing was registered.
    EXPECT_TRUE(calls("SimConnect_SubscribeToSystemEvent").empty());
}

TEST_F(Waiting, ConnectsOnceTheSimulatorIsThere)
{
    sim::Scenario absent = baseScenario();
    absent.available = false;
    absent.applicationName = "SunRise";
    startWorld(absent);
    // With the 2024 setting, the waiting text names that version.
    g_simIs2020.store(0);

    ClientThread client;
    ASSERT_TRUE(waitUntil([&] { return failedOpens() >= 1; }));
    EXPECT_EQ(logCount("Waiting for MSFS 2024 ..."), 1);
    // g_notYetConnected is 1 while waiting and drops to 0 once connected.
    EXPECT_EQ(g_notYetConnected.load(), 1);

    // Making the simulator available in the running world is enough: the same thread connects
    // without a restart.
    world().apply(sim::script::Available{true});
    ASSERT_TRUE(waitUntil([] { return g_simRunning.load() == 1; }));
    EXPECT_EQ(g_notYetConnected.load(), 0);
    EXPECT_EQ(g_simRunningShown.load(), 1);
}

struct LibraryCase
{
    // label names the instance, library is the status put in place, and status and logged are the
    // texts expected for it.
    const char* label;
    sim::LibraryStatus library;
    std::string status;
    std::string logged; // the log line, after the warning mark
};

class MissingLibrary : public Waiting, public ::testing::WithParamInterface<LibraryCase>
{
  protected:
    // Clears the library status before the base TearDown, so no later test sees a broken library.
    void TearDown() override
    {
        sim::detail::setLibraryStatus({});
        Waiting::TearDown();
    }
};

// Without a SimConnect library that loads the simulator can never be
// reached: the waiting status says why, the log says it once with the folder
// and what to do, and a library put in place is taken without a restart.
TEST_P(MissingLibrary, TheWaitingStatusAndTheLogSayWhy)
{
    sim::Scenario absent = baseScenario();
    absent.available = false;
    startWorld(absent);
    // Set after the world starts and before the thread does, so every open attempt sees the broken
    // library.
    sim::detail::setLibraryStatus(GetParam().library);

    ClientThread client;
    ASSERT_TRUE(waitUntil([&] { return failedOpens() >= 3; }));
    EXPECT_EQ(gf_statusTexts().status, GetParam().status);
    // Even after three attempts, the explanation has been logged only once.
    EXPECT_EQ(logCount(GetParam().logged), 1) << "once, not per attempt";

    // Clearing the status removes the reason from the waiting text while the thread keeps
    // retrying.
    sim::detail::setLibraryStatus({});
    ASSERT_TRUE(waitUntil([&] { return gf_statusTexts().status == "Waiting for MSFS 2020 ..."; }));
    world().apply(sim::script::Available{true});
    ASSERT_TRUE(waitUntil([] { return g_simRunning.load() == 1; }));
}

// Missing and DependencyMissing share the number 126 but differ in state, so the state picks the
// text. Only the failed state shows the number. A non-empty last member names one absent function
// and turns "has no SimConnect functions" into "lacks" that function.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingLibrary,
    ::testing::Values(
        LibraryCase{"Missing",
                    {sim::LibraryState::missing, L"C:\\Programme r\u00fcn\\Vora", 126, ""},
                    "Waiting for MSFS 2020 ... SimConnect.dll is missing from the program's folder",
                    "==> SimConnect.dll is missing from the program's folder C:\\Programme r\u00fcn\\Vora: "
                    "copy it there from the simulator's SDK"},
        LibraryCase{
            "Not64Bit",
            {sim::LibraryState::notWin64, L"C:\\Vora", 193, ""},
            "Waiting for MSFS 2020 ... SimConnect.dll in the program's folder is no 64-bit DLL",
            "==> SimConnect.dll in the program's folder C:\\Vora is no 64-bit DLL: copy the 64-bit one from "
            "the simulator's SDK there"},
        // There, but a DLL that it imports is not: the system's "not found"
        // is not taken for the file's absence.
        LibraryCase{
            "DependencyMissing",
            {sim::LibraryState::failed, L"C:\\Vora", 126, ""},
            "Waiting for MSFS 2020 ... SimConnect.dll was found but could not be loaded (error 126: a DLL it "
            "needs is missing)",
            "==> SimConnect.dll was found in the program's folder C:\\Vora but could not be loaded (error "
            "126): a "
            "DLL that it needs is not installed, usually the Microsoft Visual C++ runtime: install the "
            "Visual "
            "C++ Redistributable for x64"},
        LibraryCase{"UnknownError",
                    {sim::LibraryState::failed, L"C:\\Vora", 4551, ""},
                    "Waiting for MSFS 2020 ... SimConnect.dll was found but could not be loaded (error 4551)",
                    "==> SimConnect.dll was found in the program's folder C:\\Vora but could not be loaded "
                    "(error 4551)"},
        LibraryCase{
            "NoFunctions",
            {sim::LibraryState::noFunctions, L"C:\\Vora", 0, ""},
            "Waiting for MSFS 2020 ... SimConnect.dll in the program's folder has no SimConnect functions",
            "==> SimConnect.dll in the program's folder C:\\Vora has no SimConnect functions: it is "
            "another library of that name; copy the 64-bit one from the simulator's SDK there"},
        LibraryCase{
            "LacksAFunction",
            {sim::LibraryState::noFunctions, L"C:\\Vora", 0, "SimConnect_RequestFacilityData"},
            "Waiting for MSFS 2020 ... SimConnect.dll in the program's folder lacks "
            "SimConnect_RequestFacilityData",
            "==> SimConnect.dll in the program's folder C:\\Vora lacks SimConnect_RequestFacilityData, "
            "which Vora calls: copy the one from the simulator's current SDK there"}),
    caseLabel<LibraryCase>);

struct NameCase
{
    // One application name as the world reports it, which version is configured, and what should
    // follow.
    const char* label;
    std::string applicationName;
    bool configured2020;
    enum Outcome
    {
        kConnected,
        kUnknown,
        kOtherSimulator
    } outcome;
    const char* text; // the simulator text, or the error status
};

class ApplicationName : public LinkTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(ApplicationName, IsRecognisedAfterTheFilter)
{
    const NameCase& c = GetParam();
    sim::Scenario s = baseScenario();
    s.applicationName = c.applicationName;
    startWorld(s);
    // Set after the world starts but before the thread starts.
    g_simIs2020.store(c.configured2020 ? 1 : 0);

    ClientThread client;
    // kConnected: the filtered name matches the configured version. kUnknown: it matches neither
    // version. kOtherSimulator: it matches the version that is not configured.
    switch (c.outcome)
    {
    case NameCase::kConnected:
        ASSERT_TRUE(waitUntil([] { return !simulatorText().empty(); }));
        EXPECT_EQ(simulatorText(), c.text);
        EXPECT_EQ(logCount(std::string(c.text) + " connected"), 1);
        EXPECT_EQ(g_simConnectedShown.load(), 1);
        EXPECT_EQ(gf_statusTexts().status, "");
        // Stopping the thread clears the connected flag but leaves g_stop at 0, because g_stop
        // stops the session, not the thread.
        client.stop();
        EXPECT_EQ(g_simConnectedShown.load(), 0);
        EXPECT_EQ(g_stop.load(), 0);
        break;
    case NameCase::kUnknown:
        ASSERT_TRUE(waitUntil([&] { return client.ended(); }));
        EXPECT_EQ(gf_statusTexts().error, c.text);
        // The user must act: the session stops with the error shown, and
        // does not restart.
        EXPECT_EQ(g_stop.load(), 1);
        EXPECT_EQ(g_exitReason.load(), kExitSystemError);
        EXPECT_EQ(gf_statusTexts().error, c.text);
        break;
    case NameCase::kOtherSimulator:
        // The session ends in order to restart with new settings, and the simulator is no longer
        // marked as running.
        ASSERT_TRUE(waitUntil([&] { return client.ended(); }));
        EXPECT_EQ(logCount("MSFS and Vora do not match, restarting ..."), 1);
        EXPECT_EQ(g_exitReason.load(), kExitNewSettings);
        EXPECT_EQ(g_simRunning.load(), 0);
        break;
    }
    // Every outcome closes the connection exactly once.
    EXPECT_EQ(logCount("SimConnect closed ok"), 1);
}

// Punctuation, control bytes and non-ASCII bytes are dropped before the comparison, but a blank is
// kept, so the Blank case is not recognised. The 2020 name with 2024 configured, or the 2024 name
// with 2020 configured, counts as the other simulator.
INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationName,
    ::testing::Values(
        NameCase{"Plain2020", "KittyHawk", true, NameCase::kConnected, "MSFS 2020 (1.37.19.0)"},
        NameCase{"Punctuation", "KittyHawk!", true, NameCase::kConnected, "MSFS 2020 (1.37.19.0)"},
        NameCase{"ControlChars", "\x01KittyHawk\x7f", true, NameCase::kConnected, "MSFS 2020 (1.37.19.0)"},
        NameCase{"NonAscii", "Kitty\xc3\xa9Hawk", true, NameCase::kConnected, "MSFS 2020 (1.37.19.0)"},
        NameCase{"Plain2024", "SunRise", false, NameCase::kConnected, "MSFS 2024 (1.37.19.0)"},
        NameCase{"Blank", "Kitty Hawk", true, NameCase::kUnknown,
                 "77: 'Kitty Hawk' not being MSFS 2020 or MSFS 2024 connects ... ?"},
        NameCase{"Other", "Prepar3D", false, NameCase::kUnknown,
                 "77: 'Prepar3D' not being MSFS 2020 or MSFS 2024 connects ... ?"},
        NameCase{"SunRiseFor2020", "SunRise", true, NameCase::kOtherSimulator, ""},
        NameCase{"KittyHawkFor2024", "KittyHawk", false, NameCase::kOtherSimulator, ""}),
    caseLabel<NameCase>);

// The parameter picks the end: true means the simulator quits, false means the next 100 dispatches
// fail.
class ConnectionEnd : public LinkTest, public ::testing::WithParamInterface<bool>
{
};

// The simulator quitting, or the connection failing for a tenth of a second
// on end, ends the session with "SIM WAS CLOSED"; the thread itself runs on
// until it is asked to stop.
TEST_P(ConnectionEnd, EndsTheSessionWithSimWasClosed)
{
    startWorld();
    ClientThread client;
    ASSERT_TRUE(waitUntil([] { return g_simRunning.load() == 1; }));

    if (GetParam())
    {
        world().quit();
    }
    else
    {
        world().failNextCalls("SimConnect_CallDispatch", 100);
    }
    ASSERT_TRUE(waitUntil([] { return g_stop.load() != 0; }));
    EXPECT_EQ(gf_exitReasonText(g_exitReason.load()), "SIM WAS CLOSED");
    // No restart delay: the session ends at once.
    EXPECT_EQ(g_restartDelay.load(), 0);
    EXPECT_EQ(g_simRunning.load(), 0);

    // The session has ended, but the thread keeps running until stop() asks it to end.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(client.ended());
    client.stop();
    EXPECT_TRUE(client.ended());
}

// On a busy machine a request can fail on the closing simulator before its
// quit is dispatched: the session still ends as closed, not restarting to
// wait for a simulator.
TEST_F(ConnectionEnd, ARequestFailingAsTheSimulatorQuitsEndsAsClosed)
{
    startWorld();
    ClientThread client;
    ASSERT_TRUE(waitUntil([] { return g_simRunning.load() == 1; }));
    // A request error first sets the SIMCONNECT ERROR reason. The quit dispatched afterwards must
    // replace it with the closed reason.
    gf_onSimRequestError();
    EXPECT_EQ(gf_exitReasonText(g_exitReason.load()), "SIMCONNECT ERROR");
    world().quit();
    ASSERT_TRUE(waitUntil([] { return g_exitReason.load() == kExitSimWasClosed; }));
    EXPECT_EQ(g_restartDelay.load(), 0);
    client.stop();
}

// Names the two instances Quit and FailingConnection from the bool.
INSTANTIATE_TEST_SUITE_P(Ends, ConnectionEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& quit)
                         { return quit.param ? "Quit" : "FailingConnection"; });

} // namespace
} // namespace ovr::test

// Opening and closing connections, system events, the simulator quitting and
// the dispatch of records.
#include "sim_client.h"

#include "platform/simconnect/world.h"
#include "platform/simconnect/world_records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ovr::sim::test
{
namespace
{

// Event ID the test gives FlightLoaded; it only has to differ from the other IDs subscribed in
// subscribeAll.
constexpr DWORD kFlightLoaded = 205;

// Subscribes the client to five system events; callers drain afterwards, since subscribing to Sim
// queues its current state at once.
void subscribeAll(HANDLE h)
{
    SimConnect_SubscribeToSystemEvent(h, kSim, "Sim");
    SimConnect_SubscribeToSystemEvent(h, kObjectAdded, "ObjectAdded");
    SimConnect_SubscribeToSystemEvent(h, kObjectRemoved, "ObjectRemoved");
    SimConnect_SubscribeToSystemEvent(h, kFlightLoaded, "FlightLoaded");
    SimConnect_SubscribeToSystemEvent(h, kFrame, "Frame");
}

struct OpenCase
{
    std::string name;
    // Major and minor version, then major and minor build, in the order the OPEN record's fields
    // are checked.
    std::array<DWORD, 4> version;
    std::string expected; // as the record carries it
};

class OpenRecord : public testing::TestWithParam<OpenCase>
{
};

TEST_P(OpenRecord, ComesFirstWithNameAndVersion)
{
    Scenario s;
    s.applicationName = GetParam().name;
    s.version = GetParam().version;
    World world(s);
    Client c;
    // Right after opening, the OPEN record is the only one queued.
    const auto got = c.drain();
    ASSERT_EQ(got.size(), 1U);
    ASSERT_EQ(got[0].id(), SIMCONNECT_RECV_ID_OPEN);
    // The record is exactly the struct's size, with nothing appended.
    ASSERT_EQ(got[0].size, sizeof(SIMCONNECT_RECV_OPEN));
    const auto& open = got[0].as<SIMCONNECT_RECV_OPEN>();
    // strnlen stops at 256, the field's size, so the comparison never reads past it; a
    // 300-character name comes back as 255 with the NUL kept.
    EXPECT_EQ(std::string(open.szApplicationName, strnlen(open.szApplicationName, 256)), GetParam().expected);
    EXPECT_EQ(open.dwApplicationVersionMajor, GetParam().version[0]);
    EXPECT_EQ(open.dwApplicationVersionMinor, GetParam().version[1]);
    EXPECT_EQ(open.dwApplicationBuildMajor, GetParam().version[2]);
    EXPECT_EQ(open.dwApplicationBuildMinor, GetParam().version[3]);
}

INSTANTIATE_TEST_SUITE_P(Names, OpenRecord,
                         testing::Values(OpenCase{"KittyHawk", {1, 37, 19, 0}, "KittyHawk"},
                                         OpenCase{"SunRise", {1, 2, 8, 0}, "SunRise"},
                                         // a name that fills the field keeps its terminating NUL
                                         OpenCase{
                                             std::string(300, 'K'), {0, 0, 0, 0}, std::string(255, 'K')}));

TEST(Open, FailsWhileUnavailableAndWhenScriptedToFail)
{
    Scenario s;
    s.available = false;
    World world(s);
    HANDLE h = nullptr;
    // An unavailable world makes Open return a negative HRESULT.
    EXPECT_LT(SimConnect_Open(&h, "Vora", nullptr, 0, nullptr, 0), 0);

    world.setAvailable(true);
    // failNextCalls makes only the next two Opens fail; the third succeeds and yields a handle.
    world.failNextCalls("SimConnect_Open", 2);
    EXPECT_LT(SimConnect_Open(&h, "Vora", nullptr, 0, nullptr, 0), 0);
    EXPECT_LT(SimConnect_Open(&h, "Vora", nullptr, 0, nullptr, 0), 0);
    ASSERT_EQ(SimConnect_Open(&h, "Vora", nullptr, 0, nullptr, 0), S_OK);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(SimConnect_Close(h), S_OK);
    EXPECT_LT(SimConnect_Close(h), 0) << "a closed handle is gone";
}

TEST(SystemEvents, SimStateOnSubscribingAndOnEveryChange)
{
    World world;
    Client c;
    c.drain();
    // Subscribing sends the running state 1 at once, so the events expected are 1, then 0 for the
    // pause, then 1 again; the repeated false adds none.
    SimConnect_SubscribeToSystemEvent(c.h, kSim, "Sim");
    world.setRunning(false);
    world.setRunning(false); // no change, no event
    world.setRunning(true);

    const auto events = c.drain(SIMCONNECT_RECV_ID_EVENT);
    ASSERT_EQ(events.size(), 3U);
    const DWORD expected[] = {1, 0, 1};
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].as<SIMCONNECT_RECV_EVENT>().uEventID, kSim);
        EXPECT_EQ(events[i].as<SIMCONNECT_RECV_EVENT>().dwData, expected[i]) << i;
    }
}

TEST(SystemEvents, FramesAtThirtyHertzOnlyWhileRunning)
{
    World world;
    Client c;
    subscribeAll(c.h);
    c.drain();

    // One second at 30 Hz gives 30 frames, each reporting a frame rate of 30.
    world.advance(1000);
    auto frames = c.drain(SIMCONNECT_RECV_ID_EVENT_FRAME);
    ASSERT_EQ(frames.size(), 30U);
    EXPECT_EQ(frames[0].as<SIMCONNECT_RECV_EVENT_FRAME>().uEventID, kFrame);
    EXPECT_FLOAT_EQ(frames[0].as<SIMCONNECT_RECV_EVENT_FRAME>().fFrameRate, 30.0F);

    // A paused world sends no frames however far its clock moves.
    world.setRunning(false);
    world.advance(1000);
    EXPECT_TRUE(c.drain(SIMCONNECT_RECV_ID_EVENT_FRAME).empty());

    world.setRunning(true);
    world.advance(100); // three frames fall within 100 ms
    EXPECT_EQ(c.drain(SIMCONNECT_RECV_ID_EVENT_FRAME).size(), 3U);
}

TEST(SystemEvents, ObjectAddedAndRemovedCarryTheAircraftType)
{
    World world;
    Client c;
    subscribeAll(c.h);
    c.drain();

    ForeignAircraft other;
    other.atcId = "AS-GEN";
    // addForeign returns the new object's ID, which both the added and the removed event carry in
    // dwData.
    const DWORD id = world.addForeign(other);
    world.apply(script::RemoveForeign{id});

    const auto got = c.drain(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
    ASSERT_EQ(got.size(), 2U);
    const DWORD events[] = {kObjectAdded, kObjectRemoved};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& e = got[i].as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>();
        EXPECT_EQ(e.uEventID, events[i]);
        EXPECT_EQ(e.dwData, id);
        EXPECT_EQ(e.eObjType, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    }
    EXPECT_GT(id, 1U) << "above the user aircraft";
}

TEST(SystemEvents, FlightLoadedComesAsFileNameOrAsEvent)
{
    // Both ways the scenario can report a loaded flight are checked, each with a fresh world and
    // client.
    for (const bool asEvent : {false, true})
    {
        Scenario s;
        s.flightLoadedAsEvent = asEvent;
        s.flightFile = "flights\\other\\MainMenu.FLT";
        World world(s);
        Client c;
        subscribeAll(c.h);
        c.drain();
        world.loadFlight();
        // Loading the flight queues exactly one record, its kind chosen by flightLoadedAsEvent.
        const auto got = c.drain();
        ASSERT_EQ(got.size(), 1U);
        if (asEvent)
        {
            ASSERT_EQ(got[0].id(), SIMCONNECT_RECV_ID_EVENT);
            EXPECT_EQ(got[0].as<SIMCONNECT_RECV_EVENT>().uEventID, kFlightLoaded);
        }
        else
        {
            ASSERT_EQ(got[0].id(), SIMCONNECT_RECV_ID_EVENT_FILENAME);
            const auto& f = got[0].as<SIMCONNECT_RECV_EVENT_FILENAME>();
            EXPECT_EQ(f.uEventID, kFlightLoaded);
            EXPECT_STREQ(f.szFileName, "flights\\other\\MainMenu.FLT");
        }
    }
}

TEST(Quit, EveryClientHearsItThenCallsFailUntilAvailableAgain)
{
    World world;
    Client vora;
    // A second client under its own name, so the test shows the quit reaches every connection.
    Client reader("PARKING_DATA_RDR");
    SimConnect_SubscribeToSystemEvent(vora.h, kFrame, "Frame");
    vora.drain();
    reader.drain();

    // quit queues one QUIT record for each client.
    world.quit();
    for (Client* c : {&vora, &reader})
    {
        const auto got = c->drain();
        ASSERT_EQ(got.size(), 1U);
        EXPECT_EQ(got[0].id(), SIMCONNECT_RECV_ID_QUIT);
    }
    DWORD packet = 0;
    // After the quit, calls on the old handle fail.
    EXPECT_LT(SimConnect_SubscribeToSystemEvent(vora.h, kSim, "Sim"), 0);
    EXPECT_LT(SimConnect_GetLastSentPacketID(vora.h, &packet), 0);
    // The advance shows that the Frame subscription made before the quit no longer fires.
    world.advance(1000);
    EXPECT_TRUE(vora.drain().empty()) << "no frames from a simulator that quit";

    HANDLE h = nullptr;
    // Open keeps failing until setAvailable(true); only then does a new Client get a handle.
    EXPECT_LT(SimConnect_Open(&h, "Vora", nullptr, 0, nullptr, 0), 0);
    world.setAvailable(true);
    Client again;
    EXPECT_NE(again.h, nullptr);
}

TEST(Quit, ScriptedInTheScenario)
{
    Scenario s;
    // Quit at 2000 ms and availability again at 3000 ms of world time.
    s.events = {ScriptedEvent{2000, script::Quit{}}, ScriptedEvent{3000, script::Available{true}}};
    World world(s);
    Client c;
    c.drain();
    // 1990 ms is still before the quit; 20 more reach 2010 and deliver it; another 1000 reach
    // 3010, past the return of availability.
    world.advance(1990);
    EXPECT_TRUE(c.drain().empty());
    world.advance(20);
    const auto got = c.drain();
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].id(), SIMCONNECT_RECV_ID_QUIT);
    EXPECT_FALSE(world.available());
    world.advance(1000);
    EXPECT_TRUE(world.available());
}

TEST(Dispatch, AThrowingProcedureLeavesTheRestQueuedAndNoLockHeld)
{
    World world;
    Client c;
    subscribeAll(c.h);  // OPEN and the Sim event are queued now
    world.advance(100); // and three frames
    // Five records: OPEN, the Sim state and three frames.
    const std::size_t queued = world.queued("Vora");
    ASSERT_EQ(queued, 5U);

    int calls = 0;
    // The context is the calls counter, so the test sees the procedure ran exactly once before the
    // throw.
    const auto throwing = [](SIMCONNECT_RECV*, DWORD, void* context)
    {
        ++*static_cast<int*>(context);
        // the simulator must still take calls from inside the procedure
        throw std::runtime_error("handler failed");
    };
    // The exception leaves CallDispatch; the record handed to the procedure is gone from the queue
    // and the other four stay.
    EXPECT_THROW(SimConnect_CallDispatch(c.h, throwing, &calls), std::runtime_error);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(world.queued("Vora"), queued - 1);

    // Nothing is left locked: calls, the clock and a normal dispatch go on.
    EXPECT_EQ(SimConnect_SubscribeToSystemEvent(c.h, 299, "Frame"), S_OK);
    // The four records left plus two new ones after 40 more ms make up the expected count; OPEN
    // was the one consumed.
    world.advance(40);
    const auto rest = c.drain();
    ASSERT_EQ(rest.size(), queued - 1 + 2);
    EXPECT_EQ(rest[0].id(), SIMCONNECT_RECV_ID_EVENT) << "the Sim event was next in line";
}

TEST(Dispatch, TheProcedureMayCallTheSimulator)
{
    World world;
    Client c;
    struct Context
    {
        HANDLE h;
        // Starts at E_FAIL so a procedure that never ran fails the check.
        HRESULT result = E_FAIL;
    } context{c.h};
    // The procedure runs on the first queued record and subscribes from inside the dispatch.
    SimConnect_CallDispatch(
        c.h,
        [](SIMCONNECT_RECV*, DWORD, void* p)
        {
            auto* ctx = static_cast<Context*>(p);
            ctx->result = SimConnect_SubscribeToSystemEvent(ctx->h, kSim, "Sim");
        },
        &context);
    EXPECT_EQ(context.result, S_OK);
    // The subscription made inside the procedure queued the Sim state for the later drain.
    EXPECT_EQ(c.drain(SIMCONNECT_RECV_ID_EVENT).size(), 1U);
}

// The library promises nothing about one handle in two threads' calls at
// once: the stand-in ends the process, naming both calls, so that a run of
// the program that does it fails.
TEST(Dispatch, AnotherThreadsCallDuringADispatchEndsTheProcess)
{
    // Threadsafe style re-runs the test binary for the death statement, which matters here because
    // the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            World world;
            Client c;
            struct Context
            {
                // inside tells the main thread the procedure is running; leave holds the procedure
                // there until the main thread has made its call.
                std::promise<void> inside;
                std::promise<void> leave;
            } context;
            std::thread dispatcher(
                [&]
                {
                    SimConnect_CallDispatch(
                        c.h,
                        [](SIMCONNECT_RECV*, DWORD, void* p)
                        {
                            auto* ctx = static_cast<Context*>(p);
                            ctx->inside.set_value();
                            // Blocking here keeps the dispatch open while the other thread calls
                            // RequestSystemState on the same handle.
                            ctx->leave.get_future().wait();
                        },
                        &context);
                });
            context.inside.get_future().wait();
            SimConnect_RequestSystemState(c.h, 1, "Sim");
            context.leave.set_value();
            dispatcher.join();
        },
        "SimConnect_RequestSystemState on connection .* began while another thread was in "
        "SimConnect_CallDispatch on it");
}

TEST(Close, DropsTheQueueAndRemovesTheClientsObjects)
{
    World world;
    // The watcher's ObjectRemoved subscription is how the test sees the removal that closing
    // causes.
    Client watcher("watcher");
    SimConnect_SubscribeToSystemEvent(watcher.h, kObjectRemoved, "ObjectRemoved");
    auto vora = std::make_unique<Client>();
    // Latitude 50, longitude 8, 400 ft, heading 90, not on the ground; 104 in the call is the
    // request ID.
    SIMCONNECT_DATA_INITPOSITION at{50.0, 8.0, 400.0, 0, 0, 90, 0, 0};
    SimConnect_AICreateNonATCAircraft(vora->h, "Airbus A320 Neo Asobo", "DLH123", at, 104);
    // 200 ms lets the creation complete; the two objects are the user aircraft and the new one.
    world.advance(200);
    ASSERT_EQ(world.objects().size(), 2U);
    EXPECT_GT(world.queued("Vora"), 0U);
    watcher.drain();

    // Destroying the Client closes its connection: its queue is dropped, its aircraft removed and
    // the watcher hears one removal.
    vora.reset();
    EXPECT_EQ(world.queued("Vora"), 0U);
    EXPECT_EQ(world.objects().size(), 1U);
    EXPECT_EQ(watcher.drain(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE).size(), 1U);
}

TEST(Close, KeepsTheObjectsWhenTheScenarioSaysSo)
{
    Scenario s;
    // With closeRemovesObjects false, the aircraft outlives the client closed at the end of the
    // inner scope.
    s.closeRemovesObjects = false;
    World world(s);
    {
        Client vora;
        SIMCONNECT_DATA_INITPOSITION at{50.0, 8.0, 400.0, 0, 0, 90, 0, 0};
        SimConnect_AICreateNonATCAircraft(vora.h, "Airbus A320 Neo Asobo", "DLH123", at, 104);
        world.advance(200);
    }
    EXPECT_EQ(world.objects().size(), 2U);
}

TEST(ScriptedFailures, TheNextCallsOfAKindFailAndSendNothing)
{
    World world;
    Client c;
    world.failNextCalls("SimConnect_AICreateNonATCAircraft", 1);
    SIMCONNECT_DATA_INITPOSITION at{50.0, 8.0, 400.0, 0, 0, 90, 0, 0};
    // The last sent packet ID shows whether a call went out: the failed one leaves it, the next
    // one raises it by one.
    const DWORD before = c.lastPacket();
    EXPECT_LT(SimConnect_AICreateNonATCAircraft(c.h, "Airbus A320 Neo Asobo", "DLH1", at, 104), 0);
    EXPECT_EQ(c.lastPacket(), before);
    EXPECT_EQ(SimConnect_AICreateNonATCAircraft(c.h, "Airbus A320 Neo Asobo", "DLH2", at, 104), S_OK);
    EXPECT_EQ(c.lastPacket(), before + 1);
    world.advance(200);
    ASSERT_EQ(world.objects().size(), 2U);
    // Only DLH2 was created; index 0 is the user aircraft.
    EXPECT_EQ(world.objects()[1].atcId, "DLH2");
}

TEST(ScriptedFailures, AnyExceptionToANamedClient)
{
    World world;
    Client vora;
    Client other("other");
    vora.drain();
    other.drain();
    // Version-mismatch exception with send ID 17 and index 4, addressed only to the client named
    // Vora.
    world.raiseException(SIMCONNECT_EXCEPTION_VERSION_MISMATCH, 17, 4, "Vora");
    const auto got = vora.drain();
    ASSERT_EQ(got.size(), 1U);
    const auto& e = got[0].as<SIMCONNECT_RECV_EXCEPTION>();
    EXPECT_EQ(e.dwException, SIMCONNECT_EXCEPTION_VERSION_MISMATCH);
    EXPECT_EQ(e.dwSendID, 17U);
    EXPECT_EQ(e.dwIndex, 4U);
    EXPECT_TRUE(other.drain().empty());
}

TEST(Trace, RecordsCallsRecordsAndOneObjectTableAWorldSecond)
{
    const auto path = uniqueTempPath("trace.jsonl");
    {
        WorldOptions options;
        options.tracePath = path;
        // The world lives in an inner scope so the trace is complete before the file is read.
        World world({}, options);
        Client c;
        SimConnect_SubscribeToSystemEvent(c.h, kFrame, "Frame");
        // 2000 ms give two object tables and 60 frames at 30 Hz, 61 messages with OPEN; the close
        // on leaving the scope is the third call.
        world.advance(2000);
    }
    std::ifstream in(path);
    std::map<std::string, int> kinds;
    std::string line;
    while (std::getline(in, line))
    {
        // Each trace line is one JSON object, counted by its kind field.
        ++kinds[nlohmann::json::parse(line).at("kind").get<std::string>()];
    }
    std::filesystem::remove(path);
    EXPECT_EQ(kinds["objects"], 2);
    EXPECT_EQ(kinds["call"], 3) << "open, subscribe, close";
    EXPECT_EQ(kinds["msg"], 1 + 60) << "OPEN and the frames";
}

// A call named unlogged is left out of calls() only: the trace has it with
// its arguments, and every other call is kept as before.
TEST(Trace, AnUnloggedCallIsLeftOutOfCallsOnly)
{
    struct Case
    {
        bool keepLogs;
        bool trace;
        bool unlogged;
    };
    const nlohmann::json args{{"event_id", kFrame}, {"name", "Frame"}};
    // Six combinations: calls() keeps the subscribe only with keepLogs and not unlogged, while the
    // trace has it whenever a path is set.
    for (const Case c : {Case{true, false, false}, Case{true, false, true}, Case{true, true, true},
                         Case{true, true, false}, Case{false, true, false}, Case{false, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "keep " << c.keepLogs << " trace " << c.trace << " unlogged "
                                        << c.unlogged);
        const auto path = uniqueTempPath("trace.jsonl");
        std::vector<CallRecord> kept;
        {
            WorldOptions options;
            options.keepLogs = c.keepLogs;
            if (c.trace)
                options.tracePath = path;
            if (c.unlogged)
                options.unloggedCalls = {"SimConnect_SubscribeToSystemEvent"};
            World world({}, options);
            Client client;
            SimConnect_SubscribeToSystemEvent(client.h, kFrame, "Frame");
            // calls() is copied out before the world is destroyed at the end of the scope.
            kept = world.calls();
        }
        std::vector<nlohmann::json> subscribed;
        for (const CallRecord& r : kept)
        {
            if (r.fn == "SimConnect_SubscribeToSystemEvent")
                subscribed.push_back(r.args);
        }
        EXPECT_EQ(subscribed, (c.keepLogs && !c.unlogged ? std::vector{args} : std::vector<nlohmann::json>{}));
        std::vector<nlohmann::json> traced;
        // Without a trace path the file never exists, so reading yields no lines and removing it
        // returns false without throwing.
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
        {
            const nlohmann::json j = nlohmann::json::parse(line);
            if (j.value("fn", "") == "SimConnect_SubscribeToSystemEvent")
                traced.push_back(j.at("args"));
        }
        in.close();
        std::filesystem::remove(path);
        EXPECT_EQ(traced, (c.trace ? std::vector{args} : std::vector<nlohmann::json>{}));
    }
}

// A reader of the trace needs each object's height above the ground and,
// to set the trace beside records that carry UTC, the wall clock at time 0.
TEST(Trace, ObjectsCarryTheGroundUnderThemAndAWallClockWorldSaysWhenItStarted)
{
    struct Case
    {
        bool realTime;
        bool clockRecord;
    };
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        const auto path = uniqueTempPath("trace.jsonl");
        // Taken before the world starts, so a clock record written at time 0 must be at or after
        // it.
        const double before = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::system_clock::now().time_since_epoch())
                                                      .count());
        {
            Scenario s;
            s.terrain.elevationFt = 364.0;
            // The user aircraft at 0/0 stands inside this disc, so its ground is 120 ft rather
            // than the 364 ft of the terrain around it.
            s.terrain.discs.push_back(ElevationDisc{0.0, 0.0, 5000.0, 120.0});
            WorldOptions options;
            options.tracePath = path;
            // Only a real-time world writes the clock record, so each case pairs realTime with the
            // count expected.
            options.realTime = c.realTime;
            World world(std::move(s), options);
            world.advance(1000);
        }
        std::ifstream in(path);
        std::string line;
        int clocks = 0;
        int tables = 0;
        while (std::getline(in, line))
        {
            const nlohmann::json j = nlohmann::json::parse(line);
            if (j.at("kind") == "clock")
            {
                ++clocks;
                EXPECT_EQ(j.at("t_ms").get<long long>(), 0);
                EXPECT_GE(j.at("epoch_ms").get<double>(), before);
            }
            else if (j.at("kind") == "objects")
            {
                ++tables;
                // Only the user aircraft exists, so each table lists one object.
                ASSERT_EQ(j.at("objects").size(), 1u);
                // The user aircraft stands at 0/0, inside the raised disc.
                EXPECT_DOUBLE_EQ(j.at("objects")[0].at("ground_ft").get<double>(), 120.0);
            }
        }
        std::filesystem::remove(path);
        EXPECT_EQ(clocks, c.clockRecord ? 1 : 0) << "real time " << c.realTime;
        // One second of world time gives at least one object table.
        EXPECT_GE(tables, 1);
    }
}

} // namespace
} // namespace ovr::sim::test

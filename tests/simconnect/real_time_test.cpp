// The real-time world: its own thread ticks frames while a client thread
// dispatches and another thread sends requests, as the program does.
#include "sim_client.h"
#include "sim_link_definitions.h"

#include "platform/simconnect/world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ovr::sim::test
{
namespace
{

using namespace std::chrono_literals;

// Runs a world that ticks frames on its own thread while the test drives one connection from
// several threads. In the first test a dispatcher thread and a requester thread share a mutex, so
// only one SimConnect call runs at a time. onRecord runs inside the dispatch: it counts frames and
// object data in Shared, sends a client event, and throws on every seventh frame. The main thread
// polls the atomic counters until they reach their thresholds or a deadline passes. The second
// test opens and closes connections from four threads while the simulator quits and comes back.
struct Shared
{
    HANDLE h = nullptr;
    std::atomic<int> frames{0};
    std::atomic<int> userData{0};
    std::atomic<int> thrown{0};
};

// Gets each dispatched record with Shared as context. The counters are atomic because the main
// thread reads them while the dispatcher writes them.
void onRecord(SIMCONNECT_RECV* recv, DWORD, void* context)
{
    auto* shared = static_cast<Shared*>(context);
    if (recv->dwID == SIMCONNECT_RECV_ID_EVENT_FRAME)
    {
        // like the Frame handler: data sent from inside the dispatch
        SimConnect_TransmitClientEvent(shared->h, SIMCONNECT_OBJECT_ID_USER, 207, 1, 301, 0);
        // Frames 7, 14 and so on throw, so 15 frames give at least two throws. Each throw leaves
        // through SimConnect_CallDispatch and is caught by the dispatcher.
        if (++shared->frames % 7 == 0)
        {
            ++shared->thrown;
            throw std::runtime_error("handler failed");
        }
    }
    else if (recv->dwID == SIMCONNECT_RECV_ID_SIMOBJECT_DATA)
    {
        ++shared->userData;
    }
}

TEST(RealTime, FramesFlowWhileAnotherThreadRequests)
{
    WorldOptions options;
    options.realTime = true;
    World world({}, options);
    Client c;
    Shared shared;
    shared.h = c.h;
    SimConnect_SubscribeToSystemEvent(c.h, 204, "Frame");
    SimConnect_MapClientEventToSimEvent(c.h, 207, "NAV_LIGHTS_SET");
    registerLinkDefinitions(c.h);

    // The program's lock around every call on the connection: one call at a
    // time, the dispatch included (the procedure's own calls run inside it).
    std::mutex simConnectMutex;
    std::jthread dispatcher(
        [&](std::stop_token stop)
        {
            while (!stop.stop_requested())
            {
                try
                {
                    // The lock is held for the whole dispatch, so the transmit inside onRecord
                    // runs under it without locking again.
                    std::lock_guard lock(simConnectMutex);
                    SimConnect_CallDispatch(c.h, onRecord, &shared);
                }
                catch (const std::runtime_error&)
                {
                    // the program stores it and goes on
                }
                // The sleep is outside the lock, which lets the requester take the lock between
                // dispatches.
                std::this_thread::sleep_for(1ms);
            }
        });
    std::jthread requester(
        [&](std::stop_token stop)
        {
            while (!stop.stop_requested())
            {
                {
                    std::lock_guard lock(simConnectMutex);
                    // A one-shot request; each answer arrives as a SIMOBJECT_DATA record and is
                    // counted in userData.
                    SimConnect_RequestDataOnSimObject(c.h, 109, 403, SIMCONNECT_OBJECT_ID_USER,
                                                      SIMCONNECT_PERIOD_ONCE, 0, 0, 0, 0);
                }
                std::this_thread::sleep_for(10ms);
            }
        });

    // The loop ends as soon as both counts are reached. The deadline only keeps a stalled world
    // from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((shared.frames < 15 || shared.userData < 3) && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(5ms);
    }
    // Stopping and joining both threads first makes the counters final and ends every call on the
    // connection before the checks.
    requester.request_stop();
    requester.join();
    dispatcher.request_stop();
    dispatcher.join();

    EXPECT_GE(shared.frames, 15);
    EXPECT_GE(shared.userData, 3);
    EXPECT_GE(shared.thrown, 2);
    // The NAV_LIGHTS_SET event sent from inside the dispatch reached the user object, so its nav
    // light bit is set.
    EXPECT_EQ(world.object(SIMCONNECT_OBJECT_ID_USER)->lights & kLightNav, kLightNav);
    EXPECT_GT(world.nowMs(), 0);
}

TEST(RealTime, CallsFromManyThreadsWhileTheSimulatorQuits)
{
    WorldOptions options;
    options.realTime = true;
    World world({}, options);
    std::atomic<int> opened{0};
    {
        // The jthreads join when this vector leaves the block, so every round has ended before the
        // checks below.
        std::vector<std::jthread> clients;
        for (int i = 0; i < 4; ++i)
        {
            clients.emplace_back(
                [&]
                {
                    for (int round = 0; round < 20; ++round)
                    {
                        HANDLE h = nullptr;
                        // A negative result means no connection, for example during the quit; that
                        // round is skipped without counting or closing.
                        if (SimConnect_Open(&h, "Vora", nullptr, 0, nullptr, 0) < 0)
                        {
                            continue;
                        }
                        ++opened;
                        SimConnect_SubscribeToSystemEvent(h, 204, "Frame");
                        std::vector<Received> got;
                        // got gathers whatever this dispatch delivers; its content is not checked.
                        SimConnect_CallDispatch(h, collect, &got);
                        std::this_thread::sleep_for(2ms);
                        SimConnect_Close(h);
                    }
                });
        }
        std::this_thread::sleep_for(20ms);
        // Quits while threads are in the middle of rounds, then makes the simulator available
        // again so later rounds can open.
        world.quit();
        std::this_thread::sleep_for(10ms);
        world.setAvailable(true);
    }
    EXPECT_GT(opened, 0);
    // Every handle that opened was also closed, including those open across the quit, so the world
    // keeps no client.
    EXPECT_TRUE(world.clients().empty()) << "every connection was closed";
}

} // namespace
} // namespace ovr::sim::test

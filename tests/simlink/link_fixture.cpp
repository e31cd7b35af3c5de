/*
 * Test fixture for the simulator link: each test gets its own log and parameters file in a scratch
 * directory, and all process-wide link state is reset both before and after it. startWorld builds
 * a simulated world from a Scenario; connect opens a handle as client "Vora" and publishes it to
 * g_simConnect; step then advances world time and dispatches whatever it produced. Helpers read
 * back the world's recorded calls for that client, the queued object events and log lines.
 * ClientThread runs the real SimClient loop on its own thread for tests that need it.
 */
#include "link_fixture.h"

#include <algorithm>
#include <mutex>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/globals.h"
#include "core/log_detail.h"
#include "core/parameters_file_detail.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/user_on_ground.h"
#include "platform/win/test_support.h"
#include "simlink/sim_client.h"
#include "simlink/sim_link_detail.h"
#include "simlink/sim_link_reset.h"
#include "simlink/sim_panel_fields.h"
#include "simlink/user_aircraft.h"
#include "platform/simconnect/world_records.h"

namespace ovr::test
{

// The user is object 1 at a fixed position over terrain at 364 ft; tests copy this and adjust it.
sim::Scenario baseScenario()
{
    sim::Scenario s;
    s.user.objectId = 1;
    s.user.pose.latDeg = 50.0379;
    s.user.pose.lonDeg = 8.5622;
    s.terrain.elevationFt = 364.0;
    s.installed.defaultCgHeightFt = 0.0; // standing aircraft are 0 ft above ground
    return s;
}

std::string simulatorText()
{
    return gf_simPanelTexts().simulator;
}

namespace
{

// The globals are shared by every test in the process, so each is set back to its starting value.
// The ones guarded by a mutex are written under that mutex.
void lf_resetProcessState()
{
    gf_resetSimLinkForRestart();
    {
        const std::lock_guard lock(g_simConnectMutex);
        g_userPos = UserAcState{};
    }
    g_userDataArrived.store(0);
    g_notYetConnected.store(1);
    g_simEpoch.store(0);
    g_userOnGround.store(0);
    g_userHalfWingspan.store(0.0);
    g_userCategory.store(0);
    g_stop.store(0);
    g_userClosed.store(0);
    g_exitReason.store(kExitNotYetSet);
    g_restartDelay.store(0);
    g_simIs2020.store(1);
    g_rtProfessional.store(0);
    {
        const std::lock_guard lock(g_objectEventsMutex);
        g_objectEvents.clear();
    }
    gf_resetStatusLine();
    gf_setSimulatorText({});
    gf_setUserAircraftText({});
    gf_setUserStandText({});
    g_simConnectedShown.store(0);
    g_simRunningShown.store(0);
    g_wingspanKnownShown.store(0);
    gf_clearStands();
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport = Airport{};
    }
}

} // namespace

void LinkTest::SetUp()
{
    // Pointing the log into the scratch directory means logCount sees only this test's lines.
    detail::openLogAt(scratch.path() / "Log.txt");
    detail::setParametersFile(scratch.path() / "parameters.xml");
    lf_resetProcessState();
}

void LinkTest::TearDown()
{
    // The handle is closed while the world that served it still exists; globals are reset before
    // the log closes.
    lf_closeSimConnect(h);
    m_world.reset();
    lf_resetProcessState();
    platform_test::clearKnownFolders();
    detail::closeLog();
}

void LinkTest::startWorld(sim::Scenario scenario)
{
    // The old world is destroyed before the new one is built, so two worlds never exist at once.
    m_world.reset();
    m_world = std::make_unique<sim::World>(std::move(scenario));
}

void LinkTest::connect()
{
    // On failure ASSERT_GE returns from connect at once, leaving g_simConnect unset.
    ASSERT_GE(SimConnect_Open(&h, "Vora", nullptr, 0, nullptr, 0), 0);
    {
        const std::lock_guard lock(g_simConnectMutex);
        g_simConnect = h;
    }
    lf_setupSimConnect();
    // The first dispatch handles what the open and setup produced.
    gf_dispatchPending(h);
}

void LinkTest::step(std::int64_t ms)
{
    m_world->advance(ms);
    gf_dispatchPending(h);
}

void LinkTest::frames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        step();
    }
}

void LinkTest::userTick()
{
    // Asks for the user position, then steps so that the reply is dispatched and the user becomes
    // known.
    gf_requestUserAcPosition(g_userPos);
    step();
}

std::vector<sim::CallRecord> LinkTest::calls(std::string_view fn) const
{
    std::vector<sim::CallRecord> out;
    for (sim::CallRecord& c : m_world->calls())
    {
        // An empty fn keeps every call by this client; kept records are moved into the result.
        if (c.client == "Vora" && (fn.empty() || c.fn == fn))
        {
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::vector<SimEvent> LinkTest::takeEvents()
{
    const std::lock_guard lock(g_objectEventsMutex);
    // Swapping in an empty list under the lock returns each event exactly once.
    return std::exchange(g_objectEvents, {});
}

std::vector<std::string> LinkTest::logLines() const
{
    return logFileLines(scratch.path() / "Log.txt");
}

int LinkTest::logCount(std::string_view fragment) const
{
    const std::vector<std::string> lines = logLines();
    // Counts lines that contain the fragment anywhere, so one fragment can match several log
    // forms.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l)
                                          { return l.find(fragment) != std::string::npos; }));
}

bool LinkTest::waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 2 ms, advancing the world by one frame each time so a client thread sees
    // simulated time pass; returns false once the timeout has passed.
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        if (m_world)
        {
            m_world->advance(kFrameMs);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

ClientThread::ClientThread()
    : m_thread(
          [this](std::stop_token stop)
          {
              // m_ended is set only after SimClient returns, whether on its own or through the
              // stop token.
              SimClient(std::move(stop));
              m_ended.store(true);
          })
{
}

ClientThread::~ClientThread()
{
    stop();
}

void ClientThread::stop()
{
    // The stop is requested before joining so that SimClient can leave its loop; the destructor
    // relies on this.
    m_thread.request_stop();
    if (m_thread.joinable())
    {
        m_thread.join();
    }
}

} // namespace ovr::test

/*
 * The SessionTest fixture runs each test against a fake RT service that runs in the same process.
 * SetUp resets the globals, lowers the rate-limit floor and installs an instant loop clock. It
 * also installs a taker that collects received records, then starts the demo scenario and points
 * the API base and licence at it. Tests log in and start reader threads through the helpers.
 * TearDown stops the readers before the service, then undoes every setting that SetUp made.
 * waitFor is the polling primitive that every asynchronous check uses.
 */
#include "session_fixture.h"

#include "core/loop_clock.h"
#include "core/parameters.h"
#include "liveries/model_database.h"
#include "service/service_address_detail.h"
#include "service/service_login.h"
#include "service/service_outage.h"
#include "service/service_panel.h"
#include "service/traffic_handover.h"
#include "service/traffic_handover_detail.h"
#include "service/traffic_reader.h"
#include "service/weather_reader.h"

namespace ovr::test
{

namespace
{

// Records the reader hands to the taker. The reader thread appends through lf_take while the test
// thread reads through taken(), so both go through g_takenMutex.
std::mutex g_takenMutex;
std::vector<TrafficRecord> g_taken;

void lf_take(const TrafficRecord& record)
{
    const std::scoped_lock lock(g_takenMutex);
    g_taken.push_back(record);
}

} // namespace

// Checks the condition before the clock, so it is always evaluated at least once, even with a zero
// limit. It returns false only once the deadline has passed and the condition is still false.
// Polling is every 10 ms.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The time the loop clock reports moves only when sleepUntil advances it.
LoopClock::TimePoint InstantClock::now()
{
    const std::scoped_lock lock(m_mutex);
    return m_now;
}

// Never blocks: the stored time jumps to the deadline, or stays put if the deadline is earlier.
// Loop pauses therefore pass at once, and time never goes backwards.
void InstantClock::sleepUntil(TimePoint deadline)
{
    const std::scoped_lock lock(m_mutex);
    m_now = std::max(m_now, deadline);
}

// Resets state before anything is installed, and clears g_taken before the taker is set, so no
// record from an earlier test survives.
void SessionTest::SetUp()
{
    resetServiceState();
    // The fake service answers at a fast pace; the floor goes down with it.
    detail::setLowestRateLimitMs(kRateLimitMs);
    gf_setLoopClock(&m_clock);
    {
        const std::scoped_lock lock(g_takenMutex);
        g_taken.clear();
    }
    gf_setReceivedTaker(&lf_take);
    fakert::Scenario scenario =
        fakert::loadScenario(VORA_SOURCE_DIR "/data/scenarios/rt-demo.json", fakert::systemClock());
    // The scenario's rate limits are lowered to the same kRateLimitMs as the floor, so the
    // client's pacing and the fake service agree.
    scenario.rrl = kRateLimitMs;
    scenario.wrrl = kRateLimitMs;
    prepare(scenario);
    m_service = std::make_unique<fakert::FakeRtService>(std::move(scenario));
    m_service->start();
    // The base URL is taken after start(), once the service is listening.
    detail::setRtApiBase(m_service->baseUrl());
    detail::setRtLicence(kStandardLicence);
    setUserPosition(kUserLat, kUserLon, kUserAltitudeFt);
    g_rangeNm.store(40.0);
    g_trafficReader.refPos = LatLon{kUserLat, kUserLon};
    gf_updateTrafficBox();
    // Loop time starts at 5000, the base that the play-moment checks in the session tests count
    // from.
    g_clock.store(5000);
}

// Readers are joined before the service stops, so no reader thread is left talking to a stopped
// service. The rate-limit floor and the outage limit, which some tests change, are restored last.
void SessionTest::TearDown()
{
    stopReaders();
    m_service->stop();
    gf_setReceivedTaker(nullptr);
    detail::setRtApiBase("");
    detail::setRtLicence("");
    gf_setLoopClock(nullptr);
    setUserPosition(0.0, 0.0, 0.0);
    resetServiceState();
    detail::setLowestRateLimitMs(kLowestRateLimitMs);
    detail::setOutageLimit(std::chrono::milliseconds(0));
}

void SessionTest::startWeatherReader()
{
    m_weatherThread = std::thread(gf_weatherReader);
}

void SessionTest::startTrafficReader()
{
    m_trafficThread = std::thread(gf_trafficReader);
}

// gf_startTrafficReader receives the reference position and returns the running thread.
void SessionTest::startTrafficReaderAt(LatLon reference)
{
    m_trafficThread = gf_startTrafficReader(reference);
}

// Stop is requested on both readers before either is joined, so they wind down together. The
// joinable checks let this run when a reader was never started, or a second time from TearDown
// after a test already called it.
void SessionTest::stopReaders()
{
    g_weatherReader.requestStop();
    g_trafficReader.requestStop();
    if (m_weatherThread.joinable())
    {
        m_weatherThread.join();
    }
    if (m_trafficThread.joinable())
    {
        m_trafficThread.join();
    }
}

// An ASSERT failure here returns only from this helper; the calling test goes on, with the failure
// recorded.
void SessionTest::logInAndWaitForWeather()
{
    gf_authenticater();
    ASSERT_EQ(g_authenticated.load(), 1) << m_log.text();
    startWeatherReader();
    ASSERT_TRUE(waitFor([] { return g_qnhShown.load() != 0; })) << m_log.text();
}

// Makes every aircraft type of the scenario's fleets and parked aircraft a known model.
void SessionTest::knowScenarioTypes()
{
    g_knownModels.clear();
    for (const fakert::Operator& op : m_service->scenario().fleet)
    {
        for (const fakert::FleetType& t : op.aircraft)
        {
            g_knownModels.insert(t.type);
        }
    }
    for (const fakert::ParkedAircraft& p : m_service->scenario().parked)
    {
        g_knownModels.insert(p.type);
    }
}

void SessionTest::setRunning(bool running)
{
    const std::scoped_lock lock(g_trafficMutex);
    g_running = running ? 1 : 0;
}

// Returns a copy taken under the lock, so the caller can inspect it while the reader keeps
// writing.
std::vector<TrafficRecord> SessionTest::handedOver()
{
    const std::scoped_lock lock(g_trafficMutex);
    return g_trafficHandover;
}

std::vector<TrafficRecord> SessionTest::taken()
{
    const std::scoped_lock lock(g_takenMutex);
    return g_taken;
}

// Keeps only the /v5/traffic entries that are live requests, in the order of the service's log.
std::vector<fakert::LogEntry> SessionTest::liveRequests() const
{
    std::vector<fakert::LogEntry> live;
    for (fakert::LogEntry& e : m_service->log("/v5/traffic"))
    {
        if (fakert::isLiveTrafficRequest(e.fields))
        {
            live.push_back(std::move(e));
        }
    }
    return live;
}

} // namespace ovr::test

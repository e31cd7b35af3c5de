/*
 * Runs the program's main loop against a simulated SimConnect world and a fake traffic service, on
 * virtual time. SetUp resets the shared state and points UTC at the virtual clock. start opens
 * SimConnect, waits for the user aircraft's position, logs in, and takes the weather and the
 * buffered traffic reply. runFor then drives lf_mainLoop through the clock's onSleep hook. Between
 * passes the hook measures the pass, advances the world by 10 ms, dispatches messages and sends
 * live or parked requests when they are due. The remaining methods filter the recorded calls and
 * log lines.
 */
#include "virtual_session.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include "airports/apf_updates.h"
#include "app/main_loop.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/random_detail.h"
#include "core/range.h"
#include "core/stop_request.h"
#include "core/time_detail.h"
#include "core/user_on_ground.h"
#include "fake-rt/form_body.h"
#include "fake-rt/service_core.h"
#include "liveries/livery_matching.h"
#include "liveries/livery_tables.h"
#include "liveries/model_database.h"
#include "platform/simconnect/world_records.h"
#include "service/qnh.h"
#include "service/service_panel.h"
#include "service/traffic_handover.h"
#include "service/traffic_reader.h"
#include "service/weather_reader.h"
#include "simlink/object_events.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_detail.h"
#include "simlink/sim_link_reset.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/adding_stack.h"
#include "traffic/flight_plans.h"
#include "traffic/live_aircraft.h"
#include "traffic/received_intake.h"

namespace ovr::test
{

namespace
{

// The login uses this licence, and trackScenario gives the fake service an account for it, so the
// two match.
constexpr const char* kLicence = "virtual-session-licence";
// Each step between passes advances the world by this many milliseconds.
constexpr std::int64_t kPassMs = 10;

// Mirrors world_->nowMs() after each advance; together with the epoch it makes the session's UTC.
std::atomic<std::int64_t> g_virtualMs{0};
std::atomic<std::int64_t> g_sessionEpoch{kSessionEpoch};

// Serves as the UTC source set in SetUp: the epoch plus whole seconds, so 2,500 ms gives epoch +
// 2.
std::int64_t lf_virtualUtc()
{
    return g_sessionEpoch.load() + g_virtualMs.load() / 1000;
}

// The records of the live replies the main loop has yet to take.
std::size_t lf_handedOverCount()
{
    // Compared before and after a step, to tell whether the main loop took handed-over records.
    return gf_receivedWaiting();
}

// The CPU time of the calling thread.
// The pages the calling thread has faulted in so far.
long lf_threadPageFaults()
{
    // Minor and major faults are added together; runFor takes the difference over each pass.
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Measures the thread's CPU time rather than wall time, so runFor can tell the work in a pass
// apart from waiting.
std::chrono::nanoseconds lf_threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Keeps the fraction, unlike lf_virtualUtc: 2,500 ms gives epoch + 2.5. The fake service gets its
// time from here.
double lf_virtualSeconds()
{
    return static_cast<double>(g_sessionEpoch.load()) + static_cast<double>(g_virtualMs.load()) / 1000.0;
}

void lf_readModelDatabaseOnce()
{
    // Static, so the model database is read once per process; if gf_readDbase returns false, the
    // next start tries again.
    static bool read = false;
    if (!read)
    {
        read = gf_readDbase();
    }
}

} // namespace

std::int64_t sessionEpoch()
{
    return g_sessionEpoch.load();
}

void setSessionEpoch(std::int64_t epoch)
{
    g_sessionEpoch.store(epoch);
}

sim::Scenario airborneUser(double latitude, double longitude, double altitudeFt)
{
    sim::Scenario s;
    s.user.objectId = 1;
    s.user.pose.latDeg = latitude;
    s.user.pose.lonDeg = longitude;
    s.user.pose.altFt = altitudeFt;
    s.user.pose.onGround = false;
    s.user.pose.headingDeg = 90.0;
    s.user.pose.groundSpeedKt = 0.0;
    s.terrain.elevationFt = 0.0;
    return s;
}

// Returns an empty string when args is not an object, lacks the key, or holds a non-string there.
std::string argText(const sim::CallRecord& r, const char* key)
{
    return r.args.is_object() && r.args.contains(key) && r.args.at(key).is_string()
               ? r.args.at(key).get<std::string>()
               : std::string();
}

// Returns 0 when args is not an object, lacks the key, or holds a non-number there.
std::uint64_t argNumber(const sim::CallRecord& r, const char* key)
{
    return r.args.is_object() && r.args.contains(key) && r.args.at(key).is_number()
               ? r.args.at(key).get<std::uint64_t>()
               : 0;
}

fakert::Scenario trackScenario(std::vector<fakert::Track> tracks)
{
    fakert::Scenario s;
    s.name = "virtual";
    s.traffic.aircraft = 0;
    s.traffic.parkedGenerated = 0;
    // The licence's account runs out 30 days (2,592,000 s) after the epoch.
    s.accounts.push_back(
        fakert::Account{kLicence, 1, static_cast<double>(g_sessionEpoch.load()) + 86400.0 * 30, "rt-fake-1"});
    s.tracks = std::move(tracks);
    s.tracksEpoch = static_cast<double>(g_sessionEpoch.load());
    return s;
}

// Builds two points: `from` at startS and `to` at startS + seconds, both at the same altitude and
// speed.
fakert::Track straightTrack(std::string hex, std::string callsign, std::string type, std::string registration,
                            std::pair<double, double> from, std::pair<double, double> to, double altitudeFt,
                            double speedKt, double startS, double seconds)
{
    fakert::Track t;
    t.hex = std::move(hex);
    t.callsign = std::move(callsign);
    t.type = std::move(type);
    t.registration = std::move(registration);
    t.points.push_back(fakert::TrackPoint{startS, {from.first, from.second}, altitudeFt, speedKt});
    t.points.push_back(fakert::TrackPoint{startS + seconds, {to.first, to.second}, altitudeFt, speedKt});
    return t;
}

// Runs one piece of work at a time for a thread that waits for it.
class VirtualSession::Helper
{
  public:
    // The worker seeds its own random draws with 2 and waits for work or stop. If stop comes while
    // work is waiting, the work still runs before the thread returns.
    Helper()
        : thread_(
              [this]
              {
                  detail::seedRandom(2);
                  std::unique_lock lock(mutex_);
                  for (;;)
                  {
                      wake_.wait(lock, [this] { return work_ != nullptr || stop_; });
                      if (work_ == nullptr)
                      {
                          return;
                      }
                      try
                      {
                          (*work_)();
                      }
                      catch (...)
                      {
                          // The exception is kept for run() to rethrow on the caller's thread.
                          failure_ = std::current_exception();
                      }
                      work_ = nullptr;
                      wake_.notify_all();
                  }
              })
    {
    }
    // Sets stop under the lock, then wakes and joins the worker.
    ~Helper()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Blocks until the worker clears work_, so the pointer to the caller's function stays valid
    // while it runs. Any captured failure is rethrown once and then cleared.
    void run(const std::function<void()>& work)
    {
        std::unique_lock lock(mutex_);
        work_ = &work;
        wake_.notify_all();
        wake_.wait(lock, [this] { return work_ == nullptr; });
        if (failure_)
        {
            std::rethrow_exception(std::exchange(failure_, nullptr));
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* work_ = nullptr;
    std::exception_ptr failure_;
    bool stop_ = false;
    std::thread thread_; // last: it starts on the members above
};

VirtualSession::VirtualSession() = default;
VirtualSession::~VirtualSession() = default;

void VirtualSession::betweenPassesOnOwnThread()
{
    // The helper is made once, on first call; later calls keep it.
    if (!helper_)
    {
        helper_ = std::make_unique<Helper>();
    }
}

void VirtualSession::SetUp()
{
    // Virtual time restarts at 0, UTC comes from it, and random draws are seeded with 1. Traffic,
    // SimConnect link, queues and remembered liveries start empty.
    AppTest::SetUp();
    g_virtualMs.store(0);
    detail::setUtcSource(&lf_virtualUtc);
    detail::seedRandom(1);
    gf_clearTrafficState();
    gf_resetSimLinkForRestart();
    gf_resetSimQueues();
    gf_forgetRememberedLiveries();
    g_simIs2020.store(1);
}

void VirtualSession::TearDown()
{
    gf_clearTrafficState();
    // A session that learned at its stands counted updates of the park
    // airport's file; the next test starts with none.
    g_apfUpdates = 0;
    {
        // g_simConnect is cleared under its mutex before the handle is closed, so readers see null
        // rather than a closed handle.
        const std::lock_guard lock(g_simConnectMutex);
        g_simConnect = nullptr;
    }
    lf_closeSimConnect(h_);
    // World, position log and trace path are dropped; recordTo and start make new ones.
    world_.reset();
    positions_.reset();
    tracePath_.reset();
    gf_resetSimLinkForRestart();
    gf_setReceivedTaker(nullptr);
    // Weather and QNH state go back to standard pressure for the next test.
    g_weatherReader.lastQnh = kStandardQnhHpa;
    g_weatherReader.weatherOk.store(false);
    g_trafficReader.readerQnh.store(kStandardQnhHpa);
    g_qnhHpa.store(kStandardQnhHpa);
    g_qnhShown.store(0);
    detail::setUtcSource(nullptr);
    AppTest::TearDown();
}

void VirtualSession::start(sim::Scenario simScenario, fakert::Scenario service,
                           std::vector<std::string> unlogged)
{
    prepareWorkingFolder();
    std::filesystem::create_directories(g_outputInfoPath);
    gf_createFlightPlanFolder();
    lf_readModelDatabaseOnce();
    // The livery tables of the demo fleet (output/LiveriesScanned.xml), built
    // once per process as the start-up does.
    gf_processScannedLiveries();

    sim::WorldOptions options;
    options.unloggedCalls = std::move(unlogged);
    options.tracePath = tracePath_;
    // The world takes tracePath_ here, so recordTo has to be called before start to have any
    // effect.
    world_ = std::make_unique<sim::World>(std::move(simScenario), options);
    service_ = std::make_unique<fakert::ServiceCore>(std::move(service));

    // SimConnect_Open has to succeed (a result of 0 or more) under the same client name that
    // calls() filters on.
    ASSERT_GE(SimConnect_Open(&h_, "Vora", nullptr, 0, nullptr, 0), 0);
    {
        const std::lock_guard lock(g_simConnectMutex);
        g_simConnect = h_;
    }
    lf_setupSimConnect();
    {
        const std::lock_guard lock(g_simConnectMutex);
        SimConnect_RequestDataOnSimObject(g_simConnect, kReqUserOnGround, kDefUserOnGround,
                                          SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND, 0, 0, 0, 0);
    }
    // The user aircraft's data, as the session start waits for them.
    for (int i = 0; i < 40 && !gf_positionKnown(g_userPos.latitude, g_userPos.longitude); ++i)
    {
        gf_requestUserAcPosition(g_userPos);
        world_->advance(50);
        g_virtualMs.store(world_->nowMs());
        gf_dispatchPending(h_);
    }
    ASSERT_TRUE(gf_positionKnown(g_userPos.latitude, g_userPos.longitude));
    gf_setRange(RANGE.current.load());

    // The login and the buffered request, as the Traffic Reader makes them.
    const fakert::ServiceReply auth = service_->handle(
        fakert::kAuthPath, fakert::parseFormBody(fmt::format("license={}&software=Vora", kLicence)),
        lf_virtualSeconds());
    // The login has to answer 200; its GUID goes into every later request.
    ASSERT_EQ(auth.body.value("status", 0), 200) << auth.body.dump();
    g_trafficReader.guid = auth.body.at("GUID").get<std::string>();
    // The weather's QNH, which a session has before its Traffic Reader
    // starts: the altitudes received are corrected by it.
    const fakert::ServiceReply weather = service_->handle(
        fakert::kWeatherPath,
        fakert::parseFormBody(fmt::format(
            "GUID={}&querytype=locwx&toffset=0&lat={:.4f}&lon={:.4f}&alt=0&airports={}", g_trafficReader.guid,
            g_userPos.latitude, g_userPos.longitude, service_->scenario().airport.icao)),
        lf_virtualSeconds());
    std::int32_t weatherStatus = 0;
    ASSERT_EQ(g_weatherReader.takeWeatherReply(weather.body.dump(), weatherStatus), 200)
        << weather.body.dump();
    // The reference position is set to the user before the traffic box is worked out and the
    // buffered request body is made from it.
    g_trafficReader.refPos.store(LatLon{g_userPos.latitude, g_userPos.longitude});
    gf_updateTrafficBox();
    const fakert::ServiceReply buffered = service_->handle(
        fakert::kTrafficPath, fakert::parseFormBody(g_trafficReader.trafficRequestBody(true)),
        lf_virtualSeconds());
    if (positions_)
    {
        positions_->write(lf_virtualSeconds(), buffered.aircraft);
    }
    std::int32_t status = 0;
    g_trafficReader.takeBufferedReply(buffered.body.dump(), status);
    // The first live request is due rrl ms after now.
    nextLiveMs_ = world_->nowMs() + g_trafficReader.rrl.load();
}

void VirtualSession::recordTo(std::filesystem::path trace, std::filesystem::path positions)
{
    tracePath_ = std::move(trace);
    positions_ = std::make_unique<fakert::PositionLog>(positions);
}

void VirtualSession::feed()
{
    if (world_->nowMs() < nextLiveMs_)
    {
        return;
    }
    // The next slot is at least 1 ms later even when rrl is 0 or below; with rrl 5000 a request
    // goes out every 5000 ms.
    nextLiveMs_ += std::max(g_trafficReader.rrl.load(), 1);
    // A parked-traffic request takes the next request slot, as the reader
    // serves it between two live requests.
    if (g_trafficReader.parkedRequest.exchange(false))
    {
        std::uint64_t sequence = 0;
        const std::string body = g_trafficReader.parkedRequestBody(sequence);
        const std::string reply =
            parkedRefusal_
                ? nlohmann::json{{"status", *parkedRefusal_}, {"message", "refused"}}.dump()
                : service_->handle(fakert::kTrafficPath, fakert::parseFormBody(body), lf_virtualSeconds())
                      .body.dump();
        g_trafficReader.takeParkedReply(reply, sequence);
        ++parkedReplies_;
        return;
    }
    const fakert::ServiceReply reply = service_->handle(
        fakert::kTrafficPath, fakert::parseFormBody(g_trafficReader.trafficRequestBody(false)),
        lf_virtualSeconds());
    if (positions_)
    {
        positions_->write(lf_virtualSeconds(), reply.aircraft);
    }
    // Counted before the reply is taken. A 200 reply with records that leaves the count unchanged
    // counts as dropped.
    const std::size_t waited = lf_handedOverCount();
    if (g_trafficReader.takeLiveReply(reply.body.dump()) == 200)
    {
        const std::int64_t count = g_trafficReader.liveCount.load();
        recordsSent_ += count;
        repliesDropped_ += count > 0 && lf_handedOverCount() == waited ? 1 : 0;
    }
    // Every live request is counted, whatever its status.
    ++liveReplies_;
}

void VirtualSession::stepOutsideThePasses()
{
    const std::function<void()> work = [this]
    {
        world_->advance(kPassMs);
        g_virtualMs.store(world_->nowMs());
        gf_dispatchPending(h_);
        feed();
    };
    // The step runs on the helper thread only after betweenPassesOnOwnThread; otherwise it runs on
    // the calling thread.
    if (helper_)
    {
        helper_->run(work);
    }
    else
    {
        work();
    }
}

void VirtualSession::wakeLate(int oneIn, int mostMs)
{
    lateOneIn_ = oneIn;
    // The most is raised to at least 20, so the 20..most draw in sleepOnIfLate has a valid range.
    lateMostMs_ = std::max(mostMs, 20);
}

void VirtualSession::holdUpStart(std::chrono::milliseconds duration)
{
    // Steps in whole passes: 95 ms gives 9 steps, while the clock still advances by the full
    // duration.
    for (std::int64_t i = 0; i < duration.count() / kPassMs; ++i)
    {
        world_->advance(kPassMs);
        g_virtualMs.store(world_->nowMs());
        gf_dispatchPending(h_);
    }
    clock.advance(duration);
    // A request slot that has already passed moves up to now, so feed sends one request rather
    // than a run of catch-up requests.
    nextLiveMs_ = std::max(nextLiveMs_, world_->nowMs());
}

void VirtualSession::sleepOnIfLate()
{
    // oneIn of 0 or less turns late waking off; otherwise it happens when the draw from 1..oneIn
    // is 1.
    if (lateOneIn_ <= 0 || std::uniform_int_distribution<int>(1, lateOneIn_)(lateDraws_) != 1)
    {
        return;
    }
    // A draw of 57 ms gives 5 steps, and the clock advances 50 ms.
    const std::int64_t passes = std::uniform_int_distribution<int>(20, lateMostMs_)(lateDraws_) / kPassMs;
    for (std::int64_t i = 0; i < passes; ++i)
    {
        stepOutsideThePasses();
    }
    clock.advance(std::chrono::milliseconds(passes * kPassMs));
}

void VirtualSession::runFor(std::chrono::milliseconds duration,
                            const std::function<void(std::int64_t)>& perPass)
{
    const std::int64_t end = world_->nowMs() + duration.count();
    g_stop.store(0);
    passTimes_.clear();
    long faultsStarted = lf_threadPageFaults();
    auto passStarted = std::chrono::steady_clock::now();
    std::chrono::nanoseconds cpuStarted = lf_threadCpu();
    std::size_t handedOver = lf_handedOverCount();
    // The hook runs when the main loop sleeps, that is, at each pass's end. It records the pass's
    // wall time, CPU time, page faults and records taken, then steps the world.
    clock.onSleep = [this, end, &perPass, &passStarted, &cpuStarted, &handedOver, &faultsStarted]
    {
        const std::chrono::nanoseconds cpuEnded = lf_threadCpu();
        const auto passEnded = std::chrono::steady_clock::now();
        const long faults = lf_threadPageFaults() - faultsStarted;
        const std::size_t left = lf_handedOverCount();
        passTimes_.push_back(PassTime{passEnded - passStarted, left < handedOver, cpuEnded - cpuStarted,
                                      faults, left < handedOver ? handedOver - left : 0});
        stepOutsideThePasses();
        sleepOnIfLate();
        if (perPass)
        {
            perPass(world_->nowMs());
        }
        if (world_->nowMs() >= end)
        {
            g_stop.store(1);
        }
        // Measures restart after the between-pass work, so that work counts toward betweenPasses_
        // and not toward the next pass.
        handedOver = lf_handedOverCount();
        faultsStarted = lf_threadPageFaults();
        passStarted = std::chrono::steady_clock::now();
        cpuStarted = lf_threadCpu();
        betweenPasses_ += passStarted - passEnded;
    };
    // The loop runs until the hook sets g_stop. The hook is cleared afterwards because it holds
    // references to this function's locals.
    lf_mainLoop();
    clock.onSleep = nullptr;
    g_stop.store(0);
    dumpIfAsked();
}

void VirtualSession::dumpIfAsked() const
{
    if (std::getenv("VORA_TRAFFIC_DUMP") == nullptr)
    {
        return;
    }
    for (const std::string& line : logLines())
    {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    for (const LiveAc& a : g_liveAircraft)
    {
        // %.*s with the size, because the state text is a string_view that need not end in a NUL.
        std::fprintf(stderr, "%s %.*s sz %zu\n", a.callsign.c_str(),
                     static_cast<int>(gf_simStateText(a.sim.simState).size()),
                     gf_simStateText(a.sim.simState).data(), a.samples.size());
    }
    for (const sim::CallRecord& r : calls("SimConnect_AICreateNonATCAircraft"))
    {
        std::fprintf(stderr, "%lld %s\n", static_cast<long long>(r.atMs), r.args.dump().c_str());
    }
}

std::int64_t VirtualSession::nowMs() const
{
    return world_->nowMs();
}

std::vector<sim::CallRecord> VirtualSession::calls(std::string_view fn) const
{
    std::vector<sim::CallRecord> out;
    for (sim::CallRecord& c : world_->calls())
    {
        // Keeps only calls of the client that start() opened, and only of `fn` unless fn is empty.
        if (c.client == "Vora" && (fn.empty() || c.fn == fn))
        {
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::vector<sim::CallRecord> VirtualSession::events(std::uint32_t eventId) const
{
    std::vector<sim::CallRecord> out;
    for (sim::CallRecord& c : calls("SimConnect_TransmitClientEvent"))
    {
        // A call with no event_id reads as 0, so it matches only eventId 0.
        if (c.args.is_object() && c.args.value("event_id", 0u) == eventId)
        {
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::vector<std::string> VirtualSession::logWith(std::string_view text) const
{
    std::vector<std::string> out;
    for (const std::string& line : logLines())
    {
        // Matches the text anywhere in the line.
        if (line.find(text) != std::string::npos)
        {
            out.push_back(line);
        }
    }
    return out;
}

} // namespace ovr::test

// The intake pass by pass: records taken from the hand-over, the filters of
// a known aircraft's new records, the pacing of creations and removals, the
// records of an aircraft and the operations on its object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/code_pool.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "platform/simconnect/world_records.h"
#include "service/traffic_handover.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/adding_stack.h"
#include "traffic/callsign_choices.h"
#include "traffic/queues.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_lists.h"
#include "traffic/live_spawn.h"
#include "traffic/not_created.h"
#include "traffic/received_intake.h"
#include "traffic/received_intake_detail.h"
#include "traffic/received_traffic.h"
#include "traffic/record_checks.h"
#include "virtual_session.h"

namespace ovr::test
{
namespace
{

// A ground record as a real-time run's service sent it: data and sending
// times in seconds of the run.
struct GroundArrival
{
    double dataS;
    double sentS;
    double lat;
    double lon;
    double kt;
    double track;
};

// The session around a user aircraft without traffic; the test drives the
// passes itself.
class IntakeTest : public VirtualSession
{
  protected:
    void SetUp() override
    {
        VirtualSession::SetUp();
        start(airborneUser(), trackScenario({}));
        g_clock.store(0);
        {
            const std::lock_guard lock(g_trafficMutex);
            g_running = 1;
        }
    }

    void TearDown() override
    {
        {
            const std::lock_guard lock(g_parkAirportsMutex);
            g_parkAirport = Airport{};
        }
        VirtualSession::TearDown();
    }

    // Ground traffic is taken where the user sees it: the records' place is
    // the park airport.
    static void parkAirportAtTheRecords()
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport.icao = IcaoCode("EHAM");
        g_parkAirport.latitude = 52.6;
        g_parkAirport.longitude = 3.1;
    }

    // A B738 at cruise near the user.
    static TrafficRecord record(std::uint32_t hex, double dataTime, double groundSpeed = 450.0)
    {
        TrafficRecord r;
        r.hexId = hex;
        r.callsign = fmt::format("KLM{}", hex % 1000);
        r.registration = "PH-ABC";
        r.key.model = gf_modelId("B738");
        r.key.airline = gf_airlineId("KLM");
        r.sample.latitude = 52.6;
        r.sample.longitude = 3.1;
        r.sample.altitude = 30000.0;
        r.sample.groundSpeed = groundSpeed;
        r.sample.track = 90.0;
        r.sample.airborne = 1;
        r.dataTime = dataTime;
        return r;
    }

    // A ground record of an A380 (UAE53's transponder) as a real-time run's
    // service sent it, played `delayS` after its data.
    static TrafficRecord groundRecord(const GroundArrival& a, double dataTime, double delayS)
    {
        TrafficRecord r = record(0x8969c9, dataTime, a.kt);
        r.callsign = "UAE53";
        r.sample.airborne = 0;
        r.sample.altitude = 372.0;
        r.sample.latitude = a.lat;
        r.sample.longitude = a.lon;
        r.sample.track = a.track;
        r.sample.playMoment = static_cast<std::int64_t>((a.dataS + delayS) * 100.0);
        return r;
    }

    static std::size_t waiting() { return gf_receivedWaiting(); }

    // An aircraft in the air decided for creation, before its samples.
    static LiveAc decidedInTheAir(const char* callsign)
    {
        LiveAc ac;
        ac.aiKey = 0x400001;
        ac.callsign = callsign;
        ac.phase = Phase::air;
        ac.sim.simState = SimState::adding;
        return ac;
    }

    // Its creation waits its turn in the queue; no request is sent yet.
    static void queueCreation(const LiveAc& ac)
    {
        g_liveAircraft.push_back(ac);
        CreateRequest request;
        request.key = ac.aiKey;
        request.callsign = ac.callsign;
        g_createQueueLive.push_back(request);
        const std::lock_guard lock(g_simConnectMutex);
        g_createRequests.clear();
    }

    // A B738 cruising east at 450 kt, `seconds` into its flight; each
    // aircraft has a place of its own near the user. Its reported speed
    // rises by a knot a second, too little to move its place.
    static double reportedKt(double seconds) { return 450.0 + seconds; }
    static TrafficRecord cruising(std::uint32_t n, double seconds)
    {
        constexpr double kSpeedKt = 450.0;
        TrafficRecord r = record(0x400000 + n, 1000.0 + seconds, reportedKt(seconds));
        r.callsign = fmt::format("KLM{}", n);
        r.sample.latitude = 52.0 + 0.01 * (n % 100);
        r.sample.longitude = 2.5 + 0.05 * (n / 100) +
                             kSpeedKt * seconds / 3600.0 / 60.0 / std::cos(r.sample.latitude * kDegToRad);
        return r;
    }

    // One reply of `count` aircraft, `seconds` into their flights.
    static void reply(std::uint32_t count, double seconds)
    {
        std::vector<TrafficRecord> batch;
        for (std::uint32_t n = 0; n < count; ++n)
        {
            batch.push_back(cruising(n, seconds));
        }
        gf_queueReceivedTraffic(batch, kLivePlayOffset);
    }

    // The aircraft of these whose newest record is not the one sent
    // `seconds` into their flights.
    static std::vector<std::uint32_t> behind(const std::vector<std::uint32_t>& aircraft, double seconds)
    {
        std::vector<std::uint32_t> late;
        for (const std::uint32_t n : aircraft)
        {
            const LiveAc* ac = gf_findLiveAc(0x400000 + n);
            if (ac == nullptr || ac->lastDataTime != 1000.0 + seconds)
            {
                late.push_back(n);
            }
        }
        return late;
    }
};

// A busy airport: a reply of 1,000 aircraft every three seconds. Two records
// a pass would need five seconds for one; every reply is taken whole before
// the next arrives instead, and no pass takes more than its bound.
TEST_F(IntakeTest, EveryAircraftOfABusyAirportTakesEveryReply)
{
    constexpr std::uint32_t kAircraft = 1000;
    constexpr int kPassesApart = 300;
    std::vector<std::uint32_t> all(kAircraft);
    std::iota(all.begin(), all.end(), 0u);
    detail::resetIntakeCounts();
    for (int n = 0; n < 4; ++n)
    {
        const double seconds = 3.0 * n;
        reply(kAircraft, seconds);
        for (int pass = 0; pass < kPassesApart; ++pass)
        {
            lf_handleAddingStack();
        }
        EXPECT_EQ(waiting(), 0u) << "reply " << n;
        EXPECT_EQ(behind(all, seconds), std::vector<std::uint32_t>{}) << "reply " << n;
    }
    EXPECT_EQ(detail::intakeCounts().taken, 4u * kAircraft);
    EXPECT_LE(detail::intakeCounts().mostInOnePass, detail::kMostRecordsPerPass);
}

// A reply of 1,000 aircraft is sorted a bounded share a pass, the records of
// the aircraft in the simulator apart from the others, before any is taken:
// sorted in one pass, it made that pass several times as long as the others.
// Once sorted, the shown aircraft's records still go first.
TEST_F(IntakeTest, AReplyOfAThousandIsSortedAShareAPassAndTheShownGoFirst)
{
    constexpr std::uint32_t kAircraft = 1000;
    reply(kAircraft, 0.0);
    for (int pass = 0; pass < 100; ++pass)
    {
        lf_handleAddingStack();
    }
    ASSERT_EQ(g_liveAircraft.size(), kAircraft);
    std::uint64_t shownCount = 0;
    for (std::uint32_t n = 0; n < kAircraft; n += 4)
    {
        LiveAc* ac = gf_findLiveAc(0x400000 + n);
        ac->sim.simState = SimState::adding;
        ac->addingSince = g_clock.load();
        ++shownCount;
    }
    detail::resetIntakeCounts();
    reply(kAircraft, 3.0);
    constexpr std::size_t kSortPasses = (kAircraft + detail::kMostSortedPerPass - 1) / detail::kMostSortedPerPass;
    int firstTakingPass = -1;
    for (int pass = 0; pass < 100; ++pass)
    {
        lf_handleAddingStack();
        const detail::IntakeCounts& counts = detail::intakeCounts();
        if (firstTakingPass < 0 && counts.taken > 0)
        {
            firstTakingPass = pass;
        }
        if (counts.taken > counts.shownTaken)
        {
            EXPECT_EQ(counts.shownTaken, shownCount) << "an other aircraft's record before a shown one's, pass " << pass;
        }
    }
    EXPECT_EQ(firstTakingPass, static_cast<int>(kSortPasses) - 1);
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(detail::intakeCounts().mostSortedInOnePass, detail::kMostSortedPerPass);
    EXPECT_LE(detail::intakeCounts().mostInOnePass, detail::kMostRecordsPerPass);
}

// A backlog that never clears: 2,000 aircraft every half second, more than
// the bound lets a pass take. No pass takes more than the bound, what waits
// stays within a record per aircraft, and the aircraft in the simulator
// still take every reply: their records go first.
TEST_F(IntakeTest, ABacklogThatNeverClearsKeepsThePassBoundedAndTheShownAircraftCurrent)
{
    constexpr std::uint32_t kAircraft = 2000;
    constexpr int kPassesApart = 50;
    static_assert(kAircraft > kPassesApart * detail::kMostRecordsPerPass);
    reply(kAircraft, 0.0);
    for (int pass = 0; pass < 100; ++pass)
    {
        lf_handleAddingStack();
    }
    ASSERT_EQ(g_liveAircraft.size(), kAircraft);
    // Every fortieth aircraft is being created: those the user sees.
    std::vector<std::uint32_t> shown;
    for (std::uint32_t n = 0; n < kAircraft; n += 40)
    {
        LiveAc* ac = gf_findLiveAc(0x400000 + n);
        ac->sim.simState = SimState::adding;
        ac->addingSince = g_clock.load();
        shown.push_back(n);
    }
    detail::resetIntakeCounts();
    std::size_t mostWaiting = 0;
    for (int n = 1; n <= 6; ++n)
    {
        const double seconds = 3.0 * n;
        reply(kAircraft, seconds);
        for (int pass = 0; pass < kPassesApart; ++pass)
        {
            lf_handleAddingStack();
            mostWaiting = std::max(mostWaiting, waiting());
        }
        EXPECT_EQ(behind(shown, seconds), std::vector<std::uint32_t>{}) << "reply " << n;
    }
    EXPECT_EQ(detail::intakeCounts().mostInOnePass, detail::kMostRecordsPerPass);
    EXPECT_LE(mostWaiting, std::size_t{kAircraft});
    EXPECT_GT(detail::intakeCounts().superseded, 0u);
}

// New aircraft of a whole reply are decided in one pass. Only as many go in
// line for creation as the throttle allows, counting those whose keys are
// still on the adding stack: at one creation per 500 ms the rest would wait
// out their minute in adding2sim and be dropped.
TEST_F(IntakeTest, AReplyOfNewAircraftPutsNoMoreInLineForCreationThanTheThrottleAllows)
{
    constexpr std::uint32_t kAircraft = 300;
    MAX_LIVE_SEL.current.store(static_cast<std::int32_t>(kAircraft));
    std::size_t mostInLine = 0;
    std::size_t entered = 0;
    // Past the play offset, so that the aircraft's moments come.
    for (int n = 0; n < 25; ++n)
    {
        reply(kAircraft, 2.0 * n);
        for (int pass = 0; pass < 200; ++pass)
        {
            lf_handleAddingStack();
            mostInLine = std::max(mostInLine, g_addingStack.size() + g_createQueueLive.size());
        }
    }
    for (const LiveAc& ac : g_liveAircraft)
    {
        entered += ac.sim.simState == SimState::adding ? 1 : 0;
    }
    EXPECT_GT(entered, 0u);
    EXPECT_LE(mostInLine, 11u);
}

// Creations go one per 500 ms, so the last aircraft of a reply waits
// seconds for its turn. Each is created where its data has come to when its
// creation is sent, not where it was when it was decided: cruising at
// 450 kt, the last of eight had fallen 900 m behind. It starts at the speed
// its data has there, not at the older sample's.
TEST_F(IntakeTest, AnAircraftThatWaitedForItsCreationIsCreatedWhereItsDataHasComeTo)
{
    constexpr std::uint32_t kAircraft = 8;
    constexpr std::int64_t kReplyPasses = 200;
    MAX_LIVE_SEL.current.store(static_cast<std::int32_t>(kAircraft));
    {
        const std::lock_guard lock(g_simConnectMutex);
        g_createRequests.clear();
    }
    std::size_t seen = 0;
    double worstMetres = 0.0;
    double worstKt = 0.0;
    for (int n = 0; n < 25; ++n)
    {
        reply(kAircraft, 2.0 * n);
        for (std::int64_t pass = 0; pass < kReplyPasses; ++pass)
        {
            lf_handleAddingStack();
            const std::lock_guard lock(g_simConnectMutex);
            for (; seen < g_createRequests.size(); ++seen)
            {
                const CreateRequest& r = g_createRequests[seen];
                // The reply sent at clock c plays c + 30 s: its data, `seconds`
                // into the flights, is where the aircraft is on the clock now.
                const double seconds = static_cast<double>(g_clock.load() - kLivePlayOffset * 100) / 100.0;
                const TrafficRecord data = cruising(r.key - 0x400000, seconds);
                worstMetres =
                    std::max(worstMetres, gf_distanceNm({r.initPosition.Latitude, r.initPosition.Longitude},
                                                        {data.sample.latitude, data.sample.longitude}) *
                                              kMetresPerNm);
                // And with the speed it has there.
                const LiveAc* ac = gf_findLiveAc(r.key);
                ASSERT_NE(ac, nullptr);
                worstKt = std::max(worstKt, std::fabs(ac->samples.front().groundSpeed - reportedKt(seconds)));
            }
        }
    }
    EXPECT_EQ(seen, kAircraft);
    EXPECT_LT(worstMetres, 150.0);
    EXPECT_LT(worstKt, 0.5);
}

// Decided where its data turned, with the bank the data reported there, an
// aircraft that waited for its creation until its data flew straight again
// is created with its wings level: it flew on straight banked 28 degrees.
TEST_F(IntakeTest, AnAircraftThatWaitedForItsCreationTakesTheBankOfWhereItsDataHasComeTo)
{
    LiveAc ac = decidedInTheAir("KLM1");
    for (int k = 0; k < 5; ++k)
    {
        PositionSample s = record(ac.aiKey, 1000.0 + 6.0 * k, 220.0).sample;
        s.longitude += 0.01 * k;
        s.track = k < 2 ? 260.0 + 15.0 * k : 290.0;
        s.rollKnown = 1;
        s.roll = -28.0 * kDegToRad;
        s.playMoment = 600 * k;
        ac.samples.push_back(s);
    }
    ac.cur.bank = ac.samples.front().roll;
    queueCreation(ac);
    g_clock.store(1500);
    lf_handleAddingStack();
    const std::lock_guard lock(g_simConnectMutex);
    ASSERT_EQ(g_createRequests.size(), 1u);
    EXPECT_DOUBLE_EQ(g_createRequests.front().initPosition.Bank, 0.0);
    EXPECT_DOUBLE_EQ(g_liveAircraft.front().cur.bank, 0.0);
}

// Its reports ran out while it waited for its creation (leaving the range):
// it is not created, to hang still at its last report until it is removed.
TEST_F(IntakeTest, AnAircraftWhoseReportsRanOutWhileItWaitedIsNotCreated)
{
    LiveAc ac = decidedInTheAir("DLH1");
    for (int k = 0; k < 2; ++k)
    {
        PositionSample s = record(ac.aiKey, 1000.0 + 4.0 * k, 310.0).sample;
        s.longitude -= 0.01 * k;
        s.playMoment = 400 * k;
        ac.samples.push_back(s);
    }
    queueCreation(ac);
    g_clock.store(900);
    lf_handleAddingStack();
    {
        const std::lock_guard lock(g_simConnectMutex);
        EXPECT_TRUE(g_createRequests.empty());
    }
    EXPECT_TRUE(g_createQueueLive.empty());
    EXPECT_NE(g_liveAircraft.front().sim.erase, 0);
    EXPECT_EQ(logWith("not created: its reports ran out while 0 aircraft waited for creation").size(), 1u);
}

TEST_F(IntakeTest, SevenRecordsAreTakenTwoAPassFromTheBack)
{
    std::vector<TrafficRecord> batch;
    for (std::uint32_t i = 0; i < 7; ++i)
    {
        batch.push_back(record(0x400000 + i, 1000.0));
    }
    gf_queueReceivedTraffic(batch, kLivePlayOffset);
    std::vector<std::size_t> left;
    for (int pass = 0; pass < 4; ++pass)
    {
        lf_handleAddingStack();
        left.push_back(waiting());
    }
    EXPECT_EQ(left, (std::vector<std::size_t>{5, 3, 1, 0}));
    ASSERT_EQ(g_liveAircraft.size(), 7u);
    EXPECT_EQ(g_liveAircraft.front().aiKey, 0x400006u); // the last record first
    EXPECT_EQ(g_liveAircraft.back().aiKey, 0x400000u);
}

struct UpdateCase
{
    const char* label;
    double seconds;     // after the first record
    double groundSpeed; // of the second record
    double firstSpeed;
    bool taken;
    bool sameTrack = false; // on the first's track: the spacing rule applies
};

class UpdateFilterTest : public IntakeTest, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(UpdateFilterTest, ASecondRecordIsTakenOrDropped)
{
    const UpdateCase& c = GetParam();
    parkAirportAtTheRecords();
    TrafficRecord first = record(0x400100, 1000.0, c.firstSpeed);
    first.sample.airborne = c.firstSpeed > 60.0 ? 1 : 0;
    gf_takeReceivedAc(first);
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    TrafficRecord second = record(0x400100, 1000.0 + c.seconds, c.groundSpeed);
    second.sample.airborne = first.sample.airborne;
    second.sample.longitude += 0.001; // moved on, not a repeat, within reach
    second.sample.track = c.sameTrack ? first.sample.track : 45.0;
    gf_takeReceivedAc(second);
    EXPECT_EQ(g_liveAircraft.front().samples.size(), c.taken ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateFilterTest,
                         ::testing::Values(UpdateCase{"two_seconds_later", 2.0, 450.0, 450.0, true},
                                           UpdateCase{"same_time", 0.0, 450.0, 450.0, false},
                                           UpdateCase{"under_a_second_later", 0.8, 450.0, 450.0, false},
                                           UpdateCase{"ten_times_faster", 2.0, 60.0, 5.5, false},
                                           UpdateCase{"from_standing_to_90_kt", 2.0, 90.0, 4.0, false},
                                           UpdateCase{"slow_close_behind", 4.0, 6.0, 8.0, false, true},
                                           UpdateCase{"standing_close_behind_a_roll", 4.0, 0.0, 8.0, true, true}),
                         [](const ::testing::TestParamInfo<UpdateCase>& i) { return std::string(i.param.label); });

// A record every step, each moved on by its speed over its seconds (plus a
// sideways jump where given); a frozen record repeats the place of the one
// before it, and one put back lies that far behind its place.
struct RecordStep
{
    double seconds;
    double groundSpeed;
    double jumpNm; // sideways (north) beyond the way flown
    double backNm; // this record only, back along the way
    bool frozen;
};

struct SequenceCase
{
    const char* label;
    std::vector<RecordStep> steps;
    std::size_t samples; // in the stream afterwards
    bool removed;
};

class RecordSequenceTest : public IntakeTest, public ::testing::WithParamInterface<SequenceCase>
{
};

TEST_P(RecordSequenceTest, OneBadRecordIsRefusedWithoutLockingTheAircraftOut)
{
    const SequenceCase& c = GetParam();
    parkAirportAtTheRecords();
    double t = 1000.0;
    double eastNm = 0.0;
    double northNm = 0.0;
    LatLon reported{};
    for (const RecordStep& step : c.steps)
    {
        t += step.seconds;
        eastNm += step.groundSpeed * step.seconds / 3600.0;
        northNm += step.jumpNm;
        TrafficRecord r = record(0x400200, t, step.groundSpeed);
        r.sample.airborne = step.groundSpeed > 100.0 ? 1 : 0;
        r.sample.altitude = r.sample.airborne != 0 ? 3000.0 : 0.0;
        const LatLon east = gf_destinationPoint({52.6, 3.1}, kPi / 2.0, (eastNm - step.backNm) * kFeetPerNm);
        const LatLon p = step.frozen ? reported : gf_destinationPoint(east, 0.0, northNm * kFeetPerNm);
        if (step.backNm == 0.0)
        {
            reported = p;
        }
        r.sample.latitude = p.lat;
        r.sample.longitude = p.lon;
        gf_takeReceivedAc(r);
    }
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft.front().sim.erase != 0, c.removed);
    if (!c.removed)
    {
        EXPECT_EQ(g_liveAircraft.front().samples.size(), c.samples);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSequenceTest,
    ::testing::Values(
        SequenceCase{"hold_point_to_airborne_then_climbing",
                     {{0, 11, 0, 0, false}, {20, 129, 0, 0, false}, {20, 135, 0, 0, false}, {20, 140, 0, 0, false}},
                     3,
                     false},
        SequenceCase{"one_speed_glitch_while_standing",
                     {{0, 4, 0, 0, false}, {20, 90, 0, 0, false}, {20, 4, 0, 0, false}},
                     2,
                     false},
        SequenceCase{"a_jump_eight_miles_aside_is_refused",
                     {{0, 450, 0, 0, false}, {10, 450, 0, 0, false}, {10, 450, 8, 0, false}},
                     2,
                     false},
        SequenceCase{"a_jump_the_next_record_confirms_recreates",
                     {{0, 450, 0, 0, false}, {10, 450, 8, 0, false}, {10, 450, 0, 0, false}},
                     0,
                     true},
        // Records 8 s apart on final, one of them 1.5 km back: within reach
        // of the one before it, but behind it.
        SequenceCase{"one_record_behind_on_final_is_dropped",
                     {{0, 150, 0, 0, false},
                      {8, 150, 0, 0, false},
                      {8, 150, 0, 0.81, false},
                      {8, 150, 0, 0, false},
                      {8, 150, 0, 0, false}},
                     4,
                     false},
        // Taken off a straight way between its neighbours, which agree
        // without it: taken back out of the stream.
        SequenceCase{"one_record_aside_between_two_is_taken_back",
                     {{0, 250, 0, 0, false},
                      {20, 250, 0, 0, false},
                      {20, 250, 2.0, 0, false},
                      {20, 250, -2.0, 0, false},
                      {20, 250, 0, 0, false}},
                     4,
                     false},
        // The place stands still for 16 s while the data time goes on, then
        // the reports catch up: one aircraft flying on (records 2 s apart on
        // a straight way are taken every 6 s).
        SequenceCase{"a_frozen_place_that_catches_up_is_one_aircraft",
                     {{0, 150, 0, 0, false},
                      {2, 150, 0, 0, false},
                      {2, 150, 0, 0, false},
                      {2, 150, 0, 0, true},
                      {2, 150, 0, 0, true},
                      {2, 150, 0, 0, true},
                      {2, 150, 0, 0, true},
                      {2, 150, 0, 0, true},
                      {2, 150, 0, 0, true},
                      {2, 150, 0, 0, true},
                      {2, 150, 0, 0, true},
                      {2, 150, 0, 0, false},
                      {2, 150, 0, 0, false}},
                     3,
                     false}),
    [](const ::testing::TestParamInfo<SequenceCase>& i) { return std::string(i.param.label); });

// A way too short for the speed is one the aircraft waited, slowed or
// circled on: never a jump. Only a clear way backwards at speed is refused.
struct WayCase
{
    const char* label;
    double kt;
    double wayNm;      // from the last record to the next
    double bearingDeg; // of that way; both records fly east
    bool agrees;
};

class WayTest : public ::testing::TestWithParam<WayCase>
{
};

TEST_P(WayTest, OnlyAWayTheAircraftCannotHaveGoneDisagrees)
{
    const WayCase& c = GetParam();
    PositionSample last;
    last.latitude = 52.0;
    last.longitude = 4.0;
    last.groundSpeed = c.kt;
    last.track = 90.0;
    PositionSample next = last;
    const LatLon at = gf_destinationPoint({52.0, 4.0}, c.bearingDeg * kDegToRad, c.wayNm * kFeetPerNm);
    next.latitude = at.lat;
    next.longitude = at.lon;
    EXPECT_EQ(gf_wayAgrees(last, next), c.agrees);
}

INSTANTIATE_TEST_SUITE_P(Cases, WayTest,
                         ::testing::Values(WayCase{"on_its_way", 150.0, 0.42, 90.0, true},
                                           // 9 s at 150 kt: its place was frozen most of them
                                           WayCase{"a_frozen_place_moved_on_a_little", 150.0, 0.1, 90.0, true},
                                           // 20 s at 70 kt over the ground, circling in a thermal
                                           WayCase{"a_glider_circling_between_reports", 70.0, 0.1, 300.0, true},
                                           WayCase{"backwards_at_speed", 150.0, 0.3, 270.0, false}),
                         [](const ::testing::TestParamInfo<WayCase>& i) { return std::string(i.param.label); });

// Its callsign and model far off is another aircraft: an arrival and a
// departure under one flight number are both shown.
TEST_F(IntakeTest, TheSameFlightUnderAnotherTransponderIdIsDroppedNotAnotherFarOff)
{
    gf_takeReceivedAc(record(0x400200, 1000.0));
    TrafficRecord twin = record(0x400201, 1001.0);
    twin.callsign = g_liveAircraft.front().callsign;
    twin.sample.longitude += 0.05; // 1.8 NM on
    gf_takeReceivedAc(twin);
    EXPECT_EQ(g_liveAircraft.size(), 1u);
    TrafficRecord other = twin;
    other.key.model = gf_modelId("A320");
    gf_takeReceivedAc(other);
    EXPECT_EQ(g_liveAircraft.size(), 2u);
    TrafficRecord farOff = twin;
    farOff.hexId = 0x400202;
    farOff.sample.longitude += 0.3; // 12.7 NM from the first
    gf_takeReceivedAc(farOff);
    EXPECT_EQ(g_liveAircraft.size(), 3u);
}

TEST_F(IntakeTest, AnUnknownTypeOrAnUnadmittedCategoryIsNotTaken)
{
    TrafficRecord unknown = record(0x400300, 1000.0);
    unknown.registration.clear();
    unknown.key.model = gf_modelId("ZZZZ");
    gf_takeReceivedAc(unknown);
    HELICOPTERS.current.store(false);
    TrafficRecord helicopter = record(0x400301, 1000.0);
    helicopter.registration.clear();
    helicopter.key.model = gf_modelId("EC35");
    gf_takeReceivedAc(helicopter);
    EXPECT_TRUE(g_liveAircraft.empty());
}

TEST_F(IntakeTest, CreationsGoEvery500MsLiveFirstAndRemovalsEvery100Ms)
{
    auto request = [](std::uint32_t key)
    {
        CreateRequest r;
        r.key = key;
        r.callsign = fmt::format("C{}", key);
        return r;
    };
    g_createQueueLive.push_back(request(20001));
    g_createQueueLive.push_back(request(20002));
    g_createQueueStatic.push_back(request(7));
    for (std::uint32_t id : {501u, 502u, 503u})
    {
        gf_queueObjectRemoval(id);
    }
    g_clock.store(1); // between two steps
    std::vector<std::pair<std::int64_t, std::uint32_t>> creates;
    std::vector<std::pair<std::int64_t, std::uint32_t>> removals;
    while (g_clock.load() < 200)
    {
        const std::int64_t at = g_clock.load();
        lf_handleAddingStack();
        const std::lock_guard lock(g_simConnectMutex);
        for (const CreateRequest& r : g_createRequests)
        {
            creates.emplace_back(at, r.key);
        }
        g_createRequests.clear();
        for (std::uint32_t id : g_removeRequests)
        {
            removals.emplace_back(at, id);
        }
        g_removeRequests.clear();
    }
    using Hits = std::vector<std::pair<std::int64_t, std::uint32_t>>;
    EXPECT_EQ(creates, (Hits{{50, 20001}, {100, 20002}, {150, 7}}));
    EXPECT_EQ(removals, (Hits{{10, 501}, {20, 502}, {30, 503}}));
}

TEST_F(IntakeTest, RemovingTakesBackOnlyTheAircraftsOwnQueuedCreation)
{
    for (std::uint32_t key : {30001u, 30002u})
    {
        CreateRequest r;
        r.key = key;
        r.callsign = "SAME1"; // two aircraft under one callsign
        g_createQueueLive.push_back(r);
    }
    LiveAc ac;
    ac.aiKey = 30002;
    ac.callsign = "SAME1";
    ac.sim.simState = SimState::adding;
    removeAircraftFromSim(ac);
    EXPECT_EQ(ac.sim.createCancelled, 1);
    ASSERT_EQ(g_createQueueLive.size(), 1u);
    EXPECT_EQ(g_createQueueLive.front().key, 30001u);
}

struct RemovalCase
{
    const char* label;
    SimState state;
    bool queued; // its creation is still in the live queue
    std::uint8_t erase;
    std::uint8_t cancelled;
    std::uint8_t removeWhenCreated;
    std::size_t removals;
};

class RemovalByStateTest : public IntakeTest, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(RemovalByStateTest, RemovalFollowsTheState)
{
    const RemovalCase& c = GetParam();
    LiveAc ac;
    ac.aiKey = 40001;
    ac.callsign = "ABC1";
    ac.sim.objectId = 77;
    ac.sim.simState = c.state;
    if (c.queued)
    {
        CreateRequest r;
        r.key = ac.aiKey;
        r.callsign = ac.callsign;
        g_createQueueLive.push_back(r);
    }
    removeAircraftFromSim(ac);
    removeAircraftFromSim(ac); // asked twice: still one removal
    EXPECT_EQ(ac.sim.erase, c.erase);
    EXPECT_EQ(ac.sim.createCancelled, c.cancelled);
    EXPECT_EQ(ac.sim.removeWhenCreated, c.removeWhenCreated);
    EXPECT_EQ(g_removalQueue.size(), c.removals);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalByStateTest,
    ::testing::Values(RemovalCase{"buffer", SimState::buffer, false, 1, 0, 0, 0},
                      RemovalCase{"queued_creation", SimState::adding, true, 0, 1, 0, 0},
                      RemovalCase{"creation_under_way", SimState::adding, false, 0, 0, 1, 0},
                      RemovalCase{"active", SimState::active, false, 0, 0, 0, 1},
                      RemovalCase{"respawning", SimState::liveryRespawn, false, 0, 0, 0, 1}),
    [](const ::testing::TestParamInfo<RemovalCase>& i) { return std::string(i.param.label); });

TEST_F(IntakeTest, FlapsAndThrottleAreSentOnChangeOnly)
{
    LiveAc ac;
    ac.sim.objectId = 88;
    ac.category = AircraftCategory::large;
    gf_setFlaps(ac, 4); // the unknown value: stored, never sent
    gf_setFlaps(ac, 1);
    gf_setFlaps(ac, 1);
    gf_setThrottle(ac, 2);
    gf_setThrottle(ac, 2);
    gf_setFlaps(ac, 7);
    ac.category = AircraftCategory::rotorcraft; // rotorcraft: no flaps, spoilers or gear
    gf_setFlaps(ac, 2);
    gf_setSpoilers(ac, true);
    gf_setGear(ac, true);
    gf_setThrottle(ac, 4);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent;
    {
        const std::lock_guard lock(g_simConnectMutex);
        for (const ClientEventCmd& e : g_clientEvents)
        {
            sent.emplace_back(e.eventId, e.data);
        }
        g_clientEvents.clear();
    }
    using Sent = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(sent, (Sent{{kFlapsSet, 3072}, {kThrottleSet, 8191}, {kThrottleSet, 16383}}));
    EXPECT_EQ(logWith("gf_setFlaps: invalid flaps index").size(), 1u);
}

TEST_F(IntakeTest, TheInfoFileListsActiveAircraftOnly)
{
    LiveAc a;
    a.sim.objectId = 255;
    a.callsign = "KLM1";
    a.registration = "PH-BXA";
    a.key.airline = gf_airlineId("KLM");
    a.key.model = gf_modelId("B738");
    a.sim.simState = SimState::active;
    LiveAc parked = a;
    parked.callsign = "KLM2";
    parked.phase = Phase::parked;
    LiveAc waiting = a;
    waiting.sim.simState = SimState::buffer;
    g_liveAircraft = {a, parked, waiting};
    EXPECT_EQ(gf_liveAcLines(), (std::vector<std::string>{"255;KLM1;PH-BXA;KLM;B738;AIR;",
                                                          "255;KLM2;PH-BXA;KLM;B738;GND;PARKED"}));
    g_simIs2020.store(0);
    EXPECT_EQ(gf_liveAcLines().front(), "ff;KLM1;PH-BXA;KLM;B738;AIR;");
    EXPECT_TRUE(gf_updateLiveCallsignList());
    EXPECT_EQ(*g_callsignChoices, (std::vector<std::string>{"KLM1"})); // a parked one is not offered
}


// A live aircraft with two samples near the user, in the given state.
LiveAc liveAt(std::uint32_t key, SimState state, std::uint32_t objectId)
{
    LiveAc ac;
    ac.aiKey = key;
    ac.callsign = fmt::format("TST{}", key % 100);
    ac.sim.simState = state;
    ac.sim.objectId = objectId;
    ac.category = AircraftCategory::large;
    // Its lights and cruise configuration are set: a segment start queues no events.
    ac.airConfigDone = 1;
    ac.sim.lastFlapsIndex = 0;
    ac.motion.gearDown = 0;
    PositionSample s;
    s.latitude = 52.6;
    s.longitude = 3.1;
    s.altitude = 30000.0;
    s.airborne = 1;
    ac.samples = {s, s};
    ac.samples[1].longitude += 0.01;
    ac.samples[1].playMoment = 100000;
    return ac;
}

void pushEvent(const SimEvent& e)
{
    gf_pushSimEvent(e);
}

struct LandedCase
{
    const char* label;
    double offNoseDeg; // where the record lies, off the landed aircraft's nose
    double nm;
    double seconds; // after its last record
    bool newAppearance;
};

class LandedThenAirborneTest : public IntakeTest, public ::testing::WithParamInterface<LandedCase>
{
};

// An aircraft that landed and rolls out westbound is reported in the air:
// ahead of it a take-off, far behind it the airframe's next flight, which is
// a new appearance (removed, created again from its records).
TEST_P(LandedThenAirborneTest, FarAwayInTheAirIsANewAppearance)
{
    const LandedCase& c = GetParam();
    LiveAc ac = liveAt(0x400300, SimState::active, 301);
    ac.callsign = "DLH462";
    ac.phase = Phase::rollOut;
    ac.parkedDurationMark = 1;
    ac.cur.latitude = 52.6;
    ac.cur.longitude = 3.1;
    ac.cur.heading = 270.0 * kDegToRad;
    for (PositionSample& s : ac.samples)
    {
        s.airborne = 0;
        s.altitude = 0.0;
        s.groundSpeed = 60.0;
        s.track = 270.0;
        s.feedTime = 1000.0;
    }
    ac.intake.taken = ac.samples.back();
    ac.lastDataTime = 1000.0;
    g_liveAircraft = {ac};
    const LatLon at = gf_destinationPoint({52.6, 3.1}, (270.0 + c.offNoseDeg) * kDegToRad, c.nm * kFeetPerNm);
    TrafficRecord r = record(0x400300, 1000.0 + c.seconds, 300.0);
    r.callsign = "DLH462";
    r.sample.latitude = at.lat;
    r.sample.longitude = at.lon;
    r.sample.altitude = 4000.0;
    r.sample.track = 0.0;
    gf_takeReceivedAc(r);
    const LiveAc& after = g_liveAircraft.front();
    EXPECT_EQ(after.sim.simState == SimState::removing, c.newAppearance);
    EXPECT_EQ(after.samples.size(), c.newAppearance ? 2u : 3u) << "flown towards the record";
    EXPECT_EQ(logWith("landed and is reported").size(), c.newAppearance ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LandedThenAirborneTest,
                         ::testing::Values(LandedCase{"next_flight_eight_miles_behind", 180.0, 8.0, 70.0, true},
                                           LandedCase{"next_flight_beside_the_field", 90.0, 4.0, 40.0, true},
                                           LandedCase{"airborne_again_ahead_of_it", 0.0, 0.4, 10.0, false}),
                         [](const ::testing::TestParamInfo<LandedCase>& i) { return std::string(i.param.label); });

struct StandLeavingCase
{
    const char* label;
    double movingFromS; // the records that move before this data time are lost
    bool alongRecords;
};

class StandLeavingTest : public IntakeTest, public ::testing::WithParamInterface<StandLeavingCase>
{
};

// An A380 parked on its stand (heading 196.6) takes the records of a
// real-time run in the order they came, some older than one before them, its
// nose not reported: the intake keeps few of its slow start, so that the
// stand watch first sees it 15 m out. It leaves along its records, and not
// before they move (they play 35 s after their data times). When only a
// record beyond the stand's reach is left of its start, it leaves the way its
// stand faces, but no earlier than that record says it set off.
TEST_P(StandLeavingTest, AParkedAirlinerLeavesNotBeforeItsRecordsMove)
{
    const StandLeavingCase& c = GetParam();
    constexpr double kStandLat = 50.044992;
    constexpr double kStandLon = 8.551315;
    constexpr double kDelayS = 35.0;
    const std::vector<GroundArrival> arrivals{
        {111.77, 113.95, kStandLat, kStandLon, 0.0, 196.6}, {114.24, 115.95, kStandLat, kStandLon, 0.0, 196.6},
        {116.39, 117.96, kStandLat, kStandLon, 0.0, 196.6}, {117.71, 119.98, kStandLat, kStandLon, 0.0, 196.6},
        {119.18, 122.00, 50.044991, 8.551315, 0.6, 196.6},  {120.88, 124.01, 50.044976, 8.551307, 3.5, 196.6},
        {124.64, 126.04, 50.044863, 8.551255, 10.0, 196.6}, {123.56, 128.06, 50.044906, 8.551275, 8.1, 196.6},
        {124.17, 130.08, 50.044883, 8.551264, 9.2, 196.6},  {126.41, 132.11, 50.044788, 8.551205, 10.0, 209.6},
        {132.21, 134.16, 50.044604, 8.550880, 12.7, 237.1}, {132.40, 136.18, 50.044598, 8.550865, 12.9, 237.1},
        {137.16, 138.18, 50.044407, 8.550404, 19.1, 237.1}};
    LiveAc ac = liveAt(0x8969c9, SimState::active, 401);
    ac.callsign = "UAE53";
    ac.phase = Phase::parked;
    ac.previousSituation = Situation::birth;
    ac.radius = 40.0 * kNmPerMetre;
    ac.standSpeed = 3.0;
    ac.cur.latitude = kStandLat;
    ac.cur.longitude = kStandLon;
    ac.cur.heading = 196.6 * kDegToRad;
    ac.sim.latitude = kStandLat;
    ac.sim.longitude = kStandLon;
    PositionSample stands;
    stands.latitude = kStandLat;
    stands.longitude = kStandLon;
    stands.onGround = 1;
    stands.track = 196.6;
    stands.feedTime = 110.09;
    stands.playMoment = 100000000;
    ac.samples = {stands};
    ac.intake.taken = stands;
    ac.lastDataTime = 110.09;
    g_liveAircraft = {ac};
    // When the first moving record it takes says the aircraft set off.
    std::int64_t setOff = 0;
    for (const GroundArrival& a : arrivals)
    {
        if (a.kt > 0.0 && a.dataS < c.movingFromS)
        {
            continue;
        }
        g_clock.store(static_cast<std::int64_t>(a.sentS * 100.0));
        TrafficRecord r = groundRecord(a, a.dataS, kDelayS);
        r.registration.clear();
        if (setOff == 0 && a.kt > 0.0)
        {
            const double metres = gf_distanceNm({kStandLat, kStandLon}, {a.lat, a.lon}) * kMetresPerNm;
            setOff = r.sample.playMoment - static_cast<std::int64_t>(metres / (a.kt * kMetresPerNm / 3600.0) * 100.0);
        }
        gf_takeReceivedAc(r);
    }
    const LiveAc& after = g_liveAircraft.front();
    ASSERT_TRUE(after.pullOutMark());
    EXPECT_EQ(after.motion.leavesAlongData, c.alongRecords ? 1 : 0);
    ASSERT_FALSE(after.samples.empty());
    EXPECT_GE(after.samples.front().playMoment, setOff - 1) << "sets off when its records move";
    EXPECT_LE(after.samples.front().playMoment, setOff + 1000) << "and stands no more than 10 s after";
}

INSTANTIATE_TEST_SUITE_P(Cases, StandLeavingTest,
                         ::testing::Values(StandLeavingCase{"as_they_came", 0.0, true},
                                           StandLeavingCase{"only_one_beyond_the_stand_left", 137.0, false}),
                         [](const ::testing::TestParamInfo<StandLeavingCase>& i) { return std::string(i.param.label); });

struct FirstSeenCase
{
    const char* label;
    std::vector<GroundArrival> arrivals; // the first reply's, oldest first, then as they came
    double noseDeg;
    bool backing;
};

class FirstSeenOnTheGroundTest : public IntakeTest, public ::testing::WithParamInterface<FirstSeenCase>
{
};

// An airliner first seen rolling slowly at an airport whose stands are not
// known, its nose not reported, is created with the nose its move says.
TEST_P(FirstSeenOnTheGroundTest, ItIsCreatedWithTheNoseItsMoveSays)
{
    const FirstSeenCase& c = GetParam();
    constexpr double kDelayS = 34.0;
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport.icao = IcaoCode("EDDF");
        g_parkAirport.latitude = 50.0333;
        g_parkAirport.longitude = 8.5706;
    }
    g_stands.clear();
    for (const GroundArrival& a : c.arrivals)
    {
        g_clock.store(static_cast<std::int64_t>(a.sentS * 100.0));
        gf_takeReceivedAc(groundRecord(a, 1000.0 + a.dataS, kDelayS));
    }
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    LiveAc& ac = g_liveAircraft.front();
    ASSERT_FALSE(ac.samples.empty());
    ac.liveryTitle = "Airbus A380-800 Emirates";
    g_clock.store(ac.samples.front().playMoment);
    lf_spawnDecision(ac);
    ASSERT_EQ(ac.sim.simState, SimState::adding);
    EXPECT_NEAR(std::fabs(std::remainder(ac.cur.heading * kRadToDeg - c.noseDeg, 360.0)), 0.0, 5.0);
    EXPECT_EQ(ac.motion.backing, c.backing ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstSeenOnTheGroundTest,
    ::testing::Values(
        // In the middle of its pushback (UAE53): at a tug's pace, picking up
        // speed. It is created nose south, pushed on north, never nose first
        // along the way it backs.
        FirstSeenCase{"mid_pushback",
                      {{-23.15, 5.27, 50.045143, 8.551385, 2.4, 16.6},
                       {-15.51, 5.27, 50.045234, 8.551427, 3.0, 16.6},
                       {-11.88, 5.27, 50.045284, 8.551451, 3.3, 16.6},
                       {-4.48, 5.27, 50.045402, 8.551505, 3.9, 16.6},
                       {4.14, 5.27, 50.045504, 8.551553, 0.9, 16.6},
                       {1.69, 7.31, 50.045489, 8.551546, 1.9, 16.6},
                       {3.99, 9.32, 50.045504, 8.551553, 1.0, 16.6}},
                      196.6,
                      true},
        // Taxiing at 9 kt and slowing below a tug's pace into a stop (DLH203):
        // no pushback, it is created nose along its way.
        FirstSeenCase{"slowing_into_a_stop",
                      {{0.0, 27.01, 50.047479, 8.56339, 9.3, 294.6},
                       {3.51, 27.01, 50.047538, 8.563187, 8.3, 294.6},
                       {13.3, 27.01, 50.047667, 8.562751, 5.3, 294.6},
                       {17.71, 27.01, 50.047707, 8.562616, 4.0, 294.6},
                       {21.03, 27.01, 50.047729, 8.562539, 3.0, 294.6},
                       {23.83, 29.02, 50.047743, 8.562491, 2.2, 294.6},
                       {25.55, 31.02, 50.04775, 8.562469, 1.7, 294.6},
                       {30.69, 33.02, 50.047759, 8.562438, 0.1, 294.6},
                       {32.48, 35.03, 50.047759, 8.562438, 0.0, 294.6},
                       {34.84, 37.03, 50.047759, 8.562438, 0.0, 294.6}},
                      294.6,
                      false}),
    [](const ::testing::TestParamInfo<FirstSeenCase>& i) { return std::string(i.param.label); });

TEST_F(IntakeTest, ReportsOfTheSimulatorActOnTheirAircraft)
{
    g_liveAircraft = {liveAt(50001, SimState::active, 301), liveAt(50002, SimState::adding, 0),
                      liveAt(50003, SimState::active, 303)};
    CreateRequest queued;
    queued.key = 50002;
    queued.callsign = g_liveAircraft[1].callsign;
    g_createQueueLive.push_back(queued);
    pushEvent({301, 0, 0, kSimEventStaticValues, 4.5, 3.0 * kDegToRad});   // pitch beyond 2.5 degrees
    pushEvent({303, 0, 0, kSimEventStaticValues, 40.0, -0.5 * kDegToRad}); // CG beyond 35 ft: kept
    pushEvent({0, 50002, 0, kSimEventBlockedCallsign, 0.0, 0.0});         // blocked while being created
    pushEvent({999, 59999, 0, kSimEventLiveCreated, 0.0, 2000.0});        // a request no longer known
    lf_onGroundSlots();
    EXPECT_DOUBLE_EQ(g_liveAircraft[0].staticCgHeight, 4.5);
    EXPECT_NEAR(g_liveAircraft[0].staticPitch, 0.7 * kDegToRad, 1e-12);
    EXPECT_DOUBLE_EQ(g_liveAircraft[2].staticCgHeight, 0.0);
    EXPECT_NEAR(g_liveAircraft[2].staticPitch, -0.5 * kDegToRad, 1e-12);
    EXPECT_EQ(g_liveAircraft[1].sim.createCancelled, 1);
    EXPECT_TRUE(g_createQueueLive.empty());
    EXPECT_EQ(g_removalQueue, (std::deque<std::uint32_t>{999}));
}

TEST_F(IntakeTest, AnObjectRemovedDuringALiveryRespawnIsCreatedAgain)
{
    g_liveAircraft = {liveAt(50011, SimState::liveryRespawn, 311), liveAt(50012, SimState::removing, 312)};
    pushEvent({311, 0, 0, kSimEventRemoved, 0.0, 0.0});
    pushEvent({312, 0, 0, kSimEventRemoved, 0.0, 0.0});
    lf_onGroundSlots();
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft[0].sim.simState, SimState::buffer);
    EXPECT_EQ(g_liveAircraft[0].sim.objectId, 0u);
    EXPECT_EQ(g_liveAircraft[0].sim.lastThrottleIndex, 5u);
}

TEST_F(IntakeTest, AnAircraftWithoutCallsignLeavesTheAddingStackErased)
{
    LiveAc nameless = liveAt(50021, SimState::adding, 0);
    nameless.callsign.clear();
    g_liveAircraft = {nameless};
    g_addingStack = {50021};
    lf_handleAddingStack();
    EXPECT_TRUE(g_createQueueLive.empty());
    EXPECT_EQ(logWith("lf_handleAddingStack").size(), 1u);
    lf_handleAddingStack(); // the next pass drops it
    EXPECT_TRUE(g_liveAircraft.empty());
}

TEST_F(IntakeTest, APassWhileTheLinkHoldsItsMutexSendsNoPositions)
{
    g_liveAircraft = {liveAt(50031, SimState::active, 331), liveAt(50032, SimState::active, 332)};
    // A pass between the paced steps: the only use of the mutex is the
    // buffer swap's try-lock, so the pass never waits for it.
    g_clock.store(1);
    {
        const std::lock_guard lock(g_simConnectMutex);
        g_posUpdates[1]->clear();
        std::thread pass([] { lf_handleAddingStack(); });
        pass.join();
        EXPECT_TRUE(g_posUpdates[1]->empty());
        EXPECT_TRUE(g_posUpdates[0]->empty());
    }
    lf_handleAddingStack();
    const std::lock_guard lock(g_simConnectMutex);
    EXPECT_EQ(g_posUpdates[1]->size(), 2u);
}

TEST_F(IntakeTest, AnAircraftWithOneSampleAtItsMomentGoesWithoutASimulatorCall)
{
    gf_takeReceivedAc(record(0x400400, 1000.0));
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    g_liveAircraft[0].samples.front().playMoment = g_clock.load();
    lf_handleAddingStack();
    lf_handleAddingStack();
    EXPECT_TRUE(g_liveAircraft.empty());
    EXPECT_TRUE(g_addingStack.empty());
    EXPECT_EQ(logWith("not created: one report only when it was due").size(), 1u);
}

struct NotCreatedCase
{
    const char* label;
    const char* type;
    const char* airline;
    const char* registration;
    const char* reason;
};

class NotCreatedTest : public IntakeTest, public ::testing::WithParamInterface<NotCreatedCase>
{
};

// Records every two seconds for half a minute, and their play moments, of an
// aircraft that never enters the simulator: the log says so, with the
// reason, once.
TEST_P(NotCreatedTest, AnAircraftKeptOutSaysWhyOnce)
{
    const NotCreatedCase& c = GetParam();
    HELICOPTERS.current.store(false);
    for (int i = 0; i < 15; ++i)
    {
        TrafficRecord r = record(0x400500, 1000.0 + 2.0 * i);
        r.key.model = gf_modelId(c.type);
        r.key.airline = gf_airlineId(c.airline);
        r.callsign = fmt::format("{}12", c.airline);
        r.registration = c.registration;
        r.sample.longitude += 0.003 * i;
        // Played half a minute after it came, as the hand-over stamps it.
        r.sample.playMoment = g_clock.load() + 3000;
        gf_takeReceivedAc(r);
        for (int pass = 0; pass < 200; ++pass)
        {
            lf_handleAddingStack();
        }
    }
    for (int pass = 0; pass < 500; ++pass)
    {
        lf_handleAddingStack();
    }
    HELICOPTERS.current.store(true);
    EXPECT_TRUE(calls("SimConnect_AICreateNonATCAircraft").empty());
    const std::vector<std::string> lines = logWith("not created");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines.front().find(fmt::format("not created: {}", c.reason)), std::string::npos) << lines.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotCreatedTest,
    ::testing::Values(
        // The demo's KLM liveries are of other types, and no generic one is of
        // this type.
        NotCreatedCase{"no_livery_of_the_type", "A359", "KLM", "PH-AAC", "no match found"},
        NotCreatedCase{"no_livery_nor_registration", "A359", "KLM", "", "no match found"},
        NotCreatedCase{"an_unknown_type", "QQ77", "KLM", "PH-AAC", "not a known model"},
        NotCreatedCase{"a_helicopter_while_they_are_off", "EC35", "KLM", "PH-AAC", "category 5 not admitted"}),
    [](const ::testing::TestParamInfo<NotCreatedCase>& i) { return std::string(i.param.label); });

// A reply full of aircraft that no model fits names the first of them and
// counts the rest once their minute is over; the next minute names again.
TEST_F(IntakeTest, ManyAircraftKeptOutAreCountedNotEachNamed)
{
    const auto unknownAt = [](std::uint32_t n) {
        TrafficRecord r = record(0x400600 + n, 1000.0);
        r.key.model = gf_modelId("QQ77");
        return r;
    };
    for (std::uint32_t n = 0; n < 50; ++n)
    {
        gf_takeReceivedAc(unknownAt(n));
    }
    gf_tellFoldedNotCreated();
    EXPECT_EQ(logWith("not created: not a known model").size(), 20u);
    EXPECT_TRUE(logWith("more aircraft not created").empty());

    g_clock.fetch_add(6000);
    gf_tellFoldedNotCreated();
    EXPECT_EQ(logWith("30 more aircraft not created in the last minute").size(), 1u);
    gf_takeReceivedAc(unknownAt(50));
    EXPECT_EQ(logWith("not created: not a known model").size(), 21u);
}

// An active aircraft `nm` east of the user.
LiveAc eastOfUser(std::uint32_t key, double nm, double northFeet = 0.0)
{
    LiveAc ac = liveAt(key, SimState::active, key - 50000 + 400);
    const LatLon east = gf_destinationPoint(LatLon{g_userPos.latitude, g_userPos.longitude}, kPi / 2.0, nm * kFeetPerNm);
    const LatLon p = gf_destinationPoint(east, 0.0, northFeet);
    ac.cur.latitude = p.lat;
    ac.cur.longitude = p.lon;
    return ac;
}

struct FarthestCase
{
    const char* label;
    double limitNm;
    std::vector<double> distances;
    int removed; // index of the one removed, -1 none
};

class FarthestTest : public IntakeTest, public ::testing::WithParamInterface<FarthestCase>
{
};

TEST_P(FarthestTest, TheFarthestBeyondTheLimitAndMarginGoes)
{
    const FarthestCase& c = GetParam();
    for (std::size_t i = 0; i < c.distances.size(); ++i)
    {
        g_liveAircraft.push_back(eastOfUser(50100 + static_cast<std::uint32_t>(i), c.distances[i]));
    }
    EXPECT_EQ(gf_removeFarthestLiveAc(c.limitNm), c.removed < 0);
    for (std::size_t i = 0; i < g_liveAircraft.size(); ++i)
    {
        EXPECT_EQ(g_liveAircraft[i].sim.simState == SimState::removing, static_cast<int>(i) == c.removed) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FarthestTest,
                         ::testing::Values(FarthestCase{"within_the_margin", 5.0, {4.9, 5.05}, -1},
                                           FarthestCase{"beyond_the_margin", 5.0, {5.2, 4.9, 6.0}, 2},
                                           FarthestCase{"any_with_a_negative_limit", -1.0, {0.5, 0.2}, 0}),
                         [](const ::testing::TestParamInfo<FarthestCase>& i) { return std::string(i.param.label); });

struct UserTrackCase
{
    const char* label;
    double userAboveGroundFt;
    bool removed;
};

class UserTrackTest : public IntakeTest, public ::testing::WithParamInterface<UserTrackCase>
{
};

TEST_P(UserTrackTest, AGroundAircraftOnTheLowUsersTrackGoes)
{
    const UserTrackCase& c = GetParam();
    g_userPos.heading = kPi / 2.0; // the user flies east
    g_userPos.altitudeAboveGround = c.userAboveGroundFt;
    g_userPos.altitude = 20000.0;
    LiveAc ac = eastOfUser(50200, 0.8, 40.0); // 40 ft beside the track, 0.8 NM ahead
    ac.phase = Phase::taxi;
    ac.cur.altitude = 0.0;
    g_liveAircraft = {ac};
    gf_avoidCollisionUserAir();
    EXPECT_EQ(g_liveAircraft[0].sim.simState == SimState::removing, c.removed);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserTrackTest,
                         ::testing::Values(UserTrackCase{"user_at_300_ft", 300.0, true},
                                           UserTrackCase{"user_at_600_ft", 600.0, false}),
                         [](const ::testing::TestParamInfo<UserTrackCase>& i) { return std::string(i.param.label); });
} // namespace
} // namespace ovr::test

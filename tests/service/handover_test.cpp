// The play moments of received batches and their way to the main loop.
#include "core/loop_clock.h"
#include "service/traffic_handover.h"
#include "service/traffic_handover_detail.h"
#include "service/traffic_reader.h"
#include "service_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovr::test
{
namespace
{

// Only dataTime and hexId are set. The ids count up from 20000 in the order of the times given.
std::vector<TrafficRecord> batchAt(std::initializer_list<double> dataTimes)
{
    std::vector<TrafficRecord> batch;
    std::uint32_t id = 20000;
    for (double t : dataTimes)
    {
        TrafficRecord r;
        r.dataTime = t;
        r.hexId = id++;
        batch.push_back(r);
    }
    return batch;
}

std::vector<std::int64_t> momentsOf(const std::vector<TrafficRecord>& batch)
{
    std::vector<std::int64_t> moments;
    for (const TrafficRecord& r : batch)
    {
        moments.push_back(r.sample.playMoment);
    }
    return moments;
}

struct MomentCase
{
    const char* name;
    std::vector<TrafficRecord> batch;
    std::int32_t offset;
    std::int64_t clock;
    std::vector<std::int64_t> moments;
};

// Worked example: the times 100, 101, 103 and 104 have a median of 102. With offset 30 and clock
// 5000 the base is 8000, and each second away from the median moves a moment by 100, so 100 plays
// at 7800. Results round to tens with halves away from zero, so -25 becomes -30 and -24 becomes
// -20. A difference of 2e16 s would give 2e18 but is capped at 1e16.
TEST(PlayMomentTest, SpreadAroundTheMedian)
{
    const MomentCase cases[] = {
        {"one_record_plays_at_base", batchAt({1750000000.7}), 30, 5000, {8000}},
        {"even_count_uses_the_mean_of_the_middle_two",
         batchAt({100, 101, 103, 104}),
         30,
         5000,
         {7800, 7900, 8100, 8200}},
        {"order_is_kept", batchAt({104, 100, 103, 101}), 30, 5000, {8200, 7800, 8100, 7900}},
        {"quarter_seconds_round_away_from_zero", batchAt({99.75, 100, 100.25}), 0, 0, {-30, 0, 30}},
        {"below_a_quarter_rounds_down", batchAt({99.76, 100, 100.24}), 6, 10, {590, 610, 630}},
        {"far_times_fit_in_64_bits", batchAt({0, 1.0e12, 2.0e12}), 24, 0, {2400 - 100'000'000'000'000LL, 2400, 2400 + 100'000'000'000'000LL}},
        {"nonsense_times_are_bounded", batchAt({0, 1.0e16, 2.0e16}), 24, 0, {2400 - 10'000'000'000'000'000LL, 2400, 2400 + 10'000'000'000'000'000LL}},
        {"a_clock_beyond_32_bits", batchAt({100}), 30, 5'000'000'000LL, {5'000'003'000LL}},
    };
    // A copy is taken because stampPlayMoments writes into the batch and the table is const.
    for (MomentCase c : cases)
    {
        detail::stampPlayMoments(c.batch, c.offset, c.clock);
        EXPECT_EQ(momentsOf(c.batch), c.moments) << c.name;
    }
}

// One delay for every record: a batch staler than the freshest so far is
// played sooner by as much. Batches fresher than the first request's
// snapshots, which went to the traffic logic before them, are played later
// instead, so that the first aircraft do not fly seconds behind the rest.
TEST(PlayClockTest, EveryBatchKeepsTheDelayOfTheFreshestOrOfTheSnapshots)
{
    struct Step
    {
        // The data time at clock zero, whether the batch is buffered, and how much sooner it is
        // expected to be played. A negative value means later.
        std::int64_t atZero;
        bool buffered;
        std::int64_t sooner;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a_staler_reply_is_played_sooner", {{1000, false, 0}, {1300, false, 300}}},
        {"a_fresher_reply_sets_the_delay", {{1000, false, 0}, {700, false, 0}, {1000, false, 300}}},
        {"replies_fresher_than_the_snapshots_are_played_later",
         {{1000, true, 0}, {990, true, -10}, {600, false, -400}, {1100, false, 100}}},
        {"two_minutes_off_is_a_clock_set_anew", {{1000, true, 0}, {1000 - 12001, false, 0}}},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh clock, so the cases share no freshest time.
        detail::PlayClock clock;
        for (const Step& step : c.steps)
        {
            EXPECT_EQ(clock.sooner(step.atZero, step.buffered), step.sooner) << c.name << " at " << step.atZero;
        }
    }
}

std::vector<TrafficRecord> g_handedOver;

class HandOverTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        resetServiceState();
        g_handedOver.clear();
        gf_setReceivedTaker([](const TrafficRecord& r) { g_handedOver.push_back(r); });
        // All expected moments below are counted from this clock.
        g_clock.store(5000);
    }
    void TearDown() override
    {
        gf_setReceivedTaker(nullptr);
        resetServiceState();
    }
    static void setRunning(bool running)
    {
        const std::scoped_lock lock(g_trafficMutex);
        g_running = running ? 1 : 0;
    }
    static std::vector<TrafficRecord> waiting()
    {
        const std::scoped_lock lock(g_trafficMutex);
        return g_trafficHandover;
    }
    LogCapture m_log;
};

TEST_F(HandOverTest, LiveBatchMovesInWhenTheVectorIsEmptyAndTheSessionRuns)
{
    setRunning(true);
    std::vector<TrafficRecord> batch = batchAt({100, 101, 103, 104});
    gf_queueReceivedTraffic(batch, kLivePlayOffset);
    EXPECT_TRUE(batch.empty());
    // These are the same moments as offset 30 with clock 5000 in the table above.
    EXPECT_EQ(momentsOf(waiting()), (std::vector<std::int64_t>{7800, 7900, 8100, 8200}));
    // A live batch waits for the main loop and never reaches the received taker directly.
    EXPECT_TRUE(g_handedOver.empty());
}

// The main loop had no pass between two replies: the second is not dropped;
// an aircraft in both keeps its newer record only.
TEST_F(HandOverTest, LiveBatchFindingTheOneBeforeUncollectedJoinsIt)
{
    setRunning(true);
    std::vector<TrafficRecord> first = batchAt({100, 101});
    gf_queueReceivedTraffic(first, kLivePlayOffset);
    std::vector<TrafficRecord> second = batchAt({200, 201, 202}); // ids 20000 to 20002
    gf_queueReceivedTraffic(second, kLivePlayOffset);
    EXPECT_TRUE(second.empty());
    std::vector<std::pair<std::uint32_t, double>> left;
    for (const TrafficRecord& r : waiting())
    {
        left.emplace_back(r.hexId, r.dataTime);
    }
    // Ids 20000 and 20001 keep only their newer records, and 20002 is added.
    EXPECT_EQ(left, (std::vector<std::pair<std::uint32_t, double>>{{20000, 200}, {20001, 201}, {20002, 202}}));
}

TEST_F(HandOverTest, LiveBatchIsDroppedWhileTheSessionDoesNotRun)
{
    // g_running is not set here, so the batch is emptied but nothing is kept.
    std::vector<TrafficRecord> batch = batchAt({100});
    gf_queueReceivedTraffic(batch, kLivePlayOffset);
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(waiting().empty());
}

TEST_F(HandOverTest, BufferedBatchesGoStraightToTheTrafficLogicInOrder)
{
    std::vector<TrafficRecord> batch = batchAt({100, 102, 101});
    gf_queueReceivedTraffic(batch, 12, true);
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(waiting().empty());
    ASSERT_EQ(g_handedOver.size(), 3u);
    // With offset 12 the base is 6200 and the median is 101. So 100 plays at 6100 and 102 at 6300,
    // in the batch's own order.
    EXPECT_EQ(momentsOf(g_handedOver), (std::vector<std::int64_t>{6100, 6300, 6200}));
}

TEST_F(HandOverTest, ReplyWithoutAircraftClearsTheDataTimeOnly)
{
    setRunning(true);
    TrafficReader reader;
    reader.dataTime.store(1750000000.0);
    reader.liveCount.store(7);
    // With no live records, handing over only zeroes the data time and count.
    reader.handOver(kLivePlayOffset);
    EXPECT_DOUBLE_EQ(reader.dataTime.load(), 0.0);
    EXPECT_EQ(reader.liveCount.load(), 0);
    EXPECT_TRUE(waiting().empty());

    reader.liveRecords = batchAt({100, 102});
    reader.handOver(kLivePlayOffset);
    EXPECT_EQ(reader.liveCount.load(), 2);
    EXPECT_EQ(waiting().size(), 2u);
    EXPECT_TRUE(reader.liveRecords.empty());
    // The vector is emptied but keeps room for at least 384 records for the next reply.
    EXPECT_GE(reader.liveRecords.capacity(), 384u);
}

} // namespace
} // namespace ovr::test

// The service client's meeting points between threads, for ThreadSanitizer:
// overlapping parked-traffic requests against a running Traffic Reader, the
// hand-over of live batches to a consumer standing in for the main loop, and
// the collected identities taken while the decoder fills them, and a
// park airport's file read while the reader filters by the park airport.
#include "airports/apf_reader.h"
#include "airports/stand_list.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/parameters_file_detail.h"
#include "liveries/model_database.h"
#include "service/parked_traffic.h"
#include "service/service_login.h"
#include "service/traffic_handover.h"
#include "service/traffic_reader.h"
#include "session_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

void expectPrepared(const std::vector<ParkedTrafficRecord>& records)
{
    std::set<std::string> stands;
    std::int32_t lastAge = 0;
    for (const ParkedTrafficRecord& r : records)
    {
        EXPECT_GE(r.slot, lastAge);
        EXPECT_LE(r.slot, 47);
        lastAge = r.slot;
        EXPECT_TRUE(stands.insert(r.standName).second) << r.standName;
    }
}

TEST_F(SessionTest, OverlappingParkedRequestsNeverMixTheirAnswers)
{
    knowScenarioTypes();
    setParkAirport(frankfurt());
    gf_authenticater();
    startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_trafficReader.receiving.load(); }));

    std::atomic<int> answered{0};
    const auto caller = [&]
    {
        for (int i = 0; i < 3; ++i)
        {
            if (gf_getParkedTraffic())
            {
                ++answered;
                std::vector<ParkedTrafficRecord> records;
                {
                    const std::scoped_lock lock(g_trafficReader.parkedMutex);
                    records = g_trafficReader.parkedRecords;
                }
                EXPECT_FALSE(records.empty());
                expectPrepared(records);
            }
        }
    };
    std::thread a(caller);
    std::thread b(caller);
    a.join();
    b.join();
    EXPECT_GE(answered.load(), 3);
}

// The main loop reads the park airport's file (which records the airport's
// altitude) while the Traffic Reader copies the park airport for its
// filters, aircraft by aircraft.
TEST_F(SessionTest, AParkAirportFileIsReadWhileTheReaderFiltersTraffic)
{
    namespace fs = std::filesystem;
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() / ("vora-apf-race-" + std::to_string(random()));
    fs::create_directories(folder / "airports" / "my_thirdparty");
    {
        std::ofstream(folder / "airports" / "my_thirdparty" / "EDDF.xml")
            << R"(<?xml version="1.0"?><root><meta><info name="author" value="Vora"/>)"
               R"(<info name="version" value="1"/><info name="copyright" value="(c) test"/>)"
               R"(<info name="sim" value="1"/></meta>)"
               R"(<parameters><parameter name="altitude" value="364"/></parameters><parkpositions>)"
               R"(<parkpos id="A1" latitude="50.05" longitude="8.57" radius="30"/></parkpositions></root>)";
    }
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    detail::setParametersFile(folder / "parameters.xml");
    knowScenarioTypes();
    setParkAirport(frankfurt());
    logInAndWaitForWeather();
    setRunning(true);
    startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_trafficReader.liveCount.load() > 0; }));

    const std::size_t requestsBefore = liveRequests().size();
    for (int read = 0; read < 200 && liveRequests().size() < requestsBefore + 3; ++read)
    {
        gf_clearStands();
        ApfHeader header;
        CoveragePair coverage;
        EXPECT_EQ(gf_readApf("airports\\my_thirdparty\\EDDF.xml", header, coverage, g_stands), "");
        EXPECT_EQ(header.parkElevation.value_or(0.0), 364.0);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(liveRequests().size(), requestsBefore + 3);

    stopReaders();
    gf_clearStands();
    clearParkAirport();
    detail::setParametersFile({});
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

nlohmann::json liveArray(std::uint32_t hexId, double dataTime)
{
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < 48; ++i)
    {
        a.push_back(nullptr);
    }
    a[0] = fmt::format("{:06x}", hexId);
    a[1] = 50.1;
    a[2] = 8.57;
    a[4] = 5000;
    a[5] = 250.0;
    a[8] = "A320";
    a[10] = dataTime;
    a[13] = fmt::format("DLH{}", hexId % 1000);
    return a;
}

// The main loop collects what waits whole on each pass while the reader
// hands batches over; a batch that finds the one before uncollected joins
// it, each aircraft with its newest record: nothing is dropped, nothing
// waits twice, and no record is older than one collected before it.
TEST(HandOverConcurrencyTest, ConsumerCollectsWhileBatchesArrive)
{
    LogCapture log;
    resetServiceState();
    g_trafficReader.refPos = LatLon{50.0, 8.57};
    {
        const std::scoped_lock lock(g_trafficMutex);
        g_running = 1;
    }
    constexpr std::uint32_t kAircraft = 8;
    std::atomic<bool> done{false};
    std::atomic<int> consumed{0};
    std::map<std::uint32_t, double> newest; // main loop's own
    const auto collect = [&]
    {
        std::vector<TrafficRecord> collected;
        {
            const std::scoped_lock lock(g_trafficMutex);
            EXPECT_LE(g_trafficHandover.size(), std::size_t{kAircraft});
            collected.swap(g_trafficHandover);
        }
        for (const TrafficRecord& r : collected)
        {
            double& last = newest[r.hexId];
            EXPECT_GT(r.dataTime, last) << r.hexId;
            last = r.dataTime;
            ++consumed;
        }
    };
    std::thread mainLoop(
        [&]
        {
            while (!done.load())
            {
                collect();
                g_clock.fetch_add(1);
                std::this_thread::sleep_for(1ms);
            }
        });
    std::thread collector(
        [&]
        {
            while (!done.load())
            {
                g_trafficReader.collecting.store(true);
                std::this_thread::sleep_for(2ms);
                const CollectedIdentities taken = g_trafficReader.takeCollected();
                for (std::uint32_t id : taken.ids)
                {
                    EXPECT_GT(id, 10000u);
                }
            }
        });
    constexpr int kBatches = 200;
    for (int batch = 0; batch < kBatches; ++batch)
    {
        nlohmann::json data = nlohmann::json::object();
        for (std::uint32_t k = 0; k < kAircraft; ++k)
        {
            data[std::to_string(k)] = liveArray(0x3c0000u + k, 1750000000.0 + batch + k * 0.1);
        }
        g_trafficReader.decodeAircraft(g_trafficReader.replies.liveContainer(data.dump()));
        ASSERT_EQ(g_trafficReader.liveRecords.size(), std::size_t{kAircraft});
        g_trafficReader.handOver(kLivePlayOffset);
        std::this_thread::sleep_for(1ms);
    }
    done.store(true);
    mainLoop.join();
    collector.join();
    collect();
    EXPECT_GT(consumed.load(), 0);
    // The last batch is never replaced: every aircraft's newest record came.
    ASSERT_EQ(newest.size(), std::size_t{kAircraft});
    for (const auto& [hexId, dataTime] : newest)
    {
        EXPECT_DOUBLE_EQ(dataTime, 1750000000.0 + (kBatches - 1) + (hexId - 0x3c0000u) * 0.1) << hexId;
    }
    resetServiceState();
}

} // namespace
} // namespace ovr::test

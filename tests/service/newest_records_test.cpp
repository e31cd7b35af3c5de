// Two batches of records waiting together keep the newest record of each
// aircraft.
#include "service/newest_records.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ovr::test
{
namespace
{

using Records = std::vector<std::pair<std::uint32_t, double>>; // transponder id, data time

// Only the transponder id and data time are set; listOf reads back the same two, so each
// expectation compares just these fields.
std::vector<TrafficRecord> recordsOf(const Records& list)
{
    std::vector<TrafficRecord> records;
    for (const auto& [hexId, dataTime] : list)
    {
        TrafficRecord r;
        r.hexId = hexId;
        r.dataTime = dataTime;
        records.push_back(r);
    }
    return records;
}

Records listOf(const std::vector<TrafficRecord>& records)
{
    Records list;
    for (const TrafficRecord& r : records)
    {
        list.emplace_back(r.hexId, r.dataTime);
    }
    return list;
}

// older holds the records already waiting and batch the new arrivals; olderLeft and batchLeft are
// what each must still hold afterwards, in their original order.
struct NewestCase
{
    const char* name;
    Records older;
    Records batch;
    Records olderLeft;
    Records batchLeft;
};

TEST(NewestRecordsTest, EachAircraftKeepsItsNewestRecord)
{
    const NewestCase cases[] = {
        {"other_aircraft_stay", {{1, 10}, {2, 10}}, {{3, 12}}, {{1, 10}, {2, 10}}, {{3, 12}}},
        {"a_newer_record_replaces_the_waiting_one",
         {{1, 10}, {2, 10}, {3, 10}},
         {{2, 12}, {4, 12}},
         {{1, 10}, {3, 10}},
         {{2, 12}, {4, 12}}},
        {"the_same_data_time_keeps_the_batch_s", {{1, 10}}, {{1, 10}}, {}, {{1, 10}}},
        {"an_older_record_arriving_late_is_dropped",
         {{1, 14}, {2, 10}},
         {{1, 12}, {2, 12}},
         {{1, 14}},
         {{2, 12}}},
        {"a_batch_with_an_aircraft_twice_replaces_by_its_newest",
         {{1, 11}},
         {{1, 10}, {1, 12}},
         {},
         {{1, 10}, {1, 12}}},
        {"an_empty_batch_changes_nothing", {{1, 10}}, {}, {{1, 10}}, {}},
    };
    NewestRecords newest; // one for all cases: its room is used again
    for (const NewestCase& c : cases)
    {
        std::vector<TrafficRecord> older = recordsOf(c.older);
        std::vector<TrafficRecord> batch = recordsOf(c.batch);
        // The batch is indexed first. Then the waiting records it supersedes are dropped, then the
        // batch records that the waiting ones outdate. In
        // an_older_record_arriving_late_is_dropped, aircraft 2 waiting at 10 gives way to 12,
        // while aircraft 1 arriving at 12 after 14 is dropped from the batch.
        newest.index(batch);
        const std::size_t superseded = newest.dropSuperseded(older);
        const std::size_t outdated = newest.dropOutdated(batch);
        EXPECT_EQ(listOf(older), c.olderLeft) << c.name;
        EXPECT_EQ(listOf(batch), c.batchLeft) << c.name;
        // Each drop call returns how many records it removed. With an aircraft twice in the batch,
        // the single waiting record goes and both batch copies stay, so the counts are 1 and 0.
        EXPECT_EQ(superseded, c.older.size() - c.olderLeft.size()) << c.name;
        EXPECT_EQ(outdated, c.batch.size() - c.batchLeft.size()) << c.name;
    }
}

} // namespace
} // namespace ovr::test

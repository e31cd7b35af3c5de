// Records of one aircraft from two replies waiting together: only the newest
// by data time is worth taking. The older one would only be refused as too
// soon once the newer is in, or, taken after it, send the aircraft back. So
// a batch that arrives while records of an earlier one still wait replaces
// those of its own aircraft, and keeps what waits of the others: nothing
// is lost that the aircraft would have shown, and what waits stays within
// one record per aircraft however long a backlog lasts.
#pragma once

#include "service/traffic_record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovr
{

// The aircraft of one batch with their newest data time; the room stays
// from batch to batch.
class NewestRecords
{
  public:
    // Indexes the batch's aircraft (the batch is not kept).
    void index(const std::vector<TrafficRecord>& batch);
    // Drops from `older` every record of an aircraft the batch holds a
    // record of that is as new or newer. One that is newer (the batch's
    // arrived out of order) stays, and the batch's records of that aircraft
    // are outdated. Returns the records dropped.
    std::size_t dropSuperseded(std::vector<TrafficRecord>& older);
    // Drops from the indexed batch the records that a record kept by
    // dropSuperseded outdates. Returns the records dropped.
    std::size_t dropOutdated(std::vector<TrafficRecord>& batch);

  private:
    struct Entry
    {
        std::uint32_t hexId = 0;
        double dataTime = 0.0;
        bool olderKept = false; // a waiting record is newer than the batch's
    };
    Entry* find(std::uint32_t hexId);

    std::vector<Entry> m_entries; // sorted by hexId, one per aircraft
};

} // namespace ovr

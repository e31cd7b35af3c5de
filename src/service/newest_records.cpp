/*
 * Indexes one batch of traffic records by hexId, keeping each aircraft's newest data time, then
 * prunes both the records still waiting and the batch itself against that index. index must run
 * first. dropSuperseded then drops waiting records and marks any entry whose waiting record is
 * newer, and dropOutdated uses those marks to prune the batch. The entry vector is reused from
 * batch to batch.
 */
#include "service/newest_records.h"

#include <algorithm>

namespace ovr
{

void NewestRecords::index(const std::vector<TrafficRecord>& batch)
{
    m_entries.clear();
    m_entries.reserve(batch.size());
    for (const TrafficRecord& r : batch)
    {
        m_entries.push_back(Entry{r.hexId, r.dataTime, false});
    }
    // A sorted array rather than a hash map: no node per aircraft, and the
    // index is built once per batch.
    // The iterator forms: clang's ranges (the fuzz build) do not take
    // libstdc++ 12's subrange that std::ranges::unique returns.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b)
              { return a.hexId != b.hexId ? a.hexId < b.hexId : a.dataTime > b.dataTime; });
    // The sort puts each aircraft's newest time first, and unique keeps the first entry of each
    // run: records (5, 100) and (5, 120) leave one entry, (5, 120).
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                [](const Entry& a, const Entry& b) { return a.hexId == b.hexId; }),
                    m_entries.end());
}

NewestRecords::Entry* NewestRecords::find(std::uint32_t hexId)
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), hexId,
                                     [](const Entry& e, std::uint32_t id) { return e.hexId < id; });
    return it != m_entries.end() && it->hexId == hexId ? &*it : nullptr;
}

std::size_t NewestRecords::dropSuperseded(std::vector<TrafficRecord>& older)
{
    if (m_entries.empty())
    {
        return 0;
    }
    return std::erase_if(older,
                         [this](const TrafficRecord& r)
                         {
                             Entry* e = find(r.hexId);
                             if (e == nullptr)
                             {
                                 return false;
                             }
                             // With entry (5, 120), a waiting (5, 110) or (5, 120) is dropped. A
                             // waiting (5, 130) instead raises the entry to 130, marks it, and
                             // stays.
                             if (r.dataTime <= e->dataTime && !e->olderKept)
                             {
                                 return true;
                             }
                             if (r.dataTime > e->dataTime)
                             {
                                 e->dataTime = r.dataTime;
                                 e->olderKept = true;
                             }
                             return false;
                         });
}

std::size_t NewestRecords::dropOutdated(std::vector<TrafficRecord>& batch)
{
    return std::erase_if(batch,
                         [this](const TrafficRecord& r)
                         {
                             const Entry* e = find(r.hexId);
                             // Only marked entries prune. After the entry is raised to 130, the
                             // batch's own (5, 120) goes, while unmarked aircraft keep their batch
                             // records.
                             return e != nullptr && e->olderKept && r.dataTime <= e->dataTime;
                         });
}

} // namespace ovr

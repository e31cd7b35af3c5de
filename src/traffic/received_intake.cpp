#include "traffic/received_intake.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "service/newest_records.h"
#include "service/traffic_handover.h"
#include "traffic/live_aircraft.h"
#include "traffic/received_intake_detail.h"
#include "traffic/received_traffic.h"

namespace ovr
{

namespace
{

// The waiting records, each taken from the back. Their room stays from
// batch to batch, so that a pass with a reply allocates nothing.
struct Waiting
{
    std::vector<TrafficRecord> shown;  // of aircraft in the simulator
    std::vector<TrafficRecord> others; // of aircraft in buffer or unknown
    // The batch collected last, sorted into the two lists a share a pass
    // from `sorted` on; until it is sorted whole nothing is taken and no
    // other batch collected.
    std::vector<TrafficRecord> collected;
    std::size_t sorted = 0;
    std::vector<bool> isShown; // per record of the share being sorted
    std::size_t perPass = detail::kRecordsPerPass;
    NewestRecords newest;
};

Waiting& lf_waiting()
{
    static Waiting waiting;
    return waiting;
}

detail::IntakeCounts g_counts;

bool lf_shown(std::uint32_t hexId)
{
    const LiveAc* ac = gf_findLiveAc(hexId);
    return ac != nullptr && (ac->sim.simState == SimState::active || ac->sim.simState == SimState::adding);
}

void lf_collect(Waiting& w)
{
    {
        const std::lock_guard lock(g_trafficMutex);
        if (g_trafficHandover.empty())
        {
            return;
        }
        w.collected.swap(g_trafficHandover);
    }
    w.sorted = 0;
    if (!w.shown.empty() || !w.others.empty())
    {
        w.newest.index(w.collected);
        g_counts.superseded += w.newest.dropSuperseded(w.shown);
        g_counts.superseded += w.newest.dropOutdated(w.collected);
        g_counts.superseded += w.newest.dropSuperseded(w.others);
        g_counts.superseded += w.newest.dropOutdated(w.collected);
    }
    const std::size_t count = w.shown.size() + w.others.size() + w.collected.size();
    w.perPass = std::clamp((count + detail::kWorkOffPasses - 1) / detail::kWorkOffPasses,
                           detail::kRecordsPerPass, detail::kMostRecordsPerPass);
}

// Sorts this pass's share of the collected batch: a reply of a thousand
// aircraft sorted in one pass (a look-up and a move each) would make that
// pass several times as long as the others. In the batch's order, so that
// each list is taken from the batch's end as before; what waited from the
// batch before stays under it. The share's aircraft are looked up first,
// all of them, and the records moved after: the look-ups' cache misses then
// overlap instead of each waiting behind a record's move. Returns whether
// the batch is sorted whole.
bool lf_sortShare(Waiting& w)
{
    const std::size_t end = std::min(w.collected.size(), w.sorted + detail::kMostSortedPerPass);
    w.isShown.clear();
    for (std::size_t i = w.sorted; i < end; ++i)
    {
        w.isShown.push_back(lf_shown(w.collected[i].hexId));
    }
    for (std::size_t i = w.sorted; i < end; ++i)
    {
        (w.isShown[i - w.sorted] ? w.shown : w.others).push_back(std::move(w.collected[i]));
    }
    g_counts.mostSortedInOnePass = std::max(g_counts.mostSortedInOnePass, end - w.sorted);
    w.sorted = end;
    if (w.sorted < w.collected.size())
    {
        return false;
    }
    w.collected.clear();
    w.sorted = 0;
    return true;
}

} // namespace

void gf_takeReceivedRecords()
{
    Waiting& w = lf_waiting();
    if (w.collected.empty())
    {
        lf_collect(w);
    }
    if (!w.collected.empty() && !lf_sortShare(w))
    {
        return;
    }
    std::size_t n = 0;
    for (std::vector<TrafficRecord>* list : {&w.shown, &w.others})
    {
        for (; n < w.perPass && !list->empty(); ++n)
        {
            gf_takeReceivedAc(list->back());
            list->pop_back();
        }
        if (list == &w.shown)
        {
            g_counts.shownTaken += n;
        }
    }
    g_counts.taken += n;
    g_counts.mostInOnePass = std::max(g_counts.mostInOnePass, n);
}

std::size_t gf_receivedWaiting()
{
    const Waiting& w = lf_waiting();
    const std::lock_guard lock(g_trafficMutex);
    return g_trafficHandover.size() + w.shown.size() + w.others.size() + (w.collected.size() - w.sorted);
}

void gf_reserveReceivedWaiting()
{
    // A reply holds up to the service's limit of aircraft in range; past
    // this the lists grow once, on the pass that first needs it.
    constexpr std::size_t kReplyRecords = 1024;
    Waiting& w = lf_waiting();
    w.shown.reserve(kReplyRecords);
    w.others.reserve(kReplyRecords);
    w.isShown.reserve(kReplyRecords);
}

void gf_clearReceivedWaiting()
{
    Waiting& w = lf_waiting();
    w.shown.clear();
    w.others.clear();
    w.collected.clear();
    w.sorted = 0;
    w.perPass = detail::kRecordsPerPass;
}

namespace detail
{

const IntakeCounts& intakeCounts()
{
    return g_counts;
}

void resetIntakeCounts()
{
    g_counts = IntakeCounts{};
}

} // namespace detail

} // namespace ovr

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
    std::vector<TrafficRecord> collected;
    std::vector<bool> isShown; // per collected record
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
    if (!w.shown.empty() || !w.others.empty())
    {
        w.newest.index(w.collected);
        g_counts.superseded += w.newest.dropSuperseded(w.shown);
        g_counts.superseded += w.newest.dropOutdated(w.collected);
        g_counts.superseded += w.newest.dropSuperseded(w.others);
        g_counts.superseded += w.newest.dropOutdated(w.collected);
    }
    // In the batch's order, so that each list is taken from the batch's end
    // as before; what waited from the batch before stays under it. The
    // aircraft are looked up first, all of them, and the records moved
    // after: the look-ups' cache misses then overlap instead of each waiting
    // behind a record's move, which nearly halves the collection.
    w.isShown.clear();
    for (const TrafficRecord& r : w.collected)
    {
        w.isShown.push_back(lf_shown(r.hexId));
    }
    for (std::size_t i = 0; i < w.collected.size(); ++i)
    {
        (w.isShown[i] ? w.shown : w.others).push_back(std::move(w.collected[i]));
    }
    w.collected.clear();
    const std::size_t count = w.shown.size() + w.others.size();
    w.perPass = std::clamp((count + detail::kWorkOffPasses - 1) / detail::kWorkOffPasses,
                           detail::kRecordsPerPass, detail::kMostRecordsPerPass);
}

} // namespace

void gf_takeReceivedRecords()
{
    Waiting& w = lf_waiting();
    lf_collect(w);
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
    return g_trafficHandover.size() + w.shown.size() + w.others.size();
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

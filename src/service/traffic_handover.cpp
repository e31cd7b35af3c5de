#include "service/traffic_handover.h"

#include "core/loop_clock.h"
#include "service/newest_records.h"
#include "service/traffic_handover_detail.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace ovr
{

std::vector<TrafficRecord> g_trafficHandover;
std::mutex g_trafficMutex;
std::uint8_t g_running = 0;

namespace
{

std::atomic<ReceivedTaker> g_taker{nullptr};
// The Traffic Reader's thread only.
detail::PlayClock g_playClock;
// Two minutes, in hundredths of a second.
constexpr std::int64_t kDataClockSetAnew = 12000;

// g_clock's value when the buffered reply arrived, and that moment; guarded
// by g_trafficMutex.
struct ClockReading
{
    std::int64_t clock = 0;
    LoopClock::TimePoint at{};
};
std::optional<ClockReading> g_bufferedArrival;

double lf_medianDataTime(const std::vector<TrafficRecord>& batch)
{
    std::vector<double> times;
    times.reserve(batch.size());
    for (const TrafficRecord& r : batch)
    {
        times.push_back(r.dataTime);
    }
    std::sort(times.begin(), times.end());
    const std::size_t mid = times.size() / 2;
    return times.size() % 2 == 1 ? times[mid] : (times[mid - 1] + times[mid]) / 2.0;
}

std::int64_t lf_clampToInt64(long double value)
{
    // Two bounds that a long double holds exactly and an i64 takes.
    constexpr long double lo = -9.0e18L;
    constexpr long double hi = 9.0e18L;
    return static_cast<std::int64_t>(std::clamp(value, lo, hi));
}

} // namespace

namespace detail
{

void stampPlayMoments(std::vector<TrafficRecord>& batch, std::int32_t offset, std::int64_t clock)
{
    if (batch.empty())
    {
        return;
    }
    const double median = lf_medianDataTime(batch);
    const long double base = static_cast<long double>(offset) * 100.0L + static_cast<long double>(clock);
    // Beyond this a data time is nonsense anyway; the bound keeps llround
    // defined (the moment is clamped to 64 bits below).
    constexpr double kMaxTenths = 1.0e15;
    for (TrafficRecord& r : batch)
    {
        const double tenths = std::clamp((r.dataTime - median) * 10.0, -kMaxTenths, kMaxTenths);
        const long long rounded = std::isnan(tenths) ? 0 : std::llround(tenths);
        r.sample.playMoment = lf_clampToInt64(base + static_cast<long double>(rounded) * 10.0L);
    }
}

std::int64_t PlayClock::sooner(std::int64_t atZero, bool buffered)
{
    // The first request's snapshots went to the traffic logic before any
    // fresher batch came: the batches after them keep the first one's
    // delay, played later by as much as they are fresher, rather than have
    // the first aircraft fly seconds behind the rest for the session.
    if (!held_ || std::llabs(atZero - least_) > kDataClockSetAnew || (atZero < least_ && !onBuffered_))
    {
        least_ = atZero;
        held_ = true;
        onBuffered_ = buffered;
    }
    return atZero - least_;
}

} // namespace detail

void gf_resetPlayClock()
{
    g_playClock.reset();
}

void gf_bufferedReplyArrived()
{
    const ClockReading reading{g_clock.load(), gf_loopClock().now()};
    const std::scoped_lock lock(g_trafficMutex);
    g_bufferedArrival = reading;
}

std::int64_t gf_ticksSinceBufferedReply(LoopClock::TimePoint now)
{
    std::optional<ClockReading> arrival;
    {
        const std::scoped_lock lock(g_trafficMutex);
        arrival.swap(g_bufferedArrival);
    }
    if (!arrival || g_clock.load() != arrival->clock || now <= arrival->at)
    {
        return 0;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - arrival->at).count() / 10;
}

void gf_setReceivedTaker(ReceivedTaker taker)
{
    g_taker.store(taker);
}

void gf_queueReceivedTraffic(std::vector<TrafficRecord>& batch, std::int32_t offset, bool buffered)
{
    if (batch.empty())
    {
        return;
    }
    const std::int64_t clock = g_clock.load();
    detail::stampPlayMoments(batch, offset, clock);
    // Each record of an aircraft is played at one delay after its data
    // time. A batch's moments are spread around its median data time, and
    // with few aircraft reporting irregularly that median is as stale as
    // their reports: one aircraft's records were played 31 to 54 s after
    // their data, so that it raced over some segments and dawdled over
    // others, and two records 8 s apart fell on one moment. Every batch is
    // played as the one whose median was the freshest.
    const double median = lf_medianDataTime(batch);
    if (std::isfinite(median) && std::fabs(median) < 1.0e12)
    {
        const std::int64_t atZero =
            static_cast<std::int64_t>(offset) * 100 + clock - std::llround(median * 10.0) * 10;
        const std::int64_t sooner = g_playClock.sooner(atZero, buffered);
        for (TrafficRecord& r : batch)
        {
            r.sample.playMoment -= sooner;
        }
    }
    if (buffered)
    {
        // Sound only because the buffered request runs before the reader
        // raises `receiving`, and the main loop starts only after that: no
        // other thread touches the traffic state yet.
        if (const ReceivedTaker taker = g_taker.load())
        {
            for (const TrafficRecord& r : batch)
            {
                taker(r);
            }
        }
    }
    else
    {
        const std::scoped_lock lock(g_trafficMutex);
        if (g_running != 0 && g_trafficHandover.empty())
        {
            // Takes over the batch's storage; no record is copied.
            g_trafficHandover = std::move(batch);
        }
        else if (g_running != 0)
        {
            // The main loop has not collected the batch before (it does on
            // its next pass, so it was held up): a reply dropped here would
            // leave every aircraft near the user without its positions.
            // Joined instead, each aircraft with its newest record only.
            static NewestRecords newest; // guarded by g_trafficMutex
            newest.index(batch);
            newest.dropSuperseded(g_trafficHandover);
            newest.dropOutdated(batch);
            g_trafficHandover.insert(g_trafficHandover.end(), std::make_move_iterator(batch.begin()),
                                     std::make_move_iterator(batch.end()));
        }
    }
    batch.clear();
}

} // namespace ovr

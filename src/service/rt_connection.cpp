/*
 * Holds the state one service connection shares between threads: the session id, the rate limits
 * and time offset as atomics, and a stop flag paired with a mutex and condition variable. wait
 * pauses in interruptible slices that requestStop wakes at once. sleep only polls the flag, in 100
 * ms steps, without the lock. takeRateLimit clamps a limit sent by the service into a process-wide
 * range and warns once per direction. reset clears all of this for a new session.
 */
#include "service/rt_connection.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "core/log.h"
#include <chrono>
#include <thread>

namespace ovr
{

namespace
{

constexpr std::size_t kAuthReplyCapacity = 4096;
constexpr std::int32_t kSleepStepMs = 100;
constexpr std::chrono::milliseconds kPollStep{kSleepStepMs};
// Shared by every connection in the process; only detail::setLowestRateLimitMs changes it.
std::atomic<std::int32_t> g_lowestRateLimitMs{kLowestRateLimitMs};

} // namespace

RtConnection::RtConnection()
{
    authReply.reserve(kAuthReplyCapacity);
}

RtConnection::~RtConnection() = default;

void RtConnection::reset()
{
    guid.clear();
    authCurl.renew();
    // The exchanges serve as plain stores; their returned values are ignored.
    stopFlag.exchange(false);
    ended.exchange(false);
    toffset.exchange(0);
    rrl.exchange(kDefaultRateLimitMs);
    wrrl.exchange(kDefaultRateLimitMs);
    // Clearing these lets the next session warn again.
    rateLimitRaisedLogged.exchange(false);
    rateLimitLoweredLogged.exchange(false);
    authReply.clear();
}

void RtConnection::wait(std::int32_t ms)
{
    if (ms < 1)
    {
        return;
    }
    const auto slice = [this](std::int32_t sliceMs)
    {
        if (stopFlag.load())
        {
            return false;
        }
        std::unique_lock lock(mutex);
        const auto now = std::chrono::steady_clock::now();
        // Keeps now + length from overflowing the clock when the slice is huge; the deadline is
        // then clamped to the largest time point.
        const auto room = std::chrono::steady_clock::time_point::max() - now;
        const auto length = std::chrono::milliseconds(sliceMs);
        const auto deadline = length < room ? now + length : std::chrono::steady_clock::time_point::max();
        // Woken by requestStop; the 100 ms steps also catch a flag set
        // without a notify.
        while (!stopFlag.load() && std::chrono::steady_clock::now() < deadline)
        {
            cv.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kPollStep));
        }
        return !stopFlag.load();
    };
    // The pause is split into four equal slices plus the remainder. For ms = 1003 that is four
    // slices of 250 ms, then one of 3 ms. A slice that sees the stop flag returns false and ends
    // the wait early.
    for (int i = 0; i < 4; ++i)
    {
        if (!slice(ms / 4))
        {
            return;
        }
    }
    if (ms % 4 != 0)
    {
        slice(ms % 4);
    }
}

void RtConnection::sleep(std::int32_t ms) const
{
    auto left = std::max(ms, 0);
    // A negative ms is treated as zero and returns at once.
    while (left > 0 && !stopFlag.load())
    {
        const std::int32_t step = std::min(left, kSleepStepMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        left -= step;
    }
}

void RtConnection::takeRateLimit(std::atomic<std::int32_t>& limit, std::int64_t ms, std::string_view name)
{
    const std::int32_t lowest = g_lowestRateLimitMs.load();
    // Keeps highest at or above lowest, which std::clamp requires.
    const std::int32_t highest = std::max(lowest, kHighestRateLimitMs);
    const auto taken = static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, lowest, highest));
    // exchange returns the previous flag, so only the first raise is logged until reset clears it.
    // For example, with a lowest of 200, a sent 50 is taken as 200.
    if (ms < lowest && !rateLimitRaisedLogged.exchange(true))
    {
        gf_logWarning(
            fmt::format("rate limit {} of {} ms from the service raised to {} ms", name, ms, lowest));
    }
    if (ms > highest && !rateLimitLoweredLogged.exchange(true))
    {
        gf_logWarning(
            fmt::format("rate limit {} of {} ms from the service lowered to {} ms", name, ms, highest));
    }
    limit.exchange(taken);
}

namespace detail
{

void setLowestRateLimitMs(std::int32_t ms)
{
    g_lowestRateLimitMs.store(ms);
}

} // namespace detail

void RtConnection::requestStop()
{
    stopFlag.exchange(true);
    // Taking the lock orders the flag before a waiter's check, so the notify
    // cannot fall between its check and its sleep.
    {
        const std::scoped_lock lock(mutex);
    }
    cv.notify_all();
}

} // namespace ovr

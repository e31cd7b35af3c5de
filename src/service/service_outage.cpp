/*
 * Decides when a request to an unwell service is asked again, and when the caller gives up.
 * gf_isPassingStatus and gf_isPassingTransferFailure sort a fault as passing. For each passing
 * fault, the caller calls failed: the first one starts the outage clock, and each one is counted
 * and gets a doubling pause, or nothing once the outage limit has passed. answered ends the outage
 * and clears the count, the clock and the last fault, so the next fault doubles from the rate
 * limit again. Every ServiceOutage reads one shared limit, which setOutageLimit changes.
 */
#include "service/service_outage.h"

#include "core/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

namespace ovr
{

namespace
{

constexpr std::int64_t kTooManyRequests = 429;
constexpr std::int64_t kFirstServerError = 500;
constexpr std::int64_t kLastServerError = 599;
// The doubling stops here; further failures keep the longest pause.
constexpr int kLastDoubling = 16;

// A negative value also falls back to kOutageLimit, since only a positive one is taken.
std::atomic<std::int64_t> g_outageLimitMs{0}; // 0: kOutageLimit

std::chrono::milliseconds lf_outageLimit()
{
    const std::int64_t ms = g_outageLimitMs.load();
    return ms > 0 ? std::chrono::milliseconds(ms) : kOutageLimit;
}

double lf_seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

bool gf_isPassingStatus(std::int64_t status)
{
    return status == kTooManyRequests || (status >= kFirstServerError && status <= kLastServerError);
}

bool gf_isPassingTransferFailure(CURLcode code)
{
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

std::optional<std::chrono::milliseconds> ServiceOutage::failed(std::string_view what,
                                                               std::chrono::milliseconds rateLimit,
                                                               std::optional<std::chrono::seconds> retryAfter,
                                                               Clock::time_point now)
{
    if (!m_since)
        m_since = now;
    ++m_failures;
    m_last = std::string(what);
    // Measured from the first fault of this outage, not from the previous fault.
    const Clock::duration lasted = now - *m_since;
    if (m_ending == Ending::givesUp && lasted >= lf_outageLimit())
    {
        gf_logWarning(fmt::format("{}: no good reply from the service for {:.0f} s ({} requests failed, the "
                                  "last: {}); giving up",
                                  m_who, lf_seconds(lasted), m_failures, what));
        return std::nullopt;
    }
    // With a rate limit of 0 every pause would be 0; 1 ms keeps the doubling growing.
    const std::chrono::milliseconds base = std::max(rateLimit, std::chrono::milliseconds(1));
    // With a 1000 ms rate limit, the 1st failure waits 1 s and the 3rd 4 s; the 5th would wait 16
    // s but is held to 8 s. Capping the shift at 16 keeps it defined after many failures.
    const std::chrono::milliseconds doubled =
        base * (std::int64_t{1} << std::min(m_failures - 1, kLastDoubling));
    // A rate limit above kLongestBackoff lifts the cap to itself, so the pause never falls below
    // one rate limit.
    std::chrono::milliseconds pause = std::min(doubled, std::max(kLongestBackoff, base));
    // Retry-After only lengthens the pause. A value of 120 s is cut to 60 s, which then beats the
    // 8 s pause.
    if (retryAfter)
        pause = std::max(pause, std::min<std::chrono::milliseconds>(*retryAfter, kLongestRetryAfter));
    gf_logWarning(fmt::format("{}: {}; asking again in {:.1f} s", m_who, what, lf_seconds(pause)));
    return pause;
}

void ServiceOutage::answered(Clock::time_point now)
{
    // With no fault since the last good reply, there is nothing to log or reset.
    if (!m_since)
        return;
    gf_log(fmt::format("{}: the service answers again after {:.0f} s ({} request{} failed)", m_who,
                       lf_seconds(now - *m_since), m_failures, m_failures == 1 ? "" : "s"));
    m_since.reset();
    m_failures = 0;
    m_last.clear();
}

namespace detail
{

void setOutageLimit(std::chrono::milliseconds limit)
{
    g_outageLimitMs.store(limit.count());
}

} // namespace detail

} // namespace ovr

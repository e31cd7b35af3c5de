// How the session rides out a service that is unwell for a while. A reply
// whose status says the service cannot answer now (5xx or 429, in the HTTP
// status line or in the reply's own "status") and a request that got no
// reply at all (a time-out, a refused or dropped connection) are the
// passing faults of a service under load, a restart behind it or a broken
// route. The request is asked again after a pause that doubles from the
// reader's rate limit up to kLongestBackoff, or after the pause the service
// names in Retry-After (up to kLongestRetryAfter); once the faults have
// lasted kOutageLimit the caller gives up, and the session ends with
// "READER ERROR" and restarts, which logs in afresh. Everything else the
// service refuses keeps its own meaning.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovr
{

inline constexpr std::chrono::milliseconds kLongestBackoff{8000};
inline constexpr std::chrono::milliseconds kLongestRetryAfter{60000};
inline constexpr std::chrono::milliseconds kOutageLimit{30000};

// The status a reader reports when it gave up on a service that stayed
// down: the session restarts.
inline constexpr std::int32_t kStatusServiceDown = 9998;

// 429 and 500 to 599.
bool gf_isPassingStatus(std::int64_t status);
// A transfer that got no reply: the service or the way to it was not there
// (no connection, a time-out, a connection dropped). A reply refused for
// its size or its encoding is no outage.
bool gf_isPassingTransferFailure(CURLcode code);

class ServiceOutage
{
  public:
    using Clock = std::chrono::steady_clock;

    enum class Ending
    {
        givesUp, // after kOutageLimit
        never,   // a request the session can do without, asked again and again
    };

    // `who` begins the log lines ("Traffic", "Weather", "RT login").
    explicit ServiceOutage(std::string who, Ending ending = Ending::givesUp)
        : m_who(std::move(who)), m_ending(ending)
    {
    }

    // One more request failed for a passing fault (`what` says which, e.g.
    // "the service answers 503"). Logs it and returns the pause before the
    // next request; none once the faults have lasted kOutageLimit (unless it
    // never ends), which is logged as the end.
    std::optional<std::chrono::milliseconds> failed(std::string_view what,
                                                    std::chrono::milliseconds rateLimit,
                                                    std::optional<std::chrono::seconds> retryAfter,
                                                    Clock::time_point now = Clock::now());
    // A good reply: logs how long the faults lasted, if there were any.
    void answered(Clock::time_point now = Clock::now());
    bool ongoing() const { return m_since.has_value(); }
    // The last fault, for the message of a caller that gives up.
    const std::string& lastFault() const { return m_last; }

  private:
    std::string m_who;
    Ending m_ending;
    std::optional<Clock::time_point> m_since{};
    int m_failures = 0;
    std::string m_last;
};

namespace detail
{
// Tests that cannot wait half a minute shorten kOutageLimit; 0 puts it back.
void setOutageLimit(std::chrono::milliseconds limit);
} // namespace detail

} // namespace ovr

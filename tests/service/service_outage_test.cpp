// A service that is unwell for a while: statuses that say it cannot answer
// now (5xx, 429) and requests without a reply are asked again after a
// growing pause, Retry-After is honoured, and only a service that stays
// down ends the session, with a restart.
#include "core/globals.h"
#include "core/stop_request.h"
#include "service/service_outage.h"
#include "service/service_panel.h"
#include "service/traffic_handover.h"
#include "service/traffic_reader.h"
#include "service/weather_reader.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;
using fakert::Fault;

// The pauses between the requests: doubling from the rate limit up to
// 8 s, at least what Retry-After asks (up to a minute), and none once the
// faults have lasted the limit.
TEST(ServiceOutageTest, PausesGrowAndHonourRetryAfterUntilTheLimit)
{
    LogCapture log;
    ServiceOutage outage("Traffic");
    const ServiceOutage::Clock::time_point t0{};
    struct Step
    {
        std::chrono::milliseconds at;
        std::optional<std::chrono::seconds> retryAfter;
        std::optional<std::chrono::milliseconds> pause;
    };
    const std::vector<Step> steps = {
        {0ms, std::nullopt, 2000ms},       {2s, std::nullopt, 4000ms}, {6s, 3s, 8000ms},
        {14s, std::nullopt, 8000ms},       {22s, 20s, 20000ms},        {29s, 600s, 60000ms},
        {30s, std::nullopt, std::nullopt},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(outage.failed("the service answers 503", 2000ms, step.retryAfter, t0 + step.at), step.pause)
            << step.at.count();
    }
    EXPECT_TRUE(log.contains("==> Traffic: the service answers 503; asking again in 2.0 s\n")) << log.text();
    EXPECT_TRUE(
        log.contains("==> Traffic: no good reply from the service for 30 s (7 requests failed, the last: "
                     "the service answers 503); giving up\n"))
        << log.text();

    ServiceOutage brief("Weather", ServiceOutage::Ending::never);
    EXPECT_EQ(brief.failed("HTTP status 502", 500ms, std::nullopt, t0), 500ms);
    EXPECT_EQ(brief.failed("HTTP status 502", 500ms, std::nullopt, t0 + 1h), 1000ms) << "it never gives up";
    brief.answered(t0 + 1h + 2s);
    EXPECT_TRUE(log.contains("Weather: the service answers again after 3602 s (2 requests failed)\n"))
        << log.text();
    EXPECT_FALSE(brief.ongoing());
    EXPECT_EQ(brief.failed("HTTP status 502", 500ms, std::nullopt, t0 + 2h), 500ms)
        << "a new outage starts anew";
}

TEST(ServiceOutageTest, PassingStatuses)
{
    for (const std::int64_t status : {429, 500, 502, 503, 504, 599})
        EXPECT_TRUE(gf_isPassingStatus(status)) << status;
    for (const std::int64_t status : {0, 200, 400, 401, 403, 404, 406, 428, 430, 499, 600, 9999})
        EXPECT_FALSE(gf_isPassingStatus(status)) << status;
}

struct PassingCase
{
    const char* name;
    std::string path;
    Fault fault;
    const char* warning;  // the first line about it
    const char* answered; // the line once it answers again; none for the weather
};

class PassingFaultTest : public SessionTest, public testing::WithParamInterface<PassingCase>
{
};

// A few requests refused or unanswered, then the normal replies: the
// aircraft come again, the session goes on, and the log says what happened.
TEST_P(PassingFaultTest, IsRiddenOutAndTrafficComesAgain)
{
    const PassingCase& c = GetParam();
    logInAndWaitForWeather();
    setRunning(true);
    startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_trafficReader.liveCount.load() > 0; })) << m_log.text();
    m_service->addFault(c.path, c.fault);
    ASSERT_TRUE(waitFor([&] { return m_log.contains(c.warning); })) << m_log.text();
    if (c.answered != nullptr)
    {
        ASSERT_TRUE(waitFor([&] { return m_log.contains(c.answered); })) << m_log.text();
    }
    {
        const std::scoped_lock lock(g_trafficMutex);
        g_trafficHandover.clear();
    }
    ASSERT_TRUE(waitFor([this] { return !handedOver().empty(); })) << m_log.text();
    // The weather is asked for again too.
    const std::size_t weather = m_service->log("/v5/weather").size();
    ASSERT_TRUE(waitFor([&] { return m_service->log("/v5/weather").size() >= weather + 2; })) << m_log.text();
    EXPECT_TRUE(waitFor([] { return g_weatherReader.weatherOk.load(); })) << m_log.text();
    EXPECT_EQ(g_stop.load(), 0) << m_log.text();
    EXPECT_FALSE(g_trafficReader.ended.load());
    EXPECT_FALSE(g_weatherReader.ended.load());
}

const PassingCase kPassingCases[] = {
    {"live_500_three_times", "/v5/traffic",
     Fault{.status = 500, .message = "db down", .times = 3, .when = fakert::isLiveTrafficRequest},
     "==> Traffic: the service answers 500 (db down); asking again in 0.1 s", "(3 requests failed)"},
    {"live_429", "/v5/traffic", Fault{.status = 429, .times = 2, .when = fakert::isLiveTrafficRequest},
     "==> Traffic: the service answers 429 (error); asking again in", "Traffic: the service answers again"},
    {"live_http_503_empty", "/v5/traffic",
     Fault{.rawBody = "", .httpStatus = 503, .times = 3, .when = fakert::isLiveTrafficRequest},
     "==> Traffic: HTTP status 503; asking again in", "(3 requests failed)"},
    {"live_http_502_page", "/v5/traffic",
     Fault{.rawBody = "<html><title>502 Bad Gateway</title></html>",
           .httpStatus = 502,
           .when = fakert::isLiveTrafficRequest},
     "==> Traffic: HTTP status 502; asking again in", "(1 request failed)"},
    {"live_http_503_json", "/v5/traffic",
     Fault{.status = 503, .httpStatus = 503, .times = 2, .when = fakert::isLiveTrafficRequest},
     "==> Traffic: HTTP status 503; asking again in", "(2 requests failed)"},
    {"live_no_reply", "/v5/traffic",
     Fault{.dropConnection = true, .times = 2, .when = fakert::isLiveTrafficRequest},
     "==> Traffic: no reply (", "(2 requests failed)"},
    {"weather_503", "/v5/weather", Fault{.status = 503, .times = 3},
     "==> Weather: the service answers 503; asking again in", "Weather: the service answers again"},
    {"weather_http_500_page", "/v5/weather",
     Fault{.rawBody = "<html>oops</html>", .httpStatus = 500, .times = 2},
     "==> Weather: HTTP status 500; asking again in", "Weather: the service answers again"},
};

INSTANTIATE_TEST_SUITE_P(Faults, PassingFaultTest, testing::ValuesIn(kPassingCases), caseName<PassingCase>);

// The pause the service asks for is kept, though the rate limit is shorter.
TEST_F(SessionTest, RetryAfterIsHonoured)
{
    logInAndWaitForWeather();
    setRunning(true);
    startTrafficReader();
    ASSERT_TRUE(waitFor([] { return g_trafficReader.liveCount.load() > 0; })) << m_log.text();
    m_service->addFault(
        "/v5/traffic",
        Fault{.status = 503, .httpStatus = 503, .retryAfter = "2", .when = fakert::isLiveTrafficRequest});
    ASSERT_TRUE(waitFor([&] { return m_log.contains("Traffic: the service answers again"); }, 10s))
        << m_log.text();
    const std::vector<fakert::LogEntry> live = liveRequests();
    const auto faulted = std::find_if(live.begin(), live.end(), [](const auto& e) { return e.faulted; });
    ASSERT_NE(faulted, live.end());
    ASSERT_NE(faulted + 1, live.end());
    EXPECT_GE((faulted + 1)->time - faulted->time, 1.9) << "the next request waits out Retry-After";
    EXPECT_TRUE(m_log.contains("==> Traffic: HTTP status 503; asking again in 2.0 s")) << m_log.text();
}

// A weather service that stays down costs the QNH's updates, not the
// session: the traffic goes on.
TEST_F(SessionTest, AWeatherServiceThatStaysDownDoesNotEndTheSession)
{
    detail::setOutageLimit(300ms);
    logInAndWaitForWeather();
    setRunning(true);
    m_service->addFault("/v5/weather", Fault{.status = 503, .times = 0});
    startTrafficReader();
    ASSERT_TRUE(waitFor([&] { return m_log.contains("==> Weather: the service answers 503"); }))
        << m_log.text();
    std::this_thread::sleep_for(1s);
    {
        const std::scoped_lock lock(g_trafficMutex);
        g_trafficHandover.clear();
    }
    ASSERT_TRUE(waitFor([this] { return !handedOver().empty(); })) << m_log.text();
    EXPECT_EQ(g_stop.load(), 0) << m_log.text();
    EXPECT_FALSE(g_weatherReader.ended.load());
}

} // namespace
} // namespace ovr::test

// Scripted faults: what the client receives, and that the fake stays usable
// and stoppable around them.
#include "service_fixture.h"

#include "fake-rt/fault_option.h"
#include "fake-rt/gzip.h"
#include "fake-rt/padded_body.h"

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <thread>

namespace ovr::fakert::test
{
namespace
{

using nlohmann::json;
using namespace std::chrono_literals;

// One case of the parameterised suite. The name becomes the instance's test name through the
// generator at 142, so it is built only of letters and underscores, as gtest test names require.
// The fault is scripted on /v5/traffic, and the check receives the raw reply.
struct FaultCase
{
    const char* name;
    Fault fault;
    std::function<void(const HttpReply&)> check;
};

// Parsing is done with exceptions off, so a body that is not JSON yields a discarded value rather
// than throwing. That is what the is_discarded checks rely on.
json parsed(const HttpReply& r)
{
    return json::parse(r.body, nullptr, false);
}

std::vector<FaultCase> faultCases()
{
    return {
        {"scripted_status", Fault{.status = 500},
         [](const HttpReply& r)
         {
             // The scripted status is carried in the JSON body's status member, while the HTTP
             // status stays 200. The message is the service's own text for 500, because the case
             // gives none.
             EXPECT_EQ(r.httpStatus, 200);
             EXPECT_EQ(parsed(r), (json{{"status", 500}, {"message", "Database connection error"}}));
         }},
        {"scripted_status_and_message", Fault{.status = 406, .message = "slow down"},
         [](const HttpReply& r) { EXPECT_EQ(parsed(r).at("message"), "slow down"); }},
        {"status_as_text", Fault{.statusAsText = true},
         [](const HttpReply& r)
         {
             // With statusAsText the status member is the string "200" rather than a number. The
             // data member is still sent.
             EXPECT_EQ(parsed(r).at("status"), "200");
             EXPECT_TRUE(parsed(r).contains("data"));
         }},
        {"omitted_fields", Fault{.omit = {"status", "rrl"}},
         [](const HttpReply& r)
         {
             // The omit list removes top-level members of the reply. The data object is kept.
             EXPECT_FALSE(parsed(r).contains("status"));
             EXPECT_FALSE(parsed(r).contains("rrl"));
             EXPECT_TRUE(parsed(r).at("data").is_object());
         }},
        {"fields_of_other_types", Fault{.set = {{"rrl", "2000"}, {"data", json::array()}}},
         [](const HttpReply& r)
         {
             // The set map overwrites members with values of other JSON types: here rrl becomes a
             // string and data becomes an array.
             EXPECT_EQ(parsed(r).at("rrl"), "2000");
             EXPECT_EQ(parsed(r).at("data"), json::array());
         }},
        {"gateway_timeout_page", Fault{.rawBody = gatewayTimeoutPage(), .httpStatus = 504},
         [](const HttpReply& r)
         {
             // The transport succeeds, so curl reports CURLE_OK, but the HTTP status is 504 and
             // the body is an HTML page that does not parse as JSON.
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_EQ(r.httpStatus, 504);
             EXPECT_NE(r.body.find("504 Gateway Timeout"), std::string::npos);
             EXPECT_TRUE(parsed(r).is_discarded());
         }},
        {"empty_body", Fault{.rawBody = ""},
         [](const HttpReply& r)
         {
             // rawBody is an optional string (see 232). Setting it to "" sends an empty body with
             // HTTP 200, which differs from leaving it unset.
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_EQ(r.httpStatus, 200);
             EXPECT_TRUE(r.body.empty());
         }},
        {"invalid_json", Fault{.invalidJson = true},
         [](const HttpReply& r)
         {
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_FALSE(r.body.empty());
             // The invalid body begins like a JSON object but fails to parse, so a client cannot
             // reject it by its first character.
             EXPECT_TRUE(r.body.starts_with("{\""));
             EXPECT_TRUE(parsed(r).is_discarded());
         }},
        {"dropped_connection", Fault{.dropConnection = true},
         [](const HttpReply& r)
         {
             // With dropConnection the client sees a transport error from curl and no body at all.
             EXPECT_NE(r.code, CURLE_OK);
             EXPECT_TRUE(r.body.empty());
         }},
        {"gzip_decoded_by_the_client", Fault{.gzip = true},
         [](const HttpReply& r)
         {
             EXPECT_EQ(r.contentEncoding, "gzip");
             // The parse succeeds although the reply is labelled gzip, so r.body already holds the
             // decoded text.
             EXPECT_EQ(parsed(r).at("status"), 200);
         }},
        // Blanks after a value keep it JSON.
        {"padded", Fault{.padMiB = 3},
         [](const HttpReply& r)
         {
             EXPECT_EQ(r.code, CURLE_OK);
             // Counts the trailing spaces. Example: for a body of the 14-character head plus 3 ×
             // kMebibyte spaces, the last non-space is at index 13, and size − 13 − 1 = 3 ×
             // kMebibyte.
             EXPECT_EQ(r.body.size() - r.body.find_last_not_of(' ') - 1, 3 * kMebibyte);
             EXPECT_EQ(parsed(r).at("status"), 200);
         }},
        {"padded_gzip", Fault{.gzip = true, .padMiB = 3},
         [](const HttpReply& r)
         {
             // Combined with gzip, the padding is counted in the decoded body.
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_EQ(r.contentEncoding, "gzip");
             EXPECT_EQ(r.body.size() - r.body.find_last_not_of(' ') - 1, 3 * kMebibyte);
             EXPECT_EQ(parsed(r).at("status"), 200);
         }},
    };
}

// Joins the service fixture (login, raw, advance, m_service) with one FaultCase per instance.
class Faults : public ServiceFixture, public testing::WithParamInterface<FaultCase>
{
};

TEST_P(Faults, ReachTheClientAsScriptedOnce)
{
    const std::string guid = login();
    // The fault is queued before the request that will consume it.
    m_service->addFault("/v5/traffic", GetParam().fault);
    const std::string body = fmt::format("GUID={}&{}&querytype=locationtraffic&toffset=0", guid, kBoxFields);

    // raw hands back the HttpReply unparsed, so transport errors and non-JSON bodies reach the
    // check.
    GetParam().check(raw("/v5/traffic", body));

    // Moves time on a second between the two traffic requests, as the other tests here do between
    // traffic requests.
    advance(1.0);
    const HttpReply next = raw("/v5/traffic", body);
    EXPECT_EQ(next.code, CURLE_OK);
    EXPECT_EQ(parsed(next).at("status"), 200) << "a fault applies to one request unless told otherwise";
    // The log holds both requests, the faulted one first. This is true even for dropConnection,
    // which gives the client no reply.
    const std::vector<LogEntry> log = m_service->log("/v5/traffic");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].faulted);
    EXPECT_FALSE(log[1].faulted);
}

INSTANTIATE_TEST_SUITE_P(FakeService, Faults, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& p)
                         { return std::string(p.param.name); });

using FaultScripts = ServiceFixture;

// A refused auth opens no session. Because the fault is spent on that request, login() then
// succeeds.
TEST_F(FaultScripts, ScriptedRefusalHasNoEffect)
{
    m_service->addFault("/v5/auth", Fault{.status = 402});
    const json refused = post("/v5/auth", "license=RT-DEMO-STANDARD-0001&software=Vora_12.5.5");
    EXPECT_EQ(refused.at("status"), 402);
    EXPECT_TRUE(m_service->sessions().empty());
    EXPECT_FALSE(login().empty());
}

TEST_F(FaultScripts, LoginFieldsOfAnotherTypeOrMissing)
{
    // set and omit work together on one reply: type becomes the float 2.0, expiry becomes a
    // string, and GUID is removed.
    m_service->addFault("/v5/auth", Fault{.set = {{"type", 2.0}, {"expiry", "soon"}}, .omit = {"GUID"}});
    const json reply = post("/v5/auth", "license=RT-DEMO-STANDARD-0001&software=Vora_12.5.5");
    EXPECT_EQ(reply.at("status"), 200);
    EXPECT_TRUE(reply.at("type").is_number_float());
    EXPECT_EQ(reply.at("expiry"), "soon");
    EXPECT_FALSE(reply.contains("GUID"));
}

TEST_F(FaultScripts, ConditionPicksTheKindOfTrafficRequest)
{
    const std::string guid = login();
    // times = 0 keeps the fault until clearFaults, and when limits it to the requests
    // isLiveTrafficRequest accepts. The locationtraffic request with buffer fields and the
    // parkedtraffic request below pass through unharmed.
    m_service->addFault("/v5/traffic", Fault{.status = 401, .times = 0, .when = isLiveTrafficRequest});

    EXPECT_EQ(traffic(guid, "locationtraffic", 0, "&buffercount=5&buffertime=6").at("status"), 200);
    advance(1.0);
    EXPECT_EQ(traffic(guid, "parkedtraffic").at("status"), 200);
    for (int i = 0; i < 3; ++i)
    {
        advance(1.0);
        EXPECT_EQ(traffic(guid).at("status"), 401);
    }
    m_service->clearFaults();
    advance(1.0);
    EXPECT_EQ(traffic(guid).at("status"), 200);
}

TEST_F(FaultScripts, QueuedFaultsApplyInOrderForTheirCount)
{
    const std::string guid = login();
    // Faults on one path queue up. The first is used for its two requests, then the second for its
    // default single one, and after that replies are normal: 406, 406, 500, 200.
    m_service->addFault("/v5/traffic", Fault{.status = 406, .times = 2});
    m_service->addFault("/v5/traffic", Fault{.status = 500});
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i)
    {
        advance(1.0);
        statuses.push_back(traffic(guid).at("status").get<int>());
    }
    EXPECT_EQ(statuses, (std::vector<int>{406, 406, 500, 200}));
}

// A service down for a while: a status with the pause it asks for, from a
// moment on and for a time, then the normal replies; a fault of the path
// "*" on every endpoint.
TEST_F(FaultScripts, AStatusForAWhileThenNormalReplies)
{
    const std::string guid = login();
    // After the advances below, 1, 6, 13, 14.5 and 34.5 s have passed. The window opens at 5 s and
    // is first used at 6 s. It lasts 8 s from that first use, so it ends at 14 s: 13 s falls
    // inside it and 14.5 s does not.
    m_service->addFault(
        "/v5/traffic",
        Fault{.status = 503, .httpStatus = 503, .times = 0, .retryAfter = "7", .after = 5s, .lasting = 8s});
    const auto at = [&](double seconds)
    {
        advance(seconds);
        const HttpReply r = raw(
            "/v5/traffic", fmt::format("GUID={}&{}&querytype=locationtraffic&toffset=0", guid, kBoxFields));
        // Pairs the body's status with the Retry-After value the client read from the reply.
        return std::pair<int, curl_off_t>{parsed(r).at("status").get<int>(), r.retryAfter};
    };
    EXPECT_EQ(at(1.0).first, 200) << "not before after_s";
    EXPECT_EQ(at(5.0), (std::pair<int, curl_off_t>{503, 7})) << "from after_s on, with its Retry-After";
    EXPECT_EQ(at(7.0).first, 503) << "for for_s from its first use, every request";
    EXPECT_EQ(at(1.5).first, 200) << "then the normal replies";
    EXPECT_EQ(at(20.0).first, 200);

    // A kEveryPath fault matches any endpoint. Its two uses go to /v5/weather and /v5/auth, and
    // the third request gets the auth endpoint's own reply to a bare license=x.
    m_service->addFault(kEveryPath, Fault{.rawBody = "", .httpStatus = 503, .times = 2});
    EXPECT_EQ(raw("/v5/weather", "GUID=x").httpStatus, 503);
    EXPECT_EQ(raw("/v5/auth", "license=x").httpStatus, 503);
    EXPECT_EQ(parsed(raw("/v5/auth", "license=x")).at("status"), 400) << "then the endpoint itself";
}

TEST(FaultOptionTest, TimeWindowAndRetryAfterFromTheCommandLine)
{
    // A spec is a path, then a colon, then comma-separated key=value pairs. "*" maps to kEveryPath
    // and "traffic" to "/v5/traffic". raw= with nothing after it sets an empty but present body.
    // for_s without times gives times 0, an explicit times is kept, and a negative for_s throws.
    const PathFault storm = faultFromSpec("*:http=503,raw=,retry_after=5,for_s=60");
    EXPECT_EQ(storm.path, kEveryPath);
    EXPECT_EQ(storm.fault.httpStatus, 503);
    EXPECT_EQ(storm.fault.rawBody, std::optional<std::string>(""));
    EXPECT_EQ(storm.fault.retryAfter, std::optional<std::string>("5"));
    EXPECT_EQ(storm.fault.lasting, 60s);
    EXPECT_EQ(storm.fault.times, 0) << "a time window takes every request in it";
    const PathFault blip = faultFromSpec("traffic:when=live,status=500,after_s=60,for_s=8,times=3");
    EXPECT_EQ(blip.path, "/v5/traffic");
    EXPECT_EQ(blip.fault.after, 60s);
    EXPECT_EQ(blip.fault.times, 3);
    EXPECT_THROW(faultFromSpec("traffic:for_s=-1"), std::runtime_error);
}

TEST_F(FaultScripts, GzipIsSentWhateverTheRequestAccepts)
{
    const std::string guid = login();
    m_service->addFault("/v5/traffic", Fault{.gzip = true});
    // The last argument false sends no Accept-Encoding, as the log check at 254 shows. The gzip
    // fault is applied anyway, and the body arrives still compressed.
    const HttpReply r = raw(
        "/v5/traffic", fmt::format("GUID={}&{}&querytype=parkedtraffic&toffset=0", guid, kBoxFields), false);

    ASSERT_GE(r.body.size(), 2u);
    // 0x1f 0x8b are the two magic bytes that open every gzip stream.
    EXPECT_EQ(static_cast<unsigned char>(r.body[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(r.body[1]), 0x8b);
    EXPECT_EQ(json::parse(gzipDecompress(r.body)).at("status"), 200);
    EXPECT_EQ(m_service->log().back().acceptEncoding, "");
}

// A gzip bomb is a few kilobytes per unpacked gigabyte, made at once, and
// a whole gzip stream; an endless body has no end.
TEST(PaddedBodyTest, GzipBombIsSmallAndWholeAndEndlessHasNoEnd)
{
    const std::string head = R"({"status":200})";
    // Arguments as the checks below use them: the head, MiB of space padding, endless, and gzip.
    // This bomb unpacks to 4096 MiB yet stays under 8 MiB.
    const PaddedBody bomb(head, 4096, false, true);
    EXPECT_LT(bomb.size(), 8 * kMebibyte);
    const PaddedBody small(head, 5, false, true);
    std::string zipped;
    // at(offset, max) returns up to max bytes from the offset. An empty piece before the end would
    // loop forever, hence the ASSERT.
    for (std::uint64_t at = 0; at < small.size();)
    {
        const std::string_view piece = small.at(at, 1000);
        ASSERT_FALSE(piece.empty());
        zipped += piece;
        at += piece.size();
    }
    // Reading at the exact end returns nothing, which marks the stream's end.
    EXPECT_TRUE(small.at(small.size(), 1000).empty());
    EXPECT_EQ(gzipDecompress(zipped), head + std::string(5 * kMebibyte, ' '));

    const PaddedBody endless(head, 0, true, false);
    EXPECT_EQ(endless.at(0, 1000), head);
    // An endless body still yields spaces at 2^40 bytes, far past any finite size.
    EXPECT_EQ(endless.at(std::uint64_t{1} << 40, 3), "   ");
}

TEST_F(FaultScripts, PlainRepliesAreNotCompressedEvenWhenGzipIsAccepted)
{
    const HttpReply r = raw("/v5/auth", "license=RT-DEMO-STANDARD-0001&software=Vora_12.5.5", true);
    EXPECT_EQ(r.contentEncoding, "");
    EXPECT_EQ(m_service->log().back().acceptEncoding, "deflate,gzip");
}

TEST_F(FaultScripts, DelayHoldsTheReply)
{
    const std::string guid = login();
    // The delay is measured on the steady clock, so it is held in real time, not in the fixture's
    // advanced time.
    m_service->addFault("/v5/nearestmetar", Fault{.delay = 300ms});
    const auto start = std::chrono::steady_clock::now();
    const HttpReply r =
        raw("/v5/nearestmetar", fmt::format("GUID={}&toffset=0&lat=50.0333&lon=8.5705", guid));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(parsed(r).at("status"), 200);
}

TEST_F(FaultScripts, StopReturnsPromptlyWithADelayedReplyInFlight)
{
    const std::string guid = login();
    m_service->addFault("/v5/traffic", Fault{.delay = 30s});
    HttpReply r;
    // The request runs on its own thread because the 30 s delay would block the test body.
    std::thread client(
        [&] {
            r = raw("/v5/traffic",
                    fmt::format("GUID={}&{}&querytype=locationtraffic&toffset=0", guid, kBoxFields));
        });
    // Polls until the service has logged the request, so stop() is called while the delayed reply
    // is still pending.
    while (m_service->log("/v5/traffic").empty())
    {
        std::this_thread::sleep_for(5ms);
    }

    const auto start = std::chrono::steady_clock::now();
    m_service->stop();
    // Stopping must not wait out the 30 s delay. The join then shows that the client call
    // returned.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    client.join();
    EXPECT_FALSE(m_service->running());
}

TEST_F(FaultScripts, StartsAgainAfterStop)
{
    m_service->stop();
    // After stop the port reads 0, and start returns a new port above 0, on which login works
    // again.
    EXPECT_EQ(m_service->port(), 0);
    ASSERT_GT(m_service->start(), 0);
    EXPECT_FALSE(login().empty());
}

} // namespace
} // namespace ovr::fakert::test

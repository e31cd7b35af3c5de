// Every record the readers decode from the fake service's replies and from
// the fuzz seeds, field by field, against the records the first decoder of
// these replies produced (tests/service/golden/decoded_replies.txt). A
// faster decoder must not change one of them. VORA_WRITE_GOLDEN=1 writes the
// file afresh instead of comparing.
#include "core/code_pool.h"
#include "core/parameters.h"
#include "fake-rt/scenario.h"
#include "fake-rt/traffic_generator.h"
#include "liveries/model_database.h"
#include "service/traffic_handover.h"
#include "service/traffic_reader.h"
#include "service/weather_reader.h"
#include "service_test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <sstream>
#include <vector>

namespace ovr::test
{
namespace
{

using nlohmann::json;

// A fixed clock for the scenario. The generated snapshots are timed from it, so every run produces
// the same lines.
constexpr double kNow = 1750000000.25;
const std::filesystem::path kSource = VORA_SOURCE_DIR;
// The path is built from the source tree. With VORA_WRITE_GOLDEN set, the test writes to the same
// file that the comparison reads.
const std::filesystem::path kGolden = kSource / "tests/service/golden/decoded_replies.txt";

// The received taker installed in SetUp appends here the records that the buffered path hands to
// the traffic logic. lf_traffic clears it before each reply.
std::vector<TrafficRecord> g_decoded;

void lf_takeDecoded(const TrafficRecord& record)
{
    g_decoded.push_back(record);
}

std::string lf_optional(const std::optional<double>& value)
{
    // Seventeen significant digits print any double exactly. A change in its last bit therefore
    // shows up as a changed golden line. A "-" marks a value that is absent.
    return value ? fmt::format("{:.17g}", *value) : std::string{"-"};
}

std::string lf_key(const FlightKey& key)
{
    // The airline, second airline and model ids are turned back into their text through the code
    // pools, so the line shows the codes themselves.
    return fmt::format("{}/{}/{}/{}/{}", g_airlineCodes.text(key.airline), g_airlineCodes.text(key.secondAirline),
                       g_modelCodes.text(key.model), key.cargo, key.mark);
}

std::string lf_live(const TrafficRecord& r)
{
    const PositionSample& s = r.sample;
    return fmt::format("  {:x} {} cs={} reg={} {}>{} t={:.17g} pos={:.17g},{:.17g} alt={:.17g} gs={:.17g} "
                       "trk={:.17g} vs={:.17g} tas={:.17g} air={} gnd={} hk={} bank={} hdg={}\n",
                       r.hexId, lf_key(r.key), r.callsign, r.registration, r.origin.text(),
                       r.destination.text(), r.dataTime, s.latitude, s.longitude, s.altitude, s.groundSpeed,
                       s.track, s.verticalRate, s.trueAirspeed, s.airborne, s.onGround, s.headingKnown,
                       lf_optional(r.bank), lf_optional(r.trueHeading));
}

std::string lf_parked(const ParkedTrafficRecord& r)
{
    return fmt::format("  {:x} {} cs={} reg={} slot={} pos={:.17g},{:.17g} stand={}\n", r.hexId, lf_key(r.key),
                       r.callsign, r.registration, r.slot, r.latitude, r.longitude, r.standName);
}

std::string lf_collected(TrafficReader& reader)
{
    // The sets are copied into vectors and sorted. The line then does not depend on the order in
    // which the sets iterate.
    CollectedIdentities seen = reader.takeCollected();
    std::vector<std::string> callsigns(seen.callsigns.begin(), seen.callsigns.end());
    std::vector<std::uint32_t> ids(seen.ids.begin(), seen.ids.end());
    std::sort(callsigns.begin(), callsigns.end());
    std::sort(ids.begin(), ids.end());
    return fmt::format("  seen {} / {}\n", fmt::join(callsigns, ","), fmt::join(ids, ","));
}

// The reply both ways the Traffic Reader takes one.
std::string lf_traffic(const std::string& name, const std::string& reply)
{
    // The same reply goes through the buffered path first and then the live path. Each path starts
    // from a reset data time and rate limit, so one path cannot leak its values into the other's
    // line.
    std::string out = fmt::format("== traffic {}\n", name);
    TrafficReader& reader = g_trafficReader;
    g_decoded.clear();
    reader.dataTime.store(0.0);
    try
    {
        std::int32_t status = 0;
        // Records from the buffered path reach g_decoded through the taker, not the reader's own
        // vectors.
        const bool taken = reader.takeBufferedReply(reply, status);
        out += fmt::format(" buffered {} status {} rrl {} data time {:.17g}\n", taken, status, reader.rrl.load(),
                           reader.dataTime.load());
    }
    catch (const std::exception&)
    {
        // A throwing decode becomes a line of its own. A refusal is compared like any record, and
        // the remaining replies still run.
        out += " buffered refused\n";
    }
    for (const TrafficRecord& r : g_decoded)
    {
        out += lf_live(r);
    }
    out += lf_collected(reader);
    // Clears what the buffered read left behind, so the live read's status, rrl and count belong
    // to it alone.
    reader.liveRecords.clear();
    reader.dataTime.store(0.0);
    reader.rrl.store(kDefaultRateLimitMs);
    try
    {
        const std::int32_t status = reader.takeLiveReply(reply);
        out += fmt::format(" live status {} rrl {} data time {:.17g} count {}\n", status, reader.rrl.load(),
                           reader.dataTime.load(), reader.liveCount.load());
    }
    catch (const std::exception&)
    {
        out += " live refused\n";
    }
    {
        // g_trafficHandover is guarded by g_trafficMutex. Records of the live path wait there
        // because SetUp marked the session as running.
        const std::scoped_lock lock(g_trafficMutex);
        for (const TrafficRecord& r : g_trafficHandover)
        {
            out += lf_live(r);
        }
        // Emptied so that the next reply's live records are not printed with this one's.
        g_trafficHandover.clear();
    }
    reader.liveRecords.clear();
    reader.rrl.store(kDefaultRateLimitMs);
    return out;
}

std::string lf_parkedReply(const std::string& name, const std::string& reply)
{
    std::string out = fmt::format("== parked {}\n", name);
    TrafficReader& reader = g_trafficReader;
    // Stays 1 when decoding throws. A refused reply still prints a status line.
    std::int32_t status = 1;
    try
    {
        status = reader.decodeParkedReply(reply);
    }
    catch (const std::exception&)
    {
        // Anything decoded before the throw is dropped, so a refused reply prints no records.
        reader.parkedBatch.clear();
        out += " refused\n";
    }
    out += fmt::format(" status {} rrl {}\n", status, reader.rrl.load());
    for (const ParkedTrafficRecord& r : reader.parkedBatch)
    {
        out += lf_parked(r);
    }
    reader.parkedBatch.clear();
    reader.rrl.store(kDefaultRateLimitMs);
    return out;
}

std::string lf_weather(const std::string& name, const std::string& reply)
{
    std::string out = fmt::format("== weather {}\n", name);
    WeatherReader& reader = g_weatherReader;
    try
    {
        std::int32_t status = 0;
        // The qnh is reset before each reply. The printed qnh then shows whether this reply set
        // it.
        reader.lastQnh = 1013;
        const std::int32_t replyStatus = reader.takeWeatherReply(reply, status);
        out += fmt::format(" reply {} status {} wrrl {} qnh {}\n", replyStatus, status, reader.wrrl.load(),
                           reader.lastQnh);
    }
    catch (const std::exception&)
    {
        out += " refused\n";
    }
    try
    {
        std::int32_t status = 0;
        // The same text is also read as a METAR reply. The stations it gathers in airports are
        // printed and then cleared below.
        const bool found = reader.takeMetarReply(reply, status);
        out += fmt::format(" metar {} status {} station {}\n", found, status, reader.airports);
    }
    catch (const std::exception&)
    {
        out += " metar refused\n";
    }
    reader.airports.clear();
    reader.wrrl.store(kDefaultRateLimitMs);
    return out;
}

// An airborne A320 near the reference position, as the text of a live
// array; `edit` changes it first.
std::string lf_array(const char* callsign, const std::function<void(json&)>& edit = {})
{
    json a = json::array();
    // The array starts as 48 nulls, the size of a live array. Only the positions set below carry
    // values.
    for (int i = 0; i < 48; ++i)
    {
        a.push_back(nullptr);
    }
    a[0] = "4ca7b2";
    a[1] = 50.1;
    a[2] = 8.57;
    a[3] = 250.0;
    a[4] = 3000;
    a[5] = 180.0;
    a[8] = "A320";
    a[9] = "D-AIZA";
    a[10] = 1750000000.5;
    // The edits in lf_edgeReplies give each array its own value at index 0 and its own callsign,
    // so the arrays can be told apart in the output.
    a[13] = callsign;
    a[17] = "X_adsb_icao";
    a[20] = 200;
    a[23] = 5.0;
    a[25] = 252.0;
    if (edit)
    {
        edit(a);
    }
    return a.dump();
}

std::string lf_replaced(std::string text, std::initializer_list<std::pair<std::string, std::string>> replacements)
{
    for (const auto& [from, to] : replacements)
    {
        // Each `from` must occur in the text, and only its first occurrence is replaced. The
        // quoted placeholders become raw number text, such as 18446744073709551616 or -0, which
        // nlohmann::json would not dump as written.
        text.replace(text.find(from), from.size(), to);
    }
    return text;
}

// Replies written by hand for what a JSON reader may read its own way:
// repeated names, names out of order, numbers at the edges, values of
// another kind where the decoder looks, text that is not all JSON.
std::vector<std::pair<std::string, std::string>> lf_edgeReplies()
{
    // c also differs from a at index 10. The repeated member case can then show which of the two
    // "k2" values is kept.
    const std::string a = lf_array("AAA1");
    const std::string b = lf_array("BBB2", [](json& x) { x[0] = "4ca7b3"; });
    const std::string c = lf_array("CCC3", [](json& x) { x[0] = "4ca7b4"; x[10] = 1750000001.5; });
    // The replies are joined as strings rather than built as json values. This lets them hold
    // repeated names, trailing text and bad literals that a json object cannot hold.
    return {
        {"repeated member", R"({"status":200,"data":{"k2":)" + a + R"(,"k1":)" + b + R"(,"k2":)" + c + "}}"},
        {"names out of order", R"({"status":200,"data":{"z":)" + c + R"(,"a":)" + a + R"(,"m":)" + b + "}}"},
        {"repeated member last not an aircraft", R"({"status":200,"data":{"k":)" + a + R"(,"k":[1,2]}})"},
        {"repeated data", R"({"status":200,"data":{"x":)" + a + R"(},"data":{"y":)" + b + "}}"},
        {"repeated status", R"({"status":406,"rrl":1500,"status":200,"data":[)" + a + "]}"},
        {"status a float", R"({"status":200.7,"rrl":2500.2,"data":[)" + a + "," + b + "]}"},
        {"status a text", R"({"status":"200","data":[)" + a + "]}"},
        {"rrl beyond 32 bits", R"({"status":200,"rrl":3000000000,"data":[)" + a + "]}"},
        {"rrl beyond 63 bits", R"({"status":406,"rrl":9223372036854775808,"message":"wait"})"},
        {"message not a text", R"({"status":406,"rrl":1200,"message":[1]})"},
        {"numbers at the edges", R"({"status":200,"data":[)" +
                                     lf_array("EDG1", [](json& x) { x[10] = 1; x[3] = -0.0; x[15] = 1e300; }) +
                                     "," + lf_array("EDG2", [](json& x) { x[0] = "4ca7c0"; x[4] = 0; }) + "]}"},
        {"integers beyond 63 and 64 bits", R"({"status":200,"data":[)" +
                                               lf_replaced(lf_array("BIG1", [](json& x) { x[3] = "@3"; x[5] = "@5"; }),
                                                           {{"\"@3\"", "18446744073709551616"},
                                                            {"\"@5\"", "9223372036854775808"}}) +
                                               "," + lf_replaced(lf_array("BIG2", [](json& x) { x[0] = "4ca7c3"; x[15] = "@"; }),
                                                                 {{"\"@\"", "-0"}}) + "]}"},
        {"kept positions of other kinds", R"({"status":200,"data":[)" +
                                              lf_array("OTH1", [](json& x) { x[9] = json::object({{"a", 1}}); x[11] = json::array({"FRA"}); x[25] = true; x[1] = "50.1"; }) +
                                              "," + lf_array("OTH2", [](json& x) { x[0] = "4ca7c1"; x[13] = json::array({"X"}); x[20] = "fast"; }) + "]}"},
        {"escaped texts", R"({"status":200,"data":{"A":)" +
                              lf_array("\u0044LH1", [](json& x) { x[0] = "4ca7c2"; }) + "}}"},
        {"an overflowing number unread", R"({"status":200,"data":[)" + a + R"(],"other":1e400})"},
        {"content after the reply", R"({"status":200,"data":[)" + a + "]} x"},
        {"an invalid literal unread", R"({"status":200,"data":[)" + a + R"(],"other":[tru]})"},
        {"buffers repeated and out of order",
         R"({"status":200,"data":{"buffer_0":[)" + a + R"(],"buffer_4":[)" + b + R"(],"buffer_0":{"q":)" + c +
             R"(},"buffer_9":[)" + a + "]}}"},
        {"buffers in an array", R"({"status":200,"data":[[)" + a + "]]}"},
        {"data a number", R"({"status":200,"data":5})"},
        {"data empty", R"({"status":200,"data":{}})"},
        {"data null", R"({"status":200,"data":null})"},
        {"a whole number", "5"},
    };
}

std::vector<std::filesystem::path> lf_seeds(const char* target)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSource / "fuzz/corpus" / target))
    {
        files.push_back(entry.path());
    }
    // directory_iterator yields files in an unspecified order. Sorting fixes the order of the
    // golden lines.
    std::sort(files.begin(), files.end());
    return files;
}

std::string lf_read(const std::filesystem::path& file)
{
    // A file that cannot be opened yields an empty string. lf_expectGolden refuses an empty golden
    // file.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DecodedRepliesTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        resetServiceState();
        setParkAirport(frankfurt());
        setUserPosition(50.1, 8.6, 3000.0);
        // The same models, range and positions are set before every test, so model lookups and any
        // use of the range resolve identically in each run.
        setKnownModels({"A320", "A321", "B738", "B744", "B752", "B763", "A388", "C172"});
        g_largeModels = {gf_modelId("A320"), gf_modelId("A321"), gf_modelId("B738"), gf_modelId("B752"),
                         gf_modelId("B763"), gf_modelId("A388")};
        g_heavyModels = {gf_modelId("B744")};
        g_trafficReader.refPos = LatLon{50.0379, 8.5622};
        g_trafficReader.parkElevation = std::optional<double>{364.0};
        g_rangeNm.store(40.0);
        // Routes the records of the buffered path into g_decoded.
        gf_setReceivedTaker(&lf_takeDecoded);
        const std::scoped_lock lock(g_trafficMutex);
        // While g_running is 0, live batches are dropped instead of waiting in g_trafficHandover,
        // as handover_test shows.
        g_running = 1;
    }
    void TearDown() override
    {
        // The taker is removed before the reset, so nothing reset later reaches lf_takeDecoded.
        gf_setReceivedTaker(nullptr);
        g_largeModels.clear();
        g_heavyModels.clear();
        resetServiceState();
    }
    LogCapture m_log;
};

// Every reply of the comparison decoded, as the lines of the golden file.
std::string lf_decodeAll()
{
    // The golden comparison goes line by line. The order of the sections below is part of the
    // expected output.
    std::string out;
    for (const auto& file : lf_seeds("traffic_reply"))
    {
        out += lf_traffic(file.filename().string(), lf_read(file));
    }
    // One aircraft array per reply, padded to the size of a live array.
    for (const auto& file : lf_seeds("live_record"))
    {
        // Parsing without exceptions turns an unreadable seed into a discarded value. That value
        // is not an array, so it is wrapped as it is.
        json value = json::parse(lf_read(file), nullptr, false);
        if (value.is_array())
        {
            // Shorter arrays gain trailing nulls, and longer ones lose their tail.
            value.get_ref<json::array_t&>().resize(48);
        }
        // Each seed becomes the only member, "a", of the data object of an otherwise plain reply.
        const json reply = {{"status", 200}, {"data", {{"a", value}}}};
        out += lf_traffic(file.filename().string(), reply.dump());
    }
    for (const auto& [name, reply] : lf_edgeReplies())
    {
        out += lf_traffic(name, reply);
        out += lf_parkedReply(name, reply);
        out += lf_weather(name, reply);
    }
    const fakert::Scenario scenario = fakert::loadScenario(VORA_SOURCE_DIR "/data/scenarios/rt-demo.json", kNow);
    const fakert::TrafficGenerator generator(scenario);
    const fakert::Box box{50.70, 49.37, 7.53, 9.61};
    for (const int bad : {0, 20, 40})
    {
        json buffers = json::object();
        for (int k = 0; k < 5; ++k)
        {
            // Five snapshots taken 600 s apart.
            const double t = kNow + 600.0 * k;
            const json data = fakert::TrafficGenerator::toData(generator.liveTraffic(t, box, bad));
            const json reply = {{"status", 200}, {"rrl", 1500}, {"data", data}};
            out += lf_traffic(fmt::format("generated {} bad at {}", bad, k), reply.dump());
            // The names count down. For example, k = 0 is stored as buffer_4 and k = 4 as
            // buffer_0, so the latest snapshot sits under buffer_0.
            buffers[fmt::format("buffer_{}", 4 - k)] = data;
        }
        // After each snapshot is read as its own reply, all five are read together as one reply.
        const json reply = {{"status", 200}, {"rrl", 3000}, {"data", buffers}};
        out += lf_traffic(fmt::format("generated buffers {} bad", bad), reply.dump());
    }
    for (const auto& file : lf_seeds("parked_reply"))
    {
        out += lf_parkedReply(file.filename().string(), lf_read(file));
    }
    for (const auto& file : lf_seeds("parked_record"))
    {
        json value = json::parse(lf_read(file), nullptr, false);
        // Used when the seed is not a non-empty object. Otherwise the first member's key and value
        // are taken.
        std::string member = "3c6444";
        if (value.is_object() && !value.empty())
        {
            member = value.begin().key();
            value = json(value.begin().value());
        }
        const json reply = {{"status", 200}, {"data", {{member, value}}}};
        out += lf_parkedReply(file.filename().string(), reply.dump());
    }
    for (const auto& file : lf_seeds("weather_reply"))
    {
        out += lf_weather(file.filename().string(), lf_read(file));
    }
    return out;
}

void lf_expectGolden(const std::string& out)
{
    const std::string expected = lf_read(kGolden);
    ASSERT_FALSE(expected.empty()) << kGolden;
    std::istringstream got(out);
    std::istringstream want(expected);
    std::string gotLine;
    std::string wantLine;
    int line = 0;
    // The first differing line ends the test and reports its number. Later differences are not
    // reported.
    while (std::getline(want, wantLine))
    {
        ++line;
        ASSERT_TRUE(std::getline(got, gotLine)) << "missing from line " << line << ": " << wantLine;
        ASSERT_EQ(gotLine, wantLine) << "line " << line;
    }
    // Extra output lines fail the test as well.
    EXPECT_FALSE(std::getline(got, gotLine)) << "more lines than expected: " << gotLine;
}

TEST_F(DecodedRepliesTest, SameRecordsAsTheFirstDecoder)
{
    const std::string out = lf_decodeAll();
    // Any value of the variable, even "0", switches the test to writing.
    if (std::getenv("VORA_WRITE_GOLDEN") != nullptr)
    {
        std::filesystem::create_directories(kGolden.parent_path());
        std::ofstream(kGolden, std::ios::binary) << out;
        GTEST_SKIP() << "wrote " << kGolden;
    }
    lf_expectGolden(out);
}

// A long reply's aircraft are read a second time as they are taken rather
// than kept from the first read; every reply read that way gives the same
// records.
TEST_F(DecodedRepliesTest, SameRecordsReadTwice)
{
    // Zero thresholds make every reply count as long, so all records are read the second way.
    g_trafficReader.replies.setRereadAbove(0, 0);
    const std::string out = lf_decodeAll();
    // The defaults are restored before the comparison, whose assertions may end the test early.
    g_trafficReader.replies.setRereadAbove(kRereadAbove, kRereadLiveAbove);
    lf_expectGolden(out);
}

} // namespace
} // namespace ovr::test

// Every value of a traffic reply is checked, read or not: a reply with one
// value that is no JSON is refused whole. Values that no decoder reads are
// checked by their written form and converted only where that cannot tell;
// each case puts one token where it is read (a kept position of an aircraft
// array), where it is not (another position, a member of another top field,
// inside a nested container), and reads the reply both ways the reader
// knows (kept as it is checked, and read a second time): refused everywhere
// or nowhere, as the token is or is not JSON.
#include "service/reply_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovr::test
{
namespace
{

struct TokenCase
{
    const char* token;
    bool json;
};

const TokenCase kTokens[] = {
    {"0", true},
    {"-0", true},
    {"7", true},
    {"-12.75", true},
    {"50.037912", true},
    {"1750000000.25", true},
    {"253.71829384729384", true},
    {"123456789012345678", true},
    {"9223372036854775808", true},
    {"123456789012345678901234", true},
    {"0.000000000000000000001", true},
    {"1e5", true},
    {"-2.5E-3", true},
    {"1 ", true},
    {"01", false},
    {"-01.5", false},
    {"-", false},
    {"1.", false},
    {"1.e3", false},
    {".5", false},
    {"+1", false},
    {"1e", false},
    {"1e400", false},
    {"12a", false},
    {"0x10", false},
    {"1.5.5", false},
    {"--1", false},
    {R"("")", true},
    {R"("DLH123")", true},
    {R"("a\"b")", true},
    {R"("caf\u00e9 \\ \/ \n")", true},
    {R"("a\qb")", false},
    {R"("\u12")", false},
    {R"("\u12g4")", false},
    {"null", true},
    {"true", true},
    {"false", true},
    {"null ", true},
    {"nul", false},
    {"nulll", false},
    {"tru", false},
    {"truex", false},
    {"fals", false},
    {"falsey", false},
    {"[]", true},
    {"[1,[2,{\"a\":null}]]", true},
    {"[1,[2,{\"a\":nul}]]", false},
    {"{\"a\":01}", false},
    {"{\"a\\q\":1}", false},
};

// A live aircraft array of the service's length with `token` at
// `position`; the other elements plain.
std::string lf_array(const std::string& token, std::size_t position)
{
    std::string array = "[";
    for (std::size_t i = 0; i < kLiveArraySize; ++i)
    {
        if (i != 0)
            array += ",";
        array += i == position ? token : (i % 3 == 0 ? std::string(R"("x")") : std::to_string(i));
    }
    return array + "]";
}

std::string lf_live(const std::string& aircraft, const std::string& after = "")
{
    return R"({"status":200,"rrl":2000,"data":{"a1":)" + aircraft + "}" + after + "}";
}

struct Place
{
    const char* name;
    bool buffered;
    std::string (*reply)(const std::string& token);
};

constexpr auto kKeptNumber = static_cast<std::size_t>(LivePosition::pressureAltitude);
constexpr auto kKeptText = static_cast<std::size_t>(LivePosition::callsign);
constexpr std::size_t kNotKept = 6;
static_assert(kNotKept != static_cast<std::size_t>(LivePosition::groundSpeed) &&
              kNotKept != static_cast<std::size_t>(LivePosition::aircraftType));

const Place kPlaces[] = {
    {"kept number position", false, [](const std::string& t) { return lf_live(lf_array(t, kKeptNumber)); }},
    {"kept text position", false, [](const std::string& t) { return lf_live(lf_array(t, kKeptText)); }},
    {"position not kept", false, [](const std::string& t) { return lf_live(lf_array(t, kNotKept)); }},
    {"last position", false, [](const std::string& t) { return lf_live(lf_array(t, kLiveArraySize - 1)); }},
    {"another top member", false,
     [](const std::string& t) { return lf_live(lf_array("1", kNotKept), R"(,"other":)" + t); }},
    {"nested in another member", false,
     [](const std::string& t) { return lf_live(lf_array("1", kNotKept), R"(,"z":[{"y":[)" + t + "]}]"); }},
    {"buffered, position not kept", true,
     [](const std::string& t)
     { return R"({"status":200,"rrl":2000,"data":{"buffer_0":{"a1":)" + lf_array(t, kNotKept) + "}}}"; }},
};

// Whether the reader refuses the reply, reading its aircraft as the
// decoders do.
bool lf_refused(ReplyReader& replies, const std::string& reply, bool buffered)
{
    try
    {
        const TrafficReply& read = replies.traffic(reply, buffered);
        if (buffered)
        {
            for (std::size_t k = 0; k < read.bufferValues.size(); ++k)
                replies.eachBufferedAircraft(k, [](const LiveArray&) {});
        }
        else
        {
            replies.eachLiveAircraft([](const LiveArray&) {});
        }
        return false;
    }
    catch (const ReplyNotJson&)
    {
        return true;
    }
}

TEST(ReplyValuesTest, AReplyWithAValueThatIsNoJsonIsRefusedWherever)
{
    for (const bool readTwice : {false, true})
    {
        ReplyReader replies;
        if (readTwice)
            replies.setRereadAbove(0, 0);
        for (const Place& place : kPlaces)
        {
            for (const TokenCase& c : kTokens)
            {
                EXPECT_EQ(lf_refused(replies, place.reply(c.token), place.buffered), !c.json)
                    << place.name << (readTwice ? ", read twice: " : ": ") << c.token;
            }
        }
    }
}

} // namespace
} // namespace ovr::test

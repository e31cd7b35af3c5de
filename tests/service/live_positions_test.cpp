// The named positions of a live aircraft array: each name reads the element
// at its position, as the reply reader keeps it, and a position the reader
// does not keep cannot be named for a read.
#include "service/live_positions.h"
#include "service/reply_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace ovr::test
{
namespace
{

template <LivePosition Position>
concept Readable = requires { typename std::integral_constant<std::size_t, gf_keptLiveIndex(Position)>; };

static_assert(Readable<LivePosition::hexId> && Readable<LivePosition::emitterCategory>);
// The service sends these, but no decoder reads them.
static_assert(!Readable<static_cast<LivePosition>(6)> && !Readable<static_cast<LivePosition>(29)> &&
              !Readable<static_cast<LivePosition>(47)>);

struct PositionsCase
{
    const char* name;
    nlohmann::json value;
    // Positions from here on read as absent.
    std::size_t readable;
};

// Every element holds its own position as a number.
nlohmann::json lf_numbered(std::size_t size)
{
    nlohmann::json a = nlohmann::json::array();
    for (std::size_t i = 0; i < size; ++i)
        a.push_back(i);
    return a;
}

// The element of the K-th kept position, its slot made where clang takes
// it as a constant.
template <std::size_t K> const ReplyValue& lf_keptElement(const LiveArray& array)
{
    constexpr LiveSlot slot = std::get<K>(kLivePositions);
    return array.at(slot);
}

template <std::size_t... K>
void lf_expectEachName(const LiveArray& array, std::size_t readable, std::index_sequence<K...>)
{
    const auto expect = [&](LivePosition position, const ReplyValue& value)
    {
        SCOPED_TRACE(static_cast<int>(position));
        const auto at = static_cast<std::size_t>(position);
        if (at < readable)
            EXPECT_EQ(value.number(), static_cast<double>(at));
        else
            EXPECT_EQ(value.kind, ReplyValue::Kind::absent);
    };
    (expect(kLivePositions[K], lf_keptElement<K>(array)), ...);
}

TEST(LivePositionsTest, EachNameReadsTheElementAtItsPosition)
{
    const PositionsCase cases[] = {
        {"an aircraft", lf_numbered(kLiveArraySize), kLiveArraySize},
        {"a shorter array", lf_numbered(24), 24},
        {"a longer array", lf_numbered(60), kLiveArraySize},
        {"no array", nlohmann::json::object({{"0", 0}}), 0},
    };
    for (const PositionsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReplyReader replies;
        const LiveArray& array = replies.liveArray(c.value.dump());
        lf_expectEachName(array, c.readable, std::make_index_sequence<kLivePositions.size()>{});
    }
}

} // namespace
} // namespace ovr::test

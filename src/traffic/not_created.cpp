#include "traffic/not_created.h"

#include <cstddef>
#include <unordered_set>

#include <fmt/format.h>

#include "core/flight_text.h"
#include "core/log.h"
#include "core/loop_clock.h"

namespace ovr
{

namespace
{

// A reply of thousands of aircraft that no model fits would otherwise write
// a line for each at once; beyond this many a minute they are only counted.
constexpr std::size_t kToldPerMinute = 20;
constexpr std::int64_t kMinute = 6000; // on g_clock

std::unordered_set<std::uint32_t> g_toldNotCreated;
std::int64_t g_windowStart = 0;
std::size_t g_toldInWindow = 0;
std::size_t g_folded = 0;

bool lf_minuteOver()
{
    const std::int64_t now = g_clock.load();
    return now - g_windowStart >= kMinute || now < g_windowStart;
}

void lf_tellFolded()
{
    if (g_folded > 0)
    {
        gf_log(fmt::format(
            "{} more aircraft not created in the last minute (only the first {} a minute are named)",
            g_folded, kToldPerMinute));
    }
    g_folded = 0;
    g_toldInWindow = 0;
    g_windowStart = g_clock.load();
}

} // namespace

void gf_logNotCreated(const FlightBase& flight, std::uint32_t key, std::string_view reason)
{
    if (!g_toldNotCreated.insert(key).second)
    {
        return;
    }
    if (lf_minuteOver())
    {
        lf_tellFolded();
    }
    if (g_toldInWindow < kToldPerMinute)
    {
        ++g_toldInWindow;
        gf_log(fmt::format("{} not created: {}", gf_flightText(flight), reason));
        return;
    }
    ++g_folded;
}

void gf_tellFoldedNotCreated()
{
    if (g_folded > 0 && lf_minuteOver())
    {
        lf_tellFolded();
    }
}

std::string gf_reportsRanOutReason(std::size_t others)
{
    return fmt::format("its reports ran out while {} aircraft waited for creation", others);
}

void gf_clearNotCreated()
{
    lf_tellFolded();
    g_toldNotCreated.clear();
}

} // namespace ovr

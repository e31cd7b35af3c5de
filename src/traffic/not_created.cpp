#include "traffic/not_created.h"

#include <unordered_set>

#include <fmt/format.h>

#include "core/flight_text.h"
#include "core/log.h"

namespace ovr
{

namespace
{

std::unordered_set<std::uint32_t> g_toldNotCreated;

} // namespace

void gf_logNotCreated(const FlightBase& flight, std::uint32_t key, std::string_view reason)
{
    if (g_toldNotCreated.insert(key).second)
    {
        gf_log(fmt::format("{} not created: {}", gf_flightText(flight), reason));
    }
}

void gf_clearNotCreated()
{
    g_toldNotCreated.clear();
}

} // namespace ovr

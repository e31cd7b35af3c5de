/*
 * Fills in an aircraft's second callsign and text from a learned stand option. It scans every
 * option of every stand in g_stands for one on the same weekday and airline whose hours overlap a
 * window around the aircraft's slot, and whose first or second callsign equals the aircraft's
 * callsign, taken either as it is or after kGhostMark.without.
 */
#include "airports/option_identity.h"

#include "airports/stand_list.h"
#include "airports/weekday_hour.h"
#include "core/callsign_marks.h"
#include "liveries/model_lookups.h"

#include <string>

namespace ovr
{

void gf_takeIdentityFromOption(std::uint64_t weekdayHour, AiAircraftRecord& aircraft)
{
    const std::string_view callsign = aircraft.callsign;
    if (callsign.empty())
        return;
    const std::string_view trimmed = kGhostMark.without(callsign);

    const std::uint32_t day = gf_weekdayOf(weekdayHour);
    const auto slot = static_cast<std::int64_t>(gf_slotOf(weekdayHour));
    // Heavy aircraft search 14 slots either side of the current one and all others 10. Because
    // slot is signed, slot - window may go below zero before gf_slotRange receives it.
    const std::int64_t window = aircraft.category == AircraftCategory::heavy ? 14 : 10;
    const HalfHourSet mask = gf_slotRange(slot - window, slot + window);

    // An empty text never matches, so an option with no first callsign can still match on its
    // second.
    auto names = [&](const std::string& text)
    { return !text.empty() && (text == callsign || text == trimmed); };
    for (const Stand& stand : g_stands)
        for (const StandOption& option : stand.options)
        {
            // Options with id 0 are retired and are skipped, and an option without a second
            // callsign has nothing to give.
            if (option.id == 0 || option.day != day || option.key.airline != aircraft.key.airline ||
                option.callsign2.empty() || (option.hours & mask) == 0)
                continue;
            if (names(option.callsign) || names(option.callsign2))
            {
                // The first match in stand order, then option order, wins and ends the search; an
                // aircraft with no match keeps its fields.
                aircraft.secondCallsign = option.callsign;
                aircraft.text = option.callsign2;
                return;
            }
        }
}

} // namespace ovr

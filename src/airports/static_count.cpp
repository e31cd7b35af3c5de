/*
 * Counts the static aircraft that are active or being removed and, when asked, their mean time
 * parked in hours. The mean goes to the main window only while no fit pass runs, and only when it
 * differs from the value already shown.
 */
#include "airports/static_count.h"

#include "airports/airport_panel_figures.h"
#include "airports/parking_state.h"
#include "airports/weekday_hour.h"
#include "core/window_repaint.h"

#include <cmath>

namespace ovr
{

std::size_t gf_countStaticAc(bool withMean)
{
    const std::uint64_t now = g_weekdayHour.load();
    std::size_t count = 0;
    std::int64_t halfHours = 0;
    for (const StaticAc& ac : g_staticAircraft)
    {
        if (ac.sim.simState != SimState::active && ac.sim.simState != SimState::removing)
            continue;
        ++count;
        // Every counted aircraft is in the mean: one parked late in the week
        // is counted across the week's end rather than left out.
        halfHours += gf_halfHoursBetween(gf_weekdayOf(ac.sim.parkedSince), gf_slotOf(ac.sim.parkedSince),
                                         gf_weekdayOf(now), gf_slotOf(now));
    }
    if (!withMean)
        return count;

    // The half hours of all counted aircraft are summed, halved into hours and averaged, then 0.5
    // is added: 3 aircraft with 12 half hours in all give 12/6 + 0.5 = 2.5.
    const double mean =
        count == 0 ? 0.0 : static_cast<double>(halfHours) / (2.0 * static_cast<double>(count)) + 0.5;
    if (g_fitPassesRunning == 0)
    {
        const float shown = g_staticMeanFitShown.load();
        const auto fresh = static_cast<float>(mean);
        if (fresh != shown || std::isnan(fresh) || std::isnan(shown))
        {
            g_staticMeanFitShown.store(fresh);
            gf_repaintMainWindow();
        }
    }
    return count;
}

} // namespace ovr

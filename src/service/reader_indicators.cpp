/*
 * Follows whether weather and traffic data are arriving and sets each status indicator to
 * receiving or waiting. The status panel is repainted only when an indicator changes, and nothing
 * is updated before authentication.
 */
#include "core/window_repaint.h"
#include "service/rt_readers.h"
#include "service/service_panel.h"
#include "service/traffic_reader.h"
#include "service/weather_reader.h"

namespace ovr
{

namespace
{

// Turns what arrives into an indicator state; repaints only on a change.
void lf_followIndicator(bool arriving, bool& indicatorOn, std::atomic<std::int32_t>& indicator)
{
    // Because a reset leaves indicatorOn true, the first update without data switches the
    // indicator to waiting and repaints.
    if (!arriving)
    {
        if (indicatorOn)
        {
            indicator.exchange(kIndicatorWaiting);
            gf_repaintStatusPanel();
        }
        indicatorOn = false;
    }
    else if (!indicatorOn)
    {
        indicatorOn = true;
        indicator.exchange(kIndicatorReceiving);
        gf_repaintStatusPanel();
    }
}

} // namespace

void gf_updateRtIndicators()
{
    if (g_authenticated.load() == 0)
    {
        return;
    }
    lf_followIndicator(g_weatherReader.weatherOk.load(), g_weatherReader.indicatorOn, g_weatherIndicator);
    // Traffic counts as arriving while at least one live record is held.
    lf_followIndicator(g_trafficReader.liveCount.load() >= 1, g_trafficReader.indicatorOn,
                       g_trafficIndicator);
}

} // namespace ovr

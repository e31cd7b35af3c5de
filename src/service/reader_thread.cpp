/*
 * Runs a reader's request loop and reports how it ended. The indicator shows receiving, then
 * stopped. A non-stop status is warned about, the other reader is stopped, and
 * gf_threadStoppedWithError ends the session. EndMark's destructor sets `ended` after all of this,
 * on return or exception.
 */
#include "service/reader_thread.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/stop_request.h"
#include "core/window_repaint.h"
#include "service/service_outage.h"
#include "service/service_panel.h"

#include <fmt/format.h>

namespace ovr
{

namespace
{

// Non-copyable, so the flag is set exactly once, by the one guard.
struct EndMark
{
    explicit EndMark(RtConnection& r) : reader(r) {}
    RtConnection& reader;
    EndMark(const EndMark&) = delete;
    EndMark& operator=(const EndMark&) = delete;
    ~EndMark() { reader.ended.exchange(true); }
};

void lf_setIndicator(std::atomic<std::int32_t>& indicator, std::int32_t value)
{
    indicator.exchange(value);
    gf_repaintStatusPanel();
}

void lf_warnByStatus(const ReaderThreadSpec& spec, std::int32_t status)
{
    switch (status)
    {
    case 401:
        gf_logWarning(fmt::format("re-authentication to RT API is needed, restart {}", g_programShortName));
        break;
    case 400:
        gf_logWarning(fmt::format("{} RT API: parameter fault", spec.shortName));
        break;
    case 403:
        gf_logWarning(fmt::format("{} RT API: no data for this kind of account", spec.shortName));
        break;
    case kStatusServiceDown:
        gf_logWarning(fmt::format("{} RT API: the service stays unavailable, restart {}", spec.shortName,
                                  g_programShortName));
        break;
    default:
        gf_logWarning(fmt::format("{} RT API error: {}", spec.shortName, status));
        break;
    }
}

} // namespace

void gf_runReaderThread(const ReaderThreadSpec& spec)
{
    // Declared first so it is destroyed last, after every report below.
    const EndMark endMark{spec.self};
    // A fault that lasts (an error page in place of every reply) is logged
    // once with a count, not with every request.
    const RepeatedWarningsOnce repeatedOnce;
    std::int32_t status = 0;
    bool reported = false;
    try
    {
        gf_logContinuation(fmt::format("{} connected", spec.threadName));
        lf_setIndicator(spec.indicator, kIndicatorReceiving);
        if (!spec.loop(status))
        {
            lf_setIndicator(spec.indicator, kIndicatorStopped);
            if (status != kStatusStopped)
            {
                lf_warnByStatus(spec, status);
            }
        }
    }
    catch (const std::exception& e)
    {
        // An exception is reported here; `reported` keeps the call below from reporting it a
        // second time.
        gf_logWarning(fmt::format("{}: {}", spec.exceptionName, e.what()));
        gf_threadStoppedWithError(spec.threadName, false);
        reported = true;
    }
    catch (...)
    {
        gf_threadStoppedWithError(spec.threadName, false);
        reported = true;
    }
    // Stopped again here to cover an exception or a loop that returned true.
    lf_setIndicator(spec.indicator, kIndicatorStopped);
    // Any end other than kStatusStopped stops the other reader, including a true return with
    // status still 0.
    if (status != kStatusStopped)
    {
        spec.other.requestStop();
        if (!reported)
        {
            // A new session logs in afresh: what a lapsed session id or a
            // service back from an outage needs.
            gf_threadStoppedWithError(spec.threadName, status == 401 || status == kStatusServiceDown);
        }
    }
}

} // namespace ovr

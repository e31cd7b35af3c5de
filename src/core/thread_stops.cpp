/*
 * Reports a worker thread's error on the status line and asks for a stop; gf_requestStop lets only
 * the first stop set the reason, so a later error never replaces an earlier one.
 */
#include <fmt/format.h>

#include "core/globals.h"
#include "core/status_line.h"
#include "core/stop_request.h"

namespace ovr
{

void gf_threadStoppedWithError(std::string_view threadName, bool restartable, std::string_view why)
{
    gf_setStatus(why.empty() ? fmt::format("The {} has stopped with an error", threadName)
                             : fmt::format("The {} has stopped with an error ({})", threadName, why),
                 true);
    if (restartable)
    {
        gf_requestStop(kExitReaderError, kDelayReaderError);
    }
    else
    {
        gf_requestStop(kExitSystemError, 0);
    }
}

} // namespace ovr

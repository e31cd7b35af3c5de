/*
 * Shows message boxes on the window's thread and polls for their answer, and shows the box on the
 * calling thread when no window work can be posted.
 */
#include "gui/message_box.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/globals.h"
#include "core/stop_request.h"
#include "core/text_convert.h"
#include "gui/window_work.h"

namespace ovr
{

namespace
{

constexpr auto kAnswerPoll = std::chrono::milliseconds(50);

int lf_show(const std::string& text, UINT type)
{
    const std::wstring wide = gf_utf8ToWideLenient(text);
    const std::wstring caption = gf_utf8ToWideLenient(g_programShortName);
    return MessageBoxW(nullptr, wide.c_str(), caption.c_str(), type);
}

} // namespace

int gf_messageBox(const std::string& text, UINT type)
{
    // Shared so that the posted work can still store its answer after this caller has returned on
    // a stop.
    auto answer = std::make_shared<std::atomic<int>>(0);
    if (!gf_postWindowWork([answer, text, type] { answer->store(lf_show(text, type)); }))
    {
        return lf_show(text, type);
    }
    // Polls every 50 ms; a stop ends the wait, and 0 is returned when no answer came.
    while (answer->load() == 0 && !gf_stopRequested())
    {
        std::this_thread::sleep_for(kAnswerPoll);
    }
    return answer->load();
}

} // namespace ovr

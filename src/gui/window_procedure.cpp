#include "gui/window_procedure.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <exception>
#include <thread>

#include <fmt/format.h>

#include "core/globals.h"
#include "core/log.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/time.h"
#include "gui/app_window.h"
#include "gui/main_window.h"
#include "gui/window_position.h"
#include "gui/window_scale.h"
#include "gui/window_work.h"
#include "platform/win/gdi32.h"

namespace ovr
{

namespace
{

constexpr COLORREF kEditBackground = 0xFFCC99;
// Windows ends a program that has not answered WM_ENDSESSION within about
// 5 s (or lets the user end it): the closing steps must be done by then.
constexpr auto kEndSessionTime = std::chrono::milliseconds(4500);
constexpr auto kEndSessionPoll = std::chrono::milliseconds(10);

void lf_onClose()
{
    gf_setStatus(fmt::format("Close window button clicked, closing {} ...", g_programShortName), false);
    g_closeClicked.store(1);
    gf_requestUserClose();
}

// The closing steps ran to their end: the quit message came. A new window
// and every session's start clear it.
std::atomic<bool> g_quitDone{false};

// Windows ends the user's session (log-off, shutdown): the process may be
// ended as soon as this returns, so the closing steps (logout, learned
// parking file, settings, flight-plan folder) run now, while this keeps the
// window answering the start-up thread's calls, until they are done or the
// time Windows allows is nearly up.
void lf_onEndSession()
{
    gf_setStatus(fmt::format("Windows is ending the session, closing {} ...", g_programShortName), false);
    gf_log(fmt::format("Windows is ending the session, closing {} ...", g_programShortName));
    g_closeClicked.store(1);
    gf_requestUserClose();
    const auto until = std::chrono::steady_clock::now() + kEndSessionTime;
    MSG message{};
    while (!g_quitDone.load() && std::chrono::steady_clock::now() < until)
    {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            std::this_thread::sleep_for(kEndSessionPoll);
            continue;
        }
        if (message.message == WM_QUIT)
        {
            // For the message loop outside, which ends the program.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (!g_quitDone.load())
    {
        gf_logWarning("The closing steps did not end in the time Windows allows");
    }
}

std::atomic<StartMessageHandler> g_startMessageHandler{nullptr};

void lf_onStartMessage()
{
    g_quitDone.store(false);
    if (StartMessageHandler handler = g_startMessageHandler.load())
    {
        handler();
    }
}

void lf_saveAndQuit()
{
    gf_saveWindowPosition();
    gf_log(gf_formatTime(static_cast<std::int64_t>(std::time(nullptr))));
    PostQuitMessage(g_quitCode.load());
    g_quitDone.store(true);
}

LRESULT lf_paint(HWND window)
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    // An exception must not leave a window procedure: it would end the
    // program from inside the message loop.
    try
    {
        lf_paintMainWindow(dc);
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("Painting the window failed: {}", e.what()));
    }
    EndPaint(window, &ps);
    return 0;
}

LRESULT lf_editColours(WPARAM wParam)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kEditBackground);
    return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
}

} // namespace

void gf_setStartMessageHandler(StartMessageHandler handler)
{
    g_startMessageHandler.store(handler);
}

LRESULT CALLBACK lf_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_hWnd.store(window);
    switch (message)
    {
    case WM_CREATE:
        g_quitDone.store(false);
        gf_noteWindowThread();
        lf_createControls(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        return lf_paint(window);
    case WM_CLOSE:
        lf_onClose();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE)
        {
            lf_onEndSession();
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_COMMAND:
        return lf_HandleWMCOMMAND(window, wParam) ? 0 : DefWindowProcW(window, message, wParam, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        return lf_editColours(wParam);
    case kStartUpMessage:
        lf_onStartMessage();
        return 0;
    case kSaveAndQuitMessage:
        lf_saveAndQuit();
        return 0;
    case kStatusRepaintMessage:
    {
        const RECT strip = gf_scaledRect(kStatusRepaintRect);
        InvalidateRect(window, &strip, FALSE);
        return 0;
    }
    case kWindowWorkMessage:
        gf_runQueuedWindowWork();
        return 0;
    case kPaintedTextsCutMessage:
        return gf_paintedTextsCut();
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace ovr

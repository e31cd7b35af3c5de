// The SimClient thread: waiting for the simulator, the connection's setup,
// the dispatch loop and the handling of what ends it.
#include "simlink/sim_client.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/format.h>
#include <gsl/gsl>

#include "core/globals.h"
#include "core/log.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/text_convert.h"
#include "core/user_error.h"
#include "core/window_repaint.h"
#include "platform/kernel/timing.h"
#include "platform/simconnect/library_status.h"
#include "simlink/sim_link_detail.h"
#include "simlink/sim_panel_fields.h"
#include "simlink/sim_switch.h"
#include "simlink/user_aircraft.h"

namespace ovr
{

std::recursive_mutex g_simConnectMutex;
HANDLE g_simConnect = nullptr;
std::atomic<std::uint8_t> g_notYetConnected{1};
std::atomic<std::uint8_t> g_simRunning{0};
std::atomic<std::uint8_t> g_simConnectError{0};

namespace
{

constexpr auto kOpenRetry = std::chrono::milliseconds(100);
constexpr auto kDispatchPeriod = std::chrono::milliseconds(1);
// A single failed dispatch is transient (the simulator is busy); this many
// in a row, about a tenth of a second, mean the connection is gone.
constexpr int kLostAfterFailures = 100;

// Whether this run of SimClient has handed the loss of the connection to
// the closing down already.
std::atomic<bool> g_disconnected{false};

void lf_setSimConnect(HANDLE h)
{
    const std::lock_guard lock(g_simConnectMutex);
    g_simConnect = h;
}

bool lf_stopAsked(const std::stop_token& stop)
{
    return g_stop.load() != 0 || g_userClosed.load() != 0 || stop.stop_requested();
}

std::string lf_waitingText()
{
    return fmt::format("Waiting for MSFS 20{} ...", g_simIs2020.load() != 0 ? "20" : "24");
}

std::string lf_folderText(const std::wstring& folder)
{
    try
    {
        return gf_wideToUtf8(folder);
    }
    catch (const std::runtime_error&)
    {
        return "(a name that is no UTF-16)";
    }
}

// What a failed load of a DLL that is there usually means, by the system's
// error: briefly for the status line, and in full with what to do for the log.
struct LoadErrorMeaning
{
    std::string_view brief;
    std::string_view full;
};

LoadErrorMeaning lf_loadErrorMeaning(DWORD error)
{
    switch (error)
    {
    case 126: // ERROR_MOD_NOT_FOUND, for a DLL that it imports
        return {"a DLL it needs is missing",
                "a DLL that it needs is not installed, usually the Microsoft Visual C++ runtime: install the "
                "Visual C++ Redistributable for x64"};
    case 127: // ERROR_PROC_NOT_FOUND
        return {"a DLL it needs is too old",
                "a DLL that it needs lacks a function it calls, usually an older "
                "version of that DLL: install the simulator's updates"};
    case 5: // ERROR_ACCESS_DENIED
        return {"access denied", "access to it was denied: Windows may block the file (see its Properties), "
                                 "or a virus scanner may hold it"};
    case 1114: // ERROR_DLL_INIT_FAILED
        return {"its start failed", "its own initialisation failed"};
    default:
        return {};
    }
}

SimLibraryProblem lf_libraryProblem(const sim::LibraryStatus& library)
{
    const std::string folder = lf_folderText(library.folder);
    switch (library.state)
    {
    case sim::LibraryState::loaded:
        break;
    case sim::LibraryState::missing:
        return {"SimConnect.dll is missing from the program's folder",
                fmt::format("SimConnect.dll is missing from the program's folder {}: copy it there from the "
                            "simulator's SDK",
                            folder)};
    case sim::LibraryState::notWin64:
        return {"SimConnect.dll in the program's folder is no 64-bit DLL",
                fmt::format("SimConnect.dll in the program's folder {} is no 64-bit DLL: copy the 64-bit one "
                            "from the simulator's SDK there",
                            folder)};
    case sim::LibraryState::failed:
    {
        const LoadErrorMeaning meaning = lf_loadErrorMeaning(library.error);
        if (meaning.brief.empty())
        {
            return {fmt::format("SimConnect.dll was found but could not be loaded (error {})", library.error),
                    fmt::format("SimConnect.dll was found in the program's folder {} but could not be loaded "
                                "(error {})",
                                folder, library.error)};
        }
        return {fmt::format("SimConnect.dll was found but could not be loaded (error {}: {})", library.error,
                            meaning.brief),
                fmt::format("SimConnect.dll was found in the program's folder {} but could not be loaded "
                            "(error {}): {}",
                            folder, library.error, meaning.full)};
    }
    case sim::LibraryState::noFunctions:
        if (library.function.empty())
        {
            return {
                "SimConnect.dll in the program's folder has no SimConnect functions",
                fmt::format("SimConnect.dll in the program's folder {} has no SimConnect functions: it is "
                            "another library of that name; copy the 64-bit one from the simulator's SDK "
                            "there",
                            folder)};
        }
        return {
            fmt::format("SimConnect.dll in the program's folder lacks {}", library.function),
            fmt::format("SimConnect.dll in the program's folder {} lacks {}, which {} calls: copy the one "
                        "from the simulator's current SDK there",
                        folder, library.function, g_programShortName)};
    }
    return {};
}

// Waits for the simulator; false when a stop came first. Nothing is logged
// per attempt: the waiting status once, and once why the SimConnect library
// is not there when that is why the simulator cannot be reached (again when
// the reason changes, and the plain waiting status once the library loads).
bool lf_waitForSimulator(const std::stop_token& stop, HANDLE& h)
{
    bool firstPass = true;
    std::string reported; // the library problem on the status line
    while (!lf_stopAsked(stop))
    {
        if (firstPass)
        {
            firstPass = false;
            gf_log(" ");
            gf_setStatus(lf_waitingText(), true);
        }
        lf_closeSimConnect(h);
        if (SimConnect_Open(&h, "Vora", nullptr, 0, nullptr, 0) >= 0)
        {
            return true;
        }
        h = nullptr;
        const SimLibraryProblem problem = gf_simLibraryProblem();
        if (problem.status != reported)
        {
            reported = problem.status;
            if (!problem.log.empty())
            {
                gf_logWarning(problem.log);
            }
            gf_setStatus(reported.empty() ? lf_waitingText()
                                          : fmt::format("{} {}", lf_waitingText(), reported),
                         false);
        }
        std::this_thread::sleep_for(kOpenRetry);
    }
    return false;
}

void lf_dispatchLoop(const std::stop_token& stop, HANDLE h)
{
    // The 1 ms sleep is only honoured with the finer timer resolution.
    const bool granted = timeBeginPeriod(1) == TIMERR_NOERROR;
    auto lf_timerPeriodGuard = gsl::finally(
        [granted]
        {
            if (granted)
            {
                timeEndPeriod(1);
            }
        });
    int failures = 0;
    while (!stop.stop_requested())
    {
        // A lost connection is not pumped any more: what might still come
        // through it must not undo the disconnect (a running flag set again).
        if (failures < kLostAfterFailures)
        {
            failures = gf_dispatchPending(h) < 0 ? failures + 1 : 0;
            if (failures == kLostAfterFailures)
            {
                gf_simDisconnect(false);
            }
        }
        std::this_thread::sleep_for(kDispatchPeriod);
    }
}

std::string lf_messageOf(const std::exception& e)
{
    const std::string text = e.what();
    return text.empty() ? "Unknown exception" : text;
}

} // namespace

SimLibraryProblem gf_simLibraryProblem()
{
    return lf_libraryProblem(sim::simConnectLibraryStatus());
}

void SimClient(std::stop_token stop)
{
    lf_setSimConnect(nullptr);
    lf_resetDisconnect();
    HANDLE h = nullptr;
    {
        auto lf_simConnectGuard = gsl::finally([&h] { lf_closeSimConnect(h); });
        try
        {
            if (lf_waitForSimulator(stop, h))
            {
                {
                    // Published with its identifiers registered: no other
                    // thread's request comes before the setup.
                    const std::lock_guard lock(g_simConnectMutex);
                    g_simConnect = h;
                    lf_setupSimConnect();
                }
                g_notYetConnected.exchange(0);
                lf_dispatchLoop(stop, h);
            }
        }
        catch (const UserErrorException& e)
        {
            const std::string text = lf_messageOf(e);
            if (text.starts_with("2024"))
            {
                gf_log(fmt::format("MSFS and {} do not match, restarting ...", g_programShortName));
                gf_simDisconnect(true);
            }
            else
            {
                // The user must act (another simulator, a SimConnect of the
                // wrong version): the session stops with the error shown
                // instead of restarting against a closed connection.
                gf_setErrorStatus(text);
                gf_requestStop(kExitSystemError, 0);
            }
        }
        catch (const std::exception& e)
        {
            gf_setErrorStatus(lf_messageOf(e));
            gf_simDisconnect(false);
        }
        catch (...)
        {
            gf_setErrorStatus(fmt::format("Exception in {}", "SimClient"));
            gf_simDisconnect(false);
        }
        lf_onSimClientEnd();
        {
            // Whatever the end did, no thread is handed the handle any more
            // once it is closed.
            const std::lock_guard lock(g_simConnectMutex);
            g_simConnect = nullptr;
            lf_closeSimConnect(h);
        }
    }
}

std::uint8_t gf_onSimRequestError()
{
    gf_setStatus("SimConnect request error", true);
    const std::uint8_t previous = g_simConnectError.exchange(1);
    gf_requestStop(kExitSimConnectError, kDelaySimConnectError);
    return previous;
}

void lf_closeSimConnect(HANDLE& h)
{
    if (h == nullptr)
    {
        return;
    }
    const std::lock_guard lock(g_simConnectMutex);
    if (SimConnect_Close(h) < 0)
    {
        gf_logWarning("Closing SimConnect failed?!");
    }
    else
    {
        gf_log("SimConnect closed ok");
    }
    h = nullptr;
}

void lf_onSimClientEnd()
{
    try
    {
        gf_checkUserStand();
        g_simConnectedShown.exchange(0);
        gf_repaintMainWindow();
        lf_setSimConnect(nullptr);
    }
    catch (...)
    {
        // The session ends anyway; a failing stand check must not keep the
        // thread from closing its connection.
    }
}

void gf_simDisconnect(bool versionSwitch)
{
    if (g_disconnected.exchange(true))
    {
        return;
    }
    g_simRunning.exchange(0);
    gf_simDisconnected(versionSwitch);
}

void lf_resetDisconnect()
{
    g_disconnected.store(false);
}

} // namespace ovr

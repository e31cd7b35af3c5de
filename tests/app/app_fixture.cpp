/*
 * Gives the application tests one isolated process state per test. SetUp makes a fresh temporary
 * folder the current directory, resets every lifecycle global, points the parameters file and log
 * into that folder, installs the fake clock and the seams, and makes a hidden recorder window the
 * main window. TearDown undoes these steps roughly in reverse and deletes the folder. The fake
 * clock never really sleeps: a wait moves its time forward to the deadline, so loops that sleep
 * run at once. The log helpers read the log file again on each call and match whole lines.
 */
#include "app_fixture.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <thread>

#include "../params/parameters_fixture.h"
#include "app/main_loop.h"
#include "app/main_loop_detail.h"
#include "app/seams.h"
#include "app/start_up.h"
#include "app/start_up_detail.h"
#include "core/globals.h"
#include "core/log_detail.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/parameters_file_detail.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "gui/app_window.h"
#include "gui/window_state.h"
#include "platform/win/test_support.h"
#include "service/rt_readers.h"
#include "service/service_address_detail.h"
#include "simlink/sim_client.h"
#include "simlink/user_aircraft.h"

namespace fs = std::filesystem;

namespace ovr::test
{

namespace
{

std::vector<UINT> g_received; // the test thread's recorder window only

LRESULT CALLBACK lf_recorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message from WM_APP upwards is recorded and counts as handled; other messages go to
    // the default procedure, so window creation works normally.
    if (message >= WM_APP)
    {
        g_received.push_back(message);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

HWND createTopLevelWindow(const wchar_t* className, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    // The result is ignored: registering the same class name a second time fails, but the window
    // is still created from the class already registered.
    RegisterClassExW(&windowClass);
    // No WS_VISIBLE is given, so the window stays hidden while it receives posted messages.
    return CreateWindowExW(0, className, className, WS_CAPTION | WS_SYSMENU, 400, 20, 880, 516, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

LoopClock::TimePoint FakeClock::now()
{
    return TimePoint(std::chrono::nanoseconds(nanos_.load()));
}

void FakeClock::sleepUntil(TimePoint deadline)
{
    const std::int64_t target = deadline.time_since_epoch().count();
    std::int64_t current = nanos_.load();
    // Time only moves forward: on failure compare_exchange_weak reloads current, and the loop
    // stops once current is at or past the target. For example, at 5 ms a deadline of 3 ms leaves
    // the time unchanged.
    while (target > current && !nanos_.compare_exchange_weak(current, target))
    {
    }
    if (recordDeadlines)
    {
        deadlines.push_back(deadline);
    }
    sleeps_.fetch_add(1);
    // The callback runs after the time has moved, so it sees the clock at the deadline.
    if (onSleep)
    {
        onSleep();
    }
    // Lets the program's other threads move while the waiting one spins.
    std::this_thread::yield();
}

void FakeClock::advance(std::chrono::nanoseconds by)
{
    nanos_.fetch_add(by.count());
}

void resetLifecycleState()
{
    resetParametersToDefaults();
    // The same list is cleared in SetUp and TearDown, so a flag that one test sets does not leak
    // into the next.
    for (auto* flag :
         {&g_stop, &g_userClosed, &g_closeClicked, &g_firstSessionDone, &g_flightPaused, &g_rereadRequested,
          &g_flushStaticRequested, &g_csOidRequested, &g_noMatchListRequested, &g_blockListChanged,
          &g_followChanged, &g_parkingOptionChanged, &g_staticParkingArmed, &g_parkingUpdatePhase,
          &g_simRunning, &g_simConnectError, &g_userDataArrived, &g_rtProfessional, &g_timeShiftOn})
    {
        flag->store(0);
    }
    g_exitReason.store(kExitNotYetSet);
    g_restartDelay.store(0);
    g_quitCode.store(0);
    g_production.store(false);
    g_tick.store(0);
    g_clock.store(0);
    g_staticRenewMinutes.store(20);
    g_userPos = UserAcState{};
    detail::forgetThreadLeftRunning();
    // A timeout of zero keeps a thread that does not end from holding up a test.
    detail::setThreadEndTimeout(std::chrono::milliseconds(0));
    gf_resetRtReaders();
    gf_resetStatusLine();
    gf_resetWindowState();
}

void AppTest::SetUp()
{
    std::random_device random;
    // Two random numbers in the name keep folders from parallel or earlier runs apart.
    dir_ = fs::temp_directory_path() / ("vora-app-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(dir_ / "appdata");
    previousFolder_ = fs::current_path();
    // Paths that the program under test takes relative to the working directory now land in the
    // test's own folder.
    fs::current_path(dir_);
    platform_test::reset();
    g_received.clear();
    // Globals are reset before the parameters file is set, so the reset does not undo the setting.
    resetLifecycleState();
    detail::setParametersFile(parametersFile());
    // As after a start-up that read the settings; a test of a start that
    // failed earlier sets it back.
    detail::setParametersRead(true);
    // As a user who gave the licence; a test of a start without one takes it away.
    detail::setRtLicence("RT-TEST-LICENCE");
    detail::openLogAt(dir_ / "Log.txt");
    // The clock goes in before the seams are connected and before any code that could wait runs.
    gf_setLoopClock(&clock);
    gf_connectSeams();
    window_ = createTopLevelWindow(L"AppTestRecorder", lf_recorderProc);
    g_hMainWnd.store(window_);
}

void AppTest::TearDown()
{
    g_hMainWnd.store(nullptr);
    gf_setLoopClock(nullptr);
    detail::closeLog();
    detail::setParametersFile({});
    detail::setParametersRead(false);
    detail::setRtLicence("");
    detail::setRtLicenceFile({});
    resetLifecycleState();
    platform_test::reset();
    // The current directory is left before the folder is removed, because Windows will not delete
    // a directory that is in use as the current directory; the error code keeps a failed removal
    // from throwing.
    fs::current_path(previousFolder_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::vector<std::string> AppTest::logLines() const
{
    std::ifstream in(dir_ / "Log.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

bool AppTest::logHas(const std::string& line) const
{
    return logCount(line) > 0;
}

std::size_t AppTest::logCount(const std::string& line) const
{
    const std::vector<std::string> lines = logLines();
    // Counts whole-line matches only, so a line that merely contains the text is not counted.
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

std::vector<UINT> AppTest::postedMessages()
{
    // Posted messages reach the recorder only when they are dispatched, so the queue is pumped
    // before the copy is taken.
    platform_test::pumpUntilIdle();
    return g_received;
}

void AppTest::prepareWorkingFolder()
{
    fs::create_directories(dir_ / "docs");
    fs::create_directories(dir_ / "input");
    fs::create_directories(dir_ / "packages" / "Community");
    for (const char* name : {"airports.enc", "dbase.enc", "ICAO_airports.txt"})
    {
        fs::copy_file(fs::path(VORA_APP_FIXTURES) / name, dir_ / "input" / name);
    }
    // The demo's AI package, which the liveries scan of the first start finds
    // and whose result replaces the demo's scan result copied here (the
    // traffic tests build their tables from that without a start-up).
    fs::create_directories(dir_ / "output" / "info");
    fs::copy(fs::path(VORA_APP_FIXTURES) / "Community", dir_ / "packages" / "Community",
             fs::copy_options::recursive);
    fs::copy_file(fs::path(VORA_APP_FIXTURES) / "LiveriesScanned.xml", dir_ / "output" / "LiveriesScanned.xml");
    // The install path in the parameters file points at the packages folder, where the Community
    // package was just copied.
    writeFile(parametersFile(),
              "<?xml version=\"1.0\"?>\n<root><parameters><parameter name=\"MSFS_INSTALL_PATH\" "
              "value=\"" +
                  (dir_ / "packages").string() + "\" /></parameters></root>\n");
}

} // namespace ovr::test

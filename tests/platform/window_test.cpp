// Window classes and windows: creation, lookup, geometry and placement,
// monitors, and the close signals.
#include "platform/kernel/kernel32.h"
#include "platform/win/test_support.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace ovr::test
{
namespace
{

namespace pt = ovr::platform_test;

// Every test starts from pt::reset(). ClassNamesAreRegisteredOnce expects the first registerVora()
// to succeed, so the Vora class must not carry over from an earlier test.
class Windows : public ::testing::Test
{
protected:
    void SetUp() override { pt::reset(); }
};

// Holds what recordingProc copies out of CREATESTRUCTW during WM_CREATE, so a test can check it
// after CreateWindowExW has returned.
struct CreateRecord
{
    LPVOID params = nullptr;
    HINSTANCE instance = nullptr;
    int cx = 0;
    int cy = 0;
};

// Shared by every test in this file: recordingProc overwrites it on each WM_CREATE it receives.
CreateRecord g_created;
// Returned by recordingProc for WM_CREATE. A value of -1 makes CreateWindowExW fail, so any test
// that sets it must set it back to 0 afterwards.
LRESULT g_createAnswer = 0;

LRESULT CALLBACK recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
    {
        // For WM_CREATE, lParam points at the CREATESTRUCTW built from the CreateWindowExW
        // arguments. Only the needed fields are copied into g_created.
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        g_created = CreateRecord{cs->lpCreateParams, cs->hInstance, cs->cx, cs->cy};
        return g_createAnswer;
    }
    // Every message other than WM_CREATE gets the default handling.
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Returns the class atom, or 0 when registration fails, which includes the case where the name is
// already registered.
ATOM registerVora()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = recordingProc;
    wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCE(100));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"Vora";
    return RegisterClassExW(&wc);
}

// Asks for a 880 by 516 window at (400, 20), which gives the window rectangle {400, 20, 1280,
// 536}. The fixed instance value and params come back through WM_CREATE.
HWND createVora(LPVOID params = nullptr)
{
    return CreateWindowExW(0, L"Vora", L"Vora", WS_CAPTION | WS_SYSMENU, 400, 20, 880, 516, nullptr, nullptr,
                           reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000}), params);
}

TEST_F(Windows, ClassNamesAreRegisteredOnce)
{
    EXPECT_NE(registerVora(), 0);
    EXPECT_EQ(registerVora(), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_NE(LoadIconW(nullptr, MAKEINTRESOURCE(100)), nullptr);
}

TEST_F(Windows, CreationSendsWmCreateWithTheCreationData)
{
    registerVora();
    int marker = 0;
    g_createAnswer = 0;
    HWND hwnd = createVora(&marker);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(g_created.params, &marker);
    // The instance handle must arrive unchanged from the value createVora passed in.
    EXPECT_EQ(g_created.instance, reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000}));
    EXPECT_EQ(g_created.cx, 880);
    EXPECT_EQ(g_created.cy, 516);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // right = 400 + 880 = 1280 and bottom = 20 + 516 = 536.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{400, 20, 1280, 536}));
    GetClientRect(hwnd, &r);
    // The client rectangle is expected to keep the full 880 by 516, with nothing taken off for the
    // caption.
    EXPECT_EQ(r.right, 880);
    EXPECT_EQ(r.bottom, 516);
}

TEST_F(Windows, MinusOneFromWmCreateFailsTheCreation)
{
    registerVora();
    g_createAnswer = -1;
    EXPECT_EQ(createVora(), nullptr);
    // Put back so windows created later in the run are not refused.
    g_createAnswer = 0;
}

TEST_F(Windows, ControlsAreFoundByIdAndClassNamesIgnoreCase)
{
    TestWindow w;
    // The class name is given in upper case. The child rectangle is relative to its parent, so
    // left 5 and top 149 become 405 and 169 on screen, because the TestWindow sits at (400, 20).
    HWND box = w.add(L"BUTTON", checkBoxStyle, RECT{5, 149, 17, 161}, 32798);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetDlgItem(w.hwnd(), 32798), box);
    EXPECT_EQ(GetDlgItem(w.hwnd(), 32799), nullptr);
    EXPECT_EQ(GetDlgItem(nullptr, 32798), nullptr);
    EXPECT_TRUE(IsWindow(box));
    EXPECT_FALSE(IsWindow(nullptr));
    // A handle value that no window was created with is not a window.
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(0x1234)));
    EXPECT_EQ(w.add(L"NoSuchClass", checkBoxStyle, RECT{0, 0, 1, 1}, 1), nullptr);
    RECT r{};
    GetWindowRect(box, &r);
    EXPECT_EQ(r.left, 405);
    EXPECT_EQ(r.top, 169);
    // Destroying the parent also takes the child with it.
    DestroyWindow(w.hwnd());
    EXPECT_FALSE(IsWindow(box));
}

// A window belongs to the thread that made it: what another thread asks of
// it is done there.
TEST_F(Windows, AWindowNamesTheThreadThatOwnsIt)
{
    registerVora();
    HWND main = createVora();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(main, nullptr), GetCurrentThreadId());
    DWORD otherThread = 0;
    DWORD owner = 0;
    // The lambda captures main, otherThread and owner by reference. join() runs before the checks,
    // so both values are written before they are read.
    std::thread(
        [&]
        {
            otherThread = GetCurrentThreadId();
            owner = GetWindowThreadProcessId(main, nullptr);
        })
        .join();
    EXPECT_NE(otherThread, GetCurrentThreadId());
    // Asked from another thread, the window still names the thread that created it.
    EXPECT_EQ(owner, GetCurrentThreadId());
    EXPECT_EQ(GetWindowThreadProcessId(nullptr, nullptr), 0u);
    DestroyWindow(main);
}

TEST_F(Windows, PlacementKeepsTheRestoredRectangle)
{
    TestWindow w;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // Minimizes, then maximizes. Each is followed by a restore, so every pass starts from the
    // normal state.
    for (int cmd : {SW_MINIMIZE, SW_SHOWMAXIMIZED})
    {
        ShowWindow(w.hwnd(), cmd);
        ASSERT_TRUE(GetWindowPlacement(w.hwnd(), &wp));
        // A minimize is reported back as SW_SHOWMINIMIZED, while a maximize is reported back as
        // SW_SHOWMAXIMIZED itself.
        EXPECT_EQ(wp.showCmd, static_cast<UINT>(cmd == SW_MINIMIZE ? SW_SHOWMINIMIZED : SW_SHOWMAXIMIZED));
        // While minimized or maximized, rcNormalPosition still holds the restored origin (400,
        // 20).
        EXPECT_EQ(wp.rcNormalPosition.left, 400);
        EXPECT_EQ(wp.rcNormalPosition.top, 20);
        ShowWindow(w.hwnd(), SW_RESTORE);
    }
    RECT r{};
    GetWindowRect(w.hwnd(), &r);
    EXPECT_EQ(r.left, 400);
    GetWindowPlacement(w.hwnd(), &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
}

TEST_F(Windows, SetWindowPosMovesAndMakesTopmost)
{
    TestWindow w;
    // SWP_NOSIZE keeps the 880 width while only the position changes. A negative left edge is
    // accepted.
    SetWindowPos(w.hwnd(), nullptr, -100, 700, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r{};
    GetWindowRect(w.hwnd(), &r);
    EXPECT_EQ(r.left, -100);
    EXPECT_EQ(r.right - r.left, 880);
    // SWP_NOMOVE leaves the top at 700. The final check shows that turning topmost on and off does
    // not move the window.
    SetWindowPos(w.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_NE(GetWindowLongPtrW(w.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SetWindowPos(w.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(GetWindowLongPtrW(w.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    GetWindowRect(w.hwnd(), &r);
    EXPECT_EQ(r.top, 700);
}

TEST_F(Windows, WindowTextRoundTrips)
{
    TestWindow w;
    // "Vora " is 5 UTF-16 units and the escaped pair is 2 more (a surrogate pair), giving 7.
    SetWindowTextW(w.hwnd(), L"Vora \xD83D\xDE00");
    EXPECT_EQ(GetWindowTextLengthW(w.hwnd()), 7);
    WCHAR small[4];
    // A 4-unit buffer holds 3 characters plus the terminating null, and the return value counts
    // only the 3.
    EXPECT_EQ(GetWindowTextW(w.hwnd(), small, 4), 3);
    EXPECT_EQ(std::wstring(small), L"Vor");
}

// ---- monitors ----

struct MonitorCase
{
    const char* name;
    std::vector<pt::Monitor> monitors;
    RECT query;
    DWORD flags;
    int expected; // index into monitors, -1 for none
};

class Monitors : public ::testing::TestWithParam<MonitorCase>
{
protected:
    void SetUp() override { pt::reset(); }
};

TEST_P(Monitors, PicksTheMonitorAsWindowsDoes)
{
    const MonitorCase& c = GetParam();
    // An empty list leaves the default monitor in place. The test compares against that default
    // below.
    pt::setMonitors(c.monitors);
    HMONITOR m = MonitorFromRect(&c.query, c.flags);
    if (c.expected < 0)
    {
        EXPECT_EQ(m, nullptr);
        return;
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(m, &info));
    // Without a monitor list, the expected values are a 1920 by 1080 primary whose work area stops
    // at 1040.
    const pt::Monitor& want = c.monitors.empty() ? pt::Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}
                                                 : c.monitors[static_cast<std::size_t>(c.expected)];
    EXPECT_EQ(info.rcWork.left, want.work.left);
    EXPECT_EQ(info.rcWork.bottom, want.work.bottom);
    EXPECT_EQ(info.rcMonitor.right, want.monitor.right);
    EXPECT_EQ((info.dwFlags & MONITORINFOF_PRIMARY) != 0, want.primary);
}

// A primary at the origin, plus a 1280 by 1024 screen to its left that reaches up to y = -200.
const std::vector<pt::Monitor> twoMonitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                                           {{-1280, -200, 0, 824}, {-1280, -200, 0, 784}, false}};

// MostOverlap: the rectangle -800..80 overlaps the left screen by 800 pixels and the primary by
// 80, so index 1 wins. NegativeOrigin and FarRight choose the nearer screen. NoneWanted expects
// null under MONITOR_DEFAULTTONULL. Primary expects the primary even though the left screen is
// nearer. EmptyRectInside shows that a zero-size rectangle still finds the monitor that contains
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Monitors,
    ::testing::Values(MonitorCase{"Default", {}, RECT{400, 20, 1280, 536}, MONITOR_DEFAULTTONEAREST, 0},
                      MonitorCase{"EmptyRectInside", {}, RECT{400, 20, 400, 20}, MONITOR_DEFAULTTONEAREST, 0},
                      MonitorCase{"MostOverlap", twoMonitors, RECT{-800, 0, 80, 516}, MONITOR_DEFAULTTONEAREST, 1},
                      MonitorCase{"NegativeOrigin", twoMonitors, RECT{-30000, -30000, -30000, -30000},
                                  MONITOR_DEFAULTTONEAREST, 1},
                      MonitorCase{"FarRight", twoMonitors, RECT{30000, 20, 30880, 536}, MONITOR_DEFAULTTONEAREST,
                                  0},
                      MonitorCase{"NoneWanted", twoMonitors, RECT{30000, 20, 30880, 536}, MONITOR_DEFAULTTONULL,
                                  -1},
                      MonitorCase{"Primary", twoMonitors, RECT{-30000, 0, -29000, 10}, MONITOR_DEFAULTTOPRIMARY,
                                  0}),
    [](const auto& param) { return param.param.name; });

// ---- close signals ----

TEST_F(Windows, SigtermBecomesWmCloseForTheMainWindow)
{
    // Must run before raising, so the signals turn into window messages instead of ending the test
    // process.
    ovr::kernel::installCloseSignals();
    TestWindow w;
    // Answers WM_CLOSE itself and passes every other message on.
    w.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return msg == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt; // the program does not destroy
    };
    // Settles the new window's queue before any signal is raised.
    pt::pumpUntilIdle();
    std::raise(SIGTERM);
    // Two signals are raised back to back, yet exactly one WM_CLOSE is expected to arrive.
    std::raise(SIGINT);
    pt::pumpUntilIdle();
    EXPECT_EQ(w.seen(WM_CLOSE).size(), 1u);
    // The handler never destroyed the window, so it must still exist.
    EXPECT_TRUE(IsWindow(w.hwnd()));
}

} // namespace
} // namespace ovr::test

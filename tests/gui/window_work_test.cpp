// The window work that the main loop asks for: queued for the window's
// thread, never waited for, run there in the order asked.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "gui/option_helpers.h"
#include "gui/setting_controls.h"
#include "gui/window_work.h"
#include "main_window_fixture.h"
#include "traffic/park_airports.h"
#include "traffic/static_parking.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

class WindowWork : public MainWindowTest
{
  protected:
    // Runs `work` on a thread of its own that queues its window work, as the
    // main loop does, while this thread (the window's) does not look at its
    // messages. True when the work returned all the same; the window's
    // messages are looked at only afterwards.
    static bool returnsWithoutTheWindow(const std::function<void()>& work)
    {
        std::promise<void> done;
        std::future<void> returned = done.get_future();
        std::thread loop(
            [&]
            {
                const QueuedWindowWork queued;
                work();
                done.set_value();
            });
        const bool quick = returned.wait_for(2s) == std::future_status::ready;
        // A thread that waits for the window is let go by looking at it.
        while (returned.wait_for(10ms) != std::future_status::ready)
        {
            pt::pumpUntilIdle();
        }
        loop.join();
        return quick;
    }

    static LRESULT count(const WindowControl& combo) { return SendMessageW(combo.hwnd, CB_GETCOUNT, 0, 0); }
    static LRESULT selected(const WindowControl& combo) { return SendMessageW(combo.hwnd, CB_GETCURSEL, 0, 0); }
};

TEST_F(WindowWork, TheLoopAsksAndGoesOnTheWindowDoesItInTheOrderAsked)
{
    gf_enableButton(g_nowButton, true);
    gf_enableButton(g_rereadButton, true);
    lf_fillListCombo(RANGE);
    SendMessageW(RANGE.hwnd, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(returnsWithoutTheWindow(
        []
        {
            gf_enableButton(g_nowButton, false);
            gf_enableButton(g_rereadButton, false);
            gf_enableButton(g_nowButton, true);
            gf_enableParameterControl(MAX_PARK_SEL, false);
            gf_selectParameterEntry(RANGE, 3);
        }));
    EXPECT_TRUE(enabled(g_rereadButton)) << "not yet done";
    EXPECT_EQ(selected(RANGE), 0);
    pt::pumpUntilIdle();
    EXPECT_TRUE(enabled(g_nowButton));
    EXPECT_FALSE(enabled(g_rereadButton));
    EXPECT_FALSE(enabled(MAX_PARK_SEL));
    EXPECT_EQ(selected(RANGE), 3);
}

TEST_F(WindowWork, TheParkingIsBusyAtOnceItsControlsFollow)
{
    ASSERT_TRUE(returnsWithoutTheWindow([] { gf_parkingBusy(); }));
    EXPECT_EQ(g_parkingBusy.load(), 1);
    pt::pumpUntilIdle();
    EXPECT_FALSE(enabled(MAX_PARK_SEL));
    EXPECT_FALSE(enabled(g_flushStaticButton));
}

TEST_F(WindowWork, TheCallsignChoicesShownAreThoseOfTheMomentAsked)
{
    ASSERT_TRUE(returnsWithoutTheWindow(
        []
        {
            *g_callsignChoices = {"", "DLH1", "BAW2"};
            lf_fillGlobalChoiceCombo();
            *g_callsignChoices = {"KLM3"};
        }));
    pt::pumpUntilIdle();
    EXPECT_EQ(count(CALLSIGN_2_OBJECTID), 3);
    g_callsignChoices->clear();
}

TEST_F(WindowWork, TheWindowsOwnThreadDoesItAtOnce)
{
    gf_enableButton(g_rereadButton, true);
    const QueuedWindowWork queued;
    gf_enableButton(g_rereadButton, false);
    EXPECT_FALSE(enabled(g_rereadButton));
}

} // namespace
} // namespace ovr::test

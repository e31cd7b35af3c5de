// The share of stands to fill with static aircraft, as the user meets it in
// three places: the "Target" box of the options, the "max park" figure of the
// airport panel and the log line of the static parking. A whole session in
// virtual time at an airport of ten stands with learned options, with the
// real main window; the hidden custom percentage holds over the per-airport
// one, and all three must tell the one in force.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/text_convert.h"
#include "gui/app_window.h"
#include "gui/option_helpers.h"
#include "gui/setting_control_windows.h"
#include "gui/window_procedure.h"
#include "gui/window_work.h"
#include "main_window_fixture.h"
#include "park_airport_session.h"
#include "platform/win/test_support.h"
#include "traffic/static_parking.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

constexpr double kTargetAirportLat = 50.0;
constexpr double kTargetAirportLon = 8.0;

// U1 (the user's) and nine stands 143 m apart, each with an aircraft seen
// there on this weekday's morning: more candidates than any share asks for.
std::vector<ParkposLine> targetStands()
{
    std::vector<ParkposLine> stands;
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = i == 0 ? "U1" : fmt::format("A{}", i);
        stands.push_back(ParkposLine{
            name, kTargetAirportLat, kTargetAirportLon + 0.002 * i, 90.0, 20.0,
            fmt::format(R"(<opt reg="D-AIU{0}" airl="DLH" type="A320" day="1" hh="18:22" cs="DLH{0}1" />)",
                        static_cast<char>('A' + i))});
    }
    return stands;
}

class ParkingTargetTest : public ParkAirportSession
{
  protected:
    void SetUp() override
    {
        ParkAirportSession::SetUp();
        MAX_PARK_SEL.current.store(500);
        // The real window in place of the lifecycle tests' recorder, with its
        // setting hooks, as the program's entry makes it.
        resetWindowState();
        g_airports = {Airport{IcaoCode("EDDF"), IataCode("FRA"), kTargetAirportLat, kTargetAirportLon, 0.0f, 0}};
        gf_installSettingControlHooks();
        gf_noteWindowThread();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &lf_WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VoraParkingTargetTest";
        RegisterClassExW(&wc);
        window_ = CreateWindowExW(0, L"VoraParkingTargetTest", L"Vora", WS_OVERLAPPEDWINDOW, 0, 0, 880, 516,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        g_hMainWnd.store(window_);
        ShowWindow(window_, SW_SHOW);
        platform_test::pumpUntilIdle();
        gf_setOptionControlsStartState();
    }

    void TearDown() override
    {
        CUSTOM_PARKING_PERCENTAGE.current.store(CUSTOM_PARKING_PERCENTAGE.defaultValue);
        parking_percentage.current.store(parking_percentage.defaultValue);
        gf_setParameterControlHooks({});
        g_hMainWnd.store(nullptr);
        forgetControls();
        resetWindowState();
        ParkAirportSession::TearDown();
    }

    std::string targetBoxText() const
    {
        std::wstring text(32, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(parking_percentage.hwnd, text.data(), 32)));
        return gf_wideToUtf8(text);
    }

    std::optional<std::string> maxParkText()
    {
        platform_test::pumpUntilIdle();
        platform_test::clearPaintCalls();
        InvalidateRect(window_, nullptr, FALSE);
        platform_test::pumpUntilIdle();
        std::optional<std::string> text;
        for (const platform_test::PaintCall& call : platform_test::paintCalls())
        {
            if (call.kind == platform_test::PaintCall::Kind::Text && call.rect.left == 708 && call.rect.top == 427)
            {
                text = call.text;
            }
        }
        return text;
    }

  private:
    HWND window_ = nullptr;
};

struct TargetCase
{
    const char* name;
    std::int32_t custom; // CUSTOM_PARKING_PERCENTAGE, -1: not set
    const char* box;
    const char* panel;
    const char* logLine;
    bool boxOffered;
};

TEST_F(ParkingTargetTest, WindowPanelAndLogTellTheShareInForce)
{
    // Without a learned file the airport takes 30 % from the airport list.
    const std::vector<TargetCase> cases{
        {"per-airport share", -1, "30", "max park:   3 (=30 %)", "3 positions (30% vs wanted 30%, ", true},
        {"custom share holds", 50, "50", "max park:   5 (=50 %)", "5 positions (50% vs wanted 50%, ", false},
    };
    for (const TargetCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CUSTOM_PARKING_PERCENTAGE.current.store(c.custom);
        sim::Scenario user = airborneUser(kTargetAirportLat, kTargetAirportLon, 0.0);
        user.user.pose.onGround = true;
        start(std::move(user), trackScenario({}));
        writeParkingFile("Parking target", "Test", 0.0, targetStands());
        runFor(70s);
        platform_test::pumpUntilIdle();

        ASSERT_EQ(g_parkAirport.icao.text(), "EDDF");
        EXPECT_EQ(parking_percentage.current.load(), 30) << "the per-airport setting itself is kept";
        EXPECT_EQ(targetBoxText(), c.box);
        EXPECT_EQ(IsWindowEnabled(parking_percentage.hwnd) != FALSE, c.boxOffered);
        EXPECT_EQ(maxParkText(), std::optional<std::string>(c.panel));
        EXPECT_EQ(logWith(c.logLine).size(), 1u) << c.logLine;
    }
}

} // namespace
} // namespace ovr::test

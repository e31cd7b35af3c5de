// What the painter draws for the window's states, read from the paint
// record: texts with their place and colour, and the fills behind them.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "airports/airport_panel_figures.h"
#include "airports/park_airport.h"
#include "airports/park_airport_panel.h"
#include "core/parameters.h"
#include "core/status_line.h"
#include "core/window_requests.h"
#include "gui/main_window.h"
#include "gui/main_window_detail.h"
#include "gui/option_labels.h"
#include "gui/window_state.h"
#include "liveries/livery_data.h"
#include "main_window_fixture.h"
#include "service/service_login.h"
#include "service/service_panel.h"
#include "simlink/sim_panel_fields.h"
#include "traffic/park_airports.h"

namespace ovr::test
{
namespace
{

// COLORREF keeps red in its low byte and blue in its third byte, so red is 0x0000FF and yellow
// (red plus green) is 0x00FFFF. Expected colours are compared against these exact values.
constexpr COLORREF kLime = 0x32CD32;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kGrey = 0xA0A0A0;

using Kind = pt::PaintCall::Kind;

// Keeps the last text whose rectangle starts at (x, y), so if a place is drawn twice the later
// draw counts. It returns nullopt when nothing was drawn there, which the tests use to check that
// a line is absent.
std::optional<pt::PaintCall> textAt(const std::vector<pt::PaintCall>& calls, int x, int y)
{
    std::optional<pt::PaintCall> found;
    for (const pt::PaintCall& call : calls)
    {
        if (call.kind == Kind::Text && call.rect.left == x && call.rect.top == y)
        {
            found = call;
        }
    }
    return found;
}

// Finds the first text drawn with exactly this string, wherever it stands.
std::optional<pt::PaintCall> text(const std::vector<pt::PaintCall>& calls, const std::string& wanted)
{
    for (const pt::PaintCall& call : calls)
    {
        if (call.kind == Kind::Text && call.text == wanted)
        {
            return call;
        }
    }
    return std::nullopt;
}

// The colour of the last fill of exactly that rectangle.
std::optional<COLORREF> fillOf(const std::vector<pt::PaintCall>& calls, RECT rect)
{
    std::optional<COLORREF> colour;
    for (const pt::PaintCall& call : calls)
    {
        if (call.kind == Kind::Fill && call.rect.left == rect.left && call.rect.top == rect.top &&
            call.rect.right == rect.right && call.rect.bottom == rect.bottom)
        {
            colour = call.colour;
        }
    }
    return colour;
}

// These rectangles must equal those the painter fills, since fillOf matches all four edges.
constexpr RECT kSimBox{397, 30, 426, 113};
constexpr RECT kServiceBox{425, 30, 454, 113};
constexpr RECT kStatusBar{0, 448, 881, 477};

TEST_F(MainWindowTest, NoSimulatorAndNoSession)
{
    // With nothing set by the test, the first line shows the bare default "MSFS", the red box
    // marks no simulator and the black box marks a service not yet started.
    const auto calls = paint();
    const auto msfs = textAt(calls, 5, 35);
    ASSERT_TRUE(msfs);
    EXPECT_EQ(msfs->text, "MSFS");
    EXPECT_EQ(msfs->colour, kLime);
    EXPECT_EQ(fillOf(calls, kSimBox), kRed);
    EXPECT_EQ(fillOf(calls, kServiceBox), kBlack);
    EXPECT_EQ(text(calls, "# liveries: ...")->colour, kRed);
    EXPECT_EQ(text(calls, "# simaddon: ...")->colour, kYellow);
    EXPECT_EQ(text(calls, "# thirdp: ...")->colour, kYellow);
    EXPECT_EQ(text(calls, "Version 12.5.5")->rect.left, 3);
    EXPECT_EQ(text(calls, "Vora")->rect.left, 390);
    EXPECT_EQ(fillOf(calls, kStatusBar), kLime);
    // (5, 399) is where the park airport line starts; the fixture cleared the airport, so nothing
    // is drawn there.
    EXPECT_FALSE(textAt(calls, 5, 399)); // no park airport
}

TEST_F(MainWindowTest, ConnectedAndRunningWithTheUserAircraft)
{
    // The simulator text and the user stand are joined into one line, as the expected "..., user
    // stand V155" shows.
    gf_setSimulatorText("MSFS 2020 (11.0)");
    gf_setUserAircraftText("Airbus A320neo");
    gf_setUserStandText("V155");
    g_simConnectedShown.store(1);
    g_simRunningShown.store(1);
    g_liveriesCount.store(812);
    g_mySimaddonCount.store(3);
    const auto calls = paint();
    EXPECT_EQ(fillOf(calls, kSimBox), kLime);
    EXPECT_EQ(text(calls, "MSFS 2020 (11.0), user stand V155")->colour, kLime);
    EXPECT_EQ(textAt(calls, 5, 63)->text, "Airbus A320neo");
    EXPECT_EQ(text(calls, "# liveries: 812")->colour, kLime);
    EXPECT_EQ(text(calls, "# simaddon: 3")->colour, kLime);

    // Connected but no longer running counts as paused, which turns both the box and the aircraft
    // line yellow.
    g_simRunningShown.store(0);
    const auto paused = paint();
    EXPECT_EQ(fillOf(paused, kSimBox), kYellow);
    EXPECT_EQ(textAt(paused, 5, 63)->colour, kYellow);
    // resetWindowState does not clear these texts, so the test clears them itself before the next
    // test.
    gf_setSimulatorText("");
    gf_setUserAircraftText("");
    gf_setUserStandText("");
}

TEST_F(MainWindowTest, ServicePanelByLoginAndReaders)
{
    // A started service without a login shows a red box and draws neither reader label.
    g_serviceNotStarted.store(0);
    const auto failed = paint();
    EXPECT_EQ(fillOf(failed, kServiceBox), kRed);
    EXPECT_FALSE(text(failed, "Weather"));
    EXPECT_FALSE(text(failed, "Traffic"));

    // Once logged in, the account text stands at (458, 35), and each indicator state sets the
    // colour of its reader's label.
    g_authenticated.store(1);
    g_accountText.store("Standard licence");
    g_weatherIndicator.store(kIndicatorReceiving);
    g_trafficIndicator.store(kIndicatorWaiting);
    g_qnhShown.store(1013);
    g_movingCount.store(42);
    const auto running = paint();
    EXPECT_EQ(fillOf(running, kServiceBox), kLime);
    EXPECT_EQ(textAt(running, 458, 35)->text, "Standard licence");
    EXPECT_EQ(text(running, "Weather")->colour, kLime);
    EXPECT_EQ(text(running, "Traffic")->colour, kYellow);
    EXPECT_EQ(textAt(running, 642, 63)->text, "qnh: 1013");
    // The count is padded, so 42 appears as "live:  42".
    EXPECT_EQ(textAt(running, 642, 91)->text, "live:  42");

    // A stopped traffic reader removes both its label and its live count.
    g_trafficIndicator.store(kIndicatorStopped);
    const auto stopped = paint();
    EXPECT_FALSE(text(stopped, "Traffic"));
    EXPECT_FALSE(textAt(stopped, 642, 91));
}

TEST_F(MainWindowTest, AnErrorTurnsTheStatusBarRedAndStays)
{
    // The error is set before a plain status, yet the error is what stays shown: red bar, yellow
    // text.
    gf_setErrorStatus("SimConnect request error");
    gf_setStatus("later news", false);
    const auto calls = paint();
    EXPECT_EQ(fillOf(calls, kStatusBar), kRed);
    const auto shown = textAt(calls, 3, 455);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "SimConnect request error");
    EXPECT_EQ(shown->colour, kYellow);
}

// The texts drawn in the status bar, top to bottom.
std::vector<pt::PaintCall> statusBarTexts(const std::vector<pt::PaintCall>& calls)
{
    std::vector<pt::PaintCall> texts;
    for (const pt::PaintCall& call : calls)
    {
        // 448 is the top of kStatusBar, so any text at or below it belongs to the bar. The texts
        // are kept in draw order.
        if (call.kind == Kind::Text && call.rect.top >= 448)
        {
            texts.push_back(call);
        }
    }
    return texts;
}

// A message wider than the window (the licence file under a long user name)
// stands whole on two lines, and nothing is counted as cut.
TEST_F(MainWindowTest, AStatusTooLongForOneLineIsShownWholeOnTwo)
{
    const std::string text =
        "400: No RealTraffic licence is set: set VORA_RT_LICENSE or write the licence into "
        "C:\\users\\J\xC3\xBCrgenMaximilianOberhuberLind\\AppData\\Roaming\\Vora\\license.txt and "
        "start Vora again";
    // What the labels of the stand-in's wider font lose is counted at every
    // paint; the status text adds nothing to it.
    gf_setStatus("short", false);
    // A paint with a short status measures how many labels are cut on their own; the later
    // difference then holds only what the status itself adds.
    int before = gf_paintedTextsCut();
    (void)paint();
    const int labelsCut = gf_paintedTextsCut() - before;
    gf_setErrorStatus(text);
    before = gf_paintedTextsCut();
    const auto calls = paint();
    const auto lines = statusBarTexts(calls);
    ASSERT_EQ(lines.size(), 2u);
    // Joining the two lines with one space gives back the whole text: the split falls at a space,
    // and that space is dropped.
    EXPECT_EQ(lines[0].text + " " + lines[1].text, text);
    EXPECT_GT(lines[1].rect.top, lines[0].rect.top);
    EXPECT_EQ(gf_paintedTextsCut() - before, labelsCut);
    EXPECT_EQ(lines[0].colour, kYellow);
    EXPECT_EQ(lines[1].colour, kYellow);

    // A short one again stands on its own line, at its place.
    gf_resetStatusLine();
    gf_setStatus("Time shift = 0", false);
    const auto again = statusBarTexts(paint());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].rect.left, 3);
    EXPECT_EQ(again[0].rect.top, 455);
}

// A label that does not fit its room is drawn cut, counted and logged once.
TEST_F(MainWindowTest, ATextCutToItsRoomIsCountedAndLogged)
{
    const int before = gf_paintedTextsCut();
    const HDC screen = GetDC(window());
    // The same text is drawn twice in a room of 25 pixels. The counter rises for each draw, but
    // the log line is written only once.
    lf_textOutUtf8(screen, 5, 35, "a text far too long for the room of twenty pixels", kLime, 25);
    lf_textOutUtf8(screen, 5, 35, "a text far too long for the room of twenty pixels", kLime, 25);
    ReleaseDC(window(), screen);
    EXPECT_EQ(gf_paintedTextsCut(), before + 2);
    const std::string log = logText();
    const std::string line =
        "==> A painted text was cut to its room: 'a text far too long for the room of twenty "
        "pixels' (";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and last match falling at the same position means the line occurs exactly once.
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once";
}

TEST_F(MainWindowTest, OptionLabelsFollowTheirSettings)
{
    // With time controls off, the time labels turn grey. A busy parking turns "Airport parking"
    // yellow. Park traffic only greys the share labels, and a selection of 0 turns the max park
    // and max live labels red.
    g_timeControlsEnabled.store(0);
    g_parkingBusy.store(1);
    RT_PARKTRAFFIC_ONLY.current.store(true);
    MAX_PARK_SEL.current.store(0);
    MAX_LIVE_SEL.current.store(0);
    TIME_SHIFT_DAYS.current.store(1);
    const auto calls = paint();
    EXPECT_EQ(text(calls, "Time shift:")->colour, kGrey);
    EXPECT_EQ(text(calls, "day")->colour, kGrey);
    EXPECT_EQ(text(calls, "hours")->rect.left, 798);
    EXPECT_EQ(text(calls, "Airport parking")->colour, kYellow);
    for (const char* label : {"Week", "Soft", "Target: ", "%", "Max fit:"})
    {
        EXPECT_EQ(text(calls, label)->colour, kGrey) << label;
    }
    // Found by their places: a label that does not fit its room ends there.
    EXPECT_EQ(textAt(calls, kMaxParkLabel.x, kMaxParkLabel.y)->colour, kRed);
    EXPECT_EQ(textAt(calls, kMaxLiveLabel.x, kMaxLiveLabel.y)->colour, kRed);
    EXPECT_EQ(text(calls, "Scan for liveries")->colour, kYellow); // on by default

    // With the parking no longer busy, a max live of 100 turns its label black, while max park,
    // still 0, becomes yellow instead of red.
    MAX_LIVE_SEL.current.store(100);
    g_parkingBusy.store(0);
    RT_PARKTRAFFIC_ONLY.current.store(false);
    const auto after = paint();
    EXPECT_EQ(textAt(after, kMaxParkLabel.x, kMaxParkLabel.y)->colour, kYellow);
    EXPECT_EQ(textAt(after, kMaxLiveLabel.x, kMaxLiveLabel.y)->colour, kBlack);
    EXPECT_EQ(text(after, "Airport parking")->colour, kBlack);
    EXPECT_EQ(text(after, "Week")->colour, kBlack);
}

// Adds a park airport and a reserved stand, set under the same mutex the fixture uses when it
// clears them.
class AirportPanelTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const std::scoped_lock lock(g_parkAirportsMutex);
        g_parkAirport.icao = IcaoCode{"EDDF"};
        g_reservedStand = "V155";
    }
};

TEST_F(AirportPanelTest, ReadParkingDataFillBothLines)
{
    const auto before = paint();
    // Before the parking data is read, the airport line is yellow and the second panel line is not
    // drawn.
    EXPECT_EQ(textAt(before, 5, 399)->colour, kYellow);
    EXPECT_FALSE(textAt(before, 5, 427));

    g_parkDataRead.store(1);
    gf_showParkDescription("Frankfurt");
    gf_showParkFileText("publisher 2", true);
    gf_showParkTrafficWeek(49);
    gf_showParkQualityText("0.83");
    gf_showParkStandCount(212);
    g_fitUsedSoft.store(1);
    g_reservedStandFound.store(0);
    g_apfUpdatesShown.store(5);
    g_parkedLiveCount.store(4);
    g_parkedMeanHoursShown.store(2.5f);
    g_staticWanted.store(120);
    g_staticWantedPercent.store(30);
    g_staticCount.store(97);
    g_parkingCandidateCount.store(6);
    g_staticMeanFitShown.store(3.0f);
    const auto calls = paint();
    EXPECT_EQ(textAt(calls, 5, 399)->colour, kLime);
    // The line is built as description, then file text with " (h)" when the flag is true, then
    // "wk=" and the week.
    EXPECT_EQ(textAt(calls, 45, 399)->text, " Frankfurt, publisher 2 (h), wk=49");
    // "*S*" marks a soft fit; with fits from other days as well it becomes "*WS*", as checked
    // below.
    EXPECT_EQ(textAt(calls, 370, 399)->text, "*S*");
    EXPECT_EQ(textAt(calls, 430, 399)->text, "qf: 0.83");
    EXPECT_EQ(textAt(calls, 571, 399)->text, "reserved stand: V155");
    // The reserved stand is red because g_reservedStandFound is 0.
    EXPECT_EQ(textAt(calls, 571, 399)->colour, kRed);
    EXPECT_EQ(textAt(calls, 748, 399)->text, "# updates:    5");
    EXPECT_EQ(textAt(calls, 5, 427)->text, "# stands: 212");
    EXPECT_EQ(textAt(calls, 111, 427)->text, "parked live:   4");
    EXPECT_EQ(textAt(calls, 249, 427)->text, "average fit: 2.5");
    EXPECT_EQ(textAt(calls, 430, 427)->text, "static:  97");
    // The candidate count follows the static count in parentheses and is drawn in yellow.
    EXPECT_EQ(textAt(calls, 500, 427)->text, " (6)");
    EXPECT_EQ(textAt(calls, 500, 427)->colour, kYellow);
    EXPECT_EQ(textAt(calls, 571, 427)->text, "average fit: 3");
    // The figure combines g_staticWanted and g_staticWantedPercent, giving "120 (=30 %)".
    EXPECT_EQ(textAt(calls, 708, 427)->text, "max park: 120 (=30 %)");

    RT_PARKTRAFFIC_ONLY.current.store(true);
    g_fitUsedOtherDays.store(1);
    const auto parkTrafficOnly = paint();
    // With park traffic only, the quality, max park and static fit fields are not drawn.
    EXPECT_FALSE(textAt(parkTrafficOnly, 430, 399));
    EXPECT_FALSE(textAt(parkTrafficOnly, 708, 427));
    EXPECT_FALSE(textAt(parkTrafficOnly, 571, 427));
    EXPECT_EQ(textAt(parkTrafficOnly, 370, 399)->text, "*WS*");
    // These panel texts are not reset by the fixture, so they are cleared here.
    gf_showParkDescription("");
    gf_showParkFileText("", false);
    gf_showParkQualityText("");
    gf_showParkStandCount(0);
    gf_showParkTrafficWeek(0);
}

// A text's start and the column where the next field on the same line begins.
struct FieldEnd
{
    int x, y;
    int next; // the column of the next field
};

// Every text of the panel, far longer than its field, ends before the next
// field starts: it is cut, not drawn over its neighbour.
TEST_F(AirportPanelTest, LongTextsEndBeforeTheNextField)
{
    // 120 wide letters make every field overflow.
    const std::string longText(120, 'W');
    g_parkDataRead.store(1);
    gf_showParkDescription("Frankfurt Main International, " + longText);
    gf_showParkFileText("publisher " + longText, true);
    gf_showParkQualityText(longText);
    gf_showParkStandCount(212);
    g_fitUsedSoft.store(1);
    g_fitUsedOtherDays.store(1);
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        g_reservedStand = longText;
    }
    g_parkedMeanHoursShown.store(2.5f);
    g_staticWanted.store(120);
    // Nine digits overflow the narrow " (n)" field.
    g_parkingCandidateCount.store(123456789);
    g_simConnectedShown.store(1);
    gf_setSimulatorText("MSFS 2024 " + longText);
    gf_setUserAircraftText("Airbus A321neo " + longText);

    const auto calls = paint();

    const FieldEnd fields[] = {
        {45, 399, 370},  {370, 399, 430}, {430, 399, 571}, {571, 399, 748},
        {500, 427, 571}, {5, 35, 397},    {5, 63, 397},
    };
    for (const FieldEnd& f : fields)
    {
        const auto shown = textAt(calls, f.x, f.y);
        ASSERT_TRUE(shown) << f.x << "," << f.y;
        // The drawn rectangle must end at or before the next field's column.
        EXPECT_LE(shown->rect.right, f.next) << shown->text;
        // More than two characters remain, so the text is cut to a head, not emptied.
        EXPECT_GT(shown->text.size(), 2u) << f.x << "," << f.y;
    }
    // The drawn text is a prefix of the full text, leading space included, so the cut falls at its
    // end.
    EXPECT_TRUE(
        std::string(" Frankfurt Main International, " + longText).starts_with(textAt(calls, 45, 399)->text));
    EXPECT_TRUE(std::string("Airbus A321neo " + longText).starts_with(textAt(calls, 5, 63)->text));

    gf_showParkDescription("");
    gf_showParkFileText("", false);
    gf_showParkQualityText("");
    gf_showParkStandCount(0);
    gf_setSimulatorText("");
    gf_setUserAircraftText("");
    g_simConnectedShown.store(0);
}

TEST_F(AirportPanelTest, TheRenewalMinutesShowWhileTheParkingRests)
{
    // While the parking rests, the minutes to the next renewal stand at (5, 343). A busy parking
    // hides them, and initial-load-only replaces them with "(no next ... )".
    g_staticRenewMinutes.store(12);
    EXPECT_EQ(textAt(paint(), 5, 343)->text, "(next in 12 min)");
    g_parkingBusy.store(1);
    EXPECT_FALSE(textAt(paint(), 5, 343));
    g_parkingBusy.store(0);
    INITIAL_LOAD_ONLY.current.store(true);
    EXPECT_EQ(textAt(paint(), 5, 343)->text, "(no next ... )");
}

TEST_F(MainWindowTest, TextThatIsNoUtf8IsLoggedOnceAndDrawnReplaced)
{
    // This input does not convert to wide text. It is drawn with its bad part replaced, as the
    // expected text shows.
    gf_setErrorStatus("\xC3\x28" "painter");
    const auto calls = paint();
    EXPECT_EQ(textAt(calls, 3, 455)->text, "\xEF\xBF\xBD(painter");
    paint();
    const std::string log = logText();
    const std::string line = "TextOut utf8  to wide failed for '";
    const auto first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    // A search past the first match finds no second one, although the window was painted twice.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

// Two texts that do not convert, repainted in turn, are each logged once.
TEST_F(AirportPanelTest, EachTextThatIsNoUtf8IsLoggedOnce)
{
    g_parkDataRead.store(1);
    // Two different texts that do not convert are each logged once over three paints, so the
    // once-only logging is kept per text and not only for the first failure.
    gf_showParkDescription("M\xFCnchen");
    gf_setErrorStatus("\xC3\x28"
                      "status");
    for (int i = 0; i < 3; ++i)
    {
        paint();
    }
    const std::string log = logText();
    // The description is looked up as it is drawn, with its leading space and the comma that
    // follows it on the airport line.
    for (const std::string text : {"' M\xFCnchen, ", "'\xC3\x28status'"})
    {
        const std::string line = "TextOut utf8  to wide failed for " + text;
        const auto first = log.find(line);
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << text;
    }
    gf_showParkDescription("");
    gf_clearErrorStatus();
}

} // namespace
} // namespace ovr::test

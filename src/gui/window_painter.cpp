// Painting of the main window: one pass into an off-screen bitmap, copied to
// the screen at once. The painter only reads: every figure comes from the
// code that owns it (the panels' published values, the settings), and that
// code asks for a repaint of its band.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "airports/airport_panel_figures.h"
#include "airports/park_airport.h"
#include "airports/park_airport_panel.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/parameters.h"
#include "core/status_line.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/window_requests.h"
#include "gui/app_window.h"
#include "gui/main_window.h"
#include "gui/main_window_detail.h"
#include "gui/main_window_state.h"
#include "gui/option_labels.h"
#include "gui/status_text_fit.h"
#include "gui/window_scale.h"
#include "gui/window_state.h"
#include "liveries/livery_data.h"
#include "scanners/airport_file_counts.h"
#include "service/service_login.h"
#include "service/service_panel.h"
#include "simlink/sim_panel_fields.h"
#include "traffic/park_airports.h"
#include "traffic/static_parking.h"

namespace ovr
{

namespace
{

// Text colours as COLORREF (0x00BBGGRR).
constexpr COLORREF kLime = 0x32CD32;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kGrey = 0xA0A0A0;

constexpr RECT kTitleRect{0, 0, kMainWindowWidth, 28};
constexpr RECT kSimIndicatorRect{397, 30, 426, 113};
constexpr RECT kServiceIndicatorRect{425, 30, 454, 113};
constexpr RECT kStatusBarFill{0, 448, 881, 477};
constexpr RECT kBelowStatusBarRect{0, 477, 881, kMainWindowHeight};
// The status text: one line at its place, or more from below the white line.
constexpr int kStatusTextX = 3;
constexpr int kStatusTextY = 455;
constexpr int kStatusLinesTop = 450;
constexpr int kStatusBarRight = kMainWindowWidth - 3;
constexpr std::size_t kStatusBarLines = 2;

// Painted texts that were cut to their room (UI thread writes, any reads).
std::atomic<int> g_paintedTextsCut{0};

// How many UTF-16 units of `text` fit into `width` pixels.
std::size_t lf_unitsThatFitOn(HDC dc, std::wstring_view text, int width)
{
    const auto widthOf = [dc, text](std::size_t units)
    {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(units), &size);
        return size.cx;
    };
    std::size_t fits = std::min<std::size_t>(text.size(), 2147483647u);
    if (width >= kNoClip / 2 || widthOf(fits) <= width)
    {
        return fits;
    }
    // The longest prefix that fits: widths grow with the prefix.
    std::size_t low = 0;
    std::size_t high = fits;
    while (low < high)
    {
        const std::size_t mid = low + (high - low + 1) / 2;
        if (widthOf(mid) <= width)
        {
            low = mid;
        }
        else
        {
            high = mid - 1;
        }
    }
    // Never half a surrogate pair.
    if (low > 0 && text[low - 1] >= 0xD800 && text[low - 1] <= 0xDBFF)
    {
        --low;
    }
    return low;
}

int lf_widthOf(HDC dc, std::wstring_view text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(std::min<std::size_t>(text.size(), 2147483647u)),
                          &size);
    return size.cx;
}

int lf_lineHeight(HDC dc)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, L"Ag", 2, &size);
    return size.cy > 0 ? size.cy : 13;
}

// The text as drawn: UTF-16 with replacement characters for what does not
// convert. Shown text can come from any file, reply or exception: such a
// text is reported once. Several are repainted in turn, so all are
// remembered, up to a bound that no window ever shows at once.
std::wstring lf_shownWide(std::string_view text)
{
    constexpr std::size_t kRememberedFailures = 256;
    static std::unordered_set<std::string> failed; // UI thread only
    try
    {
        return gf_utf8ToWide(text);
    }
    catch (const std::exception& e)
    {
        if (!gf_isQuiet() && failed.size() < kRememberedFailures && failed.emplace(text).second)
        {
            gf_log(fmt::format("TextOut utf8  to wide failed for '{}': {}", text, e.what()));
        }
    }
    return gf_utf8ToWideLenient(text);
}

// Draws what of the text fits up to column `right` and restores the text
// colour; returns how many UTF-16 units it drew.
std::size_t lf_textOutWide(HDC dc, int x, int y, std::wstring_view wide, COLORREF colour, int right)
{
    const COLORREF previous = SetTextColor(dc, colour);
    const std::size_t length = lf_unitsThatFitOn(dc, wide, right - x);
    TextOutW(dc, x, y, wide.data(), static_cast<int>(length));
    SetTextColor(dc, previous);
    return length;
}

// A text wider than its room was drawn cut: counted for the Windows build's
// check (gf_paintedTextsCut), and logged once for each text, since it is a
// fault of the window's layout.
void lf_noteCut(std::string_view text, int width, int room, int x, int y)
{
    constexpr std::size_t kRememberedCuts = 256;
    static std::unordered_set<std::string> logged; // UI thread only
    g_paintedTextsCut.fetch_add(1);
    if (logged.size() < kRememberedCuts && logged.emplace(text).second)
    {
        gf_logWarning(fmt::format("A painted text was cut to its room: '{}' ({} px in {} px at {},{})",
                                  gf_shownText(text), width, room, x, y));
    }
}

// The right end of a text whose next field starts at column x.
constexpr int lf_clipBefore(int x)
{
    return x - 4;
}

void lf_line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void lf_fill(HDC dc, const RECT& rect, HBRUSH brush)
{
    FillRect(dc, &rect, brush);
}

HBRUSH lf_brushOf(COLORREF colour)
{
    const MainWindow& w = g_mainWindow;
    switch (colour)
    {
    case kLime:
        return w.limeBrush;
    case kYellow:
        return w.yellowBrush;
    case kRed:
        return w.redBrush;
    default:
        return w.blackBrush;
    }
}

bool lf_enabled(const WindowControl& control)
{
    return control.hwnd != nullptr && IsWindowEnabled(control.hwnd) != FALSE;
}

void lf_paintStatusPanel(HDC dc)
{
    const SimPanelTexts sim = gf_simPanelTexts();
    const bool connected = g_simConnectedShown.load() != 0;
    const bool running = g_simRunningShown.load() != 0;
    COLORREF simColour = kRed;
    if (connected)
    {
        simColour = running && !sim.userAircraft.empty() ? kLime : kYellow;
    }
    lf_fill(dc, kSimIndicatorRect, lf_brushOf(simColour));
    lf_textOutUtf8(dc, 398, 63, "Sim", kLime);
    if (connected)
    {
        std::string line = sim.simulator;
        if (!sim.userStand.empty())
        {
            line += ", user stand " + sim.userStand;
        }
        lf_textOutUtf8(dc, 5, 35, line, simColour, lf_clipBefore(kSimIndicatorRect.left));
        lf_textOutUtf8(dc, 5, 63, sim.userAircraft, simColour, lf_clipBefore(kSimIndicatorRect.left));
    }
    else
    {
        lf_textOutUtf8(dc, 5, 35, "MSFS", kLime);
    }
    const std::int64_t liveries = g_liveriesCount.load();
    if (liveries == 0)
    {
        lf_textOutUtf8(dc, 5, 91, "# liveries: ...", kRed);
    }
    else
    {
        lf_textOutUtf8(dc, 5, 91, fmt::format("# liveries: {}", liveries), kLime);
    }
    const auto count = [dc](int x, std::string_view label, std::int64_t n)
    {
        if (n == 0)
        {
            lf_textOutUtf8(dc, x, 91, fmt::format("{}...", label), kYellow);
        }
        else
        {
            lf_textOutUtf8(dc, x, 91, fmt::format("{}{}", label, n), kLime);
        }
    };
    count(141, "# simaddon: ", g_mySimaddonCount.load());
    count(278, "# thirdp: ", g_myThirdpartyCount.load());
    const bool authenticated = g_authenticated.load() != 0;
    COLORREF serviceColour = authenticated ? kLime : kRed;
    lf_fill(dc, kServiceIndicatorRect,
            g_serviceNotStarted.load() != 0 ? g_mainWindow.blackBrush : lf_brushOf(serviceColour));
    lf_textOutUtf8(dc, 430, 63, "RT", kLime);
    if (authenticated)
    {
        lf_textOutUtf8(dc, 458, 35, g_accountText.load(), kLime);
        const auto indicator = [dc](int y, std::string_view text, std::int32_t state)
        {
            if (state == kIndicatorReceiving || state == kIndicatorWaiting)
            {
                lf_textOutUtf8(dc, 458, y, text, state == kIndicatorReceiving ? kLime : kYellow);
            }
        };
        indicator(63, "Weather", g_weatherIndicator.load());
        indicator(91, "Traffic", g_trafficIndicator.load());
    }
    SelectObject(dc, g_mainWindow.blackPen);
    lf_line(dc, 425, 29, 425, 112);
}

void lf_paintServiceFigures(HDC dc)
{
    if (g_authenticated.load() == 0)
    {
        return;
    }
    const std::int32_t weather = g_weatherIndicator.load();
    if (weather == kIndicatorReceiving || weather == kIndicatorWaiting)
    {
        const std::int32_t qnh = g_qnhShown.load();
        lf_textOutUtf8(dc, 642, 63, qnh < 1 ? std::string() : fmt::format("qnh: {:4}", qnh), kLime);
    }
    const std::int32_t traffic = g_trafficIndicator.load();
    if (traffic == kIndicatorReceiving || traffic == kIndicatorWaiting)
    {
        lf_textOutUtf8(dc, 642, 91, fmt::format("live: {:3}", g_movingCount.load()), kLime);
    }
}

// A label at its place, cut at the end of its room; `text` in place of the
// label's own where it changes.
void lf_paintLabel(HDC dc, const OptionLabel& label, std::string_view text, COLORREF colour)
{
    lf_textOutUtf8(dc, label.x, label.y, text, colour, label.right);
}

void lf_paintLabel(HDC dc, const OptionLabel& label, COLORREF colour)
{
    lf_paintLabel(dc, label, label.text, colour);
}

// Black when enabled, grey when not.
COLORREF lf_enabledColour(bool enabled)
{
    return enabled ? kBlack : kGrey;
}

// Yellow while `warn` holds, else black.
COLORREF lf_warnColour(bool warn)
{
    return warn ? kYellow : kBlack;
}

void lf_paintOptionLabels(HDC dc)
{
    for (const OptionLabel* label : {&kMetaLabel,
                                     &kStayOnTopLabel,
                                     &kOidListLabel,
                                     &kNavLightsLabel,
                                     &kAutomaticLabel,
                                     &kPrioritizeLabel,
                                     &kMatchingDepthLabel,
                                     &kOptionalLabel,
                                     &kTrafficInjectionLabel,
                                     &kRadiusLabel,
                                     &kRadiusUnitLabel,
                                     &kAutoRadiusLabel,
                                     &kBlockCallsignLabel,
                                     &kCollisionLabel,
                                     &kUserGroundLabel,
                                     &kUserAirLabel,
                                     &kLiveParkedLabel,
                                     &kDestinationLabel,
                                     &kAirportRangeLabel,
                                     &kAirportRangeUnitLabel,
                                     &kAirportHeightLabel,
                                     &kAirportHeightUnitLabel,
                                     &kMaxFitUnitLabel,
                                     &kParkTrafficOnlyLabel})
    {
        lf_paintLabel(dc, *label, kBlack);
    }
    lf_paintLabel(dc, kGuidChangesLabel, lf_warnColour(!GUID_CHANGES.current.load()));
    const COLORREF timeColour = lf_enabledColour(g_timeControlsEnabled.load() != 0);
    lf_paintLabel(dc, kTimeShiftLabel, timeColour);
    lf_paintLabel(dc, kKeepLabel, timeColour);
    lf_paintLabel(dc, kSimTimeLabel, timeColour);
    lf_paintLabel(dc, kDaysLabel, fmt::format("day{}", gf_plural(TIME_SHIFT_DAYS.current.load())),
                  timeColour);
    lf_paintLabel(dc, kHoursLabel, fmt::format("hour{}", gf_plural(TIME_SHIFT_HOURS.current.load())),
                  timeColour);
    lf_paintLabel(dc, kMinutesLabel, fmt::format("minute{}", gf_plural(TIME_SHIFT_MINS.current.load())),
                  timeColour);
    lf_paintLabel(dc, kScanLiveriesLabel, lf_warnColour(SCAN_LIVERIES.current.load()));
    lf_paintLabel(dc, kScanAirportsLabel, lf_warnColour(SCAN_AIRPORTS.current.load()));
    lf_paintLabel(dc, kLightAircraftLabel, lf_enabledColour(lf_enabled(LIGHT_AIRCRAFT)));
    lf_paintLabel(dc, kHelicoptersLabel, lf_enabledColour(lf_enabled(HELICOPTERS)));
    lf_paintLabel(dc, kFighterJetsLabel, lf_enabledColour(lf_enabled(HIGH_PERF_AIRCRAFT)));
    const bool autoRange = AUTO_RANGE.current.load();
    lf_paintLabel(dc, kAboveHeightLabel, lf_enabledColour(autoRange));
    lf_paintLabel(dc, kAboveHeightUnitLabel, lf_enabledColour(autoRange));
    lf_paintLabel(dc, kAirOnlyLabel, lf_warnColour(AIRBORNE_ONLY.current.load()));
    const bool busy = g_parkingBusy.load() != 0;
    lf_paintLabel(dc, kAirportParkingLabel, lf_warnColour(busy));
    const bool noPark = MAX_PARK_SEL.current.load() == 0;
    const bool noLive = MAX_LIVE_SEL.current.load() == 0;
    const auto maxColour = [noPark, noLive](bool own) {
        return noPark && noLive ? kRed : own ? kYellow : kBlack;
    };
    lf_paintLabel(dc, kMaxParkLabel, maxColour(noPark));
    lf_paintLabel(dc, kMaxLiveLabel, maxColour(noLive));
    lf_paintLabel(dc, kStraightPushbacksLabel, lf_enabledColour(STRAIGHT_PBS_ONLY.current.load()));
    lf_paintLabel(dc, kInitialLoadLabel, lf_warnColour(INITIAL_LOAD_ONLY.current.load()));
    const COLORREF percentages = lf_enabledColour(!RT_PARKTRAFFIC_ONLY.current.load());
    lf_paintLabel(dc, kWeekLabel, percentages);
    lf_paintLabel(dc, kSoftLabel, percentages);
    lf_paintLabel(dc, kTargetLabel, percentages);
    lf_paintLabel(dc, kPercentLabel, percentages);
    lf_paintLabel(dc, kMaxFitLabel, percentages);
    if (g_tbloCount.load() > 0)
    {
        lf_paintLabel(dc, kNewAirportsLabel, kYellow);
    }
    if (!CALLSIGN_2_OBJECTID.value().empty())
    {
        const std::string follow = g_followText.load();
        if (!follow.empty())
        {
            lf_textOutUtf8(dc, 476, 259, follow, kBlack, gf_roomBefore(576));
        }
    }
    bool parkAirport = false;
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        parkAirport = !g_parkAirport.icao.empty();
    }
    if (parkAirport && !busy)
    {
        const std::int32_t minutes = g_staticRenewMinutes.load();
        if (INITIAL_LOAD_ONLY.current.load())
        {
            lf_paintLabel(dc, kNoNextRenewalLabel, kBlack);
        }
        else if (minutes >= 1 && minutes <= 19)
        {
            lf_paintLabel(dc, kNextRenewalLabel, fmt::format("(next in {} min)", minutes), kBlack);
        }
    }
}

void lf_paintAirportPanel(HDC dc)
{
    std::string icao;
    std::string reservedStand;
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        if (!g_parkAirport.icao.empty())
        {
            icao = g_parkAirport.icao.text();
        }
        reservedStand = g_reservedStand;
    }
    if (icao.empty())
    {
        return;
    }
    const bool read = g_parkDataRead.load() != 0;
    // Every text ends before the column of the next field, so that a long
    // one (a description with its publisher) never runs into it.
    lf_textOutUtf8(dc, 5, 399, icao, read ? kLime : kYellow, lf_clipBefore(45));
    if (!read)
    {
        return;
    }
    const ParkAirportPanel panel = gf_parkAirportPanel();
    lf_textOutUtf8(dc, 45, 399,
                   fmt::format(" {}, {}{}, wk={}", panel.description, panel.fileText,
                               panel.handmade ? " (h)" : "", panel.trafficWeek),
                   kLime, lf_clipBefore(370));
    const bool soft = g_fitUsedSoft.load() != 0;
    const bool otherDays = g_fitUsedOtherDays.load() != 0;
    if (soft || otherDays)
    {
        lf_textOutUtf8(dc, 370, 399,
                       soft && otherDays ? "*WS*"
                       : soft            ? "*S*"
                                         : "*W*",
                       kLime, lf_clipBefore(430));
    }
    const bool percentages = !RT_PARKTRAFFIC_ONLY.current.load();
    if (percentages)
    {
        lf_textOutUtf8(dc, 430, 399, fmt::format("qf: {}", panel.qualityText), kLime, lf_clipBefore(571));
    }
    if (!reservedStand.empty())
    {
        lf_textOutUtf8(dc, 571, 399, fmt::format("reserved stand: {}", reservedStand),
                       g_reservedStandFound.load() != 0 ? kLime : kRed, lf_clipBefore(748));
    }
    lf_textOutUtf8(dc, 748, 399, fmt::format("# updates: {:4}", g_apfUpdatesShown.load()), kLime);
    lf_textOutUtf8(dc, 5, 427, fmt::format("# stands: {:3}", panel.standCount), kLime, lf_clipBefore(111));
    lf_textOutUtf8(dc, 111, 427, fmt::format("parked live: {:3}", g_parkedLiveCount.load()), kLime,
                   lf_clipBefore(249));
    const float parkedMean = g_parkedMeanHoursShown.load();
    if (parkedMean > 0.0f)
    {
        lf_textOutUtf8(dc, 249, 427, fmt::format("average fit: {}", gf_formatOneDecimal(parkedMean)), kLime,
                       lf_clipBefore(430));
    }
    const std::int32_t wanted = g_staticWanted.load();
    if (wanted > 0)
    {
        // The waiting count follows the static count as its suffix.
        lf_textOutUtf8(dc, 430, 427, fmt::format("static: {:3}", g_staticCount.load()), kLime,
                       lf_clipBefore(571));
        const std::int32_t waiting = g_parkingCandidateCount.load();
        if (waiting > 0)
        {
            lf_textOutUtf8(dc, 500, 427, fmt::format(" ({})", waiting), kYellow, lf_clipBefore(571));
        }
        const float staticMean = g_staticMeanFitShown.load();
        if (!otherDays && staticMean > 0.0f)
        {
            lf_textOutUtf8(dc, 571, 427, fmt::format("average fit: {}", gf_formatOneDecimal(staticMean)),
                           kLime, lf_clipBefore(708));
        }
    }
    if (percentages)
    {
        lf_textOutUtf8(dc, 708, 427,
                       wanted != 0
                           ? fmt::format("max park: {:3} (={} %)", wanted, g_staticWantedPercent.load())
                           : std::string("no max park live"),
                       kLime);
    }
}

// The status or error text, whole: on as many lines as the bar holds, with a
// long path shortened in its middle (gui/status_text_fit.h). A bar of two
// lines reaches below the band when the font is too high for it.
void lf_paintStatusBar(HDC dc)
{
    const StatusTexts texts = gf_statusTexts();
    const bool error = !texts.error.empty();
    const std::string& text = error ? texts.error : texts.status;
    if (text.empty())
    {
        lf_fill(dc, kStatusBarFill, g_mainWindow.limeBrush);
        return;
    }
    const std::wstring wide = lf_shownWide(text);
    const auto widthOf = [dc](std::wstring_view part) { return lf_widthOf(dc, part); };
    const FittedText fitted = gf_fitText(wide, kStatusBarRight - kStatusTextX, kStatusBarLines, widthOf);
    const int lineHeight = lf_lineHeight(dc);
    const int lines = static_cast<int>(fitted.lines.size());
    RECT fill = kStatusBarFill;
    int y = kStatusTextY;
    if (lines > 1)
    {
        // The lines stand in the band, below its white line, as far as they fit.
        const int room = kStatusBarFill.bottom - kStatusLinesTop;
        y = kStatusLinesTop + std::max(0, (room - lines * lineHeight) / 2);
        fill.bottom = std::max<LONG>(fill.bottom, y + lines * lineHeight + 1);
    }
    lf_fill(dc, fill, error ? g_mainWindow.redBrush : g_mainWindow.limeBrush);
    for (const std::wstring& line : fitted.lines)
    {
        lf_textOutWide(dc, kStatusTextX, y, line, kYellow, kNoClip);
        y += lineHeight;
    }
    if (fitted.cut)
    {
        lf_noteCut(text, lf_widthOf(dc, wide), kStatusBarRight - kStatusTextX, kStatusTextX, kStatusTextY);
    }
}

void lf_paintBands(HDC dc)
{
    const MainWindow& w = g_mainWindow;
    lf_fill(dc, kTitleRect, w.blackBrush);
    lf_fill(dc, kTopPanelRect, w.blackBrush);
    lf_fill(dc, kOptionsAreaRect, w.lightBlueBrush);
    lf_fill(dc, kCandidatesStripRect, w.blackBrush);
    lf_fill(dc, kStatusStripRect, w.limeBrush);
    // Below the status bar, where a bar of two lines may have reached.
    lf_fill(dc, kBelowStatusBarRect, w.blackBrush);
    SelectObject(dc, w.whitePen);
    for (const int y : {28, 113, 449, 392})
    {
        lf_line(dc, 0, y, kMainWindowWidth, y);
    }
    SetBkMode(dc, TRANSPARENT);
    lf_textOutUtf8(dc, 3, 7, fmt::format("Version {}", g_version.text()), kLime);
    lf_textOutUtf8(dc, 390, 7, g_programShortName, kLime);
    SelectObject(dc, w.blackPen);
    for (const SeparatorLine& line : w.separators)
    {
        lf_line(dc, line.from.x, line.from.y, line.to.x, line.to.y);
    }
    lf_line(dc, 642, 140, 642, 308);
}

} // namespace

int gf_paintedTextsCut()
{
    return g_paintedTextsCut.load();
}

COLORREF lf_textOutUtf8(HDC dc, int x, int y, std::string_view text, COLORREF colour, int right)
{
    const std::wstring wide = lf_shownWide(text);
    const COLORREF previous = GetTextColor(dc);
    if (lf_textOutWide(dc, x, y, wide, colour, right) < wide.size())
    {
        lf_noteCut(text, lf_widthOf(dc, wide), right - x, x, y);
    }
    return previous;
}

COLORREF lf_labelText(HDC dc, int x, int y, std::string_view text, bool enabled)
{
    return lf_textOutUtf8(dc, x, y, text, enabled ? kBlack : kGrey);
}

void lf_paintMainWindow(HDC target)
{
    // The off-screen bitmap is made once and kept: a new 880 x 516 bitmap
    // for every paint costs more than the painting itself. UI thread only.
    const int width = gf_scaled(kMainWindowWidth);
    const int height = gf_scaled(kMainWindowHeight);
    static HDC dc = nullptr;
    if (dc == nullptr)
    {
        dc = CreateCompatibleDC(target);
        SelectObject(dc, CreateCompatibleBitmap(target, width, height));
    }
    const int saved = SaveDC(dc);
    // Everything is painted in the grid's pixels; the DC scales them to the
    // display's, the texts in the font for the grid included.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kGridDpi, kGridDpi, nullptr);
    SetViewportExtEx(dc, gf_windowDpi(), gf_windowDpi(), nullptr);
    if (g_mainWindow.gridFont != nullptr)
    {
        SelectObject(dc, g_mainWindow.gridFont);
    }
    lf_paintBands(dc);
    lf_paintStatusPanel(dc);
    lf_paintServiceFigures(dc);
    lf_paintOptionLabels(dc);
    lf_paintAirportPanel(dc);
    lf_paintStatusBar(dc);
    RestoreDC(dc, saved);
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

} // namespace ovr

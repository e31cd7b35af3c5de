// The commands of the main window's controls: push buttons, check boxes,
// combo boxes and Enter in the three edits. They run on the UI thread,
// change a setting at once and save it, and hand any work on the traffic to
// the main loop through the request flags of core/window_requests.h.
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/parameters_file.h"
#include "core/path_exists.h"
#include "core/paths.h"
#include "core/range.h"
#include "core/shell_open.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/text_convert.h"
#include "core/window_requests.h"
#include "gui/app_window.h"
#include "gui/main_window.h"
#include "gui/main_window_detail.h"
#include "gui/main_window_state.h"
#include "gui/message_box.h"
#include "gui/option_helpers.h"
#include "gui/window_state.h"
#include "liveries/livery_tables.h"
#include "simlink/sim_client.h"
#include "simlink/sim_switch.h"

namespace ovr
{

namespace
{

// Minutes between renewals of static parked aircraft. The Now button restarts the countdown in
// g_staticRenewMinutes with this value, and the Initial Load Only status text quotes it.
constexpr std::int32_t kStaticRenewPeriodMinutes = 20;
// Used only in the Airborne Only status text; "{:.0f}" prints it as "150".
constexpr double kAirborneOnlyHeightFt = 150.0;
// The delay handed to gf_requestStop together with kExitNewSettings after a scan box is ticked.
constexpr std::int32_t kScanRestartDelay = 2;
// The delay for the same stop after a new install path is stored; it is one more than
// kScanRestartDelay.
constexpr std::int32_t kNewPathRestartDelay = 3;

// Upper-cases ASCII letters only, so "klm12" becomes "KLM12". Bytes outside 'a'..'z', including
// every byte of a multi-byte UTF-8 character, pass through unchanged, and the text stays valid
// UTF-8.
std::string lf_upper(std::string text)
{
    std::ranges::transform(text, text.begin(),
                           [](char c)
                           { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

// Characters of a UTF-8 text (its code points).
std::size_t lf_characters(std::string_view text)
{
    // Counts every byte that is not a continuation byte (bit pattern 10xxxxxx), so each code point
    // is counted once. For example, "ABé" is four bytes but counts as 3.
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void lf_enableNowButton()
{
    // The Now button is usable only while Initial Load Only is unchecked and g_nowPermitted is
    // nonzero.
    gf_enableButton(g_nowButton, !INITIAL_LOAD_ONLY.current.load() && g_nowPermitted.load() != 0);
}

// ---- the blocked callsign ----------------------------------------------------

void lf_blockCallsign(const std::string& callsign)
{
    // Only one callsign is held; a new one replaces the former one. The raised g_blockListChanged
    // flag is what makes the main loop act on it.
    gf_setParameter(BLOCK_CALLSIGN, callsign);
    gf_showParameterText(BLOCK_CALLSIGN);
    gf_enableButton(g_unblockButton, true);
    g_blockListChanged.store(1);
}

void lf_unblockCallsign()
{
    // The value is copied before it is cleared so that the status line can still name it.
    const std::string former = BLOCK_CALLSIGN.value();
    // When nothing is blocked, no status is shown and no flag is raised.
    if (former.empty())
    {
        return;
    }
    gf_setParameter(BLOCK_CALLSIGN, "");
    gf_showParameterText(BLOCK_CALLSIGN);
    gf_enableButton(g_unblockButton, false);
    gf_setStatus(fmt::format("no more blocking of live aircraft '{}'", former), true);
    g_blockListChanged.store(1);
}

void lf_blockCallsignEntered()
{
    // An empty edit is read as "unblock", so a conversion failure in lf_getTextFromId, which also
    // returns empty text, unblocks as well.
    gf_clearStatus();
    const std::string typed = lf_getTextFromId(BLOCK_CALLSIGN.controlId);
    if (typed.empty())
    {
        lf_unblockCallsign();
        return;
    }
    // The length is counted in characters, not bytes, so 4 to 8 code points pass even when they
    // take more bytes.
    const std::size_t length = lf_characters(typed);
    if (length < 4 || length > 8)
    {
        gf_setStatus(fmt::format("callsign '{}' is not valid", typed), true);
        // Puts the stored value back into the edit, which undoes the rejected typing.
        gf_showParameterText(BLOCK_CALLSIGN);
        return;
    }
    // Upper-casing happens before the comparison, so "klm123" typed while "KLM123" is stored
    // counts as already set.
    const std::string callsign = lf_upper(typed);
    if (callsign == BLOCK_CALLSIGN.value())
    {
        gf_setStatus(fmt::format("callsign '{}' was already set ...", callsign), true);
        gf_showParameterText(BLOCK_CALLSIGN);
        return;
    }
    // The main loop refreshes the blocked list (also for the followed
    // callsign) when it takes the flag that lf_blockCallsign raises.
    lf_blockCallsign(callsign);
}

// ---- the destination -----------------------------------------------------------

bool lf_isCodeText(std::string_view text)
{
    // Accepts exactly four ASCII letters or digits. "eham" passes, while "EHA" and any text with a
    // non-ASCII character fail.
    return text.size() == 4 &&
           std::ranges::all_of(
               text, [](char c)
               { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void lf_destinationEntered()
{
    gf_clearStatus();
    const std::string typed = lf_getTextFromId(DESTINATION.controlId);
    if (typed.empty())
    {
        // Clearing uses setValue directly and re-enables the reread button that the reread command
        // had disabled.
        DESTINATION.setValue("");
        gf_enableButton(g_rereadButton, true);
        gf_setStatus("destination set to empty", true);
        return;
    }
    if (!lf_isCodeText(typed))
    {
        gf_setStatus(fmt::format("destination '{}' is not valid", typed), true);
        gf_showParameterText(DESTINATION);
        return;
    }
    // The code is upper-cased before it is compared with the stored value and looked up, so the
    // stored destination is always in capitals.
    const std::string code = lf_upper(typed);
    if (code == DESTINATION.value())
    {
        gf_setStatus(fmt::format("destination '{}' was already set ...", code), true);
        gf_showParameterText(DESTINATION);
        return;
    }
    // An unknown code is rejected here, so gf_requestDestination only ever receives a code
    // together with an airport that was found.
    const Airport* airport = gf_findAirport(IcaoCode{code});
    if (airport == nullptr)
    {
        gf_setStatus(fmt::format("destination '{}' is unknown ...", code), true);
        gf_showParameterText(DESTINATION);
        return;
    }
    gf_requestDestination(code, *airport);
}

// ---- the packages path -----------------------------------------------------------

// Windows writes these paths with backslashes; either separator ends a
// component.
bool lf_isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Strips trailing separators but always keeps at least one character, so "C:\MSFS\\" becomes
// "C:\MSFS" and a lone "\" stays "\".
std::string lf_withoutTrailingSeparators(std::string text)
{
    while (text.size() > 1 && lf_isSeparator(text.back()))
    {
        text.pop_back();
    }
    return text;
}

void lf_restartForNewPath()
{
    gf_setStatus(fmt::format("Community path found, {} will restart ...", g_programShortName), true);
    // A stop that is already pending keeps its own exit code and delay; only the status line
    // changes.
    if (!gf_stopRequested())
    {
        gf_requestStop(kExitNewSettings, kNewPathRestartDelay);
    }
}

// The path must exist and must either be the Community folder itself or a folder that contains it.
// On success the target is stored and a restart is requested. Every failure only sets a status and
// leaves the target unchanged.
void lf_installPathEntered(StringParameter& target, const std::string& text)
{
    gf_clearErrorStatus();
    if (text.empty())
    {
        // Empty text clears the target only when it holds something, and it never restarts.
        if (!target.value().empty())
        {
            gf_setParameter(target, "");
        }
        return;
    }
    const std::string path = lf_withoutTrailingSeparators(text);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(gf_utf8ToPath(path), error);
    // A not-found error is not reported here; it leaves a not_found status, which the exists()
    // test below turns into the "does not exist" message.
    if (error && error != std::errc::no_such_file_or_directory)
    {
        gf_setStatus(fmt::format("Cannot access install path '{}': {}", text, error.message()), true);
        return;
    }
    if (!std::filesystem::exists(status))
    {
        gf_setStatus(fmt::format("This install path does not exist: {}", text), true);
        return;
    }
    // Finds the last separator. For "C:\a\b", last becomes "b" and parent becomes "C:\a". With no
    // separator at all, last is the whole path and parent is empty.
    const auto cut = std::find_if(path.rbegin(), path.rend(), lf_isSeparator);
    const std::string last(cut.base(), path.end());
    const std::string parent(path.begin(), cut == path.rend() ? path.begin() : std::prev(cut.base()));
    const std::string community = g_communityPath.string();
    // When the typed path ends in the Community folder, its parent is stored, after checking that
    // the Community folder really lies under that parent.
    if (last == community)
    {
        if (parent.empty() || !gf_pathExists(gf_utf8ToPath(parent) / community))
        {
            gf_setStatus("This path does not contain a valid Community folder (unexpected).", true);
            return;
        }
        gf_setParameter(target, parent);
    }
    else
    {
        if (!gf_pathExists(gf_utf8ToPath(path) / community))
        {
            gf_setStatus("This path exists but is not a path to Community ...", true);
            return;
        }
        // In this branch the text is stored as typed, not the stripped path.
        gf_setParameter(target, text);
    }
    lf_restartForNewPath();
}

// ---- push buttons ----------------------------------------------------------------

bool lf_handleButtons(HWND /*window*/, WORD id)
{
    // After an unblock the block button becomes usable again whenever a followed callsign is
    // chosen.
    if (id == g_unblockButton.controlId)
    {
        if (BLOCK_CALLSIGN.value().empty())
        {
            gf_setStatus("Nothing to block or unblock...", false);
        }
        else
        {
            lf_unblockCallsign();
        }
        gf_enableButton(g_blockButton, !CALLSIGN_2_OBJECTID.value().empty());
        return true;
    }
    if (id == g_csOidButton.controlId)
    {
        // The block button stays disabled until lf_handleCombos re-enables it after a new followed
        // callsign is chosen.
        g_csOidRequested.store(1);
        gf_enableButton(g_blockButton, false);
        return true;
    }
    if (id == g_blockButton.controlId)
    {
        const std::string followed = CALLSIGN_2_OBJECTID.value();
        // The button is enabled only with a followed callsign; a command that
        // comes without one must not clear the blocked callsign.
        if (followed.empty())
        {
            gf_setStatus("Nothing to block or unblock...", false);
        }
        else
        {
            lf_blockCallsign(followed);
        }
        gf_enableButton(g_blockButton, false);
        return true;
    }
    if (id == g_rereadButton.controlId)
    {
        // Both the reread button and the destination edit are disabled. lf_destinationEntered
        // re-enables the button when an empty destination is entered.
        g_rereadRequested.store(1);
        gf_enableButton(g_rereadButton, false);
        gf_enableParameterControl(DESTINATION, false);
        return true;
    }
    if (id == g_flushStaticButton.controlId)
    {
        gf_setStatus("All static parked aircraft will be removed ...", false);
        g_flushStaticRequested.store(1);
        gf_enableButton(g_flushStaticButton, false);
        return true;
    }
    if (id == g_tbloButton.controlId)
    {
        // A failure returns false, so lf_HandleWMCOMMAND goes on to try the same id as a check box
        // and as a combo, then repaints.
        if (gf_openWithShell(g_tbloPath / g_tbloZipPath))
        {
            return true;
        }
        gf_messageBox("Could not open File Explorer at tblo.zip.", MB_ICONEXCLAMATION);
        return false;
    }
    if (id == g_nowButton.controlId)
    {
        // Without a park airport in force, the press is taken as handled and nothing happens.
        if (!gf_parkAirportInForce())
        {
            return true;
        }
        if (!INITIAL_LOAD_ONLY.current.load())
        {
            gf_scheduleParkingUpdate();
            g_staticRenewMinutes.store(kStaticRenewPeriodMinutes);
            gf_repaintRect(kOptionsAreaRect);
        }
        else
        {
            // With Initial Load Only set, no parking update is scheduled; lf_enableNowButton keeps
            // the button disabled in that state.
            gf_clearStatus();
        }
        return true;
    }
    // Returning false for an id that is not a button lets lf_HandleWMCOMMAND pass it on to the
    // check box handler.
    return false;
}

// ---- check boxes -------------------------------------------------------------------

// A status for one state of a box and a cleared status for the other.
void lf_statusWhen(bool show, std::string_view text, bool log = false)
{
    if (show)
    {
        gf_setStatus(text, log);
    }
    else
    {
        gf_clearStatus();
    }
}

void lf_scanRequested(BoolParameter& box, std::string_view later, std::string_view now)
{
    // When g_notYetConnected holds zero, the scan is only announced for the next start. Otherwise
    // the status is logged and a stop with exit code kExitNewSettings is requested.
    if (g_notYetConnected.load() == 0)
    {
        gf_setStatus(fmt::format("{} at the next start of {}", later, g_programShortName), false);
        return;
    }
    gf_setStatus(now, true);
    if (&box == &SCAN_LIVERIES)
    {
        // The tables are built again after the scan; clearing them here
        // would pull them from under the main loop.
        g_scannedLiveriesProcessed.store(0);
    }
    // As in lf_restartForNewPath, a stop that is already pending is left as it is.
    if (!gf_stopRequested())
    {
        gf_requestStop(kExitNewSettings, kScanRestartDelay);
    }
}

// Boxes are told apart by address. A box without a branch here has no effect beyond the storing
// and saving that lf_handleCheckboxes already did.
void lf_checkboxEffect(BoolParameter& box, bool on)
{
    if (&box == &LIG_AUTOMATIC)
    {
        lf_statusWhen(!on, "The liveries defined by your lfolder parameters will be scanned");
        // LIG_AUTOMATIC enables the package selector when checked, while SCAN_LIVERIES disables it
        // when checked, so the later of the two clicks decides its state.
        gf_enableParameterControl(AI_PACKAGE_SELECTOR, on);
    }
    else if (&box == &LIG_PRIORITIZE)
    {
        lf_statusWhen(
            on, "Liveries, for airl+model, in lower lfolders that are already available will be skipped");
    }
    else if (&box == &COLLISION_LIVE_PARKED_GND)
    {
        lf_statusWhen(!on,
                      "Be aware, live aircraft may collide with (run through) static parked on the ground");
    }
    else if (&box == &COLLISION_USER_GND)
    {
        lf_statusWhen(!on, "Be aware, user aircraft may collide with (run through) live aircraft and static "
                           "parked on the ground");
    }
    else if (&box == &COLLISION_USER_AIR)
    {
        lf_statusWhen(!on, "Be aware, user aircraft may collide with (run through) live aircraft in the air");
    }
    else if (&box == &INITIAL_LOAD_ONLY)
    {
        lf_statusWhen(on,
                      fmt::format("Initial Load Only: static parked aircraft are generated once, no renewal "
                                  "every {} minutes",
                                  kStaticRenewPeriodMinutes));
        // This branch reads INITIAL_LOAD_ONLY.current, which lf_handleCheckboxes has already
        // stored.
        lf_enableNowButton();
        gf_repaintRect(kOptionsAreaRect);
    }
    else if (&box == &RT_PARKTRAFFIC_ONLY)
    {
        gf_enableParkPctControls();
        g_parkingOptionChanged.store(1);
        gf_repaintRect(kCandidatesStripRect);
    }
    else if (&box == &ALWAYS_ON_TOP)
    {
        lf_statusWhen(on, fmt::format("{}'s window will remain visible", g_programShortName));
        // SWP_NOSIZE and SWP_NOMOVE make this call change only the z-order, not the size or
        // position of the window.
        SetWindowPos(g_hMainWnd.load(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE);
        gf_repaintRect(kOptionsAreaRect);
    }
    else if (&box == &GUID_CHANGES)
    {
        lf_statusWhen(
            !on, "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc!");
        gf_repaintRect(kOptionsAreaRect);
    }
    else if (&box == &SIM_TIME)
    {
        gf_applySimTimeSetting();
    }
    else if (&box == &AUTO_RANGE)
    {
        gf_enableParameterControl(AR_ABOVE_HEIGHT, on);
        gf_applyAutoRange();
    }
    else if (&box == &SCAN_LIVERIES)
    {
        gf_enableParameterControl(AI_PACKAGE_SELECTOR, !on);
        if (on)
        {
            lf_scanRequested(box, "Your liveries will be scanned", "Your liveries will be scanned");
        }
        else
        {
            // Unchecking clears only the status; a stop already requested by the tick stays
            // pending.
            gf_clearStatus();
        }
        gf_repaintRect(kOptionsAreaRect);
    }
    else if (&box == &SCAN_AIRPORTS)
    {
        if (on)
        {
            lf_scanRequested(box, "Your airports will be scanned", "Your airports will be scanned");
        }
        else
        {
            gf_clearStatus();
        }
        gf_repaintRect(kOptionsAreaRect);
    }
    else if (&box == &NAV_LIGHTS_WHILE_PARKED)
    {
        g_navLightsChanged.store(1);
    }
    else if (&box == &OBJECTID_LIST)
    {
        lf_statusWhen(
            on, fmt::format("Every minute info about all active live aircraft is written to the file {}",
                            g_objectIdListTxtPath.string()));
    }
    else if (&box == &AIRBORNE_ONLY)
    {
        lf_statusWhen(on, fmt::format("Be aware, airborne live traffic only!  (greater than {:.0f} ft above "
                                      "ground ...)",
                                      kAirborneOnlyHeightFt));
        gf_repaintRect(kOptionsAreaRect);
    }
    else if (&box == &PARK_SOFT || &box == &WEEK)
    {
        g_parkingOptionChanged.store(1);
    }
}

bool lf_handleCheckboxes(HWND window, WORD id)
{
    // The check box is found by its control id among g_boolParameters; an unknown id returns false
    // so that the combo handler can try it.
    const auto it =
        std::ranges::find_if(g_boolParameters, [id](const BoolParameter* p) { return p->controlId == id; });
    if (it == g_boolParameters.end())
    {
        return false;
    }
    BoolParameter& box = **it;
    // The new state is the opposite of the box's current check state, and the box is set to match
    // it.
    const bool on = IsDlgButtonChecked(window, id) != BST_CHECKED;
    CheckDlgButton(window, id, static_cast<UINT>(on ? BST_CHECKED : BST_UNCHECKED));
    // The value is stored before it is saved and before lf_checkboxEffect runs, because some
    // effects read current, for example lf_enableNowButton.
    box.current.store(on);
    gf_saveBoolSetting(box);
    lf_checkboxEffect(box, on);
    return true;
}

// ---- combo boxes ---------------------------------------------------------------------

// The allowed value at the chosen index, within the setting's range.
std::int32_t lf_listValue(const IntListParameter& parameter, std::size_t index)
{
    // An index past the end falls back to the last entry, and the value is then clamped. With
    // values {1, 2, 5} and index 7, the result is clamp(5).
    const std::size_t at = std::min(index, parameter.values.size() - 1);
    return parameter.clamp(parameter.values.at(at));
}

void lf_storeListValue(IntListParameter& parameter, std::size_t index)
{
    parameter.current.store(lf_listValue(parameter, index));
    gf_saveParameter(parameter);
}

void lf_textChoice(EditParameter& parameter, const std::string& text, std::size_t index)
{
    // Choosing the entry that is already set does nothing, not even a status message.
    if (text == parameter.value())
    {
        return;
    }
    gf_setParameter(parameter, text);
    if (&parameter == &SIM_CHOICE)
    {
        // Only SIM_CHOICE switches the simulator at once; the package selector only warns that a
        // scan is needed.
        SendMessageW(SIM_CHOICE.hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        gf_switchSimVersion();
    }
    else
    {
        gf_setStatus("If you want to make this choice effective, you must start a Scan for liveries", true);
    }
}

void lf_fitHoursChosen(std::size_t index)
{
    // The chosen entry is stored into MAX_FIT_FL.current before the half-hour check, but only
    // MAX_FIT is saved.
    const float hours = MAX_FIT_FL.values.at(std::min(index, MAX_FIT_FL.values.size() - 1));
    MAX_FIT_FL.current.store(hours);
    const double twice = std::round(2.0 * static_cast<double>(hours));
    // A whole number of half hours has an exact double. Any other value throws, and
    // lf_HandleWMCOMMAND catches the exception and logs it, with MAX_FIT left unchanged.
    if (twice != 2.0 * static_cast<double>(hours))
    {
        throw std::runtime_error(
            fmt::format("MAX_FIT_FL: {} hours are no whole number of half hours", hours));
    }
    // The result is twice the hours minus one: 1.5 hours gives twice = 3, so MAX_FIT is clamp(2),
    // and 0.5 hours gives clamp(0).
    MAX_FIT.current.store(MAX_FIT.clamp(static_cast<std::int32_t>(twice) - 1));
    gf_saveParameter(MAX_FIT);
    g_parkingOptionChanged.store(1);
}

bool lf_handleCombos(HWND window, WPARAM wParam)
{
    // lf_comboSelection returns a value only for a selection change of its own id, so at most one
    // branch below acts on a given wParam.
    for (EditParameter* parameter :
         {static_cast<EditParameter*>(&SIM_CHOICE), static_cast<EditParameter*>(&AI_PACKAGE_SELECTOR)})
    {
        if (const auto chosen = lf_comboSelection(window, parameter->controlId, wParam))
        {
            lf_textChoice(*parameter, chosen->second, chosen->first);
            return true;
        }
    }
    if (const auto chosen = lf_comboSelection(window, CALLSIGN_2_OBJECTID.controlId, wParam))
    {
        if (chosen->second != CALLSIGN_2_OBJECTID.value())
        {
            CALLSIGN_2_OBJECTID.setValue(chosen->second);
            // A new followed callsign clears the shown follow text and raises g_followChanged for
            // the main loop. Blocking is then offered only while the unblock button is disabled.
            g_followText.store("");
            gf_repaintRect(kOptionsAreaRect);
            g_followChanged.store(1);
            gf_enableButton(g_blockButton, !gf_buttonEnabled(g_unblockButton));
        }
        return true;
    }
    if (const auto chosen = lf_comboSelection(window, MAX_FIT_FL.controlId, wParam))
    {
        lf_fitHoursChosen(chosen->first);
        return true;
    }
    for (IntListParameter* parameter :
         {&MATCHING_DEPTH, &MAX_PARK_SEL, &parking_percentage, &AIRP_RANGE, &AR_ABOVE_HEIGHT, &AIRP_HEIGHT,
          &RANGE, &MAX_LIVE_SEL, &TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
    {
        const auto chosen = lf_comboSelection(window, parameter->controlId, wParam);
        if (!chosen)
        {
            continue;
        }
        // The three time-shift parts are stored but not saved, and together they give a shift in
        // minutes. For example, 1 day, 2 hours and 30 minutes give (24 + 2) * 60 + 30 = 1590.
        if (parameter == &TIME_SHIFT_DAYS || parameter == &TIME_SHIFT_HOURS || parameter == &TIME_SHIFT_MINS)
        {
            parameter->current.store(lf_listValue(*parameter, chosen->first));
            gf_timeShift((TIME_SHIFT_DAYS.current.load() * 24 + TIME_SHIFT_HOURS.current.load()) * 60 +
                             TIME_SHIFT_MINS.current.load(),
                         false);
            return true;
        }
        const std::int32_t before = parameter->current.load();
        lf_storeListValue(*parameter, chosen->first);
        // The no-match list is requested only when the depth grows; a smaller depth only saves the
        // new value.
        if (parameter == &MATCHING_DEPTH && parameter->current.load() > before)
        {
            g_noMatchListRequested.store(1);
        }
        else if (parameter == &RANGE)
        {
            gf_setRange(RANGE.current.load());
        }
        else if (parameter == &MAX_LIVE_SEL)
        {
            g_maxLiveChanged.store(1);
        }
        else if (parameter == &MAX_PARK_SEL || parameter == &parking_percentage)
        {
            g_parkingOptionChanged.store(1);
        }
        return true;
    }
    return false;
}

} // namespace

std::optional<std::pair<std::size_t, std::string>> lf_comboSelection(HWND window, std::uint16_t id,
                                                                     WPARAM wParam)
{
    // The low word of wParam is the control id and the high word is the notification code. Only
    // CBN_SELCHANGE for this id counts.
    if (LOWORD(wParam) != id || HIWORD(wParam) != CBN_SELCHANGE)
    {
        return std::nullopt;
    }
    HWND combo = GetDlgItem(window, id);
    if (combo == nullptr)
    {
        return std::nullopt;
    }
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
    {
        return std::nullopt;
    }
    // Entries such as service callsigns have no length bound: size first.
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length < 0)
    {
        return std::nullopt;
    }
    // The buffer gets one extra element for the terminating null that CB_GETLBTEXT writes, and it
    // is cut back to the reported length afterwards.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    if (SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(text.data())) == CB_ERR)
    {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length));
    try
    {
        // The result pairs the list index with the entry's text in UTF-8. A conversion failure is
        // logged and returns nullopt, so the selection is ignored.
        return std::pair{static_cast<std::size_t>(index), gf_wideToUtf8(text)};
    }
    catch (const std::exception& e)
    {
        gf_logWarning(
            fmt::format("{}: UTF-16 UTF-8 failed for id {}: {}", "lf_comboSelection", id, e.what()));
        return std::nullopt;
    }
}

// Returns empty text for a missing control, an empty edit or a failed UTF-16 to UTF-8 conversion.
// Callers treat empty text as a request to clear.
std::string lf_getTextFromId(std::uint16_t id)
{
    HWND control = GetDlgItem(g_hMainWnd.load(), id);
    if (control == nullptr)
    {
        gf_log(fmt::format("GetDlgItem failed for ID {}", id));
        return {};
    }
    const int length = GetWindowTextLengthW(control);
    if (length <= 0)
    {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    // The buffer is trimmed to the count actually copied, which may be less than the earlier
    // length and is never below zero.
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    try
    {
        return gf_wideToUtf8(text);
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{}: UTF-16 UTF-8 failed for id {}: {}", "lf_getTextFromId", id, e.what()));
        return {};
    }
}

LRESULT lf_editSubclassProc(EditParameter& parameter, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Enter arrives as WM_CHAR with carriage return (13). It is handled only for the three edits
    // below; each returns 0 so the character never reaches the edit.
    if (message == WM_CHAR && wParam == 13)
    {
        if (&parameter == &BLOCK_CALLSIGN)
        {
            gf_clearStatus();
            lf_blockCallsignEntered();
            return 0;
        }
        if (&parameter == &DESTINATION)
        {
            gf_clearStatus();
            lf_destinationEntered();
            return 0;
        }
        if (&parameter == &ALL_INSTALL_PATH)
        {
            gf_clearStatus();
            // The first entry of SIM_CHOICE selects MSFS_INSTALL_PATH; any other entry selects
            // MSFS_2024_INSTALL_PATH.
            StringParameter& target =
                SIM_CHOICE.value() == SIM_CHOICE.choices.front() ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH;
            lf_installPathEntered(target, lf_getTextFromId(ALL_INSTALL_PATH.controlId));
            return 0;
        }
    }
    // Every other message goes to the edit's previous window procedure, or to DefWindowProcW when
    // none was saved.
    if (parameter.prevWndProc != nullptr)
    {
        return CallWindowProcW(parameter.prevWndProc, window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool lf_HandleWMCOMMAND(HWND window, WPARAM wParam)
{
    try
    {
        const WORD id = LOWORD(wParam);
        // Buttons are tried first, then check boxes, then combos; the first handler that returns
        // true ends the search.
        if (lf_handleButtons(window, id) || lf_handleCheckboxes(window, id) ||
            lf_handleCombos(window, wParam))
        {
            // A handled command returns at once, without repainting.
            return true;
        }
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{} exception {}", "lf_HandleWMCOMMAND", e.what()));
    }
    catch (...)
    {
        gf_setErrorStatus("Unknown exception");
    }
    // This point is reached for an unhandled id, for a failed handler and after any exception, and
    // the options area is repainted in each case.
    gf_repaintRect(kOptionsAreaRect);
    return false;
}

} // namespace ovr

/*
 * Fills the settings' combo boxes with their allowed values or choices, selects the entry that
 * matches the current value, enables controls and creates the disabled push buttons. Each fill
 * empties the box first and then adds the entries in the same order as the source vector, so an
 * entry's position in the vector is its combo index. Fills skip any control that does not exist
 * yet. Text that fails to convert is logged and not added.
 */
#include "gui/setting_controls.h"

#include "core/log.h"
#include "core/parameters.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "gui/setting_control_windows.h"
#include "gui/window_scale.h"
#include "gui/window_work.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace ovr
{

namespace
{

void lf_addEntry(HWND combo, const std::string& text)
{
    try
    {
        const std::wstring wide = gf_utf8ToWide(text);
        // The converted string only has to live until SendMessageW returns, because the combo box
        // keeps its own copy.
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("utf8_to_wide failed for '{}': {}", text, e.what()));
    }
}

// Selects the first entry that begins with the text, ignoring case.
void lf_selectText(HWND combo, const std::string& text)
{
    try
    {
        const std::wstring wide = gf_utf8ToWide(text);
        // A wParam of -1 searches the whole list from its start. When nothing matches, the
        // selection stays as it was.
        SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str()));
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("utf8_to_wide failed for '{}': {}", text, e.what()));
    }
}

void lf_fillTextCombo(const EditParameter& parameter, const std::vector<std::string>& entries)
{
    if (!IsWindow(parameter.hwnd))
    {
        return;
    }
    // Emptied first so that a repeated fill does not add the entries twice.
    SendMessageW(parameter.hwnd, CB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries)
    {
        lf_addEntry(parameter.hwnd, entry);
    }
    // The entry the setting names, not the first that begins with it: "AIG"
    // must not show as "AIG, FSLTL, JF, MTL".
    const std::string value = parameter.value();
    if (const auto exact = std::find(entries.begin(), entries.end(), value); exact != entries.end())
    {
        // The difference of the two iterators is the combo index. For entries {"AIG", "AIG,
        // FSLTL"} and value "AIG", the index is 0.
        SendMessageW(parameter.hwnd, CB_SETCURSEL, static_cast<WPARAM>(exact - entries.begin()), 0);
        return;
    }
    // Falls back to a prefix match. Since the box was just emptied, nothing is selected when no
    // entry matches.
    lf_selectText(parameter.hwnd, value);
}

} // namespace

void lf_enableSettingControl(const WindowControl& control)
{
    // Enabled at once on the calling thread, without going through gf_windowWork as the hooks do.
    EnableWindow(control.hwnd, TRUE);
}

void lf_fillListCombo(const IntListParameter& parameter)
{
    if (!IsWindow(parameter.hwnd))
    {
        return;
    }
    SendMessageW(parameter.hwnd, CB_RESETCONTENT, 0, 0);
    for (const std::int32_t value : parameter.values)
    {
        lf_addEntry(parameter.hwnd, std::to_string(value));
    }
    // The value is compared with gf_shownValue, not with current. For values {0, 25, 50} and a
    // shown value of 25, entry 1 is selected.
    const auto shown = std::ranges::find(parameter.values, gf_shownValue(parameter));
    if (shown != parameter.values.end())
    {
        SendMessageW(parameter.hwnd, CB_SETCURSEL, static_cast<WPARAM>(shown - parameter.values.begin()), 0);
    }
}

void gf_fillFloatCombo(const FloatListParameter& parameter)
{
    if (!IsWindow(parameter.hwnd))
    {
        return;
    }
    SendMessageW(parameter.hwnd, CB_RESETCONTENT, 0, 0);
    for (const float value : parameter.values)
    {
        // Each value is written with one decimal. Unlike the other fills, no entry is selected
        // here.
        lf_addEntry(parameter.hwnd, gf_formatOneDecimal(value));
    }
}

void lf_fillChoiceCombo(const ChoiceParameter& parameter)
{
    lf_fillTextCombo(parameter, parameter.choices);
}

void lf_fillGlobalChoiceCombo()
{
    // The choices change on the main loop: the work takes a copy.
    gf_windowWork([choices = *CALLSIGN_2_OBJECTID.choices]
                  { lf_fillTextCombo(CALLSIGN_2_OBJECTID, choices); });
}

namespace detail
{

void createDisabledButton(std::string_view caption, WindowControl& control, HWND parent,
                          const CREATESTRUCTW& creation, int x, int width)
{
    const std::wstring text = gf_utf8ToWide(caption);
    // The id is passed as hMenu, so the button's WM_COMMAND notifications carry controlId and
    // GetDlgItem finds it by that id.
    control.hwnd = CreateWindowExW(
        0, L"button", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, gf_scaled(x),
        gf_scaled(control.row), gf_scaled(width), gf_scaled(20), parent,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(control.controlId)), creation.hInstance, nullptr);
    EnableWindow(control.hwnd, FALSE);
}

} // namespace detail

} // namespace ovr

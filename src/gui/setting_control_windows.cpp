/*
 * Creates the check boxes and subclassed edit boxes of the settings, and writes a setting's
 * current number, text or check state into its control. Text is shown by looking the control up by
 * its id in the main window, converting the UTF-8 text to UTF-16 and repainting the options area.
 * gf_installSettingControlHooks gives the settings code callbacks that pass each display or enable
 * call to gf_windowWork instead of touching the window directly. Those callbacks capture the
 * parameter by reference, so the parameter must still exist when the work runs.
 */
#include "gui/setting_control_windows.h"

#include <cstdint>
#include <exception>
#include <string>

#include <fmt/format.h>

#include "core/log.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/text_convert.h"
#include "gui/app_window.h"
#include "gui/window_scale.h"
#include "gui/window_work.h"

namespace ovr
{

namespace
{

HMENU lf_childId(const WindowControl& control)
{
    // For a child window, CreateWindowExW takes the hMenu argument as the child's identifier.
    // Passing controlId here is what lets GetDlgItem and CheckDlgButton find the control by that
    // id later. The id is widened through uintptr_t to pointer size first.
    return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(control.controlId));
}

void lf_showText(std::uint16_t controlId, const std::string& text)
{
    // Converted before the control is looked up, so a failed conversion leaves the old text in
    // place and nothing is repainted.
    std::wstring wide;
    try
    {
        wide = gf_utf8ToWide(text);
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("utf8_to_wide failed for '{}': {}", text, e.what()));
        return;
    }
    // The control is found through the main window and the id, not through a stored handle, so a
    // control created under another parent is not found.
    HWND control = GetDlgItem(g_hMainWnd.load(), controlId);
    if (control == nullptr)
    {
        gf_log(fmt::format("GetDlgItem failed for ID {}", controlId));
        return;
    }
    SetWindowTextW(control, wide.c_str());
    // The whole options area is repainted, not only this control.
    gf_repaintRect(kOptionsAreaRect);
}

void lf_showCheck(const BoolParameter& parameter)
{
    // A handle that is null or already destroyed is skipped, so a hook that fires before creation
    // does nothing.
    if (IsWindow(parameter.hwnd))
    {
        SendMessageW(parameter.hwnd, BM_SETCHECK, parameter.current.load() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// A control that was never created (null) is left alone.
void lf_enableSettingWindow(const WindowControl& control, bool enable)
{
    if (control.hwnd != nullptr)
    {
        EnableWindow(control.hwnd, enable ? TRUE : FALSE);
    }
}

// Buttons made by the window itself; one that was never made is skipped.
void lf_enableControlById(std::uint16_t controlId, bool enable)
{
    HWND control = GetDlgItem(g_hMainWnd.load(), controlId);
    if (control != nullptr)
    {
        EnableWindow(control, enable ? TRUE : FALSE);
    }
}

void lf_selectEntry(const WindowControl& control, std::size_t index)
{
    if (IsWindow(control.hwnd))
    {
        // The index is sent unchecked. A combo box clears its selection when the index is past its
        // last entry.
        SendMessageW(control.hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

} // namespace

void lf_createSettingCheckbox(BoolParameter& parameter, HWND parent, const CREATESTRUCTW& creation, int x)
{
    parameter.hwnd = CreateWindowExW(0, L"button", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX,
                                     gf_scaled(x), gf_scaled(parameter.row + 2), gf_scaled(12), gf_scaled(12),
                                     parent, lf_childId(parameter), creation.hInstance, nullptr);
    // CheckDlgButton reaches the new box through the parent and the id set by lf_childId. It shows
    // the value as it is at creation.
    CheckDlgButton(parent, parameter.controlId,
                   static_cast<UINT>(parameter.current.load() ? BST_CHECKED : BST_UNCHECKED));
    EnableWindow(parameter.hwnd, TRUE);
}

void lf_createSettingEdit(EditParameter& parameter, HWND parent, const CREATESTRUCTW& creation, int x,
                          int width, WNDPROC procedure)
{
    parameter.hwnd = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP,
                                     gf_scaled(x), gf_scaled(parameter.row), gf_scaled(width), gf_scaled(16),
                                     parent, lf_childId(parameter), creation.hInstance, nullptr);
    // SetWindowLongPtrW returns the procedure it replaces. That returned value is the one stored,
    // so it must be taken from this call.
    parameter.prevWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parameter.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    EnableWindow(parameter.hwnd, FALSE);
}

std::int32_t gf_shownValue(const IntListParameter& parameter)
{
    // The special case depends on the object's address. Only the global parking_percentage object
    // gets it; a copy of that object shows its own current value.
    return &parameter == &parking_percentage ? gf_parkingPercentInForce() : parameter.current.load();
}

void gf_showCtrlValue(const IntListParameter& parameter)
{
    // The number is shown in decimal, so 25 becomes "25".
    lf_showText(parameter.controlId, std::to_string(gf_shownValue(parameter)));
}

void gf_showCtrlText(const EditParameter& parameter)
{
    lf_showText(parameter.controlId, parameter.value());
}

void gf_installSettingControlHooks()
{
    // The settings are global objects: the queued work may name them.
    gf_setParameterControlHooks({
        .showCheck = [](const BoolParameter& p) { gf_windowWork([&p] { lf_showCheck(p); }); },
        .showValue = [](const IntListParameter& p) { gf_windowWork([&p] { gf_showCtrlValue(p); }); },
        .showText = [](const EditParameter& p) { gf_windowWork([&p] { gf_showCtrlText(p); }); },
        .enable = [](const WindowControl& c, bool enable)
        { gf_windowWork([&c, enable] { lf_enableSettingWindow(c, enable); }); },
        .select = [](const WindowControl& c, std::size_t index)
        { gf_windowWork([&c, index] { lf_selectEntry(c, index); }); },
    });
    // Here only the id and the flag are captured by value, so this work depends on no object's
    // lifetime.
    gf_setControlEnableHook(
        [](std::uint16_t controlId, bool enable)
        { gf_windowWork([controlId, enable] { lf_enableControlById(controlId, enable); }); });
}

} // namespace ovr

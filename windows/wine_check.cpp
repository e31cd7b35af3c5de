// vora-wine-check: what scripts/windows-run asks of the running program from
// inside wine, through the same calls a user's desktop makes.
//   wait SECONDS        until the main window exists (exit 0) or not (1)
//   shot FILE.png       the main window's picture as a PNG file; prints its
//                       size and the number of colours in it
//   close SECONDS       posts WM_CLOSE to the main window and waits for the
//                       program to end; prints the milliseconds it took and
//                       its exit code; 0 only when it ended in time
//   texts               lists every control and painted label whose text is
//                       wider than its room, at the display's scaling, and
//                       asks the program how many of the texts it painted
//                       (panels, labels, the status bar) it had to cut; 0
//                       only when there is none
//   flicker SECONDS     invalidates the whole window again and again, as the
//                       program's threads do, and pictures it meanwhile;
//                       counts the pictures in which a control is not there
//                       (only the options panel's colour where it stands); 0
//                       only when there is none
//   box SECONDS         waits for a message box of the program (caption
//                       "Vora") and prints its text; 0 when one came
//   window TEXT SECONDS waits for a top-level window whose title holds TEXT
//                       (another program's, such as File Explorer's) and
//                       closes it; 0 when one came
//   release FILE.exe    checks the release details of the program file: the
//                       version resource with company and copyright, the
//                       manifest (its version the file's, asInvoker) and the
//                       icon's sizes
//   endsession SECONDS  ends the user's session as Windows does at a log-off:
//                       sends WM_QUERYENDSESSION and WM_ENDSESSION to the main
//                       window, then ends the process at once, as Windows may
//                       once WM_ENDSESSION is answered; prints the
//                       milliseconds the answer took; 0 only when the program
//                       agreed and answered within SECONDS
#include <windows.h>
#include <winver.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <zlib.h>

#include "gui/option_labels.h"

namespace
{

// The window class and title are the program's short name (resource 101).
HWND lf_mainWindow()
{
    return FindWindowW(L"Vora", L"Vora");
}

int lf_wait(DWORD seconds)
{
    const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    while (GetTickCount64() < end)
    {
        if (lf_mainWindow() != nullptr)
            return 0;
        Sleep(100);
    }
    std::fprintf(stderr, "no Vora window after %lu s\n", static_cast<unsigned long>(seconds));
    return 1;
}

// A PNG chunk: length, type, data and the CRC of type and data.
void lf_putChunk(std::vector<unsigned char>& png, const char (&type)[5], const std::vector<unsigned char>& data)
{
    const auto putWord = [&png](std::uint32_t word)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<unsigned char>(word >> shift));
    };
    putWord(static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt));
    putWord(static_cast<std::uint32_t>(crc));
}

// The client area's pixels, rows top-down, 3 bytes (blue, green, red) each,
// rows padded to 4 bytes; empty when the window cannot be read.
struct Picture
{
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
    std::vector<BYTE> pixels;

    // 0x00RRGGBB
    std::uint32_t at(int x, int y) const
    {
        const BYTE* p =
            pixels.data() + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) * 3;
        return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
};

Picture lf_picture(HWND window)
{
    Picture picture;
    RECT rect{};
    if (window == nullptr || !GetClientRect(window, &rect) || rect.right <= rect.left ||
        rect.bottom <= rect.top)
        return picture;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const HDC windowDc = GetDC(window);
    const HDC memoryDc = CreateCompatibleDC(windowDc);
    const HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    const HGDIOBJ old = SelectObject(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = -height; // rows top-down
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    picture.rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    picture.pixels.resize(picture.rowBytes * static_cast<std::size_t>(height));
    const int rows = GetDIBits(memoryDc, bitmap, 0, static_cast<UINT>(height), picture.pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    if (rows != height)
        return Picture{};
    picture.width = width;
    picture.height = height;
    return picture;
}

// The window's client area as an RGB PNG; prints its size and how many
// colours it holds, so that a blank picture can be told from a drawn window.
int lf_shot(const wchar_t* file)
{
    const Picture picture = lf_picture(lf_mainWindow());
    if (picture.pixels.empty())
    {
        std::fprintf(stderr, "no Vora window to take a picture of, or its pixels could not be read\n");
        return 1;
    }
    const int width = picture.width;
    const int height = picture.height;
    const std::size_t rowBytes = picture.rowBytes;
    const std::vector<BYTE>& pixels = picture.pixels;

    // Each row: filter byte 0 (none), then red, green, blue per pixel.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 3 + 1));
    std::unordered_set<std::uint32_t> colours;
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
    {
        raw.push_back(0);
        const BYTE* bgr = pixels.data() + y * rowBytes;
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x, bgr += 3)
        {
            raw.insert(raw.end(), {bgr[2], bgr[1], bgr[0]});
            colours.insert(static_cast<std::uint32_t>(bgr[2]) << 16 | static_cast<std::uint32_t>(bgr[1]) << 8 | bgr[0]);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return 1;
    packed.resize(packedSize);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    for (const auto value : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<unsigned char>(value >> shift));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter choice, not interlaced
    lf_putChunk(png, "IHDR", header);
    lf_putChunk(png, "IDAT", packed);
    lf_putChunk(png, "IEND", {});

    FILE* out = _wfopen(file, L"wb");
    if (out == nullptr)
        return 1;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    if (std::fclose(out) != 0 || !written)
        return 1;
    std::printf("%dx%d pixels, %zu colours\n", width, height, colours.size());
    return 0;
}

int lf_close(DWORD seconds)
{
    const HWND window = lf_mainWindow();
    DWORD processId = 0;
    if (window == nullptr || GetWindowThreadProcessId(window, &processId) == 0)
    {
        std::fprintf(stderr, "no Vora window to close\n");
        return 1;
    }
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return 1;
    const ULONGLONG start = GetTickCount64();
    PostMessageW(window, WM_CLOSE, 0, 0);
    const DWORD waited = WaitForSingleObject(process, seconds * 1000);
    const ULONGLONG took = GetTickCount64() - start;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (waited != WAIT_OBJECT_0)
    {
        std::printf("still running %llu ms after WM_CLOSE\n", took);
        return 1;
    }
    std::printf("closed %llu ms after WM_CLOSE, exit code %ld\n", took, static_cast<long>(code));
    return 0;
}

int lf_endSession(DWORD seconds)
{
    const HWND window = lf_mainWindow();
    DWORD processId = 0;
    if (window == nullptr || GetWindowThreadProcessId(window, &processId) == 0)
    {
        std::fprintf(stderr, "no Vora window to end the session of\n");
        return 1;
    }
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    if (process == nullptr)
        return 1;
    const UINT timeoutMs = seconds * 1000;
    const LPARAM logOff = static_cast<LPARAM>(ENDSESSION_LOGOFF);
    DWORD_PTR agreed = FALSE;
    const ULONGLONG start = GetTickCount64();
    const bool asked = SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, logOff, SMTO_NORMAL, timeoutMs, &agreed) != 0;
    DWORD_PTR ignored = 0;
    const bool answered =
        asked && SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, logOff, SMTO_NORMAL, timeoutMs, &ignored) != 0;
    const ULONGLONG took = GetTickCount64() - start;
    // What the program did not finish by now, Windows would not let it.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
    if (!asked || agreed == FALSE)
    {
        std::printf("WM_QUERYENDSESSION %s\n", asked ? "refused" : "not answered in time");
        return 1;
    }
    if (!answered || took > timeoutMs)
    {
        std::printf("WM_ENDSESSION not answered within %lu s\n", static_cast<unsigned long>(seconds));
        return 1;
    }
    std::printf("session ended: WM_ENDSESSION answered %llu ms after WM_QUERYENDSESSION\n", took);
    return 0;
}

// The width of a text in a font, as the window draws it.
LONG lf_textWidth(HDC dc, HFONT font, const std::wstring& text)
{
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

std::wstring lf_widen(std::string_view ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::string lf_narrow(const std::wstring& text)
{
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), needed, nullptr,
                        nullptr);
    return out;
}

struct TextCheck
{
    HDC dc = nullptr;
    HFONT messageFont = nullptr; // the font the program gives its controls
    int dpi = 96;
    int checked = 0;

    // A length of the 96-dpi grid at the display's DPI.
    LONG scaled(LONG gridPixels) const { return gridPixels * dpi / 96; }
    int cut = 0;

    void measure(const std::string& what, const std::wstring& text, HFONT font, LONG room)
    {
        if (text.empty())
            return;
        ++checked;
        const LONG width = lf_textWidth(dc, font, text);
        if (width > room)
        {
            ++cut;
            std::printf("CUT %s \"%s\": %ld px in %ld px\n", what.c_str(), lf_narrow(text).c_str(),
                        static_cast<long>(width), static_cast<long>(room));
        }
    }
};

BOOL CALLBACK lf_checkControl(HWND control, LPARAM context)
{
    auto& check = *reinterpret_cast<TextCheck*>(context);
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    const int id = GetDlgCtrlID(control);
    RECT client{};
    GetClientRect(control, &client);
    const HFONT font = check.messageFont;
    const auto what = [&](const char* kind) { return std::string(kind) + " " + std::to_string(id); };
    if (_wcsicmp(className, L"ComboBox") == 0)
    {
        // The text stands between the border and the drop-down button (what
        // GetComboBoxInfo would say, which does not reach another process).
        const LONG room = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL) - check.scaled(6);
        const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
        {
            const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            if (length <= 0)
                continue;
            std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(length));
            check.measure(what("combo box"), item, font, room);
        }
    }
    else if (_wcsicmp(className, L"Button") == 0)
    {
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        if ((style & BS_TYPEMASK) == BS_CHECKBOX)
            return TRUE; // no caption: its label is painted
        wchar_t caption[256] = {};
        GetWindowTextW(control, caption, 256);
        // The caption sits inside the button's edge and focus rectangle.
        check.measure(what("button"), caption, font, client.right - client.left - check.scaled(6));
    }
    else if (_wcsicmp(className, L"Edit") == 0)
    {
        wchar_t text[1024] = {};
        GetWindowTextW(control, text, 1024);
        RECT format{};
        SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        check.measure(what("edit"), text, font, format.right - format.left);
    }
    return TRUE;
}

int lf_texts()
{
    const HWND window = lf_mainWindow();
    if (window == nullptr)
    {
        std::fprintf(stderr, "no Vora window to check\n");
        return 1;
    }
    // The program gives every control the system's message font at the
    // display's DPI, and paints its labels in it at the grid's 96 dpi, in the
    // grid's pixels scaled to the display's (gui/main_window.cpp,
    // gui/window_scale.h; the Linux tests check that each control has it).
    // The fonts are made here the same way: a font handle of another process
    // cannot be asked for (under wine WM_GETFONT answers 0 across processes).
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return 1;
    LOGFONTW font = metrics.lfMessageFont;
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    TextCheck check;
    check.dpi = dpi;
    check.messageFont = CreateFontIndirectW(&font);
    font.lfHeight = static_cast<LONG>(static_cast<long long>(font.lfHeight) * 96 / dpi);
    const HFONT gridFont = CreateFontIndirectW(&font);
    check.dc = GetDC(window);
    std::printf("display %d dpi, message font \"%s\" %ld px high, the labels' %ld px at 96 dpi\n", dpi,
                lf_narrow(font.lfFaceName).c_str(), static_cast<long>(metrics.lfMessageFont.lfHeight),
                static_cast<long>(font.lfHeight));

    EnumChildWindows(window, lf_checkControl, reinterpret_cast<LPARAM>(&check));
    const int controls = check.checked;
    // The painted labels, in the grid's pixels.
    for (const ovr::OptionLabel& label : ovr::kOptionLabels)
        check.measure("label at " + std::to_string(label.x) + "," + std::to_string(label.y),
                      lf_widen(label.text), gridFont, label.right - label.x);
    ReleaseDC(window, check.dc);
    DeleteObject(check.messageFont);
    DeleteObject(gridFont);
    std::printf("%d control texts and %d labels checked, %d cut\n", controls, check.checked - controls,
                check.cut);
    // What the program paints from what it knows only itself (the panels'
    // figures, the status text): painted afresh now, then counted by it.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Sleep(500);
    DWORD_PTR paintedCut = 0;
    constexpr UINT kPaintedTextsCutMessage = WM_APP + 0x62; // gui/app_window.h
    if (SendMessageTimeoutW(window, kPaintedTextsCutMessage, 0, 0, SMTO_NORMAL, 5000, &paintedCut) == 0)
    {
        std::printf("the program did not say how many painted texts it cut\n");
        return 1;
    }
    std::printf("%lu painted texts cut by the program (each named in its Log.txt)\n",
                static_cast<unsigned long>(paintedCut));
    return check.cut == 0 && controls > 0 && paintedCut == 0 ? 0 : 1;
}

// A control's place in the main window's client area, and its kind.
struct ControlPlace
{
    int id;
    RECT rect;
};

BOOL CALLBACK lf_collectControl(HWND control, LPARAM context)
{
    auto& places = *reinterpret_cast<std::vector<ControlPlace>*>(context);
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    // An edit's own background is the options panel's colour: it cannot be
    // told from the panel.
    if (!IsWindowVisible(control) || _wcsicmp(className, L"Edit") == 0)
        return TRUE;
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    places.push_back({GetDlgCtrlID(control), rect});
    return TRUE;
}

// Whether the control is missing from the picture: inside its border there
// is nothing but the options panel's colour.
bool lf_vanished(const Picture& picture, const RECT& rect)
{
    constexpr std::uint32_t kPanel = 0x99CCFF; // RGB(153, 204, 255)
    const int inset = 3;
    for (int y = std::max<int>(rect.top + inset, 0); y < std::min<int>(rect.bottom - inset, picture.height);
         ++y)
        for (int x = std::max<int>(rect.left + inset, 0);
             x < std::min<int>(rect.right - inset, picture.width); ++x)
            if (picture.at(x, y) != kPanel)
                return false;
    return true;
}

int lf_flicker(DWORD seconds)
{
    const HWND window = lf_mainWindow();
    std::vector<ControlPlace> controls;
    if (window == nullptr)
    {
        std::fprintf(stderr, "no Vora window to watch\n");
        return 1;
    }
    EnumChildWindows(window, lf_collectControl, reinterpret_cast<LPARAM>(&controls));
    RECT client{};
    GetClientRect(window, &client);
    int pictures = 0;
    int missing = 0;
    int firstMissing = 0;
    const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    while (GetTickCount64() < end)
    {
        // As the program's threads ask for repaints: the whole window, erasing.
        InvalidateRect(window, nullptr, TRUE);
        for (int i = 0; i < 4; ++i)
        {
            const Picture picture = lf_picture(window);
            if (picture.pixels.empty())
                continue;
            ++pictures;
            for (const ControlPlace& control : controls)
            {
                if (lf_vanished(picture, control.rect))
                {
                    if (missing++ == 0)
                        firstMissing = control.id;
                    break;
                }
            }
            Sleep(1);
        }
        Sleep(5);
    }
    std::printf("%d controls watched in %d pictures of repaints, %d pictures with a control missing",
                static_cast<int>(controls.size()), pictures, missing);
    if (missing > 0)
        std::printf(" (first: control %d)", firstMissing);
    std::printf("\n");
    return missing == 0 && pictures > 0 && !controls.empty() ? 0 : 1;
}

// The program's message box: a dialog of the program's process with its
// caption; its text is the static control 0xFFFF.
struct BoxSearch
{
    DWORD processId;
    HWND box = nullptr;
};

BOOL CALLBACK lf_findBox(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<BoxSearch*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t className[64] = {};
    wchar_t title[64] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 64);
    if (processId == search.processId && std::wcscmp(className, L"#32770") == 0 &&
        std::wcscmp(title, L"Vora") == 0 && IsWindowVisible(window))
    {
        search.box = window;
        return FALSE;
    }
    return TRUE;
}

int lf_box(DWORD seconds)
{
    const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    while (GetTickCount64() < end)
    {
        const HWND window = lf_mainWindow();
        BoxSearch search{0};
        if (window != nullptr && GetWindowThreadProcessId(window, &search.processId) != 0)
        {
            EnumWindows(lf_findBox, reinterpret_cast<LPARAM>(&search));
            if (search.box != nullptr)
            {
                wchar_t text[1024] = {};
                GetDlgItemTextW(search.box, 0xFFFF, text, 1024);
                std::printf("message box: %s\n", lf_narrow(text).c_str());
                return 0;
            }
        }
        Sleep(100);
    }
    std::printf("no message box of Vora within %lu s\n", static_cast<unsigned long>(seconds));
    return 1;
}

struct TitleSearch
{
    const wchar_t* text;
    HWND window = nullptr;
};

BOOL CALLBACK lf_findTitle(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<TitleSearch*>(context);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    if (IsWindowVisible(window) && std::wcsstr(title, search.text) != nullptr)
    {
        search.window = window;
        return FALSE;
    }
    return TRUE;
}

int lf_window(const wchar_t* text, DWORD seconds)
{
    const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    while (GetTickCount64() < end)
    {
        TitleSearch search{text};
        EnumWindows(lf_findTitle, reinterpret_cast<LPARAM>(&search));
        if (search.window != nullptr)
        {
            wchar_t title[512] = {};
            GetWindowTextW(search.window, title, 512);
            std::printf("window \"%s\"\n", lf_narrow(title).c_str());
            PostMessageW(search.window, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(100);
    }
    std::printf("no window with \"%s\" in its title within %lu s\n", lf_narrow(text).c_str(),
                static_cast<unsigned long>(seconds));
    return 1;
}

// The version resource's string of that name, or "".
std::wstring lf_versionString(const std::vector<BYTE>& info, const wchar_t* name)
{
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || value == nullptr || length == 0)
        return {};
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

std::string lf_resourceText(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    const HRSRC found = FindResourceW(module, name, type);
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr)
        return {};
    return std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

int lf_release(const wchar_t* file)
{
    int failures = 0;
    const auto fail = [&failures](const std::string& what)
    {
        std::printf("RELEASE %s\n", what.c_str());
        ++failures;
    };
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    std::vector<BYTE> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    if (size == 0 || !GetFileVersionInfoW(file, 0, size, info.data()) ||
        !VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength) ||
        fixed == nullptr)
    {
        fail("no version resource");
        return 1;
    }
    const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionLS));
    std::printf("file version %s\n", version.c_str());
    for (const wchar_t* name : {L"CompanyName", L"LegalCopyright", L"FileDescription", L"ProductName",
                                L"FileVersion", L"ProductVersion"})
    {
        const std::wstring value = lf_versionString(info, name);
        std::printf("  %s: %s\n", lf_narrow(name).c_str(), lf_narrow(value).c_str());
        if (value.empty())
            fail("no " + lf_narrow(name) + " in the version resource");
    }

    const HMODULE module =
        LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
    {
        fail("the file's resources cannot be read");
        return 1;
    }
    const std::string manifest = lf_resourceText(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    const std::size_t identity = manifest.find("<assemblyIdentity");
    const std::size_t versionAt = manifest.find("version=\"", identity);
    if (identity == std::string::npos || versionAt == std::string::npos)
    {
        fail("no manifest with an assembly version");
    }
    else
    {
        const std::size_t start = versionAt + 9;
        const std::string assembly = manifest.substr(start, manifest.find('"', start) - start);
        std::printf("manifest version %s\n", assembly.c_str());
        if (assembly != version)
            fail("the manifest's version " + assembly + " is not the file's " + version);
    }
    if (manifest.find("<requestedExecutionLevel level=\"asInvoker\"") == std::string::npos)
        fail("the manifest does not ask to run asInvoker");

    // The icon group: a header of three words, then 14 bytes an image.
    const std::string group = lf_resourceText(module, MAKEINTRESOURCEW(100), RT_GROUP_ICON);
    std::vector<int> sizes;
    if (group.size() >= 6)
    {
        const auto byte = [&group](std::size_t i) { return static_cast<unsigned char>(group[i]); };
        const std::size_t count = byte(4) | static_cast<std::size_t>(byte(5)) << 8;
        for (std::size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i)
        {
            const int width = byte(6 + 14 * i);
            sizes.push_back(width == 0 ? 256 : width);
        }
    }
    std::string listed;
    for (const int s : sizes)
        listed += " " + std::to_string(s);
    std::printf("icon 100 sizes:%s\n", listed.c_str());
    for (const int wanted : {16, 24, 32, 48, 256})
        if (std::find(sizes.begin(), sizes.end(), wanted) == sizes.end())
            fail("the icon has no " + std::to_string(wanted) + " px image");
    FreeLibrary(module);
    return failures == 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // As the program is (its manifest): the same DPI, the same metrics.
    SetProcessDPIAware();
    if (argc == 3 && std::wcscmp(argv[1], L"wait") == 0)
        return lf_wait(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"shot") == 0)
        return lf_shot(argv[2]);
    if (argc == 3 && std::wcscmp(argv[1], L"close") == 0)
        return lf_close(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    if (argc == 2 && std::wcscmp(argv[1], L"texts") == 0)
        return lf_texts();
    if (argc == 3 && std::wcscmp(argv[1], L"endsession") == 0)
        return lf_endSession(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"flicker") == 0)
        return lf_flicker(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"box") == 0)
        return lf_box(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    if (argc == 4 && std::wcscmp(argv[1], L"window") == 0)
        return lf_window(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"release") == 0)
        return lf_release(argv[2]);
    std::fprintf(stderr, "usage: vora-wine-check wait SECONDS | shot FILE.png | close SECONDS | texts | "
                         "endsession SECONDS | flicker SECONDS | box SECONDS | window TEXT SECONDS | "
                         "release FILE.exe\n");
    return 2;
}

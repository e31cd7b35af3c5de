// vora-wine-check: what scripts/windows-run asks of the running program from
// inside wine, through the same calls a user's desktop makes.
//   wait SECONDS        until the main window exists (exit 0) or not (1)
//   shot FILE.png       the main window's picture as a PNG file; prints its
//                       size and the number of colours in it
//   close SECONDS       posts WM_CLOSE to the main window and waits for the
//                       program to end; prints the milliseconds it took and
//                       its exit code; 0 only when it ended in time
//   texts               lists every control and painted label whose text is
//                       wider than its room, at the display's scaling; 0
//                       only when there is none
//   endsession SECONDS  ends the user's session as Windows does at a log-off:
//                       sends WM_QUERYENDSESSION and WM_ENDSESSION to the main
//                       window, then ends the process at once, as Windows may
//                       once WM_ENDSESSION is answered; prints the
//                       milliseconds the answer took; 0 only when the program
//                       agreed and answered within SECONDS
#include <windows.h>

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

// The window's client area as an RGB PNG; prints its size and how many
// colours it holds, so that a blank picture can be told from a drawn window.
int lf_shot(const wchar_t* file)
{
    const HWND window = lf_mainWindow();
    RECT rect{};
    if (window == nullptr || !GetClientRect(window, &rect) || rect.right <= rect.left || rect.bottom <= rect.top)
    {
        std::fprintf(stderr, "no Vora window to take a picture of\n");
        return 1;
    }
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
    info.biHeight = -height; // rows top-down, as PNG keeps them
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<BYTE> pixels(rowBytes * static_cast<std::size_t>(height));
    const int rows = GetDIBits(memoryDc, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    if (rows != height)
    {
        std::fprintf(stderr, "could not read the window's pixels\n");
        return 1;
    }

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
    return check.cut == 0 && controls > 0 ? 0 : 1;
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
    std::fprintf(stderr,
                 "usage: vora-wine-check wait SECONDS | shot FILE.png | close SECONDS | texts | endsession SECONDS\n");
    return 2;
}

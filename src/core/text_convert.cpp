/*
 * Converts between UTF-8, UTF-16 wide strings, the ANSI code page and filesystem paths using the
 * Windows converters. Each conversion makes one call into a buffer sized for the longest possible
 * result, then shrinks the buffer to the length the call reports. The strict conversions throw
 * std::runtime_error on invalid input, while the ANSI-to-UTF-8 path returns an empty string
 * instead.
 */
#include "core/text_convert.h"

#include <algorithm>
#include <stdexcept>

#include <gsl/gsl>

#include "platform/text/text_conversion.h"

namespace ovr
{

namespace
{

// One call of the Windows converter into room for the longest result: no
// code page makes more UTF-16 units than bytes. Asking for the size first
// converted every text twice. Empty when the call fails.
std::wstring lf_toWide(UINT codePage, DWORD flags, std::string_view text, bool& ok)
{
    ok = true;
    if (text.empty())
        return {};
    // gsl::narrow throws for a text longer than an int can count, before any conversion is tried.
    int length = gsl::narrow<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    const int made = MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), length);
    if (made <= 0)
    {
        ok = false;
        return {};
    }
    wide.resize(static_cast<std::size_t>(made));
    return wide;
}

} // namespace

std::wstring gf_utf8ToWide(std::string_view text)
{
    bool ok = false;
    std::wstring wide = lf_toWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, ok);
    if (!ok)
        throw std::runtime_error("utf8_to_wide: invalid UTF-8");
    return wide;
}

std::wstring gf_utf8ToWideLenient(std::string_view text)
{
    bool ok = false;
    // Without MB_ERR_INVALID_CHARS the converter does not reject bad bytes, so only a failed call
    // gives the empty result.
    std::wstring wide = lf_toWide(CP_UTF8, 0, text, ok);
    return ok ? wide : std::wstring{};
}

std::string gf_wideToUtf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    int length = gsl::narrow<int>(text.size());
    // One call into room for the longest result, three bytes a unit (a pair
    // of units makes four).
    const int room = gsl::narrow<int>(text.size() * 3);
    std::string utf8(static_cast<std::size_t>(room), '\0');
    const int made = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, utf8.data(),
                                         room, nullptr, nullptr);
    if (made <= 0)
        throw std::runtime_error("wide_to_utf8: invalid UTF-16");
    utf8.resize(static_cast<std::size_t>(made));
    return utf8;
}

std::string gf_pathToUtf8(const std::filesystem::path& path)
{
    // u8string holds char8_t, so its bytes are copied one by one into a plain std::string.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::filesystem::path gf_utf8ToPath(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string gf_acpToUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    bool ok = false;
    // Strict first, then once more without the flag, so text with bytes the code page rejects
    // still converts wherever the converter allows it.
    std::wstring wide = lf_toWide(CP_ACP, MB_ERR_INVALID_CHARS, text, ok);
    if (!ok)
        wide = lf_toWide(CP_ACP, 0, text, ok);
    if (!ok)
        return {};
    try
    {
        // An error from the UTF-8 step becomes an empty result, the same as a failed conversion.
        return gf_wideToUtf8(wide);
    }
    catch (const std::runtime_error&)
    {
        return {};
    }
}

std::string gf_utf8ToAcp(std::string_view text)
{
    // Invalid UTF-8 throws here rather than giving an empty result.
    const std::wstring wide = gf_utf8ToWide(text);
    if (wide.empty())
        return {};
    const int length = static_cast<int>(wide.size());
    // The size is asked for first; if the second call writes a different count, the result is
    // empty.
    const int needed = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    if (needed <= 0 || WideCharToMultiByte(CP_ACP, 0, wide.data(), length, narrow.data(), needed, nullptr,
                                           nullptr) != needed)
        return {};
    return narrow;
}

} // namespace ovr

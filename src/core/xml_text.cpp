#include "core/xml_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <gsl/gsl>

#include "core/encoding.h"
#include "core/text_convert.h"
#include "platform/text/text_conversion.h"

namespace ovr
{

namespace
{

constexpr UINT kIso88591 = 28591;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string lf_lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

// Two-byte and four-byte encodings show in the first bytes: a mark, or the
// '<' of the declaration with zero bytes beside it.
bool lf_wideEncoding(std::string_view bytes)
{
    if (bytes.size() < 2)
        return false;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF) || b0 == 0 || b1 == 0;
}

// The value of encoding="..." in the declaration at the very start, lower
// case; empty when there is none.
std::string lf_declaredEncoding(std::string_view text)
{
    if (!text.starts_with("<?xml"))
        return {};
    const std::size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at += 8;
    const auto skipBlanks = [&]
    {
        while (at < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[at])) != 0)
            ++at;
    };
    skipBlanks();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const char quote = declaration[at++];
    const std::size_t close = declaration.find(quote, at);
    if (close == std::string_view::npos)
        return {};
    return lf_lower(declaration.substr(at, close - at));
}

// The code page of a declared single-byte encoding; none for UTF-8, for no
// declaration, and for what is not read here.
std::optional<UINT> lf_codePageOf(const std::string& encoding)
{
    if (encoding == "iso-8859-1" || encoding == "iso8859-1" || encoding == "iso_8859-1" ||
        encoding == "latin1" || encoding == "latin-1" || encoding == "l1")
        return kIso88591;
    if (encoding == "cp1252" || encoding == "x-cp1252")
        return 1252;
    for (const std::string_view prefix : {"windows-", "cp"})
    {
        if (encoding.size() == prefix.size() + 4 && encoding.starts_with(prefix))
        {
            const std::string_view digits = std::string_view(encoding).substr(prefix.size());
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
            {
                const int page = std::stoi(std::string(digits));
                if (page >= 1250 && page <= 1258)
                    return static_cast<UINT>(page);
            }
        }
    }
    return std::nullopt;
}

// Single-byte text to UTF-8 by a code page; none when the system cannot.
std::optional<std::string> lf_fromCodePage(UINT codePage, std::string_view bytes)
{
    if (bytes.empty())
        return std::string();
    const int length = gsl::narrow<int>(bytes.size());
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), needed) != needed)
        return std::nullopt;
    try
    {
        return gf_wideToUtf8(wide);
    }
    catch (const std::runtime_error&)
    {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> gf_xmlTextAsUtf8(std::string_view bytes)
{
    bool marked = false;
    if (bytes.starts_with(kUtf8Mark))
    {
        bytes.remove_prefix(kUtf8Mark.size());
        marked = true;
    }
    else if (lf_wideEncoding(bytes))
    {
        return std::nullopt;
    }
    if (!marked)
    {
        if (const std::optional<UINT> codePage = lf_codePageOf(lf_declaredEncoding(bytes)))
        {
            if (std::optional<std::string> text = lf_fromCodePage(*codePage, bytes))
                return text;
        }
    }
    if (gf_isValidUtf8(bytes))
        return std::string(bytes);
    if (std::optional<std::string> text = lf_fromCodePage(CP_ACP, bytes))
        return text;
    return gf_acpToUtf8(bytes);
}

pugi::xml_parse_result gf_loadXmlBytes(pugi::xml_document& document, std::string_view bytes)
{
    if (const std::optional<std::string> text = gf_xmlTextAsUtf8(bytes))
        return document.load_buffer(text->data(), text->size(), pugi::parse_default, pugi::encoding_utf8);
    return document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
}

} // namespace ovr

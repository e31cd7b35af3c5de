/*
 * Reads single lines of aircraft.cfg text: it recognises a [fltsim.N] section header and pulls out
 * the values of a fixed set of keys. Each key reader runs one chain of string_view steps: match
 * the key name case-blind after leading white space, require '=', trim the value, then take the
 * text between its first two double quotes if it holds one. Only the final store copies into a
 * std::string, and the exported lf_keyValue and gf_unquote copy those same views.
 * gf_readSectionNumber separately parses a signed decimal bounded to 32 bits.
 */
#include "scanners/cfg_keys.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "core/text.h"
#include "liveries/stock_containers.h"

namespace ovr
{

namespace
{

// The white space of the key and header patterns.
bool lf_isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool lf_isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

std::string_view lf_keyName(CfgKey key)
{
    switch (key)
    {
    case CfgKey::title:
        return "title";
    case CfgKey::texture:
        return "texture";
    case CfgKey::baseContainer:
        return "base_container";
    case CfgKey::typeDesignator:
        return "icao_type_designator";
    case CfgKey::atcId:
        return "atc_id";
    case CfgKey::icaoAirline:
        return "icao_airline";
    case CfgKey::parkingTypes:
        return "atc_parking_types";
    }
    return {};
}

// `text` at `at` starts with `lowerWord` compared case-blind.
bool lf_startsWithBlind(std::string_view text, std::size_t at, std::string_view lowerWord)
{
    // Every caller passes `at` no greater than text.size(), as lf_skipSpaces returns, so this
    // unsigned subtraction cannot wrap.
    if (text.size() - at < lowerWord.size())
        return false;
    // Only the text side is lowered, so `lowerWord` must already be lower case.
    for (std::size_t i = 0; i < lowerWord.size(); ++i)
        if (gf_lowerAscii(text[at + i]) != lowerWord[i])
            return false;
    return true;
}

std::size_t lf_skipSpaces(std::string_view text, std::size_t at)
{
    while (at < text.size() && lf_isSpace(text[at]))
        ++at;
    return at;
}

// The header's digits when the line is "<ws>[fltsim.<digits>]<ws>".
std::string lf_headerDigits(std::string_view line)
{
    std::size_t at = lf_skipSpaces(line, 0);
    if (!lf_startsWithBlind(line, at, "[fltsim."))
        return {};
    // Skips the eight bytes of "[fltsim."; for "  [FLTSIM.012] " the digits taken are "012".
    at += 8;
    const std::size_t first = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
        ++at;
    if (at == first || at >= line.size() || line[at] != ']')
        return {};
    // Only white space may follow ']': "[fltsim.3] x" yields empty here, and lf_fltsimNumber then
    // returns "10000".
    if (lf_skipSpaces(line, at + 1) != line.size())
        return {};
    return std::string(line.substr(first, at - first));
}

// lf_keyValue and gf_unquote on views of the line: the reads below make
// one text of the value at most, where a text per step cost an allocation
// each.
std::string_view lf_keyValueView(std::string_view line, CfgKey key)
{
    const std::string_view name = lf_keyName(key);
    std::size_t at = lf_skipSpaces(line, 0);
    if (!lf_startsWithBlind(line, at, name))
        return {};
    // No delimiter is required after the name, so "title = a" matches, while "titles=a" fails only
    // because 's' is not '='.
    at = lf_skipSpaces(line, at + name.size());
    if (at >= line.size() || line[at] != '=')
        return {};
    // Line ends count as white space, so trailing ones are trimmed above; the loop below rejects
    // only those inside the value.
    const std::size_t first = lf_skipSpaces(line, at + 1);
    std::size_t last = line.size();
    while (last > first && lf_isSpace(line[last - 1]))
        --last;
    if (last == first)
        return {};
    // The value is any text but a line end.
    for (std::size_t i = first; i < last; ++i)
        if (lf_isLineEnd(line[i]))
            return {};
    return line.substr(first, last - first);
}

std::string_view lf_unquoteView(std::string_view value)
{
    // Text outside the quotes is dropped: `x "b" y` gives "b", while `"abc` has no closing quote
    // and gives empty.
    const std::size_t open = value.find('"');
    if (open == std::string_view::npos)
        return value;
    const std::size_t close = value.find('"', open + 1);
    if (close == std::string_view::npos)
        return {};
    return value.substr(open + 1, close - open - 1);
}

std::string_view lf_readValue(std::string_view line, CfgKey key)
{
    return lf_unquoteView(lf_keyValueView(line, key));
}

// A non-empty value into `out`, whose room is used again.
bool lf_storeValue(std::string_view value, std::string& out)
{
    if (value.empty())
        return false;
    // assign keeps the existing capacity, so a reused `out` usually needs no allocation.
    out.assign(value);
    return true;
}

void lf_upperInPlace(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace

std::string gf_upper(std::string_view text)
{
    std::string upper(text);
    lf_upperInPlace(upper);
    return upper;
}

std::string lf_keyValue(std::string_view line, CfgKey key)
{
    return std::string(lf_keyValueView(line, key));
}

std::string gf_unquote(std::string value)
{
    return std::string(lf_unquoteView(value));
}

std::string lf_fltsimNumber(std::string_view line)
{
    if (line.size() >= 2 && line.starts_with("//"))
        return {};
    // Every header form below holds a '['; most lines hold none.
    if (line.find('[') == std::string_view::npos)
        return {};
    std::string digits = lf_headerDigits(line);
    if (!digits.empty())
        return digits;
    // Only these two spellings are searched for, case-sensitively: "[Fltsim.x]" returns empty,
    // while "[fltsim.x]" returns "10000".
    if (line.find("[fltsim.") != std::string_view::npos || line.find("[FLTSIM.") != std::string_view::npos)
        return "10000";
    return {};
}

bool lf_readTitle(std::string_view line, std::string& out)
{
    return lf_storeValue(lf_readValue(line, CfgKey::title), out);
}

bool lf_readTexture(std::string_view line, std::string& out)
{
    return lf_storeValue(lf_readValue(line, CfgKey::texture), out);
}

bool lf_readParkingTypes(std::string_view line, std::string& out)
{
    return lf_storeValue(lf_readValue(line, CfgKey::parkingTypes), out);
}

bool lf_readAtcId(std::string_view line, std::string& out)
{
    const std::string_view value = lf_readValue(line, CfgKey::atcId);
    // The && short-circuits, so a value under 5 bytes leaves `out` untouched and returns false.
    return value.size() >= 5 && lf_storeValue(value, out);
}

bool lf_readIcaoAirline(std::string_view line, std::string& out)
{
    const std::string_view key = lf_keyValueView(line, CfgKey::icaoAirline);
    if (key.empty())
        return false;
    const std::string_view value = lf_unquoteView(key);
    // `icao_airline=""` gives a non-empty key view but an empty unquoted value, hence "ZZZ". The
    // check runs before upper-casing, so "zzzz" becomes "ZZZZ".
    if (value.empty() || value == "ZZZZ")
    {
        out = "ZZZ";
        return true;
    }
    out.assign(value);
    lf_upperInPlace(out);
    return true;
}

std::string lf_readTypeDesignator(std::string_view line)
{
    // substr on a shorter or empty view is safe: "b738x" gives "B738", and a missing key gives "".
    std::string value(lf_readValue(line, CfgKey::typeDesignator).substr(0, 4));
    lf_upperInPlace(value);
    return value;
}

std::string lf_readBaseContainer(std::string_view line)
{
    const std::string_view value = lf_readValue(line, CfgKey::baseContainer);
    // The first three bytes are dropped before the lookup, e.g. "..\A320" passes "A320", so a
    // value of three bytes or fewer can name nothing.
    if (value.size() <= 3)
        return {};
    const std::optional<std::string_view> type = gf_stockModelType(value.substr(3));
    if (!type)
        return {};
    return gf_upper(*type);
}

bool lf_hasAtcIdKey(std::string_view line)
{
    // Unlike lf_readAtcId, this is case-sensitive and needs '=' directly after the name, so
    // "atc_id = X" is not found here.
    return line.find("atc_id=") != std::string_view::npos;
}

bool lf_hasParkingTypesKey(std::string_view line)
{
    return line.find("atc_parking_types") != std::string_view::npos;
}

bool gf_readSectionNumber(std::string_view text, long long& value)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return false;
    long long number = 0;
    // The limit is 2147483648 when negative and 2147483647 otherwise, so "-2147483648" is
    // accepted. The per-digit check keeps `number` far from overflowing long long.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<std::int32_t>::min())
                                     : std::numeric_limits<std::int32_t>::max();
    // Parsing ends at the first non-digit, so "12ab" gives 12, while "-" or "x1" fails above.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    {
        number = number * 10 + (text[at] - '0');
        if (number > limit)
            return false;
    }
    value = negative ? -number : number;
    return true;
}

} // namespace ovr

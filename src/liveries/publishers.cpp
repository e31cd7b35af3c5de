/*
 * Looks up publisher names in text and checks airports against per-simulator third-party indexes.
 * gf_findPublisher tries each group's names in order, exact first, then ignoring ASCII case, and
 * returns the group's first name.
 */
#include "liveries/publishers.h"

#include <algorithm>

#include "core/text.h"
#include "core/text_convert.h"
#include "liveries/model_database.h"

namespace ovr
{
namespace
{

} // namespace

// An empty needle always matches; a needle longer than the text never does.
bool lf_matchesNoCase(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return true;
    if (needle.size() > text.size())
        return false;
    auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return gf_lowerAscii(a) == gf_lowerAscii(b); });
    return it != text.end();
}

bool lf_matchesNoCase(const std::filesystem::path& path, std::string_view needle)
{
    const std::string text = gf_pathToUtf8(path);
    return lf_matchesNoCase(std::string_view(text), needle);
}

std::optional<std::string> gf_findPublisher(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (const auto& group : g_publisherGroups)
    {
        for (const std::string& name : group)
        {
            // For a match on any name, the result is the group's first name.
            if (text.find(name) != std::string_view::npos || lf_matchesNoCase(text, name))
                return group.front();
        }
    }
    return std::nullopt;
}

bool gf_isThirdParty(bool sim2020, std::string_view publisher, std::string_view icao)
{
    const AirportsByPublisher& index = sim2020 ? g_thirdPartyIndex20 : g_thirdPartyIndex24;
    auto it = index.find(publisher);
    // False both for an unknown publisher and for an airport missing from its set.
    return it != index.end() && it->second.contains(icao);
}

} // namespace ovr

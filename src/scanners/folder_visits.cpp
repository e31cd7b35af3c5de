#include "scanners/folder_visits.h"

#include <system_error>

#include "core/text_convert.h"

namespace ovr
{

namespace
{

bool lf_endsWithSeparator(std::string_view text)
{
    return !text.empty() && (text.back() == '/' ||
                             text.back() == static_cast<char>(std::filesystem::path::preferred_separator));
}

} // namespace

bool FolderVisits::remember(const std::string& real)
{
    // A resolved path has one spelling, so its text is its identity.
    return m_entered.insert(real).second;
}

bool FolderVisits::enter(const std::filesystem::path& folder, std::filesystem::path& real)
{
    // The canonical path names the folder the same way whichever links led
    // to it, on every system the program runs on.
    std::error_code ec;
    real = std::filesystem::canonical(folder, ec);
    if (ec)
        return false;
    return remember(gf_pathToUtf8(real));
}

bool FolderVisits::enter(const std::filesystem::path& folder)
{
    std::filesystem::path real;
    return enter(folder, real);
}

bool FolderVisits::enterListed(const std::string& parentReal, const std::string& folder,
                               std::string_view name, bool link, std::string& real)
{
    // A listing holds no "." or "..", and the parent's path holds no link:
    // only a link needs resolving.
    if (link || parentReal.empty())
    {
        std::filesystem::path resolved;
        if (!enter(gf_utf8ToPath(folder), resolved))
            return false;
        real = gf_pathToUtf8(resolved);
        return true;
    }
    real.reserve(parentReal.size() + 1 + name.size());
    real = parentReal;
    // Only a root ("/", "C:\") ends with its separator.
    if (!lf_endsWithSeparator(real))
        real.push_back(static_cast<char>(std::filesystem::path::preferred_separator));
    real += name;
    return remember(real);
}

} // namespace ovr

/*
 * Supplies the API base address and the licence, each cached on first use in a function-local
 * static. Each starts from an environment variable or a fallback. One mutex guards those statics,
 * the licence-file path and the detail setters. When no licence is set, the licence file is read
 * again on every call, outside the lock.
 */
#include "service/service_address.h"

#include "service/service_address_detail.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/encoding.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace ovr
{

namespace
{

constexpr const char* kPublicApiBase = "https://rtwa.flyrealtraffic.com";

std::mutex g_addressMutex;

std::string lf_withoutTrailingSlash(std::string base)
{
    // Strips every trailing slash, so "base//" becomes "base".
    while (!base.empty() && base.back() == '/')
    {
        base.pop_back();
    }
    return base;
}

std::string lf_environment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // An unset variable yields the fallback; a variable set to empty yields an empty string.
    return value != nullptr ? value : fallback;
}

std::string& lf_base()
{
    static std::string base = lf_withoutTrailingSlash(lf_environment("VORA_RT_API_BASE", kPublicApiBase));
    return base;
}

std::string& lf_licence()
{
    static std::string licence = lf_environment("VORA_RT_LICENSE", "");
    return licence;
}

std::filesystem::path& lf_licenceFile()
{
    static std::filesystem::path file = g_licenceFile;
    return file;
}

// The first line that holds more than blanks, in whatever encoding an editor
// saved it (a byte-order mark and the line end are no part of it).
std::string lf_licenceFromFile(const std::filesystem::path& file)
{
    std::error_code ec;
    // A missing file, or a path naming a directory, yields an empty licence rather than an error.
    if (!std::filesystem::is_regular_file(file, ec))
    {
        return {};
    }
    std::vector<std::string> lines;
    if (!gf_readTextLines(gf_detectEncoding(file), file, lines))
    {
        return {};
    }
    for (const std::string& line : lines)
    {
        // Lines that are blank after trimming are skipped.
        std::string licence = gf_trim(line);
        if (!licence.empty())
        {
            return licence;
        }
    }
    return {};
}

} // namespace

std::string gf_rtApiBase()
{
    const std::scoped_lock lock(g_addressMutex);
    return lf_base();
}

std::string gf_rtLicence()
{
    std::filesystem::path file;
    {
        const std::scoped_lock lock(g_addressMutex);
        // A licence that is set wins over the file.
        if (!lf_licence().empty())
        {
            return lf_licence();
        }
        file = lf_licenceFile();
    }
    // Read after the lock is released, so file access does not hold up other callers.
    return lf_licenceFromFile(file);
}

std::filesystem::path gf_rtLicenceFile()
{
    const std::scoped_lock lock(g_addressMutex);
    return lf_licenceFile();
}

namespace detail
{

void setRtApiBase(std::string base)
{
    const std::scoped_lock lock(g_addressMutex);
    lf_base() = lf_withoutTrailingSlash(std::move(base));
}

void setRtLicence(std::string licence)
{
    const std::scoped_lock lock(g_addressMutex);
    lf_licence() = std::move(licence);
}

void setRtLicenceFile(std::filesystem::path file)
{
    const std::scoped_lock lock(g_addressMutex);
    // An empty path restores g_licenceFile.
    lf_licenceFile() = file.empty() ? g_licenceFile : std::move(file);
}

} // namespace detail

} // namespace ovr

/*
 * Holds the shared state of one liveries scan: a set of titles already taken, split over 32 shards
 * by hash, and six lists of rejected or fixed entries, each with its own mutex in the anonymous
 * namespace. Scan workers call gf_takeTitle and the add functions at the same time. Each add
 * function formats its line before any lock, and lf_append holds only that list's mutex for the
 * push. lf_clearScanLists empties each list under its own mutex, one after another, then clears
 * the taken titles and g_dontUseTitles.
 */
#include "scanners/scan_lists.h"

#include <stdexcept>

#include <fmt/format.h>

#include "liveries/dont_use_titles.h"

namespace ovr
{

ScanTitles g_scanTitles;

std::list<std::string> g_invalidAirlineCodes;
std::list<std::string> g_invalidModelCodes;
std::vector<std::string> g_scanFixes;
std::list<std::string> g_invalidAircraftCfgFiles;
std::list<std::string> g_incompleteFltsimSections;
std::list<std::string> g_cfgFilesWithoutFltsim;

namespace
{

// One mutex per list, and no code here holds two at once, so a worker adding a fix never waits on
// one adding an invalid model code.
std::mutex g_invalidAirlineMutex;
std::mutex g_invalidModelMutex;
std::mutex g_fixesMutex;
std::mutex g_invalidCfgMutex;
std::mutex g_incompleteMutex;
std::mutex g_withoutFltsimMutex;

// The size check and the push both run under the lock. A std::length_error leaves the list
// unchanged, and lock_guard releases the mutex as the exception leaves.
template <class List> void lf_append(List& list, std::mutex& mutex, std::string line)
{
    std::lock_guard lock(mutex);
    if (list.size() >= list.max_size())
        throw std::length_error("list too long");
    list.push_back(std::move(line));
}

} // namespace

std::string gf_narrow(const std::filesystem::path& path)
{
    return path.string();
}

bool ScanTitles::take(const std::string& title)
{
    // A given title always hashes to the same shard, so two workers taking it meet on one mutex,
    // and insert's second is true for only the first of them.
    const std::size_t hash = std::hash<std::string>{}(title);
    Shard& shard = m_shards[hash % kShards];
    std::lock_guard lock(shard.mutex);
    return shard.titles.insert(title).second;
}

bool ScanTitles::empty()
{
    // Shards are locked one after another, so while workers are still taking titles the answer is
    // not a snapshot of all 32 at once.
    for (Shard& shard : m_shards)
    {
        std::lock_guard lock(shard.mutex);
        if (!shard.titles.empty())
            return false;
    }
    return true;
}

void ScanTitles::clear()
{
    for (Shard& shard : m_shards)
    {
        std::lock_guard lock(shard.mutex);
        shard.titles.clear();
    }
}

bool gf_takeTitle(const std::string& title)
{
    return g_scanTitles.take(title);
}

void lf_addInvalidAirline(std::string_view code, const std::filesystem::path& file, std::string_view header)
{
    // The code is left-aligned in 12 columns: "ABC" becomes "ABC" and nine spaces, then " in ",
    // the path and a space before the header.
    std::string line = fmt::format("{:12} in {} ", code, gf_narrow(file));
    line += header;
    lf_append(g_invalidAirlineCodes, g_invalidAirlineMutex, std::move(line));
}

void lf_addInvalidModel(std::string_view code, const std::filesystem::path& file)
{
    lf_append(g_invalidModelCodes, g_invalidModelMutex, fmt::format("{:16} in {}", code, gf_narrow(file)));
}

void lf_addFix(std::string line)
{
    lf_append(g_scanFixes, g_fixesMutex, std::move(line));
}

void lf_addInvalidCfgFile(std::string line)
{
    lf_append(g_invalidAircraftCfgFiles, g_invalidCfgMutex, std::move(line));
}

void lf_addIncompleteSection(std::string line)
{
    lf_append(g_incompleteFltsimSections, g_incompleteMutex, std::move(line));
}

void gf_addCfgWithoutFltsim(const std::filesystem::path& file)
{
    lf_append(g_cfgFilesWithoutFltsim, g_withoutFltsimMutex, gf_narrow(file));
}

void lf_clearScanLists()
{
    {
        std::lock_guard lock(g_invalidAirlineMutex);
        g_invalidAirlineCodes.clear();
    }
    {
        std::lock_guard lock(g_invalidModelMutex);
        g_invalidModelCodes.clear();
    }
    {
        std::lock_guard lock(g_fixesMutex);
        g_scanFixes.clear();
    }
    {
        std::lock_guard lock(g_invalidCfgMutex);
        g_invalidAircraftCfgFiles.clear();
    }
    {
        std::lock_guard lock(g_incompleteMutex);
        g_incompleteFltsimSections.clear();
    }
    {
        std::lock_guard lock(g_withoutFltsimMutex);
        g_cfgFilesWithoutFltsim.clear();
    }
    g_scanTitles.clear();
    g_dontUseTitles.clear();
}

} // namespace ovr

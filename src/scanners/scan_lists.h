// What the aircraft.cfg readers of one liveries scan share: the titles
// already taken and the lists of what was rejected, each under a mutex of
// its own (no two are ever held together). Filled by the scan workers, written
// to output/errors and output/info at the end of the scan and then cleared.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ovr
{

// The titles taken in this scan. Every livery every worker finds takes its
// title here: one lock for them all kept eight workers waiting on each other
// (two thirds of the scan's waits in the system), so the titles are spread
// over shards by their hash, each under a mutex of its own.
class ScanTitles
{
  public:
    // True when nobody had the title.
    bool take(const std::string& title);
    bool empty();
    void clear();

  private:
    static constexpr std::size_t kShards = 32;
    // A cache line each: neighbours taken by two workers do not slow each other.
    struct alignas(64) Shard
    {
        std::mutex mutex;
        std::unordered_set<std::string> titles;
    };
    std::array<Shard, kShards> m_shards;
};

extern ScanTitles g_scanTitles;

extern std::list<std::string> g_invalidAirlineCodes;
extern std::list<std::string> g_invalidModelCodes;
extern std::vector<std::string> g_scanFixes;
extern std::list<std::string> g_invalidAircraftCfgFiles;
extern std::list<std::string> g_incompleteFltsimSections;
extern std::list<std::string> g_cfgFilesWithoutFltsim;

// Takes a title for a livery of this scan: true when nobody had it.
bool gf_takeTitle(const std::string& title);

// "{:12} in {} " with the code and the file, then the header line.
void lf_addInvalidAirline(std::string_view code, const std::filesystem::path& file, std::string_view header);
// "{:16} in {}" with the type code and the file.
void lf_addInvalidModel(std::string_view code, const std::filesystem::path& file);
void lf_addFix(std::string line);
void lf_addInvalidCfgFile(std::string line);
void lf_addIncompleteSection(std::string line);
void gf_addCfgWithoutFltsim(const std::filesystem::path& file);

// Empties the six lists, the titles taken and the titles not to use.
void lf_clearScanLists();

// The narrow text of a path as the lists name it.
std::string gf_narrow(const std::filesystem::path& path);

} // namespace ovr

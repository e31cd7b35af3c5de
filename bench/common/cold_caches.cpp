#include "cold_caches.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ovr::bench
{
namespace
{

constexpr std::size_t kLine = 64;
// A mapping this large is a reservation (an allocator's or a stack guard's),
// not memory the work uses.
constexpr std::size_t kLargestRange = std::size_t{1} << 30;

} // namespace

ColdCaches::ColdCaches()
{
    refresh();
}

void ColdCaches::refresh()
{
    m_ranges.clear();
    std::error_code ec;
    m_program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
    {
        std::istringstream fields(line);
        std::string span;
        std::string permissions;
        fields >> span >> permissions;
        std::string offset, device, inode, name;
        fields >> offset >> device >> inode;
        std::getline(fields >> std::ws, name);
        // Anonymous memory (heap, stacks) and the program's and libraries'
        // code and data; not the kernel's own pages of the process, nor
        // other mapped files (a page past a file's end cannot be touched).
        const bool anonymous = name.empty() || name == "[heap]" || name.starts_with("[stack");
        const bool code = name == m_program || name.find(".so") != std::string::npos;
        if (permissions.empty() || permissions[0] != 'r' || !(anonymous || code))
            continue;
        const std::size_t dash = span.find('-');
        const std::uintptr_t begin = std::stoull(span.substr(0, dash), nullptr, 16);
        const std::uintptr_t end = std::stoull(span.substr(dash + 1), nullptr, 16);
        if (end <= begin || end - begin > kLargestRange)
            continue;
        m_ranges.push_back(Range{reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(end)});
    }
}

void ColdCaches::flush() const
{
#if defined(__x86_64__)
    for (const Range& range : m_ranges)
    {
        for (const char* line = range.begin; line < range.end; line += kLine)
            _mm_clflush(line);
    }
    _mm_mfence();
#endif
}

std::size_t ColdCaches::bytes() const
{
    std::size_t total = 0;
    for (const Range& range : m_ranges)
        total += static_cast<std::size_t>(range.end - range.begin);
    return total;
}

} // namespace ovr::bench

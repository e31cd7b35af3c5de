#include "core/files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/log.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "platform/kernel/kernel32.h"

namespace ovr
{

namespace
{

namespace fs = std::filesystem;

bool lf_hasXmlExtension(const fs::path& file)
{
    return gf_upperEquals(".XML", file.extension().string());
}

// Removes the regular files of a folder that `wanted` accepts; failures are
// logged and the loop goes on. File-system errors of the folder itself end
// the function with a warning carrying its name.
template <class Pred> void lf_removeFilesIn(const fs::path& folder, const char* functionName, Pred wanted)
{
    try
    {
        fs::file_status status = fs::status(folder);
        if (!fs::is_directory(status))
            return;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        {
            if (!entry.is_regular_file() || !wanted(entry.path()))
                continue;
            std::error_code ec;
            if (!fs::remove(entry.path(), ec) && ec)
                gf_logWarning(fmt::format("Failed to remove {} ({})", entry.path().string(), ec.message()));
        }
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{} exception: {}", functionName, e.what()));
    }
}

// One temporary name per file, so that a save cut short (the process
// killed) leaves at most one file behind, which the next save reuses and
// removes. Writers of one file take turns: each file maps to one of a few
// process-wide locks.
fs::path lf_temporaryName(const fs::path& file)
{
    return fs::path(file) += ".tmp";
}

std::mutex& lf_replaceLock(const fs::path& file)
{
    static std::array<std::mutex, 32> locks;
    std::error_code ec;
    fs::path full = fs::absolute(file, ec);
    if (ec)
        full = file;
    return locks[std::hash<std::string>{}(full.lexically_normal().string()) % locks.size()];
}

} // namespace

std::FILE* gf_openFile(const fs::path& file, const char* mode)
{
#ifdef _WIN32
    // The narrow fopen reads the name in the ANSI code page; the modes are ASCII.
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(file.c_str(), wideMode.c_str());
#else
    return std::fopen(file.c_str(), mode);
#endif
}

namespace
{

bool lf_appendAll(std::FILE* file, std::string& bytes)
{
    // Unbuffered: no buffer of the C library's own, allocated and freed with
    // each file, between the system and the block. Read to the end in blocks
    // rather than asking for the size first: a file smaller than a block
    // takes a read and the one that finds its end. The block is not cleared:
    // a page of it is touched only when a read reaches it.
    std::setvbuf(file, nullptr, _IONBF, 0);
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    thread_local const std::unique_ptr<char[]> block(new char[kBlock]);
    bool read = true;
    for (;;)
    {
        const std::size_t got = std::fread(block.get(), 1, kBlock, file);
        bytes.append(block.get(), got);
        if (got < kBlock)
        {
            read = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return read;
}

} // namespace

bool gf_appendFileBytes(const std::string& utf8Path, std::string& bytes)
{
#ifdef _WIN32
    std::FILE* file = _wfopen(gf_utf8ToWideLenient(utf8Path).c_str(), L"rb");
#else
    std::FILE* file = std::fopen(utf8Path.c_str(), "rb");
#endif
    return file != nullptr && lf_appendAll(file, bytes);
}

bool gf_appendFileBytes(const fs::path& file, std::string& bytes)
{
    std::FILE* opened = gf_openFile(file, "rb");
    return opened != nullptr && lf_appendAll(opened, bytes);
}

void gf_removeFileWarn(const fs::path& file)
{
    if (!fs::exists(file))
        return;
    std::error_code ec;
    if (!fs::remove(file, ec) && ec)
        gf_logWarning(
            fmt::format("Warning: could not remove {}, errorcode: {}", file.string(), ec.message()));
}

void gf_removeFilesFromDirectory(const fs::path& folder)
{
    lf_removeFilesIn(folder, "gf_removeFilesFromDirectory", [](const fs::path&) { return true; });
}

void gf_removeXMLFilesFromDirectory(const fs::path& folder)
{
    lf_removeFilesIn(folder, "gf_removeXMLFilesFromDirectory", lf_hasXmlExtension);
}

std::int64_t gf_countFolderEntries(const fs::path& folder)
{
    if (!fs::exists(folder))
        return 0;
    std::int64_t count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

std::vector<FixedCode<4>> gf_listIcaoXmlFiles(const fs::path& folder)
{
    std::vector<FixedCode<4>> codes;
    if (!fs::exists(folder))
        return codes;
    codes.reserve(512);

    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        if (entry.is_regular_file() && lf_hasXmlExtension(entry.path()) &&
            entry.path().stem().string().size() == 4)
            files.push_back(entry.path());
    }
    // Listings are sorted by name so that results do not depend on the file
    // system's order.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b)
              { return a.filename().string() < b.filename().string(); });

    for (const fs::path& file : files)
    {
        try
        {
            codes.emplace_back(file.stem().string());
        }
        catch (const std::invalid_argument& e)
        {
            gf_logWarning(fmt::format("gf_listIcaoXmlFiles: {} skipped: {}", file.string(), e.what()));
        }
    }
    return codes;
}

bool gf_flushToDisk(const fs::path& file)
{
    const std::wstring name = gf_utf8ToWideLenient(gf_pathToUtf8(file));
    HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    const bool flushed = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return flushed;
}

void gf_removeLeftoverTemporary(const fs::path& file)
{
    const std::scoped_lock lock(lf_replaceLock(file));
    std::error_code ec;
    fs::remove(lf_temporaryName(file), ec);
}

bool gf_replaceFile(const fs::path& file, const std::function<bool(std::ostream&)>& write)
{
    const std::scoped_lock lock(lf_replaceLock(file));
    fs::path temporary = lf_temporaryName(file);
    bool ok = false;
    {
        std::ofstream out(temporary, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!out.is_open())
        {
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
        ok = write(out);
        // Closing writes what is still buffered; a failure there is a failed save too.
        out.close();
        ok = ok && !out.fail() && gf_flushToDisk(temporary);
    }
    std::error_code ec;
    if (ok)
    {
        fs::rename(temporary, file, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(temporary, ec);
    return ok;
}

std::vector<fs::directory_entry> gf_sortedFolderEntries(const fs::path& folder, std::error_code& ec)
{
    // Each name is folded once, not at every comparison.
    std::vector<std::pair<std::string, fs::directory_entry>> named;
    ec.clear();
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    {
        std::string name = it->path().filename().string();
        gf_lowerAsciiInPlace(name);
        named.emplace_back(std::move(name), *it);
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<fs::directory_entry> entries;
    entries.reserve(named.size());
    for (auto& [name, entry] : named)
        entries.push_back(std::move(entry));
    return entries;
}

namespace
{

// Compares as the folded names of gf_sortedFolderEntries do, byte by byte
// without a folded copy of either: below zero when `a` comes first.
int lf_foldedCompare(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        const auto x = static_cast<unsigned char>(gf_lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(gf_lowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Sorted through their indexes, names equal when folded in listing order:
// moving the entries themselves at every step cost more than the compares.
void lf_sortByName(std::vector<ListedEntry>& entries, std::size_t nameAt)
{
    std::vector<std::uint32_t> indexes(entries.size());
    for (std::uint32_t i = 0; i < indexes.size(); ++i)
        indexes[i] = i;
    std::sort(indexes.begin(), indexes.end(),
              [&](std::uint32_t a, std::uint32_t b)
              {
                  const std::string_view x = std::string_view(entries[a].path).substr(nameAt);
                  const std::string_view y = std::string_view(entries[b].path).substr(nameAt);
                  const int order = lf_foldedCompare(x, y);
                  return order < 0 || (order == 0 && a < b);
              });
    std::vector<ListedEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::uint32_t i : indexes)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

bool lf_isNamed(const WCHAR* name, std::string_view wanted)
{
    std::size_t i = 0;
    for (; name[i] != 0; ++i)
    {
        if (i >= wanted.size() || name[i] >= 0x80 ||
            gf_lowerAscii(static_cast<char>(name[i])) != gf_lowerAscii(wanted[i]))
            return false;
    }
    return i == wanted.size();
}

// Most names are ASCII, which needs no converter.
void lf_appendName(std::string& text, const WCHAR* name)
{
    char ascii[MAX_PATH];
    std::size_t length = 0;
    for (; name[length] != 0; ++length)
    {
        if (name[length] >= 0x80 || length >= MAX_PATH)
        {
            while (name[length] != 0)
                ++length;
            text += gf_wideToUtf8(std::wstring_view(name, length));
            return;
        }
        ascii[length] = static_cast<char>(name[length]);
    }
    text.append(ascii, length);
}

std::wstring lf_findPattern(std::string_view prefix)
{
    std::wstring pattern;
    if (std::all_of(prefix.begin(), prefix.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        pattern.assign(prefix.begin(), prefix.end());
    else
        pattern = gf_utf8ToWide(prefix);
    pattern.push_back(L'*');
    return pattern;
}

// The errors std::filesystem reports for a folder that cannot be listed,
// with their texts.
struct ListingError
{
    DWORD error;
    std::errc code;
};
constexpr ListingError kListingErrors[] = {
    {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_DIRECTORY, std::errc::not_a_directory},
    {ERROR_ACCESS_DENIED, std::errc::permission_denied},
    {ERROR_CANT_RESOLVE_FILENAME, std::errc::too_many_symbolic_link_levels},
    {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
    {ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
};

std::error_code lf_listingError(DWORD error)
{
    for (const ListingError& known : kListingErrors)
        if (known.error == error)
            return std::make_error_code(known.code);
    return {static_cast<int>(error), std::system_category()};
}

// A link named as the wanted file counts when it leads to a file, as the
// listing of std::filesystem has it.
bool lf_isLinkToFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(gf_utf8ToPath(path), ec) && !ec;
}

} // namespace

std::error_code gf_listFolder(std::string_view prefix, std::string_view fileName,
                              std::vector<ListedEntry>& entries)
{
    entries.clear();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(lf_findPattern(prefix).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        // An empty drive has not even "." to list; a folder that may not be
        // read is passed over.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_ACCESS_DENIED ? std::error_code()
                                                                             : lf_listingError(error);
    }
    std::error_code ec;
    do
    {
        const WCHAR* name = data.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
        // A name is made into a path only for an entry that is kept.
        const DWORD attributes = data.dwFileAttributes;
        const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (!folder && ((attributes & FILE_ATTRIBUTE_DEVICE) != 0 || !lf_isNamed(name, fileName)))
            continue;
        ListedEntry& entry = entries.emplace_back();
        entry.path.assign(prefix);
        lf_appendName(entry.path, name);
        entry.folder = folder;
        entry.link = link;
        if (!folder && link && !lf_isLinkToFile(entry.path))
            entries.pop_back();
    } while (FindNextFileW(find, &data));
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES)
        ec = lf_listingError(error);
    FindClose(find);
    if (entries.size() > 1)
        lf_sortByName(entries, prefix.size());
    return ec;
}

} // namespace ovr

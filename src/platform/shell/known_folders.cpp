/*
 * Answers known-folder queries for four folders, with test overrides taking precedence over
 * computed paths. The two app-data folders come from the program's own variable, then the XDG one,
 * then a folder under HOME. Both program-files folders start as /opt, and setProgramFilesFolders
 * can reset them. Every getter and setter works on one process-wide Folders record under its
 * mutex. SHGetKnownFolderPath returns a malloc'd UTF-16 copy, which CoTaskMemFree releases with
 * free.
 */
#include "platform/shell/known_folders.h"

#include "platform/win/test_support.h"
#include "platform/win/utf16.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace ovr::shell
{

namespace
{

using Path = std::filesystem::path;

// Empty variables count as unset. Example: with neither variable set and HOME=/home/u, the local
// folder is /home/u/.local/share; with HOME unset or empty there is no folder.
std::optional<Path> fromEnvironment(const char* own, const char* xdg, const char* homeRelative)
{
    for (const char* var : {own, xdg})
    {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0')
        {
            return Path(v);
        }
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
    {
        return std::nullopt;
    }
    return Path(home) / homeRelative;
}

struct Folders
{
    std::mutex mutex;
    // Read once, when folders() first builds the record; later changes to the environment are not
    // seen.
    const std::optional<Path> roaming = fromEnvironment("VORA_APPDATA", "XDG_CONFIG_HOME", ".config");
    const std::optional<Path> local = fromEnvironment("VORA_LOCALAPPDATA", "XDG_DATA_HOME", ".local/share");
    Path programFiles = "/opt";
    Path programFilesX86 = "/opt";
    // Set by tests: a path, or nullopt for "this system has no such folder".
    std::map<int, std::optional<Path>> overrides;
};

Folders& folders()
{
    static Folders f;
    return f;
}

// The slot numbers double as indexes into the array built in SHGetKnownFolderPath, so the two
// orders must match; -1 marks an id with no folder here.
int slot(const GUID& id)
{
    if (id == FOLDERID_RoamingAppData)
    {
        return 0;
    }
    if (id == FOLDERID_LocalAppData)
    {
        return 1;
    }
    if (id == FOLDERID_ProgramFiles)
    {
        return 2;
    }
    if (id == FOLDERID_ProgramFilesX86)
    {
        return 3;
    }
    return -1;
}

} // namespace

void setProgramFilesFolders(std::filesystem::path programFiles, std::filesystem::path programFilesX86)
{
    auto& f = folders();
    std::lock_guard lock(f.mutex);
    f.programFiles = std::move(programFiles);
    f.programFilesX86 = std::move(programFilesX86);
}

} // namespace ovr::shell

void ovr::platform_test::setKnownFolder(const GUID& id, std::optional<std::filesystem::path> path)
{
    auto& f = ovr::shell::folders();
    std::lock_guard lock(f.mutex);
    f.overrides[ovr::shell::slot(id)] = std::move(path);
}

void ovr::platform_test::clearKnownFolders()
{
    auto& f = ovr::shell::folders();
    std::lock_guard lock(f.mutex);
    f.overrides.clear();
}

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD /*flags*/, HANDLE /*token*/, PWSTR* path)
{
    using namespace ovr::shell;
    // A null out-pointer is refused; otherwise *path is set to null first, so every later failure
    // leaves it null.
    if (path == nullptr)
    {
        return E_INVALIDARG;
    }
    *path = nullptr;
    int which = slot(id);
    if (which < 0)
    {
        return E_INVALIDARG;
    }
    std::optional<Path> found;
    {
        auto& f = folders();
        std::lock_guard lock(f.mutex);
        // An override wins even when it holds nullopt, which reports the folder as missing instead
        // of falling back to the environment.
        if (auto it = f.overrides.find(which); it != f.overrides.end())
        {
            found = it->second;
        }
        else
        {
            const std::optional<Path> all[] = {f.roaming, f.local, f.programFiles, f.programFilesX86};
            found = all[which];
        }
    }
    if (!found)
    {
        return E_FOLDER_NOT_FOUND;
    }
    // The allocation and the copy both cover the length plus one unit, so the terminator is
    // included and the result is NUL-terminated.
    std::wstring units = ovr::win::unitsFromUtf8(found->string());
    auto* copy = static_cast<PWSTR>(std::malloc((units.size() + 1) * sizeof(WCHAR)));
    if (copy == nullptr)
    {
        return static_cast<HRESULT>(0x8007000Eu); // E_OUTOFMEMORY
    }
    std::memcpy(copy, units.c_str(), (units.size() + 1) * sizeof(WCHAR));
    *path = copy;
    return S_OK;
}

void CoTaskMemFree(LPVOID memory)
{
    std::free(memory);
}

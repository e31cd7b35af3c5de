// The folder of vora.exe as the working folder (platform/kernel/program_folder.h).
#include "platform/kernel/program_folder.h"

#include "module_folder.h"

#include <windows.h>

namespace ovr
{

std::wstring moduleFolder()
{
    // GetModuleFileNameW returns the buffer's size when the path was cut, so the buffer doubles
    // until the length is smaller: 260, then 520, and so on.
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
        {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    // "C:\vora.exe" gives "C:\", and "D:\Games\vora.exe" gives "D:\Games".
    path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash); // "C:\" keeps its backslash
    return path;
}

bool enterProgramFolder()
{
    const std::wstring folder = moduleFolder();
    // False when the folder is unknown or the directory cannot be entered.
    return !folder.empty() && SetCurrentDirectoryW(folder.c_str()) != FALSE;
}

} // namespace ovr

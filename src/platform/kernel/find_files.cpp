#include "platform/kernel/find_files.h"

#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/win/utf16.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

namespace
{

constexpr std::size_t kBufferBytes = 32 * 1024;

// The buffer of the thread's last closed listing, for its next one: a
// buffer this large taken from the heap and given back for every folder
// made the allocator tidy its small free blocks each time.
thread_local std::unique_ptr<char[]> t_spareBuffer;

// One open listing: the folder's descriptor and the entries the last read
// of it returned. Each read asks for as many entries as the buffer holds: a
// folder of a few hundred entries is read in one call and the one that finds
// its end.
struct FindObject
{
    int fd = -1;
    std::unique_ptr<char[]> buffer{t_spareBuffer ? std::move(t_spareBuffer)
                                                 : std::make_unique_for_overwrite<char[]>(kBufferBytes)};
    std::size_t filled = 0;
    std::size_t at = 0;

    FindObject() = default;
    FindObject(const FindObject&) = delete;
    FindObject& operator=(const FindObject&) = delete;
    ~FindObject()
    {
        if (fd >= 0)
            close(fd);
        t_spareBuffer = std::move(buffer);
    }
};

DWORD lf_findError(int err)
{
    switch (err)
    {
    case ENOENT:
        return ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
        return ERROR_DIRECTORY;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ovr::kernel::errorFromErrno(err);
    }
}

std::string lf_narrow(std::wstring_view units)
{
    std::string text;
    text.reserve(units.size());
    for (const WCHAR unit : units)
    {
        if (unit >= 0x80)
            return ovr::win::utf8FromUnits(units);
        text.push_back(static_cast<char>(unit));
    }
    return text;
}

void lf_setName(WIN32_FIND_DATAW& data, std::string_view name)
{
    constexpr std::size_t room = MAX_PATH - 1;
    std::size_t length = 0;
    bool ascii = true;
    for (const char c : name)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
    {
        for (; length < name.size() && length < room; ++length)
            data.cFileName[length] = static_cast<WCHAR>(name[length]);
    }
    else
    {
        const std::wstring units = ovr::win::unitsFromUtf8(name);
        for (; length < units.size() && length < room; ++length)
            data.cFileName[length] = units[length];
    }
    data.cFileName[length] = 0;
    data.cAlternateFileName[0] = 0;
}

DWORD lf_attributesOf(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return S_ISREG(status.st_mode) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DEVICE;
}

// A link's attributes: what it leads to, with the reparse bit. A link that
// leads nowhere is a file link, as on Windows.
DWORD lf_linkAttributes(int folder, const char* name)
{
    struct stat status
    {
    };
    if (fstatat(folder, name, &status, 0) != 0)
        return FILE_ATTRIBUTE_REPARSE_POINT;
    return FILE_ATTRIBUTE_REPARSE_POINT | (lf_attributesOf(status) & ~FILE_ATTRIBUTE_NORMAL);
}

// The entry's type from the listing; the file system is asked only for a
// link (what it leads to) and where the listing does not say.
DWORD lf_attributes(int folder, const dirent64& entry)
{
    switch (entry.d_type)
    {
    case DT_DIR:
        return FILE_ATTRIBUTE_DIRECTORY;
    case DT_REG:
        return FILE_ATTRIBUTE_NORMAL;
    case DT_LNK:
        return lf_linkAttributes(folder, entry.d_name);
    case DT_UNKNOWN:
    {
        struct stat status
        {
        };
        if (fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return FILE_ATTRIBUTE_NORMAL;
        return S_ISLNK(status.st_mode) ? lf_linkAttributes(folder, entry.d_name) : lf_attributesOf(status);
    }
    default:
        return FILE_ATTRIBUTE_DEVICE;
    }
}

// The next entry into `data`; false with the last error set at the end or
// on a failed read.
bool lf_next(FindObject& find, WIN32_FIND_DATAW& data)
{
    if (find.at >= find.filled)
    {
        const ssize_t got = getdents64(find.fd, find.buffer.get(), kBufferBytes);
        if (got < 0)
        {
            SetLastError(lf_findError(errno));
            return false;
        }
        if (got == 0)
        {
            SetLastError(ERROR_NO_MORE_FILES);
            return false;
        }
        find.filled = static_cast<std::size_t>(got);
        find.at = 0;
    }
    const auto* entry = reinterpret_cast<const dirent64*>(find.buffer.get() + find.at);
    find.at += entry->d_reclen;
    // The fields one by one: clearing the whole of it (a kilobyte with the
    // name's room) for every entry cost more than the rest of the entry.
    data.dwFileAttributes = lf_attributes(find.fd, *entry);
    data.ftCreationTime = data.ftLastAccessTime = data.ftLastWriteTime = FILETIME{0, 0};
    data.nFileSizeHigh = data.nFileSizeLow = 0;
    data.dwReserved0 = data.dwReserved1 = 0;
    lf_setName(data, entry->d_name);
    return true;
}

} // namespace

HANDLE FindFirstFileExW(LPCWSTR fileName, FINDEX_INFO_LEVELS /*infoLevel*/, LPVOID findData,
                        FINDEX_SEARCH_OPS searchOp, LPVOID /*searchFilter*/, DWORD /*additionalFlags*/)
{
    const std::wstring_view pattern(fileName == nullptr ? L"" : fileName,
                                    fileName == nullptr ? 0 : ovr::win::unitLength(fileName));
    const bool everything = pattern == L"*" || pattern.ends_with(L"/*") || pattern.ends_with(L"\\*");
    if (findData == nullptr || searchOp != FindExSearchNameMatch || !everything)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string folder =
        pattern.size() == 1 ? std::string(".") : lf_narrow(pattern.substr(0, pattern.size() - 1));
    auto find = std::make_unique<FindObject>();
    find->fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (find->fd < 0)
    {
        SetLastError(lf_findError(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (!lf_next(*find, *static_cast<WIN32_FIND_DATAW*>(findData)))
    {
        if (GetLastError() == ERROR_NO_MORE_FILES)
            SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return find.release();
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData)
{
    if (find == nullptr || find == INVALID_HANDLE_VALUE || findData == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return lf_next(*static_cast<FindObject*>(find), *findData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (find == nullptr || find == INVALID_HANDLE_VALUE)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<FindObject*>(find);
    return TRUE;
}

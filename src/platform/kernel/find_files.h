// FindFirstFileExW, FindNextFileW and FindClose for listing one folder: the
// pattern "<folder>\*" (or "<folder>/*") alone, every entry with "." and
// "..", in the order the file system keeps them. The attributes tell a
// folder, a link (a reparse point, with the folder bit when it leads to a
// folder, as a directory link has it on Windows) and, where Windows has none,
// an entry that is no file to read (a device, a pipe, a socket), which gets
// FILE_ATTRIBUTE_DEVICE. Only the attributes and the name are filled in.
// Names that are no UTF-8 come back with U+FFFD, as the other file functions
// of the stand-in take them.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/last_error.h"

constexpr DWORD MAX_PATH = 260;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD FIND_FIRST_EX_LARGE_FETCH = 0x00000002;

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

enum FINDEX_INFO_LEVELS
{
    FindExInfoStandard,
    FindExInfoBasic,
    FindExInfoMaxInfoLevel
};

enum FINDEX_SEARCH_OPS
{
    FindExSearchNameMatch,
    FindExSearchLimitToDirectories,
    FindExSearchLimitToDevices,
    FindExSearchMaxSearchOp
};

// INVALID_HANDLE_VALUE with the last error set when the folder cannot be
// listed (ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY for a file, ERROR_ACCESS_DENIED,
// ERROR_INVALID_PARAMETER for another pattern). The handle is closed with
// FindClose, not CloseHandle.
HANDLE FindFirstFileExW(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevel, LPVOID findData,
                        FINDEX_SEARCH_OPS searchOp, LPVOID searchFilter, DWORD additionalFlags);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);
BOOL FindClose(HANDLE find);

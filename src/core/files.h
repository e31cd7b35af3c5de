// Small file-system functions that the start-up, the settings, the data-file
// readers and writers and the scanners share. Removals never throw for a
// failed removal; they write a warning.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/fixed_code.h"

namespace ovr
{

// Opens a file as std::fopen does, with a name that is not limited to the
// ANSI code page on Windows.
std::FILE* gf_openFile(const std::filesystem::path& file, const char* mode);
// Appends the whole of a file to `bytes`, the path given as UTF-8 text or as
// a path; false when it cannot be opened or read to its end.
bool gf_appendFileBytes(const std::string& utf8Path, std::string& bytes);
bool gf_appendFileBytes(const std::filesystem::path& file, std::string& bytes);
// Removes a file if it exists; a failed removal is logged. A failed existence
// query (other than "not found") throws std::filesystem::filesystem_error.
void gf_removeFileWarn(const std::filesystem::path& file);
// Removes every regular file directly in the folder; sub-folders stay.
void gf_removeFilesFromDirectory(const std::filesystem::path& folder);
// Removes every regular file directly in the folder whose extension is .xml
// in any letter case.
void gf_removeXMLFilesFromDirectory(const std::filesystem::path& folder);
// Entries directly in the folder, files and sub-folders alike; 0 when the
// folder does not exist. Throws std::filesystem::filesystem_error when it
// cannot be read.
std::int64_t gf_countFolderEntries(const std::filesystem::path& folder);
// The codes of the airport files (a four-character stem and the extension
// .xml in any case) directly in the folder, in the order of their names; a
// four-character stem that is not a code is skipped with a warning.
std::vector<FixedCode<4>> gf_listIcaoXmlFiles(const std::filesystem::path& folder);

// The entries directly in a folder, sorted by name with ASCII letters folded
// (the order in which Windows lists them); folders that may not be read are
// passed over. `ec` holds the error when listing fails; the entries read
// before it are returned.
std::vector<std::filesystem::directory_entry> gf_sortedFolderEntries(const std::filesystem::path& folder,
                                                                     std::error_code& ec);

// One entry of gf_listFolder, as the listing gives it, without asking the
// file system again.
struct ListedEntry
{
    std::string path;    // the prefix given, then the entry's name (UTF-8)
    bool folder = false; // a folder, or a link or junction to one
    bool link = false;   // a link or a junction
};

// The folders directly in a folder and its files named `fileName` (ASCII
// letters in any case), in the order of gf_sortedFolderEntries. `prefix` is
// the folder's path with the separator that comes before a name in it
// ("C:\x\", "/x/"). Lean where gf_sortedFolderEntries is not: one call to
// the system per few hundred entries, no path object and no name kept of an
// entry that is neither. A folder that may not be read lists as empty.
// Clears `entries`; returns the error of a listing that failed, with the
// entries read before it kept.
std::error_code gf_listFolder(std::string_view prefix, std::string_view fileName,
                              std::vector<ListedEntry>& entries);

// The file's data on the disk, not only in the system's cache: a file
// renamed over another before that could be empty after a power cut. A file
// that cannot be opened again for it (a scanner holding it) is left to the
// system; false when the flush itself fails.
bool gf_flushToDisk(const std::filesystem::path& file);

// Writes a file through `write` into a temporary file beside it, flushes that
// to the disk and renames it over the file, so a reader never sees it half
// written, a failed write leaves the old file as it was, and a power cut
// leaves the old file or the whole new one. False when the temporary file
// cannot be made, `write` returns false, the stream or the flush fails or
// the rename fails.
// The temporary file is "<file>.tmp", one per file: a save cut short leaves
// at most that one, which the next save overwrites.
bool gf_replaceFile(const std::filesystem::path& file, const std::function<bool(std::ostream&)>& write);
// Removes what a save of `file` cut short left behind (at start).
void gf_removeLeftoverTemporary(const std::filesystem::path& file);

} // namespace ovr

// What the updater's tests replace.
#pragma once

#include <atomic>
#include <cstdint>

namespace ovr::detail
{

// Whether this system can run the installer of a new version (a Windows
// program). Without it a new version is announced and the start goes on.
extern std::atomic<bool> g_installerRuns;

// The most the program package may take, downloaded and unpacked: a program
// package of a few tens of megabytes with room to grow. Tests lower it.
inline constexpr std::uintmax_t kInstallerByteCap = std::uintmax_t{512} << 20;
extern std::atomic<std::uintmax_t> g_installerByteCap;

} // namespace ovr::detail

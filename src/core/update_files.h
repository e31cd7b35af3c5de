// What the update service sends, read: versions.json, the versions it
// publishes by member, and the program package, a zip that holds the
// installer. Both come from outside, so the readers take anything: a member
// that is not a version counts as 0.0.0, and only a Windows program within
// its cap is ever unpacked as the installer.
#pragma once

#include "core/version_data.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ovr
{

class PublishedVersions
{
  public:
    // None when the text is no JSON. A root that is no object publishes no
    // version.
    static std::optional<PublishedVersions> read(std::string_view json);
    // The member's version, none when there is no such member; numbers that
    // cannot be read count as 0.0.0, as a stored version's do.
    std::optional<VersionData> of(std::string_view key) const;

  private:
    // Each member's value as JSON text, read only when asked for.
    std::map<std::string, std::string, std::less<>> m_members;
};

// Unpacks the installer of the program package `zip` (the entry named as
// `target`'s file name, or else the archive's only file) into `target`,
// never more than `cap` bytes: an entry stated larger is not unpacked, and
// the unpacking stops at the cap whatever the archive states. Empty when
// `target` then holds a Windows program; else why not, and no `target` is
// left (an older one is removed first).
std::string gf_unpackInstaller(const std::filesystem::path& zip, const std::filesystem::path& target,
                               std::uintmax_t cap);

} // namespace ovr

#include "core/update_files.h"

#include "core/text_convert.h"
#include "core/zip_archive.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <span>
#include <system_error>
#include <vector>

namespace ovr
{

namespace
{

namespace fs = std::filesystem;

constexpr std::size_t kUnzipChunkBytes = 524288;

// The parts of a Windows program's headers that tell it from anything else.
constexpr std::size_t kDosHeaderBytes = 64;
constexpr std::size_t kPeOffsetAt = 0x3C;
constexpr std::size_t kCoffCharacteristicsAt = 4 + 18; // after "PE\0\0"
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDynamicLibrary = 0x2000;
// Where a real program's PE header lies at the latest.
constexpr std::uint32_t kLatestPeOffset = 1 << 16;

// The entry that holds the installer: the one named as the installer, or
// else the archive's only file. None when the archive holds anything else,
// so that no other file is ever written under the installer's name.
std::optional<std::string> lf_installerEntry(const ZipArchive& archive, const fs::path& installerName)
{
    std::vector<std::string> files;
    std::vector<std::string> named;
    for (const std::string& name : archive.entryNames())
    {
        if (name.empty() || name.back() == '/')
        {
            continue; // a folder
        }
        files.push_back(name);
        if (gf_utf8ToPath(name).filename() == installerName)
        {
            named.push_back(name);
        }
    }
    if (named.size() == 1)
    {
        return named.front();
    }
    if (named.empty() && files.size() == 1)
    {
        return files.front();
    }
    return std::nullopt;
}

std::uint32_t lf_littleEndian(const unsigned char* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i > 0; --i)
    {
        value = (value << 8) | bytes[i - 1];
    }
    return value;
}

// The file is a Windows program: a DOS header pointing at a PE header whose
// COFF characteristics say executable image and not a library.
bool lf_isWindowsProgram(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, kDosHeaderBytes> dos{};
    if (!in.read(reinterpret_cast<char*>(dos.data()), dos.size()) || dos[0] != 'M' || dos[1] != 'Z')
    {
        return false;
    }
    const std::uint32_t peAt = lf_littleEndian(&dos[kPeOffsetAt], 4);
    std::array<unsigned char, kCoffCharacteristicsAt + 2> pe{};
    if (peAt < kDosHeaderBytes || peAt > kLatestPeOffset || !in.seekg(peAt) ||
        !in.read(reinterpret_cast<char*>(pe.data()), pe.size()))
    {
        return false;
    }
    const auto characteristics = static_cast<std::uint16_t>(lf_littleEndian(&pe[kCoffCharacteristicsAt], 2));
    return pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 && pe[3] == 0 &&
           (characteristics & kExecutableImage) != 0 && (characteristics & kDynamicLibrary) == 0;
}

// Writes the entry into `target`, never more than `cap`; the reason when it
// is not a whole Windows program then.
std::string lf_unzip(const ZipArchive& archive, const std::string& entry, const std::string& zipName,
                     const fs::path& target, std::uintmax_t cap)
{
    if (const std::optional<std::uint64_t> stated = archive.entrySize(entry); stated && *stated > cap)
    {
        return fmt::format("{} in {} would unpack to {} bytes, more than the {} an installer may take; "
                           "not unzipped",
                           entry, zipName, *stated, cap);
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
    {
        return fmt::format("Could not create output file {}", gf_pathToUtf8(target));
    }
    std::uintmax_t written = 0;
    bool tooLarge = false;
    const int code = archive.readEntryInChunks(entry, kUnzipChunkBytes,
                                               [&](std::span<const std::byte> chunk)
                                               {
                                                   if (chunk.size() > cap - written)
                                                   {
                                                       tooLarge = true;
                                                       return false;
                                                   }
                                                   written += chunk.size();
                                                   out.write(reinterpret_cast<const char*>(chunk.data()),
                                                             static_cast<std::streamsize>(chunk.size()));
                                                   return static_cast<bool>(out);
                                               });
    out.close();
    if (tooLarge)
    {
        return fmt::format("{} in {} unpacks to more than {} bytes; unzipping stopped", entry, zipName, cap);
    }
    if (code != 0)
    {
        return fmt::format("Unzipping error code: {}", code);
    }
    if (!out)
    {
        return fmt::format("Could not write {}", gf_pathToUtf8(target));
    }
    if (!lf_isWindowsProgram(target))
    {
        return fmt::format("{} in {} is no Windows program; it is not offered as the new version", entry,
                           zipName);
    }
    return {};
}

} // namespace

std::optional<PublishedVersions> PublishedVersions::read(std::string_view json)
{
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded())
    {
        return std::nullopt;
    }
    PublishedVersions published;
    if (root.is_object())
    {
        for (const auto& [key, value] : root.items())
        {
            published.m_members.insert_or_assign(
                key, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        }
    }
    return published;
}

std::optional<VersionData> PublishedVersions::of(std::string_view key) const
{
    const auto it = m_members.find(key);
    if (it == m_members.end())
    {
        return std::nullopt;
    }
    return VersionData(it->second);
}

std::string gf_unpackInstaller(const fs::path& zip, const fs::path& target, std::uintmax_t cap)
{
    const std::string zipName = gf_pathToUtf8(zip);
    std::error_code ec;
    fs::remove(target, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
    {
        return fmt::format("Warning: could not remove old installer: {}", ec.message());
    }
    std::string error;
    const std::optional<ZipArchive> archive = ZipArchive::openReadOnly(zip, &error);
    if (!archive)
    {
        return fmt::format("Could not open {}", zipName);
    }
    const std::optional<std::string> entry = lf_installerEntry(*archive, target.filename());
    if (!entry)
    {
        return fmt::format("{} holds no single installer; nothing was unzipped", zipName);
    }
    std::string why = lf_unzip(*archive, *entry, zipName, target, cap);
    if (!why.empty())
    {
        fs::remove(target, ec);
    }
    return why;
}

} // namespace ovr

#include <fmt/format.h>
#include <pugixml.hpp>

#include <system_error>

#include "airports/apf_locate.h"
#include "core/download.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/path_exists.h"

namespace ovr
{

namespace
{

namespace fs = std::filesystem;

// An airport's parking file is XML of at most a few megabytes; it is fetched
// while the parking waits for it.
constexpr DownloadBudget kAirportFileBudget{std::uintmax_t{16} << 20, std::chrono::seconds(60)};

// Why the file does not read as an airport file (its stands are under
// `parkpositions`, below `root` or at the top); empty when it does.
std::string lf_notAnAirportFile(const fs::path& file)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(file.c_str());
    if (!parsed)
        return fmt::format("it is no XML: {}", parsed.description());
    const pugi::xml_node root = document.child("root");
    if (!(root ? root : static_cast<pugi::xml_node>(document)).child("parkpositions"))
        return "it holds no parkpositions";
    return {};
}

} // namespace

std::string gf_downloadAirportFile(std::string_view archiveName, const std::filesystem::path& localPath)
{
    const std::string url =
        fmt::format("{}{}/{}", gf_downloadBase(), g_simIs2020.load() != 0 ? "MSFS" : "MSFS2024", archiveName);
    // The download lands beside the local copy and replaces it only once it
    // reads as an airport file.
    fs::path fetched = localPath;
    fetched += ".new";
    const CurlHandle handle(curl_easy_init());
    std::string message;
    if (!gf_download(handle.get(), url, fetched, true, kAirportFileBudget))
    {
        message = fmt::format("failed to download: '{}'", url);
    }
    else if (const std::string why = lf_notAnAirportFile(fetched); !why.empty())
    {
        message = fmt::format("'{}' is no airport file ({})", url, why);
    }
    else
    {
        std::error_code ec;
        fs::rename(fetched, localPath, ec);
        if (!ec)
            return {};
        message = fmt::format("'{}' could not be put in place: {}", url, ec.message());
    }
    std::error_code ec;
    fs::remove(fetched, ec);
    // An earlier download's copy must not pass for this airport's file.
    if (gf_pathExists(localPath))
        fs::remove(localPath);
    gf_log(message);
    return message;
}

} // namespace ovr

/*
 * Checks a downloaded data file by decrypting it to a temporary plain copy, parsing that copy as
 * XML and looking for the wanted section under "root".
 */
#include "core/data_file_check.h"

#include "core/globals.h"
#include "core/stream_decrypt.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <system_error>

namespace ovr
{

bool gf_dataFileReads(const std::filesystem::path& encrypted, std::string_view section, std::string& why)
{
    std::filesystem::path plain = encrypted;
    plain += ".check.xml";
    if (!gf_streamDecrypt(encrypted, plain))
    {
        why = "it does not decrypt";
        return false;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(plain.c_str());
    std::error_code ec;
    // The plain copy is removed before the parse result is judged, so it goes whether the XML read
    // or not; a failed removal is ignored.
    std::filesystem::remove(plain, ec);
    if (!parsed)
    {
        why = fmt::format("its text is no XML: {}", parsed.description());
        return false;
    }
    // Copied into a std::string because pugixml takes a null-terminated name, which a string_view
    // need not end in.
    const std::string name(section);
    if (!document.child("root").child(name.c_str()))
    {
        why = fmt::format("it holds no {} section", name);
        return false;
    }
    return true;
}

std::string gf_dataFileRemedy()
{
    // Argument {0} is used twice, so the short name appears in both halves.
    return fmt::format("{0} fetches it again at its next start when its update service can be reached; else "
                       "install {0} again",
                       g_programShortName);
}

} // namespace ovr

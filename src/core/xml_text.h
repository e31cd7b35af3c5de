// The bytes of an XML file as the text the parser is given. The parser knows
// UTF-8 and UTF-16/32 only: a file saved in a single-byte code page (older
// editors save parameters.xml so, with or without encoding="windows-1252")
// would keep each such byte raw in its values, as text that is no UTF-8 and
// that Windows makes no path of, and a rewrite would then declare UTF-8 over
// those bytes. Such a file is converted to UTF-8 before it is parsed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace ovr
{

// The file's text as UTF-8, its declaration left as it is: a declared
// single-byte encoding (Windows code pages 1250..1258, ISO-8859-1) is
// converted from; UTF-8, declared or not, stays when it is valid; any other
// bytes (an encoding that cannot be read, or a file that claims UTF-8 but is
// not) are taken as the ANSI code page. None for UTF-16 and UTF-32, which the
// parser reads itself.
std::optional<std::string> gf_xmlTextAsUtf8(std::string_view bytes);

// Parses an XML file's bytes: as UTF-8 after the conversion above, else
// with the parser's own detection.
pugi::xml_parse_result gf_loadXmlBytes(pugi::xml_document& document, std::string_view bytes);

} // namespace ovr

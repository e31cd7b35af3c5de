// A setting of parameters.xml taken as a path. Windows makes a path only of
// text that is valid UTF-8 (a lone surrogate written as a character
// reference in the file is not); such a value is refused, naming the file and
// the setting, rather than ending the session with the library's own words.
#pragma once

#include <filesystem>

#include "core/parameter.h"

namespace ovr
{

// Throws UserErrorException 44 when the value cannot be a path.
std::filesystem::path gf_settingPath(const StringParameter& setting);

} // namespace ovr

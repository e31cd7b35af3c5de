/*
 * Turns a string setting into a filesystem path, and refuses a value that is not valid UTF-8 with
 * user error 44, naming the setting and the parameters file.
 */
#include "core/setting_path.h"

#include <fmt/format.h>

#include "core/encoding.h"
#include "core/paths.h"
#include "core/text_convert.h"
#include "core/user_error.h"

namespace ovr
{

namespace
{

constexpr std::int32_t kSettingNoPathError = 44;

} // namespace

std::filesystem::path gf_settingPath(const StringParameter& setting)
{
    const std::string value = setting.value();
    if (!gf_isValidUtf8(value))
    {
        throw UserErrorException(
            kSettingNoPathError,
            fmt::format(
                "The setting {} in {} is no path Windows can use: correct it there or remove the line",
                setting.name, gf_pathToUtf8(g_parametersFile)));
    }
    // The conversion runs only on text that has already passed the UTF-8 check.
    return gf_utf8ToPath(value);
}

} // namespace ovr

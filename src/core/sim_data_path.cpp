/*
 * Picks the 2020 or the 2024 install-path setting by g_simIs2020 and joins `relative` onto its
 * checked path.
 */
#include "core/sim_data_path.h"

#include "core/globals.h"
#include "core/parameters.h"
#include "core/setting_path.h"

namespace ovr
{

std::filesystem::path gf_simDataPath(const std::filesystem::path& relative)
{
    const StringParameter& setting = g_simIs2020.load() != 0 ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH;
    return gf_settingPath(setting) / relative;
}

} // namespace ovr

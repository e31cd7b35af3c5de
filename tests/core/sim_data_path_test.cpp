#include "core/sim_data_path.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/text_convert.h"
#include "core/user_error.h"

namespace ovr
{
namespace
{

TEST(SimDataPath, FollowsTheSelectedSimulator)
{
    std::uint8_t saved = g_simIs2020;
    MSFS_INSTALL_PATH.setValue("/sims/2020");
    MSFS_2024_INSTALL_PATH.setValue("/sims/2024");
    g_simIs2020 = 1;
    EXPECT_EQ(gf_simDataPath("Community"), std::filesystem::path("/sims/2020/Community"));
    g_simIs2020 = 0;
    EXPECT_EQ(gf_simDataPath("Community"), std::filesystem::path("/sims/2024/Community"));
    MSFS_2024_INSTALL_PATH.setValue("");
    EXPECT_EQ(gf_simDataPath("Community"), std::filesystem::path("Community"));
    MSFS_INSTALL_PATH.setValue("");
    g_simIs2020 = saved;
}

// A value Windows can make no path of (a lone surrogate written as a
// character reference) stops the session with the setting and the file
// named, not with the library's conversion error.
TEST(SimDataPath, ASettingThatCannotBeAPathIsNamed)
{
    std::uint8_t saved = g_simIs2020;
    g_simIs2020 = 1;
    MSFS_INSTALL_PATH.setValue("C:\\Packages\xED\xA0\x80");
    try
    {
        gf_simDataPath("Community");
        ADD_FAILURE() << "taken as a path";
    }
    catch (const UserErrorException& e)
    {
        EXPECT_EQ(e.code(), 44);
        EXPECT_EQ(std::string(e.what()),
                  "44: The setting MSFS_INSTALL_PATH in " + gf_pathToUtf8(g_parametersFile) +
                      " is no path Windows can use: correct it there or remove the line");
    }
    MSFS_INSTALL_PATH.setValue("");
    g_simIs2020 = saved;
}

} // namespace
} // namespace ovr

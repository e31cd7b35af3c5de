// Lets tests point the service client at a fake service on a loopback port
// and log in with a licence of their own.
#pragma once

#include <filesystem>
#include <string>

namespace ovr::detail
{

void setRtApiBase(std::string base);
// In place of VORA_RT_LICENSE.
void setRtLicence(std::string licence);
// In place of license.txt in the settings folder; the empty path goes back.
void setRtLicenceFile(std::filesystem::path file);

} // namespace ovr::detail

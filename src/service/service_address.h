// Where the live-traffic web API is and which licence the program logs in
// with. Both come from the environment once per process (VORA_RT_API_BASE,
// VORA_RT_LICENSE); without the variable the licence is the first line of
// license.txt in the settings folder, read at each login, so that a Windows
// user need not set an environment variable. The licence is only ever sent,
// never logged.
#pragma once

#include <filesystem>
#include <string>

namespace ovr
{

// The address the "/v5/..." paths are joined to, without a trailing '/';
// the service's public HTTPS address unless VORA_RT_API_BASE names another.
std::string gf_rtApiBase();

// The licence sent with the login: VORA_RT_LICENSE, else the first line of
// the licence file that holds more than blanks; empty when neither gives one.
std::string gf_rtLicence();
// The licence file: license.txt in the settings folder.
std::filesystem::path gf_rtLicenceFile();

} // namespace ovr

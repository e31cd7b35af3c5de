// The session with the live-traffic web API: the login before the reader
// threads start, which yields the session id, the rate limits and the
// account's type and expiry, and the logout after both readers ended.
#pragma once

#include "core/shared_value.h"

#include <string>

namespace ovr
{

// The account line the main window paints ("professional" or "standard" and
// the days left).
extern SharedValue<std::string> g_accountText;

// The login as the session start calls it, on the start-up thread. A login
// is a 2xx reply with status 200 and a session id. A service that cannot
// answer now (5xx or 429, as HTTP status or status, or no reply) is asked
// again after a growing pause (service_outage.h). Throws UserErrorException
// 402, 404 or 405 (after 10 s on the status line). Any other failure, and a
// service that stays unavailable, ends the session with "READER ERROR" and
// a restart, the reason on the status line.
void gf_authenticater();

// What the user is told when no licence is set (user error 400): where to
// give it.
inline constexpr int kErrorNoLicence = 400;
std::string gf_noLicenceText();

} // namespace ovr

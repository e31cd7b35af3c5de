// The login's and the logout's replies read, apart from their requests: for
// the tests and the fuzz targets.
#pragma once

#include "service/reply_reader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ovr::detail
{

// What the login takes from its reply. A field of another JSON type than
// the one it needs counts as absent.
struct LoginReply
{
    // "status" as an integer, or as a text of digits; none when absent.
    std::optional<std::int64_t> status;
    std::string message;
    std::optional<std::int64_t> wrrl;
    std::string server = "?";
    std::int64_t type = 1;
    // Empty when the reply holds none.
    std::string guid;
    std::int64_t expiry = 0;
};

// Throws ReplyNotJson for a reply that is not wholly JSON and
// std::invalid_argument for one that is not an object.
LoginReply readLoginReply(ReplyReader& replies, const std::string& reply);

struct LogoutReply
{
    std::int32_t status = 100;
    std::string message;
    std::string server;
};

// None for a reply that is no JSON (logged); throws std::invalid_argument
// for one that is not an object or whose fields have the wrong types.
std::optional<LogoutReply> readLogoutReply(ReplyReader& replies, const std::string& reply);

// Forgets a session an earlier logout left open, and that one may linger
// (they outlive a restart of the session, not a test).
void forgetLingeringSessions();

} // namespace ovr::detail

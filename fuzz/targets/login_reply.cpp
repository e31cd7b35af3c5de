// A reply to the login and to the logout, read as the session reads them:
// the login's status (a number or a text of digits), session id, rate
// limit, server, account type and expiry, each of any JSON type; the
// logout's status, message and server.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz_support.h"
#include "service/reply_reader.h"
#include "service/service_login_detail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovr;
    fuzz::countInput();
    fuzz::workFolder();
    static ReplyReader replies;
    const std::string reply(fuzz::asText(data, size));
    try
    {
        (void)detail::readLoginReply(replies, reply);
    }
    catch (const std::exception&)
    {
        // the login fails and the session restarts
    }
    try
    {
        (void)detail::readLogoutReply(replies, reply);
    }
    catch (const std::exception&)
    {
        // the logout is logged as failed
    }
    return 0;
}

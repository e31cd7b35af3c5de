#include "service/service_login.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/parameters_file.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/time.h"
#include "core/user_error.h"
#include "core/window_repaint.h"
#include "service/reply_fields.h"
#include "service/service_address.h"
#include "service/service_login_detail.h"
#include "service/service_outage.h"
#include "service/service_panel.h"
#include "service/traffic_reader.h"
#include "service/weather_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <ctime>
#include <optional>
#include <stdexcept>

namespace ovr
{

SharedValue<std::string> g_accountText;

namespace
{

using namespace std::chrono_literals;

constexpr auto kRefusalPause = 10s;
constexpr std::chrono::milliseconds kLogoutDeadline{1500};
constexpr std::int64_t kTicksPerSecond = 10'000'000; // 100 ns ticks
constexpr std::int64_t kTicksPerDay = 864'000'000'000;
// Keeps expiry x 10^7 inside 64 bits for any expiry a reply may carry.
constexpr std::int64_t kLargestExpiry = 900'000'000'000;

std::string lf_loginBody()
{
    return fmt::format("license={}&software={}", gf_formValue(gf_rtLicence()),
                       gf_formValue(fmt::format("{}_{}", g_programShortName, g_version.text())));
}

// The statuses by which the service says the user must act; a restart
// cannot help.
bool lf_userMustAct(std::int64_t status)
{
    return status == 402 || status == 404 || status == 405;
}

constexpr std::size_t kLongestGuid = 128;

// A login that got no reply at all: a passing fault like a 503.
constexpr std::int32_t kStatusNoReply = -1;
// The service closes a session that is not used for a few minutes.
constexpr auto kOrphanedSessionLapse = std::chrono::minutes(5);
// When a session of this program may have been left open on the service: a
// login whose reply was lost on the way, or a logout that did not get
// through. A second session of the licence is refused (405) until it
// lapses. Start-up thread only.
std::optional<std::chrono::steady_clock::time_point> g_sessionMayLinger;
// The session id of the last logout that did not get through: closed before
// the next login. Start-up thread only.
std::string g_unclosedSession;

bool lf_isSuccess(long httpStatus)
{
    return httpStatus >= 200 && httpStatus <= 299;
}

std::int64_t lf_daysLeft(std::int64_t expiry)
{
    const std::int64_t nowTicks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::int64_t expiryTicks = std::clamp(expiry, -kLargestExpiry, kLargestExpiry) * kTicksPerSecond;
    return (expiryTicks - nowTicks) / kTicksPerDay;
}

// The service refuses a new session within 2 s of the last one: the session
// start holds until 2 s after this time.
void lf_noteSessionEnd()
{
    LAST_EPOCH_TIME.current.store(static_cast<std::int32_t>(std::time(nullptr)));
    gf_saveParameter(LAST_EPOCH_TIME);
}

[[noreturn]] void gf_refuse(std::int32_t code, const std::string& text)
{
    gf_setStatus(text, true);
    gf_waitUnlessStopped(std::chrono::duration_cast<std::chrono::milliseconds>(kRefusalPause));
    throw UserErrorException(code, text);
}

} // namespace

bool WeatherReader::authenticate(std::int32_t& status)
{
    loginFault.clear();
    try
    {
        const CURLcode code = authCurl.post("/v5/auth", lf_loginBody(), authReply, &stopFlag);
        if (code != CURLE_OK)
        {
            if (!authCurl.stopped())
            {
                gf_log(fmt::format("{} Authentication failed: {}", gf_formatTime(gf_now()),
                                   curl_easy_strerror(code)));
                loginFault = fmt::format("no reply ({})", curl_easy_strerror(code));
                if (gf_isPassingTransferFailure(code))
                {
                    status = kStatusNoReply;
                    // The service may have opened the session whose id was
                    // lost on the way.
                    if (code != CURLE_COULDNT_CONNECT && code != CURLE_COULDNT_RESOLVE_HOST)
                        g_sessionMayLinger = gf_loopClock().now();
                }
            }
            return false;
        }
        const long http = authCurl.httpStatus();
        if (!lf_isSuccess(http))
        {
            loginFault = fmt::format("HTTP status {}", http);
        }
        if (gf_isPassingStatus(http))
        {
            status = static_cast<std::int32_t>(http);
            return false;
        }
        if (authReply.empty())
        {
            gf_log("Authentication: empty response");
            if (loginFault.empty())
                loginFault = "an empty reply";
            return false;
        }
        const detail::LoginReply reply = detail::readLoginReply(replies, authReply);
        const std::int64_t replyStatus = reply.status.value_or(100);
        const std::string said =
            fmt::format("the service answers {}{}", replyStatus,
                        reply.message.empty() ? "" : fmt::format(" ({})", reply.message));
        // The service's own word for what the user must do counts, whatever
        // the HTTP status; else a login is a 2xx reply with status 200 and a
        // session id.
        if (replyStatus == 405 && g_sessionMayLinger &&
            gf_loopClock().now() - *g_sessionMayLinger < kOrphanedSessionLapse)
        {
            // Most likely a session of this program that was not closed, and
            // lapses on its own: no second program to close.
            status = kStatusNoReply;
            loginFault = said + ", a session of this program not closed";
            return false;
        }
        if (lf_userMustAct(replyStatus) || gf_isPassingStatus(replyStatus))
        {
            status = static_cast<std::int32_t>(replyStatus);
            loginFault = said;
            return false;
        }
        if (!lf_isSuccess(http))
        {
            status = static_cast<std::int32_t>(http);
            return false;
        }
        if (replyStatus != 200)
        {
            status = static_cast<std::int32_t>(std::clamp<std::int64_t>(replyStatus, INT32_MIN, INT32_MAX));
            loginFault = reply.status ? said : std::string("a reply without status");
            return false;
        }
        if (reply.guid.empty())
        {
            loginFault = "a reply without session id (GUID)";
            return false;
        }
        // Every request carries it: a real one is a few dozen characters.
        if (reply.guid.size() > kLongestGuid)
        {
            loginFault = fmt::format("a session id (GUID) of {} bytes", reply.guid.size());
            return false;
        }
        takeRateLimit(wrrl, reply.wrrl.value_or(kDefaultRateLimitMs), "wrrl");
        gf_log(fmt::format("\nAuthenticated at RT server '{}'", reply.server));
        g_rtProfessional.exchange(reply.type == 2 ? 1 : 0);
        guid = reply.guid;
        g_authenticated.exchange(1);
        gf_repaintStatusPanel();
        const std::int64_t days = lf_daysLeft(reply.expiry);
        g_accountText = fmt::format("RT {} account, {} day{} left",
                                    g_rtProfessional.load() != 0 ? "professional" : "standard", days,
                                    days == 1 || days < 0 ? "" : "s");
        gf_repaintStatusPanel();
        gf_waitUnlessStopped(std::chrono::milliseconds(wrrl.load()));
        return true;
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{}: {}", "authenticate", gf_shownText(e.what())));
        if (loginFault.empty())
            loginFault = gf_shownText(e.what());
        gf_waitUnlessStopped(std::chrono::milliseconds(wrrl.load()));
        return false;
    }
}

namespace detail
{

LoginReply readLoginReply(ReplyReader& replies, const std::string& text)
{
    const ReplyFields& reply = replies.fields(text);
    if (reply.kind != ReplyValue::Kind::object)
    {
        const ReplyValue kind = ReplyValue::ofKind(reply.kind);
        throw std::invalid_argument(fmt::format("login reply is {}, not an object", kind.typeName()));
    }
    LoginReply out;
    const ReplyValue& status = reply.get("status");
    out.status = gf_replyIntegerIfInteger(status);
    if (!out.status && status.isText())
    {
        // A status written as a text of digits means that number.
        std::int64_t number = 0;
        const std::string_view digits = status.text();
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error == std::errc{} && end == digits.data() + digits.size())
            out.status = number;
    }
    out.message = gf_shownText(gf_replyTextIfText(reply.get("message")));
    out.wrrl = gf_replyIntegerIfInteger(reply.get("wrrl"));
    if (const ReplyValue& server = reply.get("server"); server.isText())
        out.server = gf_shownText(server.text());
    out.type = gf_replyIntegerIfInteger(reply.get("type")).value_or(1);
    if (const ReplyValue& id = reply.get("GUID"); id.isText())
        out.guid = std::string(id.text());
    out.expiry = gf_replyIntegerIfInteger(reply.get("expiry")).value_or(0);
    return out;
}

std::optional<LogoutReply> readLogoutReply(ReplyReader& replies, const std::string& text)
{
    const ReplyFields* reply = nullptr;
    try
    {
        reply = &replies.fields(text);
    }
    catch (const ReplyNotJson&)
    {
        gf_log(fmt::format("deauthentication, invalid JSON:\n{}\n", gf_replyHead(text)));
        return std::nullopt;
    }
    gf_requireObject(reply->kind);
    LogoutReply out;
    out.status = gf_replyInt(reply->get("status"), "status", 100);
    out.message = gf_shownText(gf_replyText(reply->get("message"), "message"));
    out.server = gf_shownText(gf_replyText(reply->get("server"), "server"));
    return out;
}

void forgetLingeringSessions()
{
    g_unclosedSession.clear();
    g_sessionMayLinger.reset();
}

} // namespace detail

void TrafficReader::deauthenticate()
{
    // Until the service says the session is closed (or knows it not), it may
    // still count against the licence.
    bool closed = false;
    try
    {
        // Runs while the program stops, so no stop can end it: a short
        // deadline keeps a stalled service from holding the close.
        const CURLcode code = authCurl.post("/v5/deauth", fmt::format("GUID={}", gf_formValue(guid)),
                                            authReply, nullptr, kLogoutDeadline);
        if (code != CURLE_OK)
        {
            gf_log(fmt::format("{} Deauthentication failed: {}", gf_formatTime(gf_now()),
                               curl_easy_strerror(code)));
        }
        else if (authReply.empty())
        {
            gf_log("Deauthentication: empty response");
        }
        else if (const std::optional<detail::LogoutReply> reply = detail::readLogoutReply(replies, authReply))
        {
            if (reply->status == 200)
            {
                g_authenticated.exchange(0);
                gf_repaintStatusPanel();
                guid.clear();
                gf_log(fmt::format("{} RT server '{}'", reply->message, reply->server));
                closed = true;
            }
            else
            {
                gf_logWarning(fmt::format("Deauthentication failed, status: {}", reply->status));
                // A session the service does not know is no session.
                closed = reply->status == 401;
            }
        }
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{}: {}", "deauthenticate", gf_shownText(e.what())));
    }
    if (closed)
    {
        g_unclosedSession.clear();
    }
    else if (!guid.empty())
    {
        g_unclosedSession = guid;
        g_sessionMayLinger = gf_loopClock().now();
    }
    lf_noteSessionEnd();
}

std::string gf_noLicenceText()
{
    return fmt::format("No RealTraffic licence is set: set VORA_RT_LICENSE or write the licence into {} "
                       "and start Vora again",
                       gf_pathToUtf8(gf_rtLicenceFile()));
}

namespace
{

// A session the last logout could not close holds the licence: it is closed
// before a login, while the service may answer.
void lf_closeUnclosedSession()
{
    if (g_unclosedSession.empty())
    {
        return;
    }
    gf_log("Closing the session the last logout left open");
    g_trafficReader.guid = g_unclosedSession;
    g_trafficReader.deauthenticate();
    g_trafficReader.guid.clear();
}

} // namespace

void gf_authenticater()
{
    const std::string waiting = "Waiting for authentication at RT server ...";
    gf_setStatus(waiting, true);
    gf_log(" ");
    // Without a licence every login is refused: a restart cannot help, the
    // user must set one.
    if (gf_rtLicence().empty())
    {
        gf_refuse(kErrorNoLicence, gf_noLicenceText());
    }
    // A service that cannot answer now (5xx, 429, no reply) is asked again
    // after a growing pause, as the readers ask it; what it refuses is
    // reported at once. The pauses pass on the start-up thread's clock.
    ServiceOutage outage("RT login");
    std::int32_t status = 0;
    for (;;)
    {
        status = 0;
        lf_closeUnclosedSession();
        if (g_weatherReader.authenticate(status))
        {
            g_sessionMayLinger.reset();
            outage.answered(gf_loopClock().now());
            gf_clearStatus();
            g_trafficReader.guid = g_weatherReader.guid;
            return;
        }
        // A login ended by the program's stop is no error of the service.
        if (gf_stopRequested())
        {
            lf_noteSessionEnd();
            gf_clearStatus();
            return;
        }
        if (status != kStatusNoReply && !gf_isPassingStatus(status))
        {
            break;
        }
        const std::optional<std::chrono::milliseconds> pause =
            outage.failed(g_weatherReader.loginFault, std::chrono::milliseconds(g_weatherReader.wrrl.load()),
                          g_weatherReader.authCurl.retryAfter(), gf_loopClock().now());
        if (!pause)
        {
            break;
        }
        gf_setStatus(fmt::format("{} ({}; asking again in {} s)", waiting, g_weatherReader.loginFault,
                                 (pause->count() + 999) / 1000),
                     false);
        gf_waitUnlessStopped(*pause);
    }
    lf_noteSessionEnd();
    switch (status)
    {
    case 402:
        gf_refuse(402, "Your RealTraffic licence has expired");
    case 404:
        gf_refuse(404, "RealTraffic does not know this licence");
    case 405:
        gf_refuse(405, "More than one RealTraffic session is not possible, do not run the RealTraffic app");
    default:
        // What went wrong stays on the status line until the restart.
        gf_threadStoppedWithError("Authenticater", true, g_weatherReader.loginFault);
        g_trafficReader.guid = g_weatherReader.guid;
        return;
    }
}

} // namespace ovr

// The login's answers to what the service replies, and the logout.
#include "../support/test_files.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/user_error.h"
#include "service/rt_readers.h"
#include "service/service_address_detail.h"
#include "service/service_login.h"
#include "service/service_panel.h"
#include "service/traffic_reader.h"
#include "service/weather_reader.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace ovr::test
{
namespace
{

using fakert::Fault;

enum class Outcome
{
    LoggedIn,
    ReaderError, // the session ends with "READER ERROR" and restarts after 15 s
    UserError,
};

struct LoginCase
{
    const char* name;
    const char* licence;
    std::optional<Fault> fault;
    Outcome outcome;
    int code = 0;                  // of the user error
    const char* guid = nullptr;    // when logged in: the session id taken, when not the service's
    const char* account = nullptr; // part of the account line
    const char* logLine = nullptr;
};

const LoginCase kLoginCases[] = {
    {"good_standard_licence", kStandardLicence, {}, Outcome::LoggedIn, 0, nullptr, "RT standard account, 36"},
    {"professional_licence",
     "RT-DEMO-PRO-0002",
     {},
     Outcome::LoggedIn,
     0,
     nullptr,
     "RT professional account, 7"},
    {"expired_licence_402",
     "RT-DEMO-EXPIRED-0003",
     {},
     Outcome::UserError,
     402,
     nullptr,
     nullptr,
     "Your RealTraffic licence has expired"},
    {"unknown_licence_404",
     "RT-NOBODY",
     {},
     Outcome::UserError,
     404,
     nullptr,
     nullptr,
     "RealTraffic does not know this licence"},
    // The service cannot answer now: asked again, it logs in.
    {"database_down_500_once", kStandardLicence, Fault{.status = 500, .message = "db down"},
     Outcome::LoggedIn, 0, nullptr, nullptr,
     "==> RT login: the service answers 500 (db down); asking again in 2.0 s"},
    {"http_429_with_retry_after", kStandardLicence,
     Fault{.status = 429, .httpStatus = 429, .times = 2, .retryAfter = "3"}, Outcome::LoggedIn, 0, nullptr,
     nullptr, "==> RT login: HTTP status 429; asking again in 3.0 s"},
    {"no_reply_once", kStandardLicence, Fault{.status = 503, .dropConnection = true}, Outcome::LoggedIn, 0,
     nullptr, nullptr, "==> RT login: no reply ("},
    // ... until it has not answered for too long.
    {"http_503_for_good", kStandardLicence, Fault{.rawBody = "", .httpStatus = 503, .times = 0},
     Outcome::ReaderError, 0, nullptr, nullptr, "RT login: no good reply from the service for 3"},
    // A login is a 2xx reply with status 200 and a session id; anything
    // else is a failed login, said in the log and on the status line.
    {"status_401_is_no_login", kStandardLicence, Fault{.status = 401}, Outcome::ReaderError, 0, nullptr,
     nullptr,
     "The Authenticater has stopped with an error (the service answers 401 (GUID not found or expired))"},
    {"status_403_is_no_login", kStandardLicence, Fault{.status = 403}, Outcome::ReaderError, 0, nullptr,
     nullptr, "The Authenticater has stopped with an error (the service answers 403"},
    {"http_401_is_no_login", kStandardLicence, Fault{.httpStatus = 401}, Outcome::ReaderError, 0, nullptr,
     nullptr, "The Authenticater has stopped with an error (HTTP status 401)"},
    {"http_401_page_is_no_login", kStandardLicence,
     Fault{.rawBody = "<html>Unauthorized</html>", .httpStatus = 401}, Outcome::ReaderError, 0, nullptr,
     nullptr, "The Authenticater has stopped with an error (HTTP status 401)"},
    {"status_200_as_text_logs_in", kStandardLicence, Fault{.statusAsText = true}, Outcome::LoggedIn},
    {"no_status_is_no_login", kStandardLicence, Fault{.omit = {"status"}}, Outcome::ReaderError, 0, nullptr,
     nullptr, "The Authenticater has stopped with an error (a reply without status)"},
    {"empty_object_is_no_login", kStandardLicence, Fault{.rawBody = "{}", .contentType = "application/json"},
     Outcome::ReaderError, 0, nullptr, nullptr,
     "The Authenticater has stopped with an error (a reply without status)"},
    {"no_guid_is_no_login", kStandardLicence, Fault{.omit = {"GUID"}}, Outcome::ReaderError, 0, nullptr,
     nullptr, "The Authenticater has stopped with an error (a reply without session id (GUID))"},
    {"empty_guid_is_no_login", kStandardLicence, Fault{.set = {{"GUID", ""}}}, Outcome::ReaderError, 0,
     nullptr, nullptr, "The Authenticater has stopped with an error (a reply without session id (GUID))"},
    {"guid_of_another_type_is_no_login", kStandardLicence, Fault{.set = {{"GUID", 42}}}, Outcome::ReaderError,
     0, nullptr, nullptr, "a reply without session id (GUID)"},
    {"huge_guid_is_no_login", kStandardLicence, Fault{.set = {{"GUID", std::string(4096, 'a')}}},
     Outcome::ReaderError, 0, nullptr, nullptr, "a session id (GUID) of 4096 bytes"},
    // The service's word for what the user must do counts whatever the
    // HTTP status.
    {"expired_with_http_402", "RT-DEMO-EXPIRED-0003", Fault{.httpStatus = 402}, Outcome::UserError, 402,
     nullptr, nullptr, "Your RealTraffic licence has expired"},
    {"float_type_is_standard", "RT-DEMO-PRO-0002", Fault{.set = {{"type", 2.0}}}, Outcome::LoggedIn, 0,
     nullptr, "RT standard account"},
    {"expiry_as_text_counts_as_absent", kStandardLicence, Fault{.set = {{"expiry", "soon"}}},
     Outcome::LoggedIn, 0, nullptr, "RT standard account, -2"},
    {"empty_reply", kStandardLicence, Fault{.rawBody = ""}, Outcome::ReaderError, 0, nullptr, nullptr,
     "Authentication: empty response"},
    {"invalid_reply", kStandardLicence, Fault{.invalidJson = true}, Outcome::ReaderError, 0, nullptr, nullptr,
     "==> authenticate: reply is no JSON"},
    {"reply_is_no_object", kStandardLicence, Fault{.rawBody = "[200]", .contentType = "application/json"},
     Outcome::ReaderError, 0, nullptr, nullptr, "==> authenticate: login reply is array, not an object"},
};

class LoginTest : public SessionTest, public testing::WithParamInterface<LoginCase>
{
};

TEST_P(LoginTest, AnswersTheReply)
{
    const LoginCase& c = GetParam();
    detail::setRtLicence(c.licence);
    if (c.fault)
    {
        m_service->addFault("/v5/auth", *c.fault);
    }
    LAST_EPOCH_TIME.current.store(0);
    switch (c.outcome)
    {
    case Outcome::LoggedIn:
        EXPECT_NO_THROW(gf_authenticater());
        EXPECT_EQ(g_authenticated.load(), 1);
        EXPECT_EQ(g_stop.load(), 0);
        EXPECT_FALSE(g_weatherReader.guid.empty());
        EXPECT_EQ(g_trafficReader.guid, g_weatherReader.guid);
        if (c.guid != nullptr)
        {
            EXPECT_EQ(g_weatherReader.guid, c.guid);
        }
        EXPECT_EQ(gf_statusTexts().status, "");
        EXPECT_EQ(LAST_EPOCH_TIME.current.load(), 0);
        break;
    case Outcome::ReaderError:
        EXPECT_NO_THROW(gf_authenticater());
        EXPECT_EQ(g_authenticated.load(), 0);
        EXPECT_EQ(g_exitReason.load(), kExitReaderError);
        EXPECT_EQ(g_restartDelay.load(), kDelayReaderError);
        EXPECT_TRUE(g_trafficReader.guid.empty());
        EXPECT_TRUE(gf_statusTexts().status.starts_with("The Authenticater has stopped with an error"))
            << gf_statusTexts().status;
        EXPECT_GT(LAST_EPOCH_TIME.current.load(), 0);
        break;
    case Outcome::UserError:
        try
        {
            gf_authenticater();
            ADD_FAILURE() << "no user error";
        }
        catch (const UserErrorException& e)
        {
            EXPECT_EQ(std::string(e.what()).substr(0, 5), fmt::format("{}: ", c.code));
        }
        EXPECT_EQ(g_stop.load(), 0);
        EXPECT_EQ(gf_statusTexts().status, c.logLine);
        EXPECT_GT(LAST_EPOCH_TIME.current.load(), 0);
        break;
    }
    if (c.account != nullptr)
    {
        EXPECT_NE(g_accountText.load().find(c.account), std::string::npos) << g_accountText.load();
    }
    if (c.logLine != nullptr)
    {
        EXPECT_TRUE(m_log.contains(c.logLine)) << m_log.text();
    }
    EXPECT_TRUE(m_log.contains("Waiting for authentication at RT server ...\n \n")) << m_log.text();
    if (c.licence[0] != '\0')
    {
        EXPECT_FALSE(m_log.contains(c.licence)) << "the licence is never logged";
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, LoginTest, testing::ValuesIn(kLoginCases), caseName<LoginCase>);

// Without a licence no login can succeed: no request is sent, the user is
// told, and the session does not restart.
// The licence file's place for the test: a folder of its own, removed after.
class LicenceFileTest : public SessionTest
{
  protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        detail::setRtLicenceFile(m_file);
    }
    void TearDown() override
    {
        detail::setRtLicenceFile({});
        SessionTest::TearDown();
    }

    TempFolder m_folder{"licence"};
    fs::path m_file = m_folder / "license.txt";
};

// Without a licence no login can succeed: no request is sent, the user is
// told both ways to give one, and the session does not restart.
TEST_F(LicenceFileTest, NoLicenceIsAUserErrorWithoutARequest)
{
    detail::setRtLicence("");
    const std::string text = "No RealTraffic licence is set: set VORA_RT_LICENSE or write the licence into " +
                             m_file.string() + " and start Vora again";
    try
    {
        gf_authenticater();
        ADD_FAILURE() << "no user error";
    }
    catch (const UserErrorException& e)
    {
        EXPECT_EQ(std::string(e.what()), "400: " + text);
    }
    EXPECT_EQ(g_stop.load(), 0);
    EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);
    EXPECT_EQ(gf_statusTexts().status, text);
    EXPECT_TRUE(m_service->log("/v5/auth").empty());
    EXPECT_FALSE(m_log.contains("The Authenticater has stopped with an error")) << m_log.text();
}

struct LicenceFileCase
{
    const char* name;
    std::string bytes;
};

// As Notepad saves "Unicode": a byte-order mark, then UTF-16LE.
std::string licenceUtf16Le(std::u16string_view text)
{
    std::string out = "\xFF\xFE";
    for (const char16_t c : text)
    {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class LicenceFile : public LicenceFileTest, public testing::WithParamInterface<LicenceFileCase>
{
};

// The licence as an editor saves it: its first line with more than blanks,
// whatever the encoding and line ends.
TEST_P(LicenceFile, LogsIn)
{
    detail::setRtLicence("");
    writeFile(m_file, GetParam().bytes);
    gf_authenticater();
    EXPECT_EQ(g_authenticated.load(), 1);
    const auto logins = m_service->log("/v5/auth");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].body, "license=RT-DEMO-STANDARD-0001&software=Vora_12.5.5");
    EXPECT_FALSE(m_log.contains(kStandardLicence)) << "the licence is never logged";
}

INSTANTIATE_TEST_SUITE_P(
    Files, LicenceFile,
    testing::Values(LicenceFileCase{"Plain", "RT-DEMO-STANDARD-0001"},
                    LicenceFileCase{"BomBlanksAndCrLf",
                                    "\xEF\xBB\xBF\r\n  RT-DEMO-STANDARD-0001 \r\nsecond line\r\n"},
                    LicenceFileCase{"Utf16WithMark", licenceUtf16Le(u"RT-DEMO-STANDARD-0001\r\n")}),
    caseName<LicenceFileCase>);

TEST_F(LicenceFileTest, TheEnvironmentVariableComesFirst)
{
    writeFile(m_file, "RT-UNKNOWN-9999\n");
    gf_authenticater();
    EXPECT_EQ(g_authenticated.load(), 1);
    EXPECT_EQ(m_service->log("/v5/auth").at(0).body, "license=RT-DEMO-STANDARD-0001&software=Vora_12.5.5");
}

TEST_F(SessionTest, SecondSessionOfOneLicenceIsRefused)
{
    gf_authenticater();
    ASSERT_EQ(g_authenticated.load(), 1);
    try
    {
        gf_authenticater();
        ADD_FAILURE() << "no user error";
    }
    catch (const UserErrorException& e)
    {
        EXPECT_STREQ(
            e.what(),
            "405: More than one RealTraffic session is not possible, do not run the RealTraffic app");
    }
}

// A login whose reply was lost on the way may have opened a session: the
// service's 405 for it is waited out, not taken for a second program.
TEST_F(SessionTest, A405AfterALostLoginReplyIsWaitedOut)
{
    m_service->addFault("/v5/auth", Fault{.status = 200, .dropConnection = true});
    m_service->addFault("/v5/auth", Fault{.status = 405});
    EXPECT_NO_THROW(gf_authenticater());
    EXPECT_EQ(g_authenticated.load(), 1) << m_log.text();
    EXPECT_TRUE(m_log.contains("==> RT login: the service answers 405 (This license already has an active "
                               "session), a session of this program not closed; asking again in"))
        << m_log.text();
}

// A logout that did not get through leaves the session holding the
// licence: it is closed before the next login.
TEST_F(SessionTest, ASessionTheLogoutLeftOpenIsClosedBeforeTheNextLogin)
{
    gf_authenticater();
    ASSERT_EQ(g_authenticated.load(), 1);
    m_service->addFault("/v5/deauth", Fault{.status = 503});
    g_trafficReader.deauthenticate();
    ASSERT_EQ(m_service->sessions().size(), 1u);
    gf_resetRtReaders(); // as before a restart
    g_authenticated.store(0);

    EXPECT_NO_THROW(gf_authenticater());
    EXPECT_EQ(g_authenticated.load(), 1) << m_log.text();
    EXPECT_TRUE(m_log.contains("Closing the session the last logout left open")) << m_log.text();
    EXPECT_EQ(m_service->log("/v5/deauth").size(), 2u);
    EXPECT_EQ(m_service->sessions().size(), 1u);
}

// While the session left open cannot be closed, the service's 405 is the
// program's own session: it is waited out as a passing fault (and the
// session restarts), not taken for a second program.
TEST_F(SessionTest, A405ForASessionLeftOpenIsWaitedOut)
{
    gf_authenticater();
    ASSERT_EQ(g_authenticated.load(), 1);
    m_service->addFault("/v5/deauth", Fault{.status = 503, .times = 0});
    g_trafficReader.deauthenticate();
    gf_resetRtReaders();
    g_authenticated.store(0);

    EXPECT_NO_THROW(gf_authenticater());
    EXPECT_EQ(g_authenticated.load(), 0);
    EXPECT_EQ(g_exitReason.load(), kExitReaderError);
    EXPECT_TRUE(m_log.contains("(This license already has an active session), a session of this program not "
                               "closed; asking again in"))
        << m_log.text();
}

TEST_F(SessionTest, DaysLeftAndTheirPlural)
{
    const std::pair<double, const char*> cases[] = {
        {1.5, "RT standard account, 1 day left"},
        {-2.5, "RT standard account, -2 day left"},
        {0.5, "RT standard account, 0 days left"},
        {30.2, "RT standard account, 30 days left"},
    };
    for (const auto& [days, text] : cases)
    {
        const auto expiry = static_cast<long long>(fakert::systemClock() + days * 86400.0);
        m_service->addFault("/v5/auth", Fault{.set = {{"expiry", expiry}}});
        gf_authenticater();
        EXPECT_EQ(g_accountText.load(), text) << days;
        g_trafficReader.deauthenticate();
    }
}

TEST_F(SessionTest, LogoutAnswers)
{
    gf_authenticater();
    m_service->addFault("/v5/deauth", Fault{.status = 200, .omit = {"message", "server"}});
    g_trafficReader.deauthenticate();
    EXPECT_TRUE(m_log.contains("\n RT server ''\n")) << m_log.text();
    EXPECT_EQ(g_authenticated.load(), 0);

    g_trafficReader.guid = "not-a-session";
    g_trafficReader.deauthenticate();
    EXPECT_TRUE(m_log.contains("==> Deauthentication failed, status: 401")) << m_log.text();
    m_service->addFault("/v5/deauth", Fault{.rawBody = "<html>oops</html>"});
    g_trafficReader.deauthenticate();
    EXPECT_TRUE(m_log.contains("deauthentication, invalid JSON:\n<html>oops</html>\n")) << m_log.text();
}

} // namespace
} // namespace ovr::test

#include "core/download.h"
#include "core/download_detail.h"
#include "core/globals.h"
#include "core/library_init.h"
#include "platform/win/test_support.h"
#include "test_support.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

// Built once from each byte's index, so every test compares against the same 100000 bytes. A body
// cut after 1000 bytes can never match it.
const std::string kContent = []
{
    std::string text(100000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        text[i] = static_cast<char>(i * 31 % 251);
    }
    return text;
}();

// A download service on 127.0.0.1 with a file, a folder of components, a
// connection that drops half-way and one that stalls.
class DownloadServer
{
  public:
    // Routes are registered before the port is bound and the listener runs on its own thread. The
    // loop waits until the server runs, so the first request does not arrive before it listens.
    DownloadServer()
    {
        // Recorded before the answer goes out, so a test sees every request
        // that its download sent.
        server_.set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response&)
            {
                const std::scoped_lock lock(mutex_);
                userAgents_.push_back(req.get_header_value("User-Agent"));
                // Returning Unhandled lets routing go on to the handlers below. A request without
                // the header is recorded as an empty string.
                return httplib::Server::HandlerResponse::Unhandled;
            });
        server_.Get("/downloads/file.bin", [](const httplib::Request&, httplib::Response& res)
                    { res.set_content(kContent, "application/octet-stream"); });
        server_.Get("/downloads/12/dbase.enc", [](const httplib::Request&, httplib::Response& res)
                    { res.set_content("component", "application/octet-stream"); });
        server_.Get("/downloads/drop.bin",
                    [](const httplib::Request&, httplib::Response& res)
                    {
                        // Announces 100000 bytes, sends the first 1000 and then fails at offset
                        // 1000. Curl therefore gets fewer bytes than the length it was told.
                        res.set_content_provider(kContent.size(), "application/octet-stream",
                                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink)
                                                 {
                                                     if (offset > 0)
                                                     {
                                                         return false; // drops the connection
                                                     }
                                                     sink.write(kContent.data(), 1000);
                                                     return true;
                                                 });
                    });
        server_.Get("/downloads/stall.bin",
                    [this](const httplib::Request&, httplib::Response& res)
                    {
                        // Headers go out with a length, but no data follows. The loop ends when
                        // the destructor sets released_, or after 20 s at most.
                        res.set_content_provider(
                            kContent.size(), "application/octet-stream",
                            [this](std::size_t, std::size_t, httplib::DataSink&)
                            {
                                // Sends the headers and then nothing until the test ends.
                                const auto until = std::chrono::steady_clock::now() + 20s;
                                while (!released_ && std::chrono::steady_clock::now() < until)
                                {
                                    std::this_thread::sleep_for(20ms);
                                }
                                return false;
                            });
                    });
        // A captive portal sends its login page with a redirect.
        server_.Get("/downloads/portal.bin",
                    [](const httplib::Request&, httplib::Response& res)
                    {
                        res.set_redirect("http://portal.example/login");
                        // The 302 comes with a body of HTML. The expected "HTTP status 302" shows
                        // the redirect is not followed and counts as a failure.
                        res.set_content("<html><body>Sign in to the hotel network</body></html>",
                                        "text/html");
                    });
        server_.Get("/downloads/not_modified.bin",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
        // The content without a length, as a chunked reply.
        server_.Get("/downloads/chunked.bin",
                    [](const httplib::Request&, httplib::Response& res)
                    {
                        // No length is announced and the body goes out in 1000-byte chunks, 100 of
                        // them for the 100000 bytes. A size cap can only be noticed as the data
                        // arrives.
                        res.set_chunked_content_provider("application/octet-stream",
                                                         [](std::size_t offset, httplib::DataSink& sink)
                                                         {
                                                             if (offset >= kContent.size())
                                                             {
                                                                 sink.done();
                                                                 return true;
                                                             }
                                                             return sink.write(kContent.data() + offset,
                                                                               1000);
                                                         });
                    });
        // Two bytes every 100 ms: never slow enough for the low-speed limit.
        server_.Get("/downloads/trickle.bin",
                    [this](const httplib::Request&, httplib::Response& res)
                    {
                        // At 2 bytes per 100 ms, about 20 bytes arrive in a second, while the
                        // whole 100000 would take about 5000 s. Only the download's time budget
                        // ends it.
                        res.set_content_provider(
                            kContent.size(), "application/octet-stream",
                            [this](std::size_t offset, std::size_t, httplib::DataSink& sink)
                            {
                                if (released_)
                                {
                                    return false;
                                }
                                std::this_thread::sleep_for(100ms);
                                return sink.write(kContent.data() + offset, 2);
                            });
                    });
        // Binds a port chosen by the system, so url() must use the value returned here.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
        {
            std::this_thread::sleep_for(1ms);
        }
    }

    // released_ is set first so the stall and trickle providers stop sending. Then the server is
    // stopped and its thread joined.
    ~DownloadServer()
    {
        released_ = true;
        server_.stop();
        thread_.join();
    }

    std::string url(std::string_view path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

    std::vector<std::string> userAgents() const
    {
        const std::scoped_lock lock(mutex_);
        // Returns a copy made under the lock, since the server thread may still append to the
        // list.
        return userAgents_;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Read by the content providers on the server thread and set by the destructor on the test
    // thread.
    std::atomic<bool> released_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> userAgents_;
};

class Download : public TempFolderTest
{
  protected:
    // Runs once for the suite, before any test creates a curl handle.
    static void SetUpTestSuite() { gf_initLibraries(); }

    void SetUp() override
    {
        TempFolderTest::SetUp();
        // With a 2 s low-speed time the stalled reply gives up quickly. The 15 s connect limit
        // matches the upper bound the failure tests check.
        detail::gf_setDownloadLimits({.connectTimeout = 15s, .lowSpeedTime = 2s});
    }

    void TearDown() override
    {
        // Empty limits put the normal values back for the next test.
        detail::gf_setDownloadLimits({});
        detail::gf_setDownloadBase("");
        g_stop = 0;
        TempFolderTest::TearDown();
    }

    fs::path target() const { return dir() / "target.bin"; }
    fs::path part() const { return dir() / "target.bin.part"; }

    bool download(std::string_view path)
    {
        // Each call uses its own handle, so no state from an earlier transfer is carried over.
        CurlHandle handle(curl_easy_init());
        return gf_download(handle.get(), server.url(path), target(), true, kDataFileBudget);
    }

    DownloadServer server;
};

TEST_F(Download, WritesTheContentToTheTarget)
{
    // Clears the record first, so only this download's flushed files are compared.
    platform_test::clearFlushedFiles();
    ASSERT_TRUE(download("/downloads/file.bin"));
    EXPECT_EQ(readFile(target()), kContent);
    EXPECT_FALSE(fs::exists(part()));
    // On the disk before it takes the target's name.
    EXPECT_EQ(platform_test::flushedFiles(), std::vector<fs::path>{part()});
}

struct FailedDownload
{
    const char* name;
    const char* path;
    const char* curlText;
};

// The 404 text is curl's message for an HTTP error status. A 302 or 304 is reported with its own
// status text. The stalled reply ends through the low-speed limit.
const FailedDownload kFailures[] = {
    {"http_404", "/downloads/missing.bin", "HTTP response code said error"},
    {"redirect_302", "/downloads/portal.bin", "HTTP status 302"},
    {"not_modified_304", "/downloads/not_modified.bin", "HTTP status 304"},
    {"dropped_connection", "/downloads/drop.bin", "Transferred a partial file"},
    {"stalled_connection", "/downloads/stall.bin", "Timeout was reached"},
};

class FailingDownload : public Download, public ::testing::WithParamInterface<FailedDownload>
{
};

// An existing target is kept in every case, and no .part file is left behind.
TEST_P(FailingDownload, LeavesAnInstalledTargetUnchanged)
{
    writeFile(target(), "the installed file");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(download(GetParam().path));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    EXPECT_EQ(readFile(target()), "the installed file");
    EXPECT_FALSE(fs::exists(part()));
    const std::string line =
        std::string("Download error: '") + GetParam().curlText + "' for " + server.url(GetParam().path);
    EXPECT_NE(logText().find(line), std::string::npos) << logText();
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingDownload, ::testing::ValuesIn(kFailures), caseName);

struct OverBudget
{
    const char* name;
    const char* path;
    DownloadBudget budget;
    const char* why;
};

// Each budget is a byte cap and a time limit. file.bin's 100000 bytes exceed 1000. The chunked
// reply passes 5000 after 5 of its 1000-byte chunks. The trickle stays far under 1 MiB (1048576
// bytes) but not under 1 s.
const OverBudget kOverBudget[] = {
    {"larger_than_its_cap", "/downloads/file.bin", {1000, 60s}, "larger than 1000 bytes"},
    {"larger_without_a_length", "/downloads/chunked.bin", {5000, 60s}, "larger than 5000 bytes"},
    {"trickle_past_its_deadline",
     "/downloads/trickle.bin",
     {std::uintmax_t{1} << 20, 1s},
     "Timeout was reached"},
};

class DownloadOverBudget : public Download, public ::testing::WithParamInterface<OverBudget>
{
};

// A download that would take more bytes or more time than it may is given
// up, and the installed target stays as it was.
TEST_P(DownloadOverBudget, IsGivenUpAndKeepsTheTarget)
{
    const OverBudget& c = GetParam();
    writeFile(target(), "the installed file");
    CurlHandle handle(curl_easy_init());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(gf_download(handle.get(), server.url(c.path), target(), true, c.budget));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(readFile(target()), "the installed file");
    EXPECT_FALSE(fs::exists(part()));
    const std::string line = std::string("Download error: '") + c.why + "' for " + server.url(c.path);
    EXPECT_NE(logText().find(line), std::string::npos) << logText();
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadOverBudget, ::testing::ValuesIn(kOverBudget), caseName);

TEST_F(Download, StopRequestAbortsARunningDownload)
{
    // Without the 2 s low-speed limit, only g_stop can end the stalled reply within the 10 s this
    // test allows.
    detail::gf_setDownloadLimits({}); // the stall alone would take 30 s
    std::thread stopper(
        []
        {
            std::this_thread::sleep_for(300ms);
            // Set from another thread 300 ms in, while the transfer is waiting for data.
            g_stop = 1;
        });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(download("/downloads/stall.bin"));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // No target existed before, and the aborted download leaves neither file.
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_FALSE(fs::exists(part()));
}

TEST_F(Download, TargetInAMissingFolderSendsNoRequest)
{
    // The output file is opened before any request, so a missing folder ends the call with nothing
    // sent.
    CurlHandle handle(curl_easy_init());
    const fs::path missing = dir() / "no" / "file.bin";
    EXPECT_FALSE(
        gf_download(handle.get(), server.url("/downloads/file.bin"), missing, true, kDataFileBudget));
    EXPECT_NE(logText().find("Could not open output file: " + missing.string()), std::string::npos);
    EXPECT_TRUE(server.userAgents().empty());
}

TEST_F(Download, EveryRequestOnAHandleSendsTheUserAgent)
{
    CurlHandle handle(curl_easy_init());
    ASSERT_TRUE(
        gf_download(handle.get(), server.url("/downloads/file.bin"), target(), true, kDataFileBudget));
    // The second download reuses the handle with a different target and false as its fourth
    // argument, and the header is still sent.
    ASSERT_TRUE(gf_download(handle.get(), server.url("/downloads/file.bin"), dir() / "second.bin", false,
                            kDataFileBudget));
    EXPECT_EQ(server.userAgents(), (std::vector<std::string>{"Vora", "Vora"}));
}

// Plain http could be changed by anybody on the way: only this machine's
// servers (the tests') may use it.
TEST_F(Download, PlainHttpIsRefusedButFromThisMachine)
{
    const std::pair<std::string, bool> cases[] = {
        {"http://downloads.example/12/dbase.enc", false}, {"HTTP://downloads.example/12/dbase.enc", false},
        {"ftp://downloads.example/12/dbase.enc", false},  {"http://127.0.0.1.example/12/dbase.enc", false},
        {server.url("/downloads/file.bin"), true},
    };
    for (const auto& [url, fetched] : cases)
    {
        SCOPED_TRACE(url);
        CurlHandle handle(curl_easy_init());
        EXPECT_EQ(gf_download(handle.get(), url, target(), true, kDataFileBudget), fetched);
        EXPECT_EQ(logText().find("Download error: 'not an https address' for " + url) != std::string::npos,
                  !fetched)
            << logText();
    }
    // Just one request reached the server: the one from the allowed case.
    EXPECT_EQ(server.userAgents().size(), 1u);
}

TEST_F(Download, WithoutAHandleNothingHappens)
{
    // A null handle returns false before any request is made.
    EXPECT_FALSE(gf_download(nullptr, server.url("/downloads/file.bin"), target(), true, kDataFileBudget));
    EXPECT_TRUE(server.userAgents().empty());
}

TEST_F(Download, ComponentComesFromTheMajorVersionFolder)
{
    // The file's address is the base, then the folder 12, then the file name.
    detail::gf_setDownloadBase(server.url("/downloads"));
    ASSERT_TRUE(gf_downloadFile("dbase.enc", target()));
    EXPECT_EQ(readFile(target()), "component");
    const std::string url = server.url("/downloads/12/dbase.enc");
    EXPECT_NE(logText().find("Downloaded '" + url + "' to '" + target().string() + "'"), std::string::npos);
}

TEST_F(Download, FailedComponentIsAWarning)
{
    // With a trailing slash on the base the address still has single slashes. The server has no
    // such route, so the 404 is logged as a warning.
    detail::gf_setDownloadBase(server.url("/downloads/"));
    EXPECT_FALSE(gf_downloadFile("airports.enc", target()));
    EXPECT_NE(logText().find("==> Downloading '" + server.url("/downloads/12/airports.enc") + "' failed !"),
              std::string::npos);
}

TEST_F(Download, WithoutAServiceNoRequestIsSent)
{
    // An empty base sends nothing. The warning names only the relative path 12/dbase.enc, and no
    // target is created.
    detail::gf_setDownloadBase("");
    EXPECT_FALSE(gf_downloadFile("dbase.enc", target()));
    EXPECT_NE(logText().find("download service not configured (VORA_DOWNLOAD_BASE)"), std::string::npos);
    EXPECT_NE(logText().find("==> Downloading '12/dbase.enc' failed !"), std::string::npos);
    EXPECT_TRUE(server.userAgents().empty());
    EXPECT_FALSE(fs::exists(target()));
}

} // namespace
} // namespace ovr::test

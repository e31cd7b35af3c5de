// One libcurl easy handle of the service client, with what a request on it
// must keep alive, and the frame every request follows: a fresh connection,
// a URL-form body, gzip or deflate accepted, the reply appended to a text.
//
// Every transfer gives up on a connection that does not come up within 15 s,
// a reply that delivers less than 1 byte per second for 30 s, and any
// request that is not done within its deadline (20 s; a reply trickling in
// byte by byte passes the speed limit). Its progress callback aborts it once
// the owner's stop flag or the program's stop request is set, so a stalled
// service never holds a reader, the login (or the closing down waiting for
// them). A body that is not JSON is logged once with its HTTP status and
// first line.
//
// A reply may hold at most kReplyByteCap bytes once decoded: the write
// callback refuses the bytes past it, so that a compressed body that
// unpacks to gigabytes, or one that never ends, costs no more memory than
// the largest real reply. Libcurl unpacks a compressed body without looking
// at the clock between the pieces it hands over, so the write callback also
// ends the transfer at its deadline and on a stop.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ovr
{

inline constexpr std::chrono::milliseconds kRequestDeadline{20000};
// The largest real reply, 10,000 aircraft in five buffers, is about 16 MB.
inline constexpr std::size_t kReplyByteCap = std::size_t{32} << 20;
// A reply text keeps up to this much room for the next reply; a larger one
// is given back once a reply of at most this size comes, and at once after
// a reply refused for its size.
inline constexpr std::size_t kKeptReplyCapacity = std::size_t{1} << 20;

class WebRequest
{
  public:
    // prefix names the handle in error texts ("trcurl_"). Throws
    // std::runtime_error "<prefix> curl_easy_init() failed".
    explicit WebRequest(std::string prefix);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Replaces the handle by a new one (the old one is released).
    void renew();

    // Posts body to the API base plus path and collects the reply in
    // `reply`, which is emptied first. `stop` (may be null) aborts the
    // transfer when it is set, and then also when the program's stop is
    // requested; a transfer without one (the logout at closing down) relies
    // on its deadline. Throws std::runtime_error when an option cannot be
    // set; returns libcurl's result of the transfer: CURLE_FILESIZE_EXCEEDED
    // for a reply refused at kReplyByteCap (`reply` is then empty and holds
    // no memory), CURLE_OPERATION_TIMEDOUT past the deadline.
    CURLcode post(std::string_view path, std::string body, std::string& reply, const std::atomic<bool>* stop,
                  std::chrono::milliseconds deadline = kRequestDeadline);

    const std::string& prefix() const { return m_prefix; }
    // The last transfer was ended by a stop, not by a fault: nothing to warn.
    bool stopped() const { return m_stopped.load(); }
    // The HTTP status of the last reply; 0 when none came.
    long httpStatus() const { return m_httpStatus; }
    // The pause the last reply asked for in its Retry-After header (seconds
    // or a date, as libcurl reads it); none when it named none.
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }

  private:
    CURL* m_handle = nullptr;
    std::string m_prefix;
    // libcurl does not copy POSTFIELDS: the body lives here until the next
    // request on this handle.
    std::string m_body;
    const std::atomic<bool>* m_stop = nullptr;
    std::atomic<bool> m_stopped{false};
    long m_httpStatus = 0;
    std::optional<std::chrono::seconds> m_retryAfter{};
    // The transfer in hand: where its reply goes, and when it is over.
    std::string* m_reply = nullptr;
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_tooLarge = false;
    bool m_pastDeadline = false;

    // Whether the transfer must end now for a stop; sets m_stopped.
    bool stopAsked();

    friend int gf_abortOnStop(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    friend std::size_t gf_takeReply(char*, std::size_t, std::size_t, void*);
};

// One form value percent-encoded: letters, digits and "-._~" stay as they
// are, so ordinary bodies read exactly as written.
std::string gf_formValue(std::string_view value);

// libcurl's progress callback of every request: aborts on a stop.
int gf_abortOnStop(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
// libcurl's write callback of every request: appends to the reply unless
// that passes kReplyByteCap, the deadline has passed or a stop came.
std::size_t gf_takeReply(char* data, std::size_t size, std::size_t count, void* request);

} // namespace ovr

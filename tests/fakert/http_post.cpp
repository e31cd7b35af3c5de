/*
 * Sends one POST through libcurl and gathers what a test checks of the answer. The body arrives in
 * pieces through collect, and header scans each header line for Content-Encoding. Both write
 * straight into the reply they are given as targets. Once the transfer ends, the HTTP status and
 * Retry-After are read back from the handle.
 */
#include "http_post.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace ovr::fakert::test
{

namespace
{

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target)
{
    // libcurl may call this several times for one reply, so the pieces are appended. Returning
    // size * count tells libcurl that every byte was taken; a smaller number would make it abort
    // the transfer.
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::size_t header(char* data, std::size_t size, std::size_t count, void* target)
{
    // Each call gets one header line. The name is matched on a lowered copy, but the value is cut
    // from the original line so that its case is kept.
    std::string line(data, size * count);
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string name = "content-encoding:";
    if (lower.starts_with(name))
    {
        std::string value = line.substr(name.size());
        value.erase(0, value.find_first_not_of(" \t"));
        // Trims the blanks and the line ending. For example, "Content-Encoding:  gzip\r\n" gives
        // "gzip". A later matching line overwrites an earlier one.
        value.erase(value.find_last_not_of(" \t\r\n") + 1);
        *static_cast<std::string*>(target) = value;
    }
    return size * count;
}

} // namespace

HttpReply httpPost(const std::string& url, const std::string& body, bool acceptGzip)
{
    HttpReply reply;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    // Giving the size makes libcurl send exactly body.size() bytes instead of counting up to the
    // first NUL.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    if (acceptGzip)
    {
        // libcurl then asks for these encodings and decodes the body itself. reply.body holds the
        // decoded text, while contentEncoding still shows what the server sent.
        curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "deflate,gzip");
    }
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reply.contentEncoding);
    // Together with FRESH_CONNECT, each call opens its own connection and keeps none for the next
    // call.
    curl_easy_setopt(curl.get(), CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // A failed transfer leaves its CURLcode here. Status and Retry-After are still read
    // afterwards.
    reply.code = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.httpStatus);
    curl_easy_getinfo(curl.get(), CURLINFO_RETRY_AFTER, &reply.retryAfter);
    return reply;
}

} // namespace ovr::fakert::test

/*
 * Turns a fault written as a JSON object, or as a PATH:KEY=VALUE command-line text, into a
 * PathFault. faultFromSpec only splits the text into a JSON object with the same keys and hands it
 * to faultFromJson, so both forms go through the same checks. faultFromJson rejects unknown keys
 * before reading any of them. It then reads each key it knows in a fixed order, in which later
 * keys can override what earlier ones set. Every problem ends in a std::runtime_error whose
 * message starts with "fault: ".
 */
#include "fake-rt/fault_option.h"

#include "fake-rt/service_core.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <set>
#include <stdexcept>
#include <string>

namespace ovr::fakert
{

namespace
{

using nlohmann::json;

// Being [[noreturn]] lets the value-returning helpers below end in a call to it without a return
// statement.
[[noreturn]] void fail(std::string_view what)
{
    throw std::runtime_error(fmt::format("fault: {}", what));
}

std::string endpointPath(const std::string& name)
{
    if (name == kEveryPath || name == "all")
    {
        return kEveryPath;
    }
    const std::array<std::string_view, 5> paths{kAuthPath, kDeauthPath, kTrafficPath, kNearestMetarPath,
                                                kWeatherPath};
    for (std::string_view p : paths)
    {
        // p.substr(4) drops the first four characters, so for "/v5/traffic" the bare name
        // "traffic" also matches.
        if (name == p || name == p.substr(4))
        {
            return std::string(p);
        }
    }
    fail(fmt::format("unknown path \"{}\"", name));
}

int integerOf(const json& v, const char* key)
{
    // A number with a fraction, such as 2.5, fails here as well as a text or a boolean.
    if (!v.is_number_integer())
    {
        fail(fmt::format("\"{}\" must be a whole number", key));
    }
    return v.get<int>();
}

bool booleanOf(const json& v, const char* key)
{
    if (!v.is_boolean())
    {
        fail(fmt::format("\"{}\" must be true or false", key));
    }
    return v.get<bool>();
}

std::string textOf(const json& v, const char* key)
{
    if (!v.is_string())
    {
        fail(fmt::format("\"{}\" must be a text", key));
    }
    return v.get<std::string>();
}

// A command-line value as JSON: a whole number, true/false, else a text.
json valueOf(std::string_view text)
{
    int n = 0;
    // from_chars must consume the whole text: "500" gives 500 and "-3" gives -3, while "5s" stops
    // early and stays the text "5s". A number too big for int reports out of range and also stays
    // text, which integerOf later rejects.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && ptr == text.data() + text.size() && !text.empty())
    {
        return n;
    }
    if (text == "true" || text == "false")
    {
        return text == "true";
    }
    return std::string(text);
}

} // namespace

PathFault faultFromJson(const json& j)
{
    if (!j.is_object())
    {
        fail("must be an object");
    }
    // Checking every key first makes a misspelt key such as "delay" fail instead of being silently
    // ignored.
    static const std::set<std::string> kKeys{
        "path",           "when",    "status", "message", "http",        "delay_ms", "trickle_ms",
        "drop",           "garbage", "html",   "raw",     "gzip",        "omit",     "set",
        "status_as_text", "times",   "pad_mb", "endless", "retry_after", "after_s",  "for_s"};
    for (const auto& [key, value] : j.items())
    {
        if (!kKeys.contains(key))
        {
            fail(fmt::format("unknown key \"{}\"", key));
        }
    }
    if (!j.contains("path"))
    {
        fail("\"path\" is missing");
    }
    PathFault out;
    out.path = endpointPath(textOf(j.at("path"), "path"));
    Fault& f = out.fault;
    if (j.contains("when"))
    {
        // Each accepted value picks one of the three /v5/traffic predicates as the fault's
        // condition; without "when" the fault accepts every request.
        const std::string when = textOf(j.at("when"), "when");
        if (when == "live")
        {
            f.when = isLiveTrafficRequest;
        }
        else if (when == "buffered")
        {
            f.when = isBufferedTrafficRequest;
        }
        else if (when == "parked")
        {
            f.when = isParkedTrafficRequest;
        }
        else
        {
            fail(fmt::format("\"when\" must be live, buffered or parked, not \"{}\"", when));
        }
    }
    if (j.contains("status"))
    {
        f.status = integerOf(j.at("status"), "status");
    }
    if (j.contains("message"))
    {
        f.message = textOf(j.at("message"), "message");
    }
    if (j.contains("http"))
    {
        f.httpStatus = integerOf(j.at("http"), "http");
        if (f.httpStatus < 100 || f.httpStatus > 599)
        {
            fail("\"http\" must be 100..599");
        }
    }
    if (j.contains("delay_ms"))
    {
        f.delay = std::chrono::milliseconds(integerOf(j.at("delay_ms"), "delay_ms"));
    }
    if (j.contains("trickle_ms"))
    {
        f.trickle = std::chrono::milliseconds(integerOf(j.at("trickle_ms"), "trickle_ms"));
    }
    // Checked after both are read, so either negative value fails with the same message.
    if (f.delay.count() < 0 || f.trickle.count() < 0)
    {
        fail("delays must not be negative");
    }
    if (j.contains("drop"))
    {
        f.dropConnection = booleanOf(j.at("drop"), "drop");
    }
    if (j.contains("garbage"))
    {
        f.invalidJson = booleanOf(j.at("garbage"), "garbage");
    }
    // "html": false is accepted and does nothing. True sets the gateway-timeout page and makes the
    // status 504 only if "http", read above, left it at 0.
    if (j.contains("html") && booleanOf(j.at("html"), "html"))
    {
        f.rawBody = gatewayTimeoutPage();
        f.contentType = "text/html";
        if (f.httpStatus == 0)
        {
            f.httpStatus = 504;
        }
    }
    // Read after "html", so with both the raw text and text/plain win, while the 504 set by html
    // stays.
    if (j.contains("raw"))
    {
        f.rawBody = textOf(j.at("raw"), "raw");
        f.contentType = "text/plain";
    }
    if (j.contains("gzip"))
    {
        f.gzip = booleanOf(j.at("gzip"), "gzip");
    }
    if (j.contains("pad_mb"))
    {
        const int mebibytes = integerOf(j.at("pad_mb"), "pad_mb");
        if (mebibytes < 0)
        {
            fail("\"pad_mb\" must not be negative");
        }
        f.padMiB = static_cast<std::uint64_t>(mebibytes);
    }
    if (j.contains("endless"))
    {
        f.endless = booleanOf(j.at("endless"), "endless");
    }
    if (j.contains("omit"))
    {
        const json& omit = j.at("omit");
        // A single name is taken as a one-element list.
        if (omit.is_string())
        {
            f.omit.push_back(omit.get<std::string>());
        }
        else if (omit.is_array())
        {
            for (const json& name : omit)
            {
                f.omit.push_back(textOf(name, "omit"));
            }
        }
        else
        {
            fail("\"omit\" must be a name or a list of names");
        }
    }
    if (j.contains("set"))
    {
        if (!j.at("set").is_object())
        {
            fail("\"set\" must be an object");
        }
        f.set = j.at("set");
    }
    if (j.contains("status_as_text"))
    {
        f.statusAsText = booleanOf(j.at("status_as_text"), "status_as_text");
    }
    if (j.contains("retry_after"))
    {
        const json& v = j.at("retry_after");
        // An integer becomes its decimal text, so 5 becomes "5"; any other value must already be a
        // text and is passed on unchecked.
        f.retryAfter = v.is_number_integer() ? std::to_string(v.get<int>()) : textOf(v, "retry_after");
    }
    if (j.contains("after_s"))
    {
        f.after = std::chrono::seconds(integerOf(j.at("after_s"), "after_s"));
    }
    if (j.contains("for_s"))
    {
        f.lasting = std::chrono::seconds(integerOf(j.at("for_s"), "for_s"));
        // A time window means every request in it unless a count is given.
        f.times = 0;
    }
    if (f.after.count() < 0 || f.lasting.count() < 0)
    {
        fail("after_s and for_s must not be negative");
    }
    // Read last so that an explicit count overrides the 0 set by for_s: for_s=8,times=3 applies to
    // three requests within the window.
    if (j.contains("times"))
    {
        f.times = integerOf(j.at("times"), "times");
    }
    return out;
}

PathFault faultFromSpec(std::string_view spec)
{
    // Everything before the first colon is the path. Without a colon the whole text is the path
    // and there are no items, as in "weather".
    const std::size_t colon = spec.find(':');
    json j = json::object();
    j["path"] = std::string(spec.substr(0, colon));
    std::string_view rest = colon == std::string_view::npos ? std::string_view{} : spec.substr(colon + 1);
    while (!rest.empty())
    {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        // Empty items, as from a trailing or doubled comma, are skipped; a value can never itself
        // contain a comma.
        if (item.empty())
        {
            continue;
        }
        const std::size_t eq = item.find('=');
        const std::string key(item.substr(0, eq));
        // A bare key is a flag set to true, so "gzip" means gzip=true; a misspelt flag still fails
        // in faultFromJson.
        if (eq == std::string_view::npos)
        {
            j[key] = true;
            continue;
        }
        const std::string_view value = item.substr(eq + 1);
        // omit=status+data becomes ["status","data"]; "omit=" gives an empty list, and "a++b"
        // gives an empty name between the two.
        if (key == "omit")
        {
            json names = json::array();
            std::string_view left = value;
            while (!left.empty())
            {
                const std::size_t plus = left.find('+');
                names.push_back(std::string(left.substr(0, plus)));
                left = plus == std::string_view::npos ? std::string_view{} : left.substr(plus + 1);
            }
            j[key] = names;
        }
        else if (key == "message" || key == "raw" || key == "path" || key == "when" || key == "retry_after")
        {
            j[key] = std::string(value);
        }
        else
        {
            // Other values go through valueOf. A set= value is then never an object, so
            // faultFromJson rejects it.
            j[key] = valueOf(value);
        }
    }
    return faultFromJson(j);
}

} // namespace ovr::fakert

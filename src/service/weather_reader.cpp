/*
 * Runs the weather half of a session. Each cycle of receive posts a nearest-METAR request, keeps
 * the station code in `airports`, waits one rate-limit interval, then posts a weather request with
 * that station and the user's position. takeWeatherReply reads the reply's QNH through extractQNH,
 * clamps it to 900–1100 hPa and publishes it to the Traffic Reader, the global QNH, the shown QNH
 * and the weather indicator. Passing faults are spaced out through a ServiceOutage. A 400 or 401
 * from the METAR request, or any other refusal of the weather request, ends the loop, and a stop
 * request ends it with kStatusStopped.
 */
#include "service/weather_reader.h"

#include "core/log.h"
#include "core/text.h"
#include "core/time.h"
#include "core/window_repaint.h"
#include "service/qnh.h"
#include "service/reader_snapshots.h"
#include "service/reader_thread.h"
#include "service/reply_fields.h"
#include "service/service_outage.h"
#include "service/service_panel.h"
#include "service/traffic_reader.h"

#include <fmt/format.h>
#include <gsl/gsl>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ovr
{

WeatherReader g_weatherReader;

namespace
{

// A longer code from the service is dropped, which leaves `airports` empty, so that cycle skips
// its weather request.
constexpr std::size_t kLongestStationCode = 8;

// Reserved once in the constructor and reused by both requests of every cycle.
constexpr std::size_t kDataReplyCapacity = 16384;
// Bounds of the clamp in takeWeatherReply: a read of 850 becomes 900 and one of 1200 becomes 1100.
constexpr std::int32_t kLowestQnh = 900;
constexpr std::int32_t kHighestQnh = 1100;
// At or above this, extractQNH reads the value as hundredths of an inch of mercury: 2992 ×
// 0.33865307 ≈ 1013.25, which rounds to 1013 hPa.
constexpr std::int32_t kLowestInchesTimes100 = 1101;
constexpr double kHectopascalPerHundredthInch = 0.33865307;
// Searched for anywhere in a reply that is no JSON.
constexpr std::string_view kGatewayTimeout = "504 Gateway Timeout";

// Rounds half away from zero. A NaN fails both comparisons, so the negated test sends it, and any
// value beyond int32, to the throw.
std::int32_t lf_roundToInt32(double value)
{
    const double rounded = std::round(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
    {
        throw gsl::narrowing_error{};
    }
    return static_cast<std::int32_t>(rounded);
}

// A proxy's error page in place of a reply gets a line of its own; any
// other reply that is no JSON is shown with its start.
void lf_warnInvalidReply(const std::string& reply, std::string_view what)
{
    if (reply.size() >= kGatewayTimeout.size() && reply.find(kGatewayTimeout) != std::string::npos)
    {
        gf_logWarning(fmt::format("{} {}", what, kGatewayTimeout));
    }
    else
    {
        gf_logWarning(fmt::format("{}:\n{}\n", what, gf_replyHead(reply)));
    }
}

// The reply read, or none (with a warning) when it is no JSON.
const WeatherReply* lf_readReply(ReplyReader& replies, const std::string& reply, std::string_view what)
{
    try
    {
        return &replies.weather(reply);
    }
    catch (const ReplyNotJson&)
    {
        lf_warnInvalidReply(reply, what);
        return nullptr;
    }
}

// Coordinates go out with four decimals. The guid is form-encoded, and toffset is read once from
// its atomic.
std::string lf_metarBody(const WeatherReader& reader, const UserAcState& user)
{
    return fmt::format("GUID={}&toffset={}&lat={:.4F}&lon={:.4F}", gf_formValue(reader.guid),
                       reader.toffset.load(), user.latitude, user.longitude);
}

std::string lf_weatherBody(const WeatherReader& reader, const UserAcState& user)
{
    // A fractional altitude is cut toward zero, so 3500.7 ft is sent as 3500. A negative value or
    // a NaN fails `feet > 0.0` and is sent as 0, and anything above 1e9 is capped.
    const double feet = std::trunc(user.altitude);
    // A negative or absurd altitude never reaches the service.
    const long long altitude = feet > 0.0 ? static_cast<long long>(std::min(feet, 1.0e9)) : 0;
    return fmt::format("GUID={}&querytype=locwx&toffset={}&lat={:.4F}&lon={:.4F}&alt={}&airports={}",
                       gf_formValue(reader.guid), reader.toffset.load(), user.latitude, user.longitude,
                       altitude, gf_formValue(reader.airports));
}

// An unchanged QNH is skipped, except the standard value, which is published again every time. The
// indicator only moves from waiting to receiving, and any other state is left as it is.
void lf_publishQnh(WeatherReader& reader, std::int32_t qnh)
{
    if (qnh == reader.lastQnh && qnh != kStandardQnhHpa)
    {
        return;
    }
    reader.lastQnh = qnh;
    g_trafficReader.readerQnh.exchange(qnh);
    g_qnhHpa.exchange(qnh);
    g_qnhShown.exchange(qnh);
    std::int32_t waiting = kIndicatorWaiting;
    g_weatherIndicator.compare_exchange_strong(waiting, kIndicatorReceiving);
    gf_repaintStatusPanel();
}

} // namespace

WeatherReader::WeatherReader()
{
    dataReply.reserve(kDataReplyCapacity);
}

// The data must be a non-empty object. A float is first narrowed to float precision and then
// rounded. A text needs only a leading integer, so "1013 hPa" gives 1013, while "abc" gives a
// warning and 1013. An integer outside int32 makes gsl::narrow throw. Clamping is left to the
// caller.
std::int32_t extractQNH(const ReplyValue& data, const ReplyValue& qnh)
{
    if (data.kind != ReplyValue::Kind::object || data.empty() || qnh.kind == ReplyValue::Kind::absent)
    {
        gf_logWarning("No QNH found in data");
        return kStandardQnhHpa;
    }
    std::int32_t value = 0;
    if (qnh.kind == ReplyValue::Kind::integer)
    {
        value = gsl::narrow<std::int32_t>(qnh.integer());
    }
    else if (qnh.kind == ReplyValue::Kind::bigUnsigned)
    {
        value = gsl::narrow<std::int32_t>(qnh.unsignedValue());
    }
    else if (qnh.kind == ReplyValue::Kind::floating)
    {
        value = lf_roundToInt32(static_cast<double>(static_cast<float>(qnh.floating())));
    }
    else if (qnh.isText())
    {
        const std::string_view text = qnh.text();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end == text.data())
        {
            gf_logWarning(fmt::format("{}: {}", "extractQNH", text));
            return kStandardQnhHpa;
        }
    }
    else
    {
        gf_logWarning("No QNH found in data");
        return kStandardQnhHpa;
    }
    if (value >= kLowestInchesTimes100)
    {
        value = lf_roundToInt32(value * kHectopascalPerHundredthInch);
    }
    return value;
}

// Its status stays untouched on success. Any reply that gets past the status check overwrites
// `airports`, so a reply without a station clears the previous one. Wrong shapes throw, and
// nearestmetar logs the throw.
bool WeatherReader::takeMetarReply(const std::string& reply, std::int32_t& status)
{
    const WeatherReply* parsed = lf_readReply(replies, reply, "nearest metar: invalid JSON");
    if (parsed == nullptr)
    {
        return false;
    }
    gf_requireObject(parsed->kind);
    const std::int32_t replyStatus = gf_replyInt(parsed->status, "status", 100);
    if (replyStatus != 200)
    {
        status = replyStatus;
        if (replyStatus == 406 || replyStatus == 500)
        {
            gf_logWarning(fmt::format("{} json nearestmetar {}", replyStatus,
                                      gf_shownText(gf_replyText(parsed->message, "message"))));
        }
        return false;
    }
    // Stays empty when "data" is empty, and the reply then counts as no station.
    std::string station;
    if (!parsed->data.empty())
    {
        if (parsed->data.kind != ReplyValue::Kind::array)
        {
            throw std::invalid_argument(
                fmt::format("\"data\" must be an array, but is {}", parsed->data.typeName()));
        }
        if (parsed->firstStation.kind != ReplyValue::Kind::object)
        {
            throw std::invalid_argument(
                fmt::format("reply is {}, not an object", parsed->firstStation.typeName()));
        }
        station = gf_replyText(parsed->icao, "ICAO");
        // A station code is a few letters; anything longer would go back to
        // the service with every request.
        if (station.size() > kLongestStationCode)
        {
            station.clear();
        }
    }
    airports = station;
    // Only a weather reply says the weather arrives: a station found while
    // every weather request fails would keep the indicator green.
    return !station.empty();
}

// A 406 and a passing status both mark the weather as failing and log the message. Only a 406
// takes its "wrrl" rate limit, and only when that limit is an integer. The caller tells the two
// apart by the returned status.
std::int32_t WeatherReader::takeWeatherReply(const std::string& reply, std::int32_t& status)
{
    const WeatherReply* parsed = lf_readReply(replies, reply, "weather receive invalid JSON");
    if (parsed == nullptr)
    {
        return kNoReply;
    }
    gf_requireObject(parsed->kind);
    const std::int32_t replyStatus = gf_replyInt(parsed->status, "status", 100);
    if (replyStatus == 406 || gf_isPassingStatus(replyStatus))
    {
        status = replyStatus;
        if (const auto limit = gf_replyIntegerIfInteger(parsed->wrrl); limit && replyStatus == 406)
            takeRateLimit(wrrl, *limit, "wrrl");
        gf_logWarning(fmt::format("{} json weather {}", replyStatus,
                                  gf_shownText(gf_replyText(parsed->message, "message"))));
        weatherOk.exchange(false);
        return replyStatus;
    }
    if (replyStatus != 200)
    {
        status = replyStatus;
        return replyStatus;
    }
    // On success the rate limit is always taken, with the default when "wrrl" is missing or
    // unusable.
    takeRateLimit(wrrl, gf_replyInt(parsed->wrrl, "wrrl", kDefaultRateLimitMs), "wrrl");
    const std::int32_t qnh = std::clamp(extractQNH(parsed->data, parsed->qnh), kLowestQnh, kHighestQnh);
    lf_publishQnh(*this, qnh);
    weatherOk.exchange(true);
    return replyStatus;
}

// Every path waits one rate-limit interval before returning, which spaces the METAR request from
// the weather request that follows it. `status` changes only when takeMetarReply meets a refusal.
bool WeatherReader::nearestmetar(std::int32_t& status)
{
    if (guid.empty())
    {
        wait(wrrl.load());
        return false;
    }
    // Stays false on a transfer error, an empty body or a thrown exception, and receive then waits
    // and retries.
    bool found = false;
    try
    {
        const UserAcState user = gf_userPositionSnapshot();
        const CURLcode code =
            metarCurl.post("/v5/nearestmetar", lf_metarBody(*this, user), dataReply, &stopFlag);
        if (code != CURLE_OK)
        {
            // A stop is no fault: the transfer was ended on purpose.
            if (!metarCurl.stopped())
                gf_logWarning(fmt::format("{} nearestmetar code: {}", gf_formatTime(gf_now()),
                                          curl_easy_strerror(code)));
        }
        else if (dataReply.empty())
        {
            gf_logWarning("nearest metar: empty content");
        }
        else
        {
            found = takeMetarReply(dataReply, status);
        }
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{}: {}", "nearestmetar", gf_shownText(e.what())));
    }
    wait(wrrl.load());
    return found;
}

bool WeatherReader::receive(std::int32_t& status)
{
    if (guid.empty())
    {
        return false;
    }
    // Becomes false only on the two refusals that break the loop.
    bool result = true;
    // The session can do without the weather for a while: its passing
    // faults only space the requests out, and the Traffic Reader judges
    // whether the service is down.
    ServiceOutage outage("Weather", ServiceOutage::Ending::never);
    // Lets the outage pick the pause from the rate limit and any Retry-After. When it returns
    // none, the longest backoff is used.
    const auto rideOut = [&](std::string_view what)
    {
        weatherOk.exchange(false);
        const std::optional<std::chrono::milliseconds> pause =
            outage.failed(what, std::chrono::milliseconds(wrrl.load()), weatherCurl.retryAfter());
        wait(static_cast<std::int32_t>(pause.value_or(kLongestBackoff).count()));
    };
    while (!stopFlag.load())
    {
        // Only a 400 or 401 ends the session's weather, and every other miss is retried after one
        // interval.
        if (!nearestmetar(status))
        {
            if (status == 400 || status == 401)
            {
                result = false;
                break;
            }
            wait(wrrl.load());
            continue;
        }
        try
        {
            const UserAcState user = gf_userPositionSnapshot();
            const CURLcode code =
                weatherCurl.post("/v5/weather", lf_weatherBody(*this, user), dataReply, &stopFlag);
            if (code != CURLE_OK)
            {
                // The wait returns at once or soon after, and the loop test then sees the stop.
                if (weatherCurl.stopped())
                {
                    wait(wrrl.load());
                    continue;
                }
                gf_logWarning(
                    fmt::format("{} weather code: {}", gf_formatTime(gf_now()), curl_easy_strerror(code)));
                // A transfer error that is not passing is still retried, but without being counted
                // in the outage.
                if (!gf_isPassingTransferFailure(code))
                {
                    weatherOk.exchange(false);
                    wait(wrrl.load());
                    continue;
                }
                rideOut(fmt::format("no reply ({})", curl_easy_strerror(code)));
                continue;
            }
            // Checked before the body, so an error page from a proxy counts as a passing fault
            // rather than as bad JSON.
            if (const long http = weatherCurl.httpStatus(); gf_isPassingStatus(http))
            {
                rideOut(fmt::format("HTTP status {}", http));
                continue;
            }
            if (dataReply.empty())
            {
                gf_logWarning("Empty content?, no QNH to be found");
                weatherOk.exchange(false);
                wait(wrrl.load());
                continue;
            }
            const std::int32_t replyStatus = takeWeatherReply(dataReply, status);
            if (gf_isPassingStatus(replyStatus))
            {
                rideOut(fmt::format("the service answers {}", replyStatus));
                continue;
            }
            // A body that is no JSON and a 406 wait one interval and are not counted as an outage.
            if (replyStatus == kNoReply || replyStatus == 406)
            {
                weatherOk.exchange(false);
                wait(wrrl.load());
                continue;
            }
            // Any remaining non-200 status ends the loop, with `status` already set by
            // takeWeatherReply.
            if (replyStatus != 200)
            {
                result = false;
                break;
            }
            // The count of the repeated warnings first, then the end of them.
            gf_warningsResolved();
            // Closes any outage that is under way, so that its next fault starts a new count.
            outage.answered();
            wait(wrrl.load());
        }
        catch (const std::exception& e)
        {
            gf_logWarning(
                fmt::format("{}: {}\n{}", "receive", gf_shownText(e.what()), gf_replyHead(dataReply)));
            weatherOk.exchange(false);
            wait(wrrl.load());
        }
    }
    // A stop request overrides both `result` and any refusal status.
    if (stopFlag.load())
    {
        status = kStatusStopped;
        return false;
    }
    return result;
}

void gf_weatherReader()
{
    // Passes the receive loop to the shared reader thread runner, together with the weather
    // indicator and both readers.
    gf_runReaderThread(ReaderThreadSpec{
        "Weather Reader", "Weather", "gf_weatherReader", g_weatherIndicator, g_weatherReader, g_trafficReader,
        [](std::int32_t& status) { return g_weatherReader.receive(status); }});
}

} // namespace ovr

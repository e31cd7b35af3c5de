/*
 * Fetches the parked traffic around the park airport through the Traffic Reader thread, either
 * blocking (gf_getParkedTraffic) or armed once and taken each loop (gf_armParkedTraffic, then
 * gf_takeParkedTraffic). A caller bumps parkedSequence and sets parkedBox under parkedMutex, then
 * raises parkedRequest. The reader builds its body from that pair, posts or decodes the reply, and
 * publishParked stores a ParkedAnswer tagged with the sequence. The caller takes only the answer
 * whose sequence matches and treats a later one as superseded. On success, prepareParkedRecords
 * turns the records into parkedRecords. A 403 sets parkedRefused, which ends every later request
 * until the readers are reset.
 */
#include "service/parked_traffic.h"

#include "core/geometry.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/text.h"
#include "core/time.h"
#include "service/parked_traffic_detail.h"
#include "service/reader_snapshots.h"
#include "service/reply_fields.h"
#include "service/traffic_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace ovr
{

namespace
{

using namespace std::chrono_literals;

// 3 NM north and south: 3 x 1.852 / 111.2 degrees; east and west: 3 NM in feet.
constexpr double kParkedBoxHalfHeightDeg = 0.04996402877697842;
constexpr double kParkedBoxHalfWidthFt = 18228.34647;
// With a 100 ms poll, the blocking path checks about 100 times before its 10 s limit.
constexpr auto kPollInterval = 100ms;
constexpr auto kAnswerTimeout = 10s;
// The reader serves a parked request between two live requests, and either
// may take up to the service deadline of 20 s.
constexpr std::chrono::seconds kCollectTimeout{45};

// Answer statuses: kPending is set when a request is armed, kAnswered means records (maybe none)
// were taken, and kFailed means a fault already logged. Any other value is the reply's own status,
// passed on to lf_useAnswer.
constexpr std::int32_t kPending = -1;
constexpr std::int32_t kAnswered = 0;
constexpr std::int32_t kFailed = 1;

// Top and bottom are the airport latitude plus and minus the half height. Left and right are the
// longitudes of the points reached on bearings -π/2 and π/2, so the box's width in degrees grows
// with latitude.
QueryBox lf_parkedBox(const Airport& airport)
{
    const LatLon centre{airport.latitude, airport.longitude};
    return QueryBox{airport.latitude + kParkedBoxHalfHeightDeg, airport.latitude - kParkedBoxHalfHeightDeg,
                    gf_destinationPoint(centre, -kPi / 2.0, kParkedBoxHalfWidthFt).lon,
                    gf_destinationPoint(centre, kPi / 2.0, kParkedBoxHalfWidthFt).lon};
}

// Coordinates go out with two decimals. For example, latitude 51.47 gives top 51.52 and bottom
// 51.42.
std::string lf_body(const std::string& guid, const QueryBox& box, std::int32_t toffset)
{
    return fmt::format(
        "GUID={}&top={:.2F}&bottom={:.2F}&left={:.2F}&right={:.2F}&querytype=parkedtraffic&toffset={}",
        gf_formValue(guid), box.top, box.bottom, box.left, box.right, toffset);
}

// The answer to request `sequence` once the reader has published it. An
// answer to a later request means this one was taken over by it and will
// never be answered.
std::optional<ParkedAnswer> lf_takeAnswer(TrafficReader& reader, std::uint64_t sequence, bool& superseded)
{
    const std::scoped_lock lock(reader.parkedMutex);
    // A published sequence above ours means a newer request was served instead; the caller stops
    // waiting.
    superseded = reader.parkedAnswer.sequence > sequence;
    if (reader.parkedAnswer.sequence != sequence)
    {
        return std::nullopt;
    }
    // The records are moved out and the stored list cleared, so a second take of the same sequence
    // yields an empty list.
    ParkedAnswer answer{sequence, reader.parkedAnswer.status, std::move(reader.parkedAnswer.records)};
    reader.parkedAnswer.records.clear();
    return answer;
}

} // namespace

namespace detail
{

// Ages each record in half-hour slots and, unless parkedOnly, drops those older than maxFit. It
// then keeps only the youngest record per stand and per non-empty callsign.
void prepareParkedRecords(std::vector<ParkedTrafficRecord>& records, std::int32_t slot, std::int32_t maxFit,
                          bool parkedOnly)
{
    for (ParkedTrafficRecord& r : records)
    {
        std::int32_t age = slot - r.slot;
        if (age < 0)
        {
            // The slots wrap over 48 a day. For example, with the current slot 2 and a record in
            // slot 46, the age is 2 - 46 + 48 = 4, which is two hours.
            age += 48;
        }
        r.slot = age;
    }
    if (!parkedOnly)
    {
        std::erase_if(records, [maxFit](const ParkedTrafficRecord& r) { return r.slot > maxFit; });
    }
    // A stable sort puts the youngest first and keeps the reply's order among equal ages, so the
    // dedup below keeps the youngest.
    std::stable_sort(records.begin(), records.end(),
                     [](const ParkedTrafficRecord& a, const ParkedTrafficRecord& b)
                     { return a.slot < b.slot; });
    std::unordered_set<std::string> stands;
    std::unordered_set<std::string> callsigns;
    std::erase_if(records,
                  [&](const ParkedTrafficRecord& r)
                  {
                      // An empty callsign never counts as a repeat; only its stand can drop the
                      // record.
                      if (stands.contains(r.standName) ||
                          (!r.callsign.empty() && callsigns.contains(r.callsign)))
                      {
                          return true;
                      }
                      stands.insert(r.standName);
                      if (!r.callsign.empty())
                      {
                          callsigns.insert(r.callsign);
                      }
                      return false;
                  });
}

} // namespace detail

namespace
{

// Turns an answer into the prepared parkedRecords: true when records (maybe
// none) were taken; false for a failure that is only logged.
bool lf_useAnswer(TrafficReader& reader, ParkedAnswer& answer)
{
    // The records are prepared outside the lock with the current slot and the live MAX_FIT and
    // RT_PARKTRAFFIC_ONLY values. Only the swap into parkedRecords holds parkedMutex.
    if (answer.status <= kAnswered)
    {
        detail::prepareParkedRecords(answer.records, gf_halfHourSlot(), MAX_FIT.current.load(),
                                     RT_PARKTRAFFIC_ONLY.current.load());
        const std::scoped_lock lock(reader.parkedMutex);
        reader.parkedRecords = std::move(answer.records);
        return true;
    }
    switch (answer.status)
    {
    case kFailed:
        // kFailed was already logged where it arose.
        return false;
    case 400:
        // A 400 propagates to the caller as an exception, unlike the logged statuses.
        throw std::runtime_error("RT API parameter fault");
    case 403:
        // The account has no parked traffic; asking again at every park
        // airport would only be refused again.
        reader.parkedRefused.store(true);
        throw std::runtime_error("RT API: no parked traffic for this kind of account");
    case 401:
        gf_logWarning(
            fmt::format("RT Parkedtraffic: re-authentication to RT API is needed {}", g_programShortName));
        return false;
    default:
        gf_logWarning(fmt::format("RT Parkedtraffic error status: {}", answer.status));
        return false;
    }
}

// When the latest request was armed, on the loop clock; under parkedMutex.
LoopClock::TimePoint g_parkedArmedAt{};

} // namespace

// Blocking form: arms a request like gf_armParkedTraffic, without recording the arm time, and
// polls for the answer. It returns false when refused, superseded, timed out or failed. A 400 or
// 403 throws from lf_useAnswer.
bool gf_getParkedTraffic()
{
    TrafficReader& reader = g_trafficReader;
    if (reader.parkedRefused.load())
    {
        return false;
    }
    const ParkSite park = gf_parkSiteSnapshot();
    std::uint64_t sequence = 0;
    {
        const std::scoped_lock lock(reader.parkedMutex);
        sequence = ++reader.parkedSequence;
        reader.parkedBox = lf_parkedBox(park.airport);
    }
    // The status goes to pending before the request flag is raised, so no one sees a raised
    // request next to an older answer's status.
    reader.parkedStatus.exchange(kPending);
    reader.parkedRequest.exchange(true);

    // The first check waits one poll, giving the reader time to pick up the request.
    std::this_thread::sleep_for(kPollInterval);
    const auto t0 = std::chrono::steady_clock::now();
    bool superseded = false;
    std::optional<ParkedAnswer> answer = lf_takeAnswer(reader, sequence, superseded);
    while (!answer)
    {
        if (superseded)
        {
            gf_log("ParkedTraffic request was taken over by a later one");
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
        // The 10 s are counted from after that first sleep, so the wait ends at the first poll
        // past about 10.1 s from arming.
        if (std::chrono::steady_clock::now() - t0 > kAnswerTimeout)
        {
            gf_log("ParkedTraffic receiving timed out after 10 seconds");
            return false;
        }
        answer = lf_takeAnswer(reader, sequence, superseded);
    }
    return lf_useAnswer(reader, *answer);
}

// Returns the sequence to hand to gf_takeParkedTraffic, or 0 when refused; gf_takeParkedTraffic
// treats 0 as nothing armed.
std::uint64_t gf_armParkedTraffic()
{
    TrafficReader& reader = g_trafficReader;
    if (reader.parkedRefused.load())
    {
        return 0;
    }
    const ParkSite park = gf_parkSiteSnapshot();
    std::uint64_t sequence = 0;
    {
        const std::scoped_lock lock(reader.parkedMutex);
        sequence = ++reader.parkedSequence;
        reader.parkedBox = lf_parkedBox(park.airport);
        // The arm time is stored under the same lock as the sequence and box, so
        // gf_takeParkedTraffic times out against the latest arm.
        g_parkedArmedAt = gf_loopClock().now();
    }
    reader.parkedStatus.exchange(kPending);
    reader.parkedRequest.exchange(true);
    return sequence;
}

// Called repeatedly. It returns answered once records were taken, none on failure, supersession or
// timeout, and pending while the reader may still answer.
ParkedTake gf_takeParkedTraffic(std::uint64_t sequence)
{
    if (sequence == 0)
    {
        return ParkedTake::none;
    }
    TrafficReader& reader = g_trafficReader;
    bool superseded = false;
    std::optional<ParkedAnswer> answer = lf_takeAnswer(reader, sequence, superseded);
    if (answer)
    {
        return lf_useAnswer(reader, *answer) ? ParkedTake::answered : ParkedTake::none;
    }
    if (superseded)
    {
        gf_log("ParkedTraffic request was taken over by a later one");
        return ParkedTake::none;
    }
    LoopClock::TimePoint armedAt;
    {
        const std::scoped_lock lock(reader.parkedMutex);
        armedAt = g_parkedArmedAt;
    }
    // The arm time is that of the latest arm from gf_armParkedTraffic; blocking requests leave it
    // unchanged.
    if (gf_loopClock().now() - armedAt > kCollectTimeout)
    {
        gf_log(fmt::format("ParkedTraffic receiving timed out after {} seconds", kCollectTimeout.count()));
        return ParkedTake::none;
    }
    return ParkedTake::pending;
}

// Sets `sequence` to the request this body serves, so the answer can be tagged with it.
std::string TrafficReader::parkedRequestBody(std::uint64_t& sequence)
{
    QueryBox box;
    {
        // The number and the box of one request, never of two.
        const std::scoped_lock lock(parkedMutex);
        sequence = parkedSequence;
        box = parkedBox;
    }
    return lf_body(guid, box, toffset.load());
}

// Clears parkedBatch and returns a status for publishParked. An empty or non-JSON reply gives
// kFailed, a 406 is logged and counts as answered with no records, and any other non-200 status is
// returned as it stands. A 200 takes the rate limit and hands each data member to
// processParkedTrafficLine.
std::int32_t TrafficReader::decodeParkedReply(const std::string& reply)
{
    parkedBatch.clear();
    if (reply.empty())
    {
        gf_logWarning("parkedtraffic: empty content");
        return kFailed;
    }
    const ParkedReply* parsed = nullptr;
    try
    {
        parsed = &replies.parked(reply);
    }
    catch (const ReplyNotJson&)
    {
        gf_logWarning(fmt::format("parkedtraffic invalid JSON:\n{}\n", gf_replyHead(reply)));
        return kFailed;
    }
    gf_requireObject(parsed->kind);
    const std::int32_t replyStatus = gf_replyInt(parsed->status, "status", 100);
    if (replyStatus == 406)
    {
        gf_logWarning(
            fmt::format("parkedtraffic msg: {}", gf_shownText(gf_replyText(parsed->message, "message"))));
        return kAnswered;
    }
    if (replyStatus != 200)
    {
        return replyStatus;
    }
    takeRateLimit(rrl, gf_replyInt(parsed->rrl, "rrl", kDefaultRateLimitMs), "rrl");
    if (!parsed->data.empty())
    {
        for (const ParkedMember& member : parsed->members)
        {
            processParkedTrafficLine(member.name, member.value);
        }
    }
    return kAnswered;
}

void TrafficReader::publishParked(std::uint64_t sequence, std::int32_t status)
{
    // The records are complete before the status says so.
    {
        const std::scoped_lock lock(parkedMutex);
        // Records go out only with kAnswered; any other status publishes an empty list.
        parkedAnswer =
            ParkedAnswer{sequence, status,
                         status == kAnswered ? std::move(parkedBatch) : std::vector<ParkedTrafficRecord>{}};
    }
    // The batch is emptied whatever the status, so the next reply starts from nothing.
    parkedBatch.clear();
    parkedStatus.exchange(status);
}

// Decodes a reply fetched elsewhere. Any exception becomes kFailed, and an answer is always
// published, so a waiting caller hears back for its sequence.
void TrafficReader::takeParkedReply(const std::string& reply, std::uint64_t sequence)
{
    std::int32_t status = kFailed;
    try
    {
        status = decodeParkedReply(reply);
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{}: {}", "parkedtraffic", gf_shownText(e.what())));
        status = kFailed;
    }
    publishParked(sequence, status);
}

void TrafficReader::parkedtraffic()
{
    std::uint64_t sequence = 0;
    // The sequence is captured before the post. An answer therefore carries the request it served
    // even if a newer one is armed meanwhile; that newer caller sees no supersession and keeps
    // waiting.
    const std::string body = parkedRequestBody(sequence);
    std::int32_t status = kFailed;
    parkedBatch.clear();
    // Without a guid no request is sent, and kFailed is published.
    if (!guid.empty())
    {
        try
        {
            // The stop flag lets a stop request end the transfer early.
            const CURLcode result = parkedCurl.post("/v5/traffic", body, dataReply, &stopFlag);
            if (result != CURLE_OK)
            {
                // A stop is no fault: the transfer was ended on purpose.
                if (!parkedCurl.stopped())
                    gf_logWarning(fmt::format("{} curl parkedtraffic code: {}", gf_formatTime(gf_now()),
                                              curl_easy_strerror(result)));
            }
            else
            {
                status = decodeParkedReply(dataReply);
            }
        }
        catch (const std::exception& e)
        {
            gf_logWarning(fmt::format("{}: {}", "parkedtraffic", gf_shownText(e.what())));
            status = kFailed;
        }
    }
    publishParked(sequence, status);
}

} // namespace ovr

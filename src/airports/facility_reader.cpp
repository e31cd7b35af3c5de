// The answer to one facility request is a stream of FACILITY_DATA records,
// the airport's block first, then one block per taxi parking and helipad,
// closed by FACILITY_DATA_END. Each block is laid out as the definition
// built at open lists its fields, less those the simulator refused: a
// simulator version that does not know a field says so once with an
// exception and the reader goes on without it. Parkings are given as offsets
// from the airport's reference point, helipads with their own position.
//
// Every request gets an id of its own and only records of that id count, so
// that a late answer to an abandoned request is never taken for the next
// airport's. The wait ends with the answer, the simulator's refusal of the
// request, a failing dispatch, a stop, or after a while without any message.
#include "airports/facility_reader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "airports/apf_format.h"
#include "airports/facility_reader_detail.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/received_record.h"

namespace ovr
{

HANDLE g_parkingDataRdr = nullptr;
bool g_parkingDataRdrOpen = false;

namespace
{

constexpr DWORD kDefinition = 1001;
constexpr DWORD kFirstRequest = 2001;
constexpr std::size_t kExpectedStands = 512;
constexpr std::int32_t kSquareHelipad = 2;

// The block a definition entry adds a field to; none for the OPEN and CLOSE
// entries, which only give the blocks their shape.
enum class Block : std::uint8_t
{
    none,
    airport,
    parking,
    helipad,
};

struct DefinitionEntry
{
    const char* text;
    Block block;
    std::uint8_t bytes; // the field's size in its block
};

constexpr DefinitionEntry kDefinitionEntries[] = {
    {"OPEN AIRPORT", Block::none, 0},
    {"LATITUDE", Block::airport, 8},
    {"LONGITUDE", Block::airport, 8},
    {"ALTITUDE", Block::airport, 8},
    {"NAME", Block::airport, 32},
    {"N_HELIPADS", Block::airport, 4},
    {"N_TAXI_PARKINGS", Block::airport, 4},
    {"OPEN TAXI_PARKING", Block::none, 0},
    {"TYPE", Block::parking, 4},
    {"TAXI_POINT_TYPE", Block::parking, 4},
    {"NAME", Block::parking, 4},
    {"SUFFIX", Block::parking, 4},
    {"NUMBER", Block::parking, 4},
    {"ORIENTATION", Block::parking, 4},
    {"HEADING", Block::parking, 4},
    {"RADIUS", Block::parking, 4},
    {"BIAS_X", Block::parking, 4},
    {"BIAS_Z", Block::parking, 4},
    {"CLOSE TAXI_PARKING", Block::none, 0},
    {"OPEN HELIPAD", Block::none, 0},
    {"LATITUDE", Block::helipad, 8},
    {"LONGITUDE", Block::helipad, 8},
    {"ALTITUDE", Block::helipad, 8},
    {"HEADING", Block::helipad, 4},
    {"LENGTH", Block::helipad, 4},
    {"WIDTH", Block::helipad, 4},
    {"SURFACE", Block::helipad, 4},
    {"TYPE", Block::helipad, 4},
    {"CLOSE HELIPAD", Block::none, 0},
    {"CLOSE AIRPORT", Block::none, 0},
};
constexpr std::size_t kEntryCount = std::size(kDefinitionEntries);

// The entries whose values the reader uses, by their place in the definition.
enum Field : std::size_t
{
    kAirportLatitude = 1,
    kAirportLongitude = 2,
    kAirportAltitude = 3,
    kAirportName = 4,
    kParkingType = 8,
    kParkingNumber = 12,
    kParkingHeading = 14,
    kParkingRadius = 15,
    kParkingBiasX = 16,
    kParkingBiasZ = 17,
    kHelipadLatitude = 20,
    kHelipadLongitude = 21,
    kHelipadHeading = 23,
    kHelipadWidth = 25,
    kHelipadType = 27,
};

constexpr bool lf_names(Field field, Block block, std::string_view text)
{
    return kDefinitionEntries[field].block == block && text == kDefinitionEntries[field].text;
}
static_assert(lf_names(kAirportLatitude, Block::airport, "LATITUDE") &&
              lf_names(kAirportLongitude, Block::airport, "LONGITUDE") &&
              lf_names(kAirportAltitude, Block::airport, "ALTITUDE") &&
              lf_names(kAirportName, Block::airport, "NAME") &&
              lf_names(kParkingType, Block::parking, "TYPE") &&
              lf_names(kParkingNumber, Block::parking, "NUMBER") &&
              lf_names(kParkingHeading, Block::parking, "HEADING") &&
              lf_names(kParkingRadius, Block::parking, "RADIUS") &&
              lf_names(kParkingBiasX, Block::parking, "BIAS_X") &&
              lf_names(kParkingBiasZ, Block::parking, "BIAS_Z") &&
              lf_names(kHelipadLatitude, Block::helipad, "LATITUDE") &&
              lf_names(kHelipadLongitude, Block::helipad, "LONGITUDE") &&
              lf_names(kHelipadHeading, Block::helipad, "HEADING") &&
              lf_names(kHelipadWidth, Block::helipad, "WIDTH") &&
              lf_names(kHelipadType, Block::helipad, "TYPE"));

// Without these a stand cannot be placed, turned or sized: a kind of stand
// whose fields the simulator refused is left out rather than guessed.
constexpr Field kParkingNeeds[] = {kAirportLatitude, kAirportLongitude, kParkingType,  kParkingNumber,
                                   kParkingHeading,  kParkingRadius,    kParkingBiasX, kParkingBiasZ};
constexpr Field kHelipadNeeds[] = {kHelipadLatitude, kHelipadLongitude, kHelipadHeading, kHelipadWidth};

// The definition as the simulator took it: a simulator version that does not
// know a field answers its AddToFacilityDefinition with an exception (whose
// send id names the call) and leaves the field out of every block it sends,
// so the fields after it move up.
struct Definition
{
    std::array<DWORD, kEntryCount> packets{}; // the send id of each entry's call; 0 when unknown
    std::array<bool, kEntryCount> refused{};

    std::optional<std::size_t> entryOf(DWORD sendId) const
    {
        if (sendId == 0)
            return std::nullopt;
        const auto it = std::find(packets.begin(), packets.end(), sendId);
        if (it == packets.end())
            return std::nullopt;
        return static_cast<std::size_t>(it - packets.begin());
    }

    // Where the field lies in its block; none when it was refused.
    std::optional<std::size_t> offset(Field field) const
    {
        if (refused[field])
            return std::nullopt;
        std::size_t at = 0;
        for (std::size_t i = 0; i < field; ++i)
            if (kDefinitionEntries[i].block == kDefinitionEntries[field].block && !refused[i])
                at += kDefinitionEntries[i].bytes;
        return at;
    }

    std::size_t size(Block block) const
    {
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < kEntryCount; ++i)
            if (kDefinitionEntries[i].block == block && !refused[i])
                bytes += kDefinitionEntries[i].bytes;
        return bytes;
    }

    bool has(std::span<const Field> fields) const
    {
        return std::none_of(fields.begin(), fields.end(), [this](Field f) { return refused[f]; });
    }
};

Definition g_definition;

constexpr std::size_t kDataAt = sizeof(SIMCONNECT_RECV_FACILITY_DATA) - sizeof(DWORD);

std::chrono::milliseconds g_wait{30000};
DWORD g_nextRequest = kFirstRequest;

struct FacilityRequest
{
    std::string icao;
    DWORD requestId = 0;
    DWORD packet = 0; // the send id of the request, 0 when unknown
    std::string name;
    LatLon reference;
    double elevationFeet = 0.0;
    std::vector<Stand> stands;
    bool done = false;
    bool refused = false; // the simulator answered the request with an exception
    std::uint64_t messages = 0;
    std::exception_ptr error;
};

// The field's value, or `absent` when the simulator refused the field.
template <class T> T lf_read(std::span<const std::byte> block, Field field, T absent = T{})
{
    const std::optional<std::size_t> offset = g_definition.offset(field);
    if (!offset)
        return absent;
    T value{};
    std::memcpy(&value, block.data() + *offset, sizeof(T));
    return value;
}

bool lf_fits(const FacilityRequest& request, std::span<const std::byte> block, Block kind,
             std::string_view name)
{
    const std::size_t size = g_definition.size(kind);
    if (block.size() >= size)
        return true;
    gf_logWarning(fmt::format("Fac: {} {} block of {} bytes is shorter than {} bytes, dropped", request.icao,
                              name, block.size(), size));
    return false;
}

void lf_onAirport(FacilityRequest& request, std::span<const std::byte> block)
{
    if (!lf_fits(request, block, Block::airport, "airport"))
        return;
    request.reference = {lf_read<double>(block, kAirportLatitude), lf_read<double>(block, kAirportLongitude)};
    request.elevationFeet = lf_read<double>(block, kAirportAltitude) * kFeetPerMetre;
    if (const std::optional<std::size_t> name = g_definition.offset(kAirportName))
        request.name = gf_fieldText(reinterpret_cast<const char*>(block.data() + *name),
                                    kDefinitionEntries[kAirportName].bytes);
}

void lf_onHelipad(FacilityRequest& request, std::span<const std::byte> block)
{
    if (!g_definition.has(kHelipadNeeds) || !lf_fits(request, block, Block::helipad, "helipad"))
        return;
    const double width = lf_read<float>(block, kHelipadWidth);
    // Without its type a helipad is taken for a round one, the smaller circle.
    const double radius = width * (lf_read<std::int32_t>(block, kHelipadType) == kSquareHelipad ? 0.7 : 0.5);
    const double latitude = lf_read<double>(block, kHelipadLatitude);
    const double longitude = lf_read<double>(block, kHelipadLongitude);
    if (!gf_standGeometryValid(latitude, longitude, radius))
    {
        gf_logWarning(fmt::format("Fac: {} helipad with an invalid position or size, dropped", request.icao));
        return;
    }
    request.stands.push_back(gf_makeStand({}, {}, latitude, longitude,
                                          lf_read<float>(block, kHelipadHeading) * kDegToRad, radius, 0,
                                          false, false, true));
}

void lf_onParking(FacilityRequest& request, std::span<const std::byte> block)
{
    if (!g_definition.has(kParkingNeeds) || !lf_fits(request, block, Block::parking, "taxi parking"))
        return;
    LatLon position = request.reference;
    const double biasX = lf_read<float>(block, kParkingBiasX);
    const double biasZ = lf_read<float>(block, kParkingBiasZ);
    if (biasX != 0.0)
        position = gf_destinationPoint(position, biasX > 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0,
                                       std::fabs(biasX) * kFeetPerMetre);
    if (biasZ != 0.0)
        position = gf_destinationPoint(position, biasZ > 0.0 ? 0.0 : kPi, std::fabs(biasZ) * kFeetPerMetre);

    const auto type = static_cast<std::uint16_t>(lf_read<std::uint32_t>(block, kParkingType) & 0xFFFFu);
    if (!gf_isAircraftParkingType(type))
        return;
    const double radius = lf_read<float>(block, kParkingRadius);
    const auto number = static_cast<std::int32_t>(lf_read<std::uint32_t>(block, kParkingNumber));
    if (!gf_standGeometryValid(position.lat, position.lon, radius))
    {
        gf_logWarning(fmt::format("Fac: {} parking {} with an invalid position or radius, dropped",
                                  request.icao, number));
        return;
    }
    Stand stand =
        gf_makeStand({}, {}, position.lat, position.lon, lf_read<float>(block, kParkingHeading) * kDegToRad,
                     radius, type, false, false, false);
    stand.numericId = number;
    request.stands.push_back(std::move(stand));
}

void onRecvFacilityData(FacilityRequest& request, const SIMCONNECT_RECV_FACILITY_DATA& data, DWORD bytes)
{
    if (data.UserRequestId != request.requestId)
        return;
    try
    {
        const auto* start = reinterpret_cast<const std::byte*>(&data) + kDataAt;
        const std::span<const std::byte> block(start, bytes - kDataAt);
        switch (data.Type)
        {
        case SIMCONNECT_FACILITY_DATA_AIRPORT:
            lf_onAirport(request, block);
            break;
        case SIMCONNECT_FACILITY_DATA_HELIPAD:
            lf_onHelipad(request, block);
            break;
        case SIMCONNECT_FACILITY_DATA_TAXI_PARKING:
            lf_onParking(request, block);
            break;
        default:
            break;
        }
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{} exception: {}", "onRecvFacilityData", e.what()));
    }
}

std::string_view lf_blockName(Block block)
{
    switch (block)
    {
    case Block::airport:
        return "airport";
    case Block::parking:
        return "taxi parking";
    case Block::helipad:
        return "helipad";
    case Block::none:
        break;
    }
    return "definition";
}

// An exception names the call it answers by its send id. One that answers a
// field of the definition means that this simulator does not know the field:
// the reader goes on without it. One that answers the request ends the read
// of this airport. Any other is only logged.
void lf_onFacilityException(FacilityRequest& request, const SIMCONNECT_RECV_EXCEPTION& e)
{
    gf_logWarning(
        fmt::format("SimConnect EXCEPTION id={} sendID={} index={}", e.dwException, e.dwSendID, e.dwIndex));
    if (const std::optional<std::size_t> entry = g_definition.entryOf(e.dwSendID))
    {
        g_definition.refused[*entry] = true;
        const DefinitionEntry& refused = kDefinitionEntries[*entry];
        gf_logWarning(
            fmt::format("Fac: the simulator refused the {} entry '{}' (exception {}); read without it",
                        lf_blockName(refused.block), refused.text, e.dwException));
        return;
    }
    if (e.dwSendID != 0 && e.dwSendID == request.packet)
        request.refused = true;
}

void lf_dispatch(FacilityRequest& request, const SIMCONNECT_RECV& record, DWORD size)
{
    const DWORD bytes = gf_recordBytes(record, size);
    switch (record.dwID)
    {
    case SIMCONNECT_RECV_ID_EXCEPTION:
        if (const auto* e = gf_recordAs<SIMCONNECT_RECV_EXCEPTION>(record, size))
            lf_onFacilityException(request, *e);
        break;
    case SIMCONNECT_RECV_ID_FACILITY_DATA:
        if (bytes >= kDataAt)
            onRecvFacilityData(request, static_cast<const SIMCONNECT_RECV_FACILITY_DATA&>(record), bytes);
        break;
    case SIMCONNECT_RECV_ID_FACILITY_DATA_END:
        if (const auto* end = gf_recordAs<SIMCONNECT_RECV_FACILITY_DATA_END>(record, size);
            end != nullptr && end->RequestId == request.requestId)
            request.done = true;
        break;
    default:
        break;
    }
}

// The simulator's library calls this; an exception must not unwind through
// it, so it is kept and thrown again once the dispatch call has returned.
void CALLBACK lf_dispatchProc(SIMCONNECT_RECV* record, DWORD size, void* context)
{
    auto& request = *static_cast<FacilityRequest*>(context);
    ++request.messages;
    if (request.error || record == nullptr)
        return;
    try
    {
        lf_dispatch(request, *record, size);
    }
    catch (...)
    {
        request.error = std::current_exception();
    }
}

DWORD lf_lastSent()
{
    DWORD packet = 0;
    return SimConnect_GetLastSentPacketID(g_parkingDataRdr, &packet) == S_OK ? packet : 0;
}

bool lf_openClient()
{
    const HRESULT hr = SimConnect_Open(&g_parkingDataRdr, "PARKING_DATA_RDR", nullptr, 0, nullptr, 0);
    if (FAILED(hr))
    {
        g_parkingDataRdr = nullptr;
        gf_logWarning(fmt::format("SimConnect_Open (PARKING_DATA_RDR) FAILED hr=0x{:08X}",
                                  static_cast<std::uint32_t>(hr)));
        return false;
    }
    // Each entry's send id, so that an exception the simulator answers it
    // with can be told from one about something else.
    g_definition = {};
    for (std::size_t i = 0; i < kEntryCount; ++i)
    {
        SimConnect_AddToFacilityDefinition(g_parkingDataRdr, kDefinition, kDefinitionEntries[i].text);
        g_definition.packets[i] = lf_lastSent();
    }
    g_parkingDataRdrOpen = true;
    return true;
}

// Dispatches until the answer has ended; false when it will not.
bool lf_awaitAnswer(FacilityRequest& request)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastMessage = Clock::now();
    while (!request.done)
    {
        if (gf_isQuiet())
            return false;
        const std::uint64_t before = request.messages;
        const HRESULT hr = SimConnect_CallDispatch(g_parkingDataRdr, &lf_dispatchProc, &request);
        if (request.error)
            std::rethrow_exception(request.error);
        if (request.refused)
        {
            gf_logWarning(fmt::format("Fac: the simulator refused the request for {}", request.icao));
            return false;
        }
        if (FAILED(hr))
        {
            gf_logWarning(fmt::format("SimConnect_CallDispatch (PARKING_DATA_RDR) FAILED hr=0x{:08X}",
                                      static_cast<std::uint32_t>(hr)));
            gf_closeFacilityReader();
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (request.messages != before)
            lastMessage = now;
        else if (now - lastMessage >= g_wait)
        {
            gf_logWarning(fmt::format("Fac: no answer for {} within {} ms", request.icao, g_wait.count()));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::uint32_t lf_nameStands(std::vector<Stand>& stands)
{
    std::uint32_t helipads = 0;
    std::unordered_map<std::int32_t, std::uint32_t> repeats;
    repeats.max_load_factor(1.0f);
    repeats.reserve(stands.size());
    for (Stand& stand : stands)
    {
        if (stand.isHelipad())
        {
            stand.name = fmt::format("helipad{}", ++helipads);
            continue;
        }
        std::uint32_t& repeat = repeats[stand.numericId];
        const auto number = static_cast<std::uint32_t>(stand.numericId);
        stand.name = repeat == 0 ? fmt::format("{}", number)
                                 : fmt::format("{}{}", number, detail::repeatSuffix(repeat));
        ++repeat;
    }
    return helipads;
}

std::int32_t lf_feet(double feet)
{
    return std::isfinite(feet) && std::fabs(feet) < 1e9 ? static_cast<std::int32_t>(feet) : 0;
}

// The answer made into the airport's record.
void lf_takeAnswer(FacilityRequest& request, const IcaoCode& icao, AirportStands& record,
                   std::uint32_t& helipads)
{
    helipads = lf_nameStands(request.stands);
    record.icao = icao;
    record.sourceKind = 1;
    record.name = std::move(request.name);
    record.elevation = lf_feet(request.elevationFeet);
    record.stands = std::move(request.stands);
    if (record.stands.empty())
        gf_log(fmt::format("Fac: {} has no stands", request.icao));
}

} // namespace

bool gf_readFacility(std::string_view icaoText, AirportStands& record, std::uint32_t& helipads)
{
    IcaoCode icao;
    try
    {
        icao = IcaoCode(icaoText);
    }
    catch (const std::invalid_argument& e)
    {
        gf_logWarning(fmt::format("{}: {}", "gf_readFacility", e.what()));
        return false;
    }
    if (!g_parkingDataRdrOpen && !lf_openClient())
        return false;

    FacilityRequest request;
    request.icao = icao.text();
    request.requestId = g_nextRequest++;
    request.stands.reserve(kExpectedStands);
    if (FAILED(SimConnect_RequestFacilityData(g_parkingDataRdr, kDefinition, request.requestId,
                                              request.icao.c_str(), "")))
    {
        gf_logWarning(fmt::format("RequestFacilityData failed for {}", request.icao));
        return false;
    }
    request.packet = lf_lastSent();
    if (!lf_awaitAnswer(request))
        return false;
    lf_takeAnswer(request, icao, record, helipads);
    return true;
}

void gf_closeFacilityReader()
{
    if (g_parkingDataRdrOpen)
        SimConnect_Close(g_parkingDataRdr);
    g_parkingDataRdr = nullptr;
    g_parkingDataRdrOpen = false;
}

namespace detail
{

void setFacilityWait(std::chrono::milliseconds wait)
{
    g_wait = wait;
}

std::span<const char* const> facilityDefinitionEntries()
{
    static const std::array<const char*, kEntryCount> texts = []
    {
        std::array<const char*, kEntryCount> out{};
        for (std::size_t i = 0; i < kEntryCount; ++i)
            out[i] = kDefinitionEntries[i].text;
        return out;
    }();
    return texts;
}

bool takeFacilityAnswer(std::string_view icaoText, DWORD requestId, std::span<const std::byte> messages,
                        AirportStands& record, std::uint32_t& helipads)
{
    FacilityRequest request;
    request.icao = IcaoCode(icaoText).text();
    request.requestId = requestId;
    // Each record as the library hands it over: whole and aligned.
    std::vector<DWORD> aligned;
    std::size_t at = 0;
    while (!request.done && !request.error && messages.size() - at >= sizeof(SIMCONNECT_RECV))
    {
        DWORD size = 0;
        std::memcpy(&size, messages.data() + at, sizeof(size));
        if (size < sizeof(SIMCONNECT_RECV) || size > messages.size() - at)
            break;
        aligned.assign((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
        std::memcpy(aligned.data(), messages.data() + at, size);
        lf_dispatchProc(reinterpret_cast<SIMCONNECT_RECV*>(aligned.data()), size, &request);
        at += size;
    }
    if (request.error)
        std::rethrow_exception(request.error);
    if (!request.done || request.refused)
        return false;
    lf_takeAnswer(request, IcaoCode(icaoText), record, helipads);
    return true;
}

std::string repeatSuffix(std::uint32_t n)
{
    std::string suffix;
    while (n > 0)
    {
        const std::uint32_t m = n - 1;
        suffix.insert(suffix.begin(), static_cast<char>('a' + m % 26));
        n = m / 26;
    }
    return suffix;
}

} // namespace detail

} // namespace ovr

/*
 * Reads SimConnect records safely when their stated size and their received size may differ.
 * gf_recordBytes bounds a record by the smaller of the two sizes. gf_objectData exposes the data
 * block that starts at dwData of a SIMOBJECT_DATA record as a span. ObjectData's readers take
 * numbers and texts at offsets in that span and give zero or an empty string instead of reading
 * past its end.
 */
#include "core/received_record.h"

#include <algorithm>
#include <cstring>

namespace ovr
{

namespace
{

// The data block begins at the record's last DWORD, dwData.
constexpr std::size_t kDataOffset = sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) - sizeof(DWORD);

// The check is written as a subtraction so that offset plus sizeof(T) cannot overflow. A value
// that does not fit wholly inside the block comes back value-initialised.
template <class T> T lf_readAt(std::span<const std::byte> block, std::size_t offset)
{
    T value{};
    if (offset <= block.size() && block.size() - offset >= sizeof(T))
    {
        std::memcpy(&value, block.data() + offset, sizeof(T));
    }
    return value;
}

std::string lf_textWithin(std::span<const std::byte> block, std::size_t offset, std::size_t limit)
{
    if (offset >= block.size())
    {
        return {};
    }
    const auto* text = reinterpret_cast<const char*>(block.data() + offset);
    // The text ends at the first NUL or at the limit, whichever comes first, and never runs past
    // the block.
    return gf_fieldText(text, std::min(limit, block.size() - offset));
}

} // namespace

DWORD gf_recordBytes(const SIMCONNECT_RECV& record, DWORD size)
{
    return std::min(record.dwSize, size);
}

double ObjectData::f64(std::size_t offset) const
{
    return lf_readAt<double>(block, offset);
}

std::int64_t ObjectData::i64(std::size_t offset) const
{
    return lf_readAt<std::int64_t>(block, offset);
}

std::string ObjectData::string32(std::size_t offset) const
{
    return lf_textWithin(block, offset, 32);
}

std::string ObjectData::stringV(std::size_t offset) const
{
    return lf_textWithin(block, offset, block.size());
}

std::optional<ObjectData> gf_objectData(const SIMCONNECT_RECV& record, DWORD size)
{
    const DWORD bytes = gf_recordBytes(record, size);
    const auto* data = gf_recordAs<SIMCONNECT_RECV_SIMOBJECT_DATA>(record, size);
    if (data == nullptr)
    {
        return std::nullopt;
    }
    const auto* start = reinterpret_cast<const std::byte*>(&record) + kDataOffset;
    // The span begins at dwData, so offset 0 of the readers is the first requested value.
    return ObjectData{data->dwRequestID, data->dwObjectID, {start, bytes - kDataOffset}};
}

std::string gf_fieldText(const char* field, std::size_t fieldBytes)
{
    // With no NUL within the field, the whole field is taken as the text.
    const void* end = std::memchr(field, '\0', fieldBytes);
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : fieldBytes;
    return std::string(field, length);
}

} // namespace ovr

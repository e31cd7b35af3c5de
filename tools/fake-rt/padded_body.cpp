/*
 * Builds the parts of a PaddedBody once, in the constructor, and then serves any byte range of the
 * whole body from them by offset alone. For gzip, the head and one mebibyte of blanks are
 * compressed one after the other in a single stream, each ended with a full flush. The compressed
 * unit can therefore be repeated any number of times after the head and still decompress. The gzip
 * trailer is then rebuilt from CRC-32 arithmetic so that it matches the real length.
 */
#include "fake-rt/padded_body.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace ovr::fakert
{

namespace
{

// zlib reads windowBits raised by 16 as a request for a gzip header and trailer instead of a zlib
// wrapper.
constexpr int kGzipWindowBits = 15 + 16;
// The gzip trailer is a CRC-32 followed by the uncompressed length modulo 2^32, each four
// little-endian bytes.
constexpr std::size_t kTrailerBytes = 8;

// Deflates `in` with `flush` and returns what came out. After Z_FULL_FLUSH
// the output ends on a byte and refers to nothing before it, so the same
// output can be sent again and again.
std::string lf_deflate(z_stream& zs, std::string_view in, int flush)
{
    std::string out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    char buffer[16384];
    // Repeats until deflate leaves room in the buffer, which means it had no more output to give.
    // Z_BUF_ERROR only says that no progress was possible, so it is not treated as a failure here.
    do
    {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        const int rc = deflate(&zs, flush);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw std::runtime_error("padded body: deflate failed");
        out.append(buffer, sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0);
    return out;
}

void lf_putLittleEndian(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

PaddedBody::PaddedBody(std::string_view head, std::uint64_t mebibytes, bool endless, bool gzip)
    : m_units(mebibytes), m_endless(endless)
{
    const std::string blanks(kMebibyte, ' ');
    if (!gzip)
    {
        m_head.assign(head);
        m_unit = blanks;
        return;
    }
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("padded body: deflateInit2 failed");
    m_head = lf_deflate(zs, head, Z_FULL_FLUSH);
    m_unit = lf_deflate(zs, blanks, Z_FULL_FLUSH);
    // zlib's trailer counts one mebibyte of blanks: the real one is made here.
    m_tail = lf_deflate(zs, {}, Z_FINISH);
    deflateEnd(&zs);
    // Drops the trailer of the head-plus-one-unit stream and keeps the final empty block that
    // comes before it.
    m_tail.resize(m_tail.size() - kTrailerBytes);
    const auto unitCrc =
        crc32(0L, reinterpret_cast<const Bytef*>(blanks.data()), static_cast<uInt>(blanks.size()));
    auto crc = crc32(0L, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    // Folds the blanks' CRC in once per unit without reading their bytes. A 4096-mebibyte body
    // takes 4096 combines.
    for (std::uint64_t i = 0; i < m_units; ++i)
        crc = crc32_combine(crc, unitCrc, static_cast<z_off_t>(blanks.size()));
    lf_putLittleEndian(m_tail, static_cast<std::uint32_t>(crc));
    // The cast keeps the length modulo 2^32, as gzip defines it. 4096 MiB of blanks add exactly
    // 2^32, which leaves head.size().
    lf_putLittleEndian(m_tail, static_cast<std::uint32_t>(head.size() + m_units * kMebibyte));
}

std::uint64_t PaddedBody::size() const
{
    if (m_endless)
        return m_head.size();
    return m_head.size() + m_units * m_unit.size() + m_tail.size();
}

std::string_view PaddedBody::at(std::uint64_t offset, std::size_t length) const
{
    const auto piece = [&](const std::string& part, std::uint64_t from)
    {
        return std::string_view(part).substr(static_cast<std::size_t>(from),
                                             std::min<std::uint64_t>(length, part.size() - from));
    };
    if (offset < m_head.size())
        return piece(m_head, offset);
    offset -= m_head.size();
    // An endless body never leaves the blanks, so its tail is never reached.
    const std::uint64_t unitBytes = m_endless ? UINT64_MAX : m_units * m_unit.size();
    if (offset < unitBytes)
        return piece(m_unit, offset % m_unit.size());
    offset -= unitBytes;
    if (offset < m_tail.size())
        return piece(m_tail, offset);
    return {};
}

} // namespace ovr::fakert

// A reply body followed by blanks: a given number of mebibytes of them, or
// blanks that never end. Sent plain it is a reply far larger than any real
// one (still JSON, as blanks may follow a value) or a body that never ends;
// gzip-compressed it is a small body that unpacks to gigabytes. Nothing of
// it is held whole: the blanks are one compressed mebibyte sent again and
// again, so a body of 4 GiB is made in milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ovr::fakert
{

inline constexpr std::size_t kMebibyte = std::size_t{1} << 20;

class PaddedBody
{
  public:
    // `mebibytes` of blanks after `head`; `endless`: blanks for ever.
    PaddedBody(std::string_view head, std::uint64_t mebibytes, bool endless, bool gzip);

    bool endless() const { return m_endless; }
    // The whole length; for an endless body, what came before the blanks.
    std::uint64_t size() const;
    // The bytes from `offset` on, at most `length` (fewer where one part
    // ends); empty past the end.
    std::string_view at(std::uint64_t offset, std::size_t length) const;

  private:
    std::string m_head; // the body, for gzip its compressed start with the header
    std::string m_unit; // one mebibyte of blanks, compressed for gzip
    std::string m_tail; // for gzip: the last block and the trailer
    std::uint64_t m_units = 0;
    bool m_endless = false;
};

} // namespace ovr::fakert

// The stand ids given so far within one airport of a scenery file, to make
// each new one unique. An airport has hundreds of parkings and the scan reads
// thousands of airports: the ids (a name of up to three letters, a number
// below 4096 and perhaps a letter that makes it unique, "swp4095j") are kept
// inline, 16 bytes each, in one array behind an index of open addressing;
// a probe compares two words, not text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ovr
{

class StandIds
{
  public:
    // The longest id kept.
    static constexpr std::size_t kMaxIdBytes = 15;

    // Room for `count` ids without growing.
    void reserve(std::size_t count);
    // Adds the id; false when it was there already. Throws std::length_error
    // for an id longer than kMaxIdBytes.
    bool insert(std::string_view id);
    bool contains(std::string_view id) const;
    std::size_t size() const { return m_ids.size(); }

  private:
    // The id's bytes, zero after its end, as two words.
    using Key = std::array<std::uint64_t, 2>;
    static Key keyOf(std::string_view id);
    static std::uint64_t hashOf(const Key& key);
    // The slot of the key, or the free slot where it would go.
    std::size_t find(const Key& key) const;
    void rehash(std::size_t slots);

    std::vector<Key> m_ids;
    // The number of an id plus one; 0 is a free slot.
    std::vector<std::uint32_t> m_slots;
};

} // namespace ovr

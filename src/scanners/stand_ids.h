// The stand ids given so far within one airport of a scenery file, to make
// each new one unique. An airport has hundreds of parkings and the scan reads
// thousands of airports: the ids (a few characters, kept inline by their
// strings) lie in one array behind an index of open addressing, rather than
// a node allocated for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovr
{

class StandIds
{
  public:
    // Room for `count` ids without growing.
    void reserve(std::size_t count);
    // Adds the id; false when it was there already.
    bool insert(std::string_view id);
    bool contains(std::string_view id) const;
    std::size_t size() const { return m_ids.size(); }

  private:
    // The slot of the id, or the free slot where it would go.
    std::size_t find(std::string_view id, std::uint64_t hash) const;
    void rehash(std::size_t slots);

    std::vector<std::string> m_ids;
    // The number of an id plus one; 0 is a free slot.
    std::vector<std::uint32_t> m_slots;
};

} // namespace ovr

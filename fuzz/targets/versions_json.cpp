// versions.json of the update service: the program's and each data
// component's version, as the updater reads them before it decides what to
// fetch.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/update_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovr;
    fuzz::countInput();
    fuzz::workFolder();
    constexpr std::array<std::string_view, 6> kKeys{"msfs", "airports", "aig", "liveries", "addons", "dbase"};
    if (const std::optional<PublishedVersions> published = PublishedVersions::read(fuzz::asText(data, size)))
    {
        for (const std::string_view key : kKeys)
        {
            (void)published->of(key);
        }
    }
    return 0;
}

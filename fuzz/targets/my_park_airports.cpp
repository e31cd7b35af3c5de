// The user's list of park airports, airports/my_park_airports.txt: one line
// per airport, its ICAO code and maybe a reserved stand, in any encoding
// and with any line ends, as the session start reads it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/paths.h"
#include "fuzz_support.h"
#include "traffic/park_airport_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovr;
    fuzz::countInput();
    fuzz::workFolder();
    fuzz::writeFile(g_myParkAirportsTxtPath, fuzz::asText(data, size));
    (void)lf_readMyParkAirports();
    std::error_code ec;
    std::filesystem::remove(g_myParkAirportsTxtPath, ec);
    return 0;
}

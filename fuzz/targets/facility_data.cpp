// The simulator's facility data for an airport, as the second SimConnect
// client receives it: records of any kind and size one after another (the
// airport's block, its taxi parkings and helipads, exceptions, the end of
// the answer), each as long as its dwSize says, read into the airport's
// stands.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "airports/facility_reader_detail.h"
#include "airports/stand.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovr;
    fuzz::countInput();
    fuzz::workFolder();
    // The request the seeds answer.
    constexpr DWORD kRequestId = 7;
    AirportStands record;
    std::uint32_t helipads = 0;
    try
    {
        (void)detail::takeFacilityAnswer(
            "EDDF", kRequestId, std::as_bytes(std::span<const std::uint8_t>(data, size)), record, helipads);
    }
    catch (const std::exception&)
    {
        // the airport scan logs it and goes on with the next airport
    }
    return 0;
}

// The program package from the update service, latest_version.zip: the
// installer taken out of it (by its name, or the archive's only file) within
// a cap, and kept only when it is a Windows program.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/update_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovr;
    fuzz::countInput();
    fuzz::workFolder();
    const std::filesystem::path zip = "latest_version.zip";
    const std::filesystem::path installer = "install_new_version.exe";
    fuzz::writeFile(zip, fuzz::asText(data, size));
    // A small cap: an entry that claims more must stop at it.
    (void)gf_unpackInstaller(zip, installer, std::uintmax_t{1} << 20);
    std::error_code ec;
    std::filesystem::remove(zip, ec);
    std::filesystem::remove(installer, ec);
    return 0;
}

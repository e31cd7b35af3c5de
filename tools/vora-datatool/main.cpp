// vora-datatool encrypt|decrypt IN OUT
//
// Makes the encrypted data files from their plain XML sources and reads them
// back. OUT is written through OUT.part and renamed only when the whole file
// was done, so a failure never leaves a partial or stale OUT behind.
#include "core/secret_stream.h"
#include "stream_encrypt.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr std::string_view kUsage = "usage: vora-datatool encrypt|decrypt IN OUT\n";

int usage(std::string_view problem)
{
    std::cerr << "vora-datatool: " << problem << '\n' << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::cout << kUsage;
            return 0;
        }
    }
    if (argc != 4)
    {
        return usage(argc < 4 ? "too few arguments" : "too many arguments");
    }
    const std::string_view command = argv[1];
    const fs::path in = argv[2];
    const fs::path out = argv[3];
    if (command != "encrypt" && command != "decrypt")
    {
        return usage("unknown command " + std::string(command));
    }

    fs::path part = out;
    part += ".part";
    std::error_code ec;
    try
    {
        if (command == "encrypt")
        {
            ovr::datatool::encryptFile(in, part);
        }
        else
        {
            ovr::secret_stream::decryptFile(in, part);
        }
        fs::rename(part, out);
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "vora-datatool " << command << " " << in.string() << ": " << e.what() << "\n";
    }
    fs::remove(part, ec);
    // A failed run must not leave an older OUT that looks like its result.
    fs::remove(out, ec);
    return 1;
}

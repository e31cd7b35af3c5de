// gen-packages: see CMakeLists.txt for the two commands.
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "package_writer.h"

namespace
{

// Printed on stdout for help and on stderr after any failed argument check.
constexpr std::string_view kUsage = "usage: gen-packages demo COMMUNITY LIVERIES.xml [DBASE.xml]\n"
                                    "       gen-packages tree DIR FILES [SEED]\n";

// A whole decimal number, or an exception that names the argument.
unsigned long lf_count(std::string_view text, std::string_view what)
{
    std::size_t used = 0;
    unsigned long value = 0;
    try
    {
        // A failure here is swallowed on purpose: used stays 0, so the check below rejects the
        // text, including values too large for unsigned long.
        value = std::stoul(std::string(text), &used);
    }
    catch (const std::exception&)
    {
    }
    // The empty check is needed because an empty text also leaves used equal to its size, 0; the
    // minus check is needed because stoul accepts a sign and wraps the value.
    if (text.empty() || used != text.size() || text.front() == '-')
        throw std::invalid_argument(std::string(what) + " is no whole number: " + std::string(text));
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    // The views point into argv, which lives for the whole run.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (const std::string_view arg : args)
    {
        if (arg == "--help" || arg == "-h")
        {
            std::cout << kUsage;
            return 0;
        }
    }
    // With no arguments at all this is skipped and the usage ends with exit code 2.
    if (!args.empty() && args[0] != "demo" && args[0] != "tree")
    {
        std::cerr << "gen-packages: unknown command " << args[0] << '\n' << kUsage;
        return 2;
    }
    try
    {
        if (args.size() >= 3 && args[0] == "demo")
        {
            // An empty path stands for the optional DBASE file being absent.
            const std::size_t count =
                genpkg::writeDemoPackage(args[1], args[2], args.size() > 3 ? std::filesystem::path(args[3]) : "");
            std::cout << count << " liveries\n";
            return 0;
        }
        if (args.size() >= 3 && args[0] == "tree")
        {
            const auto files = static_cast<std::size_t>(lf_count(args[2], "FILES"));
            const auto seed = args.size() > 3 ? static_cast<std::uint32_t>(lf_count(args[3], "SEED")) : 1U;
            const genpkg::TreeSummary summary = genpkg::writeTree(args[1], files, seed);
            std::cout << summary.files << " files, " << summary.liveries << " liveries\n";
            return 0;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "gen-packages: " << e.what() << "\n";
        return 1;
    }
    // Reached when a known command has too few arguments, such as "tree DIR".
    std::cerr << kUsage;
    return 2;
}

// vora-probe SUBCOMMAND ...: reads a working folder's data files as the
// program does and prints what it found, for checking data and demo folders.

#include <iostream>
#include <span>
#include <string_view>
#include <vector>

#include "core/library_init.h"
#include "probe.h"

namespace
{

// Printed to standard output for --help and exit 0, and to standard error with exit 2 for a
// missing or unknown command.
constexpr std::string_view kUsage = "usage: vora-probe dbase DIR [--reg REG] [--type TYPE]\n"
                                    "       vora-probe apf DIR ICAO\n"
                                    "       vora-probe tables DIR\n"
                                    "       vora-probe match DIR aircraft.csv [--seed N] [--depth D]\n"
                                    "       vora-probe bgl FILE [DIR]\n"
                                    "       vora-probe liveries DIR PACKAGES [--threads N]\n";

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // --help or -h anywhere in the arguments wins, even after a command. For example, "vora-probe
    // apf DIR -h" prints the usage and runs nothing, before the libraries are initialised.
    for (const std::string_view arg : args)
    {
        if (arg == "--help" || arg == "-h")
        {
            std::cout << kUsage;
            return 0;
        }
    }
    if (args.empty())
    {
        std::cerr << "vora-probe: no command\n" << kUsage;
        // Exit 2 marks a usage error, and exit 1 a command that threw.
        return 2;
    }
    try
    {
        // The libraries are initialised inside the try, so their failure also ends in exit 1. Each
        // command gets only the arguments after its name: "vora-probe apf DIR EGLL" passes {DIR,
        // EGLL}.
        ovr::gf_initLibraries();
        if (args[0] == "dbase")
            return ovr::probe::dbaseCommand(std::span(args).subspan(1));
        if (args[0] == "apf")
            return ovr::probe::apfCommand(std::span(args).subspan(1));
        if (args[0] == "tables")
            return ovr::probe::tablesCommand(std::span(args).subspan(1));
        if (args[0] == "match")
            return ovr::probe::matchCommand(std::span(args).subspan(1));
        if (args[0] == "bgl")
            return ovr::probe::bglCommand(std::span(args).subspan(1));
        if (args[0] == "liveries")
            return ovr::probe::liveriesCommand(std::span(args).subspan(1));
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << '\n';
        return 1;
    }
    // An unknown command is reported only after the libraries were initialised, and still exits 2.
    std::cerr << "vora-probe: unknown command " << args[0] << '\n' << kUsage;
    return 2;
}

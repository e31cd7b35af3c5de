// gen-bgl DIR: writes every variant as DIR/<variant>.bgl.
// gen-bgl FILE VARIANT: writes one variant to FILE.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "bgl_variants.h"

namespace
{

void printUsage(std::ostream& out)
{
    out << "usage: gen-bgl DIR | gen-bgl FILE VARIANT\nvariants:";
    for (const std::string& name : ovr::genbgl::variantNames())
        out << ' ' << name;
    out << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    namespace genbgl = ovr::genbgl;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            printUsage(std::cout);
            return 0;
        }
        // An option it does not know would otherwise become a folder or a
        // file of that name.
        if (arg.starts_with('-'))
        {
            std::cerr << "gen-bgl: unknown option " << arg << '\n';
            printUsage(std::cerr);
            return 2;
        }
    }
    try
    {
        if (argc == 2)
        {
            for (const std::string& name : genbgl::variantNames())
                genbgl::writeFile(std::filesystem::path(argv[1]) / (name + ".bgl"), genbgl::variant(name));
            return 0;
        }
        if (argc == 3)
        {
            genbgl::writeFile(argv[1], genbgl::variant(argv[2]));
            return 0;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "gen-bgl: " << e.what() << '\n';
        return 1;
    }
    printUsage(std::cerr);
    return 2;
}

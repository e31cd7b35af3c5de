// trace-plot TRACE OUT.png [--stands FILE]...
//   draws a stand-in simulator trace: the tracks of the live aircraft, the
//   static parked aircraft and the stands of the parking files or scenarios
//   named, from above, and the altitudes over time (plot.h);
// trace-plot --summary TRACE LOG
//   prints what the run did, counted from the trace and the program's log.
// trace-plot --check TRACE POSITIONS [--delay S] [--epoch MS] [--range NM] [--stands FILE]... [--report-only]
//   checks the flight of the live aircraft against what the fake service
//   sent (fake-rt --positions) and exits with 1 when a limit is broken
//   (flight_check.h), unless --report-only.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/gdi/png_writer.h"
#include "flight_check.h"
#include "plot.h"
#include "trace_model.h"

namespace
{

// Printed to stdout for --help or -h with exit 0, and to stderr with exit 2 when arguments do not
// fit.
constexpr const char* kUsage =
    "usage: trace-plot TRACE OUT.png [--stands FILE]...\n"
    "       trace-plot --summary TRACE LOG\n"
    "       trace-plot --check TRACE POSITIONS [--delay S] [--epoch MS] [--range NM] [--stands FILE]...\n"
    "                          [--report-only]\n"
    "         --delay S       the program's buffering delay (default: the best fit)\n"
    "         --epoch MS      UTC in epoch ms at the trace's time 0 (default: its clock record)\n"
    "         --range NM      the range around the user (default: from the program's requests in the trace)\n"
    "         --stands FILE   the airport's stands and headings (a parking file or a scenario): the nose of\n"
    "                         an aircraft pushed back from one whose data says nothing of its nose\n"
    "         --report-only   exit with 0 when a limit is broken\n";

// On failure to open, prints the file name and returns false; each caller turns that into its own
// exit code.
bool lf_readTraceFile(const char* name, ovr::traceplot::Trace& trace)
{
    std::ifstream in(name);
    if (!in)
    {
        std::fprintf(stderr, "trace-plot: cannot read %s\n", name);
        return false;
    }
    trace = ovr::traceplot::readTrace(in);
    return true;
}

// Exits with 1 when either file cannot be opened, otherwise prints the summary and exits with 0.
int lf_summary(const char* traceName, const char* logName)
{
    ovr::traceplot::Trace trace;
    if (!lf_readTraceFile(traceName, trace))
        return 1;
    std::ifstream log(logName);
    if (!log)
    {
        std::fprintf(stderr, "trace-plot: cannot read %s\n", logName);
        return 1;
    }
    std::cout << ovr::traceplot::summaryText(trace, ovr::traceplot::readLog(log));
    return 0;
}

// Succeeds only when the whole text parses to a finite number: "12.5" passes, while "12x", "",
// "inf" and "nan" fail. The copy supplies the terminated string that strtod needs.
bool lf_number(std::string_view text, double& out)
{
    const std::string copy(text);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(out);
}

// args[0] is --check, args[1] the trace and args[2] the positions, so options start at index 3.
// Exits with 0 on a pass or with --report-only, 1 when a limit is broken, and 2 for bad arguments,
// unreadable files or a thrown error.
int lf_check(const std::vector<std::string_view>& args, char** argv)
{
    ovr::traceplot::CheckOptions options;
    bool reportOnly = false;
    for (std::size_t i = 3; i < args.size(); ++i)
    {
        double value = 0.0;
        if (args[i] == "--report-only")
            reportOnly = true;
        else if (args[i] == "--stands" && i + 1 < args.size())
        {
            try
            {
                // argv runs one ahead of args, so argv[i + 2] is args[i + 1], the file named after
                // --stands. Stands from repeated --stands add up.
                const std::vector<ovr::traceplot::StandPoint> more = ovr::traceplot::readStands(argv[i + 2]);
                options.stands.insert(options.stands.end(), more.begin(), more.end());
            }
            catch (const std::exception& e)
            {
                std::fprintf(stderr, "trace-plot: %s\n", e.what());
                return 2;
            }
            // Skips the file name just read.
            ++i;
        }
        else if ((args[i] == "--delay" || args[i] == "--epoch" || args[i] == "--range") && i + 1 < args.size() &&
                 lf_number(args[i + 1], value))
        {
            (args[i] == "--delay" ? options.delayS : args[i] == "--epoch" ? options.epochMsAtZero : options.rangeNm) =
                value;
            ++i;
        }
        else
        {
            // An unknown option, or one missing its value or with a value that is not a number,
            // ends with the usage and exit 2.
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    ovr::traceplot::Trace trace;
    if (!lf_readTraceFile(argv[2], trace))
        return 2;
    std::ifstream positions(argv[3]);
    if (!positions)
    {
        std::fprintf(stderr, "trace-plot: cannot read %s\n", argv[3]);
        return 2;
    }
    try
    {
        // checkFlights throws when the trace's time cannot be tied to UTC; the catch below turns
        // that into exit 2.
        const ovr::traceplot::FlightCheck check =
            ovr::traceplot::checkFlights(trace, ovr::traceplot::readFeedPositions(positions), options);
        std::cout << ovr::traceplot::checkText(check);
        return check.passed() || reportOnly ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "trace-plot: %s\n", e.what());
        return 2;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // --help or -h anywhere in the arguments wins over every mode.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (std::ranges::find_if(args, [](std::string_view a) { return a == "--help" || a == "-h"; }) != args.end())
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // --summary takes exactly two names. Any other count falls through to drawing, where the
    // arguments fail the --stands test and end with the usage.
    if (args.size() == 3 && args[0] == "--summary")
        return lf_summary(argv[2], argv[3]);
    if (args.size() >= 3 && args[0] == "--check")
        return lf_check(args, argv);
    // Drawing mode takes TRACE OUT.png followed by --stands FILE pairs, so the count must be even.
    if (args.size() < 2 || args.size() % 2 != 0)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<ovr::traceplot::StandPoint> stands;
    // Checks each pair's first word; its file is argv[i + 2], which is args[i + 1].
    for (std::size_t i = 2; i < args.size(); i += 2)
    {
        if (args[i] != "--stands")
        {
            std::fputs(kUsage, stderr);
            return 2;
        }
        try
        {
            const std::vector<ovr::traceplot::StandPoint> more = ovr::traceplot::readStands(argv[i + 2]);
            stands.insert(stands.end(), more.begin(), more.end());
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "trace-plot: %s\n", e.what());
            return 1;
        }
    }
    ovr::traceplot::Trace trace;
    if (!lf_readTraceFile(argv[1], trace))
        return 1;
    // A trace with no object tables has nothing to draw and exits with 1 instead of writing an
    // empty picture.
    if (trace.objectTables == 0)
    {
        std::fprintf(stderr, "trace-plot: no object tables in %s\n", argv[1]);
        return 1;
    }
    if (!ovr::win::writePng(argv[2], ovr::traceplot::drawTrace(trace, stands)))
    {
        std::fprintf(stderr, "trace-plot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

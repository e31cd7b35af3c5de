// fake-rt: the fake live-traffic service as a program, for scripts and the
// demo run. Prints the port it listens on as its first line, then one line
// per request (path and status only: bodies carry licences), and stops on
// SIGINT or SIGTERM.
#include "fake-rt/fake_service.h"
#include "fake-rt/fault_option.h"
#include "fake-rt/position_log.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

// Set only by onSignal and polled by main's wait loop. A volatile sig_atomic_t is the kind of
// object the C and C++ standards let a signal handler assign.
volatile std::sig_atomic_t g_signalled = 0;

// Only raises the flag, so the shutdown work (stopping the service, removing the port file) runs
// in main after the loop sees it. Installed for both SIGINT and SIGTERM.
extern "C" void onSignal(int)
{
    g_signalled = 1;
}

// Printed to stdout for --help, and to stderr after a parse error.
constexpr std::string_view kUsage =
    "usage: fake-rt --scenario FILE.json [options]\n"
    "  --scenario F    the scenario file (docs/scenarios.md describes it)\n"
    "  --port N        listen on 127.0.0.1:N (0, the default: any free port)\n"
    "  --port-file F   write the port to F once listening; removed at exit\n"
    "  --positions F   log every aircraft position sent to F, one JSON line\n"
    "                  each (fake-rt/position_log.h), for the flight check\n"
    "  --strict        the service as its public v5 documentation describes it:\n"
    "                  1 session per standard licence, 2 per professional one,\n"
    "                  lapsing 120 s after their last use; 407 for history too\n"
    "                  far back; at most 10 buffers of at most 10 s (even);\n"
    "                  full_count, source and dataepoch (endepoch) in traffic\n"
    "                  replies; provider-prefixed sources, provider letters and\n"
    "                  nulls in the aircraft arrays; stand names with the\n"
    "                  airport code and fractional epochs for parked aircraft\n"
    "                  seen 10 minutes to 24 hours ago; a rate-limited nearest\n"
    "                  METAR with message and wrrl; gzip whenever accepted.\n"
    "                  Also \"strict\": true in the scenario file.\n"
    "  --rrl MS        the traffic rate limit sent to clients (0 or less too)\n"
    "  --wrrl MS       the weather rate limit sent to clients (0 or less too)\n"
    "  --fault SPEC    a scripted fault, PATH:KEY=VALUE,... (repeatable), e.g.\n"
    "                    traffic:when=live,status=500,times=3   a status\n"
    "                    traffic:omit=status                    no status\n"
    "                    weather:html                           proxy 504 page\n"
    "                    traffic:garbage                        cut-off JSON\n"
    "                    auth:delay_ms=8000                     a stall\n"
    "                    traffic:trickle_ms=200                 a trickling body\n"
    "                    nearestmetar:drop                      dropped connection\n"
    "                    traffic:gzip                           gzip, accepted or not\n"
    "                    deauth:raw=oops,http=502               any body\n"
    "                    traffic:pad_mb=60                      a 60 MiB reply\n"
    "                    traffic:pad_mb=4096,gzip               a gzip bomb\n"
    "                    traffic:endless                        a body without end\n"
    "                    traffic:when=live,status=500,after_s=60,for_s=8\n"
    "                                                   500 for 8 s, a minute in\n"
    "                    *:http=503,raw=,retry_after=5,for_s=60 all down for 60 s\n"
    "                  PATH is auth, deauth, traffic, nearestmetar or weather,\n"
    "                  or * for all; keys: when (live|buffered|parked), status,\n"
    "                  message, http, delay_ms, trickle_ms, drop, garbage, html,\n"
    "                  raw, gzip, pad_mb, endless, retry_after (seconds or a\n"
    "                  date), after_s (from the start), for_s (from its first\n"
    "                  use), omit (names joined by +), status_as_text, times\n"
    "                  (default 1, with for_s all; 0: every request). A\n"
    "                  scenario's \"faults\" list takes\n"
    "                  the same keys as JSON.\n"
    "  --help          this text\n";

// The command line as parseOptions reads it. Empty paths and unset optionals mean the option was
// not given, and main then keeps the scenario file's value.
struct Options
{
    // 0 lets the service pick any free port; parseOptions accepts only 0 to 65535.
    int port = 0;
    std::filesystem::path portFile;
    std::filesystem::path positions;
    std::filesystem::path scenario;
    bool strict = false;
    // Left empty unless given, so value_or in main falls back to the scenario's limits. A limit of
    // 0 or below still counts as given.
    std::optional<int> rrl;
    std::optional<int> wrrl;
    // Each --fault adds one, in command-line order.
    std::vector<ovr::fakert::PathFault> faults;
    bool help = false;
};

// True only when the whole string is an optional minus and digits that fit an int. "12" gives 12,
// while "12ms", "+3", "" and values beyond int's range return false.
bool parseInt(std::string_view value, int& out)
{
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && ptr == value.data() + value.size() && !value.empty();
}

// Returns the options, or nullopt with a one-line reason in `error`. Options given twice keep the
// last value, except --fault, whose values add up.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        // --help wins at once, before later arguments and before the --scenario check, so it works
        // without a scenario.
        if (arg == "--help" || arg == "-h")
        {
            o.help = true;
            return o;
        }
        if (arg == "--strict")
        {
            o.strict = true;
            continue;
        }
        // Every option except --help and --strict takes the next argument as its value, so this
        // check also catches an unknown option written last.
        if (i + 1 >= argc)
        {
            error = fmt::format("{} needs a value", arg);
            return std::nullopt;
        }
        // Consumes the value; the loop's own increment then moves on to the next option.
        const std::string_view value = argv[++i];
        if (arg == "--port")
        {
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), o.port);
            // The same whole-string rule as parseInt, plus the port range, so "8080x", "-1" and
            // "70000" are all rejected.
            if (ec != std::errc() || ptr != value.data() + value.size() || o.port < 0 || o.port > 65535)
            {
                error = fmt::format("--port: '{}' is not a port number", value);
                return std::nullopt;
            }
        }
        else if (arg == "--port-file")
        {
            o.portFile = value;
        }
        else if (arg == "--positions")
        {
            o.positions = value;
        }
        else if (arg == "--scenario")
        {
            o.scenario = value;
        }
        else if (arg == "--rrl" || arg == "--wrrl")
        {
            int limit = 0;
            if (!parseInt(value, limit))
            {
                error = fmt::format("{}: '{}' is not a whole number", arg, value);
                return std::nullopt;
            }
            (arg == "--rrl" ? o.rrl : o.wrrl) = limit;
        }
        else if (arg == "--fault")
        {
            try
            {
                // faultFromSpec throws on a bad spec. The message is wrapped with the spec so the
                // user sees which --fault it was.
                o.faults.push_back(ovr::fakert::faultFromSpec(value));
            }
            catch (const std::exception& e)
            {
                error = fmt::format("--fault '{}': {}", value, e.what());
                return std::nullopt;
            }
        }
        else
        {
            error = fmt::format("unknown option {}", arg);
            return std::nullopt;
        }
    }
    // Checked after the loop, so the options may come in any order.
    if (o.scenario.empty())
    {
        error = "--scenario is required";
        return std::nullopt;
    }
    return o;
}

// Written whole under another name and renamed, so that a script polling
// for the file never reads half a number.
void writePortFile(const std::filesystem::path& file, int port)
{
    std::filesystem::path temp = file;
    // The temporary file sits beside the target, port.txt.part for port.txt, so the rename stays
    // within one directory.
    temp += ".part";
    {
        // The inner block closes the stream before the rename, so everything is written out by the
        // time the file appears under its name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << port << '\n';
        // The stream's state covers both the open and the write. A throw here leaves the .part
        // file behind and ends main with status 1.
        if (!out)
        {
            throw std::runtime_error(fmt::format("cannot write {}", temp.string()));
        }
    }
    // Replaces any file already at the target name.
    std::filesystem::rename(temp, file);
}

} // namespace

// Exits with 2 for a bad command line, 1 for anything thrown while loading or running, and 0 after
// a stop by signal.
int main(int argc, char** argv)
{
    using namespace ovr::fakert;
    std::string error;
    const std::optional<Options> options = parseOptions(argc, argv, error);
    if (!options)
    {
        std::cerr << "fake-rt: " << error << '\n' << kUsage;
        return 2;
    }
    if (options->help)
    {
        std::cout << kUsage;
        return 0;
    }
    try
    {
        Scenario scenario = loadScenario(options->scenario, systemClock());
        // --strict only upgrades. A scenario already strict keeps the settings parseScenario gave
        // it from the file.
        if (options->strict && !scenario.strict)
        {
            scenario.strict = true;
            // The strict timeout replaces only the default value. A session_timeout_s set in the
            // file differs from Scenario{} and is kept.
            if (scenario.sessionTimeoutS == Scenario{}.sessionTimeoutS)
            {
                scenario.sessionTimeoutS = kStrictSessionTimeoutS;
            }
        }
        // Command-line limits beat the file's; without them, the file's limits stand.
        scenario.rrl = options->rrl.value_or(scenario.rrl);
        scenario.wrrl = options->wrrl.value_or(scenario.wrrl);
        // Appended after the file's own faults, so they come later in the list.
        scenario.faults.insert(scenario.faults.end(), options->faults.begin(), options->faults.end());
        FakeRtService service(std::move(scenario));
        std::optional<PositionLog> positions;
        if (!options->positions.empty())
        {
            // Opened before the service starts, so an unwritable log ends the program before any
            // port is announced.
            positions.emplace(options->positions);
        }
        std::mutex out;
        // Captures out and positions by reference; both live until the try block ends, after
        // service.stop().
        service.onRequest(
            [&out, &positions](const LogEntry& e)
            {
                if (positions)
                {
                    positions->write(e.time, e.aircraft);
                }
                // Shows "-" when the reply carried no integer status, as with a fault that omits
                // it.
                const std::string status = e.status ? std::to_string(*e.status) : std::string("-");
                // Built before taking the lock, so the lock covers only the write. Only the path,
                // both statuses, the aircraft count and the scripted mark go into the line.
                const std::string line =
                    fmt::format("{} -> HTTP {}, status {}{}{}\n", e.path, e.httpStatus, status,
                                e.aircraft.empty() ? "" : fmt::format(", {} aircraft", e.aircraft.size()),
                                e.faulted ? " (scripted)" : "");
                // The mutex keeps request lines and the port line from interleaving on stdout.
                std::lock_guard lock(out);
                std::cout << line << std::flush;
            });
        // Installed before start, so a signal sent right after the port is announced is already
        // caught.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // Returns the port actually bound, which differs from options->port when that is 0.
        const int port = service.start(options->port);
        {
            std::lock_guard lock(out);
            // std::endl flushes, so a script reading the pipe gets the port at once. The lock
            // keeps any request line from splitting it.
            std::cout << port << std::endl;
        }
        // Written only after the port is on stdout.
        if (!options->portFile.empty())
        {
            writePortFile(options->portFile, port);
        }
        // Goes to stderr so that stdout holds only the port and the request lines.
        std::cerr << fmt::format("fake-rt: scenario '{}' on {}\n", service.scenario().name,
                                 service.baseUrl());
        // Polling every 100 ms means a stop begins within about that long after the signal.
        while (g_signalled == 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Stopped before the port file is removed.
        service.stop();
        if (!options->portFile.empty())
        {
            // The error_code overload does not throw, so a file already gone does not turn a clean
            // stop into a failure.
            std::error_code ignored;
            std::filesystem::remove(options->portFile, ignored);
        }
    }
    catch (const std::exception& e)
    {
        // Failures from loading the scenario, opening the position log, starting the service or
        // writing the port file all end here.
        std::cerr << "fake-rt: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

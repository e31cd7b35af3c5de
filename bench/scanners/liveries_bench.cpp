// The liveries scan over a generated tree of 3,000 aircraft.cfg files (UTF-8,
// UTF-16 and Windows-1252; ordinary and IVAO layouts; a few broken files),
// split into its parts: the walk alone (workers that list the folders but
// read no file), the scan on 1, 2, 4 and 8 workers, and the merge and write
// of the result.
//
// Anchor (BM_ListAndRead): one thread that lists the tree and reads every
// aircraft.cfg it finds, which is the least the scan must do. The scan is
// compared with it in the CPU time of all the process's threads (cpu_ms; the
// benchmark's own CPU column counts only the thread that calls the scan),
// and on 8 workers in wall time. BM_PlainRead (the same files read from a
// list made beforehand) and BM_Cat (`cat` of them in one process) read the
// files without the listing, for comparison.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <random>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/code_pool.h"
#include "liveries/livery_data.h"
#include "liveries/model_database.h"
#include "package_writer.h"
#include "process_cpu.h"
#include "ratio.h"
#include "scanners/liveries_scan.h"
#include "scanners/package_scans.h"
#include "scanners/scan_lists.h"

namespace
{

using namespace ovr;
namespace fs = std::filesystem;

constexpr std::size_t kFiles = 3000;

// The tree of packages, in a folder of this run's own: two runs at once
// would otherwise build, scan and remove each other's files.
struct RunFolder
{
    fs::path folder = fs::temp_directory_path() / fmt::format("vora-bench-liveries-{:08x}", std::random_device{}());
    ~RunFolder()
    {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(folder, ec);
    }
};

const fs::path& lf_tree()
{
    static const RunFolder run;
    static const fs::path root = [] {
        const fs::path& folder = run.folder;
        genpkg::writeTree(folder / "Community", kFiles, 11);
        fs::create_directories(folder / "work" / "output" / "info");
        fs::current_path(folder / "work");
        gf_airlineId(g_empty);
        gf_modelId(g_empty);
        g_knownModels = {"A320", "A321", "B738", "B77W", "A388", "E190"};
        g_icaoAirlines = {"DLH", "BAW", "KLM", "AFR", "UAE", "SWR", "RYR", "EZY"};
        return folder / "Community";
    }();
    return root;
}

std::vector<fs::path> lf_files()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(lf_tree()))
        if (entry.is_regular_file() && entry.path().filename() == "aircraft.cfg")
            files.push_back(entry.path());
    return files;
}

void BM_PlainRead(benchmark::State& state)
{
    const std::vector<fs::path> files = lf_files();
    std::vector<char> buffer(1 << 16);
    const bench::ProcessCpu cpu = bench::processCpu();
    for (auto _ : state)
    {
        std::size_t bytes = 0;
        for (const fs::path& file : files)
        {
            std::ifstream in(file, std::ios::binary);
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
                bytes += static_cast<std::size_t>(in.gcount());
        }
        benchmark::DoNotOptimize(bytes);
    }
    bench::countProcessCpu(state, cpu);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_ListAndRead(benchmark::State& state)
{
    lf_tree();
    std::vector<char> buffer(1 << 16);
    std::size_t files = 0;
    const bench::ProcessCpu cpu = bench::processCpu();
    for (auto _ : state)
    {
        files = 0;
        std::size_t bytes = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(lf_tree()))
        {
            if (entry.path().filename() != "aircraft.cfg" || !entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
                bytes += static_cast<std::size_t>(in.gcount());
            ++files;
        }
        benchmark::DoNotOptimize(bytes);
    }
    bench::countProcessCpu(state, cpu);
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ListAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cat(benchmark::State& state)
{
    const std::vector<fs::path> files = lf_files();
    std::vector<std::string> texts{"cat"};
    for (const fs::path& file : files)
        texts.push_back(file.string());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state)
    {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("cat failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();

std::list<LiveryData> lf_noRead(std::uint32_t, const fs::path&)
{
    g_runningScanTasks.fetch_sub(1);
    return {};
}

void BM_Walk(benchmark::State& state)
{
    lf_tree();
    detail::setLiveryReaders(&lf_noRead, &lf_noRead);
    g_maxScanTasks.store(8);
    const bench::ProcessCpu cpu = bench::processCpu();
    for (auto _ : state)
        lf_scanFolder4Liveries(1, lf_tree());
    bench::countProcessCpu(state, cpu);
    detail::setLiveryReaders(nullptr, nullptr);
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Scan(benchmark::State& state)
{
    lf_tree();
    g_maxScanTasks.store(static_cast<std::int32_t>(state.range(0)));
    std::size_t liveries = 0;
    const bench::ProcessCpu cpu = bench::processCpu();
    for (auto _ : state)
    {
        g_liveries.clear();
        lf_clearScanLists();
        lf_scanFolder4Liveries(1, lf_tree());
        liveries = g_liveries.size();
    }
    bench::countProcessCpu(state, cpu);
    state.counters["liveries"] = static_cast<double>(liveries);
    g_liveries.clear();
    lf_clearScanLists();
}
BENCHMARK(BM_Scan)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kScanRatios = []
{
    for (const char* workers : {"1", "2", "4", "8"})
    {
        const std::string scan = std::string("BM_Scan/") + workers + "/real_time";
        ovr::bench::addRatio(scan, "BM_ListAndRead/real_time", "cpu_ms");
        ovr::bench::addRatio(scan, "BM_ListAndRead/real_time");
    }
    ovr::bench::addRatio("BM_Walk/real_time", "BM_ListAndRead/real_time", "cpu_ms");
    return true;
}();

void BM_MergeAndWrite(benchmark::State& state)
{
    lf_tree();
    g_maxScanTasks.store(8);
    g_liveries.clear();
    lf_clearScanLists();
    lf_scanFolder4Liveries(1, lf_tree());
    const std::vector<LiveryData> scanned = g_liveries;
    for (auto _ : state)
    {
        g_liveries = scanned;
        gf_prioritizeLiveries();
        std::stable_sort(g_liveries.begin(), g_liveries.end(), lf_liveryLess);
        lf_removeDuplicateLiveries();
        lf_writeLiveriesScanned();
    }
    g_liveries.clear();
    lf_clearScanLists();
}
BENCHMARK(BM_MergeAndWrite)->Unit(benchmark::kMillisecond);

} // namespace

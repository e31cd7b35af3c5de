// The floor under several goals, which differs from one machine of this kind
// to the next (they are virtual machines on hosts that others share): what a
// page the process never touched costs to fault in, what a load costs that
// misses the caches, and what a system call costs. A goal measured as a ratio
// to an anchor keeps its meaning only where these are known beside it: a
// first build that touches megabytes for the first time, a match made with
// cold caches and a decode set against the system calls of its reads move
// with them.
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{

constexpr std::size_t kPage = 4096;

// Touches every page of a fresh anonymous mapping of the given megabytes; the
// time per page. The kernel hands back pages it took from an earlier mapping
// first, so the first repetition can cost more than the others: memory the
// host has not yet given the machine costs most.
void BM_FreshPage(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    double nanoseconds = 0.0;
    for (auto _ : state)
    {
        void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
        {
            state.SkipWithError("mmap failed");
            break;
        }
        auto* first = static_cast<volatile char*>(mapping);
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at < bytes; at += kPage)
            first[at] = 1;
        const double elapsed =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed / 1e9);
        nanoseconds += elapsed;
        munmap(mapping, bytes);
    }
    state.counters["ns_per_page"] =
        nanoseconds / static_cast<double>(static_cast<std::size_t>(state.iterations()) * (bytes / kPage));
}
BENCHMARK(BM_FreshPage)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

// A chain of loads through the given megabytes in random order, each waiting
// for the one before: the latency of a load from the cache level or memory
// that holds that much, its page-table walks included.
void BM_DependentLoad(benchmark::State& state)
{
    struct alignas(64) Line
    {
        const Line* next;
    };
    const std::size_t lines = (static_cast<std::size_t>(state.range(0)) << 20) / sizeof(Line);
    std::vector<Line> chain(lines);
    std::vector<std::size_t> order(lines);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin() + 1, order.end(), std::mt19937_64(1));
    for (std::size_t i = 0; i < lines; ++i)
        chain[order[i]].next = &chain[order[(i + 1) % lines]];
    constexpr std::size_t kLoads = 1 << 20;
    const Line* at = chain.data();
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < kLoads; ++i)
            at = at->next;
        benchmark::DoNotOptimize(at);
    }
    state.counters["ns_per_load"] = benchmark::Counter(
        static_cast<double>(static_cast<std::size_t>(state.iterations()) * kLoads),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DependentLoad)->Arg(1)->Arg(16)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// A read of one byte of a file in the page cache, and the status of a file
// by its path: the entry into the system and back, and a path's walk.
void BM_SystemCall(benchmark::State& state)
{
    // The program's own file, by its real path: a path through /proc walks
    // that file system's code instead.
    char path[4096] = {};
    if (readlink("/proc/self/exe", path, sizeof path - 1) <= 0)
    {
        state.SkipWithError("where is this program");
        return;
    }
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
    {
        state.SkipWithError("cannot open the program");
        return;
    }
    char byte = 0;
    struct stat status{};
    for (auto _ : state)
    {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(pread(file, &byte, 1, 0));
        else
            benchmark::DoNotOptimize(stat(path, &status));
    }
    close(file);
    state.SetLabel(state.range(0) == 0 ? "pread of 1 byte" : "stat by path");
}
BENCHMARK(BM_SystemCall)->Arg(0)->Arg(1);

} // namespace

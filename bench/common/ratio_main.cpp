// The main of the benchmark programs that print ratios to their anchors and
// run work in fresh processes of their own.
#include "fresh_process.h"
#include "ratio.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <map>
#include <utility>
#include <vector>

namespace ovr::bench
{
namespace
{

struct Pair
{
    std::string measured;
    std::string anchor;
    std::string compared; // kRealTime, kCpuTime or a counter's name
};

std::vector<Pair>& lf_pairs()
{
    static std::vector<Pair> pairs;
    return pairs;
}

// A run's name without the repetition count, as addRatio names it.
std::string lf_pairName(const benchmark::BenchmarkReporter::Run& run)
{
    std::string name = run.run_name.str();
    if (const auto at = name.find("/repeats:"); at != std::string::npos)
    {
        const auto end = name.find('/', at + 1);
        name.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return name;
}

double lf_median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The figures of one run that a pair can compare, by what it compares.
std::map<std::string, double> lf_figures(const benchmark::BenchmarkReporter::Run& run)
{
    const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
    std::map<std::string, double> figures{{kRealTime, run.GetAdjustedRealTime() / unit},
                                          {kCpuTime, run.GetAdjustedCPUTime() / unit}};
    for (const auto& [name, counter] : run.counters)
        figures[name] = counter.value;
    return figures;
}

// The console table as usual, and the figures of each benchmark: the median
// of its repetitions, as its median row says (also when only the aggregates
// are shown) or as its own rows give it.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const std::string name = lf_pairName(run);
            if (run.run_type == Run::RT_Iteration)
            {
                for (const auto& [what, value] : lf_figures(run))
                    m_repetitions[name][what].push_back(value);
            }
            else if (run.aggregate_name == "median")
            {
                m_medians[name] = lf_figures(run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        for (const Pair& pair : lf_pairs())
        {
            const std::optional<double> m = figure(pair.measured, pair.compared);
            const std::optional<double> a = figure(pair.anchor, pair.compared);
            if (!m || !a || *a <= 0.0)
                continue; // filtered out, or failed
            const std::string what = pair.compared.empty() ? std::string() : fmt::format(" ({})", pair.compared);
            std::printf("%s\n", fmt::format("{} / {} = {:.2f}{}", pair.measured, pair.anchor, *m / *a, what).c_str());
        }
    }

  private:
    // The median of a figure over the repetitions.
    std::optional<double> figure(const std::string& name, const std::string& what) const
    {
        if (const auto median = m_medians.find(name); median != m_medians.end())
        {
            const auto found = median->second.find(what);
            return found != median->second.end() ? std::optional<double>(found->second) : std::nullopt;
        }
        const auto repeated = m_repetitions.find(name);
        if (repeated == m_repetitions.end())
            return std::nullopt;
        const auto values = repeated->second.find(what);
        if (values == repeated->second.end() || values->second.empty())
            return std::nullopt;
        return lf_median(values->second);
    }

    std::map<std::string, std::map<std::string, std::vector<double>>> m_repetitions;
    std::map<std::string, std::map<std::string, double>> m_medians;
};

} // namespace

bool addRatio(std::string measured, std::string anchor, std::string compared)
{
    lf_pairs().push_back(Pair{std::move(measured), std::move(anchor), std::move(compared)});
    return true;
}

} // namespace ovr::bench

int main(int argc, char** argv)
{
    if (const int fresh = ovr::bench::runFreshWorkIfAsked(argc, argv); fresh >= 0)
        return fresh;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ovr::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

// The static-parking calculation on large airports: 500 and 3,000 stands
// with 30 learned options each and 300 static aircraft already placed (goal:
// a fill within its budget of 2 ms, "of_budget" below 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "airports/adjacent_stands.h"
#include "airports/parking_state.h"
#include "airports/stand_list.h"
#include "airports/weekday_hour.h"
#include "bench_airport.h"
#include "core/code_pool.h"
#include "core/parameters.h"
#include "traffic/park_airports.h"
#include "traffic/static_parking.h"

namespace
{

using namespace ovr;


// Times gf_calcStaticParked alone: each iteration rebuilds the stands and kBenchStatics active
// static aircraft with the clock paused, then times only the calculation.
void BM_CalcStaticParked(benchmark::State& state)
{
    // Built once; each iteration copies it back into g_stands, so every calculation starts from
    // the same unchanged stands.
    const std::vector<Stand> fresh = gf_benchAirportStands(30.0, true, static_cast<int>(state.range(0)));
    g_weekdayHour.store(gf_packWeekdayHour(3, 20));
    MAX_PARK_SEL.current.store(500);
    CUSTOM_PARKING_PERCENTAGE.current.store(80);
    WEEK.current.store(true);
    PARK_SOFT.current.store(true);
    // Fixed seed, not reset between iterations: each iteration places the aircraft on different
    // stands, but every run repeats the same sequence.
    std::mt19937 engine(7);
    FillBudget budget;
    for (auto _ : state)
    {
        state.PauseTiming();
        g_stands.edit([&](std::vector<Stand>& list) { list = fresh; });
        g_staticAircraft.clear();
        for (int i = 0; i < kBenchStatics; ++i)
        {
            // Picks with replacement, so two aircraft may stand on one stand.
            const Stand& stand = fresh[engine() % fresh.size()];
            StaticAc ac;
            ac.aiKey = static_cast<std::uint32_t>(i + 1);
            ac.sim.standId = static_cast<std::uint32_t>(stand.numericId);
            ac.sim.latitude = stand.latitude;
            ac.sim.longitude = stand.longitude;
            ac.callsign = "ST" + std::to_string(i) + "*";
            ac.registration = "S" + std::to_string(i);
            // Alternates 0 and 1, so half of the aircraft have each source.
            ac.source = static_cast<std::uint32_t>(i % 2);
            ac.sim.simState = SimState::active;
            g_staticAircraft.push_back(std::move(ac));
        }
        state.ResumeTiming();
        budget.time([] { gf_calcStaticParked(); });
        // Keeps the candidates observable so the timed call is not optimised away.
        benchmark::DoNotOptimize(g_parkCandidates.data());
    }
    // Both counters reflect the last iteration's candidates and the budget share over all
    // iterations.
    state.counters["candidates"] = static_cast<double>(g_parkCandidates.size());
    state.counters["of_budget"] = budget.share();
}
BENCHMARK(BM_CalcStaticParked)->Arg(kBenchStands)->Arg(kBenchStandsLargest)->Unit(benchmark::kMillisecond);

} // namespace

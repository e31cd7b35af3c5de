// The 20-minute adjustment on large park airports: 500 and 3,000 stands with
// 30 learned options each and 300 static aircraft standing (goal: a fill
// within its budget of 2 ms, "of_budget" below 1). The calculation's own
// bench is beside it.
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
#include "simlink/sim_client.h"
#include "simlink/sim_queues.h"
#include "traffic/adding_stack.h"
#include "traffic/parking_adjust.h"

namespace
{

using namespace ovr;

const std::uint64_t kNow = gf_packWeekdayHour(3, 20);

std::vector<StaticAc> g_standing;

void lf_loadAirport(double radiusMetres, int count)
{
    std::vector<Stand> stands = gf_benchAirportStands(radiusMetres, false, count);
    gf_clearStands();
    g_stands.edit([&](std::vector<Stand>& list) { list = std::move(stands); });

    // The static aircraft stand spread over the airport (on three stands in
    // five of the smaller one), each of one of its stand's options, half of
    // them from parked traffic.
    g_standing.clear();
    for (int i = 0; i < kBenchStatics; ++i)
    {
        const Stand& stand = g_stands[static_cast<std::size_t>(i * count / kBenchStatics)];
        const StandOption& option = stand.options[static_cast<std::size_t>(i % kBenchOptionsPerStand)];
        StaticAc ac;
        ac.key = option.key;
        ac.sim.standId = static_cast<std::uint32_t>(stand.numericId);
        ac.sim.latitude = stand.latitude;
        ac.sim.longitude = stand.longitude;
        ac.callsign = option.callsign + "*";
        ac.secondCallsign = option.callsign;
        ac.registration = option.registration;
        ac.source = static_cast<std::uint32_t>(i % 2);
        ac.identity = ac.source == 0 ? 0x400000u + static_cast<std::uint32_t>(i) : 0u;
        ac.sim.parkedSince = gf_packWeekdayHour(3, static_cast<std::uint32_t>(i % 20));
        ac.sim.objectId = 100u + static_cast<std::uint32_t>(i);
        ac.aiKey = 1u + static_cast<std::uint32_t>(i);
        ac.radius = 0.01;
        ac.sim.simState = SimState::active;
        g_standing.push_back(std::move(ac));
    }
    g_weekdayHour.store(kNow);
    MAX_PARK_SEL.current.store(500);
    CUSTOM_PARKING_PERCENTAGE.current.store(80);
    // No SimConnect requests go out: the calls measure the parking logic.
    g_simConnectError.store(1);
}

void lf_standAgain()
{
    gf_resetSimQueues();
    g_staticAircraft = g_standing;
    g_parkCandidates.clear();
}

void lf_adjustRepeatedly(benchmark::State& state, bool optionsChanged)
{
    FillBudget budget;
    for (auto _ : state)
    {
        state.PauseTiming();
        lf_standAgain();
        state.ResumeTiming();
        budget.time([&] { gf_adjustParking(optionsChanged); });
    }
    state.counters["candidates"] = static_cast<double>(g_parkCandidates.size());
    state.counters["of_budget"] = budget.share();
}

// Stands of 30 m radius 80 m apart: the free stands take the wanted count
// within a few fit steps.
void BM_AdjustParking(benchmark::State& state)
{
    lf_loadAirport(30.0, static_cast<int>(state.range(0)));
    lf_adjustRepeatedly(state, state.range(1) != 0);
}
BENCHMARK(BM_AdjustParking)
    ->ArgNames({"stands", "changed"})
    ->ArgsProduct({{kBenchStands, kBenchStandsLargest}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Stands of 45 m radius: every stand neighbours the next, the kept aircraft
// block nearly all free ones, and the fit passes search every step without
// reaching the wanted count (the worst case).
void BM_AdjustParkingCrowded(benchmark::State& state)
{
    lf_loadAirport(45.0, static_cast<int>(state.range(0)));
    lf_adjustRepeatedly(state, false);
}
BENCHMARK(BM_AdjustParkingCrowded)->Arg(kBenchStands)->Arg(kBenchStandsLargest)->Unit(benchmark::kMillisecond);

} // namespace

// Per-call times of the stand searches on large airports: 1,000 and 3,000
// stands with 20 learned options each and 300 static aircraft (and, for the
// parking of a live aircraft, 100 parked live ones).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "airports/adjacent_stands.h"
#include "airports/nearest_stand.h"
#include "airports/parking_state.h"
#include "airports/stand_find.h"
#include "airports/stand_list.h"
#include "airports/static_parking_search.h"
#include "airports/weekday_hour.h"
#include "core/code_pool.h"
#include "core/user_on_ground.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_parking.h"

namespace
{

using namespace ovr;

// One arc minute of latitude is a nautical mile of 1852 m. The grid lies by the equator, where the
// same factor also holds east to west.
constexpr double kDegreesPerMetre = 1.0 / 1852.0 / 60.0;
constexpr double kSpacingMetres = 80.0;
constexpr int kOptionsPerStand = 20;
constexpr int kStatics = 300;
const std::uint64_t kNow = gf_packWeekdayHour(3, 20);

// Lays stands out row by row on a square grid 80 m apart, with rows going north from latitude 0
// and columns going east from longitude 10. For 1,000 stands there are 32 columns (the ceiling of
// √1000 ≈ 31.6), so index 500 is row 15, column 20: 1,200 m north and 1,600 m east of the corner.
LatLon lf_gridPosition(int index, int columns)
{
    return LatLon{(index / columns) * kSpacingMetres * kDegreesPerMetre,
                  10.0 + (index % columns) * kSpacingMetres * kDegreesPerMetre};
}

std::vector<Stand> lf_makeStands(int count)
{
    // A fixed seed means every run builds the same airport, so timings from different runs
    // compare.
    std::mt19937 engine(42);
    auto random = [&engine] { return static_cast<std::uint32_t>(engine()); };
    const int columns = static_cast<int>(std::ceil(std::sqrt(count)));
    const std::uint16_t airlines[] = {gf_airlineId("KLM"), gf_airlineId("DLH"), gf_airlineId("EZY")};
    const std::uint16_t model = gf_modelId("A320");
    std::vector<Stand> stands;
    stands.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const LatLon p = lf_gridPosition(i, columns);
        Stand stand =
            gf_makeStand(std::to_string(i + 1), {}, p.lat, p.lon, 0.0, 45.0, 0, false, false, false);
        stand.numericId = i + 1;
        for (int o = 0; o < kOptionsPerStand; ++o)
        {
            // Each option gets a registration and callsign unique over the airport (option o of
            // stand i is numbered i × 20 + o), one of the three airlines at random, the A320 type
            // and a weekday from 1 to 7. Even-numbered options also get a second callsign.
            StandOption option;
            option.key = FlightKey{airlines[random() % 3], 0, model, 0, 0};
            option.registration = "R" + std::to_string(i * kOptionsPerStand + o);
            option.callsign = "CS" + std::to_string(i * kOptionsPerStand + o);
            if (o % 2 == 0)
                option.callsign2 = option.callsign + "X";
            // Ids run from 1 to 20 within each stand, and BM_SearchStands restores exactly these
            // values before every search.
            option.id = static_cast<std::uint32_t>(o + 1);
            option.day = 1 + random() % 7;
            const std::uint32_t first = random() % 40;
            for (std::uint32_t s = first; s < first + 1 + random() % 8; ++s)
                option.hours |= gf_slotBit(s);
            option.real = random() % 4 == 0 ? 0 : 1;
            stand.options.push_back(std::move(option));
        }
        stands.push_back(std::move(stand));
    }
    return stands;
}

// Replaces whatever an earlier benchmark left in g_stands and g_staticAircraft, so each benchmark
// can call it first whatever ran before.
void lf_loadAirport(int count)
{
    g_userOnGround.store(1);
    gf_clearStands();
    std::vector<Stand> stands = lf_makeStands(count);
    // Adjacency is linked on the local vector, which then replaces the shared list in a single
    // edit.
    gf_linkAdjacentStands(stands);
    g_stands.edit([&](std::vector<Stand>& list) { list = std::move(stands); });

    // A seed of its own keeps the static aircraft on the same stands in every run. A stand may
    // receive more than one aircraft.
    std::mt19937 engine(7);
    auto random = [&engine] { return static_cast<std::uint32_t>(engine()); };
    g_staticAircraft.clear();
    for (int i = 0; i < kStatics; ++i)
    {
        const Stand& stand = g_stands[random() % g_stands.size()];
        StaticAc ac;
        ac.sim.standId = static_cast<std::uint32_t>(stand.numericId);
        ac.sim.latitude = stand.latitude;
        ac.sim.longitude = stand.longitude;
        ac.callsign = "ST" + std::to_string(i) + "*";
        ac.registration = "S" + std::to_string(i);
        ac.source = static_cast<std::uint32_t>(i % 2);
        ac.sim.simState = SimState::active;
        g_staticAircraft.push_back(std::move(ac));
    }
}

void BM_NearestStandName(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    lf_loadAirport(count);
    // The search point is the grid's middle stand, index count / 2, computed with the same column
    // count lf_makeStands used.
    const LatLon a = lf_gridPosition(count / 2, static_cast<int>(std::ceil(std::sqrt(count))));
    int i = 0;
    for (auto _ : state)
    {
        // Two positions in turn, so that every call searches.
        const double east = (i++ % 2) * 5.0 * kDegreesPerMetre;
        benchmark::DoNotOptimize(gf_nearestStandName(a.lat, a.lon + east));
    }
}
BENCHMARK(BM_NearestStandName)->Arg(1000)->Arg(3000);

void BM_FindStandNear(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    lf_loadAirport(count);
    AiAircraftRecord aircraft;
    aircraft.callsign = "CS100";
    aircraft.category = ovr::AircraftCategory::large;
    aircraft.radius = 15.0 / 1852.0;
    // The aircraft asks from 30 m east of the middle stand, which is under half the 80 m spacing,
    // so the middle stand is the nearest one.
    const LatLon a = lf_gridPosition(count / 2, static_cast<int>(std::ceil(std::sqrt(count))));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            gf_findStandNear(LatLon{a.lat, a.lon + 30.0 * kDegreesPerMetre}, aircraft, 0.0593952, true));
}
BENCHMARK(BM_FindStandNear)->Arg(1000)->Arg(3000);

// A taxiing aircraft stops by a stand and is sent there: the stand search,
// the occupant and neighbour checks against the live and static aircraft, and
// the path in. The stand and its neighbours hold no static aircraft, so that
// every call does the same work.
void BM_Try2Park(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    lf_loadAirport(count);
    const int columns = static_cast<int>(std::ceil(std::sqrt(count)));
    const Stand& target = g_stands[static_cast<std::size_t>(count / 2)];
    std::erase_if(g_staticAircraft, [&](const StaticAc& st)
                  {
                      const auto id = static_cast<std::int32_t>(st.sim.standId);
                      return id == target.numericId || std::ranges::find(target.adjacent, id) != target.adjacent.end();
                  });
    g_liveAircraft.clear();
    // taxiing refers into g_liveAircraft and stays valid only while the vector does not
    // reallocate. The 101 reserved places hold the 100 parked aircraft and the taxiing one.
    g_liveAircraft.reserve(101);
    for (int i = 0; i < 100; ++i)
    {
        // For i below 100, the values i × 7919 mod count are all different at both sizes. This
        // holds because 919 (7919 mod 1000) shares no factor with 1000, and 1919 (7919 mod 3000)
        // shares none with 3000. So each parked aircraft gets a stand of its own.
        const Stand& stand = g_stands[static_cast<std::size_t>((i * 7919) % count)];
        if (stand.numericId == target.numericId)
            continue;
        LiveAc parked;
        parked.aiKey = 20000 + static_cast<std::uint32_t>(i);
        parked.callsign = "LV" + std::to_string(i);
        parked.radius = 15.0 / 1852.0;
        parked.sim.standId = static_cast<std::uint32_t>(stand.numericId);
        parked.phase = Phase::parked;
        parked.sim.simState = SimState::active;
        g_liveAircraft.push_back(std::move(parked));
    }
    LiveAc ac;
    ac.aiKey = 30000;
    ac.callsign = "DLH1";
    ac.category = ovr::AircraftCategory::large;
    ac.radius = 15.0 / 1852.0;
    ac.standSpeed = 4.0;
    ac.sim.simState = SimState::active;
    g_liveAircraft.push_back(ac);
    LiveAc& taxiing = g_liveAircraft.back();
    // The stop is 10 m east of grid index count / 2, the same index as the target, so the target
    // is the stand the aircraft stops by.
    const LatLon a = lf_gridPosition(count / 2, columns);
    PositionSample stop;
    stop.latitude = a.lat;
    stop.longitude = a.lon + 10.0 * kDegreesPerMetre;
    stop.onGround = 1;
    for (auto _ : state)
    {
        taxiing.phase = Phase::taxi;
        taxiing.lastParkLatitude = 0.0;
        taxiing.samples.assign(1, stop);
        try2Park(taxiing, false);
        benchmark::DoNotOptimize(taxiing.sim.standId);
    }
    // The check runs once after the loop: a run whose calls did not park at the target is reported
    // as an error instead of a time.
    if (taxiing.sim.standId != static_cast<std::uint32_t>(target.numericId))
        state.SkipWithError("the aircraft was not sent to the stand by it");
    // Leaves no live aircraft behind for the benchmarks that follow.
    g_liveAircraft.clear();
}
BENCHMARK(BM_Try2Park)->Arg(1000)->Arg(3000);

void BM_SearchStands(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    lf_loadAirport(count);
    std::vector<ParkCandidate> candidates;
    candidates.reserve(4096);
    for (auto _ : state)
    {
        // Outside the timing, each iteration resets the taken counts to 0 and the option ids to
        // 1..20 per stand, so every timed search starts from the same stands.
        state.PauseTiming();
        candidates.clear();
        for (Stand& stand : g_stands)
        {
            stand.staticTaken = 0;
            stand.adjacentTaken = 0;
            for (std::size_t o = 0; o < stand.options.size(); ++o)
                stand.options[o].id = static_cast<std::uint32_t>(o + 1);
        }
        state.ResumeTiming();
        lf_searchStands(kNow, 2, 0, 4, candidates, 4);
        benchmark::DoNotOptimize(candidates.data());
    }
}
BENCHMARK(BM_SearchStands)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_LinkAdjacentStands(benchmark::State& state)
{
    // Built once. Each iteration copies it outside the timing, so every timed call links stands
    // fresh from lf_makeStands and the copy's cost stays out of the figure.
    std::vector<Stand> fresh = lf_makeStands(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Stand> stands = fresh;
        state.ResumeTiming();
        gf_linkAdjacentStands(stands);
        benchmark::DoNotOptimize(stands.data());
    }
}
BENCHMARK(BM_LinkAdjacentStands)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

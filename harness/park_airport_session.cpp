/*
 * Writes parking files and runs test sessions at a park airport. writeParkingFile writes
 * airports/my_thirdparty/EDDF.xml from stand lines, and writeDemoParkingFile builds those lines
 * from a fake-service scenario's stands. ParkAirportSession clears the park-airport globals after
 * VirtualSession's SetUp and before its TearDown. startFeed loads both scenarios from one folder,
 * registers the feed's airport as EDDF, starts the session, and only after that writes the parking
 * file.
 */
#include "park_airport_session.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/parking_state.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "platform/simconnect/scenario_json.h"
#include "traffic/park_airports.h"
#include "traffic/static_parking.h"

namespace ovr::test
{

void writeParkingFile(std::string_view airportName, std::string_view publisher, double altitudeFt,
                      const std::vector<ParkposLine>& stands)
{
    // Creates the folder first, since the ofstream cannot open a file in a folder that does not
    // exist.
    std::filesystem::create_directories(g_myThirdpartyPath);
    // Opened in binary mode, so "\n" is written as is, with no line-end translation.
    std::ofstream out(g_myThirdpartyPath / "EDDF.xml", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n" << kParkingFileMeta;
    // Altitude is rounded to whole feet ({:.0f}), so 364.6 becomes "365". num_parkpos is the
    // number of stands, matching the parkpos elements written below.
    out << fmt::format(R"(  <parameters>
    <parameter name="icao" value="EDDF" />
    <parameter name="airport_name" value="{}" />
    <parameter name="publisher" value="{}" />
    <parameter name="version" value="1.0" />
    <parameter name="altitude" value="{:.0f}" />
    <parameter name="num_parkpos" value="{}" />
  </parameters>
  <parkpositions>
)",
                       airportName, publisher, altitudeFt, stands.size());
    for (const ParkposLine& s : stands)
    {
        // Positions are written to six decimals of a degree, heading and radius to one. The
        // options text goes inside the element as it stands.
        out << fmt::format(
                   R"(    <parkpos id="{}" latitude="{:.6f}" longitude="{:.6f}" heading="{:.1f}" radius="{:.1f}" type="0" cargo="false" ramp="false">{}</parkpos>)",
                   s.name, s.latitude, s.longitude, s.headingDeg, s.radiusM, s.options)
            << "\n";
    }
    out << "  </parkpositions>\n</root>\n";
}

void writeDemoParkingFile(const fakert::Scenario& service)
{
    std::vector<ParkposLine> lines;
    for (const fakert::Stand& s : service.stands)
        lines.push_back(ParkposLine{s.name, s.pos.lat, s.pos.lon, s.headingTrue, 30.0, {}});
    writeParkingFile("Frankfurt demo", "Demo", service.airport.elevationFt, lines);
}

void ParkAirportSession::SetUp()
{
    VirtualSession::SetUp();
    // Runs after the base set-up and under the park airports' mutex. Each test starts with no park
    // airports, no chosen airport and no reserved stand.
    const std::scoped_lock lock(g_parkAirportsMutex);
    g_parkAirports.clear();
    g_parkAirport = Airport{};
    g_reservedStand.clear();
}

void ParkAirportSession::TearDown()
{
    lf_resetParkAirport();
    g_parkingBusy.store(0);
    g_recalcPending = 0;
    g_airports.clear();
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        g_parkAirports.clear();
    }
    g_staticRunningNumber = 0;
    // Parameters a test may have changed go back to their defaults, so the next test doesn't
    // inherit them.
    CUSTOM_PARKING_PERCENTAGE.current.store(CUSTOM_PARKING_PERCENTAGE.defaultValue);
    for (IntListParameter* p : {&MAX_PARK_SEL, &MAX_LIVE_SEL, &parking_percentage})
        p->current.store(p->defaultValue);
    VirtualSession::TearDown();
}

void ParkAirportSession::flyAway(double latitude, double longitude)
{
    sim::Pose airborne;
    airborne.latDeg = latitude;
    airborne.lonDeg = longitude;
    airborne.altFt = 3000.0;
    airborne.onGround = false;
    // The first move puts the user aircraft at 3,000 ft over the given point. The second reaches
    // 0.5 degrees further north, 60'000 later.
    world().apply(sim::script::Move{airborne, 0});
    sim::Pose away = airborne;
    away.latDeg = latitude + 0.5;
    world().apply(sim::script::Move{away, 60'000});
}

fakert::Scenario ParkAirportSession::startFeed(const std::filesystem::path& folder,
                                               const std::string& serviceFile,
                                               std::vector<std::string> unlogged, bool airportFile)
{
    const sim::Scenario simulator = sim::loadScenarioFile(folder / "sim-strict.json");
    // Times in the service scenario are loaded relative to the session's epoch.
    fakert::Scenario service =
        fakert::loadScenario(folder / serviceFile, static_cast<double>(sessionEpoch()));
    // The harness logs in with its own licence.
    service.accounts = trackScenario({}).accounts;
    // g_airports holds just this one airport, set before start(). It uses the feed airport's
    // position and elevation and counts its stands.
    g_airports = {Airport{IcaoCode("EDDF"), IataCode("FRA"), service.airport.pos.lat, service.airport.pos.lon,
                          static_cast<float>(service.airport.elevationFt),
                          static_cast<std::int32_t>(service.stands.size())}};
    start(simulator, service, std::move(unlogged));
    if (airportFile)
    {
        // The parking file is written only after start() returns.
        writeDemoParkingFile(service);
    }
    return service;
}

} // namespace ovr::test

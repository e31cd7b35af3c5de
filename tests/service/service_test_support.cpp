/*
 * Shared helpers for the service tests. LogCapture points the program's log and parameters file
 * into its own folder and reads the log back. resetServiceState puts the globals that login and
 * the readers touch back to their starting values. The remaining functions set the user position,
 * the park airport and the known models. A global test environment also interns the empty airline
 * and model codes before any test runs, so they take id 0.
 */
#include "service_test_support.h"

#include "core/code_pool.h"
#include "core/globals.h"
#include "core/library_init.h"
#include "core/log_detail.h"
#include "core/parameters.h"
#include "core/parameters_file_detail.h"
#include "core/stop_request.h"
#include "liveries/model_database.h"
#include "service/rt_readers.h"
#include "service/service_login.h"
#include "service/service_login_detail.h"
#include "service/service_panel.h"
#include "service/traffic_handover.h"
#include "simlink/sim_client.h"
#include "simlink/user_aircraft.h"
#include "traffic/park_airport_file.h"
#include "traffic/park_airports.h"

#include <mutex>

namespace ovr::test
{

namespace
{

// The program's model database interns the empty code first, so that id 0
// reads as "no code" in every pool. A test binary has no database: without
// this the first code any test interns becomes id 0, and a record without
// an airline would show that code in every later test.
class EmptyCodesFirst : public testing::Environment
{
  public:
    // Google Test runs this once, before the first test of the binary, which makes the empty codes
    // the first ones each pool interns.
    void SetUp() override
    {
        gf_airlineId("");
        gf_modelId("");
    }
};

// Google Test takes ownership of the environment; the pointer is kept only so that registration
// happens during static initialisation.
[[maybe_unused]] testing::Environment* const g_emptyCodesFirst =
    testing::AddGlobalTestEnvironment(new EmptyCodesFirst);

} // namespace

// Libraries are initialised before the log is opened. The log and the parameters file both live in
// this capture's folder, so text() sees exactly what the code under test wrote.
LogCapture::LogCapture()
{
    gf_initLibraries();
    detail::openLogAt(m_folder / "Log.txt");
    detail::setParametersFile(m_folder / "parameters.xml");
}

// Closing the log and clearing the parameters path keeps a later test from writing into this
// capture's folder.
LogCapture::~LogCapture()
{
    detail::closeLog();
    detail::setParametersFile({});
}

// Reads the whole log file on each call, so a check made later also sees lines written after an
// earlier check.
std::string LogCapture::text() const
{
    return readFile(m_folder / "Log.txt");
}

// The fixture calls this in both SetUp and TearDown. The handover vector and g_running change
// under g_trafficMutex because the traffic reader thread uses them under that lock.
void resetServiceState()
{
    gf_resetRtReaders();
    detail::forgetLingeringSessions();
    g_stop.store(0);
    g_userClosed.store(0);
    g_exitReason.store(kExitNotYetSet);
    g_restartDelay.store(0);
    g_authenticated.store(0);
    g_rtProfessional.store(0);
    g_qnhShown.store(0);
    g_trafficIndicator.store(kIndicatorStopped);
    g_weatherIndicator.store(kIndicatorStopped);
    g_accountText = std::string{};
    {
        const std::scoped_lock lock(g_trafficMutex);
        g_trafficHandover.clear();
        g_running = 0;
    }
    g_rangeNm.store(40.0);
    AIRBORNE_ONLY.current.store(false);
    BLOCK_CALLSIGN.setValue("");
    clearParkAirport();
}

// Writes g_userState and then copies it into g_userPos under the sim mutex, so both always agree
// on the test's position.
void setUserPosition(double latitude, double longitude, double altitudeFt)
{
    const std::scoped_lock lock(g_simConnectMutex);
    g_userState.latitude = latitude;
    g_userState.longitude = longitude;
    g_userState.altitude = altitudeFt;
    g_userPos = g_userState;
}

void setParkAirport(const Airport& airport, std::string reservedStand)
{
    const std::scoped_lock lock(g_parkAirportsMutex);
    g_parkAirport = airport;
    g_reservedStand = std::move(reservedStand);
}

// A default-constructed Airport stands for having no park airport.
void clearParkAirport()
{
    setParkAirport(Airport{});
}

// Frankfurt with elevation 364. The weather request in the session test expects its "alt" field to
// read "364".
Airport frankfurt()
{
    Airport a;
    a.icao = IcaoCode{"EDDF"};
    a.code3 = IataCode{"FRA"};
    a.latitude = 50.033306;
    a.longitude = 8.570456;
    a.elevation = 364.0f;
    return a;
}

// Replaces the whole set of known models, so types left over from an earlier test do not count.
void setKnownModels(std::initializer_list<const char*> types)
{
    g_knownModels.clear();
    for (const char* type : types)
    {
        g_knownModels.insert(type);
    }
}

} // namespace ovr::test

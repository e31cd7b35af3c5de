/*
 * Defines every setting of the program as a global object: its key, its default and the values it
 * may take, and, for a setting shown in the window, a control id and a row of the option band. A
 * list setting takes the first and last of its allowed values as its minimum and maximum, so each
 * list built here is ascending. The g_ vectors group the settings by kind, as pointers, so that
 * code reading or writing the settings can walk each kind. String texts are guarded by a mutex per
 * setting; number values are atomics read with load().
 */
#include "core/parameters.h"
#include "core/geometry.h"

#include <algorithm>
#include <numeric>

namespace ovr
{

namespace
{

// The rows of the window's option band: y = 119 + 28 n.
constexpr std::int32_t kRow0 = 119;
// Rows are 28 apart: 119 + 28 = 147. Several controls share one row, as the settings below show.
constexpr std::int32_t kRow1 = 147;
constexpr std::int32_t kRow2 = 175;
constexpr std::int32_t kRow3 = 203;
constexpr std::int32_t kRow4 = 231;
constexpr std::int32_t kRow5 = 259;
constexpr std::int32_t kRow6 = 287;
constexpr std::int32_t kRow7 = 315;
constexpr std::int32_t kRow8 = 343;
constexpr std::int32_t kRow9 = 371;

// Collects from, from + step and so on while the value does not pass `to`: lf_steps(18000, 48000,
// 3000) gives 11 values, 18000 to 48000. `to` is included only when a step lands on it; from > to
// gives an empty list. It expects a positive step.
std::vector<std::int32_t> lf_steps(std::int32_t from, std::int32_t to, std::int32_t step)
{
    std::vector<std::int32_t> values;
    for (std::int32_t v = from; v <= to; v += step)
    {
        values.push_back(v);
    }
    return values;
}

// 2000 to 18000 in steps of 2000 (9 values), then 36000 and 48000: 11 ascending values, so 2000 is
// the minimum and 48000 the maximum.
std::vector<std::int32_t> lf_airportHeights()
{
    std::vector<std::int32_t> values = lf_steps(2000, 18000, 2000);
    values.push_back(36000);
    values.push_back(48000);
    return values;
}

// Ten half-hour steps, 0.5 to 5.0, then whole hours from 6 to 24 in wider gaps: 20 ascending
// values, the last, 24, being both the maximum and the default of MAX_FIT_FL.
std::vector<float> lf_fitHours()
{
    std::vector<float> values;
    for (int halfHours = 1; halfHours <= 10; ++halfHours)
    {
        values.push_back(static_cast<float>(halfHours) * 0.5f);
    }
    for (float hours : {6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 12.0f, 15.0f, 18.0f, 21.0f, 24.0f})
    {
        values.push_back(hours);
    }
    return values;
}

// Every ordering of every non-empty subset of the four package names: the
// larger subsets first, subsets in lexicographic order, the orderings of
// each subset in lexicographic order.
const std::vector<std::string> kPackageOrders = {
    "AIG, FSLTL, JF, MTL",
    "AIG, FSLTL, MTL, JF",
    "AIG, JF, FSLTL, MTL",
    "AIG, JF, MTL, FSLTL",
    "AIG, MTL, FSLTL, JF",
    "AIG, MTL, JF, FSLTL",
    "FSLTL, AIG, JF, MTL",
    "FSLTL, AIG, MTL, JF",
    "FSLTL, JF, AIG, MTL",
    "FSLTL, JF, MTL, AIG",
    "FSLTL, MTL, AIG, JF",
    "FSLTL, MTL, JF, AIG",
    "JF, AIG, FSLTL, MTL",
    "JF, AIG, MTL, FSLTL",
    "JF, FSLTL, AIG, MTL",
    "JF, FSLTL, MTL, AIG",
    "JF, MTL, AIG, FSLTL",
    "JF, MTL, FSLTL, AIG",
    "MTL, AIG, FSLTL, JF",
    "MTL, AIG, JF, FSLTL",
    "MTL, FSLTL, AIG, JF",
    "MTL, FSLTL, JF, AIG",
    "MTL, JF, AIG, FSLTL",
    "MTL, JF, FSLTL, AIG",
    "AIG, FSLTL, JF",
    "AIG, JF, FSLTL",
    "FSLTL, AIG, JF",
    "FSLTL, JF, AIG",
    "JF, AIG, FSLTL",
    "JF, FSLTL, AIG",
    "AIG, FSLTL, MTL",
    "AIG, MTL, FSLTL",
    "FSLTL, AIG, MTL",
    "FSLTL, MTL, AIG",
    "MTL, AIG, FSLTL",
    "MTL, FSLTL, AIG",
    "AIG, JF, MTL",
    "AIG, MTL, JF",
    "JF, AIG, MTL",
    "JF, MTL, AIG",
    "MTL, AIG, JF",
    "MTL, JF, AIG",
    "FSLTL, JF, MTL",
    "FSLTL, MTL, JF",
    "JF, FSLTL, MTL",
    "JF, MTL, FSLTL",
    "MTL, FSLTL, JF",
    "MTL, JF, FSLTL",
    "AIG, FSLTL",
    "FSLTL, AIG",
    "AIG, JF",
    "JF, AIG",
    "AIG, MTL",
    "MTL, AIG",
    "FSLTL, JF",
    "JF, FSLTL",
    "FSLTL, MTL",
    "MTL, FSLTL",
    "JF, MTL",
    "MTL, JF",
    "AIG",
    "FSLTL",
    "JF",
    "MTL",
};

// Shared by MAX_PARK_SEL and MAX_LIVE_SEL, whose default, 500, is the last value. Globals in one
// file are constructed in the order they are defined, so this list and kPackageOrders exist before
// the settings that copy them.
const std::vector<std::int32_t> kSelectionLimits = {0, 10, 25, 50, 75, 100, 500};

} // namespace

// Bases are constructed before members, so `allowed.front()` and `allowed.back()` are read for the
// minimum and maximum before `values` takes the list by move. The list must not be empty. The
// default is not checked against the list.
IntListParameter::IntListParameter(std::string key, std::int32_t def, std::vector<std::int32_t> allowed,
                                   std::uint16_t id, std::int32_t y)
    : IntParameter(std::move(key), def, allowed.front(), allowed.back()), WindowControl(id, y),
      values(std::move(allowed))
{
}

// A linear search for the current value; nullopt when that value is within the minimum and maximum
// but not in the list, such as 7 for RANGE.
std::optional<std::size_t> IntListParameter::currentIndex() const
{
    const auto it = std::find(values.begin(), values.end(), current.load());
    if (it == values.end())
    {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - values.begin());
}

// As for IntListParameter, the minimum and maximum are the first and last allowed values; the
// default is not checked against the list.
FloatListParameter::FloatListParameter(std::string key, float def, std::vector<float> allowed,
                                       std::uint16_t id, std::int32_t y)
    : NamedItem(std::move(key)), WindowControl(id, y), defaultValue(def), minValue(allowed.front()),
      maxValue(allowed.back()), current(def), values(std::move(allowed))
{
}

// Returns a copy taken under the lock, so the caller keeps its own text while another thread sets
// a new one.
std::string StringParameter::value() const
{
    const std::scoped_lock lock(mutex_);
    return current_;
}

void StringParameter::setValue(std::string text)
{
    const std::scoped_lock lock(mutex_);
    current_ = std::move(text);
}

std::string StringParameter::defaultText() const
{
    const std::scoped_lock lock(mutex_);
    return default_;
}

// The default is guarded by the same mutex as the current text, so the two are never read or set
// halfway.
void StringParameter::setDefaultText(std::string text)
{
    const std::scoped_lock lock(mutex_);
    default_ = std::move(text);
}

// Compares the whole text exactly, blanks and letter case included: "AIG,FSLTL" matches no choice
// and gives nullopt.
std::optional<std::size_t> gf_choiceIndex(const ChoiceParameter& parameter)
{
    const std::string text = parameter.value();
    const auto it = std::find(parameter.choices.begin(), parameter.choices.end(), text);
    if (it == parameter.choices.end())
    {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - parameter.choices.begin());
}

// Key, default, control id and row. Rows are shared: kRow1 holds ALWAYS_ON_TOP, SCAN_LIVERIES,
// LIG_AUTOMATIC and LIG_PRIORITIZE.
BoolParameter ALWAYS_ON_TOP{"ALWAYS_ON_TOP", false, 32771, kRow1};
BoolParameter GUID_CHANGES{"GUID_CHANGES", true, 32773, kRow3};
BoolParameter NAV_LIGHTS_WHILE_PARKED{"NAV_LIGHTS_WHILE_PARKED", true, 32774, kRow2};
BoolParameter OBJECTID_LIST{"OBJECTID_LIST", false, 32775, kRow2};
BoolParameter SCAN_LIVERIES{"SCAN_LIVERIES", true, 32798, kRow1};
BoolParameter LIG_AUTOMATIC{"LIG_AUTOMATIC", true, 32799, kRow1};
BoolParameter LIG_PRIORITIZE{"LIG_PRIORITIZE", true, 32800, kRow1};
BoolParameter SCAN_AIRPORTS{"SCAN_AIRPORTS", true, 32802, kRow2};
BoolParameter LIGHT_AIRCRAFT{"LIGHT_AIRCRAFT", true, 32809, kRow3};
BoolParameter HELICOPTERS{"HELICOPTERS", true, 32810, kRow3};
BoolParameter HIGH_PERF_AIRCRAFT{"HIGH_PERF_AIRCRAFT", true, 32811, kRow3};
BoolParameter AUTO_RANGE{"AUTO_RANGE", true, 32819, kRow4};
BoolParameter AIRBORNE_ONLY{"AIRBORNE_ONLY", false, 32821, kRow4};
BoolParameter COLLISION_USER_AIR{"COLLISION_USER_AIR", true, 32833, kRow6};
BoolParameter COLLISION_USER_GND{"COLLISION_USER_GND", true, 32834, kRow6};
BoolParameter COLLISION_LIVE_PARKED_GND{"COLLISION_LIVE_PARKED_GND", false, 32835, kRow6};
BoolParameter INITIAL_LOAD_ONLY{"INITIAL_LOAD_ONLY", false, 32851, kRow9};
BoolParameter PARK_SOFT{"PARK_SOFT", false, 32852, kRow9};
BoolParameter WEEK{"WEEK", false, 32853, kRow9};
BoolParameter STRAIGHT_PBS_ONLY{"STRAIGHT_PBS_ONLY", false, 32855, kRow7};
BoolParameter RT_PARKTRAFFIC_ONLY{"RT_PARKTRAFFIC_ONLY", false, 32856, kRow9};
BoolParameter SIM_TIME{"SIM_TIME", false, 32861, kRow5};
BoolParameter KEEP_SIM_TIME_PAR{"KEEP_SIM_TIME_PAR", false, 32862, kRow6};

// Key, default, minimum and maximum, with no control id or row.
IntParameter MAIN_WINDOW_X{"MAIN_WINDOW_X", 400, -30000, 30000};
IntParameter MAIN_WINDOW_Y{"MAIN_WINDOW_Y", 20, -30000, 30000};
IntParameter LAST_EPOCH_TIME{"LAST_EPOCH_TIME:", 0, 0, 2147483647};
// -1, the default, means that no custom percentage is set; see gf_parkingPercentInForce.
IntParameter CUSTOM_PARKING_PERCENTAGE{"CUSTOM_PARKING_PERCENTAGE", -1, -1, 100};
IntParameter HOLDING_THRESHOLD_METERS{"HOLDING_THRESHOLD_METERS", 250, 10, 4000};
IntParameter MAX_HOLDING_MINUTES{"MAX_HOLDING_MINUTES", 20, 1, 60};
IntParameter MAX_FIT{"MAX_FIT", 47, 0, 47};

IntListParameter MATCHING_DEPTH{"MATCHING_DEPTH", 4, {1, 2, 3, 4}, 32808, kRow3};
// Twenty values from 2 to 100; the default, 40, is also the starting value of g_rangeNm below.
IntListParameter RANGE{
    "RANGE", 40, {2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20, 25, 30, 35, 40, 50, 65, 80, 100}, 32818, kRow4};
// 18000 to 48000 in steps of 3000; the default is the last, 48000.
IntListParameter AR_ABOVE_HEIGHT{"AR_ABOVE_HEIGHT", 48000, lf_steps(18000, 48000, 3000), 32820, kRow4};
IntListParameter AIRP_RANGE{"AIRP_RANGE", 20, {5, 10, 15, 20, 25, 30}, 32840, kRow8};
IntListParameter AIRP_HEIGHT{"AIRP_HEIGHT", 18000, lf_airportHeights(), 32841, kRow8};
IntListParameter MAX_PARK_SEL{"MAX_PARK_SEL", 500, kSelectionLimits, 32848, kRow7};
IntListParameter MAX_LIVE_SEL{"MAX_LIVE_SEL", 500, kSelectionLimits, 32849, kRow7};
// Day, hour and minute steps: 0 to 13, 0 to 23 and 0 to 59.
IntListParameter TIME_SHIFT_DAYS{"TIME_SHIFT_DAYS", 0, lf_steps(0, 13, 1), 32858, kRow4};
IntListParameter TIME_SHIFT_HOURS{"TIME_SHIFT_HOURS", 0, lf_steps(0, 23, 1), 32859, kRow5};
IntListParameter TIME_SHIFT_MINS{"TIME_SHIFT_MINS", 0, lf_steps(0, 59, 1), 32860, kRow6};
// 0 to 100 in steps of 5, 21 values; the default is 30.
IntListParameter parking_percentage{"parking_percentage", 30, lf_steps(0, 100, 5), 32850, kRow9};
FloatListParameter MAX_FIT_FL{"MAX_FIT_FL", 24.0f, lf_fitHours(), 32854, kRow9};

StringParameter PROGRAM_VERSION{"PROGRAM_VERSION", ""};
StringParameter MSFS_INSTALL_PATH{"MSFS_INSTALL_PATH", ""};
StringParameter MSFS_2024_INSTALL_PATH{"MSFS_2024_INSTALL_PATH", ""};
StringParameter lfolder0{"lfolder0", ""};
StringParameter lfolder1{"lfolder1", ""};
StringParameter lfolder2{"lfolder2", ""};
StringParameter lfolder3{"lfolder3", ""};
StringParameter lfolder4{"lfolder4", ""};
StringParameter lfolder5{"lfolder5", ""};
StringParameter lfolder6{"lfolder6", ""};
StringParameter lfolder7{"lfolder7", ""};
StringParameter lfolder8{"lfolder8", ""};
StringParameter lfolder9{"lfolder9", ""};
StringParameter AIG_VERSION{"AIG_VERSION", ""};
StringParameter DBASE_VERSION{"DBASE_VERSION", ""};
StringParameter AIRPORTS_VERSION{"AIRPORTS_VERSION", ""};
StringParameter LIV_SCAN_VERSION{"LIV_SCAN_VERSION", ""};
StringParameter ADDONS_SCAN_VERSION{"ADDONS_SCAN_VERSION", ""};
StringParameter MYSIMADDON24_VERSION{"MYSIMADDON24_VERSION", ""};

// The default is the first of the 64 orders (24 of four names, 24 of three, 12 of two, 4 of one).
ChoiceParameter AI_PACKAGE_SELECTOR{"AI_PACKAGE_SELECTOR", "AIG, FSLTL, JF, MTL", kPackageOrders, 32790,
                                    kRow1};
EditParameter DESTINATION{"DESTINATION", "", 32839, kRow8};
EditParameter BLOCK_CALLSIGN{"BLOCK_CALLSIGN", "", 32828, kRow5};
EditParameter ALL_INSTALL_PATH{"ALL_INSTALL_PATH", "", 32788, kRow0};
// Two choices; the default is the first.
ChoiceParameter SIM_CHOICE{"SIM_CHOICE", "MSFS 2020", {"MSFS 2020", "MSFS 2024"}, 32789, kRow0};

// Starts with one entry, the empty text, which equals the default of CALLSIGN_2_OBJECTID.
const std::shared_ptr<std::vector<std::string>> g_callsignChoices =
    std::make_shared<std::vector<std::string>>(1, std::string());
SharedChoiceParameter CALLSIGN_2_OBJECTID{"CALLSIGN_2_OBJECTID", "", g_callsignChoices, 32831, kRow5};

// The ten livery-folder settings, lfolder0 to lfolder9, in order.
const std::vector<StringParameter*> g_liveryFolders = {&lfolder0, &lfolder1, &lfolder2, &lfolder3, &lfolder4,
                                                       &lfolder5, &lfolder6, &lfolder7, &lfolder8, &lfolder9};

// All 23 BoolParameter objects defined above, in a different order from their definitions.
const std::vector<BoolParameter*> g_boolParameters = {
    &ALWAYS_ON_TOP,      &OBJECTID_LIST,      &NAV_LIGHTS_WHILE_PARKED,
    &GUID_CHANGES,       &SIM_TIME,           &KEEP_SIM_TIME_PAR,
    &SCAN_LIVERIES,      &LIG_AUTOMATIC,      &LIG_PRIORITIZE,
    &SCAN_AIRPORTS,      &LIGHT_AIRCRAFT,     &HELICOPTERS,
    &HIGH_PERF_AIRCRAFT, &AUTO_RANGE,         &AIRBORNE_ONLY,
    &COLLISION_USER_GND, &COLLISION_USER_AIR, &COLLISION_LIVE_PARKED_GND,
    &STRAIGHT_PBS_ONLY,  &INITIAL_LOAD_ONLY,  &WEEK,
    &PARK_SOFT,          &RT_PARKTRAFFIC_ONLY};

// AIRP_HEIGHT is an IntListParameter; its pointer converts to its IntParameter base, so it is in
// this list and in g_intListParameters alike.
const std::vector<IntParameter*> g_intParameters = {&MAIN_WINDOW_X,
                                                    &MAIN_WINDOW_Y,
                                                    &LAST_EPOCH_TIME,
                                                    &CUSTOM_PARKING_PERCENTAGE,
                                                    &HOLDING_THRESHOLD_METERS,
                                                    &MAX_HOLDING_MINUTES,
                                                    &AIRP_HEIGHT,
                                                    &MAX_FIT};

// Ten list settings; the choice of which IntListParameter objects are here is made by hand, not
// derived.
const std::vector<IntListParameter*> g_intListParameters = {
    &MATCHING_DEPTH, &RANGE,       &AR_ABOVE_HEIGHT, &MAX_PARK_SEL,     &MAX_LIVE_SEL,
    &AIRP_RANGE,     &AIRP_HEIGHT, &TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS};

// AI_PACKAGE_SELECTOR and DESTINATION enter as StringParameter pointers through their base
// classes, so they are walked with the plain strings.
const std::vector<StringParameter*> g_stringParameters = {&PROGRAM_VERSION,
                                                          &MSFS_INSTALL_PATH,
                                                          &lfolder0,
                                                          &lfolder1,
                                                          &lfolder2,
                                                          &lfolder3,
                                                          &lfolder4,
                                                          &lfolder5,
                                                          &lfolder6,
                                                          &lfolder7,
                                                          &lfolder8,
                                                          &lfolder9,
                                                          &AIG_VERSION,
                                                          &DBASE_VERSION,
                                                          &AIRPORTS_VERSION,
                                                          &LIV_SCAN_VERSION,
                                                          &ADDONS_SCAN_VERSION,
                                                          &MYSIMADDON24_VERSION,
                                                          &MSFS_2024_INSTALL_PATH,
                                                          &AI_PACKAGE_SELECTOR,
                                                          &DESTINATION};

// SIM_CHOICE, a ChoiceParameter, converts to EditParameter*, so ChoiceParameter has EditParameter
// as a base.
const std::vector<EditParameter*> g_shownStringParameters = {&BLOCK_CALLSIGN, &SIM_CHOICE};

// Both start at RANGE's default: 40 nm, and 40 x 1852 = 74080 metres, kMetresPerNm being cast to
// the integer 1852 first. Atomics, so any thread may read them.
std::atomic<double> g_rangeNm{40.0};
std::atomic<std::int32_t> g_rangeMeters{40 * static_cast<std::int32_t>(kMetresPerNm)};

// A custom value of 0 or more wins, 0 included; the default -1 falls back to parking_percentage,
// 30 unless changed. The two settings are loaded separately, not as one snapshot.
std::int32_t gf_parkingPercentInForce()
{
    const std::int32_t custom = CUSTOM_PARKING_PERCENTAGE.current.load();
    return custom >= 0 ? custom : parking_percentage.current.load();
}

// The same test as in gf_parkingPercentInForce: only a value of 0 or more counts as set.
bool gf_customParkingPercentSet()
{
    return CUSTOM_PARKING_PERCENTAGE.current.load() >= 0;
}

} // namespace ovr

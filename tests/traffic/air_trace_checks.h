// What a pilot sees of the configuration and attitude of the live aircraft
// in a stand-in trace, beyond the flight check's limits: the gear down at
// every touchdown and never raised while descending low, spoilers in while
// climbing, idle thrust on the roll-out, and a rotorcraft's pitch within a
// few degrees.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ovr::test
{

enum AirTraceCheck : unsigned
{
    kGearAtTouchdowns = 1,    // gear down at every touchdown, never raised descending below 1,000 ft
    kSpoilersInClimbing = 2,  // no spoilers while climbing away
    kIdleRollOut = 4,         // throttle at idle for 5 s after each touchdown
    kRotorcraftPitch = 8,     // pitch within 5 degrees
};

// Checks the live aircraft of the trace (one table a second) as `checks`
// asks.
inline void checkAirTrace(const std::filesystem::path& tracePath, unsigned checks)
{
    struct Row
    {
        double t;
        double agl;
        bool onGround;
        bool gearDown;
        double spoilers;
        double throttle;
        double pitch;
    };
    std::map<std::string, std::vector<Row>> rows;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);)
    {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("kind", "") != "objects")
        {
            continue;
        }
        for (const nlohmann::json& o : j.at("objects"))
        {
            const std::string tail = o.value("atc_id", "");
            if (o.value("owner", "") != "Vora" || tail.empty() || tail.back() == '*')
            {
                continue;
            }
            const nlohmann::json& throttle = o.at("throttle_percent");
            rows[tail].push_back(Row{j.value("t_ms", 0.0) / 1000.0, o.value("alt_ft", 0.0) - o.value("ground_ft", 0.0),
                                     o.value("on_ground", false), o.value("gear_down", false),
                                     o.value("spoilers_percent", 0.0),
                                     throttle.is_array() ? throttle.at(0).get<double>() : throttle.get<double>(),
                                     o.value("pitch_deg", 0.0)});
        }
    }
    ASSERT_FALSE(rows.empty()) << "no live aircraft in the trace";
    for (const auto& [tail, r] : rows)
    {
        SCOPED_TRACE(tail);
        for (std::size_t k = 1; k < r.size(); ++k)
        {
            const Row& a = r[k - 1];
            const Row& b = r[k];
            if ((checks & kGearAtTouchdowns) != 0)
            {
                if (!a.onGround && b.onGround)
                {
                    EXPECT_TRUE(b.gearDown) << "touchdown at " << b.t << " s";
                }
                if (a.gearDown && !b.gearDown && !b.onGround)
                {
                    EXPECT_FALSE(b.agl < a.agl && b.agl < 1000.0) << "gear up descending at " << b.t << " s";
                }
            }
            if ((checks & kSpoilersInClimbing) != 0 && !b.onGround && b.agl > a.agl + 10.0)
            {
                EXPECT_EQ(b.spoilers, 0.0) << "spoilers climbing at " << b.t << " s";
            }
            if ((checks & kRotorcraftPitch) != 0)
            {
                EXPECT_LE(std::fabs(b.pitch), 5.0) << "at " << b.t << " s";
            }
        }
        if ((checks & kIdleRollOut) != 0)
        {
            for (std::size_t k = 1; k < r.size(); ++k)
            {
                if (r[k - 1].onGround || !r[k].onGround)
                {
                    continue;
                }
                for (std::size_t m = k; m < r.size() && r[m].t <= r[k].t + 5.0; ++m)
                {
                    EXPECT_LE(r[m].throttle, 0.0) << "roll-out at " << r[m].t << " s";
                }
            }
        }
    }
}

} // namespace ovr::test

/*
 * Formats each sent aircraft as one compact JSON object and appends a reply's well-formed aircraft
 * to the log file as a single block under a mutex.
 */
#include "fake-rt/position_log.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <stdexcept>

namespace ovr::fakert
{

namespace
{

// An absent value becomes JSON null rather than a missing key, so every line has the same base
// keys.
nlohmann::json lf_orNull(const std::optional<double>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

std::string positionLine(double sentAt, const SentAircraft& a)
{
    nlohmann::json line{{"sent", sentAt},
                        {"key", a.key},
                        {"callsign", a.callsign},
                        {"registration", a.registration},
                        {"category", a.category},
                        {"type", a.type},
                        {"data_time", a.dataTime},
                        {"lat", a.pos.lat},
                        {"lon", a.pos.lon},
                        {"alt_ft", a.altitudeFt},
                        {"on_ground", a.onGround},
                        {"buffer", a.buffer},
                        {"track", lf_orNull(a.trackDeg)},
                        {"gs_kt", lf_orNull(a.groundSpeedKt)},
                        {"heading", lf_orNull(a.headingDeg)}};
    // The QNH is written only together with a pressure altitude, since it serves to correct that
    // altitude.
    if (a.pressureAltitudeFt)
    {
        line["pressure_alt_ft"] = *a.pressureAltitudeFt;
        line["qnh_hpa"] = a.qnhHpa;
    }
    // Compact output on one line. Invalid UTF-8 in a text is replaced instead of throwing, so a
    // garbled callsign cannot stop the log.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// trunc starts every run with an empty log.
PositionLog::PositionLog(const std::filesystem::path& file) : m_out(file, std::ios::binary | std::ios::trunc)
{
    if (!m_out)
    {
        throw std::runtime_error(fmt::format("cannot write {}", file.string()));
    }
}

void PositionLog::write(double sentAt, const std::vector<SentAircraft>& aircraft)
{
    std::string lines;
    for (const SentAircraft& a : aircraft)
    {
        if (a.wellFormed)
        {
            lines += positionLine(sentAt, a);
            lines += '\n';
        }
    }
    // A reply without well-formed aircraft writes nothing.
    if (lines.empty())
    {
        return;
    }
    // The lines are built outside the lock, so it covers one write and one flush, and a reply's
    // lines stay together.
    std::lock_guard lock(m_mutex);
    m_out << lines << std::flush;
}

} // namespace ovr::fakert

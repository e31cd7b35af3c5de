#include "core/log.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/files.h"
#include "core/globals.h"
#include "core/log_detail.h"
#include "core/time.h"

namespace ovr
{

namespace
{

namespace fs = std::filesystem;

// Both constant-initialised, so that a line written at any time (from a
// static initialiser or destructor too) finds them; no file while the log is
// not open. The file is guarded by the mutex.
std::FILE* g_logFile = nullptr;
std::mutex g_logMutex;

constexpr std::string_view kWarningPrefix = "==> ";
constexpr std::string_view kContinuationPrefix = "          ";

// The warnings a thread wrote while its RepeatedWarningsOnce lives: each by
// its text without digits, with its first line and how often it came again.
struct WrittenWarning
{
    std::string key;
    std::string firstLine;
    std::uint64_t repeats = 0;
};
constexpr std::size_t kMostRememberedWarnings = 64;
constexpr std::size_t kLongestRepeatedLine = 160;
thread_local std::vector<WrittenWarning>* t_writtenWarnings = nullptr;

std::string lf_withoutDigits(std::string_view text)
{
    std::string key;
    key.reserve(text.size());
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            key += c;
    }
    return key;
}

// True when the warning is a repeat, now counted.
bool lf_countedRepeat(std::string_view text)
{
    std::vector<WrittenWarning>* written = t_writtenWarnings;
    if (written == nullptr)
        return false;
    std::string key = lf_withoutDigits(text);
    for (WrittenWarning& w : *written)
    {
        if (w.key == key)
        {
            ++w.repeats;
            return true;
        }
    }
    if (written->size() < kMostRememberedWarnings)
    {
        const std::string_view firstLine = text.substr(0, std::min(text.find('\n'), kLongestRepeatedLine));
        written->push_back(WrittenWarning{std::move(key), std::string(firstLine), 0});
    }
    return false;
}

// Into the C library's buffer and through to the file: a line is written
// often (a match, a creation) and mostly when nothing of the log's code is in
// the processor's caches, where each layer above the buffer costs its own
// misses; a file stream's layers cost half as much again as these calls.
void lf_writeLine(std::string_view prefix, std::string_view text)
{
    std::lock_guard lock(g_logMutex);
    if (g_logFile == nullptr)
        return;
    // fwrite takes no null buffer, which an empty view may have.
    for (const std::string_view part : {prefix, text})
        if (!part.empty())
            std::fwrite(part.data(), 1, part.size(), g_logFile);
    std::fputc('\n', g_logFile);
    std::fflush(g_logFile);
}

// One copy step of the generation shift: a missing source is nothing to do.
bool lf_copyGeneration(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::file_status status = fs::status(from, ec);
    if (status.type() == fs::file_type::not_found)
        return true;
    if (ec)
    {
        gf_logWarning(fmt::format("exists({}): {}", from.string(), ec.message()));
        return false;
    }
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
    {
        gf_logWarning(fmt::format("copy {} -> {} failed: {}", from.string(), to.string(), ec.message()));
        return false;
    }
    return true;
}

} // namespace

namespace detail
{

std::optional<fs::path> backupGenerationName(const fs::path& file, int generation)
{
    // The mark goes before the extension of the file name itself, never into
    // a folder name that happens to hold a dot.
    std::string name = file.filename().string();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    name.insert(dot, static_cast<std::size_t>(generation), '0');
    return file.parent_path() / name;
}

void openLogAt(const fs::path& file)
{
    gf_saveUpto3GenerationsOf(file);
    {
        std::lock_guard lock(g_logMutex);
        if (g_logFile != nullptr)
            std::fclose(g_logFile);
        g_logFile = gf_openFile(file, "wb");
        if (g_logFile == nullptr)
            throw std::runtime_error("Failed to write file " + file.string());
    }
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    gf_log(fmt::format("{} (utc) {} version {} for {}", gf_formatTime(now), g_programShortName,
                       g_version.text(), "MSFS 2020/2024"));
}

void closeLog()
{
    std::lock_guard lock(g_logMutex);
    if (g_logFile != nullptr)
        std::fclose(g_logFile);
    g_logFile = nullptr;
}

} // namespace detail

namespace
{

// `warning` names the caller and takes the path text.
std::optional<fs::path> lf_generationNameOrWarn(const fs::path& file, int generation,
                                                std::string_view warning)
{
    auto name = detail::backupGenerationName(file, generation);
    if (!name)
        gf_logWarning(fmt::format(fmt::runtime(warning), file.string()));
    return name;
}

} // namespace

void gf_openLog()
{
    detail::openLogAt("Log.txt");
}

void gf_log(std::string_view text)
{
    lf_writeLine({}, text);
}

void gf_logWarning(std::string_view text)
{
    if (lf_countedRepeat(text))
        return;
    lf_writeLine(kWarningPrefix, text);
}

RepeatedWarningsOnce::RepeatedWarningsOnce() : m_owner(t_writtenWarnings == nullptr)
{
    if (m_owner)
        t_writtenWarnings = new std::vector<WrittenWarning>;
}

RepeatedWarningsOnce::~RepeatedWarningsOnce()
{
    if (!m_owner)
        return;
    gf_warningsResolved();
    delete t_writtenWarnings;
    t_writtenWarnings = nullptr;
}

void gf_warningsResolved()
{
    std::vector<WrittenWarning>* written = t_writtenWarnings;
    if (written == nullptr)
        return;
    for (const WrittenWarning& w : *written)
    {
        if (w.repeats > 0)
            lf_writeLine(kWarningPrefix, fmt::format("repeated {} more time{}: {}", w.repeats,
                                                     w.repeats == 1 ? "" : "s", w.firstLine));
    }
    written->clear();
}

void gf_logContinuation(std::string_view text)
{
    lf_writeLine(kContinuationPrefix, text);
}

void gf_logUnlessQuiet(std::string_view text)
{
    if (!gf_isQuiet())
        gf_log(text);
}

void gf_logParameterValue(std::string_view key, std::string_view value)
{
    if (!gf_isQuiet())
        gf_log(fmt::format(R"({}="{}")", key, value));
}

std::string gf_bannerLine(int count1, int count2, bool leadingNewline, bool trailingNewline,
                          std::string_view text)
{
    std::string line = leadingNewline ? "\n" : "";
    long long n = static_cast<long long>(count1) + count2;
    if (n % 2 != 0)
        ++n;
    if (text.empty())
    {
        if (n > 0)
            line.append(static_cast<std::size_t>(n), '*');
    }
    else if (n <= static_cast<long long>(text.size()) + 2)
    {
        line += text;
    }
    else
    {
        auto stars = static_cast<std::size_t>(n / 2 - 1);
        line.append(stars, '*');
        line += ' ';
        line += text;
        line += ' ';
        line.append(stars, '*');
    }
    if (trailingNewline)
        line += '\n';
    return line;
}

bool gf_save1GenerationOf(const fs::path& file)
{
    auto g1 = lf_generationNameOrWarn(file, 1, "gf_save1GenerationOf: no dot in filename: {}");
    return g1 && lf_copyGeneration(file, *g1);
}

bool gf_saveUpto3GenerationsOf(const fs::path& file)
{
    auto g1 = lf_generationNameOrWarn(file, 1, "gf_saveUpto3GenerationsOf: no dot in filename: {}");
    if (!g1)
        return false;
    auto g2 = *detail::backupGenerationName(file, 2);
    auto g3 = *detail::backupGenerationName(file, 3);
    // Oldest first, so that no generation is overwritten before it moved on;
    // a failed step does not stop the later ones.
    bool ok = lf_copyGeneration(g2, g3);
    ok = lf_copyGeneration(*g1, g2) && ok;
    ok = lf_copyGeneration(file, *g1) && ok;
    return ok;
}

} // namespace ovr

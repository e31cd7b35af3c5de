#include "core/parameters_file.h"

#include "core/files.h"
#include "core/fixed_code.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/parameters_file_detail.h"
#include "core/paths.h"
#include "core/status_line.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/xml.h"
#include "core/xml_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace ovr
{

namespace
{

namespace fs = std::filesystem;

// The UI thread and the start-up thread both save settings; without one lock
// two load-edit-saves interleave and one of them loses its value.
std::mutex g_parametersFileMutex;
fs::path g_fileOverride;
// Set once this process has read the file into the settings.
std::atomic<bool> g_parametersRead{false};
// No path, code, version or choice of a setting comes near this; a longer
// text would only fill the log and the window's edit box.
constexpr std::size_t kLongestSettingText = 4096;

fs::path lf_file()
{
    return g_fileOverride.empty() ? g_parametersFile : g_fileOverride;
}

pugi::xml_node lf_parametersNode(pugi::xml_node document)
{
    const pugi::xml_node root = document.child("root");
    return (root ? root : document).child("parameters");
}

pugi::xml_node lf_findParameter(pugi::xml_node document, std::string_view key)
{
    for (pugi::xml_node parameter : lf_parametersNode(document).children("parameter"))
    {
        if (key == parameter.attribute("name").value())
        {
            return parameter;
        }
    }
    return {};
}

std::string lf_text(bool value)
{
    return value ? "true" : "false";
}
std::string lf_text(std::int32_t value)
{
    return std::to_string(value);
}
const std::string& lf_text(const std::string& value)
{
    return value;
}

void lf_logValue(std::string_view key, bool value)
{
    gf_logUnlessQuiet(fmt::format("{}={}", key, value));
}
void lf_logValue(std::string_view key, std::int32_t value)
{
    gf_logUnlessQuiet(fmt::format("{}={}", key, value));
}
void lf_logValue(std::string_view key, const std::string& value)
{
    gf_logParameterValue(key, value);
}

bool lf_appendParameter(pugi::xml_node parameters, std::string_view key, std::string_view value)
{
    pugi::xml_node parameter = parameters.append_child("parameter");
    return parameter && gf_setXmlAttr(parameter, "name", key) && gf_setXmlAttr(parameter, "value", value);
}

// The file as loaded. Whether it is missing is decided by the file system:
// the loader reports any file it cannot open (no permission, an I/O error)
// as not found, and such a file still holds the user's settings.
struct Loaded
{
    bool ok = false;
    bool missing = false;
    std::string reason; // why an existing file could not be used
};

// The file's bytes; none when it cannot be opened or read (errno says why).
std::optional<std::string> lf_readBytes(const fs::path& file)
{
    std::FILE* opened = gf_openFile(file, "rb");
    if (opened == nullptr)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, opened)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(opened) != 0;
    std::fclose(opened);
    if (failed)
        return std::nullopt;
    return bytes;
}

// A file in a single-byte code page is read in it (xml_text.h), so that the
// settings hold UTF-8 and the file written back says truly what it holds.
Loaded lf_load(pugi::xml_document& document, const fs::path& file)
{
    Loaded loaded;
    errno = 0;
    const std::optional<std::string> bytes = lf_readBytes(file);
    const int error = errno;
    if (!bytes)
    {
        std::error_code ec;
        const fs::file_status status = fs::status(file, ec);
        if (status.type() == fs::file_type::not_found)
        {
            loaded.missing = true;
        }
        else if (ec)
        {
            loaded.reason = ec.message();
        }
        else
        {
            loaded.reason = error != 0 ? std::generic_category().message(error) : "cannot be opened";
        }
        return loaded;
    }
    const pugi::xml_parse_result result = gf_loadXmlBytes(document, *bytes);
    if (result)
    {
        loaded.ok = true;
        return loaded;
    }
    loaded.reason = result.description();
    return loaded;
}

// A file that exists but cannot be loaded still holds the user's settings:
// it is kept as parameters0.xml before anything replaces it. False when it
// could not be kept, and then it must not be replaced.
enum class Then
{
    removed,
    replaced
};

bool lf_keepUnparsable(const fs::path& file, const Loaded& loaded, Then then)
{
    if (loaded.ok || loaded.missing)
    {
        return true;
    }
    const std::string path = gf_pathToUtf8(file);
    gf_logWarning(
        then == Then::removed
            ? fmt::format("{} failed to load ({}). Saved as 0.xml and removed.", path, loaded.reason)
            : fmt::format("{} failed to load ({}). Saved as 0.xml and replaced.", path, loaded.reason));
    if (gf_save1GenerationOf(file))
        return true;
    gf_logWarning(fmt::format("{} could not be kept and is left as it is", path));
    return false;
}

// A file of the older layout has its parameters at the top: they go under a
// new `root` as they are, every value of the file kept.
void lf_wrapInRoot(pugi::xml_document& document)
{
    if (document.child("root"))
        return;
    gf_log("\nPlacing a root level around a new parameters.xml to make it 100% xml compliance\n");
    pugi::xml_document wrapped;
    pugi::xml_node root = wrapped.append_child("root");
    for (pugi::xml_node child : document.children())
        root.append_copy(child);
    document.reset(wrapped);
}

void lf_saveOrWarn(pugi::xml_document& document, const fs::path& file)
{
    if (!gf_saveXmlDocument(document, file))
    {
        gf_logWarning(fmt::format("saving: {} failed", gf_pathToUtf8(file)));
        // A folder that cannot be written (read-only, a full disk) would
        // lose every change without a word to the user.
        gf_setStatus(fmt::format("The settings cannot be saved in {}: changes last only until {} ends",
                                 gf_pathToUtf8(file.parent_path()), g_programShortName),
                     false);
    }
}

// True when the file was written.
bool lf_saveParametersLocked(bool defaults)
{
    bool saved = false;
    const fs::path file = lf_file();
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    if (defaults)
    {
        PROGRAM_VERSION.setDefaultText(
            fmt::format("{}.{}.{}", g_version.major, g_version.minor, g_version.patch));
    }
    if (pugi::xml_node parameters = root.append_child("parameters"))
    {
        const auto add = [&](std::string_view key, const std::string& written, const auto& current)
        {
            if (!lf_appendParameter(parameters, key, written))
            {
                gf_logUnlessQuiet(
                    fmt::format("{}adding xml parameter {} with {} failed!", "===> ", key, current));
            }
            lf_logValue(key, current);
        };
        for (const BoolParameter* p : g_boolParameters)
        {
            const bool current = p->current;
            add(p->name, lf_text(defaults ? p->defaultValue : current), current);
        }
        for (const IntParameter* p : g_intParameters)
        {
            const std::int32_t current = p->current;
            add(p->name, lf_text(defaults ? p->defaultValue : current), current);
        }
        for (const IntListParameter* p : g_intListParameters)
        {
            const std::int32_t current = p->current;
            add(p->name, lf_text(defaults ? p->defaultValue : current), current);
        }
        for (const StringParameter* p : g_stringParameters)
        {
            const std::string current = p->value();
            add(p->name, defaults ? p->defaultText() : current, current);
        }
        for (const EditParameter* p : g_shownStringParameters)
        {
            const std::string current = p->value();
            add(p->name, defaults ? p->defaultText() : current, current);
        }

        pugi::xml_document old;
        if (lf_keepUnparsable(file, lf_load(old, file), Then::replaced))
        {
            lf_saveOrWarn(document, file);
            saved = true;
        }
        else
        {
            gf_logWarning(fmt::format("saving: {} failed", gf_pathToUtf8(file)));
        }
    }
    gf_log(gf_bannerLine(70, 10, false, true, ""));
    return saved;
}

void lf_setOrAppend(pugi::xml_node parameters, std::string_view key, const std::string& text);

// How the whole file is being read: where from, and whether the values
// were read before in this process (a restart), when only a value that
// changes is logged.
struct Reading
{
    pugi::xml_node document;
    pugi::xml_node parameters;
    fs::path file;
    bool again = false;
};

// A value that does not fit its setting: its default is taken, said once,
// and written into the file in its place.
void lf_notFitting(const Reading& reading, std::string_view key, std::string_view value,
                   const std::string& taken, bool text)
{
    gf_logWarning(fmt::format("{}=\"{}\" in {} does not fit the setting; {} is taken", key,
                              gf_shownText(value), gf_pathToUtf8(reading.file),
                              text ? "\"" + gf_shownText(taken) + "\"" : taken));
    lf_setOrAppend(reading.parameters, key, taken);
}

// A whole number as the file writes one (blanks around it allowed); none
// for anything else ("0x3b", "1e9", "40 NM", "").
std::optional<std::int64_t> lf_wholeNumber(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kTrimSet);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kTrimSet) - first + 1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

template <class Parameter> void lf_readInt(const Reading& reading, Parameter& p)
{
    const std::int32_t before = p.current.load();
    if (const std::optional<std::string> text = gf_readStringParameter(reading.document, p.name))
    {
        if (const std::optional<std::int64_t> value = lf_wholeNumber(*text))
        {
            // A number beyond the setting's range takes its nearest end.
            p.current = p.clamp(static_cast<std::int32_t>(std::clamp<std::int64_t>(
                *value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
        }
        else
        {
            p.current = p.defaultValue;
            lf_notFitting(reading, p.name, *text, lf_text(p.defaultValue), false);
        }
    }
    else
    {
        p.current = p.defaultValue;
        lf_appendParameter(reading.parameters, p.name, lf_text(p.defaultValue));
    }
    if (!reading.again || p.current.load() != before)
        lf_logValue(p.name, p.current.load());
}

bool lf_sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return gf_lowerAscii(x) == gf_lowerAscii(y); });
}

// The choice a text stands for as the window's combo box shows it: the
// choice it names (letter case and blanks around it aside), else the first
// that begins with it; none when no choice fits.
std::optional<std::string> lf_choiceOf(const ChoiceParameter& p, std::string_view text)
{
    const std::string trimmed = gf_trim(text);
    for (const std::string& choice : p.choices)
        if (lf_sameIgnoringCase(choice, trimmed))
            return choice;
    for (const std::string& choice : p.choices)
        if (choice.size() >= trimmed.size() &&
            lf_sameIgnoringCase(std::string_view(choice).substr(0, trimmed.size()), trimmed))
            return choice;
    return std::nullopt;
}

// The text a setting takes from the file; none when it does not fit: no
// setting holds control characters or more than kLongestSettingText
// bytes, a choice must be one of its choices, and a destination an airport
// code.
std::optional<std::string> lf_fittingText(const StringParameter& p, const std::string& text)
{
    if (text.size() > kLongestSettingText ||
        std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return std::nullopt;
    if (const auto* choice = dynamic_cast<const ChoiceParameter*>(&p))
        return lf_choiceOf(*choice, text);
    if (&p == &DESTINATION && !text.empty())
    {
        try
        {
            (void)IcaoCode(text);
        }
        catch (const std::invalid_argument&)
        {
            return std::nullopt;
        }
    }
    return text;
}

void lf_readString(const Reading& reading, StringParameter& p)
{
    const std::string before = p.value();
    const std::optional<std::string> value = gf_readStringParameter(reading.document, p.name);
    if (!value)
    {
        p.setValue(p.defaultText());
        lf_appendParameter(reading.parameters, p.name, p.value());
    }
    else if (const std::optional<std::string> fitting = lf_fittingText(p, *value))
    {
        p.setValue(*fitting);
        if (*fitting != *value)
            lf_setOrAppend(reading.parameters, p.name, *fitting);
    }
    else
    {
        p.setValue(p.defaultText());
        lf_notFitting(reading, p.name, *value, p.value(), true);
    }
    const std::string current = p.value();
    if (!reading.again || current != before)
        lf_logValue(p.name, current);
}

bool lf_readParametersLocked()
{
    gf_log(gf_bannerLine(70, 0, true, false, "parameters"));
    const fs::path file = lf_file();
    gf_removeLeftoverTemporary(file);
    pugi::xml_document document;
    const Loaded loaded = lf_load(document, file);
    pugi::xml_node parameters;
    if (loaded.ok)
    {
        gf_log(fmt::format("from '{}'", gf_pathToUtf8(file)));
        parameters = lf_parametersNode(document);
    }
    if (!loaded.ok && !loaded.missing)
    {
        // An existing file that cannot be loaded is replaced by the defaults
        // only once it is kept; else it is left alone and the session goes on
        // with the values it has.
        gf_log(fmt::format("{} cannot be read ({}), creating new with default values:", gf_pathToUtf8(file),
                           loaded.reason));
        return lf_saveParametersLocked(true);
    }
    if (!parameters)
    {
        gf_log(fmt::format("{} not found, creating new with default values:", gf_pathToUtf8(file)));
        return lf_saveParametersLocked(true);
    }

    const Reading reading{document, parameters, file, g_parametersRead.load()};
    for (BoolParameter* p : g_boolParameters)
    {
        const bool before = p->current.load();
        const std::optional<bool> value = gf_readBoolParameter(document, p->name);
        p->current = value.value_or(p->defaultValue);
        if (!reading.again || p->current.load() != before)
        {
            lf_logValue(p->name, p->current.load());
        }
        if (!value)
        {
            lf_appendParameter(parameters, p->name, lf_text(p->current.load()));
        }
    }
    for (IntParameter* p : g_intParameters)
    {
        lf_readInt(reading, *p);
    }
    for (IntListParameter* p : g_intListParameters)
    {
        lf_readInt(reading, *p);
    }
    for (StringParameter* p : g_stringParameters)
    {
        lf_readString(reading, *p);
    }
    for (EditParameter* p : g_shownStringParameters)
    {
        lf_readString(reading, *p);
    }
    lf_saveOrWarn(document, file);
    gf_log(gf_bannerLine(70, 10, false, true, ""));
    return false;
}

// The controls are refreshed after the file lock is released: showing a
// value waits for the UI thread, which may itself be waiting for the lock
// to save a value.
void lf_refreshControls()
{
    for (const BoolParameter* p : g_boolParameters)
    {
        gf_showParameterCheck(*p);
    }
    for (const IntListParameter* p : g_intListParameters)
    {
        gf_showParameterValue(*p);
    }
    for (const EditParameter* p : g_shownStringParameters)
    {
        gf_showParameterText(*p);
    }
}

// The batch of the calling thread, when one lives.
thread_local ParameterSaveBatch* t_batch = nullptr;

// Every `parameter` of the key takes the value; none: a new one is appended.
void lf_setOrAppend(pugi::xml_node parameters, std::string_view key, const std::string& text)
{
    bool matched = false;
    for (pugi::xml_node parameter : parameters.children("parameter"))
    {
        if (key != parameter.attribute("name").value())
        {
            continue;
        }
        pugi::xml_attribute attribute = parameter.attribute("value");
        if (!attribute)
        {
            attribute = parameter.append_attribute("value");
        }
        attribute.set_value(text.c_str());
        matched = true;
    }
    if (!matched)
    {
        lf_appendParameter(parameters, key, text);
    }
}

// The values written into the file in one load-edit-save; under the file
// lock.
void lf_writeValuesLocked(const std::vector<std::pair<std::string, std::string>>& values)
{
    const fs::path file = lf_file();
    pugi::xml_document document;
    const Loaded loaded = lf_load(document, file);
    if (!loaded.ok)
    {
        pugi::xml_document fresh;
        pugi::xml_node parameters = fresh.append_child("root").append_child("parameters");
        for (const auto& [key, text] : values)
        {
            lf_setOrAppend(parameters, key, text);
        }
        if (lf_keepUnparsable(file, loaded, Then::replaced))
        {
            lf_saveOrWarn(fresh, file);
        }
        else
        {
            gf_logWarning(fmt::format("saving: {} failed", gf_pathToUtf8(file)));
        }
        return;
    }
    pugi::xml_node root = document.child("root");
    pugi::xml_node holder = root ? root : static_cast<pugi::xml_node>(document);
    pugi::xml_node parameters = holder.child("parameters");
    if (!parameters)
    {
        parameters = holder.append_child("parameters");
    }
    for (const auto& [key, text] : values)
    {
        lf_setOrAppend(parameters, key, text);
    }
    lf_wrapInRoot(document);
    lf_saveOrWarn(document, file);
}

std::string lf_currentText(const IntParameter& parameter)
{
    return lf_text(parameter.current.load());
}
std::string lf_currentText(const BoolParameter& parameter)
{
    return lf_text(parameter.current.load());
}
std::string lf_currentText(const StringParameter& parameter)
{
    return parameter.value();
}

// The single-value save shared by the three kinds: `current` is read under
// the file lock, so the last of two concurrent saves of one setting wins.
template <class Parameter, class Current> void lf_saveOne(const Parameter& parameter, Current current)
{
    const std::scoped_lock lock(g_parametersFileMutex);
    const auto value = current();
    lf_logValue(parameter.name, value);
    if (t_batch != nullptr)
    {
        t_batch->keep(parameter.name, [&parameter] { return lf_currentText(parameter); });
        return;
    }
    lf_writeValuesLocked({{std::string(parameter.name), std::string(lf_text(value))}});
}

} // namespace

std::optional<std::int32_t> gf_getParameter(pugi::xml_node document, std::string_view key)
{
    const pugi::xml_node parameter = lf_findParameter(document, key);
    if (!parameter)
    {
        return std::nullopt;
    }
    return parameter.attribute("value").as_int(0);
}

std::optional<bool> gf_readBoolParameter(pugi::xml_node document, std::string_view key)
{
    const pugi::xml_node parameter = lf_findParameter(document, key);
    if (!parameter)
    {
        return std::nullopt;
    }
    return parameter.attribute("value").as_bool(false);
}

std::optional<std::string> gf_readStringParameter(pugi::xml_node document, std::string_view key)
{
    const pugi::xml_node parameter = lf_findParameter(document, key);
    if (!parameter)
    {
        return std::nullopt;
    }
    return std::string(parameter.attribute("value").value());
}

bool gf_loadParametersForStartUp(pugi::xml_document& document)
{
    const std::scoped_lock lock(g_parametersFileMutex);
    const fs::path file = lf_file();
    const Loaded loaded = lf_load(document, file);
    if (loaded.ok)
    {
        return true;
    }
    document.reset();
    if (!loaded.missing && lf_keepUnparsable(file, loaded, Then::removed))
    {
        std::error_code ec;
        fs::remove(file, ec);
    }
    return false;
}

bool gf_parametersRead()
{
    return g_parametersRead.load();
}

bool gf_readParameters()
{
    bool created = false;
    {
        const std::scoped_lock lock(g_parametersFileMutex);
        created = lf_readParametersLocked();
    }
    g_parametersRead.store(true);
    lf_refreshControls();
    return created;
}

void gf_saveParameters(bool defaults)
{
    {
        const std::scoped_lock lock(g_parametersFileMutex);
        (void)lf_saveParametersLocked(defaults);
    }
    lf_refreshControls();
}

void gf_saveParameter(const IntParameter& parameter)
{
    lf_saveOne(parameter, [&] { return parameter.current.load(); });
}

void gf_saveBoolSetting(const BoolParameter& parameter)
{
    lf_saveOne(parameter, [&] { return parameter.current.load(); });
}

void gf_writeParameter(const StringParameter& parameter)
{
    lf_saveOne(parameter, [&] { return parameter.value(); });
}

void gf_setParameter(StringParameter& parameter, std::string text)
{
    // Set under the file lock: a whole-file read running meanwhile cannot
    // put the old value back between the assignment and the save.
    lf_saveOne(parameter,
               [&]
               {
                   parameter.setValue(std::move(text));
                   return parameter.value();
               });
}

ParameterSaveBatch::ParameterSaveBatch() : m_outer(t_batch)
{
    if (m_outer == nullptr)
    {
        t_batch = this;
    }
}

ParameterSaveBatch::~ParameterSaveBatch()
{
    if (m_outer != nullptr)
    {
        return;
    }
    t_batch = nullptr;
    if (m_values.empty())
    {
        return;
    }
    try
    {
        const std::scoped_lock lock(g_parametersFileMutex);
        std::vector<std::pair<std::string, std::string>> values;
        values.reserve(m_values.size());
        for (const auto& [key, current] : m_values)
        {
            values.emplace_back(key, current());
        }
        lf_writeValuesLocked(values);
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("saving: {} failed: {}", gf_pathToUtf8(lf_file()), e.what()));
    }
}

void ParameterSaveBatch::keep(std::string_view key, std::function<std::string()> current)
{
    if (m_outer != nullptr)
    {
        m_outer->keep(key, std::move(current));
        return;
    }
    for (auto& [kept, read] : m_values)
    {
        if (kept == key)
        {
            read = std::move(current);
            return;
        }
    }
    m_values.emplace_back(std::string(key), std::move(current));
}

namespace detail
{

void setParametersRead(bool read)
{
    g_parametersRead.store(read);
}

void setParametersFile(std::filesystem::path file)
{
    const std::scoped_lock lock(g_parametersFileMutex);
    g_fileOverride = std::move(file);
}

std::filesystem::path parametersFile()
{
    const std::scoped_lock lock(g_parametersFileMutex);
    return lf_file();
}

} // namespace detail

} // namespace ovr

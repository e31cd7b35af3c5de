/*
 * Checks how the settings file in the fixture's folder is read, checked, logged and saved.
 * gf_readParameters loads every registered setting from the XML file. It returns true only when it
 * had to write the file from defaults, and it appends any keys the file lacks. gf_saveParameter,
 * gf_saveBoolSetting and gf_setParameter each rewrite one key, while gf_saveParameters writes them
 * all. An unparsable file is copied to parameters0.xml before it is replaced. The checks look at
 * the file through fileKeys and fileValue and at the log through logHas, instead of at internal
 * state.
 */
#include "parameters_fixture.h"

#include "core/encoding.h"
#include "core/status_line.h"
#include "core/text.h"

#include <fmt/format.h>

#include <algorithm>

namespace ovr::test
{
namespace
{

using ParametersFile = ParametersFileTest;

TEST_F(ParametersFile, MissingFileIsCreatedWithEveryDefault)
{
    // There is no file yet, so the read writes one from defaults and returns true.
    EXPECT_TRUE(gf_readParameters());
    const std::vector<std::string> keys = fileKeys(file());
    // The file holds exactly the registry's keys in registry order, 64 elements in all, and
    // AIRP_HEIGHT is one of them twice.
    EXPECT_EQ(keys, registryKeys());
    EXPECT_EQ(keys.size(), 64u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "AIRP_HEIGHT"), 2);
    // These registered names must not be among the keys of a newly written file.
    for (const char* absent : {"MAX_FIT_FL", "parking_percentage", "CALLSIGN_2_OBJECTID", "ALL_INSTALL_PATH"})
    {
        EXPECT_EQ(std::count(keys.begin(), keys.end(), absent), 0) << absent;
    }
    EXPECT_EQ(fileValue("PROGRAM_VERSION"), "12.5.5");
    EXPECT_EQ(fileValue("RANGE"), "40");
    EXPECT_EQ(fileValue("ALWAYS_ON_TOP"), "false");
    EXPECT_EQ(fileValue("SCAN_LIVERIES"), "true");
    EXPECT_EQ(fileValue("AI_PACKAGE_SELECTOR"), "AIG, FSLTL, JF, MTL");
    // The key really ends in a colon, and fileValue looks it up as written.
    EXPECT_EQ(fileValue("LAST_EPOCH_TIME:"), "0");
    EXPECT_TRUE(logHas(file().string() + " not found, creating new with default values:"));
    // The banner has 34 stars on each side of " parameters ", with a newline before and after.
    const std::string stars(34, '*');
    EXPECT_TRUE(logHas("\n" + stars + " parameters " + stars + "\n")) << logText();
    EXPECT_TRUE(logHas(std::string(80, '*') + "\n\n"));
    const std::string written = readFile(file());
    // rfind at position 0 returns 0 only when the text starts with the declaration, root and
    // parameters lines, using a two-space indent.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <parameters>\n", 0), 0u)
        << written;
}

TEST_F(ParametersFile, UnusableFilesAreReplacedByDefaults)
{
    // A file that parses but has no parameters element is replaced with no backup, while a file
    // that fails to parse is copied to parameters0.xml first.
    const struct
    {
        const char* name;
        const char* content;
        bool backedUp;
    } cases[] = {
        {"root without parameters", "<root><other/></root>", false},
        {"unparsable", "<root><parameters><parameter name=\"RANGE\" value=\"7\"", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the backup left by the previous case, so the exists check looks only at this
        // case.
        std::filesystem::remove(dir() / "parameters0.xml");
        writeFile(file(), c.content);
        EXPECT_TRUE(gf_readParameters());
        EXPECT_EQ(fileKeys(file()).size(), 64u);
        EXPECT_EQ(std::filesystem::exists(dir() / "parameters0.xml"), c.backedUp);
        if (c.backedUp)
        {
            EXPECT_EQ(readFile(dir() / "parameters0.xml"), c.content);
            EXPECT_TRUE(logHas("==> " + file().string() + " failed to load ("));
        }
    }
}

TEST_F(ParametersFile, MissingKeyIsAppendedWithItsDefault)
{
    EXPECT_TRUE(gf_readParameters());
    pugi::xml_document doc;
    doc.load_file(file().c_str());
    pugi::xml_node parameters = doc.child("root").child("parameters");
    // Removes RANGE from a file that is otherwise complete, so the next read has exactly one key
    // to append.
    parameters.remove_child(parameters.find_child_by_attribute("parameter", "name", "RANGE"));
    doc.save_file(file().c_str());

    // Setting 7 first shows that the read puts the default 40 back rather than leaving the old
    // value.
    RANGE.current = 7;
    EXPECT_FALSE(gf_readParameters());
    EXPECT_EQ(RANGE.current.load(), 40);
    const std::vector<std::string> keys = fileKeys(file());
    // The missing key is appended after the existing elements, not put back in registry order.
    EXPECT_EQ(keys.back(), "RANGE");
    EXPECT_EQ(fileValue("RANGE"), "40");
    EXPECT_TRUE(logHas("from '" + file().string() + "'"));
}

TEST_F(ParametersFile, ValuesAreReadClampedAndLogged)
{
    // Mixes out-of-range numbers, a number that is not a number, elements with no value, loose
    // boolean spellings, a duplicated key and an escaped ampersand.
    writeParameters(R"(
        <parameter name="RANGE" value="500"/>
        <parameter name="MAX_FIT" value="99"/>
        <parameter name="CUSTOM_PARKING_PERCENTAGE" value="-5"/>
        <parameter name="AR_ABOVE_HEIGHT" value="20000"/>
        <parameter name="MAX_HOLDING_MINUTES" value="abc"/>
        <parameter name="MATCHING_DEPTH"/>
        <parameter name="ALWAYS_ON_TOP" value="yes"/>
        <parameter name="GUID_CHANGES" value="0"/>
        <parameter name="NAV_LIGHTS_WHILE_PARKED" value="no"/>
        <parameter name="OBJECTID_LIST" value="True"/>
        <parameter name="SCAN_LIVERIES"/>
        <parameter name="SIM_CHOICE" value="anything at all"/>
        <parameter name="DESTINATION" value="EHAM"/>
        <parameter name="DESTINATION" value="EGLL"/>
        <parameter name="BLOCK_CALLSIGN"/>
        <parameter name="lfolder3" value="C:\AI &amp; more"/>)");
    EXPECT_FALSE(gf_readParameters());

    const struct
    {
        const IntParameter* parameter;
        std::int32_t value;
    } ints[] = {{&RANGE, 100},
                {&MAX_FIT, 47},
                {&CUSTOM_PARKING_PERCENTAGE, -1},
                {&AR_ABOVE_HEIGHT, 20000},  // between the listed values: kept
                {&MAX_HOLDING_MINUTES, 20}, // no number: the default
                {&MATCHING_DEPTH, 4}};
    for (const auto& c : ints)
    {
        EXPECT_EQ(c.parameter->current.load(), c.value) << c.parameter->name;
    }
    const struct
    {
        const BoolParameter* parameter;
        bool value;
    } bools[] = {{&ALWAYS_ON_TOP, true},
                 {&GUID_CHANGES, false},
                 {&NAV_LIGHTS_WHILE_PARKED, false},
                 {&OBJECTID_LIST, true},
                 {&SCAN_LIVERIES, false}};
    for (const auto& c : bools)
    {
        EXPECT_EQ(c.parameter->current.load(), c.value) << c.parameter->name;
    }
    EXPECT_EQ(SIM_CHOICE.value(), "MSFS 2020") << "no choice: the default";
    // An unknown choice falls back to the first entry, index 0.
    EXPECT_EQ(gf_choiceIndex(SIM_CHOICE), 0u);
    // With two DESTINATION elements, the first one wins.
    EXPECT_EQ(DESTINATION.value(), "EHAM");
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "");
    // The XML entity &amp; comes back as a plain ampersand.
    EXPECT_EQ(lfolder3.value(), "C:\\AI & more");

    // Value lines have the form KEY=value. String settings are quoted, as the DESTINATION line
    // shows.
    EXPECT_TRUE(logHas("\nMAX_FIT=47\n"));
    EXPECT_TRUE(logHas("\nALWAYS_ON_TOP=true\n"));
    EXPECT_TRUE(logHas("\nDESTINATION=\"EHAM\"\n"));
    // The clamped value reaches the file only when the setting is next saved.
    EXPECT_EQ(fileValue("MAX_FIT"), "99");
}

struct UnfitCase
{
    // Used as the test-name suffix by the instantiation's name generator.
    const char* name;
    const char* key;
    std::string text;             // as in the file
    std::string taken;            // the value read, and in the file afterwards
    bool warned;                  // one line naming the setting, the file and the value
    const char* inFile = nullptr; // the file's text afterwards when not `taken`
};

// The cases include a RANGE of " 25 ", which reads as 25 while the file keeps its blanks, and a
// MAIN_WINDOW_X of "+123", which reads as 123. A prefix such as "msfs" picks the first matching
// entry with no warning. A 5 << 20 = 5,242,880-byte folder name is refused and warned about, but
// the length check on the log shows the value is cut.
const UnfitCase kUnfitCases[] = {
    {"destination_with_umlaut", "DESTINATION", "KÖLN", "", true},
    {"destination_markup", "DESTINATION", "<b>EDDF</b>", "", true},
    {"destination_of_five", "DESTINATION", "EDDFF", "", true},
    {"destination_lower_case", "DESTINATION", "eddf", "eddf", false},
    {"sim_choice_unknown", "SIM_CHOICE", "MSFS 2030", "MSFS 2020", true},
    {"sim_choice_other_case", "SIM_CHOICE", "msfs 2024", "MSFS 2024", false},
    {"sim_choice_blanks_around", "SIM_CHOICE", " MSFS 2024 ", "MSFS 2024", false},
    {"sim_choice_as_the_combo_shows_a_beginning", "SIM_CHOICE", "msfs", "MSFS 2020", false},
    {"package_order_named_in_lower_case", "AI_PACKAGE_SELECTOR", "aig", "AIG", false},
    {"package_order_unknown", "AI_PACKAGE_SELECTOR", "AIG, JF, XYZ", "AIG, FSLTL, JF, MTL", true},
    {"minutes_in_hexadecimal", "MAX_HOLDING_MINUTES", "0x3b", "20", true},
    {"minutes_with_exponent", "MAX_HOLDING_MINUTES", "1e9", "20", true},
    {"minutes_with_unit", "MAX_HOLDING_MINUTES", "30 min", "20", true},
    {"range_with_blanks", "RANGE", " 25 ", "25", false, " 25 "},
    {"range_beyond_64_bits", "RANGE", "99999999999999999999", "40", true},
    {"window_x_plus_sign", "MAIN_WINDOW_X", "+123", "123", false, "+123"},
    {"folder_of_five_mebibytes", "lfolder0", std::string(5 << 20, 'x'), "", true},
    {"callsign_with_control_byte", "BLOCK_CALLSIGN", "DLH\x01", "", true},
};

// Gives the file fixture one UnfitCase per instantiation.
class UnfitParameter : public ParametersFileTest, public ::testing::WithParamInterface<UnfitCase>
{
};

// A value that does not fit its setting takes the setting's default, said
// in one line with the setting, the file and the value (cut); a choice is
// taken as the window's combo box shows it.
TEST_P(UnfitParameter, TakesTheDefaultWithOneLine)
{
    const UnfitCase& c = GetParam();
    pugi::xml_document doc;
    // The file holds only this one element, so the read appends every other key with its default.
    pugi::xml_node parameter = doc.append_child("root").append_child("parameters").append_child("parameter");
    parameter.append_attribute("name").set_value(c.key);
    parameter.append_attribute("value").set_value(c.text.c_str());
    ASSERT_TRUE(doc.save_file(file().c_str()));

    // Returns false because the file existed.
    EXPECT_FALSE(gf_readParameters());

    // Searches each registry list for the key. Whichever list holds it sets `read`, with numbers
    // turned into decimal text.
    std::string read;
    for (const IntParameter* p : g_intParameters)
        if (p->name == c.key)
            read = std::to_string(p->current.load());
    for (const IntListParameter* p : g_intListParameters)
        if (p->name == c.key)
            read = std::to_string(p->current.load());
    for (const StringParameter* p : g_stringParameters)
        if (p->name == c.key)
            read = p->value();
    for (const EditParameter* p : g_shownStringParameters)
        if (p->name == c.key)
            read = p->value();
    EXPECT_EQ(read, c.taken);
    // inFile, when set, is the text the file keeps. Otherwise the file holds the value that was
    // taken.
    EXPECT_EQ(fileValue(c.key), c.inFile != nullptr ? std::string(c.inFile) : c.taken);
    // The expected warning prefix, with the value passed through gf_shownText to match the way the
    // log shows it.
    const std::string line = fmt::format("==> {}=\"{}\" in {} does not fit the setting; ", c.key,
                                         gf_shownText(c.text), file().string());
    EXPECT_EQ(logHas(line), c.warned) << logText().substr(0, 3000);
    // The whole log stays under 20000 characters, so the 5,242,880-byte case cannot appear in it
    // whole.
    EXPECT_LT(logText().size(), 20000u) << "no value is logged whole";
}

INSTANTIATE_TEST_SUITE_P(Values, UnfitParameter, ::testing::ValuesIn(kUnfitCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A restart reads the file again: only what changed is logged.
TEST_F(ParametersFile, ARestartLogsOnlyTheValuesThatChanged)
{
    writeParameters(R"(<parameter name="RANGE" value="25"/><parameter name="DESTINATION" value="EDDF"/>)");
    // The first read logs every value, including settings that were left at their default.
    EXPECT_FALSE(gf_readParameters());
    EXPECT_TRUE(logHas("\nRANGE=25\n"));
    EXPECT_TRUE(logHas("\nALWAYS_ON_TOP=false\n"));
    // Marks where the second read's output begins, so substr can look at it alone.
    const std::size_t before = logText().size();

    writeParameters(R"(<parameter name="RANGE" value="30"/><parameter name="DESTINATION" value="EDDF"/>)");
    EXPECT_FALSE(gf_readParameters());
    const std::string again = logText().substr(before);
    EXPECT_NE(again.find("\nRANGE=30\n"), std::string::npos) << again;
    EXPECT_EQ(again.find("ALWAYS_ON_TOP"), std::string::npos) << again;
    EXPECT_EQ(again.find("DESTINATION"), std::string::npos) << again;
    // Under 1000 characters, so the second read does not repeat the full listing.
    EXPECT_LT(again.size(), 1000u) << again;
}

// A settings folder that cannot be written loses the changes: the status
// line says so and where.
TEST_F(ParametersFile, SettingsThatCannotBeSavedAreSaidOnTheStatusLine)
{
    // Clears any earlier status text before the comparison. The reset at the end gives later tests
    // the same clean start.
    gf_resetStatusLine();
    const fs::path blocked = dir() / "not-a-folder";
    // A regular file stands where the folder should be, so parameters.xml cannot be created inside
    // it.
    writeFile(blocked, "a file where the settings folder should be");
    // Points the save at a path inside that blocked file.
    detail::setParametersFile(blocked / "parameters.xml");
    RANGE.current = 25;
    gf_saveParameter(RANGE);
    EXPECT_EQ(gf_statusTexts().status,
              "The settings cannot be saved in " + blocked.string() + ": changes last only until Vora ends");
    gf_resetStatusLine();
}

TEST_F(ParametersFile, ReadingRefreshesEveryShownControlAfterwards)
{
    // The first read creates the file, so the second read is a plain read of an existing file.
    EXPECT_TRUE(gf_readParameters());
    g_shown.keys.clear();
    EXPECT_FALSE(gf_readParameters());
    std::vector<std::string> expected;
    // The expected order is bools, then int lists, then shown strings. Plain int and string
    // settings are not shown.
    for (const BoolParameter* p : g_boolParameters)
        expected.push_back(p->name);
    for (const IntListParameter* p : g_intListParameters)
        expected.push_back(p->name);
    for (const EditParameter* p : g_shownStringParameters)
        expected.push_back(p->name);
    EXPECT_EQ(shown(), expected);
}

TEST_F(ParametersFile, ControlsAreShownWithoutTheFileLock)
{
    // The window may save a setting while the start-up thread waits for it
    // to show one; that must not dead-lock.
    g_shown.onShowText = [](const EditParameter& p)
    {
        // Runs while the read is showing controls. If the read still held the file lock here, this
        // save would wait on it forever.
        if (p.name == "SIM_CHOICE")
        {
            MAIN_WINDOW_X.current = 123;
            gf_saveParameter(MAIN_WINDOW_X);
        }
    };
    EXPECT_TRUE(gf_readParameters());
    // The value saved from inside the callback is still in the file after the read finishes.
    EXPECT_EQ(fileValue("MAIN_WINDOW_X"), "123");
}

TEST_F(ParametersFile, SingleSaveChangesEveryElementOfItsKey)
{
    // DESTINATION appears twice around a RANGE element, and the second DESTINATION has no value.
    writeParameters(R"(<parameter name="DESTINATION" value="EHAM"/><parameter name="RANGE" value="7"/>)"
                    R"(<parameter name="DESTINATION"/>)");
    gf_setParameter(DESTINATION, "LFPG");
    pugi::xml_document doc;
    doc.load_file(file().c_str());
    std::vector<std::string> values;
    for (pugi::xml_node p : doc.child("root").child("parameters").children("parameter"))
    {
        values.emplace_back(p.attribute("value").value());
    }
    // Both DESTINATION elements are changed, while RANGE and the element order stay as they were.
    EXPECT_EQ(values, (std::vector<std::string>{"LFPG", "7", "LFPG"}));
    EXPECT_EQ(DESTINATION.value(), "LFPG");
    EXPECT_TRUE(logHas("\nDESTINATION=\"LFPG\"\n"));
}

TEST_F(ParametersFile, SingleSavesOfEachKind)
{
    writeParameters(R"(<parameter name="RANGE" value="7"/>)");
    SCAN_AIRPORTS.current = false;
    gf_saveBoolSetting(SCAN_AIRPORTS);
    parking_percentage.current = 45;
    gf_saveParameter(parking_percentage);
    RANGE.current = 65;
    gf_saveParameter(RANGE);
    // Keys that the file lacks are appended in the order they were saved, after the existing
    // RANGE.
    EXPECT_EQ(fileKeys(file()), (std::vector<std::string>{"RANGE", "SCAN_AIRPORTS", "parking_percentage"}));
    EXPECT_EQ(fileValue("RANGE"), "65");
    EXPECT_EQ(fileValue("SCAN_AIRPORTS"), "false");
    EXPECT_TRUE(logHas("\nSCAN_AIRPORTS=false\n"));

    // parking_percentage is written singly but never read back.
    parking_percentage.current = 30;
    // The return value is ignored. Only the check below matters: the saved 45 does not replace the
    // current 30.
    gf_readParameters();
    EXPECT_EQ(parking_percentage.current.load(), 30);
}

TEST_F(ParametersFile, SingleSaveWithoutAFileWritesThatValueAlone)
{
    gf_setParameter(MSFS_INSTALL_PATH, "D:\\Packages");
    // With no file present, a single save writes only its own key, not the defaults, and makes no
    // backup.
    EXPECT_EQ(fileKeys(file()), std::vector<std::string>{"MSFS_INSTALL_PATH"});
    EXPECT_EQ(fileValue("MSFS_INSTALL_PATH"), "D:\\Packages");
    EXPECT_FALSE(std::filesystem::exists(dir() / "parameters0.xml"));
}

TEST_F(ParametersFile, SingleSaveKeepsAnUnparsableFileAsBackup)
{
    const std::string broken = "<root><parameters><parameter name=\"RANGE\" value=\"7\"/>";
    writeFile(file(), broken);
    WEEK.current = true;
    gf_saveBoolSetting(WEEK);
    // The broken text is copied byte for byte before the file is replaced by one that holds only
    // WEEK.
    EXPECT_EQ(readFile(dir() / "parameters0.xml"), broken);
    EXPECT_EQ(fileKeys(file()), std::vector<std::string>{"WEEK"});
}

TEST_F(ParametersFile, FileWithoutRootIsReadAndThenWrappedBySingleSave)
{
    // The parameters element sits directly under the document, with no root.
    writeFile(file(), R"(<?xml version="1.0"?><parameters><parameter name="RANGE" value="8"/></parameters>)");
    EXPECT_FALSE(gf_readParameters());
    EXPECT_EQ(RANGE.current.load(), 8);
    // fileKeys finds nothing because the read left the file without a root, even though it
    // appended keys.
    EXPECT_EQ(fileKeys(file()), std::vector<std::string>{}); // still without root

    AIRBORNE_ONLY.current = true;
    gf_saveBoolSetting(AIRBORNE_ONLY);
    EXPECT_TRUE(
        logHas("\n\nPlacing a root level around a new parameters.xml to make it 100% xml compliance\n\n"));
    // The file's own elements, in its order (the read appended the missing
    // keys), now under a root.
    std::vector<std::string> keys = fileKeys(file());
    // The file's own RANGE stays first, and the keys the read appended follow it.
    EXPECT_EQ(keys.front(), "RANGE");
    std::vector<std::string> expected = registryKeys();
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    // The registry lists AIRP_HEIGHT twice, so its 64 keys are 63 distinct ones. The wrapped file
    // must hold each of them once.
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(fileValue("RANGE"), "8");
    EXPECT_EQ(fileValue("AIRBORNE_ONLY"), "true");
    // The keys the read appended carry no version stamp, so PROGRAM_VERSION is empty.
    EXPECT_EQ(fileValue("PROGRAM_VERSION"), ""); // written without the version stamp
}

// A value saved before the file was read (the window position at start)
// wraps the file's own parameters in a root, keeping every value of the
// file; nothing is written from values that were not read from it.
TEST_F(ParametersFile, FileWithoutRootKeepsItsValuesWhenAValueIsSavedBeforeTheRead)
{
    writeFile(file(), R"(<?xml version="1.0"?><parameters><parameter name="RANGE" value="8"/>)"
                      R"(<parameter name="HELICOPTERS" value="false"/></parameters>)");
    AIRBORNE_ONLY.current = true;
    gf_saveBoolSetting(AIRBORNE_ONLY);
    // Only the file's two elements and the saved key are written. No defaults are appended,
    // because no read has happened yet.
    EXPECT_EQ(fileKeys(file()), (std::vector<std::string>{"RANGE", "HELICOPTERS", "AIRBORNE_ONLY"}));
    EXPECT_EQ(fileValue("RANGE"), "8");
    EXPECT_EQ(fileValue("HELICOPTERS"), "false");
    EXPECT_EQ(fileValue("AIRBORNE_ONLY"), "true");
    // The later read still sees the file's own values of 8 and false.
    EXPECT_FALSE(gf_readParameters());
    EXPECT_EQ(RANGE.current.load(), 8);
    EXPECT_FALSE(HELICOPTERS.current.load());
}

// An existing file that cannot be opened is not "missing": it is not
// replaced by defaults unless it could be kept, and the log says why. A
// symbolic link to itself cannot be opened, even by an administrator.
TEST_F(ParametersFile, AnExistingFileThatCannotBeOpenedIsNotReplaced)
{
    // The link points to its own file name, so opening it fails with a loop error instead of "not
    // found".
    std::filesystem::create_symlink(file().filename(), file());
    RANGE.current = 9;
    EXPECT_FALSE(gf_readParameters());
    // The read leaves the link in place rather than writing defaults over it.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(file())));
    EXPECT_FALSE(logHas(" not found, creating new"));
    EXPECT_TRUE(logHas(file().string() + " cannot be read (Too many levels of symbolic links)")) << logText();
    EXPECT_TRUE(logHas("could not be kept and is left as it is")) << logText();
    // A later single save does not replace the link either.
    gf_saveBoolSetting(WEEK);
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(file())));
}

struct EncodedFileCase
{
    // Used as the case name by caseName.
    const char* name;
    std::string bytes;
    std::string packages; // MSFS_INSTALL_PATH as read, UTF-8
};

class EncodedParametersFile : public ParametersFileTest, public ::testing::WithParamInterface<EncodedFileCase>
{
};

// A file saved in a single-byte code page, declared or not, reads as the
// user wrote it, and is written back as the UTF-8 its declaration then says.
TEST_P(EncodedParametersFile, ReadsAsWrittenAndIsWrittenBackAsUtf8)
{
    // The raw bytes go to disk unchanged, and the read must work out their encoding.
    writeFile(file(), GetParam().bytes);
    EXPECT_FALSE(gf_readParameters());
    EXPECT_EQ(MSFS_INSTALL_PATH.value(), GetParam().packages);
    // Shows that the rest of the document still reads after the encoded value is converted.
    EXPECT_EQ(RANGE.current.load(), 25) << "the rest of the file read too";

    const std::string written = readFile(file());
    EXPECT_TRUE(gf_isValidUtf8(written)) << written;
    // The file is rewritten with a UTF-8 declaration whatever the original one said.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << written;
    EXPECT_EQ(fileValue("MSFS_INSTALL_PATH"), GetParam().packages);
    EXPECT_FALSE(std::filesystem::exists(dir() / "parameters0.xml")) << "nothing to keep: it read";
}

// Builds a file with MSFS_INSTALL_PATH followed by RANGE=25, with the given declaration (which may
// be empty) put in front of the root.
std::string paramsWithDeclaration(std::string_view declaration, std::string_view packages)
{
    return std::string(declaration) + "<root><parameters><parameter name=\"MSFS_INSTALL_PATH\" value=\"" +
           std::string(packages) + "\"/><parameter name=\"RANGE\" value=\"25\"/></parameters></root>\n";
}

// Adds the little-endian byte order mark, then pairs each byte with a zero high byte, so each byte
// becomes the 16-bit unit with the same number.
std::string paramsUtf16Le(std::string_view ascii)
{
    std::string out = "\xFF\xFE";
    for (const char c : ascii)
    {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// The expected UTF-8 form of the path used by most of the cases.
const std::string kJuergenPackages = "C:\\Users\\J\xC3\xBCrgen\\Packages";

// The cases are: a declared code page, an undeclared one, a UTF-8 declaration over single-byte
// text, a single-quoted Latin-1 declaration, a byte that becomes a three-byte UTF-8 sequence, real
// UTF-8, a UTF-8 mark overriding a conflicting declaration, and UTF-16 with a mark.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedParametersFile,
    ::testing::Values(
        EncodedFileCase{"Windows1252Declared",
                        paramsWithDeclaration("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n",
                                              "C:\\Users\\J\xFCrgen\\Packages"),
                        kJuergenPackages},
        EncodedFileCase{"Windows1252Undeclared", paramsWithDeclaration("", "C:\\Users\\J\xFCrgen\\Packages"),
                        kJuergenPackages},
        EncodedFileCase{"DeclaredUtf8ButAnsi",
                        paramsWithDeclaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                                              "C:\\Users\\J\xFCrgen\\Packages"),
                        kJuergenPackages},
        EncodedFileCase{"Latin1DeclaredSingleQuoted",
                        paramsWithDeclaration("<?xml version='1.0' encoding='ISO-8859-1'?>\n",
                                              "C:\\Users\\J\xFCrgen\\Packages"),
                        kJuergenPackages},
        EncodedFileCase{"Windows1252TheEuroSign",
                        paramsWithDeclaration("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n",
                                              "D:\\\x80\\Packages"),
                        "D:\\\xE2\x82\xAC\\Packages"},
        EncodedFileCase{"Utf8", paramsWithDeclaration("<?xml version=\"1.0\"?>\n", kJuergenPackages),
                        kJuergenPackages},
        EncodedFileCase{"Utf8WithMarkAndAnotherDeclaration",
                        "\xEF\xBB\xBF" +
                            paramsWithDeclaration("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n",
                                                  kJuergenPackages),
                        kJuergenPackages},
        EncodedFileCase{"Utf16WithMark",
                        paramsUtf16Le(paramsWithDeclaration("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n",
                                                            "C:\\Users\\J\xFCrgen\\Packages")),
                        kJuergenPackages}),
    caseName);

TEST_F(ParametersFile, WholeSaveWritesCurrentValuesOrDefaults)
{
    HELICOPTERS.current = false;
    TIME_SHIFT_MINS.current = 15;
    BLOCK_CALLSIGN.setValue("KLM123");
    // With false, the current values are written and PROGRAM_VERSION is left empty.
    gf_saveParameters(false);
    EXPECT_EQ(fileValue("HELICOPTERS"), "false");
    EXPECT_EQ(fileValue("TIME_SHIFT_MINS"), "15");
    EXPECT_EQ(fileValue("BLOCK_CALLSIGN"), "KLM123");
    EXPECT_EQ(fileValue("PROGRAM_VERSION"), "");

    // With true, the defaults and the version stamp are written instead, while the current values
    // are not touched.
    gf_saveParameters(true);
    EXPECT_EQ(fileValue("HELICOPTERS"), "true");
    EXPECT_EQ(fileValue("TIME_SHIFT_MINS"), "0");
    EXPECT_EQ(fileValue("BLOCK_CALLSIGN"), "");
    EXPECT_EQ(fileValue("PROGRAM_VERSION"), "12.5.5");
    EXPECT_EQ(PROGRAM_VERSION.value(), ""); // the current value stays
    // the log gives the current values in both cases
    EXPECT_TRUE(logHas("\nHELICOPTERS=false\n"));
    EXPECT_TRUE(logHas("\nBLOCK_CALLSIGN=\"KLM123\"\n"));
}

TEST_F(ParametersFile, ValueLinesAreQuietWhileStopping)
{
    // A non-zero g_stop suppresses the per-value log lines but not the file writes.
    g_stop = 1;
    EXPECT_TRUE(gf_readParameters());
    gf_setParameter(DESTINATION, "EHAM");
    EXPECT_FALSE(logHas("RANGE=40"));
    EXPECT_FALSE(logHas("DESTINATION="));
    // The banner is still logged, because it is not a value line.
    EXPECT_TRUE(logHas(" parameters ")); // the banner is not a value line
    EXPECT_EQ(fileValue("DESTINATION"), "EHAM");
}

TEST_F(ParametersFile, StartUpLookRemovesAnUnparsableFileAfterBackingItUp)
{
    pugi::xml_document doc;
    // With no file, there is nothing to load and the call returns false.
    EXPECT_FALSE(gf_loadParametersForStartUp(doc)); // no file: nothing to do

    const std::string broken = "<root><parameters>";
    writeFile(file(), broken);
    // An unparsable file is backed up to parameters0.xml and then deleted, and the call still
    // returns false.
    EXPECT_FALSE(gf_loadParametersForStartUp(doc));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(readFile(dir() / "parameters0.xml"), broken);
    EXPECT_TRUE(logHas("==> " + file().string() + " failed to load (") &&
                logHas("). Saved as 0.xml and removed."))
        << logText();

    writeParameters(R"(<parameter name="MAIN_WINDOW_X" value="-40000"/>)");
    ASSERT_TRUE(gf_loadParametersForStartUp(doc));
    // The start-up lookup returns the raw -40000 without clamping. MAIN_WINDOW_Y is absent, so its
    // result is nullopt.
    EXPECT_EQ(gf_getParameter(doc, "MAIN_WINDOW_X"), -40000);
    EXPECT_EQ(gf_getParameter(doc, "MAIN_WINDOW_Y"), std::nullopt);
}

TEST(ParameterLookups, FindTheFirstElementUnderRootOrDocument)
{
    const struct
    {
        const char* name;
        const char* xml;
        std::optional<std::string> text;
        std::optional<std::int32_t> number;
        std::optional<bool> flag;
    } cases[] = {
        {"under root", R"(<root><parameters><parameter name="K" value="12"/></parameters></root>)", "12", 12,
         true},
        {"under document", R"(<parameters><parameter name="K" value="y"/></parameters>)", "y", 0, true},
        {"first of two",
         R"(<root><parameters><parameter name="K" value="0"/><parameter name="K" value="1"/>)"
         R"(</parameters></root>)",
         "0", 0, false},
        {"no value", R"(<root><parameters><parameter name="K"/></parameters></root>)", "", 0, false},
        {"case-sensitive key", R"(<root><parameters><parameter name="k" value="1"/></parameters></root>)",
         std::nullopt, std::nullopt, std::nullopt},
        {"no parameters", R"(<root><parameter name="K" value="1"/></root>)", std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        EXPECT_EQ(gf_readStringParameter(doc, "K"), c.text);
        EXPECT_EQ(gf_getParameter(doc, "K"), c.number);
        EXPECT_EQ(gf_readBoolParameter(doc, "K"), c.flag);
    }
}

} // namespace
} // namespace ovr::test

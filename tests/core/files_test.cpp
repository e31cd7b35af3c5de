/*
 * Tests the file helpers against a temporary folder: removing files by kind, counting entries,
 * listing airport XML files, the lean folder listing, and replacing a file through a temporary
 * one. Each test builds its files with test::writeFile in a test::TempDir. It then checks the
 * folder through namesIn, or the log through test::LogCapture. The replacing tests also read
 * platform_test's record of flushed files to see which file was flushed, and when.
 */
#include "core/files.h"

#include <set>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/win/test_support.h"
#include "test_support.h"

namespace ovr
{
namespace
{

namespace fs = std::filesystem;

// Lists one level only, as a set, so the order in which the directory is walked does not matter; a
// missing folder makes directory_iterator throw.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The folder named sub.xml, holding a file of its own, shows whether removal goes by the kind of
// entry and not only by its name.
class FolderWithFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* name : {"a.xml", "B.XML", "c.txt"})
            test::writeFile(dir / name, name);
        fs::create_directory(dir / "sub.xml");
        test::writeFile(dir / "sub.xml" / "inner.xml", "x");
    }
    test::TempDir dir;
};

TEST_F(FolderWithFiles, XmlVariantRemovesOnlyXmlFiles)
{
    gf_removeXMLFilesFromDirectory(dir.path());
    // B.XML goes too, so the extension is matched in any letter case; sub.xml stays because it is
    // a folder, and the removal does not go down into it.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"c.txt", "sub.xml"}));
    EXPECT_TRUE(fs::exists(dir / "sub.xml" / "inner.xml"));
}

TEST_F(FolderWithFiles, GeneralVariantRemovesEveryFileAndKeepsFolders)
{
    gf_removeFilesFromDirectory(dir.path());
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"sub.xml"}));
}

TEST_F(FolderWithFiles, CountingEntries)
{
    // Four entries are a.xml, B.XML, c.txt and sub.xml; inner.xml is not counted. A missing folder
    // gives 0, but a path that is a file throws.
    EXPECT_EQ(gf_countFolderEntries(dir.path()), 4);
    EXPECT_EQ(gf_countFolderEntries(dir / "missing"), 0);
    EXPECT_THROW(gf_countFolderEntries(dir / "c.txt"), fs::filesystem_error);
}

TEST(Files, EmptyingAMissingFolderOrAFileDoesNothing)
{
    test::LogCapture log;
    test::TempDir dir;
    test::writeFile(dir / "f.xml", "x");
    gf_removeFilesFromDirectory(dir / "missing");
    gf_removeXMLFilesFromDirectory(dir / "f.xml");
    EXPECT_TRUE(fs::exists(dir / "f.xml"));
    // Neither the missing folder nor the file given as a folder leaves a log line.
    EXPECT_TRUE(log.lines().empty());
}

TEST(Files, RemoveFileWarn)
{
    test::LogCapture log;
    test::TempDir dir;
    test::writeFile(dir / "f.xml", "x");
    gf_removeFileWarn(dir / "f.xml");
    EXPECT_FALSE(fs::exists(dir / "f.xml"));
    // The second call on the now missing file logs nothing, so the one expected line is the
    // warning for the full folder.
    gf_removeFileWarn(dir / "f.xml"); // missing is no error
    // a non-empty folder cannot be removed as a file
    fs::create_directory(dir / "full");
    test::writeFile(dir / "full" / "x", "x");
    gf_removeFileWarn(dir / "full");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        lines[0].starts_with("==> Warning: could not remove " + (dir / "full").string() + ", errorcode: "))
        << lines[0];
}

TEST(Files, AirportFilesOfAFolder)
{
    test::LogCapture log;
    test::TempDir dir;
    for (const char* name : {"LFPG.XML", "EHAM.xml", "eham2.xml", "EGLL.txt", "EH-M.xml", "kjfk.Xml"})
        test::writeFile(dir / name, "<root/>");
    fs::create_directory(dir / "EDDF.xml");
    // EGLL.txt is not XML, the folder EDDF.xml is skipped, and eham2 is dropped without a log
    // line; kjfk.Xml comes back in capitals.
    auto codes = gf_listIcaoXmlFiles(dir.path());
    EXPECT_EQ(codes,
              (std::vector<FixedCode<4>>{FixedCode<4>("EHAM"), FixedCode<4>("LFPG"), FixedCode<4>("KJFK")}));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // EH-M has four characters but fails FixedCode's charset, so it alone is logged.
    EXPECT_EQ(lines[0], "==> gf_listIcaoXmlFiles: " + (dir / "EH-M.xml").string() +
                            " skipped: 'EH-M' FixedCode: invalid string (length/charset)");
    EXPECT_TRUE(gf_listIcaoXmlFiles(dir / "missing").empty());
}

// The lean listing keeps what the walk of std::filesystem's entries kept:
// folders and links to them, the named file in any letter case when it is
// one (a link that leads nowhere or to a pipe is not), in folded name order.
TEST(Files, ListingFoldersAndNamedFiles)
{
    test::TempDir dir;
    for (const char* folder : {"b", "A", "gone", "pipe"})
        fs::create_directory(dir / folder);
    test::writeFile(dir / "Aircraft.CFG", "x");
    test::writeFile(dir / "aircraft_old.cfg", "x");
    fs::create_directory_symlink(dir / "b", dir / "toB");
    fs::create_symlink(dir / "nowhere", dir / "gone" / "aircraft.cfg");
    ASSERT_EQ(mkfifo((dir / "pipe" / "aircraft.cfg").c_str(), 0600), 0);
    // The prefix ends in a separator, and each listed path begins with it.
    const std::string prefix = dir.path().string() + "/";
    std::vector<ListedEntry> entries;
    // A false error code means success.
    ASSERT_FALSE(gf_listFolder(prefix, "aircraft.cfg", entries));
    std::vector<std::string> listed;
    for (const ListedEntry& entry : entries)
        listed.push_back(entry.path.substr(prefix.size()) + (entry.folder ? "/" : "") + (entry.link ? "@" : ""));
    // aircraft_old.cfg is not the named file, so it is left out. The link toB counts as both a
    // folder and a link. The dangling link and the pipe are not listed, so gone and pipe list as
    // empty below.
    EXPECT_EQ(listed, (std::vector<std::string>{"A/", "Aircraft.CFG", "b/", "gone/", "pipe/", "toB/@"}));
    for (const char* folder : {"gone/", "pipe/"})
    {
        // The vector still holds six entries from the call above, so this also shows that a call
        // replaces its contents and does not append.
        ASSERT_FALSE(gf_listFolder(prefix + folder, "aircraft.cfg", entries));
        EXPECT_TRUE(entries.empty()) << folder;
    }
    EXPECT_EQ(gf_listFolder(prefix + "missing/", "aircraft.cfg", entries),
              std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(gf_listFolder(prefix + "Aircraft.CFG/", "aircraft.cfg", entries),
              std::make_error_code(std::errc::not_a_directory));
}

TEST(Files, ReplacingAFileIsAllOrNothing)
{
    test::TempDir dir;
    const fs::path file = dir / "data.txt";
    test::writeFile(file, "old");
    // The writer returning false makes the replace fail and leaves the old content in place.
    EXPECT_FALSE(gf_replaceFile(file,
                                [](std::ostream& out)
                                {
                                    out << "half";
                                    return false;
                                }));
    EXPECT_EQ(test::readFile(file), "old");
    EXPECT_TRUE(gf_replaceFile(file,
                               [](std::ostream& out)
                               {
                                   out << "new";
                                   return true;
                               }));
    EXPECT_EQ(test::readFile(file), "new");
    // Only data.txt is left, so the failed write left no temporary file behind.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"data.txt"});
}

// The new content is on the disk before its name is: a power cut right after
// the rename cannot leave an empty file under it.
TEST(Files, AReplacingFileIsFlushedToTheDiskBeforeTheRename)
{
    test::TempDir dir;
    const fs::path file = dir / "data.txt";
    test::writeFile(file, "old");
    platform_test::clearFlushedFiles();
    EXPECT_TRUE(gf_replaceFile(file,
                               [](std::ostream& out)
                               {
                                   out << "new";
                                   return true;
                               }));
    // The flushed file is the temporary one, which means its content reached the disk under that
    // name before the rename.
    EXPECT_EQ(platform_test::flushedFiles(), std::vector<fs::path>{dir / "data.txt.tmp"});
    EXPECT_EQ(test::readFile(file), "new");
    // A write that failed is not flushed at all.
    platform_test::clearFlushedFiles();
    EXPECT_FALSE(gf_replaceFile(file, [](std::ostream&) { return false; }));
    EXPECT_TRUE(platform_test::flushedFiles().empty());
}

// A save cut short (the process killed while it wrote) leaves one temporary
// file, always of the same name, which the next save reuses: leftovers never
// pile up, and the start removes the one there is.
TEST(Files, ASaveCutShortLeavesOneTemporaryFileThatTheNextSaveReuses)
{
    test::TempDir dir;
    const fs::path file = dir / "data.txt";
    for (int save = 0; save < 3; ++save)
    {
        std::set<std::string> during;
        EXPECT_TRUE(gf_replaceFile(file,
                                   [&](std::ostream& out)
                                   {
                                       out << "v" << save;
                                       out.flush();
                                       during = namesIn(dir.path());
                                       return true;
                                   }));
        // The temporary file exists under the fixed name while the writer is still running.
        EXPECT_TRUE(during.count("data.txt.tmp") == 1) << save;
        // What a kill during the write would have left.
        test::writeFile(dir / "data.txt.tmp", "half");
    }
    // After three saves, each followed by a leftover, only one temporary file is there: each save
    // reuses and overwrites it.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"data.txt", "data.txt.tmp"}));
    EXPECT_EQ(test::readFile(file), "v2");
    // Takes the target's path and removes the temporary file next to it.
    gf_removeLeftoverTemporary(file);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"data.txt"});
}

} // namespace
} // namespace ovr

/*
 * Builds real folder trees in a temporary directory, runs the migration and checks what is left on
 * disk and what was logged. A top-level folder named "box_" plus a rest moves to the name without
 * the prefix: by renaming if that name is free, otherwise by a merge in which one of two files of
 * the same name survives. A folder that cannot be moved completely stays and is reported with a
 * warning. The fixture observes the log during each test, so the messages tell renames, merges and
 * failures apart.
 */
#include "core/config/box_prefixed_download_migration.h"

#include "core/log/log_hub.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

using namespace zavro;
using zavro::test::runTask;
namespace fs = std::filesystem;

namespace {

struct MigrationLogObserver : LogObserver
{
    std::vector<LogRecord> records;
    void onRecord(const LogRecord &record) override { records.push_back(record); }
};

class BoxPrefixedDownloadMigration : public testing::Test
{
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test writes below an invalid
    // temporary path.
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        LogHub::instance().setObserver(m_observer);
    }
    // LogHub is a single shared instance that outlives the fixture, so the observer is taken off
    // again before the next test.
    void TearDown() override { LogHub::instance().setObserver(nullptr); }

    // Only names the directory. It comes into being with the first write(), which the test for a
    // missing directory relies on.
    fs::path dir() const { return fs::path(m_temp.path().toStdString()) / "media_downloads"; }

    void write(const fs::path &relative, const std::string &content) const
    {
        const auto path = dir() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // A missing file reads as an empty string, so expected contents in these tests are never
    // empty.
    std::string read(const fs::path &relative) const
    {
        std::ifstream in(dir() / relative, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    bool exists(const fs::path &relative) const
    {
        // symlink_status looks at the link itself, so a link counts as existing even if its target
        // is gone.
        return fs::exists(fs::symlink_status(dir() / relative));
    }
    void migrate() const { runTask(migrateBoxPrefixedDownloadDirs(dir())); }
    std::vector<std::string> messagesAt(LogLevel level) const
    {
        std::vector<std::string> messages;
        // Keeps only the records with the migration's key, so that other log output cannot disturb
        // the exact comparisons.
        for (const auto &record : m_observer->records)
            if (record.level == level && record.key == "initGlobalsData")
                messages.push_back(record.message);
        return messages;
    }

    QTemporaryDir m_temp;
    std::shared_ptr<MigrationLogObserver> m_observer = std::make_shared<MigrationLogObserver>();
};

// Segment count, end marker and size can be chosen separately, because the padding adds bytes
// without adding a segment. So playlist(2, true, 200 blanks) has 273 bytes against 83 for
// playlist(3, false), yet one segment less.
std::string playlist(int segments, bool endList, const std::string &padding = "")
{
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < segments; ++i)
        text += "#EXTINF:2.0,\nsegment" + std::to_string(i) + ".ts\n";
    if (endList)
        text += "#EXT-X-ENDLIST\n";
    return text + padding;
}

} // namespace

TEST_F(BoxPrefixedDownloadMigration, AMissingDownloadsDirectoryIsNothingToDo)
{
    migrate();
    EXPECT_FALSE(fs::exists(dir()));
}

TEST_F(BoxPrefixedDownloadMigration, RenamesALegacyFolderAndLeavesEverythingElseAlone)
{
    write("box_s1/video/index.m3u8", "playlist");
    write("box_/keep.txt", "bare prefix");
    write("box_file", "a file, not a folder");
    write("s2/index.m3u8", "current");
    write("other/box_nested/x", "not at the top");
    fs::create_directory_symlink(dir() / "s2", dir() / "box_link");
    // Without its prefix this name would be "..", the parent of the downloads directory, so it
    // must not be taken for a legacy folder.
    fs::create_directories(dir() / "box_..");

    migrate();

    EXPECT_FALSE(exists("box_s1"));
    EXPECT_EQ(read("s1/video/index.m3u8"), "playlist");
    EXPECT_EQ(read("box_/keep.txt"), "bare prefix");
    EXPECT_EQ(read("box_file"), "a file, not a folder");
    EXPECT_TRUE(fs::is_symlink(dir() / "box_link"));
    // Had the link been migrated like a folder, it would now be called "link".
    EXPECT_FALSE(exists("link"));
    EXPECT_TRUE(exists("box_.."));
    EXPECT_TRUE(exists("other/box_nested/x"));
    // The exact list also shows that the skipped entries produce no message at this level.
    EXPECT_EQ(messagesAt(LogLevel::Info),
              (std::vector<std::string>{"Renamed legacy download dir box_s1 → s1"}));
}

TEST_F(BoxPrefixedDownloadMigration, MergesIntoAnExistingFolderAndRemovesTheLegacyOne)
{
    write("box_s1/only_legacy.ts", "legacy segment");
    write("box_s1/cam/deep/seg.ts", "deep legacy");
    // Both names exist in s1 too. Of the two files "both.ts" the larger wins, here 14 bytes
    // against 7, while the folder "cam" is merged level by level and keeps its current file.
    write("box_s1/both.ts", "legacy, longer");
    write("s1/both.ts", "current");
    write("s1/cam/current.ts", "current camera");

    migrate();

    EXPECT_FALSE(exists("box_s1"));
    EXPECT_EQ(read("s1/only_legacy.ts"), "legacy segment");
    EXPECT_EQ(read("s1/cam/deep/seg.ts"), "deep legacy");
    EXPECT_EQ(read("s1/cam/current.ts"), "current camera");
    EXPECT_EQ(read("s1/both.ts"), "legacy, longer");
    EXPECT_EQ(messagesAt(LogLevel::Info),
              (std::vector<std::string>{"Merged legacy download dir box_s1 into s1"}));
}

TEST_F(BoxPrefixedDownloadMigration, KeepsTheBetterOfTwoFilesOfOneName)
{
    struct Case
    {
        const char *name;
        const char *file;
        std::string legacy;
        std::string current;
        bool legacyWins;
    };
    // Playlists are compared by segment count, then by end marker, then by size; other files by
    // size alone. On a full tie the current file stays. The padding puts size at odds with the
    // rule under test: in the first row the legacy file wins with three segments although the
    // current one is larger and has the end marker.
    const Case cases[] = {
        {"more segments win", "a.m3u8", playlist(3, false),
         playlist(2, true, std::string(200, ' ')), true},
        {"fewer segments lose even when larger", "a.m3u8", playlist(2, true, std::string(200, ' ')),
         playlist(3, false), false},
        {"equal counts: the end marker wins", "a.m3u8", playlist(2, true),
         playlist(2, false, std::string(200, ' ')), true},
        {"equal counts: no end marker loses", "a.m3u8", playlist(2, false, std::string(200, ' ')),
         playlist(2, true), false},
        {"end marker with trailing blanks counts", "a.m3u8",
         playlist(1, false) + "#EXT-X-ENDLIST \t\r\n", playlist(1, false, std::string(200, ' ')),
         true},
        {"a longer tag is no end marker", "a.m3u8", playlist(1, false) + "#EXT-X-ENDLISTED\n",
         playlist(1, true, std::string(200, ' ')), false},
        {"both marked: the larger wins", "a.m3u8", playlist(2, true, "# note\n"), playlist(2, true),
         true},
        {"neither marked, same size: the current wins", "a.m3u8", playlist(2, false, "x"),
         playlist(2, false, "y"), false},
        {"the extension is compared in lower case", "A.M3U8", playlist(3, false),
         playlist(2, true, std::string(200, ' ')), true},
        {"other files: the larger wins", "seg.ts", "legacy bytes", "short", true},
        {"other files: a tie keeps the current", "seg.ts", "legacy", "curren", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(fs::path("box_s1") / c.file, c.legacy);
        write(fs::path("s1") / c.file, c.current);
        migrate();
        EXPECT_FALSE(exists("box_s1"));
        EXPECT_EQ(read(fs::path("s1") / c.file), c.legacyWins ? c.legacy : c.current);
        // Clears the whole tree, so the next row starts with just its own two files.
        fs::remove_all(dir());
    }
}

TEST_F(BoxPrefixedDownloadMigration, AFolderThatFailsStaysForTheNextStartAndTheOthersGoOn)
{
    // A link left inside a nested legacy folder keeps that folder from being removed.
    write("box_a/sub/seg.ts", "moved");
    // Because "a" exists, box_a has to be merged entry by entry. A plain rename would carry the
    // link along and nothing would fail.
    write("a/keep.ts", "current");
    write("outside/target.ts", "outside");
    fs::create_symlink(dir() / "outside/target.ts", dir() / "box_a/sub/link");
    write("box_b/seg.ts", "renamed");

    migrate();

    EXPECT_TRUE(exists("box_a/sub/link"));
    // What was moved before the failure stays moved; only the link is left behind in box_a/sub.
    EXPECT_EQ(read("a/sub/seg.ts"), "moved");
    // Holds in whichever order the two folders are visited: one failure does not end the run.
    EXPECT_EQ(read("b/seg.ts"), "renamed");
    EXPECT_EQ(read("outside/target.ts"), "outside");
    EXPECT_EQ(messagesAt(LogLevel::Warning),
              (std::vector<std::string>{"Failed to migrate box_a → a"}));
}

TEST_F(BoxPrefixedDownloadMigration, NeverMergesThroughALinkInTheWay)
{
    write("box_s1/seg.ts", "legacy");
    write("elsewhere/x", "outside");
    // The target name is taken by a link to another folder. Merging through it would put seg.ts
    // into "elsewhere", so the legacy folder is left as it was.
    fs::create_directory_symlink(dir() / "elsewhere", dir() / "s1");

    migrate();

    EXPECT_EQ(read("box_s1/seg.ts"), "legacy");
    EXPECT_FALSE(exists("elsewhere/seg.ts"));
    EXPECT_EQ(messagesAt(LogLevel::Warning),
              (std::vector<std::string>{"Failed to migrate box_s1 → s1"}));
}

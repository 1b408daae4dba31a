/*
 * Exercises LogFileStore against real files in a temporary directory: appending into size-limited
 * parts, pruning, refusals and the zip export. The fixture supplies one store plus helpers that
 * plant files of a chosen size or content, so a test arranges the directory, calls the store, then
 * checks names and sizes on disk. The current day is passed in as an argument, which lets day
 * boundaries be tested without waiting. The export test reads the archive back through readZip and
 * compares its members and diagnostics.json.
 */
#include "core/log/log_file_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace zavro;
using namespace std::chrono;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// 2024-03-10T12:00:00Z
const system_clock::time_point today{milliseconds(1710072000000)};

// Member order matters: the initialiser of m_store calls support(), which reads m_dir, so m_dir
// has to be declared first. Constructing the store does not create logs(); the refusal test relies
// on that directory being absent.
class LogFileStoreTest : public testing::Test
{
protected:
    fs::path support() const { return fs::path(m_dir.path().toStdString()) / "support"; }
    fs::path logs() const { return support() / "logs"; }
    // Non-empty content is written as it is and size is ignored. With empty content the file is
    // stretched to size, so a 60 MB part needs no 60 MB buffer.
    void touch(const std::string &name, std::uintmax_t size = 10, const std::string &content = "")
    {
        fs::create_directories(logs());
        std::ofstream(logs() / name) << content;
        if (content.empty())
            fs::resize_file(logs() / name, size);
    }
    // Sorted because directory_iterator promises no order. The lock file does not show up here, as
    // it sits in support() and not in logs().
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &entry : fs::directory_iterator(logs()))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // size counts the newline: line(100) is 99 letters plus one byte, so sums of sizes are exact
    // file sizes. It must be at least 1, as size - 1 is unsigned.
    static std::string line(std::size_t size) { return std::string(size - 1, 'x') + "\n"; }

    QTemporaryDir m_dir;
    LogFileStore m_store{support().string(), "run"};
};

} // namespace

TEST_F(LogFileStoreTest, AppendsIntoOnePartAndOpensTheNextWhenItWouldOverflow)
{
    ASSERT_TRUE(m_store.append({line(100), line(50)}, today, today).ok());
    EXPECT_EQ(names(), std::vector<std::string>{"zavro-2024-03-10-run-1.log"});
    EXPECT_EQ(fs::file_size(logs() / "zavro-2024-03-10-run-1.log"), 150u);

    // Leaves room for exactly 99 bytes. line(99) fills part 1 right up to the limit, which is
    // still allowed, and the 100 bytes after it open part 2 within the same append.
    fs::resize_file(logs() / "zavro-2024-03-10-run-1.log", LogRetentionPolicy::maxFileBytes - 99);
    ASSERT_TRUE(m_store.append({line(99), line(100)}, today, today).ok());
    EXPECT_EQ(fs::file_size(logs() / "zavro-2024-03-10-run-1.log"),
              std::uintmax_t(LogRetentionPolicy::maxFileBytes));
    EXPECT_EQ(fs::file_size(logs() / "zavro-2024-03-10-run-2.log"), 100u);

    // Noon plus twelve hours is exactly midnight of 2024-03-11. The new day opens a new part
    // although part 2 has room, and the part number runs on to 3 instead of starting again at 1.
    const auto tomorrow = today + hours(12);
    ASSERT_TRUE(m_store.append({line(10)}, tomorrow, tomorrow).ok());
    EXPECT_TRUE(fs::exists(logs() / "zavro-2024-03-11-run-3.log"));
}

TEST_F(LogFileStoreTest, AWorkerOfTheSameRunSkipsTheNamesOfTheOneBefore)
{
    ASSERT_TRUE(m_store.append({line(10)}, today, today).ok());
    // Same directory and same run, but a new object without the first one's state. It must not
    // append to part 1, which stays at 10 bytes, and takes the next free number.
    LogFileStore again(support().string(), "run");
    ASSERT_TRUE(again.append({line(20)}, today, today).ok());
    EXPECT_EQ(fs::file_size(logs() / "zavro-2024-03-10-run-1.log"), 10u);
    EXPECT_EQ(fs::file_size(logs() / "zavro-2024-03-10-run-2.log"), 20u);
}

TEST_F(LogFileStoreTest, PrunesByAgeFutureDayCountAndTotalSizeLeavingStrangersAlone)
{
    touch("zavro-2024-03-03-old-1.log");    // seven days back: gone
    touch("zavro-2024-03-04-edge-1.log");   // six days back: kept
    touch("zavro-2024-03-11-future-1.log"); // after today: gone
    touch("notes.txt");
    // The blank in the name keeps this file from counting as a part, so it stays, just like
    // notes.txt.
    touch("zavro-2024-03-10-bad name.log");
    ASSERT_TRUE(m_store.prune(today).ok());
    EXPECT_EQ(names(), (std::vector<std::string>{"notes.txt", "zavro-2024-03-04-edge-1.log",
                                                 "zavro-2024-03-10-bad name.log"}));

    // With the 10-byte edge part these add up to exactly 100,000,000 bytes, the total limit, so
    // the 100 new bytes go over it. Dropping the edge part leaves 100,000,090, still too much, so
    // the 60 MB part goes as well. That leaves 40,000,090 and the third part survives: the oldest
    // day goes first, and no more than needed.
    touch("zavro-2024-03-05-a-1.log", 60000000);
    touch("zavro-2024-03-06-b-1.log", 39999990);
    ASSERT_TRUE(m_store.append({line(100)}, today, today).ok());
    EXPECT_FALSE(fs::exists(logs() / "zavro-2024-03-04-edge-1.log"));
    EXPECT_FALSE(fs::exists(logs() / "zavro-2024-03-05-a-1.log"));
    EXPECT_TRUE(fs::exists(logs() / "zavro-2024-03-06-b-1.log"));
    EXPECT_TRUE(fs::exists(logs() / "notes.txt"));
}

TEST_F(LogFileStoreTest, NeverKeepsMoreThanItsPartCount)
{
    // The directory starts with 128 parts, and the append adds one more. Their sizes and dates are
    // within the other limits, so the count alone forces one out; the range still starts on
    // 2024-03-09 because the rest of that day remains.
    for (int i = 0; i < 128; ++i)
        touch("zavro-2024-03-09-r" + std::to_string(1000 + i) + "-1.log");
    ASSERT_TRUE(m_store.append({line(10)}, today, today).ok());
    const auto listed = m_store.status(today);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ((*listed)["files"].size(), 128u);
    EXPECT_EQ((*listed)["to"], "2024-03-10");
    EXPECT_EQ((*listed)["from"], "2024-03-09");
}

TEST_F(LogFileStoreTest, RefusesWhatItMustNotWrite)
{
    // 32001 bytes with the newline. The entry is refused before logs() is created.
    EXPECT_EQ(*m_store.append({line(32001)}, today, today).failure().message(),
              "Log entry exceeds configured byte limit");
    EXPECT_FALSE(fs::exists(logs()));

    fs::create_directories(support());
    // An flock lock belongs to the open file description, so this separate open conflicts with the
    // store's own even inside one process.
    const int other =
        ::open((support() / ".zavro-logs.lock").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const auto locked = m_store.append({line(10)}, today, today);
    ::close(other);
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(*locked.failure().message(),
              "Log file operation failed (" + std::to_string(EWOULDBLOCK) + ")");
    EXPECT_FALSE(fs::exists(logs()));
    // A refused append leaves the lock file empty.
    EXPECT_EQ(fs::file_size(support() / ".zavro-logs.lock"), 0u);

    // The foreign lock is released by now, so this failure comes from the link alone.
    const fs::path elsewhere = fs::path(m_dir.path().toStdString()) / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, logs());
    EXPECT_EQ(*m_store.prune(today).failure().message(),
              "Log file operation failed (Log directory must not be a symbolic link)");
}

namespace {

// Maps member names to their unpacked content. An archive that cannot be opened gives an empty
// map, which the caller's size check then catches.
std::map<std::string, std::string> readZip(const std::string &path)
{
    std::map<std::string, std::string> members;
    int error = 0;
    zip_t *archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        std::string content(stat.size, '\0');
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        members[stat.name] = content;
    }
    zip_close(archive);
    return members;
}

} // namespace

TEST_F(LogFileStoreTest, ExportsEveryPartUpToItsLastCompleteLineWithASummary)
{
    touch("zavro-2024-03-09-a-1.log", 0, "{\"n\":1}\n{\"n\":2}\n");
    touch("zavro-2024-03-10-a-2.log", 0, "{\"n\":3}\n{\"n\":");
    touch("stray.txt", 0, "not mine");
    const std::string target = m_dir.path().toStdString() + "/zavro-diagnose-2024-03-10.zip";
    // ordered_json keeps insertion order, and the key check below depends on it: these nine keys
    // come first, then those added by the store.
    const Json metadata = {{"version", "1.2"},    {"gitRevision", "abc"},  {"platform", "linux"},
                           {"osVersion", "12"},   {"environment", "prod"}, {"run", "r"},
                           {"droppedEntries", 0}, {"writeError", nullptr}, {"workerRestarts", 0}};
    ASSERT_TRUE(m_store.exportTo(target, metadata, today).ok());

    const auto members = readZip(target);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members.at("zavro-2024-03-09-a-1.log"), "{\"n\":1}\n{\"n\":2}\n");
    EXPECT_EQ(members.at("zavro-2024-03-10-a-2.log"), "{\"n\":3}\n");
    const Json diagnostics = Json::parse(members.at("diagnostics.json"));
    std::vector<std::string> keys;
    for (const auto &[key, value] : diagnostics.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "gitRevision", "platform", "osVersion",
                                              "environment", "run", "droppedEntries", "writeError",
                                              "workerRestarts", "bytes", "files", "from", "to",
                                              "exportedAt", "includedFiles", "rotatedDuringExport",
                                              "incompleteLastLines", "maxBytes", "retentionDays"}));
    // Sizes on disk, unfinished tail included: 16 bytes in the first part and 8 + 5 in the second.
    // The exported copies hold 24.
    EXPECT_EQ(diagnostics["bytes"], 29);
    EXPECT_EQ(diagnostics["exportedAt"], "2024-03-10T12:00:00.000Z");
    EXPECT_EQ(diagnostics["includedFiles"],
              Json({"zavro-2024-03-09-a-1.log", "zavro-2024-03-10-a-2.log"}));
    EXPECT_EQ(diagnostics["incompleteLastLines"], Json({"zavro-2024-03-10-a-2.log"}));
    EXPECT_EQ(diagnostics["rotatedDuringExport"], Json::array());
    EXPECT_EQ(diagnostics["maxBytes"], 100000000);
    EXPECT_EQ(diagnostics["retentionDays"], 7);
}

TEST_F(LogFileStoreTest, RefusesAnExportIntoTheAppDataOrThroughALink)
{
    touch("zavro-2024-03-10-a-1.log", 0, "x\n");
    const auto inside = m_store.exportTo((logs() / "x.zip").string(), Json::object(), today);
    EXPECT_EQ(*inside.failure().message(), "Choose an export location outside the app data");
    EXPECT_FALSE(fs::exists(logs() / "x.zip"));

    const fs::path victim = fs::path(m_dir.path().toStdString()) / "victim";
    std::ofstream(victim) << "keep";
    const fs::path link = fs::path(m_dir.path().toStdString()) / "link.zip";
    // The export must not follow the link: the file behind it has to keep its content.
    fs::create_symlink(victim, link);
    const auto linked = m_store.exportTo(link.string(), Json::object(), today);
    EXPECT_EQ(*linked.failure().message(), "Export target must not be a symbolic link");
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

/*
 * Checks a size-capped trimmer that deletes old segment files from a cache tree. The tests write
 * files with chosen sizes and ages, run maybeEnforce and look at which files are left. Two times
 * are at work: file ages come from the modification times on disk, while the wait between runs
 * follows the fixture's own clock. Files that must not be trimmed are made older or larger than
 * the others, so a wrong choice would show.
 */
#include "data/services/media_cache/live_cache_lru.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace zavro;
using zavro::test::runTask;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

class LiveCacheLruTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    fs::path root() const { return fs::path(m_dir.path().toStdString()); }

    /// A file of `bytes` bytes whose modification time is `age` seconds in the past.
    fs::path put(const fs::path &relative, std::size_t bytes, int age)
    {
        const auto path = root() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        // Set after the write, because writing would move the modification time back to the
        // present.
        fs::last_write_time(path, fs::file_time_type::clock::now() - seconds{age});
        return path;
    }
    bool exists(const fs::path &relative) const { return fs::exists(root() / relative); }

    QTemporaryDir m_dir;
    // Stands still unless a test moves it, so the wait between runs needs no real time.
    steady_clock::time_point m_now{seconds{100}};
    // The callback reads m_now through this, so later changes reach a trimmer that is already
    // built. The fixture has to outlive that trimmer.
    LiveCacheLru::Clock clock()
    {
        return [this] { return m_now; };
    }
};

} // namespace

TEST_F(LiveCacheLruTest, TrimsOnlyUnprotectedLegacySegmentsOldestFirstAboveTheCap)
{
    put("m1/HlsH264/a.ts", 100, 30);
    put("m1/HlsH264/b.ts", 100, 20);
    put("m1/HlsH264/c.ts", 100, 10);
    put("m1/HlsH264/c.ts.tmp-1-0", 500, 90); // a transfer: never counted or deleted
    put("m2/stream_only/old.ts", 1000, 99);  // any playlist protects the folder
    put("m2/stream_only/stream.m3u8", 10, 99);
    put("m3/HlsH264/old.ts", 1000, 99); // a sibling spelling with a playlist protects it
    put("m3/hls_h264/playlist-vod.m3u8", 10, 99);
    put("m4/direct.ts", 1000, 99); // not in a format folder
    put("m5/HlsHevc/deep/x.ts", 1000, 99);

    // Only a, b and c count, 300 bytes against a cap of 200. Removing a, the oldest, leaves 200
    // and the run stops. If the protected files of 1000 bytes counted too, b and c would have to
    // go as well.
    LiveCacheLru lru(root(), 200, clock());
    runTask(lru.maybeEnforce());
    EXPECT_FALSE(exists("m1/HlsH264/a.ts"));
    EXPECT_TRUE(exists("m1/HlsH264/b.ts"));
    EXPECT_TRUE(exists("m1/HlsH264/c.ts"));
    for (const char *kept : {"m1/HlsH264/c.ts.tmp-1-0", "m2/stream_only/old.ts",
                             "m3/HlsH264/old.ts", "m4/direct.ts", "m5/HlsHevc/deep/x.ts"})
        EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(LiveCacheLruTest, RunsAtOnceThenWaitsTheIntervalAndKeepsExactlyTheCap)
{
    put("m1/HlsH264/a.ts", 100, 30);
    put("m1/HlsH264/b.ts", 100, 20);
    LiveCacheLru lru(root(), 200, clock());
    runTask(lru.maybeEnforce());
    EXPECT_TRUE(exists("m1/HlsH264/a.ts")); // at the cap is not above it

    // The total is now 201, one byte above the cap, but nothing is removed before the interval is
    // over.
    put("m1/HlsH264/c.ts", 1, 10);
    m_now += seconds{4};
    runTask(lru.maybeEnforce());
    EXPECT_TRUE(exists("m1/HlsH264/a.ts")); // within the interval: no run
    // Five seconds since the first run, so a run is due. It removes a and leaves 101 bytes.
    m_now += seconds{1};
    runTask(lru.maybeEnforce());
    EXPECT_FALSE(exists("m1/HlsH264/a.ts"));
    EXPECT_TRUE(exists("m1/HlsH264/b.ts"));
}

TEST_F(LiveCacheLruTest, NeverFollowsALinkOutOfTheTree)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const fs::path victim = fs::path(outside.path().toStdString()) / "victim.ts";
    std::ofstream(victim, std::ios::binary) << std::string(1000, 'x');
    fs::create_directories(root() / "m1" / "HlsH264");
    fs::create_symlink(victim, root() / "m1" / "HlsH264" / "link.ts");
    // A whole media folder that is a link, next to the linked file above: neither may lead to the
    // victim.
    fs::create_directory_symlink(outside.path().toStdString(), root() / "m2");
    put("m1/HlsH264/a.ts", 100, 30);
    LiveCacheLru lru(root(), 10, clock());
    runTask(lru.maybeEnforce());
    EXPECT_TRUE(fs::exists(victim));
    // Proves that the run really trimmed something, so the victim was not spared by a run that did
    // nothing.
    EXPECT_FALSE(exists("m1/HlsH264/a.ts"));
}

TEST_F(LiveCacheLruTest, TrimsOnlyEphemeralPlaybackCopiesTogetherWithTheirSidecars)
{
    // Writes beside an existing segment and creates no folders, so put has to come first. The
    // recorded length of 100 matches the size of the files below.
    const auto sidecar = [this](const std::string &segment, const char *status) {
        std::ofstream(root() / (segment + ".metadata-v1.json"))
            << R"({"schemaVersion":1,"trackId":"t","discontinuitySequence":0,"mediaSequence":1,)"
            << R"("length":100,"sha256":")" << std::string(64, 'a') << R"(","persistenceStatus":")"
            << status << R"("})";
    };
    put("v2/o/1/t/1.ts", 100, 50);
    sidecar("v2/o/1/t/1.ts", "ephemeral");
    put("v2/o/1/t/2.ts", 100, 60);
    sidecar("v2/o/1/t/2.ts", "persistent");
    put("v2/o/1/t/3.ts", 100, 70); // no sidecar: never evicted
    put("v2/o/1/t/4.ts", 100, 40);
    sidecar("v2/o/1/t/4.ts", "ephemeral");

    // Only the ephemeral files 1 and 4 count, 200 bytes against a cap of 100, so 1 goes as the
    // older one. Files 2 and 3 are older still but stay, and their bytes do not push out 4.
    LiveCacheLru lru(root(), 100, clock());
    runTask(lru.maybeEnforce());
    EXPECT_FALSE(exists("v2/o/1/t/1.ts"));
    EXPECT_FALSE(exists("v2/o/1/t/1.ts.metadata-v1.json"));
    EXPECT_TRUE(exists("v2/o/1/t/4.ts"));
    EXPECT_TRUE(exists("v2/o/1/t/4.ts.metadata-v1.json"));
    EXPECT_TRUE(exists("v2/o/1/t/2.ts"));
    EXPECT_TRUE(exists("v2/o/1/t/3.ts"));
}

/*
 * Checks what the download engine concludes about a session from the playlists and segments
 * already on disk, using fakes for the downloader, the segment status and the online state. Files
 * and segment sets go into the fakes, and the scan can finish once the session is published and
 * observeSession has been called. Its outcome is read from the progress values emitted for that
 * session, after settle has let pending work run. The later tests cover two triggers at once, a
 * download already running, and a device that is offline.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

using SessionDownloadReconcileTest = SessionDownloadEngineFixture;

namespace {

// Builds the segment names that go with a playlist of the same count: 3 gives seg0.ts, seg1.ts and
// seg2.ts, and 0 gives an empty set.
std::set<std::string> names(int count)
{
    std::set<std::string> all;
    for (int i = 0; i < count; ++i)
        all.insert("seg" + std::to_string(i) + ".ts");
    return all;
}

// The part of one video's progress that a case compares, so that whole lists can be checked with
// one EXPECT_EQ.
struct Entry
{
    std::string mediaId;
    DownloadStatus status;
    std::chrono::microseconds total;
    std::chrono::microseconds downloaded;

    bool operator==(const Entry &) const = default;
};

// Sits in the same namespace as Entry so that gtest finds it by argument-dependent lookup.
// Durations print as microseconds: 6 s total with 4 s downloaded reads 6000000/4000000.
std::ostream &operator<<(std::ostream &out, const Entry &entry)
{
    return out << entry.mediaId << " " << downloadStatusName(entry.status) << " "
               << entry.total.count() << "/" << entry.downloaded.count();
}

} // namespace

TEST_F(SessionDownloadReconcileTest, TellsWhatTheDiskHoldsForEachVideo)
{
    const auto closed = FakeSegmentDownloadService::playlist(3, true);
    const auto open = FakeSegmentDownloadService::playlist(3, false);
    // A short window an older version kept: final, but no complete recording.
    auto window = FakeSegmentDownloadService::playlist(3, true);
    // A media sequence of 5 means that five segments before the first listed one have left the
    // playlist. The tag has to precede the first segment, hence the insertion ahead of the first
    // #EXTINF.
    window.insert(window.find("#EXTINF"), "#EXT-X-MEDIA-SEQUENCE:5\n");
    struct Case
    {
        const char *name;
        /// Media id, "/", file name to the text on disk.
        std::map<std::string, std::string> files;
        std::map<std::string, std::set<std::string>> onDisk;
        std::map<std::string, std::set<std::string>> invalid;
        std::vector<Entry> entries;
        // In these cases one failed video fails the session, and the session is completed only if
        // both videos are.
        DownloadStatus status;
    };
    // Three segments of 2 s make the 6 s total. In the damaged case seg1.ts costs 2 s and leaves 4
    // s, while other.ts, which is not in the playlist, costs nothing. A video without a playlist
    // on disk is expected to be idle, with 20 s total and nothing downloaded.
    const Case cases[] = {
        {"nothing on disk", {}, {}, {}, {}, DownloadStatus::Idle},
        {"one complete, one without a playlist",
         {{"m1/playlist-vod.m3u8", closed}},
         {{"m1", names(3)}},
         {},
         {{"m1", DownloadStatus::Completed, 6s, 6s}, {"m2", DownloadStatus::Idle, 20s, 0s}},
         DownloadStatus::Paused},
        {"a bounded window is never complete",
         {{"m1/playlist-vod.m3u8", window}, {"m2/playlist-vod.m3u8", window}},
         {{"m1", names(3)}, {"m2", names(3)}},
         {},
         {{"m1", DownloadStatus::Paused, 6s, 6s}, {"m2", DownloadStatus::Paused, 6s, 6s}},
         DownloadStatus::Paused},
        {"an open playlist with all its segments is paused",
         {{"m1/playlist-vod.m3u8", open}},
         {{"m1", names(3)}},
         {},
         {{"m1", DownloadStatus::Paused, 6s, 6s}, {"m2", DownloadStatus::Idle, 20s, 0s}},
         DownloadStatus::Paused},
        {"a damaged segment fails the video and the session",
         {{"m1/playlist-vod.m3u8", closed}, {"m2/playlist-vod.m3u8", closed}},
         {{"m1", names(3)}, {"m2", names(3)}},
         {{"m1", {"seg1.ts", "other.ts"}}},
         {{"m1", DownloadStatus::Failed, 6s, 4s}, {"m2", DownloadStatus::Completed, 6s, 6s}},
         DownloadStatus::Failed},
        {"a legacy name is read and promoted",
         {{"m1/video.m3u8", closed}, {"m2/live.m3u8", closed}},
         {{"m1", names(3)}, {"m2", names(3)}},
         {},
         {{"m1", DownloadStatus::Completed, 6s, 6s}, {"m2", DownloadStatus::Completed, 6s, 6s}},
         DownloadStatus::Completed},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All rounds share one engine, so each needs its own session id; otherwise seen() would
        // mix in the progress of earlier rounds.
        const auto sessionId = "s" + std::to_string(++round);
        m_downloader.localFiles = c.files;
        m_status.downloaded = c.onDisk;
        m_status.invalid = c.invalid;
        // The loop below sets only the videos this case has on disk, so counts from the previous
        // round would otherwise remain.
        m_status.bytes.clear();
        for (const auto &[media, files] : c.onDisk)
            m_status.bytes[media] = std::int64_t(files.size()) * 376;
        publishSession(sessionId, {hlsMedia("m1"), hlsMedia("m2")});
        runTask(engine().observeSession("e1", sessionId));
        settle();
        const auto &progress = seen(sessionId).back();
        std::vector<Entry> entries;
        for (const auto &m : progress.media)
            entries.push_back({m.mediaId, m.status, m.totalDuration, m.downloadedDuration});
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(progress.status, c.status);
        EXPECT_FALSE(progress.sourceUnavailable);
        // The first three characters are the media id and its slash, which works only for
        // two-character ids such as m1. For m1/video.m3u8 the same text must now be found at
        // m1/playlist-vod.m3u8.
        for (const auto &[path, text] : c.files)
            EXPECT_EQ(m_downloader.localFiles[path.substr(0, 3) + "playlist-vod.m3u8"], text);
    }
    // Every published reconciliation with videos is stored as rows too.
    EXPECT_FALSE(m_rows.persisted.empty());
}

TEST_F(SessionDownloadReconcileTest, TwoTriggersShareOneScanAndARunningDownloadIsLeftAlone)
{
    m_downloader.localFiles["m1/playlist-vod.m3u8"] = FakeSegmentDownloadService::playlist(3, true);
    // The session is not known yet when both ask, so the first scan is still waiting for it.
    auto first = engine().observeSession("e1", "s1");
    auto second = engine().observeSession("e1", "s1");
    settle();
    publishSession("s1", {hlsMedia("m1")});
    runTask(std::move(first));
    runTask(std::move(second));
    // The second call joined the scan that was waiting, so the session was read once for both.
    EXPECT_EQ(sessionReads["s1"], 1);

    // Marked and downloading: the page opening again publishes nothing from disk.
    playlists["m1"] = FakeSegmentDownloadService::playlist(3, true);
    // No answer means the request stays open, so the download is still running when the page asks
    // again.
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual))
            .ok());
    // Remembers where the list ends, because the first scan may have emitted Reconciling
    // legitimately; only later values are checked.
    const auto emitted = seen("s1").size();
    runTask(engine().observeSession("e1", "s1"));
    settle();
    for (auto i = emitted; i < seen("s1").size(); ++i)
        EXPECT_NE(seen("s1")[i].status, DownloadStatus::Reconciling);
}

TEST_F(SessionDownloadReconcileTest, OfflineWithPartialMediaTheSourceShowsUnavailable)
{
    // The offline state has to reach the engine before the scans start, hence the settle here.
    m_online.set(FakeOnlineStateRepository::offline());
    settle();
    m_downloader.localFiles["m1/playlist-vod.m3u8"] = FakeSegmentDownloadService::playlist(3, true);
    m_downloader.localFiles["m2/playlist-vod.m3u8"] = FakeSegmentDownloadService::playlist(3, true);
    // One of m1's three segments is present and none of m2's. Only the partly downloaded session
    // is reported as cut off from its source; the other one is merely idle.
    m_status.downloaded["m1"] = names(1);
    m_status.bytes["m1"] = 376;
    publishSession("s1", {hlsMedia("m1")});
    publishSession("s2", {hlsMedia("m2")});
    runTask(engine().observeSession("e1", "s1"));
    runTask(engine().observeSession("e1", "s2"));
    settle();
    EXPECT_TRUE(seen("s1").back().sourceUnavailable);
    EXPECT_EQ(seen("s1").back().status, DownloadStatus::Paused);
    EXPECT_FALSE(seen("s2").back().sourceUnavailable);
    EXPECT_EQ(seen("s2").back().status, DownloadStatus::Idle);
}

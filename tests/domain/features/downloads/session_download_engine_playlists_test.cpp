/*
 * Checks how the engine finds, reads and refreshes the playlists that tell it which segments a
 * video has. Two tests call its static helpers directly; the others start a session through the
 * public call and look at the requests, the files on disk and the progress that was published. The
 * fake downloader serves playlists by media id or through a callback, and the segments are two
 * seconds long, so a total duration reveals which playlist was used.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

using SessionDownloadEnginePlaylistTest = SessionDownloadEngineFixture;

namespace {

// Adds a cloud source behind the source that hlsMedia already lists, so the box stays the first
// choice and the cloud is the fallback.
Media boxAndCloud(const std::string &id)
{
    auto media = hlsMedia(id);
    media.format->remoteUrls.push_back(
        {"https://cloud/v/" + id + "/stream.m3u8", MediaSource::Server});
    return media;
}

} // namespace

// The rows fit one second per 240 segments, rounded down and never under one second: 239 gives 1
// s, 480 gives 2 s, 1000 gives 4 s. From the fifth unchanged refresh the wait is at least 15 s,
// while a longer wait due to the length is kept: 7200 segments give 30 s.
TEST(SessionDownloadEnginePlaylists, TheLiveRefreshWaitFollowsTheLengthAndTheQuietRefreshes)
{
    struct Case
    {
        std::size_t segments;
        int unchanged;
        std::chrono::milliseconds delay;
    };
    const Case cases[] = {
        {0, 0, 1s},    {100, 0, 1s}, {239, 0, 1s},  {240, 0, 1s},   {480, 0, 2s},
        {1000, 0, 4s}, {100, 4, 1s}, {100, 5, 15s}, {7200, 9, 30s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.segments) + " segments, " + std::to_string(c.unchanged) +
                     " unchanged");
        EXPECT_EQ(SessionDownloadEngine::liveRefreshDelay(c.segments, c.unchanged), c.delay);
    }
}

// Index and master playlists keep their names, with the query cut off. A live or vod name, a URL
// without a file name, and a name that merely contains ".m3u8" fall back to stream.m3u8.
TEST(SessionDownloadEnginePlaylists, ASourceIsAskedForItsOwnPlaylistNameOrForStream)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://box/hls/m1/live.m3u8", "stream.m3u8"},
        {"http://box/hls/m1/vod.m3u8", "stream.m3u8"},
        {"http://box/hls/m1/", "stream.m3u8"},
        {"http://box", "stream.m3u8"},
        {"http://box/hls/m1/index.m3u8?token=1", "index.m3u8"},
        {"https://cloud/v/m1/master.m3u8", "master.m3u8"},
        {"https://cloud/v/m1/playlist.m3u8.bak", "stream.m3u8"},
    };
    for (const auto &[url, name] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(SessionDownloadEngine::remotePlaylistFilenameFor({url, MediaSource::Recorder}),
                  name);
    }
}

// A playlist with an end tag is taken from disk without a request. An open one is compared with
// the source's, and the longer wins: 4 on disk against 6 remote gives 12 s, 4 against 2 stays at 8
// s. Offline, the open copy must do.
TEST_F(SessionDownloadEnginePlaylistTest, ThePlaylistOnDiskIsUsedWhenItIsFinalOrNoSourceAnswers)
{
    // Has an end tag, yet begins at sequence 1850, so it lacks the start of the recording and must
    // not count as complete. substr(8) cuts the first header line, which would otherwise appear
    // twice.
    const auto legacyWindow = "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:1850\n" +
                              FakeSegmentDownloadService::playlist(20, true).substr(8);
    struct Case
    {
        const char *name;
        std::map<std::string, std::string> disk;
        bool online;
        std::string remote;
        int requests;
        std::chrono::seconds total;
    };
    const Case cases[] = {
        {"final canonical copy",
         {{"m1/playlist-vod.m3u8", FakeSegmentDownloadService::playlist(4, true)}},
         true,
         FakeSegmentDownloadService::playlist(9, true),
         0,
         8s},
        {"open copy while offline",
         {{"m1/playlist-vod.m3u8", FakeSegmentDownloadService::playlist(4, false)}},
         false,
         FakeSegmentDownloadService::playlist(9, true),
         0,
         8s},
        {"open copy, the source has more",
         {{"m1/playlist-vod.m3u8", FakeSegmentDownloadService::playlist(4, false)}},
         true,
         FakeSegmentDownloadService::playlist(6, false),
         1,
         12s},
        {"open copy longer than the source's open one",
         {{"m1/playlist-vod.m3u8", FakeSegmentDownloadService::playlist(4, false)}},
         true,
         FakeSegmentDownloadService::playlist(2, false),
         1,
         8s},
        {"a bounded legacy window is fetched again",
         {{"m1/playlist-vod.m3u8", legacyWindow}},
         true,
         FakeSegmentDownloadService::playlist(30, true),
         1,
         60s},
        {"only a legacy name",
         {{"m1/video.m3u8", FakeSegmentDownloadService::playlist(3, true)}},
         true,
         FakeSegmentDownloadService::playlist(9, true),
         0,
         6s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_online.set(
            c.online ? FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box-1", boxOrigin})
                     : FakeOnlineStateRepository::offline());
        // The engine must have seen the new online state before the download starts, or the case
        // would run with the previous one.
        settle();
        m_downloader.localFiles = c.disk;
        // The cases share one engine and one fake, so recorded requests and published progress are
        // cleared to count this case alone.
        m_downloader.playlistCalls.clear();
        playlists["m1"] = c.remote;
        m_seen.clear();
        ASSERT_TRUE(
            runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual))
                .ok());
        EXPECT_EQ(int(m_downloader.playlistCalls.size()), c.requests);
        ASSERT_FALSE(seen("s1").empty());
        ASSERT_EQ(seen("s1").back().media.size(), 1u);
        EXPECT_EQ(seen("s1").back().media[0].totalDuration, c.total);
        // Whatever the playlist came from, a copy under the canonical name must exist afterwards;
        // in the last case only the legacy name was there before.
        EXPECT_TRUE(m_downloader.localFiles.count("m1/playlist-vod.m3u8"));
        // Frees session "s1", which the next case starts again with the same media.
        ASSERT_TRUE(runTask(engine().cancelSessionDownload("s1")).ok());
    }
}

// The first request is at 0 s and five unchanged refreshes follow at 1 to 5 s, so the next wait is
// 15 s and ends at 20 s. The growth found there brings the wait back to one second, and the end
// tag read at 21 s stops the polling.
TEST_F(SessionDownloadEnginePlaylistTest, AGrowingPlaylistIsRefreshedUntilItsEndTag)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(3, false);
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual))
            .ok());
    settle();
    // Five refreshes without change slow the polling to 15 s.
    advance(5s);
    // The clock now stands at 19 s, one second before the slowed refresh, so the longer playlist
    // is in place when that refresh asks.
    advance(14s);
    playlists["m1"] = FakeSegmentDownloadService::playlist(5, false);
    advance(1s);
    playlists["m1"] = FakeSegmentDownloadService::playlist(6, true);
    advance(1s);
    // A minute without any request shows that a final playlist is not polled again.
    advance(60s);
    EXPECT_EQ(playlistTimes(),
              (std::vector<std::chrono::milliseconds>{0s, 1s, 2s, 3s, 4s, 5s, 20s, 21s}));
    std::vector<std::string> fetched;
    for (const auto &call : m_downloader.calls)
        fetched.push_back(call.segment);
    // Eight playlist answers repeat the early segments, but each segment is requested once and in
    // playlist order.
    EXPECT_EQ(fetched, (std::vector<std::string>{"seg0.ts", "seg1.ts", "seg2.ts", "seg3.ts",
                                                 "seg4.ts", "seg5.ts"}));
    EXPECT_EQ(seen("s1").back().status, DownloadStatus::Completed);
    EXPECT_TRUE(seen("s1").back().manifestIsFinal());
}

// Two engines work on the same media, whose format is written in two ways. If the lock used the
// raw spelling, both would fetch and write the same playlist file at once.
TEST_F(SessionDownloadEnginePlaylistTest, OnePlaylistFolderHasOneLockWhateverTheFormatSpelling)
{
    // Playlist requests stay open until answered, so the first engine still holds the lock when
    // the second one arrives.
    m_downloader.playlistAnswer = [](const auto &) { return std::nullopt; };
    auto second = makeEngine();
    auto first =
        engine().startSessionDownload("s1", {hlsMedia("m1", "HlsH264")}, DownloadOrigin::Manual);
    settle();
    auto other =
        second->startSessionDownload("s2", {hlsMedia("m1", "hls_h264")}, DownloadOrigin::Manual);
    settle();
    // The second engine has started but sent nothing: it waits for the lock.
    ASSERT_EQ(m_downloader.playlistCalls.size(), 1u);
    m_downloader.playlistCalls[0].outcome->complete(FakeSegmentDownloadService::playlist(2, false));
    settle();
    // The second holder reads the first one's canonical copy, an open playlist, and asks again.
    ASSERT_EQ(m_downloader.playlistCalls.size(), 2u);
    m_downloader.playlistCalls[1].outcome->complete(FakeSegmentDownloadService::playlist(2, false));
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(other)).ok());
    // Both playlists are still open and would go on being refreshed, so the second engine is
    // stopped before this local goes away.
    second->dispose();
}

// The box supplies the playlist but refuses the segments, so each one falls back to the cloud.
// There the plain name is not enough: the request must use the full URL, signature included, from
// the cloud's own playlist.
TEST_F(SessionDownloadEnginePlaylistTest, TheCloudIsAskedForSegmentsByTheSignedUrlsOfItsPlaylist)
{
    m_downloader.playlistAnswer = [](const FakeSegmentDownloadService::PlaylistCall &call) {
        if (call.baseUrl == "http://box/hls/m1/")
            return std::optional<Result<std::string>>(
                FakeSegmentDownloadService::playlist(3, true));
        std::string signedList = "#EXTM3U\n";
        for (int i = 0; i < 3; ++i)
            signedList += "#EXTINF:2.0,\nhttps://cloud/obj/seg" + std::to_string(i) +
                          ".ts?sig=" + std::to_string(i) + "\n";
        return std::optional<Result<std::string>>(signedList + "#EXT-X-ENDLIST\n");
    };
    m_downloader.answer = [](const FakeSegmentDownloadService::Call &call) {
        if (call.baseUrl == "http://box/hls/m1/")
            return std::optional<Result<std::int64_t>>(
                Failure::sourceUnavailable(std::nullopt, "connection refused"));
        return std::optional<Result<std::int64_t>>(500);
    };
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {boxAndCloud("m1")}, DownloadOrigin::Manual))
            .ok());
    settle();
    std::vector<std::string> cloudAsks;
    for (const auto &call : m_downloader.calls)
        if (call.baseUrl != "http://box/hls/m1/")
            cloudAsks.push_back(call.segment);
    EXPECT_EQ(cloudAsks, (std::vector<std::string>{"https://cloud/obj/seg0.ts?sig=0",
                                                   "https://cloud/obj/seg1.ts?sig=1",
                                                   "https://cloud/obj/seg2.ts?sig=2"}));
    int cloudPlaylistFetches = 0;
    for (const auto &call : m_downloader.playlistCalls)
        cloudPlaylistFetches += call.baseUrl == "https://cloud/v/m1/";
    // Three segments needed signed URLs, yet the cloud's playlist was fetched once and its URLs
    // were reused.
    EXPECT_EQ(cloudPlaylistFetches, 1);
    EXPECT_EQ(seen("s1").back().status, DownloadStatus::Completed);
}

// A source counts only if its address belongs to the connected box or cloud. Here one has a
// foreign host and the other a foreign scheme, so the start fails before anything is requested.
TEST_F(SessionDownloadEnginePlaylistTest, ACloudSourceOffItsOriginsCountsAsUnreachable)
{
    auto media = hlsMedia("m1");
    media.format->remoteUrls = {{"https://elsewhere.example/v/m1/stream.m3u8", MediaSource::Server},
                                {"ftp://box/hls/m1/stream.m3u8", MediaSource::Recorder}};
    // The fake could answer this playlist, so the failure comes from the choice of sources and not
    // from an empty reply.
    playlists["m1"] = FakeSegmentDownloadService::playlist(2, true);
    const auto started =
        runTask(engine().startSessionDownload("s1", {media}, DownloadOrigin::Manual));
    EXPECT_EQ(started.failure().kind(), FailureKind::NoDownloadSource);
    EXPECT_TRUE(m_downloader.playlistCalls.empty());
}

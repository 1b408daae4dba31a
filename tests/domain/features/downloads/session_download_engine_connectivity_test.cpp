#include "domain/features/downloads/session_download_engine.h"

#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

using SessionDownloadEngineConnectivityTest = SessionDownloadEngineFixture;

namespace {

BoxRecording connectivityRecording(const std::string &uuid, const std::string &sessionId,
                                   const std::string &url, const std::string &urlVod)
{
    BoxRecording r;
    r.uuid = uuid;
    r.sessionId = sessionId;
    r.url = url;
    r.urlVod = urlVod;
    r.type = url.empty() ? BoxRecordingType::Finished : BoxRecordingType::Live;
    r.videoFormat = "h264";
    r.cameraName = "Cam " + uuid;
    return r;
}

std::vector<std::string> sourcesOf(const Media &media)
{
    std::vector<std::string> urls;
    for (const auto &remote : media.format->remoteUrls)
        urls.push_back(std::string(mediaSourceName(remote.source)) + " " + remote.url);
    return urls;
}

} // namespace

TEST(SessionMediaEnrichment, BoxRecordingsOfTheSessionJoinOrReplaceItsVideos)
{
    auto cloudVideo = hlsMedia("r1");
    cloudVideo.format->remoteUrls = {{"https://cloud/v/r1/stream.m3u8", MediaSource::Server}};
    auto noFormat = hlsMedia("r3");
    noFormat.format.reset();
    const std::vector<Media> session = {hlsMedia("m0"), cloudVideo, noFormat};

    const auto unchanged = enrichSessionMediaWithBoxRecordings(
        session, "s1",
        {connectivityRecording("x", "other", "http://box/x/live.m3u8", ""),
         connectivityRecording("y", "s1", "", "")});
    EXPECT_EQ(unchanged, session);

    const auto merged = enrichSessionMediaWithBoxRecordings(
        session, "s1",
        {connectivityRecording("r1", "s1", "http://box/r1/live.m3u8", "http://box/r1/vod.m3u8"),
         connectivityRecording("../r2", "s1", "http://box/r2/live.m3u8", ""),
         connectivityRecording("r3", "s1", "", "http://box/r3/vod.m3u8")});
    std::vector<std::string> ids;
    for (const auto &m : merged)
        ids.push_back(m.uuid);
    EXPECT_EQ(ids, (std::vector<std::string>{"m0", "r1", "r3"}));
    EXPECT_EQ(sourcesOf(merged[1]),
              (std::vector<std::string>{"recorder http://box/r1/live.m3u8",
                                        "server https://cloud/v/r1/stream.m3u8"}));
    EXPECT_TRUE(merged[1].isLive);
    EXPECT_EQ(merged[1].format->url, "http://box/r1/vod.m3u8");
    EXPECT_EQ(sourcesOf(merged[2]), (std::vector<std::string>{"recorder http://box/r3/vod.m3u8"}));
    EXPECT_FALSE(merged[2].format->liveUrl);
    EXPECT_TRUE(merged[2].isStatic);
}

TEST(SessionMediaEnrichment, ABoxRecordingIsDownloadedAsHlsWhateverTheBoxCallsItsCodec)
{
    const std::pair<const char *, const char *> cases[] = {
        {"h264", "HlsH264"}, {"H.264", "HlsH264"}, {"HlsH264", "HlsH264"},
        {"hevc", "HlsHevc"}, {"H265", "HlsHevc"},  {"", "HlsHevc"}};
    for (const auto &[codec, type] : cases) {
        SCOPED_TRACE(codec);
        auto box = connectivityRecording("r1", "s1", "", "http://box/r1/vod.m3u8");
        box.videoFormat = codec;
        const auto merged = enrichSessionMediaWithBoxRecordings({}, "s1", {box});
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(merged[0].format->type, type);
        EXPECT_TRUE(SessionDownloadEngine::isHlsMedia(merged[0]));
    }
}

TEST_F(SessionDownloadEngineConnectivityTest,
       ASourceComingBackQueuesFailedSegmentsButNotAMissingEnd)
{
    engine();
    settle();
    ActiveDownloadState state;
    state.sessionId = "s1";
    state.formatByMedia["a"] = "HlsH264";
    state.remoteUrlsByMedia["a"] = {{"http://box/hls/a/index.m3u8", MediaSource::Recorder}};
    state.manifestFinalByMedia["a"] = true;
    for (int i = 0; i < 5; ++i)
        state.segmentsByMedia["a"].push_back({"seg" + std::to_string(i) + ".ts", i, 2000ms, {}});
    state.deliveredByMedia["a"] = {"seg0.ts", "seg2.ts"};
    const auto fail = [&](int i, const Failure &failure) {
        const auto segment = state.segmentsByMedia["a"][std::size_t(i)];
        state.failedByMedia["a"][segment.filename] = segment;
        state.failuresByMedia["a"].insert_or_assign(segment.filename, failure);
        state.attempts["a/" + segment.filename] = 3;
    };
    fail(1, Failure::network("reset"));
    fail(3, Failure::notFound("gone"));
    fail(4, Failure::notFound("gone"));
    state.authorization = BatchAuthorization::Denied;
    auto &added = SessionDownloadEngineProbe::add(engine(), std::move(state));

    m_online.set(FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box-1", boxOrigin}));
    settle();
    std::vector<std::string> fetched;
    for (const auto &call : m_downloader.calls)
        fetched.push_back(call.segment);
    EXPECT_EQ(fetched, std::vector<std::string>{"seg1.ts"});
    EXPECT_EQ(added.authorization, BatchAuthorization::Granted);
    EXPECT_EQ(added.failedByMedia["a"].size(), 2u);
    EXPECT_FALSE(added.attempts.count("a/seg1.ts"));
    EXPECT_EQ(seen("s1").back().status, DownloadStatus::Completed);
}

TEST_F(SessionDownloadEngineConnectivityTest,
       MarkedSessionsAreLookedAtAgainWhileAnySourceIsReachable)
{
    m_status.decisions["s1"] = true;
    publishSession("s1", {hlsMedia("m1")});
    runTask(engine().observeSession("e1", "s1"));
    settle();
    struct Case
    {
        const char *name;
        OnlineState online;
        bool rescans;
    };
    auto wifiCloudDown = FakeOnlineStateRepository::online();
    wifiCloudDown.serverReachable = false;
    const Case cases[] = {
        {"everything offline", FakeOnlineStateRepository::offline(), false},
        {"wifi up, the cloud silent", wifiCloudDown, true},
        {"the same state again", wifiCloudDown, true},
        {"the box back", FakeOnlineStateRepository::online(ConnectedRecorderInfo{"b", boxOrigin}),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = sessionReads["s1"];
        m_online.set(c.online);
        settle();
        EXPECT_EQ(sessionReads["s1"] > before, c.rescans);
    }
}

TEST_F(SessionDownloadEngineConnectivityTest, ARecordingAppearingOnTheBoxJoinsTheRunningDownload)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(2, false);
    playlists["r2"] = FakeSegmentDownloadService::playlist(3, false);
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    m_status.decisions["s1"] = true;
    publishSession("s1", {hlsMedia("m1")});
    runTask(engine().observeSession("e1", "s1"));
    settle();
    ASSERT_EQ(m_downloader.playlistCalls.size(), 1u);

    m_box.publish(std::vector<BoxRecording>{
        connectivityRecording("r2", "s1", "http://box/hls/r2/live.m3u8", "")});
    settle();
    // The same set again changes nothing.
    m_box.publish(std::vector<BoxRecording>{
        connectivityRecording("r2", "s1", "http://box/hls/r2/live.m3u8", "")});
    settle();
    std::vector<std::string> resolved;
    for (const auto &call : m_downloader.playlistCalls)
        resolved.push_back(call.mediaId);
    EXPECT_EQ(resolved, (std::vector<std::string>{"m1", "r2"}));
    std::vector<std::string> media;
    for (const auto &m : seen("s1").back().media)
        media.push_back(m.mediaId);
    EXPECT_EQ(media, (std::vector<std::string>{"m1", "r2"}));
    EXPECT_EQ(seen("s1").back().totalDuration(), 10s);
}

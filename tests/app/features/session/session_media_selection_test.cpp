#include "app/features/session/session_media_selection.h"

#include "tests/fakes/fake_media_server.h"

#include <gtest/gtest.h>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

Media selectionMedia(const std::string &uuid, bool live = false,
                     std::optional<std::string> camera = {})
{
    Media m;
    m.uuid = uuid;
    m.isLive = live;
    m.cameraId = std::move(camera);
    m.startTime = Clock::time_point{} + 10h;
    m.format = MediaFormat{"HlsHevc", "http://127.0.0.1:7000/" + uuid, {}, std::nullopt, {}};
    return m;
}

TEST(ArchiveSourceOf, TurnsALivePlaylistIntoItsArchiveAndLeavesOthers)
{
    struct Case
    {
        const char *uri;
        const char *expected;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/hls/cam1/live.m3u8", "http://127.0.0.1:8080/hls/cam1/stream.m3u8"},
        {"http://127.0.0.1:8080/hls/cam1/vod.m3u8", "http://127.0.0.1:8080/hls/cam1/vod.m3u8"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(archiveSourceOf(c.uri), c.expected);
    }
}

TEST(SelectLiveEdgeMedia, KeepsTheCameraWhenItsLiveStreamIsReplaced)
{
    const auto previous = selectionMedia("m-old", true, " 2 ");
    const std::vector<Media> list{selectionMedia("m-a", true, "1"),
                                  selectionMedia("m-z", true, "2"),
                                  selectionMedia("m-recorded", false, "2")};
    EXPECT_EQ(selectLiveEdgeMedia(list, previous)->uuid, "m-z");
    EXPECT_EQ(selectLiveEdgeMedia(list, std::nullopt)->uuid, "m-a");
    EXPECT_FALSE(selectLiveEdgeMedia({selectionMedia("m-recorded")}, std::nullopt));
}

TEST(SelectBoxLiveMedia, ChoosesTheCodecByItsNameAndSkipsOtherSessions)
{
    FakeMediaServer server;
    const auto now = Clock::time_point{} + 11h;
    BoxRecording h264;
    h264.uuid = "rec-1";
    h264.sessionId = "session_1";
    h264.videoFormat = "H264";
    h264.urlVod = "http://127.0.0.1:8080/rec-1/vod.m3u8";
    h264.startTime = now - 1h;
    auto hevc = h264;
    hevc.uuid = "rec-2";
    hevc.videoFormat = "hevc";
    auto other = h264;
    other.uuid = "rec-3";
    other.sessionId = "session_2";
    server.snapshots = {"rec-1", "rec-2", "rec-3"};
    OnlineState offline;
    const auto box = selectBoxLiveMedia({h264, hevc, other}, server, offline, "session_1", now);
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[0].format->type, "HlsH264");
    EXPECT_EQ(box[1].format->type, "HlsHevc");
    EXPECT_EQ(box[0].recordingId, "rec-1");
    EXPECT_TRUE(box[0].isStatic);
}

TEST(MergeBoxMediaIntoSession, AFinishedSessionVideoOnlyGainsLengthAndRecordingId)
{
    auto finished = selectionMedia("m1");
    finished.duration = 10min;
    auto fromBox = selectionMedia("m1");
    fromBox.duration = 12min;
    fromBox.recordingId = "rec-1";
    fromBox.name = "Box name";
    const auto extra = selectionMedia("m9");
    const auto merged = mergeBoxMediaIntoSession({finished}, {fromBox, extra});
    ASSERT_EQ(merged.size(), 2u);
    auto expected = finished;
    expected.duration = 12min;
    expected.recordingId = "rec-1";
    EXPECT_EQ(merged[0], expected);
    EXPECT_EQ(merged[1].uuid, "m9");

    auto recording = selectionMedia("m2");
    recording.isRecording = true;
    recording.name = "Session name";
    recording.format->remoteUrls = {{"http://cloud/m2.m3u8", MediaSource::Server}};
    auto boxRecording = selectionMedia("m2", true);
    boxRecording.format->remoteUrls = {{"http://box/m2.m3u8", MediaSource::Recorder}};
    const auto live = mergeBoxMediaIntoSession({recording}, {boxRecording});
    ASSERT_EQ(live.size(), 1u);
    EXPECT_TRUE(live[0].isLive) << "a running recording plays the box's way";
    EXPECT_EQ(live[0].name, "Session name");
    EXPECT_EQ(live[0].format->remoteUrls,
              (std::vector<RemoteUrl>{{"http://cloud/m2.m3u8", MediaSource::Server},
                                      {"http://box/m2.m3u8", MediaSource::Recorder}}));
}

TEST(SelectInitialMedia, PrefersTheLiveEdgeThenTheVideoCoveringTheStartThenTheLongest)
{
    Session session;
    session.startTime = Clock::time_point{} + 10h;
    auto covering = selectionMedia("m-b");
    covering.duration = 5min;
    auto longer = selectionMedia("m-a");
    longer.startTime = session.startTime + 1h;
    longer.duration = 50min;
    session.media = {longer, covering, selectionMedia("m-live", true)};
    EXPECT_EQ(selectInitialMedia(session, true)->uuid, "m-live");
    EXPECT_EQ(selectInitialMedia(session, false)->uuid, "m-b");
    session.media = {longer, selectionMedia("m-c")};
    EXPECT_EQ(selectInitialMedia(session, false)->uuid, "m-a");
    session.media.clear();
    EXPECT_FALSE(selectInitialMedia(session, false));
}

} // namespace
} // namespace zavro

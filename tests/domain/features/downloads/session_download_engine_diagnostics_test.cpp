#include "domain/features/downloads/session_download_engine.h"

#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

using SessionDownloadDiagnosticsTest = SessionDownloadEngineFixture;

std::string golden(const std::string &name)
{
    std::ifstream in(std::string{ZAVRO_FIXTURES_DIR} + "/domain/" + name);
    std::stringstream text;
    text << in.rdbuf();
    auto content = text.str();
    while (!content.empty() && content.back() == '\n')
        content.pop_back();
    return content;
}

/// A fixture session: a partly downloaded box video with a header and a signed cloud source,
/// a video the progress knows by its recording id, one with no local playlist, and a clip that is
/// no HLS video.
std::vector<Media> fixtureMedia()
{
    auto partly = hlsMedia("m1");
    partly.startTime = std::chrono::system_clock::time_point(1'765'880'000'000ms);
    partly.format->httpHeaders = SegmentRequestHeaders{{"Authorization", "Bearer secret-token"}};
    partly.format->remoteUrls.push_back(
        {"https://cloud/v/m1/stream.m3u8?X-Amz-Signature=grant", MediaSource::Server});
    partly.format->remoteUrls.push_back({"http://box/hls/m1/other.m3u8", MediaSource::Recorder});
    auto byRecording = hlsMedia("m2");
    byRecording.recordingId = "rec-2";
    byRecording.isRecording = true;
    byRecording.isLive = true;
    byRecording.duration.reset();
    auto missing = hlsMedia("m3");
    auto clip = hlsMedia("clip");
    clip.format->type = "mp4";
    return {partly, byRecording, missing, clip};
}

} // namespace

TEST_F(SessionDownloadDiagnosticsTest, TheDocumentOfAFixtureSessionEqualsItsGoldenFile)
{
    m_downloader.localFiles["m1/playlist-vod.m3u8"] =
        FakeSegmentDownloadService::playlist(3, true) + "#EXT-X-KEY:URI=\"https://keys/secret\"\n";
    m_downloader.localFiles["m2/video.m3u8"] = FakeSegmentDownloadService::playlist(2, false);
    m_status.downloaded["m1"] = {"seg0.ts", "seg2.ts"};
    m_status.bytes["m1"] = 752;
    m_status.decisions["s1"] = true;
    // The reconciliation knows the second video under its recording id.
    SessionDownloadProgress known;
    known.sessionId = "s1";
    known.status = DownloadStatus::Paused;
    MediaDownloadProgress first;
    first.mediaId = "m1";
    first.formatType = "HlsH264";
    first.status = DownloadStatus::Paused;
    first.bytesDownloaded = 752;
    first.manifestIsFinal = true;
    // The document speaks whole milliseconds: the microseconds beyond are cut, not rounded.
    first.downloadedRanges = {{0us, 2'000'999us}, {4'000'500us, 6000ms}};
    MediaDownloadProgress second;
    second.mediaId = "rec-2";
    second.formatType = "HlsH264";
    second.status = DownloadStatus::Idle;
    second.invalidSegmentCount = 1;
    known.media = {first, second};

    const auto wall = std::chrono::system_clock::time_point(1'765'886'400'000ms);
    auto engine = std::make_unique<SessionDownloadEngine>(
        SessionDownloadEngine::Dependencies{.downloader = m_downloader,
                                            .timers = m_timers,
                                            .statusService = &m_status,
                                            .onlineState = &m_online,
                                            .wallClock = [wall] { return wall; }});
    settle();
    SessionDownloadEngineProbe::publish(*engine, known);
    const auto files = m_downloader.localFiles;
    const auto text = runTask(engine->exportSessionDiagnostics(fixtureMedia(), "s1"));
    ASSERT_TRUE(text.ok()) << text.failure().toString();
    EXPECT_EQ(*text, golden("offline_playback_diagnostics.json"));
    for (const auto *secret : {"secret", "grant", "https://", "http://", "Bearer"})
        EXPECT_EQ(text->find(secret), std::string::npos) << secret;
    // Nothing is written: the legacy playlist is not promoted.
    EXPECT_EQ(m_downloader.localFiles, files);
    engine->dispose();
}

TEST_F(SessionDownloadDiagnosticsTest, ANeverWatchedSessionHasNoStatusAndGetsNoStream)
{
    const auto text = runTask(engine().exportSessionDiagnostics({hlsMedia("m1")}, "s9"));
    ASSERT_TRUE(text.ok());
    const auto document = nlohmann::ordered_json::parse(*text);
    EXPECT_TRUE(document["downloadStatus"].is_null());
    EXPECT_EQ(document["downloadDesired"], false);
    EXPECT_TRUE(document["media"][0]["downloadStatus"].is_null());
    EXPECT_TRUE(document["media"][0]["playlist"].is_null());
    // A listener arriving now finds the stream new: reconciling, not a value the export left.
    EXPECT_EQ(statuses("s9"), (std::vector<DownloadStatus>{DownloadStatus::Reconciling}));
}

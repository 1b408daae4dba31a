/*
 * Checks how a session's download is started, refused, retried, restarted, steered and ended. The
 * tests script playlists and sessions in the fixture, act through the engine's operations, and
 * read order, time and cancellation from the calls the fake downloader recorded. Where a download
 * has to stay running, the answer function returns no result and the transfers remain open. Time
 * is virtual, so minutes of waiting pass at once and the expected times are exact.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

using SessionDownloadEngineLifecycleTest = SessionDownloadEngineFixture;

TEST_F(SessionDownloadEngineLifecycleTest, AStartKeepsOnlyHlsVideosAndFailsWithoutAny)
{
    struct Case
    {
        const char *name;
        std::vector<Media> media;
        // Empty means that the start must succeed.
        std::optional<FailureKind> failure;
        // The ids whose playlists must be asked for, in order. An empty list shows that a refused
        // start asks for nothing.
        std::vector<std::string> resolved;
    };
    Media noFormat = hlsMedia("m-none");
    noFormat.format.reset();
    // An unusable video is dropped and does not fail the start while another remains: of "../m1",
    // "v2" and "m2" only m2 goes on. With "a/b" alone nothing is left and the start fails.
    const Case cases[] = {
        {"only other formats", {hlsMedia("m1", "Mp4"), noFormat}, FailureKind::NotFound, {}},
        {"case and underscores do not matter",
         {hlsMedia("m1", "hls_HEVC"), hlsMedia("m2", "HLSH264"), hlsMedia("m3", "Mp4")},
         std::nullopt,
         {"m1", "m2"}},
        {"an id that cannot name a folder is left out",
         {hlsMedia("../m1"), hlsMedia("v2"), hlsMedia("m2")},
         std::nullopt,
         {"m2"}},
        {"nothing left but unusable ids", {hlsMedia("a/b")}, FailureKind::NotFound, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one engine and its fakes, so what the case before left behind is cleared
        // first.
        m_downloader.playlistCalls.clear();
        m_downloader.localFiles.clear();
        playlists.clear();
        // Videos that must be left out get a playlist too, so an id absent from the calls was
        // filtered and did not merely lack its playlist.
        for (const auto &m : c.media)
            playlists[m.uuid] = FakeSegmentDownloadService::playlist(2, true);
        const auto started =
            runTask(engine().startSessionDownload("s1", c.media, DownloadOrigin::Manual));
        EXPECT_EQ(started.ok() ? std::nullopt : std::optional(started.failure().kind()), c.failure);
        std::vector<std::string> asked;
        for (const auto &call : m_downloader.playlistCalls)
            asked.push_back(call.mediaId);
        EXPECT_EQ(asked, c.resolved);
        // Clears the way for the next case, which uses the same session id. Cancelling has to
        // succeed after a refused start as well.
        ASSERT_TRUE(runTask(engine().cancelSessionDownload("s1")).ok());
    }
}

TEST_F(SessionDownloadEngineLifecycleTest, AStopDuringTheMarkingLeavesTheSessionUnmarkedAndIdle)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(3, true);
    // Holds the start at its marking step, which opens the gap for the stop.
    m_status.holdMarks = true;
    // The task is kept and not run to its end, so the test can act while it waits.
    auto starting = engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Auto);
    settle();
    // Must come before the marks are released; otherwise the start would go on to the playlist
    // before the stop arrives.
    ASSERT_TRUE(runTask(engine().cancelSessionDownload("s1")).ok());
    m_status.releaseMarks();
    const auto started = runTask(std::move(starting));
    // A start overtaken by a stop is no error: it reports success although nothing was asked for.
    EXPECT_TRUE(started.ok());
    EXPECT_FALSE(runTask(engine().isSessionMarkedForDownload("s1")).value());
    EXPECT_TRUE(m_downloader.playlistCalls.empty());
    EXPECT_TRUE(m_downloader.calls.empty());
}

TEST_F(SessionDownloadEngineLifecycleTest, ARestartStopsTheRunningDownloadAndMarksAgain)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(3, true);
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Auto)).ok());
    settle();
    // The playlist has three segments, and all of them are in flight at once.
    ASSERT_EQ(m_downloader.calls.size(), 3u);
    // Keeps the token of the first run, to tell its end from the transfers of the second.
    const auto first = m_downloader.calls[0].cancellation;
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual))
            .ok());
    EXPECT_EQ(first->reason(), "download stopped");
    // The old mark is taken back before the new one is set, and the origin changes from Auto to
    // Manual.
    EXPECT_EQ(m_status.unmarkCalls, std::vector<std::string>{"s1"});
    EXPECT_EQ(m_status.origins.at("s1"), DownloadOrigin::Manual);
}

TEST_F(SessionDownloadEngineLifecycleTest,
       AutoStartRetriesAfterThreeFiveTenThirtySixtySecondsThenStops)
{
    m_status.decisions["s1"] = true;
    // No playlist is scripted for m1, so each start fails and the next delay begins.
    publishSession("s1", {hlsMedia("m1")});
    // Called to subscribe before the session is observed, so that the first start is recorded as
    // well.
    const auto progress = statuses("s1");
    runTask(engine().observeSession("e1", "s1"));
    settle();
    ASSERT_EQ(m_downloader.playlistCalls.size(), 1u);
    for (int i = 0; i < 20; ++i)
        advance(10s);
    // Each delay counts from the attempt before: 0 + 3 = 3, + 5 = 8, + 10 = 18, + 30 = 48, + 60 =
    // 108. The clock ran on to 200 s, so the list also shows that nothing followed in the 92 s
    // after the last attempt.
    EXPECT_EQ(playlistTimes(),
              (std::vector<std::chrono::milliseconds>{0s, 3s, 8s, 18s, 48s, 108s}));
    for (const auto &[session, origin] : m_status.markCalls)
        EXPECT_EQ(origin, DownloadOrigin::Manual);
    // The failed start shows the session idle with its source available.
    ASSERT_FALSE(seen("s1").empty());
    EXPECT_EQ(seen("s1").back().status, DownloadStatus::Idle);
    EXPECT_FALSE(seen("s1").back().sourceUnavailable);

    // Opening the page again starts the schedule afresh.
    runTask(engine().observeSession("e1", "s1"));
    settle();
    // Read after settling, so the immediate attempt of the reopened page is already counted and
    // the one more below is the 3 s retry.
    const auto before = m_downloader.playlistCalls.size();
    advance(3s);
    EXPECT_EQ(m_downloader.playlistCalls.size(), before + 1);
}

TEST_F(SessionDownloadEngineLifecycleTest, ARetryForASessionNobodyObservesDoesNothing)
{
    const auto started =
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual));
    EXPECT_EQ(started.failure().kind(), FailureKind::DownloadSourceNotReady);
    // Longer than the first delay of 3 s, so a retry would have fallen due. The one call counted
    // below is that of the start itself.
    advance(5s);
    EXPECT_EQ(m_downloader.playlistCalls.size(), 1u);
}

TEST_F(SessionDownloadEngineLifecycleTest, MarkingAnObservedSessionStartsItAndUnmarkingKeepsItGoing)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(2, true);
    publishSession("s1", {hlsMedia("m1")});
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    // s2 is marked but not observed, so there is no list of videos to start from and no playlist
    // is asked for.
    ASSERT_TRUE(runTask(engine().markForDownload("s2", DownloadOrigin::Auto)).ok());
    settle();
    EXPECT_TRUE(m_downloader.playlistCalls.empty());

    runTask(engine().observeSession("e1", "s1"));
    // s1 was observed without a mark until here, so it is the mark that starts it.
    ASSERT_TRUE(runTask(engine().markForDownload("s1", DownloadOrigin::Auto)).ok());
    settle();
    ASSERT_EQ(m_downloader.calls.size(), 2u);
    EXPECT_EQ(m_status.origins.at("s1"), DownloadOrigin::Auto);
    ASSERT_TRUE(runTask(engine().unmarkForDownload("s1")).ok());
    EXPECT_FALSE(m_downloader.calls[0].cancellation->isCancelled());
}

TEST_F(SessionDownloadEngineLifecycleTest,
       AnUnchangedSessionListResolvesAFailingVideoOnlyAfterFifteenSeconds)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(2, true);
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    // Only the session list may bring m2 back here, no automatic retry.
    timing.autoStartRetryDelays.clear();
    m_status.decisions["s1"] = true;
    // m1 has a playlist and keeps the download running. m2 has none, so it fails whenever it is
    // resolved, and each attempt shows as one more call.
    publishSession("s1", {hlsMedia("m1"), hlsMedia("m2")});
    EntitySceneContainer container;
    container.uuid = "s1";
    container.videoIntervals = {MediaInterval{std::chrono::system_clock::time_point(1h), {}}};
    m_containers.publish("e1", std::vector<EntitySceneContainer>{container});
    // Here the session reaches the engine through its entity's container list and not through
    // observeSession.
    engine().activateEntity("e1");
    settle();
    const auto askedForM2 = [this] {
        int count = 0;
        for (const auto &call : m_downloader.playlistCalls)
            count += call.mediaId == "m2";
        return count;
    };
    ASSERT_EQ(askedForM2(), 1);

    // The first sync of the running download happens once the list changes.
    container.videoIntervals.push_back({std::chrono::system_clock::time_point(2h), {}});
    m_containers.publish("e1", std::vector<EntitySceneContainer>{container});
    settle();
    ASSERT_EQ(askedForM2(), 2);
    struct Step
    {
        std::chrono::seconds after;
        int asked;
    };
    // The same list is published both times. After 10 s the count stays at 2; after 20 s the 15 s
    // are over and it rises to 3.
    for (const auto &step : {Step{10s, 2}, Step{10s, 3}}) {
        advance(step.after);
        m_containers.publish("e1", std::vector<EntitySceneContainer>{container});
        settle();
        EXPECT_EQ(askedForM2(), step.asked);
    }
}

TEST_F(SessionDownloadEngineLifecycleTest, ReprioritizeFocusesTheSegmentUnderThePosition)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(60, true);
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual))
            .ok());
    settle();
    // Segments are 2 s each: 41 s lies in segment 20; the first three are in flight.
    engine().reprioritize("m1", 41s);
    // No download has a video with this id, so the call must leave the focus in m1 as it is.
    engine().reprioritize("other", 5s);
    // Each completed transfer makes room for one more. Settling in between lets the requests
    // follow one by one, so their order can be checked.
    m_downloader.calls[0].outcome->complete(100);
    settle();
    m_downloader.calls[1].outcome->complete(100);
    settle();
    m_downloader.calls[2].outcome->complete(100);
    settle();
    std::vector<std::string> asked;
    for (std::size_t i = 3; i < m_downloader.calls.size(); ++i)
        asked.push_back(m_downloader.calls[i].segment);
    // 41 s / 2 s gives segment 20, which goes first. After it the order returns to seg3 and seg4,
    // so only the segment under the position was pulled forward.
    EXPECT_EQ(asked, (std::vector<std::string>{"seg20.ts", "seg3.ts", "seg4.ts"}));
}

TEST_F(SessionDownloadEngineLifecycleTest, AfterDisposeProgressStartsAgainAtReconciling)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(1, true);
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual))
            .ok());
    settle();
    // Shows that the stream held a finished state, so the value after the disposal cannot be the
    // old one.
    EXPECT_EQ(statuses("s1").back(), DownloadStatus::Completed);
    engine().dispose();
    std::optional<DownloadStatus> first;
    // Listens anew and does not use statuses(), whose stored subscription dates from before the
    // disposal.
    auto subscription =
        engine().watchProgress("s1").listen([&](const SessionDownloadEngine::ProgressResult &p) {
            if (!first && p)
                first = p->status;
        });
    // No settling is needed, as the first value arrives while listen() runs.
    EXPECT_EQ(first, DownloadStatus::Reconciling);
}

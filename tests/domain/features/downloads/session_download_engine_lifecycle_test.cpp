#include "domain/features/downloads/session_download_engine.h"

#include "core/async/timer_source.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/download_state_repository.h"
#include "tests/fakes/fake_download_status_service.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_segment_download_service.h"
#include "tests/fakes/fake_watch_box_recordings_use_case.h"
#include "tests/fakes/fake_watch_entity_scene_containers_use_case.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr auto boxOrigin = "http://box";

void settle()
{
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
}

Media hlsMedia(const std::string &id, const std::string &type = "HlsH264")
{
    Media media;
    media.uuid = id;
    media.duration = 20s;
    MediaFormat format;
    format.type = type;
    format.remoteUrls = {
        {std::string(boxOrigin) + "/hls/" + id + "/index.m3u8", MediaSource::Recorder}};
    media.format = format;
    return media;
}

/// The per-video rows the engine persists, counted.
class CountingStateRepository final : public DownloadStateRepository
{
public:
    std::vector<SessionDownloadProgress> persisted;
    QCoro::Task<Result<void>> persist(SessionDownloadProgress progress) override
    {
        persisted.push_back(std::move(progress));
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> removeSession(std::string) override { co_return Result<void>{}; }
    QCoro::Task<Result<std::vector<MediaFormatKey>>> mediaForSession(std::string) override
    {
        co_return std::vector<MediaFormatKey>{};
    }
};

/// An engine over fakes on a virtual clock: the box at http://box is connected, the cloud at
/// https://cloud reachable; playlists and segments answer as each test scripts them.
class SessionDownloadEngineLifecycleTest : public testing::Test
{
protected:
    SessionDownloadEngineLifecycleTest()
    {
        m_downloader.now = [timers = m_timers] { return timers->elapsed(); };
        m_downloader.playlistAnswer = [this](const auto &call) {
            return std::optional<Result<std::string>>(playlistFor(call));
        };
    }
    ~SessionDownloadEngineLifecycleTest() override
    {
        if (m_engine)
            m_engine->dispose();
        m_downloader.settleHeld(Failure::cancelled("test over"));
        m_status.releaseMarks();
        settle();
        m_engine.reset();
        settle();
    }

    Result<std::string> playlistFor(const FakeSegmentDownloadService::PlaylistCall &call)
    {
        const auto it = playlists.find(call.mediaId);
        if (it == playlists.end())
            return Failure::notFound("no such playlist");
        return it->second;
    }

    SessionDownloadEngine &engine()
    {
        if (!m_engine)
            m_engine = std::make_unique<SessionDownloadEngine>(SessionDownloadEngine::Dependencies{
                .downloader = m_downloader,
                .timers = m_timers,
                .clock =
                    [timers = m_timers] {
                        return std::chrono::steady_clock::time_point(timers->elapsed());
                    },
                .timing = timing,
                .statusService = &m_status,
                .watchSession =
                    [this](std::string, std::string sessionId) {
                        ++sessionReads[sessionId];
                        return sessionSubject(sessionId).stream();
                    },
                .watchBoxRecordings = &m_box,
                .watchEntitySceneContainers = &m_containers,
                .onlineState = &m_online,
                .stateRepository = &m_rows,
                .cloudOrigins = {"https://cloud"}});
        return *m_engine;
    }

    BehaviorSubject<Result<Session>> &sessionSubject(const std::string &sessionId)
    {
        auto &slot = m_sessions[sessionId];
        if (!slot)
            slot = std::make_unique<BehaviorSubject<Result<Session>>>();
        return *slot;
    }
    void publishSession(const std::string &sessionId, std::vector<Media> media)
    {
        Session session;
        session.sessionId = sessionId;
        session.media = std::move(media);
        sessionSubject(sessionId).add(session);
    }

    void advance(std::chrono::milliseconds by)
    {
        m_timers->advance(by);
        settle();
    }
    std::vector<std::chrono::milliseconds> playlistTimes() const
    {
        std::vector<std::chrono::milliseconds> at;
        for (const auto &call : m_downloader.playlistCalls)
            at.push_back(call.at);
        return at;
    }
    /// Every status the session's progress stream showed, in order.
    std::vector<DownloadStatus> statuses(const std::string &sessionId)
    {
        if (!m_progressSubscriptions.count(sessionId))
            m_progressSubscriptions[sessionId] = engine().watchProgress(sessionId).listen(
                [this, sessionId](const SessionDownloadEngine::ProgressResult &progress) {
                    if (progress)
                        m_seen[sessionId].push_back(*progress);
                });
        std::vector<DownloadStatus> out;
        for (const auto &p : m_seen[sessionId])
            out.push_back(p.status);
        return out;
    }
    const std::vector<SessionDownloadProgress> &seen(const std::string &sessionId)
    {
        statuses(sessionId);
        return m_seen[sessionId];
    }

    SessionDownloadTiming timing;
    std::map<std::string, std::string> playlists;
    std::map<std::string, int> sessionReads;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    FakeSegmentDownloadService m_downloader;
    FakeDownloadStatusService m_status;
    FakeWatchBoxRecordingsUseCase m_box;
    FakeWatchEntitySceneContainersUseCase m_containers;
    FakeOnlineStateRepository m_online{
        FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box-1", boxOrigin})};
    CountingStateRepository m_rows;
    std::map<std::string, std::unique_ptr<BehaviorSubject<Result<Session>>>> m_sessions;
    std::map<std::string, Subscription> m_progressSubscriptions;
    std::map<std::string, std::vector<SessionDownloadProgress>> m_seen;
    std::unique_ptr<SessionDownloadEngine> m_engine;
};

} // namespace

TEST_F(SessionDownloadEngineLifecycleTest, AStartKeepsOnlyHlsVideosAndFailsWithoutAny)
{
    struct Case
    {
        const char *name;
        std::vector<Media> media;
        std::optional<FailureKind> failure;
        std::vector<std::string> resolved;
    };
    Media noFormat = hlsMedia("m-none");
    noFormat.format.reset();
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
        m_downloader.playlistCalls.clear();
        m_downloader.localFiles.clear();
        playlists.clear();
        for (const auto &m : c.media)
            playlists[m.uuid] = FakeSegmentDownloadService::playlist(2, true);
        const auto started =
            runTask(engine().startSessionDownload("s1", c.media, DownloadOrigin::Manual));
        EXPECT_EQ(started.ok() ? std::nullopt : std::optional(started.failure().kind()), c.failure);
        std::vector<std::string> asked;
        for (const auto &call : m_downloader.playlistCalls)
            asked.push_back(call.mediaId);
        EXPECT_EQ(asked, c.resolved);
        runTask(engine().cancelSessionDownload("s1"));
    }
}

TEST_F(SessionDownloadEngineLifecycleTest, AStopDuringTheMarkingLeavesTheSessionUnmarkedAndIdle)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(3, true);
    m_status.holdMarks = true;
    auto starting = engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Auto);
    settle();
    runTask(engine().cancelSessionDownload("s1"));
    m_status.releaseMarks();
    const auto started = runTask(std::move(starting));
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
    ASSERT_EQ(m_downloader.calls.size(), 3u);
    const auto first = m_downloader.calls[0].cancellation;
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual))
            .ok());
    EXPECT_EQ(first->reason(), "download stopped");
    EXPECT_EQ(m_status.unmarkCalls, std::vector<std::string>{"s1"});
    EXPECT_EQ(m_status.origins.at("s1"), DownloadOrigin::Manual);
}

TEST_F(SessionDownloadEngineLifecycleTest,
       AutoStartRetriesAfterThreeFiveTenThirtySixtySecondsThenStops)
{
    m_status.decisions["s1"] = true;
    publishSession("s1", {hlsMedia("m1")});
    const auto progress = statuses("s1");
    runTask(engine().observeSession("e1", "s1"));
    settle();
    ASSERT_EQ(m_downloader.playlistCalls.size(), 1u);
    for (int i = 0; i < 20; ++i)
        advance(10s);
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
    const auto before = m_downloader.playlistCalls.size();
    advance(3s);
    EXPECT_EQ(m_downloader.playlistCalls.size(), before + 1);
}

TEST_F(SessionDownloadEngineLifecycleTest, ARetryForASessionNobodyObservesDoesNothing)
{
    const auto started =
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual));
    EXPECT_EQ(started.failure().kind(), FailureKind::DownloadSourceNotReady);
    advance(5s);
    EXPECT_EQ(m_downloader.playlistCalls.size(), 1u);
}

TEST_F(SessionDownloadEngineLifecycleTest, MarkingAnObservedSessionStartsItAndUnmarkingKeepsItGoing)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(2, true);
    publishSession("s1", {hlsMedia("m1")});
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    runTask(engine().markForDownload("s2", DownloadOrigin::Auto));
    settle();
    EXPECT_TRUE(m_downloader.playlistCalls.empty());

    runTask(engine().observeSession("e1", "s1"));
    runTask(engine().markForDownload("s1", DownloadOrigin::Auto));
    settle();
    ASSERT_EQ(m_downloader.calls.size(), 2u);
    EXPECT_EQ(m_status.origins.at("s1"), DownloadOrigin::Auto);
    runTask(engine().unmarkForDownload("s1"));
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
    publishSession("s1", {hlsMedia("m1"), hlsMedia("m2")});
    EntitySceneContainer container;
    container.uuid = "s1";
    container.videoIntervals = {MediaInterval{std::chrono::system_clock::time_point(1h), {}}};
    m_containers.publish("e1", std::vector<EntitySceneContainer>{container});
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
    engine().reprioritize("other", 5s);
    m_downloader.calls[0].outcome->complete(100);
    settle();
    m_downloader.calls[1].outcome->complete(100);
    settle();
    m_downloader.calls[2].outcome->complete(100);
    settle();
    std::vector<std::string> asked;
    for (std::size_t i = 3; i < m_downloader.calls.size(); ++i)
        asked.push_back(m_downloader.calls[i].segment);
    EXPECT_EQ(asked, (std::vector<std::string>{"seg20.ts", "seg3.ts", "seg4.ts"}));
}

TEST_F(SessionDownloadEngineLifecycleTest, AfterDisposeProgressStartsAgainAtReconciling)
{
    playlists["m1"] = FakeSegmentDownloadService::playlist(1, true);
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {hlsMedia("m1")}, DownloadOrigin::Manual))
            .ok());
    settle();
    EXPECT_EQ(statuses("s1").back(), DownloadStatus::Completed);
    engine().dispose();
    std::optional<DownloadStatus> first;
    auto subscription =
        engine().watchProgress("s1").listen([&](const SessionDownloadEngine::ProgressResult &p) {
            if (!first && p)
                first = p->status;
        });
    EXPECT_EQ(first, DownloadStatus::Reconciling);
}

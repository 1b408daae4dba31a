/*
 * Gives the download tests an engine wired to fakes, a virtual clock and scripted playlists. A
 * test fills the fixture's maps and fakes, gets the engine from engine(), which builds it at the
 * first call, and then settles the event loop or advances the clock before it checks what the
 * fakes recorded. The fakes belong to the fixture and not to the engine, so a second engine meets
 * the same marks, rows and files. The probe reaches into the engine's members for tests that need
 * to drive a single step.
 */
#pragma once

#include "core/async/timer_source.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/download_state_repository.h"
#include "domain/features/downloads/session_download_engine.h"
#include "tests/fakes/fake_download_status_service.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_segment_download_service.h"
#include "tests/fakes/fake_watch_box_recordings_use_case.h"
#include "tests/fakes/fake_watch_entity_scene_containers_use_case.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace zavro {

/// The tests' way into the engine's sessions, until its public operations feed them.
struct SessionDownloadEngineProbe
{
    // Nothing here keeps the state alive after the return, so the reference is good only as long
    // as the engine holds the entry.
    static ActiveDownloadState &add(SessionDownloadEngine &engine, ActiveDownloadState state)
    {
        auto shared = std::make_shared<ActiveDownloadState>(std::move(state));
        engine.m_downloads.add(shared);
        return *shared;
    }
    /// The sources of these tests: the box at http://box, the cloud at https://cloud.
    static void connect(SessionDownloadEngine &engine, bool recorder, bool server)
    {
        auto &sources = engine.m_sources;
        sources.m_recorderConnected = recorder;
        sources.m_serverSourceReachable = server;
        // The origins are set whatever the two flags say, so a source that is not connected still
        // has its address.
        sources.m_recorderOrigin = "http://box";
        sources.m_cloudOrigins = {"https://cloud"};
    }
    static void pump(SessionDownloadEngine &engine) { engine.m_workers.pumpGlobalWorkers(); }
    static DownloadQueueItem take(SessionDownloadEngine &engine, ActiveDownloadState &state)
    {
        return engine.m_workers.takeNextPending(state);
    }
    static void retire(SessionDownloadEngine &, ActiveDownloadState &state)
    {
        state.retire("stopped by the user");
    }
    static void enqueue(SessionDownloadEngine &, ActiveDownloadState &state, DownloadQueueItem item)
    {
        state.enqueue(std::move(item));
    }
    static int activeWorkers(const SessionDownloadEngine &engine)
    {
        return engine.m_workers.activeWorkerCount();
    }
    static void emit(SessionDownloadEngine &engine, ActiveDownloadState &state)
    {
        engine.m_progress.emitProgress(state);
    }
    static void scheduleEmit(SessionDownloadEngine &engine, ActiveDownloadState &state)
    {
        engine.m_progress.scheduleEmitProgress(state);
    }
    static SessionDownloadProgress compute(SessionDownloadEngine &engine,
                                           ActiveDownloadState &state)
    {
        return engine.m_progress.computeProgress(state);
    }
    // Puts a progress in place without a download behind it, as a test needs that starts from a
    // known state.
    static void publish(SessionDownloadEngine &engine, const SessionDownloadProgress &progress)
    {
        engine.m_progress.publishProgress(progress);
    }
};

} // namespace zavro

namespace zavro::test {

// Used both for the connected recorder and for the addresses hlsMedia builds, so the two match.
inline constexpr auto boxOrigin = "http://box";

// Handling one event can queue others, hence several rounds. The virtual clock stands still
// meanwhile, so no timer falls due here.
inline void settleLoop()
{
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
}

inline Media hlsMedia(const std::string &id, const std::string &type = "HlsH264")
{
    Media media;
    media.uuid = id;
    media.duration = std::chrono::seconds{20};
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
    // Only records the progress. It adds nothing to the rows, so a test that needs rows writes
    // them itself.
    QCoro::Task<Result<void>> persist(SessionDownloadProgress progress) override
    {
        persisted.push_back(std::move(progress));
        co_return Result<void>{};
    }
    /// Session id to the media ids of its rows.
    std::map<std::string, std::vector<std::string>> rows;
    std::vector<std::string> removedSessions;
    int removedAll = 0;
    QCoro::Task<Result<void>> removeSession(std::string sessionId) override
    {
        rows.erase(sessionId);
        removedSessions.push_back(std::move(sessionId));
        co_return Result<void>{};
    }
    // Answers with an empty list whatever the rows hold; they are read through mediaIdsOfSession.
    QCoro::Task<Result<std::vector<MediaFormatKey>>> mediaForSession(std::string) override
    {
        co_return std::vector<MediaFormatKey>{};
    }
    QCoro::Task<Result<std::vector<std::string>>> mediaIdsOfSession(std::string sessionId) override
    {
        // An unknown session gets an empty entry through operator[], so it answers with no ids and
        // not with a failure.
        std::vector<std::string> ids = rows[sessionId];
        co_return ids;
    }
    QCoro::Task<Result<void>> removeAll() override
    {
        ++removedAll;
        rows.clear();
        co_return Result<void>{};
    }
};

/// An engine over fakes on a virtual clock: the box at http://box is connected, the cloud at
/// https://cloud reachable; playlists and segments answer as each test scripts them.
class SessionDownloadEngineFixture : public testing::Test
{
protected:
    SessionDownloadEngineFixture()
    {
        // Stamps the recorded calls with virtual time, which playlistTimes() reads back.
        m_downloader.now = [timers = m_timers] { return timers->elapsed(); };
        // Looks the playlist up at each call, so a test can add or erase one between two attempts.
        m_downloader.playlistAnswer = [this](const auto &call) {
            return std::optional<Result<std::string>>(playlistFor(call));
        };
    }
    // The order matters. The engine is disposed first, then held transfers and marks are let go,
    // so that coroutines waiting for them can finish in the loop while the engine still exists.
    // The second round of the loop handles what the engine's destruction may have queued.
    ~SessionDownloadEngineFixture() override
    {
        if (m_engine)
            m_engine->dispose();
        m_downloader.settleHeld(Failure::cancelled("test over"));
        m_status.releaseMarks();
        settleLoop();
        m_engine.reset();
        settleLoop();
    }

    Result<std::string> playlistFor(const FakeSegmentDownloadService::PlaylistCall &call)
    {
        const auto it = playlists.find(call.mediaId);
        // A video without a scripted playlist is how a test makes a start fail: if no other video
        // can be resolved, the start reports DownloadSourceNotReady.
        if (it == playlists.end())
            return Failure::notFound("no such playlist");
        return it->second;
    }

    // Built late, so a test can change the timing or the fakes before its first call.
    SessionDownloadEngine &engine()
    {
        if (!m_engine)
            m_engine = makeEngine();
        return *m_engine;
    }
    /// The engine of the moment, built at the first lookup, as the registration hands it out.
    DownloadEngineLookup engineLookup()
    {
        // Reads the member at each call, so a lookup handed out earlier yields the new engine
        // after a test has replaced it. Calling engine() first makes sure there is one.
        return [this] {
            engine();
            return m_engine;
        };
    }

    /// Another engine over the same fakes, as after a restart of the process's downloads.
    std::unique_ptr<SessionDownloadEngine> makeEngine()
    {
        return std::make_unique<SessionDownloadEngine>(SessionDownloadEngine::Dependencies{
            .downloader = m_downloader,
            .timers = m_timers,
            .clock =
                [timers = m_timers] {
                    // The clock and the timers share one source, so they move together and only
                    // when a test advances them.
                    return std::chrono::steady_clock::time_point(timers->elapsed());
                },
            .timing = timing,
            .statusService = &m_status,
            .watchSession =
                [this](std::string, std::string sessionId) {
                    // The entity id is ignored: a session has one subject, whichever entity asks
                    // for it.
                    ++sessionReads[sessionId];
                    return sessionSubject(sessionId).stream();
                },
            .watchBoxRecordings = &m_box,
            .watchEntitySceneContainers = &m_containers,
            .onlineState = &m_online,
            .stateRepository = &m_rows,
            .cloudOrigins = {"https://cloud"}});
    }

    // Whichever side comes first creates the subject, and it keeps its latest value, so a session
    // may be published before or after the engine starts watching it.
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

    void settle() { settleLoop(); }
    void advance(std::chrono::milliseconds by)
    {
        // Due timers fire inside this call at their own virtual times, so one step of 10 s can
        // show attempts at 3 s and at 8 s. The loop then finishes what they queued.
        m_timers->advance(by);
        settleLoop();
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
        // Subscribes once per session and keeps listening, so later calls return the same history,
        // grown longer. Call it before the action whose whole course matters. After an engine has
        // been replaced, the stored subscription still belongs to the old one.
        if (!m_progressSubscriptions.count(sessionId))
            m_progressSubscriptions[sessionId] = engine().watchProgress(sessionId).listen(
                [this, sessionId](const SessionDownloadEngine::ProgressResult &progress) {
                    // Failures in the stream are skipped, so the history holds values only.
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
        // Called for its subscription; the list it returns is not needed.
        statuses(sessionId);
        return m_seen[sessionId];
    }

    SessionDownloadTiming timing;
    std::map<std::string, std::string> playlists;
    std::map<std::string, int> sessionReads;
    // Shared, because the lambdas given to the downloader and the engine hold it too.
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
    // Declared after the fakes, since the engine is given pointers to them and must not outlive
    // them.
    std::shared_ptr<SessionDownloadEngine> m_engine;
};

} // namespace zavro::test

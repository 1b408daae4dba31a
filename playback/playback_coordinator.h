#pragma once

#include "playback/playback_engine_port.h"

#include "domain/features/media/media_server_playback_gateway.h"

#include "domain/models/playback/playback_snapshot.h"

#include "core/async/shared_outcome.h"
#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

/// Runs one player surface of the registry-backed playback: opens a registered track's local
/// playlist through the gateway, probes it until its segments are there, opens, seeks, plays and
/// pauses the renderer, and follows the application's lifecycle and the renderer's end. Every
/// fact goes through the reducer and each new snapshot is published at once. Every command starts
/// a new generation, and queued work of an older one stops at its next check, so a late answer
/// never acts on a newer command. Main thread only; owned by the workspace's player.
class PlaybackCoordinator
{
public:
    /// A failed step: its reason ("open-track-failed", ...) and the failure.
    using FailureCallback = std::function<void(const std::string &reason, const Failure &failure)>;
    static constexpr auto preflightRetryDelay = std::chrono::milliseconds{250};

    /// Qt timers unless others are given.
    PlaybackCoordinator(PlaybackGateway &gateway, PlaybackEnginePort &engine,
                        FailureCallback onFailure, PlaybackTarget firstTarget,
                        std::shared_ptr<TimerSource> timers = {});
    ~PlaybackCoordinator();
    PlaybackCoordinator(const PlaybackCoordinator &) = delete;
    PlaybackCoordinator &operator=(const PlaybackCoordinator &) = delete;

    /// Each new snapshot, delivered synchronously while it is emitted.
    Stream<PlaybackSnapshot> snapshots() const { return m_snapshots.stream(); }
    const PlaybackSnapshot &snapshot() const { return m_snapshot; }

    /// The operations below that start a command fail with "PlaybackCoordinator is disposed"
    /// after `dispose`; those that queue work complete when that step has run or was skipped.
    QCoro::Task<Result<void>> openTrack(PlaybackTarget target, std::string handleId,
                                        VideoTrack track, ArchiveIslandSelection selection);
    /// "Track identity cannot change in place" for another track id; the gateway's failure when
    /// the handle no longer holds the track.
    QCoro::Task<Result<void>> updateTrack(VideoTrack track);
    QCoro::Task<Result<void>> seekToSessionTime(SessionInstant time, PlaybackIntent intent);
    QCoro::Task<Result<void>> play();
    QCoro::Task<Result<void>> pause();
    Result<void> appInactive();
    Result<void> appHidden();
    Result<void> appResumed();
    QCoro::Task<Result<void>> reportRendererCompleted(std::chrono::microseconds trackDuration,
                                                      std::optional<SessionInstant> sessionEnd,
                                                      std::chrono::microseconds position);
    QCoro::Task<Result<void>> recoverEngine();
    QCoro::Task<Result<void>> enterCabinArchiveTail(SessionInstant time);
    /// The new generation.
    Result<std::int64_t> beginCommand(PlaybackInterruption interruption, bool opensEngine = true);
    /// Once; completes when every handle and the renderer are released.
    QCoro::Task<> dispose();

    bool isDisposed() const { return m_disposed; }

private:
    /// A queued step answers its failure; the renderer's port throws its own, which the queue
    /// catches the same way.
    using Step = std::function<QCoro::Task<Result<void>>()>;
    using Settled = SharedOutcome<bool>;

    void record(PlaybackEventKind kind, std::int64_t generation, PlaybackEvent event = {});
    void publishLiveEdge(const VideoTrack &track);
    QCoro::Task<> enqueue(std::string reason, std::int64_t generation, Step step);
    QCoro::Task<> runStep(std::shared_ptr<Settled> previous, std::shared_ptr<Settled> mine,
                          std::string reason, std::int64_t generation, Step step);
    QCoro::Task<Result<void>> openActive(std::int64_t generation);
    QCoro::Task<Result<void>> seekInPlace(std::int64_t generation, SessionInstant time);
    QCoro::Task<Result<void>> enginePlay(std::int64_t generation);
    QCoro::Task<Result<void>> enginePause(std::int64_t generation);
    QCoro::Task<> releaseRetiredHandles();
    QCoro::Task<> waitForRetry();
    void cancelRetry();
    bool isCurrent(std::int64_t generation) const;
    static Failure disposedFailure();

    PlaybackGateway &m_gateway;
    PlaybackEnginePort &m_engine;
    FailureCallback m_onFailure;
    std::shared_ptr<TimerSource> m_timers;
    PlaybackSnapshot m_snapshot;
    StreamController<PlaybackSnapshot> m_snapshots;
    std::shared_ptr<Settled> m_queueTail;
    std::optional<std::string> m_handleId;
    std::optional<VideoTrack> m_track;
    std::optional<LocalPlaybackEndpoint> m_endpoint;
    ArchiveIslandSelection m_selection = ArchiveIslandSelection::ContainingTarget;
    std::set<std::string> m_retiredHandles;
    std::unique_ptr<OneShotTimer> m_retryTimer;
    std::shared_ptr<Settled> m_retrySignal;
    /// The queued steps of the lifecycle calls, which nobody awaits.
    TaskSet m_pending;
    bool m_disposed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/download_backpressure.h"
#include "domain/models/session/session.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class DownloadStateRepository;
class DownloadStatusService;
class OnlineStateRepository;
class SegmentDownloadService;
class TimerSource;
class WatchBoxRecordingsUseCase;
class WatchEntitySceneContainersUseCase;

/// The engine's times and limits; tests pass shorter or virtual ones.
struct SessionDownloadTiming
{
    /// A segment request that reports no progress for this long is cancelled as stalled.
    std::chrono::milliseconds quietLimit{std::chrono::seconds{60}};
    /// The registered path fetches through the media server, whose own waits are longer.
    std::chrono::milliseconds registeredQuietLimit{std::chrono::seconds{360}};
    /// The n-th failed attempt of a segment is retried after n times this.
    std::chrono::milliseconds retryStep{std::chrono::seconds{2}};
    int maxAttempts = 3;
    /// Takes from the focus window: at least every (this + 1)-th take.
    int picksBetweenFocusTakes = 2;
    /// The focus window: this many playlist positions from the playhead on.
    std::int64_t focusWindow = 10;
    /// The waits before the automatic start of a session whose playlists could not be had is
    /// tried again; after the last one the engine waits for a change of the sources.
    std::vector<std::chrono::milliseconds> autoStartRetryDelays{
        std::chrono::seconds{3}, std::chrono::seconds{5}, std::chrono::seconds{10},
        std::chrono::seconds{30}, std::chrono::seconds{60}};
    /// An unchanged session list resolves a failing media again only after this long, so a stream
    /// of equal lists does not ask the sources over and over.
    std::chrono::milliseconds mediaSyncInterval{std::chrono::seconds{15}};
    /// A source's playlist refused for its size is asked again only after this wait, doubled at
    /// each further refusal up to the cap and jittered, or at once when the user starts or marks
    /// a download: no retry, reconnect or session update would bring a smaller one.
    std::chrono::milliseconds refusedPlaylistRetry{std::chrono::minutes{10}};
    std::chrono::milliseconds refusedPlaylistRetryCap{std::chrono::hours{4}};
    /// Throttled progress of one session goes out at most this often.
    std::chrono::milliseconds emitInterval{250};
    /// A lower session status shows only once it held this long.
    std::chrono::milliseconds statusHold{std::chrono::seconds{2}};
    /// Progress whose statuses did not change is persisted at most this often.
    std::chrono::milliseconds persistInterval{std::chrono::seconds{5}};
};

/// What the download engine works with. The worker side needs only the downloader; the public
/// operations need the status service and the streams, which tests of the worker side may leave
/// out.
struct SessionDownloadDependencies
{
    /// One session with its videos; the first value of the stream is what the engine reads.
    using SessionWatch =
        std::function<Stream<Result<Session>>(std::string entityId, std::string sessionId)>;

    SegmentDownloadService &downloader;
    std::shared_ptr<TimerSource> timers;
    /// The stopwatch of the request watch, the throttles and the media synchronisation.
    DownloadClock clock = std::chrono::steady_clock::now;
    SessionDownloadTiming timing = {};
    DownloadStatusService *statusService = nullptr;
    SessionWatch watchSession = {};
    WatchBoxRecordingsUseCase *watchBoxRecordings = nullptr;
    WatchEntitySceneContainersUseCase *watchEntitySceneContainers = nullptr;
    OnlineStateRepository *onlineState = nullptr;
    /// Per-video download state rows; none when no store is registered.
    DownloadStateRepository *stateRepository = nullptr;
    /// Origins ("https://host:port") of the cloud API and of the object storage its signed
    /// URLs lead to: a cloud source elsewhere counts as unreachable.
    std::vector<std::string> cloudOrigins = {};
    /// The time a diagnostics document is stamped with.
    std::function<std::chrono::system_clock::time_point()> wallClock =
        std::chrono::system_clock::now;
};

} // namespace zavro

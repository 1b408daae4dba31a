#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "video_player/async/completer.h"
#include "video_player/async/player_clock.h"
#include "video_player/loader/hls_availability_probe.h"
#include "video_player/models/video_info.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class StatefulPlayer;

/// The process-wide playback gate: answers a failure for a video this device cannot play.
using PlaybackGate = std::function<QCoro::Task<std::optional<Failure>>(VideoInfo)>;

/// Opens a video in the right one of a controller's two native players: a live video in the live
/// player after its playlist answers, any other in the VOD player. Repeated requests for the video
/// already loaded or loading collapse; a newer request abandons an older one at once; the first
/// open of a recorded video is retried once after a transient network failure. Every load answers
/// a Result; callers never see an exception. Main thread; one per controller.
class MediaLoader
{
public:
    MediaLoader(std::shared_ptr<StatefulPlayer> livePlayer,
                std::function<void(const ProbeProgress &)> onProbe,
                std::function<void(const VideoInfo &)> onLoadStart, PlaybackGate gate,
                std::shared_ptr<StatefulPlayer> vodPlayer, const std::string &controllerId,
                PlayerClock clock, ProbeHttpClient probeClient = qtProbeHttpClient());
    ~MediaLoader();

    /// `useLiveRenderer` defaults to whether the video is live.
    QCoro::Task<Result<void>> load(VideoInfo video, bool probeLiveManifest = true,
                                   std::optional<bool> useLiveRenderer = std::nullopt);
    bool isLoading() const { return !m_waiters.empty(); }
    /// Stops the load of that video with the failure, unless a live probe runs.
    void setFailure(const std::string &videoId, const Failure &failure);
    void invalidateLoadedVideo(const std::string &videoId);
    void invalidateRenderer(bool liveRenderer);
    /// Drops pending opens of both players; the load in progress answers Cancelled.
    void supersede();
    void dispose();

    /// A VOD whose archive URL changed, or which stopped growing, opens again.
    static bool archiveNeedsReopen(bool liveRenderer, const VideoInfo &loaded,
                                   const VideoInfo &requested);

private:
    void abortCurrent(const Failure &failure);
    void completeWaiters(int generation, const Result<void> &result);
    QCoro::Task<> runLoad(int generation, VideoInfo video, bool liveRenderer, bool probe);
    QCoro::Task<Result<void>> loadMedia(int generation, VideoInfo video, bool liveRenderer,
                                        bool probe);
    QCoro::Task<> loadVod(const std::string &id, std::string url,
                          std::map<std::string, std::string> headers, int generation);
    QCoro::Task<> loadLivestream(const std::string &id, std::string url,
                                 std::map<std::string, std::string> headers, int generation,
                                 bool probe);

    ZavroLogger m_log;
    std::shared_ptr<StatefulPlayer> m_vod;
    std::shared_ptr<StatefulPlayer> m_live;
    std::function<void(const VideoInfo &)> m_onLoadStart;
    PlaybackGate m_gate;
    std::function<void(const ProbeProgress &)> m_onProbe;
    PlayerClock m_clock;
    HlsAvailabilityProbe m_probe;
    std::optional<VideoInfo> m_loadedVideo;
    std::optional<bool> m_loadedRenderer;
    std::shared_ptr<ProbeCancelToken> m_probeToken;
    int m_generation = 0;
    std::vector<Completer<Result<void>>> m_waiters;
    /// Cleared at destruction; a load step resuming afterwards touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro

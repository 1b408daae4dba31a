#pragma once

#include "core/result/result.h"
#include "video_player/models/video_info.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace zavro {

/// What every screen that shows video needs of its player: open a video, and steer position,
/// speed, sound and play/pause. `ZavroVideoPlayerControllerImpl` drives two native players over
/// libmpv; the views show its surface. Main thread only.
class ZavroVideoPlayerController
{
public:
    virtual ~ZavroVideoPlayerController() = default;

    /// Opens `video`, at `seek` when given, playing at once when `autoplay`.
    virtual QCoro::Task<Result<void>>
    load(VideoInfo video, std::optional<std::chrono::milliseconds> seek, bool autoplay) = 0;
    virtual void toggleMuting(bool mute) = 0;
    virtual std::chrono::milliseconds position() const = 0;
    virtual double playbackSpeed() const = 0;
    virtual QCoro::Task<> setPlaybackSpeed(double speed) = 0;
    virtual bool isPlaying() const = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    /// Returns once the seek is queued, not when it has run.
    virtual QCoro::Task<> seekTo(std::chrono::milliseconds position) = 0;
    /// Stops everything at once; the native players finish their disposal in the background, so
    /// the controller may be destroyed right after.
    virtual void dispose() = 0;
};

} // namespace zavro

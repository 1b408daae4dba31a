#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "video_player/models/video_info.h"
#include "video_player/models/zavro_video_player_value.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace zavro {

/// What every screen that shows video needs of its player: open a video, steer position, speed,
/// sound and play/pause, and follow the player's state. `ZavroVideoPlayerControllerImpl` drives
/// two native players over libmpv; `ClampedZavroVideoPlayerController` shows one window of such
/// a controller as if it were the whole video. The views and controls take either. Main thread.
class ZavroVideoPlayerController
{
public:
    virtual ~ZavroVideoPlayerController() = default;

    /// The published status, video and failure, and each change.
    virtual const ZavroVideoPlayerValue &value() const = 0;
    virtual Stream<ZavroVideoPlayerValue> valueStream() const = 0;
    /// Whether the player's own controls are showing; the control overlay sets it, other overlays
    /// follow it. Initially true.
    virtual BehaviorSubject<bool> &controlsVisible() = 0;

    /// Opens `video`, at `seek` when given, playing at once when `autoplay`.
    virtual QCoro::Task<Result<void>>
    load(VideoInfo video, std::optional<std::chrono::milliseconds> seek, bool autoplay) = 0;

    /// Whether the controller counts the video as playing.
    virtual bool isPlaying() const = 0;
    /// Whether the native player on screen is playing right now.
    virtual bool isVisiblePlayerPlaying() const = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> playOrPause() = 0;
    /// Returns once the seek is queued, not when it has run.
    virtual QCoro::Task<> seekTo(std::chrono::milliseconds position) = 0;
    /// Tells the user-seek listeners of a position the user asked for.
    virtual void markUserSeek(std::chrono::milliseconds position) = 0;
    /// `markUserSeek`, then `seekTo`: every seek the user makes on the seek bar.
    virtual QCoro::Task<> userSeekTo(std::chrono::milliseconds position) = 0;

    virtual double playbackSpeed() const = 0;
    /// Signed: negative while playing backward.
    virtual Stream<double> playbackSpeedStream() const = 0;
    virtual QCoro::Task<> setPlaybackSpeed(double speed) = 0;

    /// Mutes or unmutes without waiting for the players.
    virtual void toggleMuting(bool mute) = 0;
    /// Mutes or unmutes, or without `mute` inverts the muted state.
    virtual QCoro::Task<> toggleMutingAsync(std::optional<bool> mute = std::nullopt) = 0;

    virtual std::chrono::milliseconds position() const = 0;
    virtual Stream<std::chrono::milliseconds> positionStream() const = 0;
    virtual std::chrono::milliseconds duration() const = 0;
    virtual Stream<std::chrono::milliseconds> durationStream() const = 0;
    /// How much of a running recording has reached the archive.
    virtual Stream<std::chrono::milliseconds> recordingDurationStream() const = 0;
    virtual Stream<bool> playingStream() const = 0;
    virtual Stream<bool> mutedStream() const = 0;
    virtual Stream<bool> audioEnabledStream() const = 0;

    /// Stops everything at once; the native players finish their disposal in the background, so
    /// the controller may be destroyed right after.
    virtual void dispose() = 0;
};

} // namespace zavro

#pragma once

#include "video_player/zavro_video_player_controller.h"

namespace zavro {

class ZavroVideoPlayerControllerImpl;

/// One window of a video (a scene with its margin) shown as if it were the whole video: positions
/// run from 0 to the window's length, and every seek is turned into the inner controller's time
/// and kept inside the window. Playback and all other state stay with the inner controller, which
/// the screen owns and keeps running after this one is disposed. Main thread.
class ClampedZavroVideoPlayerController : public ZavroVideoPlayerController
{
public:
    ClampedZavroVideoPlayerController(PlayerSceneClamp clamp,
                                      ZavroVideoPlayerControllerImpl &inner);
    ~ClampedZavroVideoPlayerController() override;

    const PlayerSceneClamp &clamp() const { return m_clamp; }

    /// The inner controller's position inside the window: before it 0, after it the length.
    std::chrono::milliseconds displayPosition(std::chrono::milliseconds innerPosition) const;
    /// A position of the window as the inner controller's position, kept inside the window.
    std::chrono::milliseconds innerPosition(std::chrono::milliseconds displayPosition) const;

    // ZavroVideoPlayerController
    const ZavroVideoPlayerValue &value() const override { return m_value.value(); }
    Stream<ZavroVideoPlayerValue> valueStream() const override { return m_value.stream(); }
    BehaviorSubject<bool> &controlsVisible() override { return m_controlsVisible; }
    /// The inner controller's load, a seek given in the window's time.
    QCoro::Task<Result<void>> load(VideoInfo video, std::optional<std::chrono::milliseconds> seek,
                                   bool autoplay) override;
    bool isPlaying() const override;
    bool isVisiblePlayerPlaying() const override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    /// At the window's end while paused, starts the window over.
    QCoro::Task<> playOrPause() override;
    QCoro::Task<> seekTo(std::chrono::milliseconds position) override;
    void markUserSeek(std::chrono::milliseconds position) override;
    QCoro::Task<> userSeekTo(std::chrono::milliseconds position) override;
    double playbackSpeed() const override;
    Stream<double> playbackSpeedStream() const override;
    QCoro::Task<> setPlaybackSpeed(double speed) override;
    void toggleMuting(bool mute) override;
    QCoro::Task<> toggleMutingAsync(std::optional<bool> mute = std::nullopt) override;
    std::chrono::milliseconds position() const override;
    Stream<std::chrono::milliseconds> positionStream() const override;
    /// The window's length, also before the inner video has loaded.
    std::chrono::milliseconds duration() const override { return m_clamp.length; }
    Stream<std::chrono::milliseconds> durationStream() const override;
    Stream<std::chrono::milliseconds> recordingDurationStream() const override;
    Stream<bool> playingStream() const override;
    Stream<bool> mutedStream() const override;
    Stream<bool> audioEnabledStream() const override;
    /// Stops following the inner controller and ends this one's own state; the inner controller
    /// and its players keep running.
    void dispose() override;

private:
    PlayerSceneClamp m_clamp;
    ZavroVideoPlayerControllerImpl &m_inner;
    BehaviorSubject<ZavroVideoPlayerValue> m_value;
    BehaviorSubject<bool> m_controlsVisible{true};
    BehaviorSubject<std::chrono::milliseconds> m_length;
    Subscription m_innerValues;
    bool m_disposed = false;
};

} // namespace zavro

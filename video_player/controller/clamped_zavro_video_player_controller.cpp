/*
 * Converts between the window's time and the inner controller's time and forwards playback, speed
 * and muting unchanged. Positions going in get the window's start added, positions coming out have
 * it subtracted, and both are held between 0 and the window's length. Inner values are copied into
 * a subject of its own, so this controller can be ended while the inner one keeps running. The
 * inner controller is held by reference and must outlive this object.
 */
#include "video_player/controller/clamped_zavro_video_player_controller.h"

#include "core/stream/stream_combinators.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include <algorithm>

namespace zavro {

using std::chrono::milliseconds;

namespace {

/// `position` of the inner video as a position of the window: before it 0, after it its length.
milliseconds toWindow(const PlayerSceneClamp &clamp, milliseconds position)
{
    // For a window starting at 10 s with a length of 5 s, 12 s becomes 2 s, 8 s becomes 0 and 20 s
    // becomes 5 s. The inner max keeps the upper bound from dropping below the lower one, which
    // std::clamp requires.
    return std::clamp(position - clamp.start, milliseconds{0},
                      std::max(clamp.length, milliseconds{0}));
}

} // namespace

ClampedZavroVideoPlayerController::ClampedZavroVideoPlayerController(
    PlayerSceneClamp clamp, ZavroVideoPlayerControllerImpl &inner)
    : m_clamp(clamp), m_inner(inner), m_value(inner.value()), m_length(clamp.length)
{
    // The callback holds `this`, so the subscription must be cancelled before the object goes;
    // dispose() does that.
    m_innerValues = inner.valueStream().listen([this](const ZavroVideoPlayerValue &value) {
        // The subject was seeded with the current inner value, so an equal one is not sent again.
        if (!(value == m_value.value()))
            m_value.add(value);
    });
}

ClampedZavroVideoPlayerController::~ClampedZavroVideoPlayerController()
{
    dispose();
}

milliseconds ClampedZavroVideoPlayerController::displayPosition(milliseconds innerPosition) const
{
    return toWindow(m_clamp, innerPosition);
}

milliseconds ClampedZavroVideoPlayerController::innerPosition(milliseconds displayPosition) const
{
    // In the same window, 7 s becomes 15 s and -1 s becomes 10 s.
    return m_clamp.start +
           std::clamp(displayPosition, milliseconds{0}, std::max(m_clamp.length, milliseconds{0}));
}

QCoro::Task<Result<void>> ClampedZavroVideoPlayerController::load(VideoInfo video,
                                                                  std::optional<milliseconds> seek,
                                                                  bool autoplay)
{
    // A missing seek stays missing; it is not replaced by the window's start.
    std::optional<milliseconds> innerSeek;
    if (seek)
        innerSeek = innerPosition(*seek);
    return m_inner.load(std::move(video), innerSeek, autoplay);
}

bool ClampedZavroVideoPlayerController::isPlaying() const
{
    return m_inner.isPlaying();
}

bool ClampedZavroVideoPlayerController::isVisiblePlayerPlaying() const
{
    return m_inner.isVisiblePlayerPlaying();
}

QCoro::Task<> ClampedZavroVideoPlayerController::play()
{
    return m_inner.play();
}

QCoro::Task<> ClampedZavroVideoPlayerController::pause()
{
    return m_inner.pause();
}

QCoro::Task<> ClampedZavroVideoPlayerController::playOrPause()
{
    // Taken before the first suspension, so the steps after it no longer go through `this`.
    auto &inner = m_inner;
    // position() stops at the window's length even when the inner video has run past it, so this
    // also catches an overrun.
    if (!inner.isVisiblePlayerPlaying() && position() >= m_clamp.length) {
        // At the window's end the window starts over.
        co_await inner.seekTo(m_clamp.start);
        co_await inner.play();
        co_return;
    }
    co_await inner.playOrPause();
}

QCoro::Task<> ClampedZavroVideoPlayerController::seekTo(milliseconds position)
{
    return m_inner.seekTo(innerPosition(position));
}

void ClampedZavroVideoPlayerController::markUserSeek(milliseconds position)
{
    m_inner.markUserSeek(innerPosition(position));
}

QCoro::Task<> ClampedZavroVideoPlayerController::userSeekTo(milliseconds position)
{
    return m_inner.userSeekTo(innerPosition(position));
}

double ClampedZavroVideoPlayerController::playbackSpeed() const
{
    return m_inner.playbackSpeed();
}

Stream<double> ClampedZavroVideoPlayerController::playbackSpeedStream() const
{
    return m_inner.playbackSpeedStream();
}

QCoro::Task<> ClampedZavroVideoPlayerController::setPlaybackSpeed(double speed)
{
    return m_inner.setPlaybackSpeed(speed);
}

void ClampedZavroVideoPlayerController::toggleMuting(bool mute)
{
    m_inner.toggleMuting(mute);
}

QCoro::Task<> ClampedZavroVideoPlayerController::toggleMutingAsync(std::optional<bool> mute)
{
    return m_inner.toggleMutingAsync(mute);
}

milliseconds ClampedZavroVideoPlayerController::position() const
{
    return displayPosition(m_inner.position());
}

Stream<milliseconds> ClampedZavroVideoPlayerController::positionStream() const
{
    // Copied into the lambda, so the mapped stream does not depend on this object's lifetime.
    const auto clamp = m_clamp;
    return map(m_inner.positionStream(),
               [clamp](const milliseconds &position) { return toWindow(clamp, position); });
}

Stream<milliseconds> ClampedZavroVideoPlayerController::durationStream() const
{
    // The subject keeps the length it was constructed with until dispose() closes it.
    return m_length.stream();
}

Stream<milliseconds> ClampedZavroVideoPlayerController::recordingDurationStream() const
{
    return m_length.stream();
}

Stream<bool> ClampedZavroVideoPlayerController::playingStream() const
{
    return m_inner.playingStream();
}

Stream<bool> ClampedZavroVideoPlayerController::mutedStream() const
{
    return m_inner.mutedStream();
}

Stream<bool> ClampedZavroVideoPlayerController::audioEnabledStream() const
{
    return m_inner.audioEnabledStream();
}

void ClampedZavroVideoPlayerController::dispose()
{
    // The destructor calls this again after an explicit dispose(); the flag makes the second call
    // do nothing.
    if (std::exchange(m_disposed, true))
        return;
    // Cancelled first, so no inner value can reach a closed subject.
    m_innerValues.cancel();
    m_controlsVisible.close();
    m_value.close();
    m_length.close();
}

} // namespace zavro

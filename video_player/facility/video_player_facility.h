#pragma once

#include "core/stream/stream.h"
#include "video_player/models/video_info.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// A URL to open with the request headers to send along.
struct EngineMediaSource
{
    std::string url;
    std::map<std::string, std::string> httpHeaders;
};

/// One line of the engine's log: the module ("ffmpeg", "lavf", "cplayer"), the level text
/// ("error", "warn", "info", "debug", ...) and the text without its line break.
struct MpvLogEntry
{
    std::string prefix;
    std::string level;
    std::string text;
};

/// The picture of one player for the view: the view asks it to draw a frame into its own pixels
/// and is told when a new frame is due. Shared between the player (which closes it before the
/// engine goes) and the views that show it; safe to call from the scene graph's render thread.
class VideoOutput
{
public:
    virtual ~VideoOutput() = default;
    /// The picture's size once the engine knows it.
    virtual std::optional<VideoSize> rect() const = 0;
    /// Emits each change of `rect()`; main thread.
    virtual Stream<std::optional<VideoSize>> rectChanged() const = 0;
    /// Draws the current frame into `pixels` (32-bit, 0xAARRGGBB in native order, `stride` bytes
    /// a line). False when nothing was drawn (no frame yet, or closed).
    virtual bool renderFrame(int width, int height, std::size_t stride, void *pixels) = 0;
    /// Called, on any thread, whenever a new frame can be drawn; a view posts an update from it.
    /// One listener; an empty function removes it.
    virtual void setFrameReadyCallback(std::function<void()> onFrameReady) = 0;
    /// Still usable: false once its player was disposed.
    virtual bool isOpen() const = 0;
};

/// One native player of the video player facility. The facility's streams and state follow the
/// engine's events; every operation runs on the main thread. Opening fails by throwing a
/// `FailureException` (or another exception) out of `open`.
class NativePlayer
{
public:
    virtual ~NativePlayer() = default;

    virtual QCoro::Task<> open(EngineMediaSource media, bool play) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seek(std::chrono::milliseconds position) = 0;
    /// The magnitude only; direction goes through the "play-dir" property.
    virtual QCoro::Task<> setRate(double rate) = 0;
    /// 0 to 100.
    virtual QCoro::Task<> setVolume(double volume) = 0;
    virtual QCoro::Task<> stop() = 0;
    /// Releases the engine; after it, nothing of the player may be used.
    virtual QCoro::Task<> dispose() = 0;

    virtual bool isPlaying() const = 0;
    virtual std::chrono::milliseconds position() const = 0;
    virtual std::chrono::milliseconds duration() const = 0;
    virtual double volume() const = 0;
    virtual double rate() const = 0;

    virtual Stream<bool> playingStream() const = 0;
    /// True once the end of the media is reached.
    virtual Stream<bool> completedStream() const = 0;
    virtual Stream<std::chrono::milliseconds> positionStream() const = 0;
    virtual Stream<std::chrono::milliseconds> durationStream() const = 0;
    virtual Stream<double> rateStream() const = 0;
    virtual Stream<bool> bufferingStream() const = 0;
    virtual Stream<MpvLogEntry> logStream() const = 0;

    /// The engine is libmpv itself: properties and the wakeup callback exist.
    virtual bool isNativeMpv() const = 0;
    /// Sets an engine property without waiting for its answer.
    virtual void setProperty(const std::string &name, const std::string &value) = 0;
    virtual QCoro::Task<std::optional<std::string>> property(std::string name) = 0;
    /// Clears the engine's wakeup callback synchronously, so that it no longer calls into a
    /// rendering engine that detaches. The player stays usable for disposal.
    virtual void severWakeupCallback() = 0;

    /// The picture of this player, created with it.
    virtual std::shared_ptr<VideoOutput> videoOutput() = 0;
};

/// Creates native players. One per engine; main thread.
class VideoPlayerFacility
{
public:
    virtual ~VideoPlayerFacility() = default;
    virtual std::unique_ptr<NativePlayer> createPlayer() = 0;
};

} // namespace zavro

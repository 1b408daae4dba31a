#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace zavro {

/// The pixel size of a video or of a viewport's content.
struct VideoSize
{
    double width = 0;
    double height = 0;
    bool operator==(const VideoSize &) const = default;
};

/// One video a player can open: on demand, live, or both.
struct VideoInfo
{
    std::string id;
    VideoSize size;
    std::optional<std::string> vodUrl;
    std::optional<std::string> liveUrl;
    std::map<std::string, std::string> requestHeaders;
    std::optional<std::chrono::system_clock::time_point> startTime;
    double timelineScale = 1.0;
    std::optional<std::chrono::milliseconds> latency;
    bool operator==(const VideoInfo &) const = default;
};

/// What the App needs of one video player: open a video, and steer position, speed, sound and
/// play/pause. The player engine implements it; the views show its surface by the player's id.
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
    virtual QCoro::Task<> seekTo(std::chrono::milliseconds position) = 0;
    virtual void dispose() = 0;
};

} // namespace zavro

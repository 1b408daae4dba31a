#pragma once

#include "core/async/task_set.h"
#include "core/result/failure.h"
#include "video_player/loader/media_loader.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zavro {

template <typename T> class SharedOutcome;

/// The process-wide playback gate that refuses 8K video on a device that cannot play it. The
/// device is checked at most once per process, at the first 8K video; a check that fails counts
/// as a device that cannot, for that video and every later one. Main thread only.
class EightKPlaybackPolicy : public std::enable_shared_from_this<EightKPlaybackPolicy>
{
public:
    /// True: this device cannot play 8K video.
    using DeviceCheck = std::function<QCoro::Task<bool>()>;
    /// The longer side of an 8K picture, in pixels.
    static constexpr double eightKLongerSide = 7680;

    explicit EightKPlaybackPolicy(DeviceCheck deviceCheck);
    ~EightKPlaybackPolicy();

    /// The desktop's check: it can play 8K.
    static DeviceCheck desktopDeviceCheck();

    /// None to let `video` play; `UnsupportedVideoResolution` to refuse it.
    QCoro::Task<std::optional<Failure>> check(VideoInfo video);
    /// `check` as the gate every player controller takes; it keeps the policy alive.
    PlaybackGate gate();

private:
    static QCoro::Task<> runDeviceCheck(DeviceCheck deviceCheck,
                                        std::shared_ptr<SharedOutcome<bool>> outcome);

    DeviceCheck m_deviceCheck;
    std::shared_ptr<SharedOutcome<bool>> m_deviceCannotPlay;
    TaskSet m_tasks;
};

class ServiceLocator;
/// Registers the one policy with the desktop's device check and installs its gate in the
/// registered video player library, so that every player controller created later asks it.
void installPlaybackGate(ServiceLocator &locator);

} // namespace zavro

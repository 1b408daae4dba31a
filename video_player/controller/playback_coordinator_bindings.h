#pragma once

#include "core/result/failure.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace zavro {

/// The hooks the playback driver of the coordinated playback installs on a player controller:
/// the controller's own play, pause, seek and live-edge requests, its player errors and
/// completions and the app's lifecycle reach the driver through them.
struct PlaybackCoordinatorBindings
{
    std::function<QCoro::Task<>()> play;
    std::function<QCoro::Task<>()> pause;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> seekToDisplayedPosition;
    std::function<QCoro::Task<>()> showLiveEdge;
    std::function<void(const Failure &)> onRendererFailure;
    /// With the VOD player's duration.
    std::function<void(std::chrono::milliseconds)> onRendererCompleted;
    std::function<void()> onAppInactive;
    std::function<void()> onAppHidden;
    std::function<void()> onAppResumed;
    std::function<std::optional<Stream<bool>>()> showsLivestreamOverride;
    /// The duration of the driver's track once it is final, else none.
    std::function<std::optional<std::chrono::milliseconds>()> durationOverride;
};

} // namespace zavro

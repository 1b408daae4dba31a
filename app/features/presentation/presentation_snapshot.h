#pragma once

#include "app/features/presentation/zavro_view_port_controller.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// The viewport of the main player at the moment of a snapshot.
struct PresentationViewportSnapshot
{
    ViewTransformation transformation;
    ViewMode mode = ViewMode::Free;
    bool allowBorders = true;
    VideoSize contentSize;
    double maxRotation = 0;
    bool operator==(const PresentationViewportSnapshot &) const = default;
};

/// What the main player shows, for the external display to reproduce.
struct PresentationSnapshot
{
    VideoInfo video;
    std::chrono::milliseconds position{0};
    bool isPlaying = false;
    double playbackSpeed = 1.0;
    PresentationViewportSnapshot viewport;
    std::optional<std::string> playbackHandleId;
    std::optional<std::int64_t> endpointGeneration;
    bool operator==(const PresentationSnapshot &) const = default;

    /// Changes exactly when a different video source must be opened: id, URL, live URL, start
    /// time, playback handle and endpoint generation joined by "|".
    std::string videoSignature() const;
};

/// A snapshot as the host sent it: numbered, so that a late one never undoes a newer one, and
/// stamped, so that a playing video can be placed where it is now.
struct PresentationSnapshotEnvelope
{
    std::int64_t revision = 0;
    std::chrono::system_clock::time_point sentAt;
    PresentationSnapshot snapshot;
    bool operator==(const PresentationSnapshotEnvelope &) const = default;

    /// The position to show at `now`: the snapshot's own while paused; while playing, moved on by
    /// the time since it was sent times the speed, in whole milliseconds. A clock behind the
    /// sender's gives the plain position.
    std::chrono::milliseconds
    currentTargetPosition(std::chrono::system_clock::time_point now) const;
};

} // namespace zavro

#pragma once

#include "panzoomer/controller/zavro_view_port_controller.h"
#include "video_player/zavro_video_player_controller.h"

#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

struct MethodCall;

/// The viewport of the main player at the moment of a snapshot.
struct PresentationViewportSnapshot
{
    ViewTransformation transformation;
    ViewMode mode = ViewMode::Free;
    bool allowBorders = true;
    VideoSize contentSize;
    double maxRotation = 0;
    bool operator==(const PresentationViewportSnapshot &) const = default;

    /// "translationX", "translationY", "scale", "mode" ("free", "constrained", "autozoom"),
    /// "allowBorders", "contentWidth", "contentHeight", "maxRotation".
    QVariantMap toMap() const;
    /// Never fails: a value that is not a map is the initial viewport, and every unreadable field
    /// takes its initial value (an unknown mode is free, only the bool false forbids borders).
    static PresentationViewportSnapshot fromMap(const QVariant &value);
};

/// What the main player shows, for the external display to reproduce.
struct PresentationSnapshot
{
    static constexpr const char *unboundKind = "presentation_state_v1";
    static constexpr const char *boundKind = "presentation_state_v2";
    /// The query value by which the media server tells the mirror's requests from the player's.
    static constexpr const char *mirrorConsumer = "presentationMirror";

    VideoInfo video;
    std::chrono::milliseconds position{0};
    bool isPlaying = false;
    double playbackSpeed = 1.0;
    PresentationViewportSnapshot viewport;
    std::optional<std::string> playbackHandleId;
    std::optional<std::int64_t> endpointGeneration;
    bool operator==(const PresentationSnapshot &) const = default;

    /// Fetched under a playback handle of the local media server: both the handle id and the
    /// endpoint generation are set.
    bool isHandleBound() const { return playbackHandleId && endpointGeneration; }
    /// The envelope kind this snapshot travels under.
    const char *wireKind() const { return isHandleBound() ? boundKind : unboundKind; }

    /// Changes exactly when a different video source must be opened: id, URL, live URL, start
    /// time, playback handle and endpoint generation joined by "|", an absent part as "null".
    std::string videoSignature() const;

    /// The map form: "video", then "playbackHandleId" and "endpointGeneration" (handle-bound
    /// only), "positionMs", "isPlaying", "playbackSpeed", "viewport". Request headers travel only
    /// in a snapshot that is not handle-bound. A QVariantMap keeps its keys sorted, not in the
    /// order written.
    QVariantMap toMap() const;
    /// The snapshot of a map as the mirror receives it, or none when the video has no id, no URL
    /// at all, or when a handle-bound snapshot is incomplete or names a URL other than its
    /// handle's on this machine. The map's "kind" decides whether it must be handle-bound.
    static std::optional<PresentationSnapshot> fromMap(const QVariantMap &map);

    /// The form in which the mirror fetches the video under a lease of its own: both URLs carry
    /// consumer=presentationMirror (other query parameters kept; a URL that does not parse stays as
    /// it is), the request headers are dropped, the handle is `handleId` at endpoint generation 0.
    PresentationSnapshot withPlaybackEndpoint(const std::string &handleId) const;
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

    /// The snapshot map with "kind", "revision" and "sentAtMs" added.
    static QVariantMap wire(QVariantMap snapshotMap, std::string_view kind, std::int64_t revision,
                            std::int64_t sentAtMs);
    /// The envelope map of `snapshot` under its own kind.
    static QVariantMap wire(const PresentationSnapshot &snapshot, std::int64_t revision,
                            std::chrono::system_clock::time_point sentAt);
    /// None unless "kind" is one of the two kinds and the snapshot reads.
    static std::optional<PresentationSnapshotEnvelope> fromMap(const QVariantMap &map);
    /// The envelope of a channel call whose arguments are an envelope map, else none.
    static std::optional<PresentationSnapshotEnvelope> fromMethodCall(const MethodCall &call);
};

/// A channel argument as a whole number, the way the snapshot reads its numbers: a real one
/// rounded half away from zero; none for anything else and for a number no 64-bit integer holds.
std::optional<std::int64_t> presentationWholeNumber(const QVariant &value);

} // namespace zavro

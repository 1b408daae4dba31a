#pragma once

#include "core/stream/stream.h"

#include <optional>

namespace zavro {

struct PresentationSnapshot;
class ZavroVideoPlayerController;
class ZavroViewPortController;

/// The player and the viewport of one open workspace page. Both belong to the page; the pair
/// only names them.
struct ActivePlayback
{
    ZavroVideoPlayerController *player = nullptr;
    ZavroViewPortController *viewport = nullptr;
    bool operator==(const ActivePlayback &) const = default;
};

/// Which page's playback the external-display mirror follows: at most one pair, the one of the
/// page opened last. A page registers its pair when it opens and clears it when it goes; a clear
/// of a pair that is no longer the registered one changes nothing, so a second page opened before
/// the first one's tear-down keeps its registration. Process-wide, main thread only.
class ActivePlaybackRegistry
{
public:
    /// Replaces whatever was registered; notifies when the pair differs from the stored one.
    void registerPlayback(const ActivePlayback &playback);
    /// Clears only when `playback` is the registered pair; notifies then.
    void clear(const ActivePlayback &playback);
    const std::optional<ActivePlayback> &current() const { return m_current.value(); }
    /// What the external display reproduces of the registered pair now: the player's video,
    /// position, play state and speed with the viewport's pan, zoom and setup; none without a
    /// pair or while its player has no video. Never bound to a playback handle.
    std::optional<PresentationSnapshot> currentSnapshot() const;
    /// The current pair (or none) first, then each change.
    Stream<std::optional<ActivePlayback>> changes() const { return m_current.stream(); }

private:
    BehaviorSubject<std::optional<ActivePlayback>> m_current{std::nullopt};
};

} // namespace zavro

/*
 * Tracks at most one active playback, announces changes to it through m_current, and builds on
 * request a snapshot of its player and viewport.
 */
#include "app/shared/presentation/active_playback_registry.h"

#include "app/features/presentation/presentation_snapshot.h"

namespace zavro {

void ActivePlaybackRegistry::registerPlayback(const ActivePlayback &playback)
{
    if (current() == playback)
        return;
    m_current.add(playback);
}

void ActivePlaybackRegistry::clear(const ActivePlayback &playback)
{
    // Only the current playback can be cleared. If B has replaced A, a late clear of A leaves B in
    // place.
    if (current() != playback)
        return;
    m_current.add(std::nullopt);
}

std::optional<PresentationSnapshot> ActivePlaybackRegistry::currentSnapshot() const
{
    const auto &playback = current();
    // Without a player or a loaded video there is nothing to capture. A missing viewport is
    // accepted below, and the snapshot then keeps its default viewport values.
    if (!playback || !playback->player || !playback->player->value().video)
        return std::nullopt;
    const auto &player = *playback->player;
    PresentationSnapshot snapshot;
    snapshot.video = *player.value().video;
    snapshot.position = player.position();
    snapshot.isPlaying = player.isVisiblePlayerPlaying();
    snapshot.playbackSpeed = player.playbackSpeed();
    if (playback->viewport) {
        const auto &view = playback->viewport->value();
        const auto &setup = view.viewSetup();
        snapshot.viewport.transformation = ViewTransformation::of(view.trafo());
        snapshot.viewport.mode = setup.mode();
        snapshot.viewport.allowBorders = setup.allowBorders();
        snapshot.viewport.contentSize = {setup.content().width, setup.content().height};
        snapshot.viewport.maxRotation = setup.maxRotation();
    }
    return snapshot;
}

} // namespace zavro

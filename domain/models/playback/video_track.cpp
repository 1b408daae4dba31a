/*
 * Derives a track's selection key, session end and changed copies from its fields.
 */
#include "domain/models/playback/video_track.h"

#include "core/format/trim.h"

namespace zavro {

TrackSelectionKey VideoTrack::selectionKey() const
{
    if (cameraId) {
        auto camera = trimmed(*cameraId);
        // A blank camera id counts as none; otherwise unrelated tracks with blank ids would share
        // one selection.
        if (!camera.empty())
            return {TrackSelectionKind::Camera, std::move(camera)};
    }
    return {TrackSelectionKind::StandaloneTrack, trackId};
}

std::optional<SessionInstant> VideoTrack::sessionEnd() const
{
    if (!duration)
        return std::nullopt;
    // Scaled by the same mapping as `coversSessionTime`, so this instant is the last one covered.
    return timelineMapping().sessionTimeForPosition(*duration);
}

VideoTrack VideoTrack::withLifecycle(TrackLifecycle next) const
{
    auto copy = *this;
    copy.lifecycle = next;
    return copy;
}

} // namespace zavro

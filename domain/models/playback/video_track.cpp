#include "domain/models/playback/video_track.h"

namespace zavro {

std::string trimmedWhiteSpace(const std::string &text)
{
    constexpr const char *blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

TrackSelectionKey VideoTrack::selectionKey() const
{
    if (cameraId) {
        auto camera = trimmedWhiteSpace(*cameraId);
        if (!camera.empty())
            return {TrackSelectionKind::Camera, std::move(camera)};
    }
    return {TrackSelectionKind::StandaloneTrack, trackId};
}

std::optional<SessionInstant> VideoTrack::sessionEnd() const
{
    if (!duration)
        return std::nullopt;
    return timelineMapping().sessionTimeForPosition(*duration);
}

VideoTrack VideoTrack::withLifecycle(TrackLifecycle next) const
{
    auto copy = *this;
    copy.lifecycle = next;
    return copy;
}

} // namespace zavro

/*
 * Maps a session's download progress to the bar's colour and fill, testing for unavailable sources
 * before the status, so that even a completed download draws grey and empty without them.
 */
#include "app/features/scene_container/download/download_rail_bar.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

constexpr std::uint32_t grey = 0xFF9E9E9E;
constexpr std::uint32_t green = 0xFF4CAF50;
constexpr std::uint32_t amber = 0xFFFFC107;

} // namespace

DownloadRailBar downloadRailBar(const std::optional<SessionDownloadProgress> &progress)
{
    if (!progress || progress->sourceUnavailable)
        return {grey, 0.0};
    switch (progress->status) {
    case DownloadStatus::Completed: return {green, 1.0};
    case DownloadStatus::Downloading: {
        // Tested for finiteness first, since std::clamp does not stop a NaN; 1.2 becomes 1.0.
        const double fraction = progress->progress();
        // A record with odd durations must not draw past the track.
        return {amber, std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0};
    }
    default: return {grey, 0.0};
    }
}

} // namespace zavro

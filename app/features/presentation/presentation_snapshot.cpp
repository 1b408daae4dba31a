#include "app/features/presentation/presentation_snapshot.h"

#include "core/time/iso_time.h"

#include <cmath>

namespace zavro {

std::string PresentationSnapshot::videoSignature() const
{
    std::string signature = video.id;
    const auto part = [&](const std::string &text) {
        signature += '|';
        signature += text;
    };
    part(video.vodUrl.value_or(""));
    part(video.liveUrl.value_or(""));
    part(video.startTime ? formatIsoTimeUtc(*video.startTime) : "");
    part(playbackHandleId.value_or(""));
    part(endpointGeneration ? std::to_string(*endpointGeneration) : "");
    return signature;
}

std::chrono::milliseconds
PresentationSnapshotEnvelope::currentTargetPosition(std::chrono::system_clock::time_point now) const
{
    if (!snapshot.isPlaying || now <= sentAt)
        return snapshot.position;
    const double elapsedMs = std::chrono::duration<double, std::milli>(now - sentAt).count();
    const double moved = elapsedMs * snapshot.playbackSpeed;
    // A speed from the wire may be anything; a non-finite advance would be no position.
    if (!std::isfinite(moved))
        return snapshot.position;
    return snapshot.position + std::chrono::milliseconds{std::llround(moved)};
}

} // namespace zavro

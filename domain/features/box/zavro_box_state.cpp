#include "domain/features/box/zavro_box_state.h"

namespace zavro {

std::optional<std::string> ZavroBoxState::connectedRecorderId() const
{
    if (const auto *connected = std::get_if<BoxDiscoveryConnected>(&discoveryStatus))
        return connected->recorderId;
    return std::nullopt;
}

const BoxRecording *ZavroBoxState::latestRecordingOf(const BoxCamera &camera) const
{
    const BoxRecording *latest = nullptr;
    for (const auto &recording : recordings)
        if (recording.cameraId == camera.id && (!latest || recording.startTime > latest->startTime))
            latest = &recording;
    return latest;
}

std::vector<BoxCamera> ZavroBoxState::disruptedCamerasOf(const std::string &sessionId) const
{
    std::vector<BoxCamera> disrupted;
    for (const auto &camera : cameras) {
        if (!camera.isDisrupted())
            continue;
        std::optional<std::string> session;
        if (camera.activeRecording && camera.activeRecording->sessionId)
            session = camera.activeRecording->sessionId;
        else if (const auto *latest = latestRecordingOf(camera))
            session = latest->sessionId;
        if (session == sessionId)
            disrupted.push_back(camera);
    }
    return disrupted;
}

} // namespace zavro

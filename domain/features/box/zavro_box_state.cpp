/*
 * Answers questions about one snapshot of the box by scanning its camera and recording lists at
 * each call; nothing is cached. What belongs to a camera is read from its active recording first,
 * with latestRecordingOf as the fallback. isFreeToStart and occupiesFor both build on isOccupied,
 * so a change there shifts both.
 */
#include "domain/features/box/zavro_box_state.h"

#include <algorithm>

namespace zavro {

std::optional<std::string> ZavroBoxState::connectedRecorderId() const
{
    if (const auto *connected = std::get_if<BoxDiscoveryConnected>(&discoveryStatus))
        return connected->recorderId;
    return std::nullopt;
}

const BoxRecording *ZavroBoxState::latestRecordingOf(const BoxCamera &camera) const
{
    // The result points into `recordings`, so it is valid only while that list stays unchanged and
    // alive.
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
        // An empty optional never equals a string, so a camera without a known session is left
        // out.
        if (sessionIdOfCamera(camera) == sessionId)
            disrupted.push_back(camera);
    }
    return disrupted;
}

bool ZavroBoxState::isOccupied(const BoxCamera &camera)
{
    switch (camera.runtimeState) {
    case BoxCameraRuntimeState::Starting:
    case BoxCameraRuntimeState::Recording:
    case BoxCameraRuntimeState::Stopping:
    case BoxCameraRuntimeState::Restarting:
    case BoxCameraRuntimeState::RestartFailed: return true;
    case BoxCameraRuntimeState::Idle:
    case BoxCameraRuntimeState::Unknown: break;
    }
    return camera.recordingIntent;
}

bool ZavroBoxState::isFreeToStart(const BoxCamera &camera)
{
    // A Ready camera whose runtime state is Unknown still counts as free unless it holds the
    // intent.
    return camera.status == BoxCameraStatus::Ready && !isOccupied(camera);
}

std::optional<std::string> ZavroBoxState::sessionIdOfCamera(const BoxCamera &camera) const
{
    // An active recording without a session falls through, so the answer may then come from an
    // older recording.
    if (camera.activeRecording && camera.activeRecording->sessionId)
        return camera.activeRecording->sessionId;
    if (const auto *latest = latestRecordingOf(camera))
        return latest->sessionId;
    return std::nullopt;
}

bool ZavroBoxState::occupiesFor(const BoxCamera &camera, const std::string &sessionId) const
{
    return isOccupied(camera) && sessionIdOfCamera(camera) == sessionId;
}

std::optional<std::string> ZavroBoxState::stopRecordingIdOf(const BoxCamera &camera) const
{
    // Here the active recording decides alone, whether or not it names a session.
    if (camera.activeRecording)
        return camera.activeRecording->recordingId;
    if (const auto *latest = latestRecordingOf(camera))
        return latest->uuid;
    return std::nullopt;
}

bool ZavroBoxState::isRecording() const
{
    return std::any_of(recordings.begin(), recordings.end(),
                       [](const BoxRecording &r) { return r.type == BoxRecordingType::Live; });
}

bool ZavroBoxState::holdsRecordingIntent() const
{
    return isRecording() || std::any_of(cameras.begin(), cameras.end(),
                                        [](const BoxCamera &c) { return c.recordingIntent; });
}

} // namespace zavro

#pragma once

#include "core/stream/stream.h"
#include "domain/features/box/box_discovery_status.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// A camera's connection state as the box reports it; a word the box adds later is `UnknownError`.
enum class BoxCameraStatus {
    Discovered,
    Ready,
    AuthenticationFailed,
    NotReachable,
    StreamNotFound,
    ConnectionRefused,
    UnknownError,
    Offline
};

/// One stream a camera offers; the URL carries no user-info that is only ":".
struct BoxCameraStream
{
    std::string type;
    std::string url;

    bool operator==(const BoxCameraStream &) const = default;
};

enum class BoxCameraRuntimeState {
    Idle,
    Starting,
    Recording,
    Stopping,
    Restarting,
    RestartFailed,
    Unknown
};

/// The recording a camera is writing now.
struct BoxCameraActiveRecording
{
    std::string recordingId;
    std::optional<std::string> sessionId;
    std::optional<std::string> entityId;
    std::optional<std::chrono::system_clock::time_point> startedAt;

    bool operator==(const BoxCameraActiveRecording &) const = default;
};

/// One camera of the connected box as the box reports it.
struct BoxCamera
{
    std::int64_t id = 0;
    /// The box means to record on this camera (and restarts it when it drops).
    bool recordingIntent = false;
    BoxCameraRuntimeState runtimeState = BoxCameraRuntimeState::Unknown;
    /// Why the last attempt failed: "auth_failed", "network_unreachable", … or none.
    std::optional<std::string> lastFailureClass;
    std::int64_t restartAttempts = 0;
    std::optional<std::chrono::system_clock::time_point> nextRestartAt;
    std::optional<BoxCameraActiveRecording> activeRecording;
    std::string name;
    BoxCameraStatus status = BoxCameraStatus::UnknownError;
    /// Degrees.
    double rotation = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<BoxCameraStream> streams;
    /// The box keeps this camera's recordings to itself.
    bool notShared = false;

    bool isDisrupted() const
    {
        return runtimeState == BoxCameraRuntimeState::Restarting ||
               runtimeState == BoxCameraRuntimeState::RestartFailed;
    }

    bool operator==(const BoxCamera &) const = default;
};

enum class BoxRecordingType { Live, Finished };

/// One recording the box lists.
struct BoxRecording
{
    std::string uuid;
    BoxRecordingType type = BoxRecordingType::Finished;
    std::int64_t cameraId = 0;
    std::chrono::system_clock::time_point startTime;
    std::optional<std::chrono::system_clock::time_point> abortedAt;
    std::optional<std::string> sessionId;
    std::optional<std::string> entityId;
    /// None while the recording runs and its length is not known yet.
    std::optional<std::chrono::milliseconds> duration;
    std::chrono::milliseconds latency{0};
    double width = 0;
    double height = 0;
    /// Degrees.
    double rotation = 0;
    std::string cameraName;
    /// The box's live playlist (or its only playlist), as the box reports it; may be empty.
    std::string url;
    /// The on-demand playlist; empty when the box offers none.
    std::string urlVod;
    /// The node id of the box that recorded it.
    std::optional<std::string> recorderNodeId;
    /// The codec as the box names it ("h264", "hevc", ...).
    std::string videoFormat;
    /// The box's own number for the recording; `uuid` is what the client keys on.
    std::int64_t id = 0;
    std::string thumbnail;
    std::optional<std::string> uploadStatus;
    bool uploadExcluded = false;
    bool sessionDeleted = false;
    std::optional<double> uploadProgress;
    std::optional<std::int64_t> uploadSegmentsTotal;
    std::optional<std::int64_t> uploadSegmentsUploaded;

    bool operator==(const BoxRecording &) const = default;
};

/// What the connected box tells of itself; the bundle hash is not carried.
struct BoxInfo
{
    std::string nodeId;
    std::string version;
    std::int64_t protocolVersion = 1;
    std::int64_t minAppBuild = 1;

    bool operator==(const BoxInfo &) const = default;
};

/// The UI state of the box link that views select from: who is connected, its cameras and its
/// recordings.
struct ZavroBoxState
{
    BoxDiscoveryStatus discoveryStatus = BoxDiscoveryUnknown{};
    std::vector<BoxCamera> cameras;
    std::vector<BoxRecording> recordings;

    /// The connected box's id; none unless connected.
    std::optional<std::string> connectedRecorderId() const;
    /// The camera's recording with the latest start (the first of equal starts); none without.
    const BoxRecording *latestRecordingOf(const BoxCamera &camera) const;
    /// The restarting or restart-failed cameras, in list order, whose active recording (else,
    /// without one or without its session, their latest recording) belongs to the session.
    std::vector<BoxCamera> disruptedCamerasOf(const std::string &sessionId) const;

    /// Starting, recording, stopping or restarting, or meant to record: idle and unknown count
    /// only through the intent.
    static bool isOccupied(const BoxCamera &camera);
    /// Ready and not occupied.
    static bool isFreeToStart(const BoxCamera &camera);
    /// The session of the camera's active recording, else of its latest recording.
    std::optional<std::string> sessionIdOfCamera(const BoxCamera &camera) const;
    /// Occupied, for that session.
    bool occupiesFor(const BoxCamera &camera, const std::string &sessionId) const;
    /// The id the stop goes to: the active recording's, else the latest recording's.
    std::optional<std::string> stopRecordingIdOf(const BoxCamera &camera) const;
    /// Some recording is live (aborted or not).
    bool isRecording() const;
    /// Recording, or some camera is meant to record.
    bool holdsRecordingIntent() const;

    bool operator==(const ZavroBoxState &) const = default;
};

/// The box link's UI state for the views; the box state container implements it.
class ZavroBoxStateSource
{
public:
    virtual ~ZavroBoxStateSource() = default;
    virtual ZavroBoxState current() const = 0;
    /// Replayed: the current state first, then every change.
    virtual Stream<ZavroBoxState> watch() = 0;
};

} // namespace zavro

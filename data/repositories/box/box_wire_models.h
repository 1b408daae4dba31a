#pragma once

#include "core/result/result.h"
#include "domain/features/box/zavro_box_state.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// What the box tells of itself at GET /api/info.
struct RecorderInfo
{
    std::string nodeId;
    std::string version;
    std::int64_t protocolVersion = 1;
    std::int64_t minAppBuild = 1;
    std::string bundleSha;

    bool operator==(const RecorderInfo &) const = default;
};

/// The camera's own login as the box lists it. It never leaves the wire model: no domain value,
/// text form or log line carries it.
struct CameraCredentials
{
    std::string user;
    std::string password;

    bool operator==(const CameraCredentials &) const = default;
};

struct CameraStream
{
    std::string type;
    std::string url;

    bool operator==(const CameraStream &) const = default;
};

struct ActiveRecordingResource
{
    std::string recordingId;
    std::optional<std::string> sessionId;
    std::optional<std::string> entityId;
    std::optional<std::chrono::system_clock::time_point> startedAt;

    bool operator==(const ActiveRecordingResource &) const = default;
};

enum class RecordingMode { Automatic, Manual, Schedule };
enum class RecordingType { Live, Finished };

/// One element of GET /api/cameras, and the "camera" of a recording.
struct CameraResource
{
    std::int64_t id = 0;
    std::string identifier;
    BoxCameraStatus status = BoxCameraStatus::UnknownError;
    std::string type;
    std::string name;
    std::optional<CameraCredentials> credentials;
    RecordingMode recordingMode = RecordingMode::Automatic;
    double rotation = 0;
    bool recordingIntent = false;
    std::string runtimeState;
    std::optional<std::string> lastFailureClass;
    std::int64_t restartAttempts = 0;
    std::optional<std::chrono::system_clock::time_point> nextRestartAt;
    std::vector<CameraStream> streams;
    std::optional<std::int64_t> videoWidth;
    std::optional<std::int64_t> videoHeight;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<ActiveRecordingResource> activeRecording;
    bool notShared = false;

    bool operator==(const CameraResource &) const = default;
    /// "CameraResource(id: 3, ...)": the credentials and the streams' user-info are masked.
    std::string toString() const;
};

/// The "data" of a recording and the body of the start-recording request.
struct RecordingData
{
    std::optional<std::string> sessionId;
    std::optional<std::string> entityId;

    bool operator==(const RecordingData &) const = default;
    /// Both keys always, null for a missing value.
    nlohmann::ordered_json toJson() const;
};

/// One element of GET /api/recordings.
struct RecordingResource
{
    std::int64_t id = 0;
    std::string uuid;
    RecordingType type = RecordingType::Finished;
    std::chrono::system_clock::time_point startTime;
    /// Seconds.
    std::optional<double> duration;
    std::int64_t width = 0;
    std::int64_t height = 0;
    double rotation = 0;
    RecordingData data;
    std::string url;
    std::string urlVod;
    CameraResource camera;
    std::optional<std::chrono::system_clock::time_point> abortedAt;
    std::string thumbnail;
    /// Seconds.
    double latency = 0;
    std::string videoFormat;
    std::optional<std::string> uploadStatus;
    bool uploadExcluded = false;
    bool sessionDeleted = false;
    std::optional<double> uploadProgress;
    std::optional<std::int64_t> uploadSegmentsTotal;
    std::optional<std::int64_t> uploadSegmentsUploaded;

    bool operator==(const RecordingResource &) const = default;
};

/// The box's answers, decoded tolerantly in type (a number for an integer may be real or a numeric
/// text, a boolean may be "true" or a number, a time ISO text or epoch milliseconds) but strictly
/// in presence: a required key missing or null, an unknown recording mode or type, or one bad
/// element fails the whole answer with a Decoding failure. An unknown camera status is
/// `UnknownError`.
Result<RecorderInfo> decodeRecorderInfo(const nlohmann::ordered_json &json);
Result<CameraResource> decodeCameraResource(const nlohmann::ordered_json &json);
Result<std::vector<CameraResource>> decodeCameraList(const nlohmann::ordered_json &json);
Result<RecordingResource> decodeRecordingResource(const nlohmann::ordered_json &json);
Result<std::vector<RecordingResource>> decodeRecordingList(const nlohmann::ordered_json &json);

BoxInfo toBoxInfo(const RecorderInfo &info);
/// Drops the credentials and every field the views do not use; a stream URL whose user-info is
/// only ":" loses it.
BoxCamera toBoxCamera(const CameraResource &camera);
/// Seconds become whole milliseconds (rounded); `recorderNodeId` is the listing box's node id.
BoxRecording toBoxRecording(const RecordingResource &recording,
                            std::optional<std::string> recorderNodeId);

/// The form the recordings cache stores: snake-case keys, seconds as reals, times as UTC text.
nlohmann::ordered_json boxRecordingToStoredJson(const BoxRecording &recording);
/// Reads the stored form back; an unknown "type" or a missing required key is a Decoding failure.
Result<BoxRecording> boxRecordingFromStoredJson(const nlohmann::ordered_json &json);

/// The URL without any user-info, for text forms and logs.
std::string urlWithoutUserInfo(const std::string &url);

} // namespace zavro

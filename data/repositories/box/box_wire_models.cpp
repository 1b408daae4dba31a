/*
 * Turns the box's JSON into typed wire resources, maps those to the domain values the views use,
 * and writes and reads the flat stored form of a recording. A field goes through a required or
 * optional lookup and then a converter for its type, and a value that does not fit throws
 * WireError with the key in its text. The readers therefore run inside decodeWith, which turns the
 * exception into a Decoding failure. Mapping to domain values comes after a successful decode and
 * has no failure result. It drops the camera login, turns seconds into milliseconds and translates
 * the runtime state. No mutable state is shared between calls.
 */
#include "data/repositories/box/box_wire_models.h"

#include "core/json/json_members.h"

#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <QUrl>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zavro {

using nlohmann::ordered_json;

namespace {

/// Raised inside the decoders only; every public decoder turns it into a Decoding failure.
struct WireError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Being noreturn lets the converters end in a call to this without a return value. The text holds
// the key and the reason but not the value, as in "rotation is required", so a rejected password
// does not reach the failure text.
[[noreturn]] void fail(std::string_view key, std::string_view what)
{
    throw WireError(std::string{key} + " " + std::string{what});
}

// The returned reference points into `object` and is valid only as long as that JSON is. Callers
// check with asObject first that they hold an object.
const ordered_json &required(const ordered_json &object, std::string_view key)
{
    const auto *value = jsonMember(object, key);
    if (!value)
        fail(key, "is required");
    return *value;
}

// Accepts an integer, a real or a numeric text. Reals are rounded to the nearest integer with
// halves away from zero, so 2.5 and "2.5" both give 3 and -2.5 gives -3.
std::int64_t asInteger(const ordered_json &value, std::string_view key)
{
    double number = 0;
    // Integers are taken directly, without the detour through double, which would lose digits
    // above 2^53.
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        std::size_t used = 0;
        // stod throws both for a text without a leading number, the empty one included, and for
        // one beyond the range of double. Both are reported as not a number.
        try {
            number = std::stod(text, &used);
        } catch (const std::exception &) {
            fail(key, "is not a number");
        }
        // stod stops at the first character it cannot use: "12abc" gives 12 with `used` at 2 of 5
        // characters. Comparing the lengths rejects such a text instead of taking its first
        // digits.
        if (used != text.size())
            fail(key, "is not a number");
    } else {
        fail(key, "is not a number");
    }
    // A peer can send 1e300 or NaN; neither fits an integer.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e18)
        fail(key, "is out of range");
    // The 9.0e18 bound above lies below the int64 limit of about 9.22e18, so neither the rounding
    // nor the cast can overflow.
    return static_cast<std::int64_t>(std::llround(number));
}

// Takes the same inputs as asInteger but keeps the fraction and has no bound on size other than
// being finite.
double asReal(const ordered_json &value, std::string_view key)
{
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        std::size_t used = 0;
        try {
            number = std::stod(text, &used);
        } catch (const std::exception &) {
            fail(key, "is not a number");
        }
        if (used != text.size())
            fail(key, "is not a number");
    } else {
        fail(key, "is not a number");
    }
    // stod also reads "nan" and "inf" as numbers, so a text can get this far without being finite.
    if (!std::isfinite(number))
        fail(key, "is not finite");
    return number;
}

// Only the exact text "true" counts as true. Other texts, such as "TRUE" or "1", are false and not
// an error, while a number is true unless it is zero. Lists and objects fail.
bool asBool(const ordered_json &value, std::string_view key)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_string())
        return value.get_ref<const std::string &>() == "true";
    if (value.is_number())
        return value.get<double>() != 0;
    fail(key, "is not a boolean");
}

// Unlike the number converters this one does not convert: an id sent as the number 7 fails where a
// text is expected.
std::string asText(const ordered_json &value, std::string_view key)
{
    if (!value.is_string())
        fail(key, "is not a text");
    return value.get<std::string>();
}

// A text is read as an ISO time only, so epoch milliseconds have to come as a JSON number. That
// number goes through asInteger and is rounded and range-checked there.
std::chrono::system_clock::time_point asTime(const ordered_json &value, std::string_view key)
{
    if (value.is_string()) {
        const auto parsed = parseIsoTime(value.get_ref<const std::string &>());
        if (!parsed)
            fail(key, "is not a date-time");
        return parsed->time;
    }
    if (value.is_number())
        return timeFromEpochMillis(asInteger(value, key));
    fail(key, "is not a date-time");
}

// Hands back the same reference, so it can wrap a lookup or, with the result ignored, serve as a
// check at the top of a reader.
const ordered_json &asObject(const ordered_json &value, std::string_view key)
{
    if (!value.is_object())
        fail(key, "is not an object");
    return value;
}

std::int64_t reqInt(const ordered_json &o, std::string_view k)
{
    return asInteger(required(o, k), k);
}
double reqReal(const ordered_json &o, std::string_view k)
{
    return asReal(required(o, k), k);
}
bool reqBool(const ordered_json &o, std::string_view k)
{
    return asBool(required(o, k), k);
}
std::string reqText(const ordered_json &o, std::string_view k)
{
    return asText(required(o, k), k);
}

// Lenient about presence only: an absent key gives nullopt, but a value that is there and does not
// fit still throws and fails the whole decode. The decltype call is never run; it only yields the
// converter's return type, so asReal gives an optional double.
template <typename Read>
auto optional(const ordered_json &object, std::string_view key, Read read)
    -> std::optional<decltype(read(object, key))>
{
    const auto *value = jsonMember(object, key);
    if (!value)
        return std::nullopt;
    return read(*value, key);
}

// An unlisted word becomes UnknownError instead of throwing, so one new status does not make the
// whole camera list fail. The result is then the same as for "unknown-error".
BoxCameraStatus cameraStatusFromWire(const std::string &text)
{
    static const std::pair<const char *, BoxCameraStatus> words[] = {
        {"discovered", BoxCameraStatus::Discovered},
        {"ready", BoxCameraStatus::Ready},
        {"authentication-failed", BoxCameraStatus::AuthenticationFailed},
        {"not-reachable", BoxCameraStatus::NotReachable},
        {"stream-not-found", BoxCameraStatus::StreamNotFound},
        {"connection-refused", BoxCameraStatus::ConnectionRefused},
        {"unknown-error", BoxCameraStatus::UnknownError},
        {"offline", BoxCameraStatus::Offline},
    };
    for (const auto &[word, status] : words)
        if (text == word)
            return status;
    return BoxCameraStatus::UnknownError;
}

// Strict, unlike the camera status: an unlisted mode fails the camera, and with it the list or
// recording that contains it.
RecordingMode recordingModeFromWire(const std::string &text)
{
    if (text == "automatic")
        return RecordingMode::Automatic;
    if (text == "manual")
        return RecordingMode::Manual;
    if (text == "schedule")
        return RecordingMode::Schedule;
    fail("recording_mode", "has an unknown value");
}

// Shared by the box's answer and the stored form, which use the same two words. An unlisted word
// throws in both.
RecordingType recordingTypeFromWire(const std::string &text, std::string_view key)
{
    if (text == "live")
        return RecordingType::Live;
    if (text == "finished")
        return RecordingType::Finished;
    fail(key, "has an unknown value");
}

// Called when mapping to the domain, not while decoding, so CameraResource keeps the box's own
// word and an unlisted one becomes Unknown only in BoxCamera. These words use underscores where
// the status words use hyphens.
BoxCameraRuntimeState runtimeStateFromWire(const std::string &text)
{
    static const std::pair<const char *, BoxCameraRuntimeState> words[] = {
        {"idle", BoxCameraRuntimeState::Idle},
        {"starting", BoxCameraRuntimeState::Starting},
        {"recording", BoxCameraRuntimeState::Recording},
        {"stopping", BoxCameraRuntimeState::Stopping},
        {"restarting", BoxCameraRuntimeState::Restarting},
        {"restart_failed", BoxCameraRuntimeState::RestartFailed},
    };
    for (const auto &[word, state] : words)
        if (text == word)
            return state;
    return BoxCameraRuntimeState::Unknown;
}

// Only the node id and version must be there. An answer without the two number keys counts as
// protocol 1 and minimum build 1, and a missing bundle_sha becomes an empty text.
RecorderInfo readRecorderInfo(const ordered_json &json)
{
    asObject(json, "info");
    RecorderInfo info;
    info.nodeId = reqText(json, "node_id");
    info.version = reqText(json, "version");
    info.protocolVersion = optional(json, "protocol_version", asInteger).value_or(1);
    info.minAppBuild = optional(json, "min_app_build", asInteger).value_or(1);
    info.bundleSha = optional(json, "bundle_sha", asText).value_or("");
    return info;
}

// Only the recording id is required; the session, entity and start time may each be absent.
ActiveRecordingResource readActiveRecording(const ordered_json &json)
{
    asObject(json, "active_recording");
    ActiveRecordingResource active;
    active.recordingId = reqText(json, "recording_id");
    active.sessionId = optional(json, "session_id", asText);
    active.entityId = optional(json, "entity_id", asText);
    active.startedAt = optional(json, "started_at", asTime);
    return active;
}

// Reads a camera from the camera list as well as the one nested in a recording, so a key made
// required here is required in both answers.
CameraResource readCamera(const ordered_json &json)
{
    asObject(json, "camera");
    CameraResource camera;
    camera.id = reqInt(json, "id");
    camera.identifier = reqText(json, "identifier");
    camera.status = cameraStatusFromWire(reqText(json, "status"));
    camera.type = reqText(json, "type");
    camera.name = reqText(json, "name");
    // The login may be absent, but once it is there it needs both user and password; half a login
    // fails the camera.
    if (const auto *credentials = jsonMember(json, "credentials")) {
        asObject(*credentials, "credentials");
        camera.credentials =
            CameraCredentials{reqText(*credentials, "user"), reqText(*credentials, "password")};
    }
    camera.recordingMode = recordingModeFromWire(reqText(json, "recording_mode"));
    camera.rotation = reqReal(json, "rotation");
    camera.recordingIntent = reqBool(json, "recording_intent");
    camera.runtimeState = reqText(json, "runtime_state");
    camera.lastFailureClass = optional(json, "last_failure_class", asText);
    camera.restartAttempts = reqInt(json, "restart_attempts");
    camera.nextRestartAt = optional(json, "next_restart_at", asTime);
    // The list itself is required but may be empty, which leaves the camera without streams.
    const auto &streams = required(json, "streams");
    if (!streams.is_array())
        fail("streams", "is not a list");
    for (const auto &stream : streams) {
        asObject(stream, "stream");
        camera.streams.push_back(CameraStream{reqText(stream, "type"), reqText(stream, "url")});
    }
    camera.videoWidth = optional(json, "video_width", asInteger);
    camera.videoHeight = optional(json, "video_height", asInteger);
    camera.width = reqInt(json, "width");
    camera.height = reqInt(json, "height");
    if (const auto *active = jsonMember(json, "active_recording"))
        camera.activeRecording = readActiveRecording(*active);
    camera.notShared = optional(json, "not_shared", asBool).value_or(false);
    return camera;
}

// Both "data" and "camera" must be present as objects. The nested camera is read in full, so a
// fault in any of its required fields fails the recording even though the domain value keeps only
// its id and name.
RecordingResource readRecording(const ordered_json &json)
{
    asObject(json, "recording");
    RecordingResource recording;
    recording.id = reqInt(json, "id");
    recording.uuid = reqText(json, "uuid");
    recording.type = recordingTypeFromWire(reqText(json, "type"), "type");
    recording.startTime = asTime(required(json, "start_time"), "start_time");
    recording.duration = optional(json, "duration", asReal);
    recording.width = reqInt(json, "width");
    recording.height = reqInt(json, "height");
    recording.rotation = reqReal(json, "rotation");
    // The object is required while its two keys are not, so a recording tied to no session sends
    // "data" with nulls or with nothing in it.
    const auto &data = asObject(required(json, "data"), "data");
    recording.data.sessionId = optional(data, "session_id", asText);
    recording.data.entityId = optional(data, "entity_id", asText);
    recording.url = reqText(json, "url");
    recording.urlVod = reqText(json, "url_vod");
    recording.camera = readCamera(required(json, "camera"));
    recording.abortedAt = optional(json, "aborted_at", asTime);
    recording.thumbnail = reqText(json, "thumbnail");
    recording.latency = reqReal(json, "latency");
    recording.videoFormat = reqText(json, "video_format");
    recording.uploadStatus = optional(json, "upload_status", asText);
    recording.uploadExcluded = optional(json, "upload_excluded", asBool).value_or(false);
    recording.sessionDeleted = optional(json, "session_deleted", asBool).value_or(false);
    recording.uploadProgress = optional(json, "upload_progress", asReal);
    recording.uploadSegmentsTotal = optional(json, "upload_segments_total", asInteger);
    recording.uploadSegmentsUploaded = optional(json, "upload_segments_uploaded", asInteger);
    return recording;
}

// The boundary between exceptions and results: the readers throw and callers of the public
// decoders get a Failure. Besides WireError it catches the JSON library's own exceptions. Other
// exceptions pass through. T has to be named by the caller, since it appears only in the return
// type.
template <typename T, typename Read> Result<T> decodeWith(const ordered_json &json, Read read)
{
    try {
        return read(json);
    } catch (const WireError &e) {
        return Failure::decoding(e.what());
    } catch (const nlohmann::json::exception &e) {
        return Failure::decoding(e.what());
    }
}

// All or nothing: the first element that throws discards those already read, so callers never get
// a shortened list. An empty list is a success with no items.
template <typename T, typename Read>
Result<std::vector<T>> decodeListWith(const ordered_json &json, Read read)
{
    return decodeWith<std::vector<T>>(json, [&](const ordered_json &list) {
        if (!list.is_array())
            throw WireError("the answer is not a list");
        std::vector<T> items;
        items.reserve(list.size());
        for (const auto &element : list)
            items.push_back(read(element));
        return items;
    });
}

// Rounds to the nearest millisecond, so 12.3456 gives 12346. Values out of range give 0 instead of
// an error; a finite input can still get there, as 1e306 times 1000 is infinite.
std::chrono::milliseconds secondsToMillis(double seconds)
{
    const double millis = std::round(seconds * 1000.0);
    // Beyond about 292 million years a count of milliseconds overflows; no recording lasts that.
    if (!std::isfinite(millis) || std::fabs(millis) > 9.0e18)
        return std::chrono::milliseconds{0};
    return std::chrono::milliseconds{static_cast<std::int64_t>(millis)};
}

// The way back for the stored form: 12346 becomes 12.346. That has no exact binary form, but the
// rounding in secondsToMillis restores 12346 when it is read.
double millisToSeconds(std::chrono::milliseconds millis)
{
    return static_cast<double>(millis.count()) / 1000.0;
}

std::string streamUrlForDomain(const std::string &url)
{
    QUrl parsed(QString::fromStdString(url));
    // Only the empty login ":" is dropped; any other user-info is the box's and stays as it came.
    if (parsed.isValid() && parsed.userName().isEmpty() && parsed.password().isEmpty() &&
        url.find(":@") != std::string::npos) {
        parsed.setUserInfo(QString());
        return parsed.toString(QUrl::FullyEncoded).toStdString();
    }
    return url;
}

} // namespace

std::string urlWithoutUserInfo(const std::string &url)
{
    const auto scheme = url.find("://");
    const auto hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    // Ending the search at the first '/', '?' or '#' keeps an '@' in the path or query from being
    // taken for the end of the login.
    const auto authorityEnd = url.find_first_of("/?#", hostStart);
    // Searching backwards finds the last '@' of the host part, so a password that itself contains
    // '@' is removed whole.
    const auto at = url.rfind('@', authorityEnd == std::string::npos ? url.size() : authorityEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

// Shows whether a login exists but not what it is. Stream URLs can carry a login of their own and
// are stripped one by one, so a field added here that holds a URL needs the same treatment.
std::string CameraResource::toString() const
{
    std::string text = "CameraResource(id: " + std::to_string(id) + ", identifier: " + identifier +
                       ", name: " + name + ", type: " + type +
                       ", credentials: " + (credentials ? "[REDACTED]" : "none") + ", streams: [";
    for (std::size_t i = 0; i < streams.size(); ++i)
        text += (i ? ", " : "") + streams[i].type + " " + urlWithoutUserInfo(streams[i].url);
    return text + "])";
}

ordered_json RecordingData::toJson() const
{
    // The JSON library makes an object of a braced list when each element is a pair that starts
    // with a text, and ordered_json keeps the keys in the order written.
    return ordered_json{{"session_id", jsonTextOrNull(sessionId)},
                        {"entity_id", jsonTextOrNull(entityId)}};
}

Result<RecorderInfo> decodeRecorderInfo(const ordered_json &json)
{
    return decodeWith<RecorderInfo>(json, readRecorderInfo);
}

Result<CameraResource> decodeCameraResource(const ordered_json &json)
{
    return decodeWith<CameraResource>(json, readCamera);
}

Result<std::vector<CameraResource>> decodeCameraList(const ordered_json &json)
{
    return decodeListWith<CameraResource>(json, readCamera);
}

Result<RecordingResource> decodeRecordingResource(const ordered_json &json)
{
    return decodeWith<RecordingResource>(json, readRecording);
}

Result<std::vector<RecordingResource>> decodeRecordingList(const ordered_json &json)
{
    return decodeListWith<RecordingResource>(json, readRecording);
}

// The bundle sha stays behind in RecorderInfo.
BoxInfo toBoxInfo(const RecorderInfo &info)
{
    return BoxInfo{info.nodeId, info.version, info.protocolVersion, info.minAppBuild};
}

BoxCamera toBoxCamera(const CameraResource &camera)
{
    BoxCamera box;
    box.id = camera.id;
    box.name = camera.name;
    box.status = camera.status;
    box.recordingIntent = camera.recordingIntent;
    // The word from the box becomes an enum here, and one that is not listed becomes Unknown.
    box.runtimeState = runtimeStateFromWire(camera.runtimeState);
    box.lastFailureClass = camera.lastFailureClass;
    box.restartAttempts = camera.restartAttempts;
    box.nextRestartAt = camera.nextRestartAt;
    box.rotation = camera.rotation;
    box.width = camera.width;
    box.height = camera.height;
    for (const auto &stream : camera.streams)
        box.streams.push_back(BoxCameraStream{stream.type, streamUrlForDomain(stream.url)});
    if (camera.activeRecording) {
        const auto &active = *camera.activeRecording;
        box.activeRecording = BoxCameraActiveRecording{active.recordingId, active.sessionId,
                                                       active.entityId, active.startedAt};
    }
    box.notShared = camera.notShared;
    return box;
}

// Flattens the nested camera and data objects into plain fields. The node id is passed in because
// the recording's own JSON does not carry it.
BoxRecording toBoxRecording(const RecordingResource &recording,
                            std::optional<std::string> recorderNodeId)
{
    BoxRecording box;
    box.id = recording.id;
    box.uuid = recording.uuid;
    box.type = recording.type == RecordingType::Finished ? BoxRecordingType::Finished
                                                         : BoxRecordingType::Live;
    box.startTime = recording.startTime;
    // A missing duration stays empty, so a recording without a known length can be told from one
    // of 0 ms. The latency is required and is always converted.
    if (recording.duration)
        box.duration = secondsToMillis(*recording.duration);
    box.latency = secondsToMillis(recording.latency);
    box.width = static_cast<double>(recording.width);
    box.height = static_cast<double>(recording.height);
    box.rotation = recording.rotation;
    box.cameraId = recording.camera.id;
    box.cameraName = recording.camera.name;
    box.url = recording.url;
    box.urlVod = recording.urlVod;
    box.thumbnail = recording.thumbnail;
    box.abortedAt = recording.abortedAt;
    box.sessionId = recording.data.sessionId;
    box.entityId = recording.data.entityId;
    box.recorderNodeId = std::move(recorderNodeId);
    box.videoFormat = recording.videoFormat;
    box.uploadStatus = recording.uploadStatus;
    box.uploadExcluded = recording.uploadExcluded;
    box.sessionDeleted = recording.sessionDeleted;
    box.uploadProgress = recording.uploadProgress;
    box.uploadSegmentsTotal = recording.uploadSegmentsTotal;
    box.uploadSegmentsUploaded = recording.uploadSegmentsUploaded;
    return box;
}

// Keys and units have to match boxRecordingFromStoredJson: a required key renamed on one side only
// makes each stored recording fail to read. The layout is flat, with camera_id and session_id at
// the top level, so the decoders for the box's answers cannot read it.
ordered_json boxRecordingToStoredJson(const BoxRecording &r)
{
    const auto time = [](const std::optional<std::chrono::system_clock::time_point> &t) {
        return t ? ordered_json(formatIsoTimeUtc(*t)) : ordered_json(nullptr);
    };
    // Generic because it serves both the real progress and the integer segment counts. An empty
    // value is written as null, so every stored recording has the same set of keys.
    const auto optionalNumber = [](const auto &value) {
        return value ? ordered_json(*value) : ordered_json(nullptr);
    };
    return ordered_json{
        {"id", r.id},
        {"uuid", r.uuid},
        {"type", r.type == BoxRecordingType::Finished ? "finished" : "live"},
        {"start_time", formatIsoTimeUtc(r.startTime)},
        {"latency", millisToSeconds(r.latency)},
        {"duration", r.duration ? ordered_json(millisToSeconds(*r.duration)) : ordered_json()},
        {"width", r.width},
        {"height", r.height},
        {"rotation", r.rotation},
        {"camera_id", r.cameraId},
        {"camera_name", r.cameraName},
        {"url", r.url},
        {"url_vod", r.urlVod},
        {"thumbnail", r.thumbnail},
        {"aborted_at", time(r.abortedAt)},
        {"session_id", jsonTextOrNull(r.sessionId)},
        {"entity_id", jsonTextOrNull(r.entityId)},
        {"recorder_node_id", jsonTextOrNull(r.recorderNodeId)},
        {"video_format", r.videoFormat},
        {"upload_status", jsonTextOrNull(r.uploadStatus)},
        {"upload_excluded", r.uploadExcluded},
        {"session_deleted", r.sessionDeleted},
        {"upload_progress", optionalNumber(r.uploadProgress)},
        {"upload_segments_total", optionalNumber(r.uploadSegmentsTotal)},
        {"upload_segments_uploaded", optionalNumber(r.uploadSegmentsUploaded)},
    };
}

// Runs inside decodeWith and so reports bad stored data the same way as a bad answer from the box.
// Missing upload_excluded and session_deleted read as false, and the other optional fields stay
// empty.
Result<BoxRecording> boxRecordingFromStoredJson(const ordered_json &json)
{
    return decodeWith<BoxRecording>(json, [](const ordered_json &o) {
        asObject(o, "recording");
        BoxRecording r;
        r.id = reqInt(o, "id");
        r.uuid = reqText(o, "uuid");
        r.type = recordingTypeFromWire(reqText(o, "type"), "type") == RecordingType::Finished
                     ? BoxRecordingType::Finished
                     : BoxRecordingType::Live;
        r.startTime = asTime(required(o, "start_time"), "start_time");
        r.latency = secondsToMillis(reqReal(o, "latency"));
        // Kept apart from the required fields so that a null duration stays empty and does not
        // turn into 0 ms.
        if (const auto seconds = optional(o, "duration", asReal))
            r.duration = secondsToMillis(*seconds);
        // Width and height are reals here, as in BoxRecording, while the box's answer has them
        // read as integers.
        r.width = reqReal(o, "width");
        r.height = reqReal(o, "height");
        r.rotation = reqReal(o, "rotation");
        r.cameraId = reqInt(o, "camera_id");
        r.cameraName = reqText(o, "camera_name");
        r.url = reqText(o, "url");
        r.urlVod = reqText(o, "url_vod");
        r.thumbnail = reqText(o, "thumbnail");
        r.abortedAt = optional(o, "aborted_at", asTime);
        r.sessionId = optional(o, "session_id", asText);
        r.entityId = optional(o, "entity_id", asText);
        r.recorderNodeId = optional(o, "recorder_node_id", asText);
        r.videoFormat = reqText(o, "video_format");
        r.uploadStatus = optional(o, "upload_status", asText);
        r.uploadExcluded = optional(o, "upload_excluded", asBool).value_or(false);
        r.sessionDeleted = optional(o, "session_deleted", asBool).value_or(false);
        r.uploadProgress = optional(o, "upload_progress", asReal);
        r.uploadSegmentsTotal = optional(o, "upload_segments_total", asInteger);
        r.uploadSegmentsUploaded = optional(o, "upload_segments_uploaded", asInteger);
        return r;
    });
}

} // namespace zavro

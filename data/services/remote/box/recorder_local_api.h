#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <variant>

namespace zavro {

class TimerSource;

enum class RecordingDeleteScope { Local, Everywhere };

struct RecordingDeleted
{
    /// The cloud copy of the recording stays.
    bool cloudCopyKept = false;
    bool operator==(const RecordingDeleted &) const = default;
};
/// The box refused with an HTTP 409 whose "error" names why ("recording_active", ...).
struct RecordingDeleteRefused
{
    std::string errorCode;
    bool operator==(const RecordingDeleteRefused &) const = default;
};
struct RecordingDeleteFailed
{
    bool operator==(const RecordingDeleteFailed &) const = default;
};
using RecordingDeleteOutcome =
    std::variant<RecordingDeleted, RecordingDeleteRefused, RecordingDeleteFailed>;

/// The box administration calls on one recording, with the box's admin token as bearer. Each
/// call builds a client for the box's own base URL, so the token goes to that box and nowhere
/// else; no redirect is followed. Failures are logged here and answered as plain outcomes. Main
/// thread only.
class RecorderLocalApi
{
public:
    explicit RecorderLocalApi(std::shared_ptr<TimerSource> timers = {});

    /// POST "/api/admin/recordings/<uuid>/exclude": true on success, false on any failure.
    QCoro::Task<bool> excludeRecording(std::string adminToken, std::string boxBaseUrl,
                                       std::string uuid);
    /// DELETE "/api/admin/recordings/<uuid>" with {"scope": "local" | "everywhere"}.
    QCoro::Task<RecordingDeleteOutcome> deleteRecording(std::string adminToken,
                                                        std::string boxBaseUrl, std::string uuid,
                                                        RecordingDeleteScope scope);

private:
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace zavro

#pragma once

#include "domain/features/recorder_setup/recorder_input_records.h"
#include "domain/features/recorder_setup/recorder_network.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

/// What the box says of its first set-up.
struct RecorderSetupStatus
{
    bool provisioned = false;
    std::optional<std::string> recorderId;
    std::optional<std::string> linkCode;
    std::optional<std::string> adminEmail;
    bool operator==(const RecorderSetupStatus &) const = default;
};

/// The box's answer to its first set-up: the admin token of the new password and its id.
struct RecorderProvisionResult
{
    std::string adminToken;
    std::string recorderId;
    bool operator==(const RecorderProvisionResult &) const = default;
};

/// The box's signed request for a new admin password, which the App carries to the relay; the
/// payload and signature are opaque here.
struct PasswordResetRelayResult
{
    std::string relayUrl;
    std::string relayPayload;
    std::string relaySignature;
    /// The hint of the stored address the box gives, shown to the user.
    std::string emailHint;
    bool operator==(const PasswordResetRelayResult &) const = default;
};

struct PasswordResetRequestResult
{
    bool rateLimited = false;
    std::optional<PasswordResetRelayResult> result;
    bool operator==(const PasswordResetRequestResult &) const = default;
};

/// `error` is the box's code, "network_error" or "unknown"; none on success.
struct AdminPasswordChangeResult
{
    std::optional<std::string> error;
    bool success = false;
    bool operator==(const AdminPasswordChangeResult &) const = default;
};

struct AdminInfo
{
    std::string name;
    std::string email;
    bool operator==(const AdminInfo &) const = default;
};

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
    std::string error;
    bool operator==(const RecordingDeleteRefused &) const = default;
};
struct RecordingDeleteFailed
{
    bool operator==(const RecordingDeleteFailed &) const = default;
};
using RecordingDeleteResult =
    std::variant<RecordingDeleted, RecordingDeleteRefused, RecordingDeleteFailed>;

struct RecorderAvailableUpdate
{
    std::string version;
    std::string bundleSha;
    std::optional<std::chrono::system_clock::time_point> detectedAt;
    bool operator==(const RecorderAvailableUpdate &) const = default;
};

struct RecorderAutoUpdateSettings
{
    bool enabled = false;
    std::optional<RecorderAvailableUpdate> availableUpdate;
    bool operator==(const RecorderAutoUpdateSettings &) const = default;
};

enum class RecorderUpdateStartOutcome { started, alreadyRunning, failed };

/// The box's set-up and administration API on the local network. Every call builds its own
/// client for the box base URL it is given (scheme, host and port, without "/api"), so an admin
/// token goes to that box only. No call throws: each logs its failure (status and kind, never a
/// body) and answers in its own failure shape. Main thread only.
class RecorderLocalApi
{
public:
    virtual ~RecorderLocalApi() = default;

    /// The base URL the two set-up calls go to now: the box discovery knows, else the box's LAN
    /// host name resolved to its numeric address; none when neither gives one.
    virtual QCoro::Task<std::optional<std::string>> setupBaseUrl() = 0;
    virtual QCoro::Task<std::optional<RecorderSetupStatus>> getSetupStatus() = 0;
    /// The set-up status of the box at this base URL (the box an admin dialog was opened for).
    virtual QCoro::Task<std::optional<RecorderSetupStatus>>
    getSetupStatusAt(std::string baseUrl) = 0;
    /// A password with spaces at either end is refused without a request: the sign-in trims.
    virtual QCoro::Task<std::optional<RecorderProvisionResult>>
    provisionRecorder(std::optional<std::string> email, std::string name, std::string password) = 0;
    virtual QCoro::Task<std::optional<std::string>> login(std::string baseUrl,
                                                          std::string password) = 0;
    virtual QCoro::Task<PasswordResetRequestResult> requestPasswordReset(std::string baseUrl) = 0;
    /// Only to a relay on the configured cloud or relay origin; false for any other address.
    virtual QCoro::Task<bool> relayPasswordReset(PasswordResetRelayResult reset) = 0;
    /// Whether `relayPasswordReset` would carry a request to `relayUrl` at all, so that a relay
    /// address it refuses can be told apart from a relay that could not be reached.
    virtual bool relaysTo(const std::string &relayUrl) const
    {
        (void)relayUrl;
        return true;
    }
    /// A new password that is empty or has spaces at its ends is refused ("validation") without
    /// a request: the sign-in trims.
    virtual QCoro::Task<AdminPasswordChangeResult> changeAdminPassword(std::string token,
                                                                       std::string baseUrl,
                                                                       std::string currentPassword,
                                                                       std::string newPassword) = 0;
    virtual QCoro::Task<std::optional<AdminInfo>> fetchAdminInfo(std::string token,
                                                                 std::string baseUrl) = 0;
    virtual QCoro::Task<bool> updateAdminConfig(std::string token, std::string baseUrl,
                                                std::string email, std::string name) = 0;
    virtual QCoro::Task<std::optional<bool>> fetchUploadEnabled(std::string token,
                                                                std::string baseUrl) = 0;
    virtual QCoro::Task<bool> setUploadEnabled(std::string token, std::string baseUrl,
                                               bool enabled) = 0;
    virtual QCoro::Task<RecordingDeleteResult> deleteRecording(std::string token,
                                                               std::string baseUrl,
                                                               std::string recordingId,
                                                               RecordingDeleteScope scope) = 0;
    virtual QCoro::Task<bool> excludeRecording(std::string token, std::string baseUrl,
                                               std::string recordingId) = 0;
    virtual QCoro::Task<std::optional<std::string>> fetchNetworkMode(std::string token,
                                                                     std::string baseUrl) = 0;
    virtual QCoro::Task<std::optional<RecorderAutoUpdateSettings>>
    fetchAutoUpdate(std::string token, std::string baseUrl) = 0;
    virtual QCoro::Task<std::optional<RecorderAutoUpdateSettings>>
    setAutoUpdateEnabled(std::string token, std::string baseUrl, bool enabled) = 0;
    virtual QCoro::Task<RecorderUpdateStartOutcome> startUpdate(std::string token,
                                                                std::string baseUrl) = 0;

    // The box's networks: its access point, its uplink and its guest Wi-Fi. No key or password
    // of these calls is ever logged or put into an error text.

    virtual QCoro::Task<RecorderApWifiSettings> fetchApWifi(std::string token,
                                                            std::string baseUrl) = 0;
    /// The password goes only when given and not empty, the channel only when given.
    virtual QCoro::Task<RecorderApWifiUpdateResult>
    updateApWifi(std::string token, std::string baseUrl, std::optional<std::int64_t> channel,
                 std::optional<std::string> password, std::string ssid) = 0;
    virtual QCoro::Task<RecorderUplinkScanResult> scanUplink(std::string token,
                                                             std::string baseUrl) = 0;
    virtual QCoro::Task<std::optional<std::vector<RecorderSavedUplink>>>
    savedUplinks(std::string token, std::string baseUrl) = 0;
    virtual QCoro::Task<std::optional<RecorderUplinkStatus>> uplinkStatus(std::string token,
                                                                          std::string baseUrl) = 0;
    /// The password goes only when not empty (an open network).
    virtual QCoro::Task<RecorderNetworkActionResult> connectUplink(std::string token,
                                                                   std::string baseUrl,
                                                                   std::string password,
                                                                   std::string ssid) = 0;
    virtual QCoro::Task<RecorderNetworkActionResult>
    connectSavedUplink(std::string token, std::string baseUrl, std::string ssid) = 0;
    virtual QCoro::Task<RecorderNetworkActionResult>
    forgetSavedUplink(std::string token, std::string baseUrl, std::string ssid) = 0;
    virtual QCoro::Task<RecorderNetworkActionResult>
    setUplinkEnabled(std::string token, std::string baseUrl, bool enabled) = 0;
    /// The one network call without the admin token: any device on the box's network may ask.
    virtual QCoro::Task<std::optional<RecorderGuestWifi>> fetchGuestWifi(std::string baseUrl) = 0;
    virtual QCoro::Task<bool> rotateGuestWifi(std::string token, std::string baseUrl) = 0;
    // The remote controls, over the box's admin input API.
    // Reads give none on any failure; writes answer `ok` with the box's "error" code of a
    // refusal; a strict key of the wrong type fails the whole read.

    virtual QCoro::Task<std::optional<std::vector<RecorderInputProfile>>>
    fetchInputProfiles(std::string token, std::string baseUrl) = 0;
    virtual QCoro::Task<std::optional<std::vector<RecorderInputAction>>>
    fetchInputActions(std::string token, std::string baseUrl) = 0;
    virtual QCoro::Task<std::optional<RecorderInputDevicesSnapshot>>
    fetchInputDevices(std::string token, std::string baseUrl) = 0;
    virtual QCoro::Task<RecorderInputWriteResult>
    setInputDeviceName(std::string token, std::string baseUrl, std::string deviceKey,
                       std::optional<std::string> name) = 0;
    /// Accepted only when the box says the profile was "synced".
    virtual QCoro::Task<RecorderInputWriteResult> setInputDeviceProfile(std::string token,
                                                                        std::string baseUrl,
                                                                        std::string deviceKey,
                                                                        std::string profileId) = 0;
    virtual QCoro::Task<RecorderInputWriteResult> adoptInputDevice(std::string token,
                                                                   std::string baseUrl,
                                                                   std::string deviceKey,
                                                                   std::string sourceDeviceKey) = 0;
    virtual QCoro::Task<RecorderInputWriteResult>
    forgetInputDevice(std::string token, std::string baseUrl, std::string deviceKey) = 0;
    virtual QCoro::Task<RecorderInputWriteResult>
    putInputBinding(std::string token, std::string baseUrl, std::string buttonKey,
                    std::string gesture, std::string scope, std::string actionId,
                    nlohmann::ordered_json params) = 0;
    virtual QCoro::Task<bool> deleteInputBinding(std::string token, std::string baseUrl,
                                                 std::string buttonKey, std::string gesture,
                                                 std::string scope) = 0;
    virtual QCoro::Task<bool> setInputLearnMode(std::string token, std::string baseUrl,
                                                bool enabled, int ttlS = 120) = 0;
    virtual QCoro::Task<std::optional<RecorderInputLearnEvents>>
    fetchInputLearnEvents(std::string token, std::string baseUrl, std::int64_t cursor) = 0;
};

} // namespace zavro

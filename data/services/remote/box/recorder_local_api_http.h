#pragma once

#include "domain/features/recorder_setup/recorder_local_api.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class TimerSource;

/// Reads the auto-update answer: none unless it is an object whose "enabled" is a boolean; an
/// "available_update" counts only with texts "version" and "bundle_sha"; "detected_at" is read
/// as ISO-8601 and kept in UTC, anything unreadable there is none.
std::optional<RecorderAutoUpdateSettings>
parseRecorderAutoUpdateSettings(const nlohmann::ordered_json &answer);

struct RecorderLocalApiOptions
{
    /// The base URL of the box discovery knows now, read at each set-up call; none without one.
    std::function<std::optional<std::string>()> setupBaseUrl;
    /// The box's LAN host name ("host" or "host:port") the set-up calls fall back to.
    std::string lanHost = "zavro-box.local";
    /// Resolves a host name to one numeric address; the client refuses plain http to a name, so
    /// nothing on the network can point the set-up at another host after the check.
    std::function<QCoro::Task<std::optional<std::string>>(std::string host)> resolveHost;
    /// Origins ("https://host[:port]") a password reset may be relayed to: the configured cloud
    /// and relay services. A relay URL of any other origin is refused.
    std::vector<std::string> relayOrigins;
    std::shared_ptr<TimerSource> timers;
};

/// The one HTTP implementation of `RecorderLocalApi`: one short-lived client per call, no
/// interceptors, no retries, no redirects. Main thread only.
class RecorderLocalApiHttp final : public RecorderLocalApi
{
public:
    explicit RecorderLocalApiHttp(RecorderLocalApiOptions options = {});

    QCoro::Task<std::optional<std::string>> setupBaseUrl() override;
    QCoro::Task<std::optional<RecorderSetupStatus>> getSetupStatus() override;
    QCoro::Task<std::optional<RecorderSetupStatus>> getSetupStatusAt(std::string baseUrl) override;
    QCoro::Task<std::optional<RecorderProvisionResult>>
    provisionRecorder(std::optional<std::string> email, std::string name,
                      std::string password) override;
    QCoro::Task<std::optional<std::string>> login(std::string baseUrl,
                                                  std::string password) override;
    QCoro::Task<PasswordResetRequestResult> requestPasswordReset(std::string baseUrl) override;
    QCoro::Task<bool> relayPasswordReset(PasswordResetRelayResult reset) override;
    bool relaysTo(const std::string &relayUrl) const override;
    QCoro::Task<AdminPasswordChangeResult> changeAdminPassword(std::string token,
                                                               std::string baseUrl,
                                                               std::string currentPassword,
                                                               std::string newPassword) override;
    QCoro::Task<std::optional<AdminInfo>> fetchAdminInfo(std::string token,
                                                         std::string baseUrl) override;
    QCoro::Task<bool> updateAdminConfig(std::string token, std::string baseUrl, std::string email,
                                        std::string name) override;
    QCoro::Task<std::optional<bool>> fetchUploadEnabled(std::string token,
                                                        std::string baseUrl) override;
    QCoro::Task<bool> setUploadEnabled(std::string token, std::string baseUrl,
                                       bool enabled) override;
    QCoro::Task<RecordingDeleteResult> deleteRecording(std::string token, std::string baseUrl,
                                                       std::string recordingId,
                                                       RecordingDeleteScope scope) override;
    QCoro::Task<bool> excludeRecording(std::string token, std::string baseUrl,
                                       std::string recordingId) override;
    QCoro::Task<std::optional<std::string>> fetchNetworkMode(std::string token,
                                                             std::string baseUrl) override;
    QCoro::Task<std::optional<RecorderAutoUpdateSettings>>
    fetchAutoUpdate(std::string token, std::string baseUrl) override;
    QCoro::Task<std::optional<RecorderAutoUpdateSettings>>
    setAutoUpdateEnabled(std::string token, std::string baseUrl, bool enabled) override;
    QCoro::Task<RecorderUpdateStartOutcome> startUpdate(std::string token,
                                                        std::string baseUrl) override;

    // The network calls, in recorder_local_api_http_network.cpp.
    QCoro::Task<RecorderApWifiSettings> fetchApWifi(std::string token,
                                                    std::string baseUrl) override;
    QCoro::Task<RecorderApWifiUpdateResult> updateApWifi(std::string token, std::string baseUrl,
                                                         std::optional<std::int64_t> channel,
                                                         std::optional<std::string> password,
                                                         std::string ssid) override;
    QCoro::Task<RecorderUplinkScanResult> scanUplink(std::string token,
                                                     std::string baseUrl) override;
    QCoro::Task<std::optional<std::vector<RecorderSavedUplink>>>
    savedUplinks(std::string token, std::string baseUrl) override;
    QCoro::Task<std::optional<RecorderUplinkStatus>> uplinkStatus(std::string token,
                                                                  std::string baseUrl) override;
    QCoro::Task<RecorderNetworkActionResult> connectUplink(std::string token, std::string baseUrl,
                                                           std::string password,
                                                           std::string ssid) override;
    QCoro::Task<RecorderNetworkActionResult>
    connectSavedUplink(std::string token, std::string baseUrl, std::string ssid) override;
    QCoro::Task<RecorderNetworkActionResult>
    forgetSavedUplink(std::string token, std::string baseUrl, std::string ssid) override;
    QCoro::Task<RecorderNetworkActionResult>
    setUplinkEnabled(std::string token, std::string baseUrl, bool enabled) override;
    QCoro::Task<std::optional<RecorderGuestWifi>> fetchGuestWifi(std::string baseUrl) override;
    QCoro::Task<bool> rotateGuestWifi(std::string token, std::string baseUrl) override;
    // The remote controls, defined in recorder_local_api_http_input.cpp.
    QCoro::Task<std::optional<std::vector<RecorderInputProfile>>>
    fetchInputProfiles(std::string token, std::string baseUrl) override;
    QCoro::Task<std::optional<std::vector<RecorderInputAction>>>
    fetchInputActions(std::string token, std::string baseUrl) override;
    QCoro::Task<std::optional<RecorderInputDevicesSnapshot>>
    fetchInputDevices(std::string token, std::string baseUrl) override;
    QCoro::Task<RecorderInputWriteResult>
    setInputDeviceName(std::string token, std::string baseUrl, std::string deviceKey,
                       std::optional<std::string> name) override;
    QCoro::Task<RecorderInputWriteResult> setInputDeviceProfile(std::string token,
                                                                std::string baseUrl,
                                                                std::string deviceKey,
                                                                std::string profileId) override;
    QCoro::Task<RecorderInputWriteResult> adoptInputDevice(std::string token, std::string baseUrl,
                                                           std::string deviceKey,
                                                           std::string sourceDeviceKey) override;
    QCoro::Task<RecorderInputWriteResult> forgetInputDevice(std::string token, std::string baseUrl,
                                                            std::string deviceKey) override;
    QCoro::Task<RecorderInputWriteResult> putInputBinding(std::string token, std::string baseUrl,
                                                          std::string buttonKey,
                                                          std::string gesture, std::string scope,
                                                          std::string actionId,
                                                          nlohmann::ordered_json params) override;
    QCoro::Task<bool> deleteInputBinding(std::string token, std::string baseUrl,
                                         std::string buttonKey, std::string gesture,
                                         std::string scope) override;
    QCoro::Task<bool> setInputLearnMode(std::string token, std::string baseUrl, bool enabled,
                                        int ttlS = 120) override;
    QCoro::Task<std::optional<RecorderInputLearnEvents>>
    fetchInputLearnEvents(std::string token, std::string baseUrl, std::int64_t cursor) override;

    /// Resolves a host name with the platform resolver, bounded to a few seconds; IPv4 first.
    static QCoro::Task<std::optional<std::string>> resolveWithPlatform(std::string host);

private:
    RecorderLocalApiOptions m_options;
};

} // namespace zavro

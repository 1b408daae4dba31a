#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// One network the box's uplink scan saw.
struct RecorderUplinkNetwork
{
    /// Empty when the box gives none.
    std::string ssid;
    /// dBm as the box reports it, higher is stronger; 0 when absent.
    std::int64_t signal = 0;
    bool encrypted = false;
    bool operator==(const RecorderUplinkNetwork &) const = default;

    /// One entry per non-empty SSID: the strongest signal among its entries, encrypted when any
    /// of them is; strongest first (equal signals keep their first order).
    static std::vector<RecorderUplinkNetwork>
    dedupedBySsid(const std::vector<RecorderUplinkNetwork> &networks);
};

/// A network the box's uplink remembers; its SSID is never empty.
struct RecorderSavedUplink
{
    bool encrypted = false;
    std::string ssid;
    bool operator==(const RecorderSavedUplink &) const = default;
};

struct RecorderUplinkStatus
{
    bool online = false;
    std::optional<std::string> ssid;
    /// "unknown" when the box sends none.
    std::string state = "unknown";
    bool operator==(const RecorderUplinkStatus &) const = default;
};

/// `networks` is none on failure, with `error` the box's code, "network_error" or "unknown".
struct RecorderUplinkScanResult
{
    std::optional<std::string> error;
    std::optional<std::vector<RecorderUplinkNetwork>> networks;
    bool operator==(const RecorderUplinkScanResult &) const = default;
};

/// The outcome of an uplink action: `error` is the box's code, "network_error" or "unknown".
struct RecorderNetworkActionResult
{
    std::optional<std::string> error;
    bool ok = false;
    bool operator==(const RecorderNetworkActionResult &) const = default;
};

/// The outcome of the last change of the box's access point.
struct RecorderApWifiState
{
    std::int64_t attempts = 0;
    std::optional<std::string> reason;
    /// "applied", "failed", "blocked", "reverted" or "unknown".
    std::string status = "unknown";
    bool operator==(const RecorderApWifiState &) const = default;
};

/// The box's own access point. `ssid` is the configured name, `liveSsid` what is on the air now.
struct RecorderApWifiSettings
{
    std::optional<std::int64_t> channel;
    /// Set on failure: the box's code ("main_ap_ambiguous", ...), "network_error" or "unknown".
    std::optional<std::string> error;
    std::optional<std::string> guestSsid;
    std::optional<std::string> liveSsid;
    bool managed = false;
    std::optional<std::string> mode;
    std::optional<std::string> ssid;
    std::optional<RecorderApWifiState> state;
    bool operator==(const RecorderApWifiSettings &) const = default;
};

struct RecorderApWifiUpdateResult
{
    /// On failure the box's code, "validation" (422 without one), "network_error" or "unknown".
    std::optional<std::string> error;
    std::optional<std::string> guestSsid;
    bool ok = false;
    std::optional<std::string> ssid;
    /// What the box says of the change ("applied", "reload_failed", ...).
    std::optional<std::string> status;
    bool operator==(const RecorderApWifiUpdateResult &) const = default;
};

/// The guest network any device on the box's network may read; both texts are non-empty.
struct RecorderGuestWifi
{
    std::string key;
    std::string ssid;
    bool operator==(const RecorderGuestWifi &) const = default;
};

} // namespace zavro

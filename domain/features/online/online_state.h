#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

/// The network kind the operating system reports; `Offline` means no network connection at all.
enum class ConnectivityStatus { Wifi, MobileData, Offline };

/// The recorder box this computer is connected to now.
struct ConnectedRecorderInfo
{
    /// The box's node id, as it appears in the videos it recorded.
    std::string nodeId;
    /// The address the box is reached under now, as text ("http://192.168.8.1:8080").
    std::string baseUrl;

    bool operator==(const ConnectedRecorderInfo &) const = default;
};

/// Reachability of the box and the cloud, and the network kind.
struct OnlineState
{
    bool recorderReachable = false;
    bool serverReachable = false;
    ConnectivityStatus network = ConnectivityStatus::Offline;
    std::chrono::system_clock::time_point updatedAt;
    std::string lastTrigger;
    /// None when no box is connected.
    std::optional<ConnectedRecorderInfo> connectedRecorder;

    bool isOffline() const { return network == ConnectivityStatus::Offline; }

    bool operator==(const OnlineState &) const = default;
};

} // namespace zavro

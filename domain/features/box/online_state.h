#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

/// The kind of network the device is on.
enum class ConnectivityStatus { Wifi, MobileData, Offline };

/// Which peers the App can reach right now, and over which network.
struct OnlineState
{
    bool recorderReachable = false;
    bool serverReachable = false;
    ConnectivityStatus network = ConnectivityStatus::Offline;
    std::chrono::system_clock::time_point updatedAt;
    std::string lastTrigger;
    std::optional<std::string> connectedRecorder;
    bool operator==(const OnlineState &) const = default;
};

} // namespace zavro

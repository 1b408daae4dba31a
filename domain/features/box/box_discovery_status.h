#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zavro {

enum class RecorderMode { Community, Pro };

/// A team a box announces in its health answer.
struct RecorderEntityInfo
{
    std::string id;
    std::string name;
    std::optional<std::string> shortName;

    bool operator==(const RecorderEntityInfo &) const = default;
};

/// Why a box that answers is not connected: it serves none of the signed-in account's
/// organisations, or it refused this client's LAN sync (or runs software that was refused).
enum class BoxIncompatibility { RefusesSync, ForeignBox };

/// No conclusive answer yet; every discovery stream starts with it.
struct BoxDiscoveryUnknown
{
    bool operator==(const BoxDiscoveryUnknown &) const = default;
};
struct BoxDiscoveryNotFound
{
    bool operator==(const BoxDiscoveryNotFound &) const = default;
};
struct BoxDiscoveryNeedsSetup
{
    std::string recorderBaseUrl;
    std::string recorderId;
    bool operator==(const BoxDiscoveryNeedsSetup &) const = default;
};
struct BoxDiscoveryNeedsAuth
{
    std::string recorderBaseUrl;
    std::string recorderId;
    RecorderMode mode = RecorderMode::Community;
    bool operator==(const BoxDiscoveryNeedsAuth &) const = default;
};
struct BoxDiscoveryIncompatible
{
    std::string recorderBaseUrl;
    std::string recorderId;
    BoxIncompatibility reason = BoxIncompatibility::RefusesSync;
    bool operator==(const BoxDiscoveryIncompatible &) const = default;
};
struct BoxDiscoveryConnected
{
    std::string recorderBaseUrl;
    std::string recorderId;
    RecorderMode mode = RecorderMode::Community;
    /// Opened with an admin token.
    bool isAdmin = false;
    std::string name;
    /// The teams the box announces, in its order.
    std::vector<RecorderEntityInfo> entities;
    bool isPaired = false;
    bool operator==(const BoxDiscoveryConnected &) const = default;
};

/// What the search for the recorder box on the local network found last.
using BoxDiscoveryStatus =
    std::variant<BoxDiscoveryUnknown, BoxDiscoveryNotFound, BoxDiscoveryNeedsSetup,
                 BoxDiscoveryNeedsAuth, BoxDiscoveryIncompatible, BoxDiscoveryConnected>;

/// The kind's name as the logs show it, "BoxDiscoveryConnected" and so on.
std::string_view boxDiscoveryStatusName(const BoxDiscoveryStatus &status);

} // namespace zavro

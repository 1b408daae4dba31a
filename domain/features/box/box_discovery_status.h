#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace zavro {

enum class RecorderMode { Community, Pro };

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
    bool operator==(const BoxDiscoveryIncompatible &) const = default;
};
struct BoxDiscoveryConnected
{
    std::string recorderBaseUrl;
    std::string recorderId;
    RecorderMode mode = RecorderMode::Community;
    bool isAdmin = false;
    bool operator==(const BoxDiscoveryConnected &) const = default;
};

/// What the search for the recorder box on the local network found last.
using BoxDiscoveryStatus =
    std::variant<BoxDiscoveryUnknown, BoxDiscoveryNotFound, BoxDiscoveryNeedsSetup,
                 BoxDiscoveryNeedsAuth, BoxDiscoveryIncompatible, BoxDiscoveryConnected>;

/// The kind's name as the logs show it, "BoxDiscoveryConnected" and so on.
std::string_view boxDiscoveryStatusName(const BoxDiscoveryStatus &status);

} // namespace zavro

#pragma once

#include <string>

namespace zavro {

/// Chooses the network the box's traffic takes. Only platforms that can route over a chosen
/// interface register one; everybody else takes `NoopRecorderNetworkPath`.
class RecorderNetworkPath
{
public:
    virtual ~RecorderNetworkPath() = default;
    /// The host the box WebSocket opens to, for the box at `url`.
    virtual std::string rebaseWs(const std::string &url) const = 0;
};

/// Reroutes nothing: the WebSocket goes to the host of the box URL.
class NoopRecorderNetworkPath final : public RecorderNetworkPath
{
public:
    std::string rebaseWs(const std::string &url) const override;
};

} // namespace zavro

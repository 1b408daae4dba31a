#pragma once

#include "core/stream/stream.h"
#include "domain/features/online/online_state.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Where the box's traffic can go now, for diagnostics and the coexistence rule: which networks
/// are up, whether traffic to the box or to the cloud is relayed (and over what), and the
/// interface in use. The default value is the idle state: nothing available.
struct RecorderPathState
{
    bool wifi = false;
    bool cell = false;
    bool boxRelay = false;
    std::array<std::string, 2> boxRelayDetails;
    bool cloudRelay = false;
    std::string cloudRelayDetail;
    std::string interfaceName;
    std::vector<std::string> interfaces;

    bool operator==(const RecorderPathState &) const = default;
};

/// "RecorderPathState(wifi: <flag>, cell: <flag>, boxRelay: <flag>@<detail>/<detail>,
/// cloudRelay: <flag>@<detail>, if: <interface>)".
std::string toString(const RecorderPathState &state);

/// Chooses the network the box's traffic takes. Only platforms that can route over a chosen
/// interface register one; everybody else takes `NoopRecorderNetworkPath`.
class RecorderNetworkPath
{
public:
    virtual ~RecorderNetworkPath() = default;
    /// The host the box WebSocket opens to, for the box at `url`.
    virtual std::string rebaseWs(const std::string &url) const = 0;
    /// Every change of the path's state; whether it replays is the platform's choice, so readers
    /// start from the idle state.
    virtual Stream<RecorderPathState> watchState() const = 0;
};

/// Reroutes nothing: the WebSocket goes to the host of the box URL, and its state never changes.
class NoopRecorderNetworkPath final : public RecorderNetworkPath
{
public:
    std::string rebaseWs(const std::string &url) const override;
    Stream<RecorderPathState> watchState() const override;
};

/// Whether the device sits in a network dead end: on the box's Wi-Fi without internet and with
/// no other way out. No platform of this build routes box traffic itself, so no combination is a
/// dead end here.
bool isNetworkDeadEnd(const RecorderPathState &path, const OnlineState &online,
                      const std::optional<std::string> &userId);

using NetworkDeadEndRule = bool (*)(const RecorderPathState &, const OnlineState &,
                                    const std::optional<std::string> &);

/// The dead-end flag over the latest path state (the idle state until the path reports one), the
/// latest online state and the latest user id; a repeated flag is dropped.
Stream<bool> networkDeadEnds(Stream<RecorderPathState> path, Stream<OnlineState> online,
                             Stream<std::optional<std::string>> userId,
                             NetworkDeadEndRule rule = &isNetworkDeadEnd);

} // namespace zavro

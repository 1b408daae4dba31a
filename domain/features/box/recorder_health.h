#pragma once

#include "domain/features/box/box_discovery_status.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// A box's parsed health answer: who it is, what it runs and whom it serves. Immutable value.
struct RecorderHealth
{
    /// As probed: scheme, host, optional port, no trailing path.
    std::string recorderBaseUrl;
    /// The box's node id; never empty.
    std::string recorderId;
    std::string name;
    bool needsSetup = false;
    std::string version;
    RecorderMode mode = RecorderMode::Community;
    std::vector<RecorderEntityInfo> entities;
    std::vector<std::string> authorizedOrgIds;
    bool isPaired = false;
    std::optional<std::string> directUrl;
    std::optional<int> protocolVersion;

    bool operator==(const RecorderHealth &) const = default;
};

/// "pro" is `Pro`; every other text, and none, is `Community`.
RecorderMode recorderModeFromWire(const std::optional<std::string> &text);

} // namespace zavro

#pragma once

#include "domain/features/box/recorder_health.h"

#include <map>
#include <optional>
#include <string>

namespace zavro {

struct RecorderDiscoveryOptions;

/// Which found box discovery refuses, and which of two it takes. A box is demoted while its LAN
/// sync refused this client at the version it reported then; the demotion is lifted the first
/// time the box reports another version, and demoting it again before that changes nothing. A
/// box is preferred when it is not demoted and the options' compatibility policy finds nothing
/// against it; without a policy, or when the policy throws, it is preferred. A box is foreign to
/// the session when the policy says so, or when the policy throws. Another box replaces a
/// current one only when it is a different box and preferred. Main thread only; owned by the
/// discovery, whose options it reads.
class RecorderPreference final
{
public:
    explicit RecorderPreference(const RecorderDiscoveryOptions &options);
    RecorderPreference(const RecorderPreference &) = delete;
    RecorderPreference &operator=(const RecorderPreference &) = delete;

    /// Demotes the box; false when it already was.
    bool reject(const std::string &recorderId, const std::string &version);
    bool isRejected(const RecorderHealth &health);
    bool isPreferred(const RecorderHealth &health);
    bool isForeignToSession(const RecorderHealth &health) const;
    /// The candidate, when it may take the place of the demoted `current`; none otherwise.
    std::optional<RecorderHealth> alternativeTo(const RecorderHealth &current,
                                                std::optional<RecorderHealth> candidate);

private:
    const RecorderDiscoveryOptions &m_options;
    /// Recorder id to the version it refused this client at.
    std::map<std::string, std::string> m_rejectedVersions;
};

} // namespace zavro

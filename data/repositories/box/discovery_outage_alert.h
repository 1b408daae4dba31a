#pragma once

#include <optional>
#include <set>
#include <string>

namespace zavro {

struct RecorderDiscoveryOptions;

/// The alert for a box that discovery keeps failing to find after it had found one. The alert is
/// raised once the fifth round in a row failed since the last success, and once per outage: a
/// round that finds a box ends the outage. It names the last box found, the failed rounds and
/// the stage the round failed at. Raised while the options' notifier does not expect the box to
/// be gone, it is a warning the first time for that box and an info line after; raised while
/// it does, it is an info line. No alert before the first box was found. Main thread only;
/// owned by the discovery, whose options it reads.
class DiscoveryOutageAlert final
{
public:
    static constexpr int afterFailedRounds = 5;

    explicit DiscoveryOutageAlert(const RecorderDiscoveryOptions &options);
    DiscoveryOutageAlert(const DiscoveryOutageAlert &) = delete;
    DiscoveryOutageAlert &operator=(const DiscoveryOutageAlert &) = delete;

    void roundSucceeded(const std::string &recorderId);
    void roundFailed(const std::string &stage);

private:
    const RecorderDiscoveryOptions &m_options;
    bool m_hadSuccess = false;
    std::optional<std::string> m_lastRecorderId;
    int m_failedRounds = 0;
    bool m_raised = false;
    std::set<std::string> m_warnedBoxIds;
};

} // namespace zavro

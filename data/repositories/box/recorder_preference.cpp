/*
 * Decides which found box discovery may take, from two sources: a map of boxes that refused this
 * client, and an optional compatibility policy. The demotion is checked before the policy, and
 * looking at a box can itself change the map, because a new version lifts its demotion.
 */
#include "data/repositories/box/recorder_preference.h"

#include "core/log/zavro_logger.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_discovery_log.h"
#include "domain/features/box/recorder_compatibility.h"

#include <exception>

namespace zavro {

// Holds a reference, so the options must outlive this object.
RecorderPreference::RecorderPreference(const RecorderDiscoveryOptions &options) : m_options(options)
{}

bool RecorderPreference::reject(const std::string &recorderId, const std::string &version)
{
    // The first version stays on record: after a rejection at "1.0", another at "1.1" returns
    // false and keeps "1.0".
    if (m_rejectedVersions.count(recorderId))
        return false;
    recorderDiscoveryLog().info("recorder " + recorderId +
                                " demoted: hello rejected (hello_rejected)");
    m_rejectedVersions[recorderId] = version;
    return true;
}

bool RecorderPreference::isRejected(const RecorderHealth &health)
{
    const auto it = m_rejectedVersions.find(health.recorderId);
    if (it == m_rejectedVersions.end())
        return false;
    // Versions are compared as plain text for equality, so a downgrade lifts the demotion just as
    // an upgrade does.
    if (it->second == health.version)
        return true;
    recorderDiscoveryLog().info("recorder " + health.recorderId + " now runs " + health.version +
                                " (rejected on " + it->second + ") — lifting the demotion");
    // Erased after the log line, which still reads the old version through `it`. Once lifted, a
    // return to the rejected version is accepted until `reject` is called again.
    m_rejectedVersions.erase(it);
    return false;
}

bool RecorderPreference::isPreferred(const RecorderHealth &health)
{
    if (isRejected(health))
        return false;
    if (!m_options.compatibility)
        return true;
    try {
        const auto reason = m_options.compatibility->assess(health);
        if (!reason)
            return true;
        recorderDiscoveryLog().debug("recorder " + health.recorderId + " demoted: " +
                                     std::string{recorderIncompatibilityName(*reason)});
        return false;
    } catch (const std::exception &e) {
        recorderDiscoveryLog().warning("recorder compatibility check failed", ErrorInfo(e));
        return true;
    }
}

// Looks at the policy alone, not at demotions. A failing check counts against the box here, the
// opposite of `isPreferred`.
bool RecorderPreference::isForeignToSession(const RecorderHealth &health) const
{
    if (!m_options.compatibility)
        return false;
    try {
        return m_options.compatibility->assess(health) == RecorderIncompatibility::ForeignBox;
    } catch (const std::exception &e) {
        recorderDiscoveryLog().warning("recorder ownership check failed — treating " +
                                           health.recorderId + " as foreign",
                                       ErrorInfo(e));
        return true;
    }
}

std::optional<RecorderHealth>
RecorderPreference::alternativeTo(const RecorderHealth &current,
                                  std::optional<RecorderHealth> candidate)
{
    // The order matters: the empty case must come before the dereferences, and `isPreferred`,
    // which may lift a demotion, runs only for a different box.
    if (!candidate || candidate->recorderId == current.recorderId || !isPreferred(*candidate))
        return std::nullopt;
    recorderDiscoveryLog().info("switching from demoted " + current.recorderId + " to " +
                                candidate->recorderId);
    return candidate;
}

} // namespace zavro

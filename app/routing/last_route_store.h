#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <set>
#include <string>

namespace zavro {

class KeyValueStore;

/// Remembers the last location under the home page in the preferences, so the next start can
/// open it again. Main thread only; the preferences outlive it.
class LastRouteStore
{
public:
    static constexpr const char *key = "route_path";

    explicit LastRouteStore(KeyValueStore &preferences);

    /// The location stored by an earlier run, if any; whether it may be opened is the router's
    /// call (`resolveInitialLocation`).
    std::optional<std::string> storedPath() const;

    /// Records a change of location: logs it with its tokens redacted and stores it when it lies
    /// under "/home". Other locations (settings, share landing, roster claim, ...) are not stored,
    /// so the last home location survives visits to them.
    QCoro::Task<Result<void>> routeUpdated(std::string location);
    /// A page could not show `location` to this user: when it is the stored route, home is
    /// stored in its place, so that the next start does not open the same dead end.
    QCoro::Task<Result<void>> forget(std::string location);

private:
    KeyValueStore &m_preferences;
    /// Locations that could not be shown in this run: not stored again, whatever order their
    /// route update and their dead end arrive in.
    std::set<std::string> m_deadEnds;
    ZavroLogger m_log{"LastRouteStore"};
};

} // namespace zavro

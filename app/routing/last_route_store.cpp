/*
 * Stores the latest home location and keeps a set of locations that could not be shown.
 * `routeUpdated` consults that set before writing, and `forget` fills it and replaces a stored
 * dead end with "/home".
 */
#include "app/routing/last_route_store.h"

#include "core/log/secret_redactor.h"
#include "core/platform/key_value_store.h"

namespace zavro {

LastRouteStore::LastRouteStore(KeyValueStore &preferences) : m_preferences(preferences) {}

std::optional<std::string> LastRouteStore::storedPath() const
{
    return m_preferences.getString(key);
}

QCoro::Task<Result<void>> LastRouteStore::routeUpdated(std::string location)
{
    // Roster-claim, share and invitation tokens live in paths.
    m_log.info("Route updated to " + redactSensitiveUrl(location));
    if (!location.starts_with("/home") || m_deadEnds.contains(location))
        co_return Result<void>{};
    co_return co_await m_preferences.setString(key, std::move(location));
}

QCoro::Task<Result<void>> LastRouteStore::forget(std::string location)
{
    // Inserted before the comparison, so a route update for this location that arrives later is
    // refused as well. With nothing stored the comparison is unequal and nothing is written.
    m_deadEnds.insert(location);
    if (storedPath() != location)
        co_return Result<void>{};
    m_log.info("Not opening " + redactSensitiveUrl(location) + " again: it cannot be shown");
    co_return co_await m_preferences.setString(key, "/home");
}

} // namespace zavro

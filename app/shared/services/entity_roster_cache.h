#pragma once

#include "app/features/match_setup/match_roster.h"

#include "core/stream/stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The rosters loaded in this process, by signed-in user and team, so that the match set-up and
/// the athlete pickers of a team share one fetch about every ten minutes. Concurrent loads of a
/// team share one fetch; a failed fetch is not kept, so the next load tries again. A change of
/// the signed-in user (or signing out) empties it, and a fetch that was still on its way then is
/// not kept for the next user. Ages come from a monotonic clock, so a wall-clock step neither
/// keeps an entry forever nor drops it early. Main thread only; a process-wide service.
class EntityRosterCache
{
public:
    using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr auto freshFor = std::chrono::seconds{600};

    /// `fetch` asks the cloud (`EntityRosterApi::fetchRoster`); follows `userIds` (none while
    /// signed out) when given.
    explicit EntityRosterCache(MatchRosterLoader fetch,
                               std::optional<Stream<std::optional<std::string>>> userIds = {},
                               MonotonicClock clock = {});
    ~EntityRosterCache();
    EntityRosterCache(const EntityRosterCache &) = delete;
    EntityRosterCache &operator=(const EntityRosterCache &) = delete;

    /// The team's roster when loaded for the current user at most `freshFor` ago.
    std::optional<std::vector<EntityRosterSlot>> fresh(const std::string &entityId) const;
    /// A fresh entry, else the fetch's answer (shared with the loads meanwhile); only a success
    /// for a signed-in user is kept.
    QCoro::Task<Result<std::vector<EntityRosterSlot>>> load(std::string entityId);
    /// The user the entries belong to; another one empties the cache.
    void setUser(std::optional<std::string> userId);

    /// `load` of `cache`, for the match set-up and the athlete pickers.
    static MatchRosterLoader loader(std::shared_ptr<EntityRosterCache> cache);

    struct State;

private:
    std::shared_ptr<State> m_state;
    Subscription m_users;
};

} // namespace zavro

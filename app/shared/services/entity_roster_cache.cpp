/*
 * Keeps rosters in memory for the current user and lets concurrent loads of one id wait on a
 * single fetch. A load looks for a fresh entry, then joins a pending outcome or starts the fetch
 * that completes it. The data lies in a shared State that the coroutines hold themselves, so a
 * fetch under way does not depend on the cache object. A user change raises the generation, by
 * which a returning fetch sees that its answer is stale.
 */
#include "app/shared/services/entity_roster_cache.h"

#include "core/async/shared_outcome.h"

#include <map>

namespace zavro {

using Roster = std::vector<EntityRosterSlot>;

struct EntityRosterCache::State
{
    struct Entry
    {
        std::chrono::steady_clock::time_point loadedAt;
        Roster roster;
    };

    MatchRosterLoader fetch;
    MonotonicClock clock;
    std::optional<std::string> userId;
    /// Counts the user changes: a fetch keeps its answer only while it is unchanged.
    std::uint64_t generation = 0;
    std::map<std::string, Entry> entries;
    std::map<std::string, std::shared_ptr<SharedOutcome<Result<Roster>>>> pending;
};

namespace {

QCoro::Task<> fetchInto(std::shared_ptr<EntityRosterCache::State> state, std::string entityId,
                        std::shared_ptr<SharedOutcome<Result<Roster>>> outcome)
{
    const auto generation = state->generation;
    auto fetching = state->fetch(entityId);
    auto fetched = co_await std::move(fetching);
    // A fetch started at generation 3 that returns at 4 stores nothing and leaves `pending` alone,
    // since an outcome there under the same id now belongs to the next user's load.
    const bool current = state->generation == generation;
    if (current) {
        state->pending.erase(entityId);
        if (fetched && state->userId)
            state->entries[entityId] = {state->clock(), fetched.value()};
    }
    // Runs for stale and failed answers too, or the waiting loads would hang. It comes after the
    // maps are updated, so a resumed caller finds them settled.
    outcome->complete(std::move(fetched));
}

QCoro::Task<Result<Roster>> loadFrom(std::shared_ptr<EntityRosterCache::State> state,
                                     std::string entityId)
{
    // Indexing adds a null outcome for an unknown id; it is replaced below before the first
    // suspension, so no other load sees the null.
    auto outcome = state->pending[entityId];
    if (!outcome) {
        // The first load runs the fetch; the ones meanwhile wait for its answer.
        outcome = std::make_shared<SharedOutcome<Result<Roster>>>();
        state->pending[entityId] = outcome;
        auto fetching = fetchInto(state, entityId, outcome);
        co_await std::move(fetching);
    }
    auto waiting = SharedOutcome<Result<Roster>>::wait(outcome);
    auto roster = co_await std::move(waiting);
    co_return roster;
}

} // namespace

EntityRosterCache::EntityRosterCache(MatchRosterLoader fetch,
                                     std::optional<Stream<std::optional<std::string>>> userIds,
                                     MonotonicClock clock)
    : m_state(std::make_shared<State>())
{
    m_state->fetch = std::move(fetch);
    m_state->clock =
        clock ? std::move(clock) : MonotonicClock([] { return std::chrono::steady_clock::now(); });
    if (userIds) {
        m_users =
            userIds->listen([this](const std::optional<std::string> &userId) { setUser(userId); });
    }
}

EntityRosterCache::~EntityRosterCache() = default;

void EntityRosterCache::setUser(std::optional<std::string> userId)
{
    if (userId == m_state->userId)
        return;
    m_state->userId = std::move(userId);
    ++m_state->generation;
    m_state->entries.clear();
    // A fetch still on its way answers its own callers but is not joined by the next user's.
    m_state->pending.clear();
}

std::optional<Roster> EntityRosterCache::fresh(const std::string &entityId) const
{
    if (!m_state->userId)
        return std::nullopt;
    const auto it = m_state->entries.find(entityId);
    // An entry exactly 600 seconds old is still fresh. An older one stays in the map until a new
    // answer overwrites it or the user changes.
    if (it == m_state->entries.end() || m_state->clock() - it->second.loadedAt > freshFor)
        return std::nullopt;
    return it->second.roster;
}

QCoro::Task<Result<Roster>> EntityRosterCache::load(std::string entityId)
{
    if (auto cached = fresh(entityId))
        co_return std::move(*cached);
    // Without a fetch function the answer is a successful empty roster, which is not stored.
    if (!m_state->fetch)
        co_return Roster{};
    auto loading = loadFrom(m_state, std::move(entityId));
    auto loaded = co_await std::move(loading);
    co_return loaded;
}

MatchRosterLoader EntityRosterCache::loader(std::shared_ptr<EntityRosterCache> cache)
{
    if (!cache)
        return {};
    return [cache](std::string entityId) { return cache->load(std::move(entityId)); };
}

} // namespace zavro

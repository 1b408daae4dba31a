#pragma once

#include "app/features/match_setup/match_roster.h"

#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

struct SessionAction;

/// A player that an athlete field can name: the roster slot's id, the name, the shirt number.
struct AthleteCandidate
{
    std::string id;
    std::string name;
    std::optional<std::string> number;

    /// "#7 Anna", "#7" without a name, "Anna" without a number.
    std::string label() const;
    bool operator==(const AthleteCandidate &) const = default;
};

/// The rosters loaded in this process, by signed-in user and team, so that the pickers of a
/// page fetch a team's roster about once every ten minutes. A change of the signed-in user (or
/// signing out) empties it; ages come from a monotonic clock, so a wall-clock step neither keeps
/// an entry forever nor drops it early. Main thread only; a process-wide service.
class AthleteRosterCache
{
public:
    using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr auto freshFor = std::chrono::seconds{600};

    /// Follows `userIds` (none while signed out) when given.
    explicit AthleteRosterCache(std::optional<Stream<std::optional<std::string>>> userIds = {},
                                MonotonicClock clock = {});

    /// The team's roster when loaded for the current user at most `freshFor` ago.
    std::optional<std::vector<AthleteCandidate>> fresh(const std::string &entityId) const;
    /// Nothing is kept while nobody is signed in.
    void store(const std::string &entityId, std::vector<AthleteCandidate> roster);
    /// The user the entries belong to; another one empties the cache.
    void setUser(std::optional<std::string> userId);

private:
    struct Entry
    {
        std::chrono::steady_clock::time_point loadedAt;
        std::vector<AthleteCandidate> roster;
    };
    MonotonicClock m_clock;
    std::optional<std::string> m_userId;
    std::map<std::string, Entry> m_entries;
    Subscription m_users;
};

/// The players an athlete field of one session can offer: the linked players of each party's
/// latest "SET_LINEUP" action, and for the own team also its roster from the cloud, loaded once
/// per source (concurrent callers share the load) and through the process-wide cache. Cheap and
/// short-lived: made from the session's current actions wherever a picker is built. A copy
/// shares the state of the original. Main thread only.
class AthleteCandidateSource
{
public:
    /// `fetchRoster` is empty when no roster service is registered: then there is no roster.
    static AthleteCandidateSource forSession(std::string entityId,
                                             const std::vector<SessionAction> &actions,
                                             MatchRosterLoader fetchRoster,
                                             std::shared_ptr<AthleteRosterCache> cache);

    /// The party's line-up players that are linked to a roster slot, in line-up order.
    std::vector<AthleteCandidate> lineupOf(const std::string &partyId) const;
    /// The first party whose line-up links a player; "p1" when none does.
    std::string ownPartyId() const;
    /// The line-up of the party; for the own party followed by the rest of the roster.
    QCoro::Task<std::vector<AthleteCandidate>> candidatesFor(std::string partyId) const;
    /// From what is at hand (line-ups, this source's roster, a fresh cache entry); never loads.
    std::optional<AthleteCandidate> find(const std::string &id) const;
    /// Like `find`, but loads the roster once when the id is not at hand.
    QCoro::Task<std::optional<AthleteCandidate>> resolve(std::string id) const;

    struct State;

private:
    explicit AthleteCandidateSource(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

} // namespace zavro

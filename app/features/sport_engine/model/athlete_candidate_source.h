#pragma once

#include <QCoro/QCoroTask>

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

class EntityRosterCache;

/// The players an athlete field of one session can offer: the linked players of each party's
/// latest "SET_LINEUP" action, and for the own team also its roster, through the process-wide
/// roster cache (concurrent callers share one fetch). Cheap and short-lived: made from the
/// session's current actions wherever a picker is built. A copy shares the state of the
/// original. Main thread only.
class AthleteCandidateSource
{
public:
    /// `roster` is null when no roster service is registered: then there is no roster.
    static AthleteCandidateSource forSession(std::string entityId,
                                             const std::vector<SessionAction> &actions,
                                             std::shared_ptr<EntityRosterCache> roster);

    /// The party's line-up players that are linked to a roster slot, in line-up order.
    std::vector<AthleteCandidate> lineupOf(const std::string &partyId) const;
    /// The first party whose line-up links a player; "p1" when none does.
    std::string ownPartyId() const;
    /// The line-up of the party; for the own party followed by the rest of the roster.
    QCoro::Task<std::vector<AthleteCandidate>> candidatesFor(std::string partyId) const;
    /// From what is at hand (line-ups, the roster this source loaded, a fresh cache entry); never
    /// loads.
    std::optional<AthleteCandidate> find(const std::string &id) const;
    /// Like `find`, but loads the roster once when the id is not at hand.
    QCoro::Task<std::optional<AthleteCandidate>> resolve(std::string id) const;

    struct State;

private:
    explicit AthleteCandidateSource(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

} // namespace zavro

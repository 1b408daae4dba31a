#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/entity_hub/entity_visibility_record.h"

#include <QCoro/QCoroTask>

#include <set>
#include <string>
#include <vector>

namespace zavro {

/// Which entities (teams) this device shows.
class EntityVisibilityRepository
{
public:
    virtual ~EntityVisibilityRepository() = default;

    /// Replayed stream of the set of entity ids this device shows, without the signed-in user's
    /// personal entity; a new listener first receives the current set.
    virtual Stream<std::set<std::string>> watchVisibleEntityIds() = 0;
    /// Replayed stream of every decision of this device, hidden ones included, in store order,
    /// without the personal entity's.
    virtual Stream<std::vector<EntityVisibilityRecord>> watchAll() = 0;
    /// Replayed stream of every recorder box this device has connected to.
    virtual Stream<std::vector<KnownRecorder>> watchKnownRecorders() = 0;

    // The sync engine's side. A repository that keeps no decisions answers "not available".

    /// The entity ids whose row says visible, the personal entity included.
    virtual Stream<std::set<std::string>> watchVisibleEntityIdsUnfiltered()
    {
        return watchVisibleEntityIds();
    }
    /// The ids without any decision row, in their order.
    virtual QCoro::Task<Result<std::vector<std::string>>>
    filterUndecided(std::vector<std::string> entityIds);
    /// A visible row stamped now, only when the entity has no row yet: a decision the user took
    /// is never overwritten.
    virtual QCoro::Task<Result<void>> markVisibleFromDizuvorare(std::string displayName,
                                                                std::string entityId);
    virtual QCoro::Task<Result<void>> removeEntries(std::vector<std::string> entityIds);

    // The recorder set-up's and the team management's side.

    /// One row per decision, in order, each replacing the entity's earlier row; all stamped with
    /// one current time. Stops at the first failing write; the ones before it stay.
    virtual QCoro::Task<Result<void>> recordDecisions(std::vector<EntityDecision> decisions);
    /// Changes status and decision time of an existing row; without a row nothing changes.
    virtual QCoro::Task<Result<void>> setStatus(std::string entityId,
                                                EntityVisibilityStatus status);
    /// Records a connection to a recorder box offering `entityIds`; writes no decision.
    virtual QCoro::Task<Result<RecorderConnectResult>>
    recordRecorderConnect(std::string recorderId, std::string displayName,
                          std::vector<std::string> entityIds);
    /// Empties the decisions and the known recorders together (the account-bound wipe).
    virtual QCoro::Task<Result<void>> wipeLocalState();
};

} // namespace zavro

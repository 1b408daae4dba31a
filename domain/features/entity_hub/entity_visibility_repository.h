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
};

} // namespace zavro

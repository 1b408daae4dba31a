#pragma once

#include "core/result/result.h"
#include "domain/models/entity/entity_roster_slot.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>
#include <vector>

namespace zavro {

/// Loads a team's roster slots in the server's order; an empty success while nobody is signed
/// in. The App's loader answers from the shared roster cache (`EntityRosterCache::loader`).
using MatchRosterLoader =
    std::function<QCoro::Task<Result<std::vector<EntityRosterSlot>>>(std::string entityId)>;

} // namespace zavro

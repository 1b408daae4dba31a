#pragma once

#include "sport_engine/predicates/work_budget.h"
#include "sport_engine/reducer/reducer.h"
#include "sport_engine/ui/manifest_generator.h"

#include "core/result/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace zavro {

/// What a projection gives the match operation.
struct ProjectorOutput
{
    nlohmann::ordered_json manifest;
    bool operator==(const ProjectorOutput &) const = default;
};

/// The entry of the sport engine: replays a session through its sport definition and builds the
/// manifest. It is the edge where the engine's exceptions end: every one becomes a `Failure`
/// carrying its exact text, and the caller keeps its previous manifest. Holds no state that a
/// call changes, so one projector serves every session, also from several workers at once.
class SportEngineProjector
{
public:
    explicit SportEngineProjector(CapabilityRegistry registry = CapabilityRegistry::defaults(),
                                  std::uint64_t workBudget = WorkBudget::perProjection);

    /// `engineStateVersion` is the version of the stored engine row; the output does not depend
    /// on it. Inputs nesting deeper than `maxJsonDepth` and rule work past the budget fail as a
    /// `PredicateException` text naming the limit.
    Result<ProjectorOutput> project(const nlohmann::ordered_json &sportDefinition,
                                    const nlohmann::ordered_json &parties,
                                    const nlohmann::ordered_json &sessionActions,
                                    std::int64_t engineStateVersion) const;

private:
    Reducer m_reducer;
    ManifestGenerator m_manifests;
    std::uint64_t m_workBudget;
};

} // namespace zavro

#pragma once

#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/predicates/engine.h"

#include <cstdint>

namespace zavro {

/// A ladder of score levels per party (points, games, sets): winning a level scores one at the
/// next.
class HierarchicalScore : public CapabilityContract
{
public:
    /// Rules are evaluated with `predicateEngine`; by default an engine with the domain helpers.
    explicit HierarchicalScore(Engine predicateEngine = Engine{});
    const std::string &type() const override;
    nlohmann::ordered_json init(const nlohmann::ordered_json &config,
                                const ReducerContext &context) const override;
    nlohmann::ordered_json apply(const nlohmann::ordered_json &state,
                                 const nlohmann::ordered_json &action, const std::string &op,
                                 const nlohmann::ordered_json &args,
                                 const ReducerContext &context) const override;
    nlohmann::ordered_json readModel(const nlohmann::ordered_json &state) const override;
    nlohmann::ordered_json uiContribution() const override;

private:
    /// Whether `party`, now at `value` in the level's `scores`, has won the level.
    bool hasWon(const nlohmann::ordered_json &level, const nlohmann::ordered_json &scores,
                const std::string &party, std::int64_t value) const;

    Engine m_engine;
};

} // namespace zavro

/*
 * Maps each type name to a factory, keyed by the name that a probe instance reports, so the list
 * of factories needs no names of its own. The constructor fills the map and no other method
 * changes it; `resolve` then looks a name up and runs its factory. Since a `std::map` holds the
 * entries, `types` lists them sorted whatever order they were given in.
 */
#include "sport_engine/capabilities/capability_registry.h"

#include "sport_engine/capabilities/best_of_n.h"
#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/capabilities/clock.h"
#include "sport_engine/capabilities/conditional_phase.h"
#include "sport_engine/capabilities/hierarchical_score.h"
#include "sport_engine/capabilities/inning_loop.h"
#include "sport_engine/capabilities/integer_score_slot.h"
#include "sport_engine/capabilities/judge_panel.h"
#include "sport_engine/capabilities/out_counter.h"
#include "sport_engine/capabilities/phase_tree.h"
#include "sport_engine/capabilities/possession_toggle.h"
#include "sport_engine/capabilities/roster.h"
#include "sport_engine/capabilities/winner_resolver.h"

#include <stdexcept>

namespace zavro {

CapabilityRegistry::CapabilityRegistry(const std::vector<CapabilityFactory> &factories)
{
    for (const auto &factory : factories) {
        const auto probe = factory();
        // The name is a reference obtained from the probe, so the probe has to stay alive until
        // `emplace` has copied the name into the map.
        const auto &type = probe->type();
        // Checked before the insert because `emplace` would silently keep the first factory and
        // ignore the second.
        if (m_factories.count(type) > 0)
            throw std::invalid_argument("Duplicate capability type registered: " + type);
        m_factories.emplace(type, factory);
    }
}

CapabilityRegistry CapabilityRegistry::defaults()
{
    // A new built-in type needs its include above and a factory here; its place in the list has no
    // effect on lookup.
    return CapabilityRegistry({
        [] { return std::make_unique<BestOfN>(); },
        [] { return std::make_unique<Clock>(); },
        [] { return std::make_unique<ConditionalPhase>(); },
        [] { return std::make_unique<HierarchicalScore>(); },
        [] { return std::make_unique<InningLoop>(); },
        [] { return std::make_unique<IntegerScoreSlot>(); },
        [] { return std::make_unique<JudgePanel>(); },
        [] { return std::make_unique<OutCounter>(); },
        [] { return std::make_unique<PhaseTree>(); },
        [] { return std::make_unique<PossessionToggle>(); },
        [] { return std::make_unique<Roster>(); },
        [] { return std::make_unique<WinnerResolver>(); },
    });
}

std::unique_ptr<CapabilityContract> CapabilityRegistry::resolve(const std::string &type) const
{
    const auto it = m_factories.find(type);
    if (it == m_factories.end())
        throw std::invalid_argument("Unknown capability type: " + type);
    return it->second();
}

bool CapabilityRegistry::has(const std::string &type) const
{
    return m_factories.count(type) > 0;
}

std::vector<std::string> CapabilityRegistry::types() const
{
    std::vector<std::string> names;
    for (const auto &[type, factory] : m_factories)
        names.push_back(type);
    return names;
}

} // namespace zavro

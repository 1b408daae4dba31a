#include "sport_engine/capabilities/capability_registry.h"

#include "sport_engine/capabilities/capability_contract.h"

#include <stdexcept>

namespace zavro {

CapabilityRegistry::CapabilityRegistry(const std::vector<CapabilityFactory> &factories)
{
    for (const auto &factory : factories) {
        const auto probe = factory();
        const auto &type = probe->type();
        if (m_factories.count(type) > 0)
            throw std::invalid_argument("Duplicate capability type registered: " + type);
        m_factories.emplace(type, factory);
    }
}

CapabilityRegistry CapabilityRegistry::defaults()
{
    // TODO: the twelve built-in types (BestOfN, Clock, ConditionalPhase, HierarchicalScore,
    // InningLoop, IntegerScoreSlot, JudgePanel, OutCounter, PhaseTree, PossessionToggle, Roster,
    // WinnerResolver) register here; until they do, a definition naming any capability fails
    // with the unknown-type error.
    return CapabilityRegistry({});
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

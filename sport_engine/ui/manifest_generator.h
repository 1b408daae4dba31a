#pragma once

#include "sport_engine/capabilities/capability_registry.h"
#include "sport_engine/predicates/engine.h"
#include "sport_engine/ui/operator_control_serializer.h"
#include "sport_engine/ui/path_resolver.h"
#include "sport_engine/ui/theme/system_default_theme_provider.h"

#include <nlohmann/json_fwd.hpp>

namespace zavro {

struct ReducerResult;
class WorkBudget;

/// Builds the UI manifest the match operation draws: the theme, the widgets with their bound
/// values and the checked operator controls. Stateless between calls.
class ManifestGenerator
{
public:
    explicit ManifestGenerator(CapabilityRegistry registry = CapabilityRegistry::defaults());

    /// `parties` as the caller gave them (not the default parties of the run). An invalid
    /// operator control throws `std::invalid_argument`; a failing `visible_when` throws
    /// `PredicateException`.
    nlohmann::ordered_json generate(const nlohmann::ordered_json &parties,
                                    const ReducerResult &result,
                                    const nlohmann::ordered_json &definition,
                                    WorkBudget *budget = nullptr) const;

private:
    nlohmann::ordered_json capabilityDefaults(const nlohmann::ordered_json &definition,
                                              const ReducerResult &result, const char *key) const;

    PathResolver m_paths;
    OperatorControlSerializer m_serializer;
    Engine m_engine;
    CapabilityRegistry m_registry;
    ThemeResolver m_theme;
};

} // namespace zavro

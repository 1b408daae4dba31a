#pragma once

#include "sport_engine/metrics/metric_evaluator.h"

#include <nlohmann/json_fwd.hpp>

namespace zavro {

class ActionIndex;
class WorkBudget;

/// Computes a definition's metrics after a run: one value per team metric, a map of subject id
/// to value per party or player metric. All or nothing: any failure is thrown.
class MetricsComputer
{
public:
    explicit MetricsComputer(Engine engine = Engine{});

    nlohmann::ordered_json
    compute(const nlohmann::ordered_json &metrics, const nlohmann::ordered_json &actions,
            const nlohmann::ordered_json &parties, const nlohmann::ordered_json &constants,
            const nlohmann::ordered_json &playerSubjects, WorkBudget *budget = nullptr,
            const ActionIndex *actionIndex = nullptr) const;

private:
    MetricEvaluator m_evaluator;
};

} // namespace zavro

#pragma once

#include "sport_engine/predicates/engine.h"

#include <nlohmann/json_fwd.hpp>

namespace zavro {

class ActionIndex;
class WorkBudget;

/// One evaluation of a formula: the sorted input actions, the subject being computed (null for
/// team scope), the constants and the metric values a "metric" node may read.
struct MetricContext
{
    const nlohmann::ordered_json &actions;
    const nlohmann::ordered_json &subject;
    const nlohmann::ordered_json &constants;
    const nlohmann::ordered_json &metrics;
    WorkBudget *budget = nullptr;
    const ActionIndex *actionIndex = nullptr;
};

/// Evaluates metric formula nodes. Operand errors throw `MetricException`; failures of filter
/// predicates throw `PredicateException`.
class MetricEvaluator
{
public:
    explicit MetricEvaluator(Engine engine = Engine{});
    nlohmann::ordered_json evaluate(const nlohmann::ordered_json &node,
                                    const MetricContext &context) const;

private:
    nlohmann::ordered_json aggregate(const std::string &op, const nlohmann::ordered_json &spec,
                                     const MetricContext &context) const;
    nlohmann::ordered_json groupBy(const nlohmann::ordered_json &spec,
                                   const MetricContext &context) const;
    nlohmann::ordered_json combine(const std::string &op, const nlohmann::ordered_json &values,
                                   const MetricContext &context) const;
    nlohmann::ordered_json constant(const nlohmann::ordered_json &operand,
                                    const MetricContext &context) const;

    Engine m_engine;
};

} // namespace zavro

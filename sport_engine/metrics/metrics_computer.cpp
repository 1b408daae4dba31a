/*
 * Computes metrics in the order they are listed, so a formula can read only metrics that stand
 * before it. Team values gather in one map; for a party or player metric each subject gets a copy
 * of that map, with its own values of earlier subject metrics laid over it. A bad entry or a
 * failing formula throws, and nothing computed so far is returned.
 */
#include "sport_engine/metrics/metrics_computer.h"

#include "sport_engine/metrics/metric_exception.h"
#include "sport_engine/predicates/evaluation_context.h"
#include "sport_engine/predicates/work_budget.h"

#include <nlohmann/json.hpp>

#include <map>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

MetricsComputer::MetricsComputer(Engine engine) : m_evaluator(std::move(engine)) {}

Json MetricsComputer::compute(const Json &metrics, const Json &actions, const Json &parties,
                              const Json &constants, const Json &playerSubjects, WorkBudget *budget,
                              const ActionIndex *actionIndex) const
{
    Json result = Json::object();
    Json teamValues = Json::object();
    std::map<std::string, std::string> scopes;
    if (!metrics.is_array())
        return result;
    for (const auto &metric : metrics) {
        // An entry that is no map is passed over, whereas a map without a usable id or scope fails
        // the whole computation.
        if (!metric.is_object())
            continue;
        const Json &idValue = jsonMemberOrNull(metric, "id");
        if (!isNonEmptyJsonText(idValue))
            throw MetricException::invalidSpec("metrics", R"(each metric needs a non-empty "id")");
        const std::string id = idValue.get<std::string>();
        const Json &scopeValue = jsonMemberOrNull(metric, "scope");
        if (!isNonEmptyJsonText(scopeValue))
            throw MetricException::invalidSpec(id, R"(metric needs a "scope")");
        const std::string scope = scopeValue.get<std::string>();
        scopes[id] = scope;
        const Json &formula = jsonMemberOrNull(metric, "formula");
        if (scope == "team") {
            const MetricContext context{actions,    nullJson(), constants,
                                        teamValues, budget,     actionIndex};
            Json value = m_evaluator.evaluate(formula, context);
            result[id] = value;
            // A team formula is handed this map alone, so it does not see the per-subject metrics.
            teamValues[id] = std::move(value);
            continue;
        }
        if (scope != "party" && scope != "player")
            throw MetricException::invalidSpec(id, "unsupported scope '" + scope + "'");
        const Json &subjects = scope == "party" ? parties : playerSubjects;
        Json values = Json::object();
        if (subjects.is_array()) {
            for (const auto &subject : subjects) {
                const Json &subjectId = jsonMemberOrNull(subject, "id");
                // A subject without a usable id has no key to store its value under.
                if (!isNonEmptyJsonText(subjectId))
                    continue;
                const auto &sid = subjectId.get_ref<const std::string &>();
                if (budget)
                    budget->spendOn(teamValues, id); // copied for every subject
                Json subjectMetrics = teamValues;
                for (const auto &[metricId, value] : result.items()) {
                    if (budget)
                        budget->spend(1, id);
                    // Team values are already in the copy; only per-subject maps need the lookup.
                    const auto recorded = scopes.find(metricId);
                    if (recorded == scopes.end() || recorded->second == "team" ||
                        !value.is_object())
                        continue;
                    // Matched by id text alone, whatever the scope: for subject "A" the earlier
                    // metric p gives p["A"], and it is left out when it has no such entry.
                    const auto own = value.find(sid);
                    if (own != value.end())
                        subjectMetrics[metricId] = *own;
                }
                const MetricContext context{actions,        subject, constants,
                                            subjectMetrics, budget,  actionIndex};
                values[sid] = m_evaluator.evaluate(formula, context);
            }
        }
        // Stored after the last subject, and as an empty map when there are no subjects.
        result[id] = std::move(values);
    }
    return result;
}

} // namespace zavro

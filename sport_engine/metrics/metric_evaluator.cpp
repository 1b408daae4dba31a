/*
 * Computes a metric by walking a JSON expression in which a node is either a plain value or an
 * object with one operator key. evaluate dispatches on that key and calls itself for nested
 * operands. "count" and "sum" scan the action list, "group_by" rewrites its inner aggregate once
 * per group, and arithmetic goes through combine to the predicate engine. Malformed expressions
 * throw a MetricException, and the optional work budget is shared by scans and engine calls.
 */
#include "sport_engine/metrics/metric_evaluator.h"

#include "sport_engine/metrics/metric_exception.h"
#include "sport_engine/predicates/evaluation_context.h"
#include "sport_engine/predicates/work_budget.h"

#include "core/format/replace_all.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

bool hasEvent(const Json &action, const std::string &event)
{
    const Json &type = jsonMemberOrNull(action, "eventType");
    return type.is_string() && type.get_ref<const std::string &>() == event;
}

// Charged for each scanned action before its event is compared, so a long list costs budget even
// if nothing matches. Without a budget the work is not counted.
void spendEvaluation(const MetricContext &context, const std::string &where)
{
    if (context.budget)
        context.budget->spend(1, where);
}

// What `where` and `field` see of one action, in `data`: the subject is put in once per list
// and the metadata replaced for each action; the copy of the metadata is paid for.
void setFilterData(Json &data, const Json &action, const MetricContext &context,
                   const std::string &where)
{
    const Json &metadata = jsonMemberOrNull(action, "metadata");
    if (context.budget)
        context.budget->spendOn(metadata, where);
    // Must be read before the next line: assigning a key turns the null `data` into an object, and
    // the subject would then never be added.
    const bool first = data.is_null();
    data["metadata"] = metadata.is_object() ? metadata : Json::object();
    if (first)
        data["subject"] = context.subject;
}

Json varRule(const std::string &path)
{
    Json rule = Json::object();
    rule["var"] = path;
    return rule;
}

} // namespace

MetricEvaluator::MetricEvaluator(Engine engine) : m_engine(std::move(engine)) {}

Json MetricEvaluator::evaluate(const Json &node, const MetricContext &context) const
{
    // Plain values stand for themselves. A string is not looked up as a path; that takes "const"
    // or "metric".
    if (node.is_null() || node.is_number() || node.is_string() || node.is_boolean())
        return node;
    // The single key is the operator, so an object with none or several is ambiguous and is
    // rejected, as is a list in place of a node.
    if (!node.is_object() || node.size() != 1)
        throw MetricException::malformed();
    const auto entry = node.begin();
    const std::string &op = entry.key();
    const Json &operand = entry.value();
    if (op == "count" || op == "sum")
        return aggregate(op, operand, context);
    if (op == "+" || op == "-" || op == "*") {
        if (!operand.is_array())
            throw MetricException::invalidSpec(op, "expected a list of operands");
        // Operands are evaluated first, in order, and may be whole expressions; the engine then
        // sees only their results.
        Json values = Json::array();
        for (const auto &element : operand)
            values.push_back(evaluate(element, context));
        return combine(op, values, context);
    }
    if (op == "safe_div") {
        if (!operand.is_array() || operand.size() != 2)
            throw MetricException::invalidSpec(op, "expected a list of exactly 2 operands");
        Json values = Json::array({evaluate(operand[0], context), evaluate(operand[1], context)});
        Json result = combine("/", values, context);
        // A division that does not yield a number counts as 0, so the metric stays usable in
        // further arithmetic.
        return result.is_number() ? result : Json(0);
    }
    if (op == "clamp") {
        if (!operand.is_array() || operand.size() != 3)
            throw MetricException::invalidSpec(
                op, "expected a list of exactly 3 operands [value, min, max]");
        const Json value = evaluate(operand[0], context);
        const Json min = evaluate(operand[1], context);
        const Json max = evaluate(operand[2], context);
        // The upper bound is applied first and the lower one last. [12, 0, 10] gives min(12, 10) =
        // 10, then max(10, 0) = 10. If the bounds cross, the lower one wins: [5, 8, 3] gives 3,
        // then 8.
        const Json upper = combine("min", Json::array({value, max}), context);
        return combine("max", Json::array({upper, min}), context);
    }
    if (op == "const")
        return constant(operand, context);
    if (op == "metric") {
        if (!isNonEmptyJsonText(operand))
            throw MetricException::invalidSpec(op, "expected a non-empty metric id");
        const auto &id = operand.get_ref<const std::string &>();
        // Reads a finished result and does not compute the other metric, so that one must already
        // be in `context.metrics`.
        const auto it = context.metrics.find(id);
        if (it == context.metrics.end())
            throw MetricException::unknownMetric(id);
        return *it;
    }
    if (op == "group_by")
        return groupBy(operand, context);
    throw MetricException::unknownOperator(op);
}

// Handles both "count" and "sum": the two share the scan, the event check and the `where` filter,
// and differ in whether a match adds one or contributes a field value.
Json MetricEvaluator::aggregate(const std::string &op, const Json &spec,
                                const MetricContext &context) const
{
    const bool sum = op == "sum";
    if (!spec.is_object())
        throw MetricException::invalidSpec(
            op, sum ? R"(expected an object with "event", "field" and optional "where")"
                    : R"(expected an object with "event" and optional "where")");
    const Json &event = jsonMemberOrNull(spec, "event");
    if (!isNonEmptyJsonText(event))
        throw MetricException::invalidSpec(op, R"("event" must be a non-empty string)");
    const Json &field = jsonMemberOrNull(spec, "field");
    if (sum && !isNonEmptyJsonText(field))
        throw MetricException::invalidSpec(op, R"("field" must be a non-empty string)");
    const Json &where = jsonMemberOrNull(spec, "where");
    // Built once before the loop, since the rule is the same for each action.
    const Json fieldRule = sum ? varRule(field.get<std::string>()) : Json();
    const auto &eventText = event.get_ref<const std::string &>();
    std::int64_t count = 0;
    Json values = Json::array();
    // Stays null until the first action that needs it, which is the sign for setFilterData to add
    // the subject.
    Json data;
    if (context.actions.is_array()) {
        for (const auto &action : context.actions) {
            spendEvaluation(context, op);
            if (!hasEvent(action, eventText))
                continue;
            // A count without a filter needs nothing but the event name, so the metadata is
            // neither copied nor charged to the budget.
            if (where.is_null() && !sum) {
                ++count;
                continue;
            }
            setFilterData(data, action, context, op);
            // The capabilities are an empty map, so a filter sees the metadata, the subject and
            // the action list but no read models.
            const EvaluationContext filter(data, context.actions, emptyJsonMap(), context.budget,
                                           context.actionIndex);
            if (!where.is_null() && !m_engine.test(where, filter))
                continue;
            if (sum)
                values.push_back(m_engine.evaluate(fieldRule, filter));
            else
                ++count;
        }
    }
    if (!sum)
        return count;
    Json total = combine("+", values, context);
    // A sum is always reported as a number; anything else the engine returns becomes 0.
    return total.is_number() ? total : Json(0);
}

// Works in two passes: the first collects the distinct values of the field, the second evaluates
// the inner aggregate once per value with an extra condition. The result maps each value to its
// aggregate.
Json MetricEvaluator::groupBy(const Json &spec, const MetricContext &context) const
{
    static const std::string name = "group_by";
    if (!spec.is_object())
        throw MetricException::invalidSpec(name, R"(expected an object with "field" and "of")");
    const Json &field = jsonMemberOrNull(spec, "field");
    if (!isNonEmptyJsonText(field))
        throw MetricException::invalidSpec(name, R"("field" must be a non-empty string)");
    const Json &of = jsonMemberOrNull(spec, "of");
    if (!of.is_object() || of.size() != 1)
        throw MetricException::invalidSpec(name, R"("of" must be a single aggregate object)");
    const std::string aggregateOp = of.begin().key();
    const Json &aggregateSpec = of.begin().value();
    if (!aggregateSpec.is_object())
        throw MetricException::invalidSpec(name, R"("of" aggregate spec must be an object)");
    // The event is needed here as well as in the aggregate, because the first pass looks for
    // groups only among actions of that event.
    const Json &event = jsonMemberOrNull(aggregateSpec, "event");
    if (!isNonEmptyJsonText(event))
        throw MetricException::invalidSpec(name, R"("of" aggregate must declare an "event")");

    const Json fieldRule = varRule(field.get<std::string>());
    Json groups = Json::array();
    Json data;
    if (context.actions.is_array()) {
        for (const auto &action : context.actions) {
            spendEvaluation(context, name);
            if (!hasEvent(action, event.get_ref<const std::string &>()))
                continue;
            setFilterData(data, action, context, name);
            const EvaluationContext filter(data, context.actions, emptyJsonMap(), context.budget,
                                           context.actionIndex);
            Json value = m_engine.evaluate(fieldRule, filter);
            // Group values become object keys, so an action whose field is not text belongs to no
            // group.
            if (!value.is_string())
                continue;
            // Groups keep the order in which they first appear, and so do the keys of the result.
            // The aggregate's own `where` is not applied in this pass, so a group whose actions
            // all fail it is still listed, with 0.
            if (std::find(groups.begin(), groups.end(), value) == groups.end())
                groups.push_back(std::move(value));
        }
    }
    Json result = Json::object();
    for (const auto &group : groups) {
        // For the field "metadata.zone" and the group "left", {"count": {"event": "shot"}} becomes
        // {"count": {"event": "shot", "where": {"==": [{"var": "metadata.zone"}, "left"]}}}.
        Json equals = Json::object();
        equals["=="] = Json::array({fieldRule, group});
        Json copy = aggregateSpec;
        const Json &own = jsonMemberOrNull(aggregateSpec, "where");
        // A filter the aggregate already has is kept and joined with the group condition, so both
        // must hold.
        if (!own.is_null()) {
            Json joined = Json::object();
            joined["and"] = Json::array({own, std::move(equals)});
            copy["where"] = std::move(joined);
        } else {
            copy["where"] = std::move(equals);
        }
        Json node = Json::object();
        node[aggregateOp] = std::move(copy);
        // Each group scans the whole action list again. With 100 actions and 3 groups, the scans
        // alone spend 100 + 3 * 100 = 400 from the budget.
        result[group.get<std::string>()] = evaluate(node, context);
    }
    return result;
}

// Runs an engine operator over values already computed: they are handed over as data, so that a
// list or map among them stays a value instead of being read as a rule.
Json MetricEvaluator::combine(const std::string &op, const Json &values,
                              const MetricContext &context) const
{
    Json operands = Json::array();
    // Each operand refers to a value by its index. For "-" over [7, 2] the rule is {"-": [{"var":
    // "0"}, {"var": "1"}]}, evaluated with the list itself as data.
    for (std::size_t i = 0; i < values.size(); ++i)
        operands.push_back(varRule(std::to_string(i)));
    Json rule = Json::object();
    rule[op] = std::move(operands);
    return m_engine.evaluate(rule, EvaluationContext(values, context.budget));
}

// Looks up a path in the constants, where "$position" stands for the subject's position. For
// "weights.$position" and the position "GK" it tries "weights.GK" first and then
// "weights._default".
Json MetricEvaluator::constant(const Json &operand, const MetricContext &context) const
{
    if (!isNonEmptyJsonText(operand))
        throw MetricException::invalidSpec("const", "expected a non-empty string path");
    const std::string path = operand.get<std::string>();
    const EvaluationContext constants(context.constants, context.budget);
    const Json &position = jsonMemberOrNull(context.subject, "position");
    if (path.find("$position") != std::string::npos && isNonEmptyJsonText(position)) {
        std::string specific = path;
        replaceAll(specific, "$position", position.get<std::string>());
        Json value = m_engine.evaluate(varRule(specific), constants);
        // Only null falls through to the default, so a constant of 0 or false set for a position
        // is respected.
        if (!value.is_null())
            return value;
    }
    std::string fallback = path;
    // A path without the placeholder is unchanged by this and is simply looked up as written. A
    // subject without a position also ends here and gets the default.
    replaceAll(fallback, "$position", "_default");
    return m_engine.evaluate(varRule(fallback), constants);
}

} // namespace zavro

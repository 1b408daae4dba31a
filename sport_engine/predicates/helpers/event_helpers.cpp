/*
 * Answers three rule helpers that ask whether, or how often, an event type occurs among the
 * context's actions. Each `evaluate` checks its operands first and hands the text to
 * `countMatching`, which takes the answer from the context's action index when there is one and
 * otherwise scans the list. Work is charged to the context's budget under the helper's own name,
 * so an exceeded budget surfaces as an error that names the helper.
 */
#include "sport_engine/predicates/helpers/event_helpers.h"

#include "sport_engine/predicates/action_index.h"
#include "sport_engine/predicates/evaluation_context.h"
#include "sport_engine/predicates/predicate_exception.h"
#include "sport_engine/predicates/work_budget.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

void spendEventHelper(const EvaluationContext &context, const std::string &name)
{
    if (context.budget())
        context.budget()->spend(1, name);
}

// A missing key or a value that is not text counts as no match rather than an error, so such
// actions are passed over.
bool textField(const Json &action, const char *key, const std::string &expected)
{
    const auto it = action.find(key);
    return it != action.end() && it->is_string() && it->get_ref<const std::string &>() == expected;
}

// Without an index of this very list (a helper called on an ad-hoc list), the actions are
// scanned, one budget unit each.
std::int64_t countMatching(const EvaluationContext &context, const std::string &name,
                           const std::string &eventType, const std::string *periodRef,
                           bool stopAtFirst)
{
    spendEventHelper(context, name);
    if (const auto *index = context.actionIndex()) {
        // The index answers only presence for a phase, so the result is 0 or 1 whatever
        // `stopAtFirst` says. That is enough for `EventSeenInPhase`, the one caller that passes a
        // phase, because it only compares with 0.
        if (periodRef)
            return index->seenInPhase(eventType, *periodRef) ? 1 : 0;
        return index->count(eventType);
    }
    std::int64_t count = 0;
    const Json &actions = context.actions();
    if (!actions.is_array())
        return 0;
    for (const auto &action : actions) {
        spendEventHelper(context, name);
        if (!action.is_object() || !textField(action, "eventType", eventType))
            continue;
        if (periodRef && !textField(action, "periodRef", *periodRef))
            continue;
        ++count;
        // Stopping early also saves budget: with the first match at the third of five actions the
        // scan costs 4 units, 1 for the call and 3 for the actions visited, instead of 6.
        if (stopAtFirst)
            break;
    }
    return count;
}

// The returned reference points into the operand itself, so it must not be used after the values
// behind `args` are gone.
const std::string &checkedEventType(const RawOperands &args, const std::string &name)
{
    if (args.size() != 1)
        throw PredicateException::invalidArgs(name, "expected exactly 1 argument (event type)");
    if (!args[0]->is_string())
        throw PredicateException::invalidArgs(name, "event type must be a string");
    return args[0]->get_ref<const std::string &>();
}

} // namespace

const std::string &EventSeen::name() const
{
    static const std::string value = "event_seen";
    return value;
}

Json EventSeen::evaluate(const RawOperands &args, const EvaluationContext &context) const
{
    const auto &eventType = checkedEventType(args, name());
    return countMatching(context, name(), eventType, nullptr, true) > 0;
}

const std::string &EventCountOfType::name() const
{
    static const std::string value = "event_count_of_type";
    return value;
}

Json EventCountOfType::evaluate(const RawOperands &args, const EvaluationContext &context) const
{
    const auto &eventType = checkedEventType(args, name());
    return countMatching(context, name(), eventType, nullptr, false);
}

const std::string &EventSeenInPhase::name() const
{
    static const std::string value = "event_seen_in_phase";
    return value;
}

Json EventSeenInPhase::evaluate(const RawOperands &args, const EvaluationContext &context) const
{
    if (args.size() != 2)
        throw PredicateException::invalidArgs(
            name(), "expected exactly 2 arguments (event type, phase ref)");
    if (!args[0]->is_string())
        throw PredicateException::invalidArgs(name(), "event type must be a string");
    if (!args[1]->is_string())
        throw PredicateException::invalidArgs(name(), "phase ref must be a string");
    return countMatching(context, name(), args[0]->get_ref<const std::string &>(),
                         &args[1]->get_ref<const std::string &>(), true) > 0;
}

} // namespace zavro

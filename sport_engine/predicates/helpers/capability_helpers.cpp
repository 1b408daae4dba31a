/*
 * Answers questions about capability read models, using the context's `capabilities` map and no
 * other state. Each helper checks its operands, charges the budget, then walks down the JSON
 * through lookups that pass null along. Malformed operands throw, whereas a missing or wrongly
 * typed read model gives a plain false or null.
 */
#include "sport_engine/predicates/helpers/capability_helpers.h"

#include "sport_engine/predicates/evaluation_context.h"
#include "sport_engine/predicates/predicate_exception.h"
#include "sport_engine/predicates/work_budget.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// The read model of a capability, or null when there is none.
const Json *readModel(const EvaluationContext &context, const std::string &id)
{
    const Json &capabilities = context.capabilities();
    if (!capabilities.is_object())
        return nullptr;
    const auto it = capabilities.find(id);
    return it == capabilities.end() ? nullptr : &*it;
}

// Accepts null and returns null for it, so calls can be nested without a check at each level.
const Json *helperMember(const Json *map, const std::string &key)
{
    if (!map || !map->is_object())
        return nullptr;
    const auto it = map->find(key);
    return it == map->end() ? nullptr : &*it;
}

// Strict on type: a 1 or a "true" in the read model does not count, unlike under the engine's
// `truthy`.
bool isTrue(const Json *value)
{
    return value && value->is_boolean() && value->get<bool>();
}

// The returned reference points into the operand itself, so it is valid only while that operand
// lives.
const std::string &checkedText(const RawOperands &args, const std::string &name, const char *what)
{
    if (args.size() != 1)
        throw PredicateException::invalidArgs(name, std::string("expected exactly 1 argument (") +
                                                        what + ")");
    if (!args[0]->is_string())
        throw PredicateException::invalidArgs(name, std::string(what) + " must be a string");
    return args[0]->get_ref<const std::string &>();
}

void spendCapabilityHelper(const EvaluationContext &context, const std::string &name,
                           std::uint64_t units = 1)
{
    if (context.budget())
        context.budget()->spend(units, name);
}

} // namespace

const std::string &ScoreTied::name() const
{
    static const std::string value = "score_tied";
    return value;
}

Json ScoreTied::evaluate(const RawOperands &args, const EvaluationContext &context) const
{
    const auto &id = checkedText(args, name(), "capability id");
    spendCapabilityHelper(context, name());
    const Json *values = helperMember(readModel(context, id), "values");
    // With no entries there is nothing to compare, so an empty map is not a tie.
    if (!values || !values->is_object() || values->empty())
        return false;
    // The scan is charged before it runs, so a large map is paid for up front: two entries cost 3
    // units in total, counting the one above.
    spendCapabilityHelper(context, name(), values->size());
    const Json &first = values->begin().value();
    // Comparing with the first entry is enough because equality carries over: {"a": 2, "b": 2}
    // gives true, {"a": 2, "b": 3} stops at "b" with false. A single entry equal to itself counts
    // as tied.
    for (const auto &value : *values)
        if (!(value == first))
            return false;
    return true;
}

const std::string &CurrentParty::name() const
{
    static const std::string value = "current_party";
    return value;
}

Json CurrentParty::evaluate(const RawOperands &args, const EvaluationContext &context) const
{
    if (!args.empty())
        throw PredicateException::invalidArgs(name(), "expected no arguments");
    spendCapabilityHelper(context, name());
    const Json *current = helperMember(readModel(context, "possession"), "current");
    // Anything but a string, including a missing read model, becomes JSON null, so callers get
    // either a text or null.
    return current && current->is_string() ? *current : Json();
}

const std::string &PhaseTerminated::name() const
{
    static const std::string value = "phase_terminated";
    return value;
}

Json PhaseTerminated::evaluate(const RawOperands &args, const EvaluationContext &context) const
{
    const auto &phaseRef = checkedText(args, name(), "phase ref");
    spendCapabilityHelper(context, name());
    const Json *phases = helperMember(readModel(context, "phase_tree"), "phases");
    if (!phases || !phases->is_object())
        return false;
    // An unknown phase yields null from the inner lookup, which ends as false: it reads the same
    // as a phase that is still running.
    return isTrue(helperMember(helperMember(phases, phaseRef), "terminated"));
}

const std::string &CapabilityTerminated::name() const
{
    static const std::string value = "capability_terminated";
    return value;
}

Json CapabilityTerminated::evaluate(const RawOperands &args, const EvaluationContext &context) const
{
    const auto &id = checkedText(args, name(), "capability id");
    spendCapabilityHelper(context, name());
    return isTrue(helperMember(readModel(context, id), "terminated"));
}

} // namespace zavro

/*
 * Counts up to a configured threshold and stops there until it is reset. The count and the
 * threshold live in the JSON state that init creates and apply returns changed. Whether the limit
 * is reached is not stored: readModel works it out from the two numbers, so a reset needs to
 * change nothing but the count.
 */
#include "sport_engine/capabilities/out_counter.h"

#include "sport_engine/capabilities/capability_values.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

const std::string &OutCounter::type() const
{
    static const std::string name = "OutCounter";
    return name;
}

Json OutCounter::init(const Json &config, const ReducerContext &) const
{
    const auto threshold = integerOf(fieldOf(config, "threshold"));
    if (!threshold || *threshold < 1)
        throw std::invalid_argument("OutCounter config: threshold must be a positive integer");
    Json state = Json::object();
    state["value"] = 0;
    state["threshold"] = *threshold;
    return state;
}

Json OutCounter::apply(const Json &state, const Json &, const std::string &op, const Json &args,
                       const ReducerContext &) const
{
    Json next = state;
    if (!state.is_object())
        return next;
    if (op == "increment") {
        const std::int64_t value =
            saturatingAdd(integerOr(fieldOf(state, "value"), 0), integerOr(fieldOf(args, "by"), 1));
        // With threshold 3, a count of 2 raised by 2 gives 4 and is stored as 3. The saturating
        // addition before it keeps a huge `by` from wrapping round below the threshold.
        next["value"] = std::min(value, integerOr(fieldOf(state, "threshold"), 1));
    } else if (op == "reset") {
        next["value"] = 0;
    }
    return next;
}

Json OutCounter::readModel(const Json &state) const
{
    const std::int64_t value = integerOr(fieldOf(state, "value"), 0);
    const std::int64_t threshold = integerOr(fieldOf(state, "threshold"), 1);
    const std::int64_t remaining = saturatingSub(threshold, value);
    Json model = Json::object();
    model["value"] = value;
    model["threshold"] = threshold;
    // The floor of 0 covers a state whose count is above its threshold.
    model["remaining"] = remaining < 1 ? 0 : remaining;
    model["terminated"] = value >= threshold;
    return model;
}

Json OutCounter::uiContribution() const
{
    return singleWidgetContribution("__default_outs_counter", "OutsCounter", R"({
        "value": "capabilities.__self.value",
        "threshold": "capabilities.__self.threshold"})");
}

} // namespace zavro

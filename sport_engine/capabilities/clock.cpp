/*
 * Models a match clock as plain state that moves only when an operation is applied: nothing here
 * measures time, and `running` is just a flag. `init` validates the configuration and builds the
 * state, `apply` derives a changed copy from it, and `readModel` computes the remaining time and
 * the current segment label from the stored numbers. `elapsed` changes only through `adjust`,
 * `advance_segment` and `reset`. The optional segments divide the play into timed parts, and
 * finishing the last one terminates the clock.
 */
#include "sport_engine/capabilities/clock.h"

#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_values.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// A real delta is truncated toward zero; one that is not finite or lies outside the integer
// range has no integer meaning and counts as no change.
std::int64_t deltaOf(const Json &value)
{
    if (const auto integer = integerOf(value))
        return *integer;
    if (!value.is_number_float())
        return 0;
    // Truncating comes before the range check, so 2.7 becomes 2 and -2.7 becomes -2; NaN and
    // infinity pass through `trunc` and are caught below.
    const double real = std::trunc(value.get<double>());
    // 2^63 itself is not representable as int64, so the bound is exclusive.
    if (!std::isfinite(real) || real >= 9223372036854775808.0 || real < -9223372036854775808.0)
        return 0;
    return static_cast<std::int64_t>(real);
}

Json advanceSegment(const Json &state)
{
    Json next = state;
    const auto segmentCount = integerOf(fieldOf(state, "segment_count"));
    // A clock without segments has just one stretch to play, so advancing jumps to its full
    // duration and ends it.
    if (!segmentCount || *segmentCount == 0) {
        next["elapsed"] = fieldOf(state, "duration_seconds");
        next["running"] = false;
        next["terminated"] = true;
        return next;
    }
    const Json &segments = fieldOf(state, "segments");
    const auto current = integerOf(fieldOf(state, "current_segment"));
    if (!segments.is_array() || !current)
        return next;
    const std::int64_t following = saturatingAdd(*current, 1);
    // Capped so that advancing beyond the last segment cannot count more segments than exist.
    const std::int64_t played = std::min(following, *segmentCount);
    std::int64_t elapsed = 0;
    // `elapsed` is rebuilt from the lengths of the finished segments rather than added to, which
    // discards earlier `adjust` corrections. With segments of 600 and 300 seconds and current
    // segment 0, the first advance gives elapsed 600 and segment 1, the second gives 900 and
    // segment 2, which equals the count and terminates the clock. A segment without integer
    // seconds adds 0.
    for (std::int64_t i = 0; i < played && i < static_cast<std::int64_t>(segments.size()); ++i)
        elapsed = saturatingAdd(
            elapsed, integerOr(fieldOf(segments[static_cast<std::size_t>(i)], "seconds"), 0));
    next["elapsed"] = elapsed;
    next["current_segment"] = following;
    if (following >= *segmentCount)
        next["terminated"] = true;
    next["running"] = false;
    return next;
}

} // namespace

const std::string &Clock::type() const
{
    static const std::string name = "Clock";
    return name;
}

Json Clock::init(const Json &config, const ReducerContext &) const
{
    const auto duration = integerOf(fieldOf(config, "duration_seconds"));
    // A real number such as 60.0 is rejected as well, since `integerOf` accepts integers only.
    if (!duration || *duration <= 0)
        throw std::invalid_argument("Clock config: duration_seconds must be a positive integer");
    const Json &stoppable = fieldOf(config, "stoppable");
    // Absent means stoppable. Any other non-boolean is refused here, because `booleanOr` below
    // would quietly turn it into true.
    if (!stoppable.is_null() && !stoppable.is_boolean())
        throw std::invalid_argument("Clock config: stoppable must be a boolean");
    const Json &segments = fieldOf(config, "segments");
    Json state = Json::object();
    state["duration_seconds"] = *duration;
    state["segments"] = segments.is_array() ? segments : Json::array();
    state["segment_count"] = segments.is_array() ? segments.size() : 0;
    state["stoppable"] = booleanOr(stoppable, true);
    state["elapsed"] = 0;
    state["running"] = false;
    state["current_segment"] = 0;
    state["terminated"] = false;
    state["last_op_action_id"] = nullptr;
    return state;
}

Json Clock::apply(const Json &state, const Json &action, const std::string &op, const Json &args,
                  const ReducerContext &) const
{
    // Writing a key into an array, text or number would throw, so anything but an object is handed
    // back untouched.
    if (!state.is_object())
        return state;
    Json next;
    if (op == "start") {
        next = state;
        next["running"] = true;
    } else if (op == "stop" || op == "pause") {
        // Returning here also skips the stamp at the end, so a refused stop leaves
        // `last_op_action_id` as it was.
        if (!booleanOr(fieldOf(state, "stoppable"), true))
            return state;
        next = state;
        next["running"] = false;
    } else if (op == "resume") {
        // A terminated clock is not resumed; `reset` is the operation that clears the flag.
        if (booleanOr(fieldOf(state, "terminated"), false))
            return state;
        next = state;
        next["running"] = true;
    } else if (op == "advance_segment") {
        next = advanceSegment(state);
    } else if (op == "adjust") {
        next = state;
        const std::int64_t elapsed = saturatingAdd(integerOr(fieldOf(state, "elapsed"), 0),
                                                   deltaOf(resolveArg(action, args, "delta")));
        // Only the lower end is held: elapsed 10 with delta -15 gives 0, while a value above the
        // duration is kept and `readModel` shows 0 remaining.
        next["elapsed"] = std::max<std::int64_t>(elapsed, 0);
    } else if (op == "reset") {
        next = state;
        next["elapsed"] = 0;
        next["running"] = false;
        next["current_segment"] = 0;
        next["terminated"] = false;
    } else {
        next = state;
    }
    // An action without a text id keeps the id of the previous operation.
    if (const Json &id = fieldOf(action, "id"); id.is_string())
        next["last_op_action_id"] = id;
    return next;
}

Json Clock::readModel(const Json &state) const
{
    const std::int64_t duration = integerOr(fieldOf(state, "duration_seconds"), 0);
    const std::int64_t elapsed = integerOr(fieldOf(state, "elapsed"), 0);
    const std::int64_t remaining = saturatingSub(duration, elapsed);
    const std::int64_t current = integerOr(fieldOf(state, "current_segment"), 0);
    Json label;
    const Json &segments = fieldOf(state, "segments");
    // `current` is 0 both for the first segment and for a missing field, so the stored field is
    // checked again to avoid labelling a segment that was never recorded. After the last advance
    // the index equals the segment count, and the label is therefore null.
    if (segments.is_array() && integerOf(fieldOf(state, "current_segment")) && current >= 0 &&
        current < static_cast<std::int64_t>(segments.size())) {
        const Json &segmentLabel = fieldOf(segments[static_cast<std::size_t>(current)], "label");
        if (segmentLabel.is_object())
            label = segmentLabel;
    }
    Json model = Json::object();
    model["duration_seconds"] = duration;
    model["elapsed"] = elapsed;
    model["remaining"] = remaining < 1 ? 0 : remaining;
    model["running"] = booleanOr(fieldOf(state, "running"), false);
    model["current_segment"] = current;
    model["current_segment_label"] = std::move(label);
    model["terminated"] = booleanOr(fieldOf(state, "terminated"), false);
    return model;
}

Json Clock::uiContribution() const
{
    // The last part of each binding path is a key written by `readModel`, so renaming one means
    // changing both.
    return singleWidgetContribution("__default_clock_display", "ClockDisplay", R"({
        "elapsed": "capabilities.__self.elapsed",
        "remaining": "capabilities.__self.remaining",
        "running": "capabilities.__self.running",
        "current_segment_label": "capabilities.__self.current_segment_label"})");
}

} // namespace zavro

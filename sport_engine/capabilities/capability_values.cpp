/*
 * Lenient readers for loosely typed JSON, plus arithmetic that cannot overflow. The readers turn a
 * missing or wrongly typed value into null, an empty optional or a fallback instead of throwing,
 * so capabilities can chain them over a partial state without checking each step.
 */
#include "sport_engine/capabilities/capability_values.h"

#include "sport_engine/predicates/evaluation_context.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace zavro {

using Json = nlohmann::ordered_json;

const Json &fieldOf(const Json &map, std::string_view key)
{
    return jsonMemberOrNull(map, key);
}

std::optional<std::int64_t> integerOf(const Json &value)
{
    // Unsigned has to be tested first, because `is_number_integer` is true for unsigned values too
    // and 2^63 would then come out as a negative number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

std::int64_t integerOr(const Json &value, std::int64_t fallback)
{
    return integerOf(value).value_or(fallback);
}

bool booleanOr(const Json &value, bool fallback)
{
    return value.is_boolean() ? value.get<bool>() : fallback;
}

Json textOrNull(const Json &value)
{
    return value.is_string() ? value : Json();
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands have the same sign, so the sign of `b` tells which
    // end was passed: max + 1 gives max, min + -1 gives min.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

std::int64_t saturatingSub(std::int64_t a, std::int64_t b)
{
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    // A difference overflows only when the signs differ, so subtracting a negative passes the
    // upper end: 0 - min gives max.
    return b < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

Json singleWidgetContribution(const char *id, const char *type, const char *bindings)
{
    Json widget = Json::object();
    widget["id"] = id;
    widget["type"] = type;
    // The bindings are this file's own literals; an unreadable one binds nothing.
    auto parsed = BoundedJson::parse(bindings);
    widget["bindings"] = parsed ? std::move(parsed).value() : Json::object();
    Json contribution = Json::object();
    contribution["widgets"] = Json::array({std::move(widget)});
    contribution["operator_controls"] = Json::array();
    return contribution;
}

} // namespace zavro

#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// `map[key]`, or null when `map` is not a map or has no such key. The reference lives as long
/// as `map` is not changed.
const nlohmann::ordered_json &fieldOf(const nlohmann::ordered_json &map, std::string_view key);
/// The value when it is an integer: parsed non-negative integers are unsigned and computed ones
/// signed, and both count; an unsigned value past the signed range does not.
std::optional<std::int64_t> integerOf(const nlohmann::ordered_json &value);
/// `integerOf(value)`, else `fallback`.
std::int64_t integerOr(const nlohmann::ordered_json &value, std::int64_t fallback);
/// The value when it is a boolean, else `fallback`.
bool booleanOr(const nlohmann::ordered_json &value, bool fallback);
/// The text, or null when the value is not a text.
nlohmann::ordered_json textOrNull(const nlohmann::ordered_json &value);
/// a + b and a - b, held at the ends of the range instead of overflowing.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t saturatingSub(std::int64_t a, std::int64_t b);
/// {"widgets": [{"id", "type", "bindings"}], "operator_controls": []}; `bindings` is JSON text.
nlohmann::ordered_json singleWidgetContribution(const char *id, const char *type,
                                                const char *bindings);

} // namespace zavro

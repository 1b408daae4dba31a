/*
 * Reads single values out of manifest JSON without trusting their kind. The readers look the key
 * up through `bindingMember`, check the kind and only then convert, so a mismatch ends in none or
 * null instead of an nlohmann exception. Scalars are copied out, while lists and objects come back
 * as pointers into the caller's document and must not outlive it. `resolveManifestLabel` stands
 * apart and picks one text from a label.
 */
#include "app/features/sport_engine/model/binding_resolver.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// A key that holds JSON null still gives a pointer; the callers' kind checks turn it down.
const Json *bindingMember(const Json *object, std::string_view key)
{
    if (!object || !object->is_object())
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

} // namespace

std::optional<std::string> BindingResolver::stringOf(const Json *object, std::string_view key) const
{
    const auto *value = bindingMember(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::int64_t> BindingResolver::intOf(const Json *object, std::string_view key) const
{
    const auto *value = bindingMember(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    // Must come before the `is_number_integer` branch, which is true for unsigned values too: 2^63
    // read there would turn negative.
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    // -2.7 gives -2. The upper bound is exclusive because INT64_MAX has no exact double; the
    // nearest one is 2^63, already one too large.
    const double truncated = std::trunc(value->get<double>());
    // A peer may send any real; only those inside [-2^63, 2^63) convert without overflow.
    if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 ||
        truncated >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

std::optional<double> BindingResolver::doubleOf(const Json *object, std::string_view key) const
{
    const auto *value = bindingMember(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    // Integers beyond 2^53 may be rounded to the nearest double.
    return value->get<double>();
}

std::optional<bool> BindingResolver::boolOf(const Json *object, std::string_view key) const
{
    const auto *value = bindingMember(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

const Json *BindingResolver::listOf(const Json *object, std::string_view key) const
{
    const auto *value = bindingMember(object, key);
    return value && value->is_array() ? value : nullptr;
}

const Json *BindingResolver::mapOf(const Json *object, std::string_view key) const
{
    const auto *value = bindingMember(object, key);
    return value && value->is_object() ? value : nullptr;
}

std::optional<std::string> resolveManifestLabel(std::string_view languageCode, const Json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (!value.is_object())
        return std::nullopt;
    if (const auto it = value.find(languageCode); it != value.end() && it->is_string())
        return it->get<std::string>();
    // `ordered_json` iterates in insertion order: {"fr": "But", "en": "Goal"} asked for "de" gives
    // "But".
    for (const auto &[key, text] : value.items()) {
        if (text.is_string())
            return text.get<std::string>();
    }
    return std::nullopt;
}

} // namespace zavro

/*
 * Reads single members of a JSON object into typed C++ values. The typed readers that take a key
 * go through `jsonMember`, which folds a non-object, a missing key and a null member into one null
 * pointer, and they check the stored type before `get`, because the library throws on a mismatch.
 * Text for display goes through `BoundedJson::dump`, so invalid UTF-8 does not throw there.
 */
#include "core/json/json_members.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zavro {

const nlohmann::ordered_json &nullJson()
{
    static const nlohmann::ordered_json value;
    return value;
}

const nlohmann::ordered_json &emptyJsonObject()
{
    // A default-constructed value would be null, so the empty object has to be asked for
    // explicitly.
    static const nlohmann::ordered_json value = nlohmann::ordered_json::object();
    return value;
}

const nlohmann::ordered_json *jsonMember(const nlohmann::ordered_json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into `object` and owns nothing: the pointer holds only while `object` lives and its
    // members stay unchanged. An ordered object keeps its members in a vector, so even adding
    // another key can move them.
    return &*it;
}

const nlohmann::ordered_json *jsonMemberKeepingNull(const nlohmann::ordered_json &object,
                                                    std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> jsonNonEmptyText(const nlohmann::ordered_json *value)
{
    // Takes a null pointer so that the result of `jsonMember` can be passed straight in. The type
    // test has to come before `get_ref`, which throws on a non-string.
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

Result<std::optional<std::string>> jsonOptionalText(const nlohmann::ordered_json &object,
                                                    const char *key, const char *what)
{
    const auto *value = jsonMember(object, key);
    if (!value)
        return std::optional<std::string>{};
    if (!value->is_string())
        return Failure::decoding(std::string{what} + key + " is not a text");
    return std::optional<std::string>{value->get<std::string>()};
}

std::optional<std::string> jsonText(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = jsonMember(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<double> jsonFiniteNumber(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = jsonMember(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    return std::isfinite(number) ? std::optional<double>{number} : std::nullopt;
}

std::optional<std::int64_t> jsonTruncatedInteger(const nlohmann::ordered_json &object,
                                                 const char *key)
{
    const auto *value = jsonMember(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    const double number = value->get<double>();
    // The bound lies just under 2^63 (about 9.223e18), so the cast below cannot overflow, which
    // would be undefined. A fraction such as -2.7 becomes -2.
    if (!std::isfinite(number) || std::abs(number) > 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(number));
}

std::optional<std::int64_t> jsonNaturalInteger(const nlohmann::ordered_json &object,
                                               const char *key)
{
    const auto *value = jsonMember(object, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // The library stores signed and unsigned integers apart. An unsigned 9223372036854775807
    // passes, while 9223372036854775808 is refused before the cast could turn it negative.
    if (value->is_number_unsigned()) {
        const auto whole = value->get<std::uint64_t>();
        if (whole > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(whole);
    }
    const auto whole = value->get<std::int64_t>();
    // The signed form can hold a non-negative number too, for instance when a value was built in
    // memory from an `int`.
    return whole >= 0 ? std::optional(whole) : std::nullopt;
}

std::string jsonTextForm(const nlohmann::ordered_json &value)
{
    return value.is_string() ? value.get<std::string>() : BoundedJson::dump(value);
}

std::string jsonMemberText(const nlohmann::ordered_json &object, std::string_view key)
{
    const auto *value = jsonMember(object, key);
    return value ? jsonTextForm(*value) : std::string();
}

nlohmann::ordered_json jsonTextOrNull(const std::optional<std::string> &text)
{
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json();
}

} // namespace zavro

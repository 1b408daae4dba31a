#include "domain/features/account/json_record_fields.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const nlohmann::ordered_json *present(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::string textForm(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    return BoundedJson::dump(value);
}

} // namespace

Result<std::string> recordText(const nlohmann::ordered_json &object, const char *key)
{
    if (const auto *value = present(object, key))
        return textForm(*value);
    return Failure::decoding(std::string{"missing required key "} + key);
}

std::optional<std::string> recordOptionalText(const nlohmann::ordered_json &object, const char *key)
{
    if (const auto *value = present(object, key))
        return textForm(*value);
    return std::nullopt;
}

bool recordBool(const nlohmann::ordered_json &object, const char *key, bool fallback)
{
    const auto *value = present(object, key);
    if (!value)
        return fallback;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_integer())
        return value->get<std::int64_t>() != 0;
    if (value->is_number())
        return value->get<double>() != 0.0;
    return textForm(*value) == "true";
}

Result<bool> recordRequiredBool(const nlohmann::ordered_json &object, const char *key)
{
    if (!present(object, key))
        return Failure::decoding(std::string{"missing required key "} + key);
    return recordBool(object, key, false);
}

Result<void> requireRecordObject(const nlohmann::ordered_json &value, const char *what)
{
    if (!value.is_object())
        return Failure::decoding(std::string{what} + " is not a JSON object");
    return {};
}

} // namespace zavro

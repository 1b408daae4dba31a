#include "domain/features/account/json_record_fields.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"

#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>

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

Failure missing(const char *key)
{
    return Failure::decoding(std::string{"missing required key "} + key);
}

Failure wrongValue(const char *key, const char *expected)
{
    return Failure::decoding(std::string{key} + ": expected " + expected);
}

/// A finite real rounded half away from zero into 64 bits, or none.
std::optional<std::int64_t> roundedInteger(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    if (rounded < -9.2e18 || rounded > 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::optional<double> numberOf(const nlohmann::ordered_json &value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return static_cast<double>(value.get<std::int64_t>());
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc{} && end == text.data() + text.size())
            return number;
    }
    return std::nullopt;
}

} // namespace

const nlohmann::ordered_json &recordValue(const nlohmann::ordered_json &object, const char *key)
{
    if (const auto *value = present(object, key))
        return *value;
    return nullJson();
}

Failure nestedFailure(const char *key, const Failure &inner)
{
    return Failure::decoding(std::string{key} + "." + inner.message().value_or("invalid"));
}

Result<bool>
forEachRecordElement(const nlohmann::ordered_json &object, const char *key,
                     const std::function<Result<void>(const nlohmann::ordered_json &)> &visit)
{
    const auto *value = present(object, key);
    if (!value)
        return false;
    if (!value->is_array())
        return wrongValue(key, "a list");
    for (std::size_t i = 0; i < value->size(); ++i) {
        if (auto visited = visit(value->at(i)); !visited)
            return nestedFailure((std::string{key} + "[" + std::to_string(i) + "]").c_str(),
                                 visited.failure());
    }
    return true;
}

Result<std::int64_t> recordInteger(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = present(object, key);
    if (!value)
        return missing(key);
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    if (const auto number = numberOf(*value)) {
        if (const auto rounded = roundedInteger(*number))
            return *rounded;
    }
    return wrongValue(key, "an integer");
}

Result<std::optional<std::int64_t>> recordOptionalInteger(const nlohmann::ordered_json &object,
                                                          const char *key)
{
    if (!present(object, key))
        return std::optional<std::int64_t>{};
    auto value = recordInteger(object, key);
    if (!value)
        return value.failure();
    return std::optional<std::int64_t>{*value};
}

Result<std::vector<std::string>> recordTextList(const nlohmann::ordered_json &object,
                                                const char *key)
{
    const auto *value = present(object, key);
    if (!value)
        return missing(key);
    if (!value->is_array())
        return wrongValue(key, "a list");
    std::vector<std::string> texts;
    for (const auto &element : *value)
        texts.push_back(textForm(element));
    return texts;
}

Result<std::chrono::system_clock::time_point> recordDateTime(const nlohmann::ordered_json &object,
                                                             const char *key)
{
    const auto *value = present(object, key);
    if (!value)
        return missing(key);
    if (value->is_string()) {
        if (const auto time = parseIsoTime(value->get_ref<const std::string &>()))
            return time->time;
        return wrongValue(key, "an ISO-8601 date-time");
    }
    if (value->is_number()) {
        if (const auto millis = roundedInteger(value->get<double>()))
            return timeFromEpochMillis(*millis);
    }
    return wrongValue(key, "a date-time");
}

Result<RecordColor> colorFromHook(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = present(object, key);
    if (!value)
        return missing(key);
    if (!value->is_string())
        return wrongValue(key, "a colour text");
    const auto &text = value->get_ref<const std::string &>();
    if (text.size() < 2 || text.size() > 17)
        return wrongValue(key, "a colour text");
    std::uint64_t number = 0;
    const auto *begin = text.data() + 1;
    const auto *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, number, 16);
    if (error != std::errc{} || stop != end)
        return wrongValue(key, "a hexadecimal colour");
    return RecordColor{0xff000000u | static_cast<std::uint32_t>(number & 0x00ffffffu)};
}

std::string colorToHook(RecordColor color)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(color.argb & 0x00ffffffu));
    return text;
}

Result<std::chrono::seconds> minutesFromHook(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = present(object, key);
    if (!value)
        return missing(key);
    if (!value->is_number())
        return wrongValue(key, "a number of minutes");
    const auto seconds = roundedInteger(value->get<double>() * 60.0);
    if (!seconds)
        return wrongValue(key, "a number of minutes");
    return std::chrono::seconds{*seconds};
}

double minutesToHook(std::chrono::seconds duration)
{
    return static_cast<double>(duration.count()) / 60.0;
}

Result<std::chrono::milliseconds> secondsFromHook(const nlohmann::ordered_json &object,
                                                  const char *key)
{
    const auto *value = present(object, key);
    if (!value)
        return missing(key);
    if (!value->is_number())
        return wrongValue(key, "a number of seconds");
    const auto millis = roundedInteger(value->get<double>() * 1000.0);
    if (!millis)
        return wrongValue(key, "a number of seconds");
    return std::chrono::milliseconds{*millis};
}

double secondsToHook(std::chrono::milliseconds duration)
{
    return static_cast<double>(duration.count()) / 1000.0;
}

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

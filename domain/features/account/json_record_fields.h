#pragma once

#include "core/result/result.h"
#include "core/result/try_field.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

// Readers for the fields of the account's JSON records. These records are lenient by design, as
// the cloud writes them: a text field takes the text form of any value, a flag accepts numbers
// and the text "true". Absent and null are the same; a required field that is either fails with a
// decoding failure naming the key.

/// The text form of the value at `key`: a text as it is, a number or flag as JSON writes it.
Result<std::string> recordText(const nlohmann::ordered_json &object, const char *key);
/// None for absent or null, else as `recordText`.
std::optional<std::string> recordOptionalText(const nlohmann::ordered_json &object,
                                              const char *key);
/// `fallback` for absent or null; true/false as they are; a number is true when not zero; any
/// other value is true only when its text form is "true".
bool recordBool(const nlohmann::ordered_json &object, const char *key, bool fallback);
/// A required flag: absent or null fails.
Result<bool> recordRequiredBool(const nlohmann::ordered_json &object, const char *key);
/// Fails unless `value` is a JSON object; `what` names the record in the message.
Result<void> requireRecordObject(const nlohmann::ordered_json &value, const char *what);

/// An integer: a number rounded half away from zero, or a text holding a number (parsed, then
/// rounded). Absent or null fails; so does anything else, or a value past 64 bits.
Result<std::int64_t> recordInteger(const nlohmann::ordered_json &object, const char *key);
/// None for absent or null, else as `recordInteger`.
Result<std::optional<std::int64_t>> recordOptionalInteger(const nlohmann::ordered_json &object,
                                                          const char *key);
/// A list of texts: an array, each element by its text form. Absent or null fails.
Result<std::vector<std::string>> recordTextList(const nlohmann::ordered_json &object,
                                                const char *key);
/// A date-time: ISO-8601 text, or milliseconds since the epoch as a number (rounded).
Result<std::chrono::system_clock::time_point> recordDateTime(const nlohmann::ordered_json &object,
                                                             const char *key);
/// The value at `key`, with absent read as null.
const nlohmann::ordered_json &recordValue(const nlohmann::ordered_json &object, const char *key);
/// Prefixes a nested failure's message with the key that leads to it ("user.email: ...").
Failure nestedFailure(const char *key, const Failure &inner);

/// Hands each element of the list at `key` to `visit`, in order: false for absent or null, a
/// failure for anything but an array, and the first failure of `visit`, named by its index
/// ("tags[2].name: ...").
Result<bool>
forEachRecordElement(const nlohmann::ordered_json &object, const char *key,
                     const std::function<Result<void>(const nlohmann::ordered_json &)> &visit);

/// The list at `key`, each element by `decode`; none for absent or null, else as
/// `forEachRecordElement`.
template <typename T, typename Decode>
Result<std::optional<std::vector<T>>> recordOptionalList(const nlohmann::ordered_json &object,
                                                         const char *key, Decode decode)
{
    std::vector<T> items;
    auto walked = forEachRecordElement(object, key, [&](const nlohmann::ordered_json &element) {
        auto item = decode(element);
        if (!item)
            return Result<void>(item.failure());
        items.push_back(std::move(item).value());
        return Result<void>{};
    });
    if (!walked)
        return walked.failure();
    if (!*walked)
        return std::optional<std::vector<T>>{};
    return std::optional<std::vector<T>>(std::move(items));
}

/// As `recordOptionalList`, but absent or null fails.
template <typename T, typename Decode>
Result<std::vector<T>> recordList(const nlohmann::ordered_json &object, const char *key,
                                  Decode decode)
{
    auto items = recordOptionalList<T>(object, key, std::move(decode));
    if (!items)
        return items.failure();
    if (!*items)
        return Failure::decoding(std::string{"missing required key "} + key);
    return std::move(**items);
}

/// An sRGB colour; records keep it opaque.
struct RecordColor
{
    std::uint32_t argb = 0xff000000u;
    bool operator==(const RecordColor &) const = default;
};
/// The colour hook: "#" and hexadecimal digits; red in bits 16-23, green 8-15, blue 0-7, alpha
/// always 255. A text that is not hexadecimal after its first character fails.
Result<RecordColor> colorFromHook(const nlohmann::ordered_json &object, const char *key);
/// "#" and six lower-case hexadecimal digits.
std::string colorToHook(RecordColor color);
/// The minute hook: a number of minutes, as whole seconds rounded half away from zero.
Result<std::chrono::seconds> minutesFromHook(const nlohmann::ordered_json &object, const char *key);
/// Whole seconds over 60, as a real number.
double minutesToHook(std::chrono::seconds duration);
/// The second hook: a number of seconds, as whole milliseconds rounded half away from zero.
Result<std::chrono::milliseconds> secondsFromHook(const nlohmann::ordered_json &object,
                                                  const char *key);
/// Whole milliseconds over 1000, as a real number.
double secondsToHook(std::chrono::milliseconds duration);

} // namespace zavro

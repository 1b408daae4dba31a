#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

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

} // namespace zavro

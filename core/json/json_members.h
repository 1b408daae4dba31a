#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

// Readers of single members of a JSON object as the cloud's answers and our stored forms hold
// them: absent and null are the same, and a value of another type is absent rather than an error
// unless the reader says otherwise.

/// A null value that lives as long as the process, for readers that answer by reference.
const nlohmann::ordered_json &nullJson();
/// An empty object that lives as long as the process, for readers that answer by reference.
const nlohmann::ordered_json &emptyJsonObject();
/// The member at `key`; null when `object` is no object, or the member is absent or null.
const nlohmann::ordered_json *jsonMember(const nlohmann::ordered_json &object,
                                         std::string_view key);
/// As `jsonMember`, but a member that holds null is returned too, for readers that tell null
/// apart from absent.
const nlohmann::ordered_json *jsonMemberKeepingNull(const nlohmann::ordered_json &object,
                                                    std::string_view key);
/// The text of a present, non-empty JSON text; none for null, anything else or an empty text.
std::optional<std::string> jsonNonEmptyText(const nlohmann::ordered_json *value);
/// A text, or none when absent; any other value fails, the message naming the key after
/// `what` ("stored " gives "stored title is not a text").
Result<std::optional<std::string>> jsonOptionalText(const nlohmann::ordered_json &object,
                                                    const char *key, const char *what = "");
/// A text; none when `object` is no object, or the member is absent or not a text.
std::optional<std::string> jsonText(const nlohmann::ordered_json &object, const char *key);
/// A finite number; none for anything else.
std::optional<double> jsonFiniteNumber(const nlohmann::ordered_json &object, const char *key);
/// An integer, a fraction cut towards zero; none for anything else or past 64 bits.
std::optional<std::int64_t> jsonTruncatedInteger(const nlohmann::ordered_json &object,
                                                 const char *key);

/// A whole number of at least zero written as an integer; none for a real (also 5.0), a negative
/// number, anything else, or a value past the signed 64-bit range.
std::optional<std::int64_t> jsonNaturalInteger(const nlohmann::ordered_json &object,
                                               const char *key);

/// The text as a JSON text, or null when there is none: how the stored records write an optional
/// text.
nlohmann::ordered_json jsonTextOrNull(const std::optional<std::string> &text);
/// A value as the text a form shows for it: a text as itself, any other value as its compact
/// JSON ("5", "true", "null"), invalid UTF-8 in it replaced by U+FFFD.
std::string jsonTextForm(const nlohmann::ordered_json &value);
/// The member at `key` as `jsonTextForm` shows it; empty when absent or null.
std::string jsonMemberText(const nlohmann::ordered_json &object, std::string_view key);

} // namespace zavro

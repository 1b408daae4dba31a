#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Typed reads of manifest objects (an element's bindings, an operator control, a field schema):
/// each gives the value under the key when it has the reader's kind, else none. Nothing converts
/// text: "3" is no integer and "true" no boolean. A missing or non-object holder gives none.
/// Stateless; one constant instance serves everybody.
class BindingResolver
{
public:
    std::optional<std::string> stringOf(const nlohmann::ordered_json *object,
                                        std::string_view key) const;
    /// A real is truncated towards zero; one past the 64-bit range gives none.
    std::optional<std::int64_t> intOf(const nlohmann::ordered_json *object,
                                      std::string_view key) const;
    /// An integer is widened to a real.
    std::optional<double> doubleOf(const nlohmann::ordered_json *object,
                                   std::string_view key) const;
    std::optional<bool> boolOf(const nlohmann::ordered_json *object, std::string_view key) const;
    /// A list of elements of any kind.
    const nlohmann::ordered_json *listOf(const nlohmann::ordered_json *object,
                                         std::string_view key) const;
    const nlohmann::ordered_json *mapOf(const nlohmann::ordered_json *object,
                                        std::string_view key) const;
};

/// The shared instance.
inline constexpr BindingResolver bindingResolver{};

/// The text of a manifest label in the UI language `languageCode` ("de" or "en"): a text as it
/// is; of an object the value under the language when that is text, else the first text value in
/// key order; none for anything else.
std::optional<std::string> resolveManifestLabel(std::string_view languageCode,
                                                const nlohmann::ordered_json &value);

} // namespace zavro

#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace zavro {

/// Masks secret key/value pairs, Bearer and Basic credentials and JSON web tokens in texts, and
/// sensitive entries in plain data and header maps. Pure functions; the patterns are compiled once.
class SecretRedactor
{
public:
    static std::string text(std::string_view text);
    /// A redacted copy of plain data; values under sensitive keys become "[REDACTED]".
    static nlohmann::ordered_json redact(const nlohmann::ordered_json &value, int depth = 0);
    static nlohmann::ordered_json headers(const nlohmann::ordered_json &headers);
    static bool isSensitiveName(std::string_view name);
};

/// Masks the share, claim and invitation tokens in URL paths and the grant, share and token values
/// in URL queries.
std::string redactSensitiveUrl(std::string_view text);

} // namespace zavro

#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

class QRegularExpression;
class QString;

namespace zavro {

/// Masks secret key/value pairs, Bearer and Basic credentials and JSON web tokens in texts, and
/// sensitive entries in plain data and header maps. Pure functions, safe on any thread; the
/// patterns are compiled once, at their first use. Every pass is idempotent: redacting a redacted
/// text changes nothing.
class SecretRedactor
{
public:
    /// Structures nested deeper than this become "[DEPTH_LIMIT]" in `redact`.
    static constexpr int maxRedactDepth = 8;

    static std::string text(std::string_view text);
    static QString text(const QString &text);
    static std::string text(const char *text)
    {
        return SecretRedactor::text(std::string_view(text));
    }
    /// A redacted copy of plain data; values under sensitive keys become "[REDACTED]", texts pass
    /// through `text`, other values are kept. The top value has depth 0.
    static nlohmann::ordered_json redact(const nlohmann::ordered_json &value, int depth = 0);
    /// Header name to value, same order; a sensitive header keeps only its Bearer/Basic scheme
    /// word.
    static nlohmann::ordered_json headers(const nlohmann::ordered_json &headers);
    /// Lower-cased with "-" read as "_": one of the known secret names, or containing "secret",
    /// "password" or "passwd", or ending with "_token".
    static bool isSensitiveName(std::string_view name);

    /// The JSON-web-token pattern, shared with the log sanitizer.
    static const QRegularExpression &jwtPattern();
    /// A Bearer or Basic credential in running text, its value a run of `valueChars` (the members
    /// of a character class, negated with a leading "^"). "Bearer" and "Basic" written as a header
    /// writes them take any value; the words in any other case only a token-like value, so that
    /// "basic settings" stays text. With `skipMasked` a "[REDACTED]" value is no match. Compiled
    /// on each call: keep the result.
    static QRegularExpression schemeCredentialPattern(std::string_view valueChars, bool skipMasked);
    /// `text` with each match of a `schemeCredentialPattern` replaced by its scheme word as
    /// written, one space and "[REDACTED]".
    static QString maskSchemeCredentials(const QString &text, const QRegularExpression &pattern);
};

/// Masks the share, claim and invitation tokens (16 characters or more) in URL paths and the
/// grant, share and token values in URL queries.
std::string redactSensitiveUrl(std::string_view text);
QString redactSensitiveUrl(const QString &text);
inline std::string redactSensitiveUrl(const char *text)
{
    return redactSensitiveUrl(std::string_view(text));
}

} // namespace zavro

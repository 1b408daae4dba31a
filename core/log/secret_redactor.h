#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QtGlobal>

#include <string>
#include <string_view>

class QRegularExpression;
class QString;

namespace zavro {

/// The one rule set by which every pass (console, history, error reports, and under the log
/// sanitizer the persistent log, the diagnostics export and the boot recovery log) finds secrets:
/// private-key blocks, authorization and cookie headers, user info, tokens and signatures in URLs,
/// secret key/value pairs (list and map values included; keys and values quoted plainly, escaped
/// any number of times or as HTML, separated by ":", "=", "=>" or blanks after a "--" option; an
/// unquoted passphrase to the end of its line or field), Bearer and Basic credentials and JSON
/// web tokens in texts, and sensitive entries in plain data and header maps. Pure functions, safe
/// on any thread; the patterns are compiled once, at their first use. Every pass is idempotent:
/// redacting a redacted text changes nothing.
///
/// Redaction fails closed: a text longer than `maxTextLength` is cut to it, and when the cut was
/// made or a pattern could not run to the end (PCRE2's match limit), every token-like run left in
/// the text is masked as well.
class SecretRedactor
{
public:
    /// Structures nested deeper than this become "[DEPTH_LIMIT]" in `redact`.
    static constexpr int maxRedactDepth = 8;
    /// The longest text the patterns run over, in UTF-16 code units; the rest is cut.
    static constexpr int maxTextLength = 64000;
    /// Runs this long of token characters are masked in a text that failed closed.
    static constexpr int minTokenRunLength = 16;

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
    /// "password", "passwort", "passwd" or "passphrase", or ending with "_token", or a PIN ("pin",
    /// "pin_code", ending with "_pin"); and every name that `text` takes for a secret's key
    /// ("signingKey", "Pwd", "credentials", "x-zavro-report-key", a session cookie's name).
    static bool isSensitiveName(std::string_view name);

    /// The words whose key ends in one names a secret, as a pattern alternation (ECMAScript
    /// syntax, for `ecmaPattern` with case-insensitivity); the log sanitizer's stricter passes use
    /// the same words.
    static std::string_view secretKeyWords();
    /// The short secret names that count only as a whole key or a key's last part ("pin",
    /// "pwd"), as a pattern group like `secretKeyWords`.
    static std::string_view wholeKeyWords();
    /// The first `length` UTF-16 code units; a surrogate pair is never split, its first half goes.
    static QString leftUnits(const QString &text, qsizetype length);
    /// `text` with every run of `minTokenRunLength` or more token characters (letters, digits and
    /// "+/=._~%-") that holds a digit, a token symbol or a small letter before a capital replaced
    /// by "[REDACTED]". With `cutAtEnd` the text was cut right after its last run, which may be
    /// the head of a longer token: that run goes when it holds one of those, however short. No
    /// pattern engine: it always runs to the end.
    static QString maskTokenRuns(const QString &text, bool cutAtEnd = false);

    /// The JSON-web-token pattern, shared with the log sanitizer.
    static const QRegularExpression &jwtPattern();
    /// A Bearer or Basic credential in running text, its value a run of `valueChars` (the members
    /// of a character class, negated with a leading "^"). "Bearer" and "Basic" written as a header
    /// writes them take any value; the words in any other case only a token-like value, so that
    /// "basic settings" stays text. With `skipMasked` a "[REDACTED]" value is no match. Compiled
    /// on each call: keep the result.
    static QRegularExpression schemeCredentialPattern(std::string_view valueChars, bool skipMasked);
    /// `text` with each match of a `schemeCredentialPattern` replaced by its scheme word as
    /// written, one space and "[REDACTED]". A pattern that cannot run to the end sets
    /// `*incomplete`.
    static QString maskSchemeCredentials(const QString &text, const QRegularExpression &pattern,
                                         bool *incomplete = nullptr);
};

/// Masks the user info of URLs, the share, claim and invitation tokens (16 characters or more) in
/// URL paths and the grant, share, token, code, signature and expiry values (also every "X-Amz-"
/// one) in URL queries. Part of `SecretRedactor::text`; fails closed like it.
std::string redactSensitiveUrl(std::string_view text);
QString redactSensitiveUrl(const QString &text);
inline std::string redactSensitiveUrl(const char *text)
{
    return redactSensitiveUrl(std::string_view(text));
}

} // namespace zavro

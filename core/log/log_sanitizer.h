#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

class QString;

namespace zavro {

/// The strictest redaction, for everything that reaches the persistent log, a diagnostics export
/// or the HTTP request log: bounds sizes, strips terminal codes, cuts every URL back to scheme,
/// host, port and path, masks every query value, and applies the shared rule set of
/// `SecretRedactor`. It fails closed like that one: a text over `maxTextLength` is cut, and a cut
/// text or one a pattern could not finish has its token-like runs masked. Pure functions, safe on
/// any thread. Lengths are counted in UTF-16 code units, sizes in UTF-8 bytes.
class LogSanitizer
{
public:
    static constexpr int maxTextLength = 64000;
    static constexpr int maxContextTextLength = 4000;
    static constexpr int maxContextKeyLength = 128;
    static constexpr int maxContextEntries = 32;
    static constexpr int maxContextDepth = 4;
    static constexpr int contextItemBudget = 64;
    /// The limit of one encoded record, line feed included.
    static constexpr std::size_t maxEntryBytes = 32000;

    static std::string text(std::string_view text);
    static QString text(const QString &text);
    static std::string text(const char *text) { return LogSanitizer::text(std::string_view(text)); }
    /// A bounded, sanitized copy of structured details: at most 64 values in all, 32 per map or
    /// list, 4 levels deep; values under keys that name a secret become "[REDACTED]".
    static nlohmann::ordered_json context(const nlohmann::ordered_json &value);
    /// One record (a map) as one JSON line ending in a line feed. A line over 32000 bytes loses its
    /// context and has its long fields cut step by step; the result may still be over the limit,
    /// and then the caller drops it.
    static std::string encode(const nlohmann::ordered_json &record);
};

} // namespace zavro

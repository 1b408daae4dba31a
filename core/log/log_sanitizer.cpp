#include "core/log/log_sanitizer.h"

#include "core/log/ecma_pattern.h"
#include "core/log/secret_redactor.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <array>
#include <cmath>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Each run masks at least one more thing, and a text holds few; this bound is never reached in
// practice but keeps a pathological text from looping.
constexpr int maxSanitizeRuns = 8;

// The patterns are never destroyed: a worker thread that logs while the process exits
// must not meet a destroyed expression.

const QRegularExpression &ansiPattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern(R"re(\x1B\[[0-?]*[ -/]*[@-~])re"));
    return pattern;
}

const QRegularExpression &urlPattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern(R"re((?:https?|rtsp|wss?)://[^\s<>"']+)re"));
    return pattern;
}

const QRegularExpression &queryPattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern(R"re(([?&][A-Za-z0-9_%.-]+=)[^&\s\x22\x27]+)re"));
    return pattern;
}

const QRegularExpression &bearerPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(
        SecretRedactor::schemeCredentialPattern(R"re(^\s,"\x27})re", false));
    return pattern;
}

// The strict pass also masks a value after a key that merely ends in a secret's word ("mysdp"),
// and one whose quote is never closed; the words are the shared rule set's.
const QRegularExpression &credentialsPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(ecmaPattern(
        R"re(((?:["']?)(?:)re" + std::string(SecretRedactor::secretKeyWords()) +
            R"re(|sdp|candidate|payload|(?<![A-Za-z0-9]))re" +
            std::string(SecretRedactor::wholeKeyWords()) +
            R"re()(?:["']?)\s*(?:=>|[:=]|%3[ADad])\s*)(?:"[^"\r\n]*"|'[^'\r\n]*'|[^\s,}\r\n]+))re",
        true));
    return pattern;
}

// Context keys are judged strictly: a secret's word anywhere in the key, a PIN as a part of it.
const QRegularExpression &sensitiveKeyPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(
        ecmaPattern(std::string(SecretRedactor::secretKeyWords()) +
                        "|sdp|candidate|payload|(?<![A-Za-z0-9])(?:" +
                        std::string(SecretRedactor::wholeKeyWords()) + ")(?![A-Za-z0-9])",
                    true));
    return pattern;
}

QString shortened(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    return SecretRedactor::leftUnits(text, length) + QStringLiteral("…[truncated]");
}

// Scheme, host, port and path of the URL as written; user info, query and fragment go. The parts
// are taken from the text itself rather than from QUrl's re-encoding, so that sanitizing a
// sanitized text gives the same text.
QString strippedUrl(const QString &url)
{
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < url.size() && !QStringView(u"/?#").contains(url.at(authorityEnd)))
        ++authorityEnd;
    qsizetype pathEnd = authorityEnd;
    while (pathEnd < url.size() && url.at(pathEnd) != QLatin1Char('?') &&
           url.at(pathEnd) != QLatin1Char('#'))
        ++pathEnd;
    QStringView authority = QStringView(url).mid(authorityStart, authorityEnd - authorityStart);
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
        authority = authority.mid(at + 1);
    // A host that an earlier pass masked (a token-shaped host name) is no address to parse.
    const bool maskedHost = authority == QLatin1String("[REDACTED]");
    if (!maskedHost && !QUrl(url, QUrl::TolerantMode).isValid())
        return QStringLiteral("[REDACTED_URL]");
    QString rebuilt = url.left(authorityStart);
    rebuilt += authority;
    rebuilt += QStringView(url).mid(authorityEnd, pathEnd - authorityEnd);
    return redactSensitiveUrl(rebuilt);
}

Json sanitizedContext(const Json &value, int depth, int &budget)
{
    if (--budget < 0)
        return "[ITEM_LIMIT]";
    if (depth > LogSanitizer::maxContextDepth)
        return "[DEPTH_LIMIT]";
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return value;
    case Json::value_t::number_float:
        return std::isfinite(value.get<double>()) ? value : Json("[NON_FINITE]");
    case Json::value_t::string:
        return shortened(LogSanitizer::text(QString::fromStdString(value.get<std::string>())),
                         LogSanitizer::maxContextTextLength)
            .toStdString();
    case Json::value_t::object: {
        auto out = Json::object();
        int taken = 0;
        for (const auto &[key, child] : value.items()) {
            if (taken++ >= LogSanitizer::maxContextEntries)
                break;
            const QString keyText = QString::fromStdString(key);
            const std::string cleanKey =
                shortened(LogSanitizer::text(keyText), LogSanitizer::maxContextKeyLength)
                    .toStdString();
            // Stricter than the shared rule set's names, never looser.
            out[cleanKey] = sensitiveKeyPattern().match(keyText).hasMatch() ||
                                    SecretRedactor::isSensitiveName(key)
                                ? Json("[REDACTED]")
                                : sanitizedContext(child, depth + 1, budget);
        }
        return out;
    }
    case Json::value_t::array: {
        auto out = Json::array();
        int taken = 0;
        for (const auto &child : value) {
            if (taken++ >= LogSanitizer::maxContextEntries)
                break;
            out.push_back(sanitizedContext(child, depth + 1, budget));
        }
        return out;
    }
    default: return std::string("[") + value.type_name() + "]";
    }
}

std::string line(const Json &record)
{
    return record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// One run of the masking steps over a text already within its length; a pattern that cannot run
// to the end sets `*incomplete`.
QString sanitizedOnce(const QString &input, bool *incomplete)
{
    const auto masked = [](const QRegularExpressionMatch &) {
        return QStringLiteral("[REDACTED]");
    };
    QString out = replaceEach(
        input, ansiPattern(), [](const QRegularExpressionMatch &) { return QString(); },
        incomplete);
    out = replaceEach(
        out, urlPattern(),
        [](const QRegularExpressionMatch &m) { return strippedUrl(m.captured(0)); }, incomplete);
    out = replaceEach(out, queryPattern(), keepFirstCaptureRedactRest, incomplete);
    out = SecretRedactor::maskSchemeCredentials(out, bearerPattern(), incomplete);
    out = replaceEach(out, SecretRedactor::jwtPattern(), masked, incomplete);
    // The shared rule set; it fails closed on its own.
    out = SecretRedactor::text(out);
    return replaceEach(out, credentialsPattern(), keepFirstCaptureRedactRest, incomplete);
}

} // namespace

QString LogSanitizer::text(const QString &input)
{
    const bool cut = input.size() > maxTextLength;
    QString out = cut ? SecretRedactor::leftUnits(input, maxTextLength) : input;
    bool incomplete = false;
    // The steps use different value ends (one stops at "}", another does not), so one run can
    // leave a text that a second run masks further. Running until nothing changes makes the
    // result stable; a text without secrets or URLs is done after its first run.
    for (int run = 0; run < maxSanitizeRuns; ++run) {
        QString next = sanitizedOnce(out, &incomplete);
        if (next == out)
            break;
        out = std::move(next);
    }
    // Redaction fails closed: what a pattern could not look at, or what the cut may have split,
    // is judged by its shape.
    if (cut || incomplete)
        out = SecretRedactor::maskTokenRuns(out, cut);
    if (cut)
        out += QStringLiteral("[truncated]");
    return out;
}

std::string LogSanitizer::text(std::string_view input)
{
    return text(QString::fromUtf8(input.data(), qsizetype(input.size()))).toStdString();
}

Json LogSanitizer::context(const Json &value)
{
    int budget = contextItemBudget;
    return sanitizedContext(value, 0, budget);
}

std::string LogSanitizer::encode(const Json &record)
{
    auto map = Json::object();
    for (const auto &[key, value] : record.items()) {
        if (value.is_string()) {
            map[key] = text(value.get<std::string>());
        } else {
            int budget = contextItemBudget;
            map[key] = sanitizedContext(value, 0, budget);
        }
    }
    std::string encoded = line(map);
    if (encoded.size() <= maxEntryBytes)
        return encoded;
    map["truncated"] = true;
    map.erase("context");
    encoded = line(map);
    static constexpr std::array<const char *, 4> cutFields = {"message", "exception", "stack",
                                                              "component"};
    for (int limit = maxContextTextLength; encoded.size() > maxEntryBytes && limit > 7;
         limit /= 2) {
        for (const char *field : cutFields) {
            const auto it = map.find(field);
            if (it == map.end() || !it->is_string())
                continue;
            const QString value = QString::fromStdString(it->get<std::string>());
            if (value.size() > limit)
                *it = shortened(value, limit).toStdString();
        }
        encoded = line(map);
    }
    return encoded;
}

} // namespace zavro

#include "core/log/secret_redactor.h"

#include "core/log/ecma_pattern.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QString>

#include <array>
#include <string_view>

namespace zavro {

namespace {

// Key/value pairs: optional escaped or plain quote, the key, the separator, the value. The value
// keeps its quoting so that a JSON text stays valid JSON.
const QRegularExpression &pairPattern()
{
    static const QRegularExpression pattern = ecmaPattern(
        R"re((?<![A-Za-z0-9_-])(\\?["']?)([A-Za-z0-9_-]*(?:secret|password|passwd|token|api[_-]?key|recorder[_-]key|guest[_-]key|authorization|cookie)|sdp|candidate|payload)(\\?["']?\s*[:=]\s*)(\\"(?:[^"\\]|\\[^"])*\\"|"(?:[^"\\\r\n]|\\.)*"|'[^'\r\n]*'|(?:Bearer|Basic)\s+[^\s,;"'}\\]+|[^\s,;&}"'\\]+))re",
        true);
    return pattern;
}

// Credentials that are already masked are skipped, so a second pass changes nothing.
const QRegularExpression &bearerPattern()
{
    static const QRegularExpression pattern =
        SecretRedactor::schemeCredentialPattern(R"re(^\s,;"'}\\)re", true);
    return pattern;
}

const QRegularExpression &headerSchemePattern()
{
    static const QRegularExpression pattern = ecmaPattern(R"re(^(Bearer|Basic)\s)re", true);
    return pattern;
}

const QRegularExpression &tokenPathPattern()
{
    static const QRegularExpression pattern = ecmaPattern(
        R"re(/(session-shares|share-status|share-snapshot|share-notify|share-cache|claim|inv)/[A-Za-z0-9_\-]{16,})re");
    return pattern;
}

const QRegularExpression &tokenQueryPattern()
{
    static const QRegularExpression pattern =
        ecmaPattern(R"re(([?&](?:grant|share|token)=)[^&\s]+)re", true);
    return pattern;
}

QString maskedValue(const QString &value)
{
    if (value.startsWith(QLatin1String("\\\"")))
        return QStringLiteral("\\\"[REDACTED]\\\"");
    if (value.startsWith(QLatin1Char('"')))
        return QStringLiteral("\"[REDACTED]\"");
    if (value.startsWith(QLatin1Char('\'')))
        return QStringLiteral("'[REDACTED]'");
    return QStringLiteral("[REDACTED]");
}

constexpr std::array<std::string_view, 26> sensitiveNames = {
    "install_secret",
    "password",
    "current_password",
    "new_password",
    "password_confirmation",
    "refresh_token",
    "access_token",
    "id_token",
    "token",
    "keycloak_token",
    "client_secret",
    "authorization",
    "proxy_authorization",
    "cookie",
    "set_cookie",
    "x_recorder_key",
    "x_guest_key",
    "x_superadmin_secret",
    "x_voice_member_token",
    "api_key",
    "apikey",
    "recorder_key",
    "guest_key",
    "sdp",
    "candidate",
    "payload",
};

std::string valueText(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json headerValue(const std::string &name, const nlohmann::ordered_json &value)
{
    if (SecretRedactor::isSensitiveName(name)) {
        const QString text = QString::fromStdString(valueText(value));
        const auto scheme = headerSchemePattern().match(text);
        if (scheme.hasMatch())
            return (scheme.captured(1) + QStringLiteral(" [REDACTED]")).toStdString();
        return "[REDACTED]";
    }
    if (value.is_string())
        return SecretRedactor::text(value.get<std::string>());
    return value;
}

} // namespace

QString SecretRedactor::text(const QString &input)
{
    QString out = replaceEach(input, pairPattern(), [](const QRegularExpressionMatch &m) {
        return m.captured(1) + m.captured(2) + m.captured(3) + maskedValue(m.captured(4));
    });
    out = maskSchemeCredentials(out, bearerPattern());
    return replaceEach(out, jwtPattern(), [](const QRegularExpressionMatch &) {
        return QStringLiteral("[REDACTED]");
    });
}

std::string SecretRedactor::text(std::string_view input)
{
    return text(QString::fromUtf8(input.data(), qsizetype(input.size()))).toStdString();
}

const QRegularExpression &SecretRedactor::jwtPattern()
{
    static const QRegularExpression pattern =
        ecmaPattern(R"re(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)re");
    return pattern;
}

QRegularExpression SecretRedactor::schemeCredentialPattern(std::string_view valueChars,
                                                           bool skipMasked)
{
    const std::string value = "[" + std::string(valueChars) + "]";
    const std::string unmasked = skipMasked ? R"re((?!\[REDACTED\]))re" : "";
    // The scheme word as an Authorization header writes it takes any value, "Bearer abc" included.
    // Scheme words are case-insensitive on the wire, so "bearer" and "BASIC" are credentials too,
    // but in running text they are mostly plain words ("loading basic navigation state"): there
    // the value must look like a token, at least four characters holding a digit, one of the
    // token symbols "+/=._~-", or a small letter followed by a capital (as base64 nearly always
    // does).
    const std::string pattern = R"re(\b(?:(Bearer|Basic)\s+)re" + unmasked + value +
                                R"re(+|([Bb][Ee][Aa][Rr][Ee][Rr]|[Bb][Aa][Ss][Ii][Cc])\s+)re" +
                                unmasked + "(?=" + value + "{4})(?=" + value +
                                R"re(*?(?:[0-9+/=._~-]|[a-z][A-Z])))re" + value + "+)";
    return ecmaPattern(pattern);
}

QString SecretRedactor::maskSchemeCredentials(const QString &text,
                                              const QRegularExpression &pattern)
{
    return replaceEach(text, pattern, [](const QRegularExpressionMatch &m) {
        const QString scheme = m.capturedLength(1) > 0 ? m.captured(1) : m.captured(2);
        return scheme + QStringLiteral(" [REDACTED]");
    });
}

nlohmann::ordered_json SecretRedactor::redact(const nlohmann::ordered_json &value, int depth)
{
    if (depth > maxRedactDepth)
        return "[DEPTH_LIMIT]";
    if (value.is_object()) {
        auto out = nlohmann::ordered_json::object();
        for (const auto &[key, child] : value.items())
            out[key] = isSensitiveName(key) ? nlohmann::ordered_json("[REDACTED]")
                                            : redact(child, depth + 1);
        return out;
    }
    if (value.is_array()) {
        auto out = nlohmann::ordered_json::array();
        for (const auto &child : value)
            out.push_back(redact(child, depth + 1));
        return out;
    }
    if (value.is_string())
        return text(value.get<std::string>());
    return value;
}

nlohmann::ordered_json SecretRedactor::headers(const nlohmann::ordered_json &headers)
{
    // A header "map" that is not a map has no names to judge by: redact it as plain data.
    if (!headers.is_object())
        return redact(headers);
    auto out = nlohmann::ordered_json::object();
    for (const auto &[name, value] : headers.items())
        out[name] = headerValue(name, value);
    return out;
}

bool SecretRedactor::isSensitiveName(std::string_view name)
{
    const std::string normalised = QString::fromUtf8(name.data(), qsizetype(name.size()))
                                       .toLower()
                                       .replace(QLatin1Char('-'), QLatin1Char('_'))
                                       .toStdString();
    for (const auto candidate : sensitiveNames) {
        if (normalised == candidate)
            return true;
    }
    return normalised.find("secret") != std::string::npos ||
           normalised.find("password") != std::string::npos ||
           normalised.find("passwd") != std::string::npos || normalised.ends_with("_token");
}

QString redactSensitiveUrl(const QString &input)
{
    const QString out =
        replaceEach(input, tokenPathPattern(), [](const QRegularExpressionMatch &m) {
            return QLatin1Char('/') + m.captured(1) + QStringLiteral("/[REDACTED]");
        });
    return replaceEach(out, tokenQueryPattern(), [](const QRegularExpressionMatch &m) {
        return m.captured(1) + QStringLiteral("[REDACTED]");
    });
}

std::string redactSensitiveUrl(std::string_view input)
{
    return redactSensitiveUrl(QString::fromUtf8(input.data(), qsizetype(input.size())))
        .toStdString();
}

} // namespace zavro

#include "core/log/secret_redactor.h"

#include "core/log/ecma_pattern.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QString>

#include <array>
#include <string_view>

namespace zavro {

namespace {

// The words that make a key a secret's name when the key ends in one; the log sanitizer's strict
// passes read the same words. "Passwort" is the German word, "credentials" hold a whole login,
// and a "report-key" is what this client's own error reports carry.
constexpr std::string_view keyWords =
    R"re(secret|passwor[dt]|passwd|passphrase|token|api[_ -]?key|private[_ -]?key|signing[_ -]?key|recorder[_-]key|guest[_-]key|report[_-]key|authorization|cookie|credentials?)re";

// Short words that name a secret only as a whole key or as a key's last part ("pin", "user_pin",
// "pin_code", a connection string's "Pwd"), never inside a word ("spin", "pinned").
constexpr std::string_view pinWord = R"re((?:pin(?:[_-]?code)?|pwd))re";

// What may follow a secret's word in a key that still names the secret or what is as good as it:
// a key ("aws_secret_access_key", "secret_key_base"), a digest or a hash ("password_digest").
constexpr std::string_view keyPartAfterWord = R"re((?:[A-Za-z0-9_-]*(?:key|base|digest|hash))?)re";

// The key of a secret: one ending in a secret's word, also when a key part follows it, or a
// whole-key word.
std::string secretKey()
{
    return R"re([A-Za-z0-9_-]*(?:)re" + std::string(keyWords) + ")" +
           std::string(keyPartAfterWord) + R"re(|sdp|candidate|payload|(?:[A-Za-z0-9_-]*[_-])?)re" +
           std::string(pinWord);
}

// A passphrase is words with blanks between them: unquoted, its value runs on to the end of its
// line or field.
std::string passphraseKey()
{
    return "[A-Za-z0-9_-]*passphrase" + std::string(keyPartAfterWord);
}

// A session cookie's name, which counts in one case only ("sessionid", "JSESSIONID",
// "PHPSESSID"): "sessionId" is the id of a recorded session, which the logs name on purpose.
constexpr std::string_view sessionCookieKey =
    R"re((?:[A-Za-z0-9_-]*[_-])?(?:sessionid|[A-Z]*SESS(?:ION)?ID))re";

// A key's quote: one escaped any number of times (JSON inside JSON inside a text), or the HTML
// entity.
constexpr std::string_view keyQuote = R"re((?:&quot;|\\*["']?))re";

// Between a key and its value: ":", "=" or Ruby's "=>", also percent-encoded as a form body
// writes them.
constexpr std::string_view separator = R"re(\s*(?:=>|:|=(?!>)|%3[ADad])\s*)re";

// The quoted forms of a value: escaped twice or more (up to its next quote, or to the end of its
// line when that never comes), escaped inside a JSON string, JSON, single-quoted, HTML-escaped.
constexpr std::string_view quotedValue =
    R"re(\\{2,}"[^"\r\n]*"?|\\"(?:[^"\\]|\\[^"])*\\"|"(?:[^"\\\r\n]|\\.)*"|'[^'\r\n]*'|&quot;(?:(?!&quot;)[^\r\n])*+(?:&quot;)?)re";

// A list or map value, three levels deep, whose quoted parts may hold brackets. The repeats are
// possessive so that an unbalanced text costs linear time; one that does not balance within three
// levels, or that runs on past its closing bracket (where a plain value would not stop), is masked
// to the end of its line, so that a second pass finds nothing more to mask.
std::string bracketValue()
{
    const std::string item =
        std::string("(?>") + std::string(quotedValue) + R"re(|[^\[\]{}"'\\\r\n]|\\)re";
    std::string level = "[\\[{]" + item + ")*+[\\]}]";
    for (int depth = 0; depth < 2; ++depth)
        level = "[\\[{]" + item + "|" + level + ")*+[\\]}]";
    return level + R"re((?=[\s,;&}"'\\]|$)|[\[{][^\r\n]*)re";
}

// The patterns are never destroyed: a worker thread that logs while the process exits
// must not meet a destroyed expression.

// A key/value pair's value (group 5 inside it when it is a list or map); one already masked is
// no value.
std::string pairValue()
{
    return R"re(((?!\[REDACTED\])()re" + bracketValue() + ")|" + std::string(quotedValue) +
           R"re(|(?:Bearer|Basic)\s+[^\s,;"'}\\]+|[^\s,;&}"'\\]+))re";
}

// A key/value pair: the key's quote, the key, its closing quote with the separator, the value;
// or a command-line option ("--password value"), blanks between the option and its value. The
// branch reset numbers both forms alike: 1 the quote, 2 the key, 3 what follows it, 4 the value.
std::string pairOf(const std::string &key, const std::string &value)
{
    const std::string quote(keyQuote);
    return "(?<![A-Za-z0-9_-])(?|(" + quote + ")(" + key + ")(" + quote + std::string(separator) +
           R"re()|()(--(?:)re" + key + R"re())([ \t]+)(?!-)))re" + value;
}

// Key/value pairs with a secret's key (the value's group 5 when it is a list or map). The value
// keeps its quoting so that a JSON text stays valid JSON.
const QRegularExpression &pairPattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern(pairOf(secretKey(), pairValue()), true));
    return pattern;
}

// A passphrase that is not quoted: from its first character up to the end of its line or field
// (a double quote, a backslash, ";", "&", "}"), the blanks inside included. A quoted, bracketed or
// masked value is left to `pairPattern`.
const QRegularExpression &passphrasePattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(ecmaPattern(
        pairOf(passphraseKey(),
               R"re(((?!\[REDACTED\])[^\s"'\\\[{&;}](?:[^\r\n"\\&;}]*[^\s"\\&;}])?))re"),
        true));
    return pattern;
}

// Pairs with a session cookie's name, in the groups of `pairPattern`; case-sensitive.
const QRegularExpression &sessionCookiePattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern(pairOf(std::string(sessionCookieKey), pairValue())));
    return pattern;
}

// A quoted key that JSON wrote with escapes ("pass\u0077ord"), with its separator and value in
// the groups of `pairPattern`; whether the key names a secret is decided once it is read.
const QRegularExpression &escapedKeyPairPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(ecmaPattern(
        R"re((?<![A-Za-z0-9_-])(\\?")((?:[A-Za-z0-9_-]|\\{1,2}u00[0-9A-Fa-f]{2})*\\{1,2}u00[0-9A-Fa-f]{2}(?:[A-Za-z0-9_-]|\\{1,2}u00[0-9A-Fa-f]{2})*)(\\?"\s*:\s*))re" +
            pairValue(),
        true));
    return pattern;
}

const QRegularExpression &escapeInKeyPattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern(R"re(\\{1,2}u00([0-9A-Fa-f]{2}))re"));
    return pattern;
}

const QRegularExpression &wholeSecretKeyPattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern("^(?:" + secretKey() + ")$", true));
    return pattern;
}

const QRegularExpression &wholeSessionCookieKeyPattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern("^(?:" + std::string(sessionCookieKey) + ")$"));
    return pattern;
}

// The key as JSON reads it: each "\u00XX" escape becomes its character.
QString unescapedKey(const QString &key)
{
    return replaceEach(key, escapeInKeyPattern(), [](const QRegularExpressionMatch &m) {
        return QString(QChar(m.captured(1).toUShort(nullptr, 16)));
    });
}

// An authorization header's value is a scheme word and a credential that may run on with
// parameters (Digest, AWS signatures): an unquoted value is masked to the end of its line.
const QRegularExpression &authorizationPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(ecmaPattern(
        R"re((?<![A-Za-z0-9_-])(\\?["']?[A-Za-z0-9_-]*authorization\\?["']?\s*[:=][ \t]*)[^\s"'\\][^\r\n]*)re",
        true));
    return pattern;
}

// A cookie header holds many cookies, each a secret: everything after "Cookie:" goes.
const QRegularExpression &cookieHeaderPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(ecmaPattern(
        R"re((?<![A-Za-z0-9_-])(\\?["']?[A-Za-z0-9_-]*cookie\\?["']?[ \t]*:[ \t]*)[^\s"'\\][^\r\n]*)re",
        true));
    return pattern;
}

// A private-key block keeps its armour lines; a block whose end line is missing (a cut text) is
// masked to the end of the text.
const QRegularExpression &privateKeyPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression([] {
        QRegularExpression expression(
            QStringLiteral("(-----BEGIN [A-Z0-9 ]*PRIVATE KEY[A-Z ]*-----)(?s:.*?)"
                           "(-----END [A-Z0-9 ]*PRIVATE KEY[A-Z ]*-----|\\z)"));
        expression.optimize();
        return expression;
    }());
    return pattern;
}

// Scheme, then user info (a name and password, or a token standing in for the name).
const QRegularExpression &userInfoPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(
        ecmaPattern(R"re(\b([a-z][a-z0-9+.-]*://)[^/?#\s"'<>\\]+@)re", true));
    return pattern;
}

// Credentials that are already masked are skipped, so a second pass changes nothing.
const QRegularExpression &redactorBearerPattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(SecretRedactor::schemeCredentialPattern(R"re(^\s,;"'}\\)re", true));
    return pattern;
}

const QRegularExpression &headerSchemePattern()
{
    static const QRegularExpression &pattern =
        *new QRegularExpression(ecmaPattern(R"re(^(Bearer|Basic)\s)re", true));
    return pattern;
}

const QRegularExpression &tokenPathPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(ecmaPattern(
        R"re(/(session-shares|share-status|share-snapshot|share-notify|share-cache|claim|inv)/[A-Za-z0-9_\-]{16,}|/api/(links)/[A-Za-z0-9_\-]{4,})re"));
    return pattern;
}

// The value stops wherever a key/value pair's value stops, and at a fragment, so that the two
// rules never disagree about where a masked value ends.
const QRegularExpression &tokenQueryPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(ecmaPattern(
        R"re(([?&](?:grant|share|token|code|sig|signature|expires|x-amz-[a-z0-9-]+)=)[^&\s"'\\#},;]+)re",
        true));
    return pattern;
}

// The double quote a text opens with, with the backslashes that escape it ("\\\"" inside JSON
// inside a text), or "&quot;"; a single quote as "'"; empty when it opens with none.
QString openingQuote(const QString &text)
{
    if (text.startsWith(QLatin1String("&quot;")))
        return QStringLiteral("&quot;");
    qsizetype backslashes = 0;
    while (backslashes < text.size() && text.at(backslashes) == QLatin1Char('\\'))
        ++backslashes;
    if (backslashes < text.size() && text.at(backslashes) == QLatin1Char('"'))
        return text.left(backslashes + 1);
    if (backslashes < text.size() && text.at(backslashes) == QLatin1Char('\''))
        return QStringLiteral("'");
    return {};
}

QString maskedValue(const QString &value, const QString &keyQuote, bool listOrMap)
{
    // A value keeps its own quoting; a list or map becomes a masked string in the key's quoting,
    // so JSON stays JSON.
    const QString quote = openingQuote(listOrMap ? keyQuote : value);
    return quote + QStringLiteral("[REDACTED]") + quote;
}

constexpr std::array<std::string_view, 27> sensitiveNames = {
    "install_secret",
    "password",
    "private_key",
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

// A match in the groups of `pairPattern` with its value masked.
QString maskedPairValue(const QRegularExpressionMatch &m)
{
    return m.captured(1) + m.captured(2) + m.captured(3) +
           maskedValue(m.captured(4), m.captured(1), m.capturedLength(5) > 0);
}

// User info, share and claim tokens in paths, and token and signature values in queries.
QString redactUrls(const QString &input, bool *incomplete)
{
    QString out = replaceEach(
        input, userInfoPattern(),
        [](const QRegularExpressionMatch &m) {
            return m.captured(1) + QStringLiteral("[REDACTED]@");
        },
        incomplete);
    out = replaceEach(
        out, tokenPathPattern(),
        [](const QRegularExpressionMatch &m) {
            // A short code is shorter than a token but opens the same link: its lookup path
            // is masked too.
            if (!m.captured(2).isEmpty())
                return QStringLiteral("/api/links/[REDACTED]");
            return QLatin1Char('/') + m.captured(1) + QStringLiteral("/[REDACTED]");
        },
        incomplete);
    return replaceEach(out, tokenQueryPattern(), keepFirstCaptureRedactRest, incomplete);
}

bool isTokenCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           QStringView(u"+/=._~%-").contains(c);
}

} // namespace

QString SecretRedactor::text(const QString &input)
{
    const bool cut = input.size() > maxTextLength;
    QString out = cut ? leftUnits(input, maxTextLength) : input;
    bool incomplete = false;
    out = replaceEach(
        out, privateKeyPattern(),
        [](const QRegularExpressionMatch &m) {
            return m.captured(1) + QStringLiteral("[REDACTED]") + m.captured(2);
        },
        &incomplete);
    out = replaceEach(out, authorizationPattern(), keepFirstCaptureRedactRest, &incomplete);
    out = replaceEach(out, cookieHeaderPattern(), keepFirstCaptureRedactRest, &incomplete);
    out = redactUrls(out, &incomplete);
    out = replaceEach(
        out, escapedKeyPairPattern(),
        [](const QRegularExpressionMatch &m) {
            if (!wholeSecretKeyPattern().match(unescapedKey(m.captured(2))).hasMatch())
                return m.captured(0);
            return maskedPairValue(m);
        },
        &incomplete);
    // Before the pairs, which would stop a passphrase's value at its first blank.
    out = replaceEach(out, passphrasePattern(), maskedPairValue, &incomplete);
    out = replaceEach(out, pairPattern(), maskedPairValue, &incomplete);
    out = replaceEach(out, sessionCookiePattern(), maskedPairValue, &incomplete);
    out = maskSchemeCredentials(out, redactorBearerPattern(), &incomplete);
    out = replaceEach(
        out, jwtPattern(),
        [](const QRegularExpressionMatch &) { return QStringLiteral("[REDACTED]"); }, &incomplete);
    // What a pattern could not look at, or what the cut may have split, is judged by its shape.
    if (cut || incomplete)
        out = maskTokenRuns(out, cut);
    if (cut)
        out += QStringLiteral("[truncated]");
    return out;
}

std::string SecretRedactor::text(std::string_view input)
{
    return text(QString::fromUtf8(input.data(), qsizetype(input.size()))).toStdString();
}

const QRegularExpression &SecretRedactor::jwtPattern()
{
    static const QRegularExpression &pattern = *new QRegularExpression(
        ecmaPattern(R"re(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)re"));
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
                                              const QRegularExpression &pattern, bool *incomplete)
{
    return replaceEach(
        text, pattern,
        [](const QRegularExpressionMatch &m) {
            const QString scheme = m.capturedLength(1) > 0 ? m.captured(1) : m.captured(2);
            return scheme + QStringLiteral(" [REDACTED]");
        },
        incomplete);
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
    if (normalised.find("secret") != std::string::npos ||
        normalised.find("password") != std::string::npos ||
        normalised.find("passwort") != std::string::npos ||
        normalised.find("passphrase") != std::string::npos ||
        normalised.find("passwd") != std::string::npos || normalised.ends_with("_token") ||
        normalised == "pin" || normalised.ends_with("_pin") || normalised == "pincode" ||
        normalised.ends_with("pin_code"))
        return true;
    // A name the text pass takes for a secret's key is one here too.
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    return wholeSecretKeyPattern().match(text).hasMatch() ||
           wholeSessionCookieKeyPattern().match(text).hasMatch();
}

std::string_view SecretRedactor::secretKeyWords()
{
    return keyWords;
}

std::string_view SecretRedactor::wholeKeyWords()
{
    return pinWord;
}

QString SecretRedactor::leftUnits(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString SecretRedactor::maskTokenRuns(const QString &text, bool cutAtEnd)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isTokenCharacter(text.at(i))) {
            out += text.at(i++);
            continue;
        }
        const qsizetype start = i;
        bool tokenLike = false;
        for (; i < text.size() && isTokenCharacter(text.at(i)); ++i) {
            const QChar c = text.at(i);
            tokenLike = tokenLike || c.isDigit() || !c.isLetter() ||
                        (c.isUpper() && i > start && text.at(i - 1).isLower());
        }
        if (tokenLike && (i - start >= minTokenRunLength || (cutAtEnd && i == text.size())))
            out += QStringLiteral("[REDACTED]");
        else
            out += QStringView(text).mid(start, i - start);
    }
    return out;
}

QString redactSensitiveUrl(const QString &input)
{
    bool incomplete = false;
    const QString out = redactUrls(input, &incomplete);
    return incomplete ? SecretRedactor::maskTokenRuns(out) : out;
}

std::string redactSensitiveUrl(std::string_view input)
{
    return redactSensitiveUrl(QString::fromUtf8(input.data(), qsizetype(input.size())))
        .toStdString();
}

} // namespace zavro

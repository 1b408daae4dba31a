#include "core/error_report/error_report_redaction.h"

#include "core/log/ecma_pattern.h"
#include "core/log/log_sanitizer.h"
#include "core/log/secret_redactor.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QRegularExpression>
#include <QString>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// An e-mail address: a local part that does not continue a word, "@", and a domain of two labels
// or more, the last one letters. A name in a path ("/users/ann@example.org") counts too.
const QRegularExpression &emailPattern()
{
    // Never destroyed, like the redactor's patterns: a report may be built while the process exits.
    static const QRegularExpression &pattern = *new QRegularExpression(ecmaPattern(
        R"re((?<![A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*\.[A-Za-z]{2,})re"));
    return pattern;
}

bool isPathNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-' || u == '.';
}

// The home directory's name is mostly the user's: a path that starts with it is written from
// "~". "/home/ann" inside "/mnt/home/ann" or in front of "/home/anna" is another path.
QString withHomeAsTilde(const QString &text)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    // A home of "/" (a service account) names nobody, and "~" for every "/" would say nothing.
    if (home.size() < 2 || text.indexOf(home) < 0)
        return text;
    QString out;
    qsizetype last = 0;
    for (qsizetype at = text.indexOf(home); at >= 0; at = text.indexOf(home, at + 1)) {
        const qsizetype end = at + home.size();
        const bool startsPath = at == 0 || !isPathNameCharacter(text.at(at - 1));
        const bool endsName = end == text.size() || text.at(end) == QLatin1Char('.') ||
                              !isPathNameCharacter(text.at(end));
        if (at < last || !startsPath || !endsName)
            continue;
        out += QStringView(text).mid(last, at - last);
        out += QLatin1Char('~');
        last = end;
    }
    out += QStringView(text).mid(last);
    return out;
}

// What names the user: the home directory and e-mail addresses.
QString withoutPersonalData(const QString &text)
{
    return replaceEach(withHomeAsTilde(text), emailPattern(), [](const QRegularExpressionMatch &) {
        return QStringLiteral("[REDACTED_EMAIL]");
    });
}

std::string textWithoutPersonalData(std::string_view text)
{
    return withoutPersonalData(QString::fromUtf8(text.data(), qsizetype(text.size())))
        .toStdString();
}

// The texts of a redacted copy of plain data, which `SecretRedactor::redact` has cut to its depth
// limit.
Json dataWithoutPersonalData(const Json &value)
{
    if (value.is_string())
        return textWithoutPersonalData(value.get<std::string>());
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto &[key, child] : value.items())
            out[key] = dataWithoutPersonalData(child);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto &child : value)
            out.push_back(dataWithoutPersonalData(child));
        return out;
    }
    return value;
}

std::optional<std::string> redactedOptional(const std::optional<std::string> &text)
{
    return text ? std::optional(ErrorReportRedaction::text(*text)) : std::nullopt;
}

Json redactedJson(const Json &value)
{
    return dataWithoutPersonalData(SecretRedactor::redact(value));
}

std::shared_ptr<const Json> redactedData(const std::shared_ptr<const Json> &data)
{
    if (!data)
        return nullptr;
    return std::make_shared<const Json>(redactedJson(*data));
}

/// Every context that is an object or a text goes through the data pass; a number or a flag
/// holds no secret.
std::shared_ptr<const Json> redactedContexts(const std::shared_ptr<const Json> &contexts)
{
    if (!contexts)
        return nullptr;
    if (!contexts->is_object())
        return redactedData(contexts);
    Json out = Json::object();
    for (const auto &[name, value] : contexts->items())
        out[name] = value.is_object() || value.is_string() ? redactedJson(value) : value;
    return std::make_shared<const Json>(std::move(out));
}

std::shared_ptr<const Json> redactedHeaders(const std::shared_ptr<const Json> &headers)
{
    if (!headers || !headers->is_object())
        return nullptr;
    Json texts = Json::object();
    for (const auto &[name, value] : headers->items())
        texts[name] = value.is_string() ? value.get<std::string>() : value.dump();
    return std::make_shared<const Json>(dataWithoutPersonalData(SecretRedactor::headers(texts)));
}

// The request's URL and query keep their shape, with what is secret in them masked.
std::optional<std::string> redactedUrlText(const std::optional<std::string> &text)
{
    return text ? std::optional(textWithoutPersonalData(SecretRedactor::text(*text)))
                : std::nullopt;
}

ErrorRequest redactedRequest(const ErrorRequest &request)
{
    ErrorRequest out;
    out.url = redactedUrlText(request.url);
    out.queryString = redactedUrlText(request.queryString);
    if (request.cookies && !request.cookies->empty())
        out.cookies = "[REDACTED]";
    out.data = redactedData(request.data);
    out.headers = redactedHeaders(request.headers);
    out.env = request.env;
    out.fragment = request.fragment;
    return out;
}

} // namespace

std::string ErrorReportRedaction::text(std::string_view text)
{
    // The personal data goes before the sanitizer cuts the text, so that an address across the
    // cut is still seen whole; the room left past the cut bounds what this pass looks at.
    constexpr qsizetype roomPastTheCut = 512;
    const QString bounded =
        SecretRedactor::leftUnits(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                  LogSanitizer::maxTextLength + roomPastTheCut);
    return LogSanitizer::text(withoutPersonalData(bounded)).toStdString();
}

Breadcrumb ErrorReportRedaction::redactBreadcrumb(Breadcrumb crumb)
{
    crumb.message = text(crumb.message);
    crumb.category = redactedOptional(crumb.category);
    crumb.data = redactedData(crumb.data);
    return crumb;
}

ErrorEvent ErrorReportRedaction::redactEvent(ErrorEvent event)
{
    event.message = redactedOptional(event.message);
    if (event.exception)
        event.exception->text = text(event.exception->text);
    event.stackTrace = redactedOptional(event.stackTrace);
    for (auto &crumb : event.breadcrumbs)
        crumb = redactBreadcrumb(std::move(crumb));
    for (auto &[name, value] : event.tags)
        value = SecretRedactor::isSensitiveName(name) ? "[REDACTED]" : text(value);
    event.extra = redactedData(event.extra);
    event.contexts = redactedContexts(event.contexts);
    if (event.request)
        event.request = redactedRequest(*event.request);
    return event;
}

} // namespace zavro

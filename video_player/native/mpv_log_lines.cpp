/*
 * Classifies and cleans the engine's log lines, and checks what is handed to the engine. Open
 * failures are matched against the raw line, because the redacting functions replace the very URL
 * that the match compares. Cheap substring tests stand in front of the regular expressions and the
 * core redactor, so an ordinary line costs a few scans. The compiled patterns are function-local
 * statics, built on first use and shared by later calls.
 */
#include "video_player/native/mpv_log_lines.h"

#include "core/config/loopback_host.h"
#include "core/format/qt_text.h"
#include "core/format/trim.h"
#include "core/log/secret_redactor.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>

namespace zavro {

namespace {

const QRegularExpression &failedOpenPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^Failed to open (?:'([^']+)'|"([^"]+)"|(\S+)))re"));
    return pattern;
}

const QRegularExpression &urlPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:https?|rtsps?)://\S+)"));
    return pattern;
}

const QRegularExpression &requestLineQueryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b((?:GET|HEAD|POST|PUT|DELETE|OPTIONS|PATCH)\s+[^\s?]*)\?\S*)"));
    return pattern;
}

// Empty when the parameter is missing, is not a number, overflows 64 bits or is negative, so a
// caller handles all of these as one case.
std::optional<qint64> nonNegativeParameter(const QUrl &url, const QString &name)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(name))
        return std::nullopt;
    bool ok = false;
    const qint64 value = query.queryItemValue(name).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

bool isSegmentOfPlaybackUrl(const QUrl &current, const QUrl &target)
{
    if (current.scheme() != QLatin1String("http") || !isLoopbackHost(current.host()))
        return false;
    if (target.scheme() != current.scheme() || target.host() != current.host() ||
        target.port() != current.port())
        return false;
    // Skipping empty parts drops the piece before the leading slash.
    // "/playback/v1/7/2/live/manifest.m3u8" gives six parts: playback, v1, 7, 2, live and the
    // manifest name. A segment such as "/playback/v1/7/2/segments/15.ts" also has six and agrees
    // in the first four.
    const auto currentSegments = current.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto targetSegments = target.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (currentSegments.size() != 6 || targetSegments.size() != 6)
        return false;
    if (currentSegments[0] != QLatin1String("playback") ||
        currentSegments[1] != QLatin1String("v1"))
        return false;
    if (currentSegments[4] != QLatin1String("archive") &&
        currentSegments[4] != QLatin1String("live"))
        return false;
    if (currentSegments[5] != QLatin1String("manifest.m3u8"))
        return false;
    const auto &kind = targetSegments[4];
    if (kind != QLatin1String("segments") && kind != QLatin1String("archive") &&
        kind != QLatin1String("live"))
        return false;
    if (!targetSegments[5].endsWith(QLatin1String(".ts")))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (currentSegments[i] != targetSegments[i])
            return false;
    }
    // Both numbers must be present in both URLs and equal. With command_generation=4 in the
    // current URL, a late failure of a segment with command_generation=3 belongs to an earlier
    // command and does not match.
    for (const auto *name : {"command_scope", "command_generation"}) {
        const auto expected = nonNegativeParameter(current, QLatin1String(name));
        if (!expected)
            return false;
        const QUrlQuery query(target);
        bool ok = false;
        const qint64 value = query.queryItemValue(QLatin1String(name)).toLongLong(&ok);
        if (!query.hasQueryItem(QLatin1String(name)) || !ok || value != *expected)
            return false;
    }
    return true;
}

// Lowercases the text but not the word, so `word` must be given in lower case. The cast is needed
// because std::tolower is undefined for negative char values.
bool containsFolded(std::string_view text, std::string_view word)
{
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

// Words the core redactor acts on; a line with none of them passes it unchanged.
bool mayHoldSecret(std::string_view text)
{
    for (const auto *word : {"bearer", "basic", "secret", "password", "passwd", "token", "key",
                             "authorization", "cookie", "sdp", "candidate", "payload", "eyj"}) {
        if (containsFolded(text, word))
            return true;
    }
    return false;
}

bool mayHoldRequestLine(std::string_view text)
{
    // Without a question mark there is no query to cut, so the method names need not be looked
    // for.
    if (text.find('?') == std::string_view::npos)
        return false;
    for (const auto *method : {"GET ", "HEAD ", "POST ", "PUT ", "DELETE ", "OPTIONS ", "PATCH "}) {
        if (text.find(method) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

bool isRecoverableMpvError(std::string_view line)
{
    return line.find("Cannot reuse HTTP connection for different host") != std::string_view::npos;
}

bool isCurrentMpvOpenFailure(std::string_view line, const std::optional<std::string> &currentUrl)
{
    if (!currentUrl)
        return false;
    const auto text = trimmedView(line);
    // The log path is hot: only a line that starts like an open failure meets the pattern.
    if (!text.starts_with("Failed to open "))
        return false;
    const auto match = failedOpenPattern().match(qtText(text));
    if (!match.hasMatch())
        return false;
    QString target;
    bool unquoted = false;
    if (match.capturedLength(1) > 0)
        target = match.captured(1);
    else if (match.capturedLength(2) > 0)
        target = match.captured(2);
    else {
        target = match.captured(3);
        unquoted = true;
    }
    const QString current = QString::fromStdString(*currentUrl);
    // Comparing as text comes first: it needs no parsing, and it lets a bare URL that really ends
    // in a dot match before that dot is taken off below.
    if (target == current)
        return true;
    if (unquoted && target.endsWith(QLatin1Char('.')))
        target.chop(1);
    const QUrl currentUri(current, QUrl::StrictMode);
    const QUrl targetUri(target, QUrl::StrictMode);
    if (!currentUri.isValid() || !targetUri.isValid())
        return false;
    if (currentUri == targetUri)
        return true;
    return isSegmentOfPlaybackUrl(currentUri, targetUri);
}

std::string redactPlaybackUrls(std::string_view text, const std::optional<std::string> &playbackUrl)
{
    std::string result(text);
    if (playbackUrl && !playbackUrl->empty()) {
        static constexpr std::string_view marker = "<redacted-playback-url>";
        // The search goes on behind the inserted marker, so replaced text is not scanned again and
        // the loop moves forward even though the string changes length.
        for (auto at = result.find(*playbackUrl); at != std::string::npos;
             at = result.find(*playbackUrl, at + marker.size()))
            result.replace(at, playbackUrl->size(), marker);
    }
    // Each URL the pattern can match contains "://", and the marker put in above does not, so a
    // line whose one URL was the playback URL ends here.
    if (result.find("://") == std::string::npos)
        return result;
    return qtText(result).replace(urlPattern(), QStringLiteral("<redacted-url>")).toStdString();
}

std::string cutRequestLineQueries(std::string_view text)
{
    if (!mayHoldRequestLine(text))
        return std::string(text);
    return qtText(text).replace(requestLineQueryPattern(), QStringLiteral("\\1")).toStdString();
}

std::string redactMpvLogText(std::string_view text, const std::optional<std::string> &playbackUrl)
{
    std::string result = cutRequestLineQueries(redactPlaybackUrls(text, playbackUrl));
    if (mayHoldSecret(result))
        result = SecretRedactor::text(result);
    return result;
}

Result<void> checkOpenableUrl(std::string_view url)
{
    const QUrl parsed(qtText(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool known = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                       scheme == QLatin1String("rtsp") || scheme == QLatin1String("rtsps");
    if (!parsed.isValid() || !known || parsed.host().isEmpty())
        return Failure::playbackOpen(
            "Only http(s) URLs and rtsp(s) camera previews with a host open in the player.");
    return {};
}

std::map<std::string, std::string>
headersForEngine(const std::map<std::string, std::string> &headers)
{
    std::map<std::string, std::string> allowed;
    for (const auto &[name, value] : headers) {
        // Names decide, values are not looked at. The words match anywhere in a name and in any
        // case, so "X-Api-Key" is dropped for "key".
        if (!SecretRedactor::isSensitiveName(name) && !containsFolded(name, "auth") &&
            !containsFolded(name, "cookie") && !containsFolded(name, "key"))
            allowed.emplace(name, value);
    }
    return allowed;
}

} // namespace zavro

#include "data/services/download/download_names.h"

#include "core/format/utf8.h"
#include "core/path/safe_path.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>

namespace zavro {

namespace {

bool isPlainName(std::string_view name)
{
    return SafePath::isSafeSegment(name) && isValidUtf8(name);
}

std::string percentDecoded(std::string_view text)
{
    return QByteArray::fromPercentEncoding(QByteArray(text.data(), qsizetype(text.size())))
        .toStdString();
}

std::string_view afterLastSlash(std::string_view text)
{
    const auto slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

} // namespace

bool isSafeDownloadMediaName(std::string_view name)
{
    if (!isPlainName(name))
        return false;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower != "v2";
}

bool isSafeDownloadSegmentName(std::string_view name)
{
    if (!isPlainName(name))
        return false;
    for (const std::string_view reserved :
         {".m3u8", ".tmp", ".next", ".previous", ".metadata-v1.json"})
        if (name.ends_with(reserved))
            return false;
    return name.find(".tmp-") == std::string_view::npos;
}

std::string stableSegmentFilename(std::string_view reference)
{
    const QUrl url(QString::fromUtf8(reference.data(), qsizetype(reference.size())),
                   QUrl::StrictMode);
    if (url.isValid()) {
        const QUrlQuery query(url);
        const auto path = query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
        if (!path.isEmpty())
            return std::string(afterLastSlash(path.toStdString()));
        if (!url.scheme().isEmpty()) {
            const auto encodedPath = url.path(QUrl::FullyEncoded).toStdString();
            if (!encodedPath.empty())
                return percentDecoded(afterLastSlash(encodedPath));
        }
    }
    return percentDecoded(afterLastSlash(reference));
}

} // namespace zavro

/*
 * Looks up, edits and normalises headers held as an ordered list of pairs, and reduces a URL to
 * its origin. The lookup, replace and remove functions share one name comparison, so they agree on
 * which entries match.
 */
#include "data/services/http_headers.h"

#include "core/format/default_port.h"

#include <QNetworkReply>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace zavro {

bool sameHeaderName(std::string_view a, std::string_view b)
{
    // The size test must come first: `std::equal` reads as many characters of `b` as `a` has. The
    // casts keep bytes above 127 from reaching `tolower` as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> headerValue(const HttpHeaders &headers, std::string_view name)
{
    for (const auto &[key, value] : headers) {
        if (sameHeaderName(key, name))
            return value;
    }
    return std::nullopt;
}

void setHeader(HttpHeaders &headers, std::string_view name, std::string value)
{
    auto it = std::find_if(headers.begin(), headers.end(),
                           [&](const auto &header) { return sameHeaderName(header.first, name); });
    if (it == headers.end()) {
        headers.emplace_back(std::string{name}, std::move(value));
        return;
    }
    it->second = std::move(value);
    // Starts after the replaced entry, so A, X, B, x set by "x" ends as A, X, B, with X's spelling
    // kept.
    headers.erase(
        std::remove_if(std::next(it), headers.end(),
                       [&](const auto &header) { return sameHeaderName(header.first, name); }),
        headers.end());
}

void removeHeader(HttpHeaders &headers, std::string_view name)
{
    std::erase_if(headers, [&](const auto &header) { return sameHeaderName(header.first, name); });
}

HttpHeaders headersOf(const QNetworkReply &reply)
{
    HttpHeaders headers;
    for (const auto &[name, value] : reply.rawHeaderPairs())
        headers.emplace_back(name.toLower().toStdString(), value.toStdString());
    return headers;
}

std::string originOf(const QUrl &url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    const auto scheme = url.scheme().toLower();
    const int port = url.port(defaultPortOf(scheme));
    return (scheme + "://" + url.host().toLower() + ":" + QString::number(port)).toStdString();
}

} // namespace zavro

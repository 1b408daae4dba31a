/*
 * Rewrites a cloud playlist so that its segments are requested by bare file name, and remembers
 * which absolute URL each name stands for. routeCloudSegmentsThroughProxy() takes the names from
 * segmentFilenameOf() and returns the new text with its name-to-URL map. CloudSegmentRoutes keeps
 * such maps per media directory, and find() turns a requested name back into its source and URL.
 */
#include "data/services/media_server/cloud_segment_routes.h"

#include "core/format/text_lines.h"
#include "core/format/trim.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <set>
#include <vector>

namespace zavro {

namespace {

std::string lastPathSegmentOf(const QUrl &url)
{
    const auto parts = url.path().split('/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? std::string{} : parts.last().toStdString();
}

bool endsWithIgnoringCase(const QString &text, const char *suffix)
{
    return text.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

} // namespace

// The name comes from the "path" query item when there is one, else from the URL's own path:
// "/get?path=%2Fa%2F7.ts" gives "7.ts", not "get".
std::optional<std::string> segmentFilenameOf(const std::string &uri)
{
    const QUrl url(QString::fromStdString(uri));
    if (endsWithIgnoringCase(url.path(), ".m3u8"))
        return std::nullopt;
    const QUrlQuery query(url);
    // Every query value is checked, not just "path", since a nested playlist may be named in
    // another item.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (endsWithIgnoringCase(value, ".m3u8"))
            return std::nullopt;
    }
    std::string candidate;
    if (query.hasQueryItem("path")) {
        const QUrl inner(query.queryItemValue("path", QUrl::FullyDecoded));
        if (!inner.isValid())
            return std::nullopt;
        candidate = lastPathSegmentOf(inner);
    } else {
        candidate = lastPathSegmentOf(url);
    }
    static const QRegularExpression plainName("^[A-Za-z0-9._-]+$");
    if (candidate.empty() || !plainName.match(QString::fromStdString(candidate)).hasMatch())
        return std::nullopt;
    return candidate;
}

// Works in two passes, because a later line can make an earlier name ambiguous. With "a/1.ts" and
// "b/1.ts" on the same host, both lines stay absolute and "1.ts" gets no route, while an unshared
// "2.ts" is shortened and routed.
RoutedPlaylist routeCloudSegmentsThroughProxy(const std::string &playlist)
{
    const TextLines split(playlist);
    std::vector<std::string> lines(split.begin(), split.end());
    std::map<std::string, std::string> seen;
    std::set<std::string> ambiguous;
    std::vector<std::pair<std::size_t, std::string>> candidates;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto text = trimmed(lines[i]);
        if (text.empty() || text[0] == '#')
            continue;
        // Relative lines and other schemes stay as they are and get no route.
        const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http"))
            continue;
        const auto name = segmentFilenameOf(text);
        if (!name)
            continue;
        // emplace() keeps the first URL of a name. The same URL on several lines is no conflict,
        // so all of those lines are shortened.
        const auto [known, inserted] = seen.emplace(*name, text);
        if (!inserted && known->second != text)
            ambiguous.insert(*name);
        candidates.emplace_back(i, *name);
    }
    RoutedPlaylist routed;
    for (const auto &[index, name] : candidates) {
        if (ambiguous.count(name) == 0)
            lines[index] = name;
    }
    for (const auto &[name, url] : seen) {
        if (ambiguous.count(name) == 0)
            routed.segments[name] = url;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        routed.text += (i ? "\n" : "") + lines[i];
    return routed;
}

void CloudSegmentRoutes::remember(const std::string &mediaDir, std::optional<Found> routes)
{
    // Removing the old entry first keeps one entry per directory and moves a refreshed directory
    // to the newest end, so the loop below drops the one that has gone longest without an update.
    std::erase_if(m_routes, [&](const Routes &entry) { return entry.mediaDir == mediaDir; });
    if (!routes || mediaDir.empty())
        return;
    m_routes.push_back(Routes{mediaDir, std::move(routes->second), std::move(routes->first)});
    while (m_routes.size() > maxDirectories)
        m_routes.pop_front();
}

// None when the directory is unknown or its latest playlist had no route for the name.
std::optional<std::pair<std::string, std::string>>
CloudSegmentRoutes::find(const std::string &mediaDir, const std::string &name) const
{
    std::optional<std::pair<std::string, std::string>> route;
    for (const auto &entry : m_routes) {
        if (entry.mediaDir == mediaDir) {
            if (const auto segment = entry.segments.find(name); segment != entry.segments.end())
                route.emplace(entry.source, segment->second);
        }
    }
    return route;
}

} // namespace zavro

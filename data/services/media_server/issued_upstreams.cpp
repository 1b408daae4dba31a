/*
 * Records the origins, playlists and folders of issued URLs and checks requested URLs against
 * them. addPlaylist() also registers the playlist's folder through addFolder(). Both sides of a
 * comparison pass through the same key functions, issuedKey() for whole URLs and folderKey() for
 * folders, so different spellings of one URL still match.
 */
#include "data/services/media_server/issued_upstreams.h"

#include "data/services/http_headers.h"

#include <QRegularExpression>

#include <optional>

namespace zavro {

namespace {

/// The URL as compared: fully encoded, without a fragment.
std::string issuedKey(QUrl url)
{
    url.setFragment(QString{});
    // Resolves "." and ".." segments, so that "/a/../b" and "/b" give the same key.
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded).toStdString();
}

/// The folder of a URL without query and fragment, without trailing "/".
std::optional<std::string> folderKey(QUrl url)
{
    url.setQuery(QString{});
    url.setFragment(QString{});
    auto path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    // "/rec/" and "/rec" become the same key; the root folder ends up with an empty path.
    while (path.endsWith('/'))
        path.chop(1);
    url.setPath(path, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded).toStdString();
}

/// File types a player fetches beside its playlist.
bool isSegmentFileName(const QString &name)
{
    // The name is matched in its encoded form, so a percent escape such as "%2F" fails, as does a
    // leading dot.
    static const QRegularExpression segment(
        "^[A-Za-z0-9_-][A-Za-z0-9._-]*\\.(ts|m4s|mp4|m4a|m4v|aac|mp3|vtt|webvtt|key)$",
        QRegularExpression::CaseInsensitiveOption);
    return segment.match(name).hasMatch();
}

} // namespace

void IssuedUpstreams::addPlaylist(const QUrl &playlist)
{
    if (!playlist.isValid() || playlist.host().isEmpty())
        return;
    m_origins.insert(originOf(playlist));
    m_playlists.insert(issuedKey(playlist));
    auto folder = playlist;
    const auto path = folder.path(QUrl::FullyEncoded);
    const auto slash = path.lastIndexOf('/');
    // Cuts the file name off; a query left over from the playlist is removed by folderKey().
    folder.setPath(slash < 0 ? QString{} : path.left(slash), QUrl::TolerantMode);
    addFolder(folder);
}

void IssuedUpstreams::addFolder(const QUrl &folder)
{
    if (!folder.isValid() || folder.host().isEmpty())
        return;
    m_origins.insert(originOf(folder));
    if (auto key = folderKey(folder))
        m_folders.insert(std::move(*key));
    // An empty origin must not stay in the set, or allowsOrigin() would accept any valid URL whose
    // origin comes out empty.
    m_origins.erase(std::string{});
}

bool IssuedUpstreams::allowsOrigin(const QUrl &url) const
{
    return url.isValid() && m_origins.count(originOf(url)) > 0;
}

// Issued playlists are compared first and whole, because they may carry a query; a segment URL may
// not. After the playlist "/m/7/vod.m3u8", "/m/7/1.ts" passes, but "/m/7/x/1.ts" does not, since
// its folder is "/m/7/x".
bool IssuedUpstreams::mayCarryCredential(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (m_playlists.count(issuedKey(url)))
        return true;
    if (url.hasQuery() || url.hasFragment())
        return false;
    const auto path = url.path(QUrl::FullyEncoded);
    const auto slash = path.lastIndexOf('/');
    if (slash < 0 || !isSegmentFileName(path.mid(slash + 1)))
        return false;
    auto folder = url;
    folder.setPath(path.left(slash), QUrl::TolerantMode);
    const auto key = folderKey(folder);
    return key && m_folders.count(*key) > 0;
}

} // namespace zavro

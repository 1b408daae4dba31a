#pragma once

#include <QUrl>

#include <set>
#include <string>

namespace zavro {

/// What the URL builder put into the formats it handed out. The proxy fetches only from these
/// origins, and sends a source's Authorization only for an upstream URL the App itself named: one
/// of the formats' playlists exactly, or a segment file directly inside the folder of one. Every
/// other path on the same origin was chosen by whoever sent the request, and goes without it.
class IssuedUpstreams
{
public:
    /// A source's playlist URL as it stands in a format, with the folder it lies in.
    void addPlaylist(const QUrl &playlist);
    /// A source's base folder (without a trailing file name).
    void addFolder(const QUrl &folder);
    bool allowsOrigin(const QUrl &url) const;
    /// The URL is one of the issued playlists, or a segment file (a plain name of a media
    /// file type, without a query) in an issued folder.
    bool mayCarryCredential(const QUrl &url) const;

private:
    std::set<std::string> m_origins;
    std::set<std::string> m_playlists;
    std::set<std::string> m_folders;
};

} // namespace zavro

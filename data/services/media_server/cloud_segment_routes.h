#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace zavro {

/// A cloud playlist with its absolute segment URLs replaced by bare file names, and the map
/// back; names that two different URLs share keep their absolute lines.
struct RoutedPlaylist
{
    std::string text;
    std::map<std::string, std::string> segments;
};
RoutedPlaylist routeCloudSegmentsThroughProxy(const std::string &playlist);
/// The segment file name of an absolute URL (the "path" query's last segment when present), or
/// none for a nested playlist or a name outside [A-Za-z0-9._-].
std::optional<std::string> segmentFilenameOf(const std::string &uri);

/// Where the segments of the playlists the proxy routed through itself really lie: per media
/// directory ("media/format") the bare names of its latest playlist with their absolute URLs and
/// the source they came from. A new playlist of a directory replaces its routes, one without
/// routes forgets them, and only the newest `maxDirectories` directories are kept. Main thread
/// only; owned by the proxy.
class CloudSegmentRoutes
{
public:
    static constexpr std::size_t maxDirectories = 8;

    /// The source name and the segment URLs.
    using Found = std::pair<std::string, std::map<std::string, std::string>>;

    void remember(const std::string &mediaDir, std::optional<Found> routes);
    /// The source and absolute URL of the segment `name` of the directory.
    std::optional<std::pair<std::string, std::string>> find(const std::string &mediaDir,
                                                            const std::string &name) const;

private:
    struct Routes
    {
        std::string mediaDir;
        std::map<std::string, std::string> segments;
        std::string source;
    };
    /// Newest last.
    std::deque<Routes> m_routes;
};

} // namespace zavro

#pragma once

#include "data/services/media_server/local_segment_and_vod_handler.h"
#include "data/services/media_server/media_http.h"

#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"

#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class MediaCachePathResolver;
class UpstreamClient;

/// The Authorization value upstream requests to one source carry, and the one origin
/// ("scheme://host:port") it may be sent to.
struct UpstreamAuthorization
{
    std::string value;
    std::string origin;

    bool operator==(const UpstreamAuthorization &) const = default;
};
/// Keyed "recorder" and "server".
using UpstreamAuthorizations = std::map<std::string, UpstreamAuthorization>;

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

/// The legacy multi-source proxy, last in the server's chain: reads the player's
/// "x-remote-urls" header, tries the box before the cloud within per-attempt budgets on the
/// response head, turns a growing upstream playlist into a VOD snapshot, routes absolute cloud
/// segment URLs through itself, and falls back to a partial local copy. It fetches only from
/// origins that this process's URL builder put into a format: a header naming any other is
/// answered as one without remote configuration; the box's token goes only with the playlists
/// and segments the builder named (`IssuedUpstreams`). Main thread only; owned by the media
/// server.
class ProxyHandler : public MediaRequestHandler
{
public:
    static constexpr const char *productToken = "zavro-media-proxy";
    static constexpr auto recorderBudget = std::chrono::milliseconds{900};
    static constexpr auto vodBudget = std::chrono::milliseconds{500};
    static constexpr auto streamBudget = std::chrono::seconds{8};
    static constexpr auto warmUpStep = std::chrono::milliseconds{500};
    static constexpr auto warmUpSpan = std::chrono::seconds{8};
    static constexpr auto routedBudget = std::chrono::seconds{8};
    static constexpr auto vodCacheLifetime = std::chrono::seconds{10};
    /// The client's own limits on every upstream attempt: a connection that is not up, and a
    /// transfer that stays silent.
    static constexpr auto connectTimeout = std::chrono::seconds{3};
    static constexpr auto receiveTimeout = std::chrono::seconds{10};

    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    using FailureSink = std::function<void(const std::string &mediaId, const Failure &failure)>;

    struct Context
    {
        UpstreamClient &client;
        const UpstreamAuthorizations &authorizations;
        const SourceAvailability &availability;
        const MediaCachePathResolver &paths;
        /// What the URL builder handed out: the only origins the proxy fetches from, and the
        /// only URLs a source's Authorization goes with.
        const IssuedUpstreams &issued;
        FailureSink onFailure;
        std::shared_ptr<TimerSource> timers;
        SteadyClock now;
    };

    explicit ProxyHandler(Context context);
    ~ProxyHandler() override;

    QCoro::Task<MediaResponse> handle(std::shared_ptr<const MediaRequest> request) override;

    struct Remote;
    struct Attempt;

private:
    QCoro::Task<Attempt> attemptSource(std::shared_ptr<const MediaRequest> request,
                                       std::shared_ptr<const Remote> remote, bool isVod,
                                       std::string upstreamName,
                                       std::optional<std::chrono::milliseconds> budget);
    QCoro::Task<Attempt> fetchRouted(std::shared_ptr<const MediaRequest> request, std::string url);
    std::optional<MediaResponse> readLocalPlaylist(const MediaRequest &request) const;
    void rememberRoutes(
        const std::string &mediaDir,
        std::optional<std::pair<std::string, std::map<std::string, std::string>>> routes);
    void cacheVodPlaylist(const std::string &url, const std::string &body,
                          std::optional<std::map<std::string, std::string>> routes,
                          const std::string &source);

    struct CachedPlaylist
    {
        std::string body;
        std::chrono::steady_clock::time_point expiresAt;
        std::optional<std::map<std::string, std::string>> routes;
        std::string source;
    };
    struct Routes
    {
        std::string mediaDir;
        std::map<std::string, std::string> segments;
        std::string source;
    };

    Context m_context;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::map<std::string, CachedPlaylist> m_vodCache;
    std::deque<std::string> m_vodOrder;
    /// Newest last; at most 8 media directories.
    std::deque<Routes> m_routes;
    ZavroLogger m_log{"ProxyHandler"};
};

} // namespace zavro

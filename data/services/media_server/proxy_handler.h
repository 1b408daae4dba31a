#pragma once

#include "data/services/media_server/cloud_segment_routes.h"
#include "data/services/media_server/issued_upstreams.h"
#include "data/services/media_server/local_segment_and_vod_handler.h"
#include "data/services/media_server/media_http.h"
#include "data/services/media_server/vod_playlist_cache.h"

#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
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

/// The legacy multi-source proxy, last in the server's chain: reads the player's
/// "x-remote-urls" header, tries the box before the cloud within per-attempt budgets on the
/// response head, turns a growing upstream playlist into a VOD snapshot, routes absolute cloud
/// segment URLs through itself, and falls back to a partial local copy. It fetches only from
/// origins that this process's URL builder put into a format: a header naming any other is
/// answered as one without remote configuration; the box's token goes only with the playlists
/// and segments the builder named (`IssuedUpstreams`). The façade over its parts: the cache of
/// finished playlists (`VodPlaylistCache`) and the routes of the segments it routes through
/// itself (`CloudSegmentRoutes`). Main thread only; owned by the media server.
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

    Context m_context;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    VodPlaylistCache m_vodCache;
    CloudSegmentRoutes m_routes;
    ZavroLogger m_log{"ProxyHandler"};
};

} // namespace zavro

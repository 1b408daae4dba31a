/*
 * Answers a player's media request by asking the sources named in its header, one after another,
 * until one delivers. `handle` parses and orders the sources, then calls `attemptSource` for each,
 * or `fetchRouted` when an earlier playlist recorded a direct URL for the segment. Ordinary
 * answers are streamed through, while VOD playlists are read whole, rewritten and sometimes
 * cached. What a playlist fetch stores in `m_routes` decides how later segment requests of the
 * same media directory are served. If every source fails, live and stream playlists are retried
 * for a while, then a local copy is tried, and then the last upstream error is returned. Every
 * coroutine checks the shared `m_alive` flag after a wait, before it touches members again.
 */
#include "data/services/media_server/proxy_handler.h"

#include "core/format/hls_tags.h"
#include "core/log/secret_redactor.h"
#include "data/services/media_cache/media_cache_path_resolver.h"
#include "data/services/media_server/upstream_client.h"

#include <nlohmann/json.hpp>

#include <QNetworkReply>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zavro {

// One source from the request header. `name` selects its budget, its rank, its availability and
// its authorization, so it must match the keys of those maps. `parseRemotes` fills the object and
// then shares it as const, which lets suspended attempts keep it alive.
struct ProxyHandler::Remote
{
    std::string name;
    QUrl baseUrl;
    // Full URLs keyed by the file name the player asks for, such as "vod.m3u8", not by the
    // upstream's name for it.
    std::map<std::string, QUrl> playlists;

    /// The named playlist for the request's last segment, else the base with the upstream
    /// file name appended.
    QUrl resolve(const std::string &requestName, const std::string &upstreamName) const
    {
        if (const auto named = playlists.find(requestName); named != playlists.end())
            return named->second;
        // The path stays percent-encoded throughout, so escapes already in the base survive.
        // Dropping one trailing slash makes "/a/b" and "/a/b/" both give "/a/b/stream.m3u8".
        auto path = baseUrl.path(QUrl::FullyEncoded);
        if (path.endsWith('/'))
            path.chop(1);
        // Copying the base keeps its query, which `attemptSource` later extends with the player's
        // own.
        QUrl url = baseUrl;
        // The name is encoded first and TolerantMode accepts the escapes as they are: "part 1.ts"
        // becomes "part%201.ts", and a slash inside the name cannot start a new path segment.
        url.setPath(path + "/" + QUrl::toPercentEncoding(QString::fromStdString(upstreamName)),
                    QUrl::TolerantMode);
        return url;
    }
};

// Outcome of one try at one source. `success` ends the search. `transient` holds an HTTP error
// answer that is passed on only if nothing better turns up. A failed connection sets `retriable`
// alone, a 404 sets `transient` and `retriable`, and a 500 sets `transient` alone.
struct ProxyHandler::Attempt
{
    std::optional<MediaResponse> success;
    std::optional<MediaResponse> transient;
    bool retriable = false;
};

namespace {

using namespace std::chrono;

std::string redacted(const QUrl &url)
{
    return redactSensitiveUrl(url.toString().toStdString());
}

// Replaces an upstream error body with a short text. The no-cache header keeps the player from
// reusing the error once the source has recovered.
MediaResponse upstreamReturned(int status)
{
    return MediaResponse::text(status, "upstream returned " + std::to_string(status),
                               {{"cache-control", "no-cache"}});
}

/// Adds "via", drops the framing and, for a body the client already decoded, its encoding.
HttpHeaders adaptHeaders(HttpHeaders headers)
{
    setHeader(headers, "via", std::string{"1.1 "} + ProxyHandler::productToken);
    // These three fields describe the connection to the upstream. The local server frames its own
    // answer to the player, so they must not be copied over.
    removeHeader(headers, "transfer-encoding");
    removeHeader(headers, "connection");
    removeHeader(headers, "keep-alive");
    // The client has already unpacked the body, so the old length counts compressed bytes. Leaving
    // either field in place would make the player decode twice or stop at the wrong byte.
    if (headerValue(headers, "content-encoding") == "gzip") {
        removeHeader(headers, "content-encoding");
        removeHeader(headers, "content-length");
        headers.emplace_back("warning",
                             std::string{"214 "} + ProxyHandler::productToken + "\"GZIP decoded\"");
    }
    return headers;
}

/// The upstream head as a streamed response for the player.
MediaResponse passThrough(UpstreamHead head)
{
    MediaResponse response;
    response.status = head.status;
    response.headers = adaptHeaders(std::move(head.headers));
    // Both statuses are defined to have no body, so no stream is attached, and the reply is
    // dropped together with `head`.
    if (head.status == 204 || head.status == 304)
        return response;
    auto body = std::make_unique<MediaBodyStream>();
    // The length is read from the adapted headers, so a body that was gzip-encoded has no length
    // here. An unparsable value also leaves the length unset instead of failing the response.
    if (const auto length = headerValue(response.headers, "content-length")) {
        try {
            body->length = std::stoll(*length);
        } catch (const std::exception &) {
            body->length.reset();
        }
    }
    // The upstream is read only as fast as the player takes it: at most 1 MiB waits here.
    head.reply->setReadBufferSize(1024 * 1024);
    body->device = std::move(head.reply);
    response.stream = std::move(body);
    return response;
}

// Maps an HTTP error status to the failure reported for a media id: 401 and 403 count as
// unauthorized, 404 and 410 as not found, and anything else as a server failure that carries the
// status.
Failure failureFor(int status)
{
    if (status == 401 || status == 403)
        return Failure::unauthorized("Remote media authorization failed");
    if (status == 404 || status == 410)
        return Failure::notFound("Remote media was not found");
    return Failure::server(status, "Media upstream returned HTTP " + std::to_string(status),
                           "Remote media service failed");
}

// Key under which the routes of a playlist are stored and found again. For the path segments "x",
// "abc", "hls", "seg1.ts" it is "abc/hls", so a playlist and the segments beside it share one key.
// Paths with fewer than three segments give an empty string.
std::string mediaDirOf(const MediaRequest &request)
{
    const auto &segments = request.pathSegments;
    if (segments.size() < 3)
        return {};
    return segments[segments.size() - 3] + "/" + segments[segments.size() - 2];
}

/// Every descriptor of the header, or none when one names an origin we did not hand out.
/// Throws for a header that is not a JSON object or a malformed descriptor (answered 500).
std::optional<std::vector<std::shared_ptr<const ProxyHandler::Remote>>>
parseRemotes(const std::string &header, const IssuedUpstreams &issued)
{
    const auto read = decodeSourceHeader(header);
    if (!read)
        throw std::invalid_argument(read.failure().message().value_or("Undecodable remote header"));
    const auto &decoded = read.value();
    if (!decoded.is_object())
        throw std::invalid_argument("Remote header is not an object");
    std::vector<std::shared_ptr<const ProxyHandler::Remote>> remotes;
    const auto allowedUrl = [&](const QUrl &url) { return issued.allowsOrigin(url); };
    // A descriptor is either a plain string, taken as the base URL, or an object with a required
    // "baseUrl" and an optional "playlists" map. Playlist entries that are not strings are
    // skipped, whereas a missing base URL throws.
    for (const auto &[name, value] : decoded.items()) {
        auto remote = std::make_shared<ProxyHandler::Remote>();
        remote->name = name;
        if (value.is_string()) {
            remote->baseUrl = QUrl(QString::fromStdString(value.get<std::string>()));
        } else if (value.is_object()) {
            const auto base = value.find("baseUrl");
            if (base == value.end() || !base->is_string())
                throw std::invalid_argument("Remote proxy descriptor has no baseUrl");
            remote->baseUrl = QUrl(QString::fromStdString(base->get<std::string>()));
            if (const auto playlists = value.find("playlists");
                playlists != value.end() && playlists->is_object()) {
                for (const auto &[file, url] : playlists->items()) {
                    if (url.is_string())
                        remote->playlists[file] =
                            QUrl(QString::fromStdString(url.get<std::string>()));
                }
            }
        } else {
            throw std::invalid_argument("Invalid remote proxy descriptor");
        }
        // The base and each named playlist are checked, because `resolve` may pick either. One
        // refused URL rejects the whole header, including the descriptors already parsed.
        if (!allowedUrl(remote->baseUrl))
            return std::nullopt;
        for (const auto &[file, url] : remote->playlists) {
            if (!allowedUrl(url))
                return std::nullopt;
        }
        remotes.push_back(std::move(remote));
    }
    return remotes;
}

// Lower ranks are tried first; names other than these two share the last rank.
int sourceRank(const std::string &name)
{
    return name == "recorder" ? 0 : name == "server" ? 1 : 2;
}

} // namespace

// The clock is taken from `m_context`, since the parameter has been moved from by then. This
// relies on `m_context` being declared before `m_vodCache`. The references inside the context must
// outlive the handler.
ProxyHandler::ProxyHandler(Context context)
    : m_context(std::move(context)), m_vodCache(m_context.now, vodCacheLifetime)
{}

// Coroutines still waiting hold their own copy of the pointer, so they can read the flag after the
// handler is gone and return without using its members.
ProxyHandler::~ProxyHandler()
{
    *m_alive = false;
}

// Turns one player request into one response. It tries the sources in order, then the warm-up
// loop, the local playlist and the kept error, and returns at the first that applies. The shared
// request stays in the coroutine frame, which keeps references into it, such as `name`, valid
// across the waits.
QCoro::Task<MediaResponse> ProxyHandler::handle(std::shared_ptr<const MediaRequest> request)
{
    const auto alive = m_alive;
    if (request->pathSegments.empty())
        co_return MediaResponse::text(400, "Bad Request");
    const auto header = request->header(LocalSegmentAndVodHandler::sourceHeader);
    const auto noConfiguration = [] {
        return MediaResponse::text(404, "No remote configuration available.");
    };
    if (!header)
        co_return noConfiguration();
    const auto remotes = parseRemotes(*header, m_context.issued);
    if (!remotes) {
        m_log.warning("Refusing a remote header that names an origin this app did not issue");
        co_return noConfiguration();
    }
    // A missing header, an empty object and a refused origin all get the same 404; only the
    // refusal is logged.
    if (remotes->empty())
        co_return noConfiguration();

    const auto &name = request->pathSegments.back();
    const auto mediaDir = mediaDirOf(*request);
    const auto route = m_routes.find(mediaDir, name);

    // A source is left out only when availability lists it as false; one that is not listed is
    // still tried. The list is built once, so a change of availability during the warm-up does not
    // affect this request.
    std::vector<std::shared_ptr<const Remote>> reachable;
    for (const auto &remote : *remotes) {
        const auto known = m_context.availability.find(remote->name);
        if (known == m_context.availability.end() || known->second)
            reachable.push_back(remote);
    }
    // Listed sources come before unlisted ones, and the name rank decides within each group. With
    // only "server" listed as available, "server" sorts as (0,1) and "recorder" as (1,0), so the
    // server goes first. With both listed, the recorder does. Ties keep their parsed order.
    std::stable_sort(reachable.begin(), reachable.end(), [&](const auto &a, const auto &b) {
        const auto knownOf = [&](const std::string &n) {
            return m_context.availability.count(n) > 0 ? 0 : 1;
        };
        return std::pair(knownOf(a->name), sourceRank(a->name)) <
               std::pair(knownOf(b->name), sourceRank(b->name));
    });

    // "vod.m3u8" is a name of this proxy: unless the source names its own playlist for it, the
    // upstream's "stream.m3u8" is fetched and closed into a snapshot. Only the live and stream
    // playlists qualify for the warm-up, so a missing segment fails without that wait.
    const bool isVod = name == "vod.m3u8";
    const auto upstreamName = isVod ? std::string{"stream.m3u8"} : name;
    const bool warmUp = !isVod && (name == "live.m3u8" || name == "stream.m3u8");
    std::string allNames;
    for (const auto &remote : *remotes)
        allNames += (allNames.empty() ? "" : ", ") + remote->name;
    m_log.debug("Requesting " + request->target + " from source(s): " + allNames);

    // Answers before any network wait. The extra header sets this 503 apart from the temporary
    // ones below.
    if (reachable.empty()) {
        m_log.info("No reachable source for " + request->target + " (sources: " + allNames +
                   ") — failing fast");
        co_return MediaResponse::text(503, "No reachable source", {{"x-zavro-no-source", "1"}});
    }

    std::optional<MediaResponse> kept;
    bool someRetriable = false;
    for (const auto &remote : reachable) {
        // The route counts only when its own source comes up, so sources ordered before it are
        // still asked first. From here the result is final: success, the upstream's error, or a
        // 503 with a retry hint. Later sources are not tried.
        if (route && route->first == remote->name) {
            auto routed = co_await fetchRouted(request, route->second);
            if (!*alive)
                co_return MediaResponse::text(503, "Remote media temporarily unavailable");
            if (routed.success)
                co_return std::move(*routed.success);
            if (routed.transient)
                co_return std::move(*routed.transient);
            co_return MediaResponse::text(503, "Remote media temporarily unavailable",
                                          {{"retry-after", "1"}, {"cache-control", "no-cache"}});
        }
        // The recorder test comes first, so the recorder gets 900 ms even for a VOD playlist.
        // Other sources get 500 ms for VOD and 8 s for the rest.
        const auto budget = remote->name == "recorder" ? milliseconds{recorderBudget}
                            : isVod                    ? milliseconds{vodBudget}
                                                       : milliseconds{streamBudget};
        auto attempt = co_await attemptSource(request, remote, isVod, upstreamName, budget);
        if (!*alive)
            co_return MediaResponse::text(503, "Remote media temporarily unavailable");
        // A second try for sources other than the recorder when no HTTP answer was obtained, for
        // example because the 500 ms ran out. An upstream 404 is also retriable but sets
        // `transient`, so it is not repeated here.
        if (isVod && remote->name != "recorder" && !attempt.success && !attempt.transient &&
            attempt.retriable) {
            attempt = co_await attemptSource(request, remote, isVod, upstreamName, vodBudget);
            if (!*alive)
                co_return MediaResponse::text(503, "Remote media temporarily unavailable");
        }
        if (attempt.success)
            co_return std::move(*attempt.success);
        // A later HTTP error replaces an earlier one, while a plain connection failure leaves
        // `kept` alone. If the recorder answers 500 and the server is unreachable, the 500 stays
        // and `someRetriable` becomes true.
        someRetriable = someRetriable || attempt.retriable;
        if (attempt.transient)
            kept = std::move(attempt.transient);
    }

    // Waits for a playlist that may not exist yet, or for a source that is not up yet. For up to 8
    // s, each round sleeps 500 ms and then asks every reachable source again. The deadline uses
    // the injected clock and the sleep the injected timers, so both must advance together.
    if (warmUp && someRetriable) {
        const auto deadline = m_context.now() + warmUpSpan;
        while (m_context.now() < deadline) {
            co_await sleepFor(m_context.timers, warmUpStep);
            if (!*alive)
                co_return MediaResponse::text(503, "Remote media temporarily unavailable");
            for (const auto &remote : reachable) {
                // Each try ends with the warm-up at the latest: a box that accepts and stays
                // silent would otherwise hold the player for the client's whole receive time-out.
                const auto left = duration_cast<milliseconds>(deadline - m_context.now());
                if (left <= milliseconds{0})
                    break;
                auto attempt = co_await attemptSource(request, remote, isVod, upstreamName, left);
                if (!*alive)
                    co_return MediaResponse::text(503, "Remote media temporarily unavailable");
                if (attempt.success)
                    co_return std::move(*attempt.success);
                // An error other than 404 or 410 will not be cured by waiting, so a 403 or 500
                // ends the warm-up at once, even if other sources have not been asked in this
                // round.
                if (attempt.transient && !attempt.retriable)
                    co_return std::move(*attempt.transient);
                if (attempt.transient)
                    kept = std::move(attempt.transient);
            }
        }
    }

    // Comes before the failure report and the kept error, so a usable local playlist hides both.
    if (auto local = readLocalPlaylist(*request))
        co_return std::move(*local);

    // Reported only for an actual HTTP error and when the player sent a media id. Live and stream
    // playlists are left out, as are pure connection failures, which have no status to map.
    const auto mediaId = request->header("x-media-id");
    if (mediaId && !warmUp && kept)
        m_context.onFailure(*mediaId, failureFor(kept->status));

    if (kept)
        co_return std::move(*kept);
    if (someRetriable)
        co_return MediaResponse::text(503, "Remote media temporarily unavailable",
                                      {{"retry-after", "1"}, {"cache-control", "no-cache"}});
    co_return MediaResponse::text(404, "No remote reachable");
}

// Makes one request to one source and sorts the result into an `Attempt`. Non-VOD answers come
// back as an open stream; a VOD playlist is read whole, rewritten and recorded in `m_routes`
// before it is returned. The parameters are taken by value because the coroutine outlives the call
// expression.
QCoro::Task<ProxyHandler::Attempt>
ProxyHandler::attemptSource(std::shared_ptr<const MediaRequest> request,
                            std::shared_ptr<const Remote> remote, bool isVod,
                            std::string upstreamName, std::optional<milliseconds> budget)
{
    const auto alive = m_alive;
    QUrl url = remote->resolve(request->pathSegments.back(), upstreamName);
    // The source's own parameters come first: "a=1" in its URL and "b=2" from the player give
    // "a=1&b=2".
    if (!request->query.empty()) {
        const auto own = url.query(QUrl::FullyEncoded);
        url.setQuery((own.isEmpty() ? QString{} : own + "&") +
                         QString::fromStdString(request->query),
                     QUrl::TolerantMode);
    }

    // The key is the full URL with its query, so different parameters never share an entry. A hit
    // must also hand the stored routes back to `m_routes`, or segment names in the cached text
    // could not be traced to their cloud URLs.
    if (isVod) {
        const auto key = url.toString(QUrl::FullyEncoded).toStdString();
        if (const auto cached = m_vodCache.find(key)) {
            std::optional<CloudSegmentRoutes::Found> routes;
            if (cached->routes)
                routes.emplace(cached->source, *cached->routes);
            m_routes.remember(mediaDirOf(*request), std::move(routes));
            Attempt hit;
            hit.success = MediaResponse::text(200, cached->body, playlistResponseHeaders());
            co_return hit;
        }
    }

    UpstreamRequest upstream;
    upstream.url = url;
    // The player's own credentials and the hop-by-hop fields stay here; the client decodes
    // compressed bodies itself.
    static const char *dropped[] = {
        "x-remote-urls",   "x-media-id", "host",       "authorization",
        "cookie",          "origin",     "connection", "keep-alive",
        "accept-encoding", "te",         "upgrade",    "proxy-authorization",
        "proxy-connection"};
    upstream.headers = request->headers;
    for (const char *name : dropped)
        removeHeader(upstream.headers, name);
    // The rewrite below needs the complete playlist text; a partial answer would lack segments and
    // possibly the end tag.
    if (isVod) {
        removeHeader(upstream.headers, "range");
        removeHeader(upstream.headers, "if-range");
    }
    setHeader(upstream.headers, "via", request->httpVersion + " " + productToken);
    // The header came from whoever connected: the token goes only with what the App named.
    if (const auto auth = m_context.authorizations.find(remote->name);
        auth != m_context.authorizations.end() && m_context.issued.mayCarryCredential(url))
        upstream.authorization.emplace(auth->second.value, auth->second.origin);
    // The budget limits only the wait for the response head. Once the head is there, a long body
    // may take its time as long as it does not fall silent for `receiveTimeout`.
    upstream.headBudget = budget;
    upstream.connectTimeout = connectTimeout;
    upstream.silenceTimeout = receiveTimeout;

    auto outcome = co_await m_context.client.fetch(std::move(upstream));
    Attempt attempt;
    if (!*alive)
        co_return attempt;
    // No HTTP answer arrived, so there is nothing to pass on. Whatever the cause, the attempt is
    // marked retriable, and the three branches differ only in the log text.
    if (auto *failure = std::get_if<UpstreamFailure>(&outcome)) {
        if (failure->connectTimedOut)
            m_log.info("Failed accessing remote " + remote->name + " at " + redacted(url) +
                       " (no connection within " +
                       std::to_string(duration_cast<milliseconds>(connectTimeout).count()) +
                       " ms)");
        else if (failure->budgetExceeded)
            m_log.info("Upstream " + remote->name + " exceeded the fast-pass budget (" +
                       std::to_string(budget.value_or(milliseconds{0}).count()) + " ms) for " +
                       redacted(url));
        else
            m_log.info("Failed accessing remote " + remote->name + " at " + redacted(url) + " (" +
                       failure->text + ")");
        attempt.retriable = true;
        co_return attempt;
    }
    auto head = std::get<UpstreamHead>(std::move(outcome));
    const int status = head.status;
    if (status >= 400) {
        m_log.info("Upstream " + remote->name + " returned " + std::to_string(status) + " for " +
                   redacted(url));
        // 404 and 410 can mean that the playlist has not been written yet, which the warm-up waits
        // for. Other error statuses are taken as settled.
        attempt.retriable = status == 404 || status == 410;
        // For VOD the upstream's error body is kept, or an empty text if it cannot be read. Other
        // requests get the short standard text.
        if (isVod) {
            const auto body = co_await UpstreamClient::readText(std::move(head.reply));
            attempt.transient =
                MediaResponse::text(status, body.value_or(""), playlistResponseHeaders());
        } else {
            attempt.transient = upstreamReturned(status);
        }
        co_return attempt;
    }
    if (!isVod) {
        attempt.success = passThrough(std::move(head));
        co_return attempt;
    }

    auto body = co_await UpstreamClient::readText(std::move(head.reply));
    if (!*alive)
        co_return attempt;
    // A truncated playlist must not be closed with an end tag, as the player would take it for the
    // whole recording.
    if (!body) {
        m_log.info("Failed accessing remote " + remote->name + " at " + redacted(url) +
                   " (body broke off)");
        attempt.retriable = true;
        co_return attempt;
    }
    std::optional<std::map<std::string, std::string>> routes;
    // Recorder playlists pass unchanged. For other sources, segment URLs are swapped for names the
    // player requests from this proxy, and the name-to-URL map becomes the directory's routes.
    // `routes` stays empty when nothing was swapped.
    if (remote->name != "recorder") {
        auto routed = routeCloudSegmentsThroughProxy(*body);
        if (!routed.segments.empty())
            routes = std::move(routed.segments);
        *body = std::move(routed.text);
    }
    // Runs before the response is returned, so the routes are in place when the player asks for
    // the first segment. It is called without routes too, so that the directory follows the latest
    // playlist.
    std::optional<CloudSegmentRoutes::Found> remembered;
    if (routes)
        remembered.emplace(remote->name, *routes);
    m_routes.remember(mediaDirOf(*request), std::move(remembered));
    // A playlist without the end tag is still growing. Adding the tag makes the player treat it as
    // finished, and the line break before it keeps the tag off the last segment's line. Only
    // playlists that arrived complete are cached; a snapshot would hide segments added in the
    // meantime.
    const bool hadEndList = body->find(hlsEndListTag) != std::string::npos;
    if (!hadEndList) {
        if (body->empty() || body->back() != '\n')
            *body += "\n";
        *body += std::string(hlsEndListTag) + "\n";
    } else {
        m_vodCache.store(url.toString(QUrl::FullyEncoded).toStdString(), *body, routes,
                         remote->name);
    }
    attempt.success = MediaResponse::text(200, *body, playlistResponseHeaders());
    co_return attempt;
}

// Fetches a cloud segment from the absolute URL recorded by `attemptSource`. Neither the player's
// query nor a source authorization is added, and only four player headers go along; the range
// fields among them let the player seek within a segment.
QCoro::Task<ProxyHandler::Attempt>
ProxyHandler::fetchRouted(std::shared_ptr<const MediaRequest> request, std::string url)
{
    const auto alive = m_alive;
    UpstreamRequest upstream;
    upstream.url = QUrl(QString::fromStdString(url));
    for (const char *name : {"range", "if-range", "user-agent", "accept"}) {
        if (const auto value = request->header(name))
            upstream.headers.emplace_back(name, *value);
    }
    upstream.headBudget = milliseconds{routedBudget};
    upstream.connectTimeout = connectTimeout;
    upstream.silenceTimeout = receiveTimeout;
    upstream.maxRedirects = 3;
    auto outcome = co_await m_context.client.fetch(std::move(upstream));
    Attempt attempt;
    if (!*alive)
        co_return attempt;
    const auto shown = redactSensitiveUrl(url);
    // Returns an empty attempt, which `handle` turns into a 503 with "retry-after", so the player
    // can ask again.
    if (auto *failure = std::get_if<UpstreamFailure>(&outcome)) {
        if (failure->budgetExceeded)
            m_log.info("Routed cloud segment exceeded 8 s for " + shown);
        else
            m_log.info("Failed fetching routed cloud segment " + shown + " (" + failure->text +
                       ")");
        co_return attempt;
    }
    auto head = std::get<UpstreamHead>(std::move(outcome));
    if (head.status >= 400) {
        m_log.info("Routed cloud segment returned " + std::to_string(head.status) + " for " +
                   shown);
        attempt.transient = upstreamReturned(head.status);
        co_return attempt;
    }
    attempt.success = passThrough(std::move(head));
    co_return attempt;
}

// Builds a playlist from what is already on disk. The last three path segments are read as media
// id, format type and name: "abc/hls/live.m3u8" looks up the offline playlist of "abc" in format
// "hls". Any other file name or a shorter path yields nothing, and `handle` moves on to the kept
// error.
std::optional<MediaResponse> ProxyHandler::readLocalPlaylist(const MediaRequest &request) const
{
    const auto &segments = request.pathSegments;
    if (segments.size() < 3)
        return std::nullopt;
    const auto &name = segments.back();
    if (name != "live.m3u8" && name != "stream.m3u8" && name != "vod.m3u8")
        return std::nullopt;
    const auto &mediaId = segments[segments.size() - 3];
    const auto &formatType = segments[segments.size() - 2];
    const auto file = m_context.paths.resolveFile(MediaCachePathResolver::offlinePlaylistName,
                                                  formatType, mediaId);
    // The lookup can fail or succeed without finding a file, hence the two tests. Both count as
    // having no local copy.
    if (!file || !*file)
        return std::nullopt;
    std::ifstream in(**file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The callback reports whether a segment has a local file. A failed lookup counts as not
    // downloaded, so the playlist does not offer that segment.
    const auto clamped = clampPlaylistToDownloadedPrefix(text, [&](const std::string &segment) {
        const auto found = m_context.paths.resolveFile(segment, formatType, mediaId);
        return found && found->has_value();
    });
    return MediaResponse::text(200, clamped, playlistResponseHeaders());
}

} // namespace zavro

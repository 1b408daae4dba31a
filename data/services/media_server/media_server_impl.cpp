/*
 * Runs the loopback HTTP server that plays video to the local player, and builds the URLs and
 * formats that point at it. Start, pause and resume pass through one queue, which binds, keeps or
 * drops the listener. A request goes to the v2 handler when its path belongs there, otherwise to
 * the local copy and, on a 404, to the proxy. Network state, source availability and
 * authorizations live here; the v2 handler asks for them through callbacks. Coroutines that touch
 * the object after a suspension hold a copy of m_alive, because the server can be destroyed while
 * they wait.
 */
#include "data/services/media_server/media_server_impl.h"

#include "core/format/url_path.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/loopback_http_server.h"
#include "data/services/media_server/playback_credential_registry.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/media_server/upstream_client.h"
#include "data/services/media_server/v2/v2_playback_content_impl.h"
#include "data/services/media_server/v2/v2_playback_handler.h"

#include "domain/features/online/online_state_repository.h"

#include "core/format/percent_encoding.h"
#include "core/path/safe_path.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroAbstractSocket>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace zavro {

namespace {

// Wraps finished headers in a task, because the v2 handler's callback has to return one while
// v2RequestHeaders computes its answer synchronously.
QCoro::Task<HttpHeaders> readyHeaders(HttpHeaders headers)
{
    co_return headers;
}

/// The URI without its last path segment; unchanged when it has none.
std::string withoutLastSegment(const std::string &uri)
{
    // With the path /a/b/c.m3u8 the last slash is at index 4, so the result ends in /a/b, without
    // a trailing slash. A path that ends in a slash has an empty last segment and comes back as it
    // was, query included.
    QUrl url(QString::fromStdString(uri));
    auto path = url.path(QUrl::FullyEncoded);
    const auto slash = path.lastIndexOf('/');
    if (slash < 0 || path.mid(slash + 1).isEmpty())
        return uri;
    // The path was read fully encoded, so it is set back in a mode that takes existing percent
    // escapes as escapes. Query and fragment belonged to the removed segment and go with it.
    url.setPath(path.left(slash), QUrl::TolerantMode);
    url.setQuery(QString{});
    url.setFragment(QString{});
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

// The port and the cache paths are initialised from m_options, not from the parameter, which has
// been moved from by then. This relies on m_options being declared before them. Nothing is bound
// here; that waits for start or resume.
MediaServerImpl::MediaServerImpl(MediaServerOptions options, PlaybackHandleRegistry &handles,
                                 PlaybackCredentialRegistry &credentials,
                                 CloudGrantRegistry &grants, OnlineStateRepository *onlineState)
    : m_options(std::move(options)), m_handles(handles), m_credentials(credentials),
      m_grants(grants), m_onlineState(onlineState), m_port(m_options.basePort),
      m_paths(m_options.cacheRoot)
{
    // The defaults are filled in before anything below copies them, so that the client, the v2
    // handler, its content and the proxy all run on the same timers and clock.
    if (!m_options.timers)
        m_options.timers = qtTimerSource();
    if (!m_options.steadyClock)
        m_options.steadyClock = [] { return std::chrono::steady_clock::now(); };
    m_client = std::make_shared<UpstreamClient>(m_options.timers);
    V2PlaybackHandlerOptions v2;
    v2.cacheRoot = m_options.cacheRoot;
    v2.client = std::make_shared<HttpV2UpstreamClient>(m_client);
    v2.timers = m_options.timers;
    v2.steadyClock = m_options.steadyClock;
    // The callbacks read the current state of this object at each call, so a change of network,
    // permission or credentials counts from the next question on.
    v2.callbacks.cloudAllowed = [this](const VideoTrack &track) { return isCloudAllowed(track); };
    v2.callbacks.sourceEnabled = [this](SourceKind kind) { return isSourceEnabled(kind); };
    v2.callbacks.requestHeaders = [this](PlaybackSourceDescriptor source,
                                         RegisteredPlaybackTrack track, QUrl uri) {
        // The headers are computed before the task is created, so the task owns its result and
        // needs none of the lambda's parameters later.
        return readyHeaders(v2RequestHeaders(source, track, uri));
    };
    v2.callbacks.diagnostics = [this](const V2PlaybackDiagnostic &event) {
        m_log.warning(event.event + " source=" + memberName(event.source) +
                      " track=" + event.trackId + (event.error ? " error=" + *event.error : ""));
    };
    m_v2Handler = std::make_unique<V2PlaybackHandler>(std::move(v2), m_handles, m_grants);
    // The content keeps working against the handler it is given, so the handler has to exist first
    // and the content is attached in a second step.
    m_v2Handler->setContent(std::make_unique<V2PlaybackContentImpl>(*m_v2Handler, m_options.timers,
                                                                    m_options.steadyClock));
    m_localHandler = std::make_unique<LocalSegmentAndVodHandler>(m_paths, m_availability);
    m_proxyHandler = std::make_unique<ProxyHandler>(ProxyHandler::Context{
        *m_client,
        m_authorizations,
        m_availability,
        m_paths,
        m_issued,
        [this](const std::string &mediaId, const Failure &failure) {
            // Proxy failures reach the listeners of failures() through this stream, tagged with
            // the media they belong to.
            m_failures.add(MediaPlaybackFailure{failure, mediaId});
        },
        m_options.timers,
        m_options.steadyClock,
    });
    if (m_onlineState) {
        // On the next turn of the loop: the online state may replay synchronously into a server
        // that is still being registered.
        QTimer::singleShot(0, [this, alive = std::weak_ptr<bool>(m_alive)] {
            if (!alive.lock())
                return;
            m_onlineSubscription = m_onlineState->watch().listen(
                [this](const OnlineState &state) { onOnlineStateChanged(state); });
        });
    }
}

MediaServerImpl::~MediaServerImpl()
{
    *m_alive = false;
    // Ends the delivery of online states before the members that the listener writes to are
    // destroyed.
    m_onlineSubscription.cancel();
    m_failures.close();
    if (m_listener)
        m_listener->closeForcibly();
}

QCoro::Task<Result<void>> MediaServerImpl::start()
{
    return runLifecycleStep(&MediaServerImpl::doStart);
}

QCoro::Task<Result<void>> MediaServerImpl::pause()
{
    return runLifecycleStep(&MediaServerImpl::doPause);
}

QCoro::Task<Result<void>> MediaServerImpl::resume()
{
    return runLifecycleStep(&MediaServerImpl::doResume);
}

// Runs one lifecycle step while holding a turn of the queue, so a pause asked for during a start
// begins after that start has finished. Whatever the step throws becomes a Failure, so callers
// have just the Result to look at.
QCoro::Task<Result<void>> MediaServerImpl::runLifecycleStep(Step step)
{
    // A copy of the shared flag, not of this: the destructor sets it to false, and the copy keeps
    // it readable once the object is gone.
    const auto alive = m_alive;
    // The turn is held by this local until the coroutine ends, which is what keeps the next step
    // waiting.
    auto pass = co_await m_lifecycle.enter();
    if (!*alive)
        co_return Failure::cancelled("The media server closed");
    Result<void> result = Failure::unknown("lifecycle step did not run");
    try {
        result = co_await (this->*step)();
    } catch (...) {
        result = failureFromException(std::current_exception());
    }
    // The step may have outlived the server, so the logger is used only while the flag still
    // holds.
    if (*alive && !result)
        m_log.warning("MediaServer lifecycle step failed", result.failure());
    co_return result;
}

QCoro::Task<Result<void>> MediaServerImpl::doStart()
{
    m_log.debug("MediaServer started.");
    co_return recreateServer();
}

// Unbinds the port unless a playback handle is held. With an active handle the pause still
// succeeds but changes nothing, so a player that is reading from the server keeps its connection
// and its URLs.
QCoro::Task<Result<void>> MediaServerImpl::doPause()
{
    m_log.debug("MediaServer paused.");
    if (m_handles.hasActiveHandles()) {
        m_log.debug("Keeping MediaServer bound for active playback handles.");
        co_return Result<void>{};
    }
    detachServer();
    co_return Result<void>{};
}

// Makes sure that the server really answers. An existing listener is probed and kept if it accepts
// a connection; otherwise it is dropped and bound anew. Without a listener, as after a pause, it
// binds directly.
QCoro::Task<Result<void>> MediaServerImpl::doResume()
{
    const auto alive = m_alive;
    m_log.debug("MediaServer resumed.");
    if (m_listener) {
        const auto accepted = co_await acceptsConnections();
        if (!*alive)
            co_return Failure::cancelled("The media server closed");
        // Keeping a working listener also keeps its port, and with it the URLs already handed out.
        // A probe without an answer counts as a refusal.
        if (accepted.value_or(false))
            co_return Result<void>{};
        m_log.warning("MediaServer listener on port " + std::to_string(m_port) +
                      " no longer accepts connections; rebinding");
        // Has to come before recreateServer, which returns at once while a listener is set and
        // would leave the dead one in place.
        detachServer();
    }
    co_return recreateServer();
}

// Tests the listener with a real TCP connection to the loopback port, waiting up to probeTimeout,
// 500 ms. The listener's own state is not enough, since the system can take the socket away from a
// suspended process.
QCoro::Task<std::optional<bool>> MediaServerImpl::acceptsConnections()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    const bool connected =
        co_await qCoro(socket).waitForConnected(static_cast<int>(probeTimeout.count()));
    if (!connected)
        m_log.info("MediaServer listener on port " + std::to_string(m_port) +
                   " refused a loopback probe: " + socket.errorString().toStdString());
    // Drops the connection at once; no request was sent on it.
    socket.abort();
    co_return connected;
}

// Binds the first free port, starting from m_port, which is the base port at first and later the
// port of the last binding. Trying the last one first lets earlier URLs go on working when it is
// still free. Does nothing while a listener exists.
Result<void> MediaServerImpl::recreateServer()
{
    if (m_listener)
        return {};
    m_log.info("Created with port " + std::to_string(m_port) + " and local cache directory " +
               m_options.cacheRoot.string());
    std::error_code error;
    // The overload with an error code reports a file system error instead of throwing, so a
    // directory that cannot be created does not keep the port from being bound.
    std::filesystem::create_directories(m_options.cacheRoot, error);
    const auto base = m_port;
    std::string lastError = "no port tried";
    for (int i = 0; i < m_options.portAttempts; ++i) {
        // Computed as int so that it can pass 65535 without wrapping round. From 65530 with 17
        // attempts, the loop tries the six ports up to 65535 and stops.
        const auto candidate = static_cast<int>(base) + i;
        if (candidate > 65535)
            break;
        // A fresh listener for each candidate; one that fails to bind is destroyed at the end of
        // its round, and m_listener is set only on success.
        auto listener = std::make_unique<LoopbackHttpServer>(
            [this](std::shared_ptr<const MediaRequest> request) {
                return handleRequest(std::move(request));
            });
        const auto bound = listener->listen(static_cast<quint16>(candidate));
        if (const auto *port = std::get_if<quint16>(&bound)) {
            m_listener = std::move(listener);
            // Takes the port reported by the listener, since every URL built from now on has to
            // carry the one really bound.
            m_port = *port;
            m_log.info("Created server at 127.0.0.1:" + std::to_string(m_port) +
                       (i > 0 ? " (fell back from " + std::to_string(base) + ")" : ""));
            return {};
        }
        const auto &failure = std::get<BindFailure>(bound);
        // A failure that is not a socket error would not be cured by another port, so the search
        // ends here instead of going through the rest.
        if (!failure.socketError)
            return Failure::unknown("Media server cannot listen: " + failure.text);
        m_log.warning("media-server port " + std::to_string(candidate) + " busy, trying next");
        lastError = failure.text;
    }
    return Failure::network("Media server found no free port: " + lastError);
}

void MediaServerImpl::detachServer()
{
    // Moved out first, so m_listener is already empty while the connections are being closed and
    // isBound answers false during that time.
    auto listener = std::move(m_listener);
    if (listener)
        listener->closeForcibly();
}

bool MediaServerImpl::isBound() const
{
    // A listener can exist and no longer listen, so both are checked.
    return m_listener && m_listener->isListening();
}

QCoro::Task<MediaResponse>
MediaServerImpl::handleRequest(std::shared_ptr<const MediaRequest> request)
{
    const auto alive = m_alive;
    // The v2 paths never reach the other handlers, so the v2 handler's own 404 bodies reach the
    // player and the gateway's preflight.
    if (V2PlaybackHandler::owns(*request))
        co_return co_await m_v2Handler->handle(request);
    // A 404 from the local handler means that it has no copy and the proxy should try. Any other
    // status is final, errors included.
    auto local = co_await m_localHandler->handle(request);
    // If the server was destroyed during the wait, the local answer is returned as it is, because
    // the proxy handler went with it.
    if (!*alive || local.status != 404)
        co_return local;
    co_return co_await m_proxyHandler->handle(request);
}

QCoro::Task<std::optional<V2DownloadSegmentResult>> MediaServerImpl::downloadRegisteredSegment(
    std::shared_ptr<HttpCancelToken> cancellation, std::function<void()> progress,
    V2DownloadSourceUri sourceUri, std::string reference, SourceKind kind, std::string trackId)
{
    auto download = m_v2Handler->downloadRegisteredSegment(
        std::move(cancellation), std::move(progress), std::move(sourceUri), std::move(reference),
        kind, std::move(trackId));
    co_return co_await std::move(download);
}

QCoro::Task<> MediaServerImpl::quiescePlayback()
{
    const auto alive = m_alive;
    // The v2 work has to stop first. Clearing the credentials earlier would leave fetches of the
    // old account running without them.
    co_await m_v2Handler->quiesce();
    if (!*alive)
        co_return;
    m_credentials.clear();
    m_grants.authTokenRotated();
    m_authorizations.clear();
    // An empty map means usable to isSourceEnabled, so after a switch each source counts as
    // available until the next online state arrives.
    m_availability.clear();
    co_return;
}

std::string MediaServerImpl::url() const
{
    // Uses the last port even while nothing is bound, so a URL built during a pause is valid again
    // only if resume gets the same port.
    return mediaServerBaseUrl(m_port);
}

void MediaServerImpl::setAuthHeader(MediaSource source, std::optional<UpstreamAuthorization> value)
{
    // The key is the source's name; v2RequestHeaders looks up the same map with the literals
    // "recorder" and "server", so the names have to agree.
    const std::string key = mediaSourceName(source);
    if (value)
        m_authorizations[key] = std::move(*value);
    else
        m_authorizations.erase(key);
}

void MediaServerImpl::setMobileDataPermission(std::function<bool()> allowed)
{
    // An empty function is replaced by one that allows everything, so isCloudAllowed can call it
    // without a check; calling an empty std::function throws.
    m_mobileDataAllowed = allowed ? std::move(allowed) : [] { return true; };
}

void MediaServerImpl::onOnlineStateChanged(const OnlineState &state)
{
    m_network = state.network;
    // These two keys are the ones isSourceEnabled reads.
    m_availability["recorder"] = state.recorderReachable;
    // On a network the cloud counts as usable; its reachability probe decides only offline.
    m_availability["server"] =
        state.network == ConnectivityStatus::Offline ? state.serverReachable : true;
}

bool MediaServerImpl::hasLocalSnapshot(const std::string &mediaId, const std::string &type) const
{
    return m_paths.hasSnapshot(type, mediaId) || m_v2Handler->hasLocalSnapshot(mediaId);
}

// Growing tracks may use the cloud on any network. For the others, the permission is asked only on
// mobile data, so a user's refusal has no effect on other networks.
bool MediaServerImpl::isCloudAllowed(const VideoTrack &track) const
{
    return track.lifecycle == TrackLifecycle::Growing ||
           m_network != ConnectivityStatus::MobileData || m_mobileDataAllowed();
}

bool MediaServerImpl::isSourceEnabled(SourceKind kind) const
{
    const auto usable = [this](const std::string &key) {
        // A source without an entry counts as usable: before the first online state nothing is
        // known, and playback should not be held back by that.
        const auto found = m_availability.find(key);
        return found == m_availability.end() || found->second;
    };
    switch (kind) {
    case SourceKind::Recorder: return usable("recorder");
    case SourceKind::Cloud: return usable("server");
    // These two have no reachability entry and are never switched off here.
    case SourceKind::GuestBox:
    case SourceKind::Local: return true;
    }
    return true;
}

// Chooses the headers for one upstream request. Credentials registered for the source and track
// come first; only when there are none does the source's general authorization apply. Either is
// sent only to a matching origin, otherwise the request goes out without headers.
HttpHeaders MediaServerImpl::v2RequestHeaders(const PlaybackSourceDescriptor &source,
                                              const RegisteredPlaybackTrack &track,
                                              const QUrl &uri) const
{
    // Credentials go only to the origin they belong to: a playlist may list segments elsewhere.
    const auto origin = originOf(uri);
    // Two empty origins would compare equal further down, so a URI without an origin is turned
    // away before any comparison.
    if (origin.empty())
        return {};
    const auto credentials = m_credentials.resolve(source, track);
    if (!credentials.empty()) {
        // The registered credentials belong to the origins of the manifest and, if there is one,
        // the live manifest. A segment on another host gets no headers, and the general
        // authorization is not tried in its place.
        std::set<std::string> own{originOf(QUrl(QString::fromStdString(source.manifestUri)))};
        if (source.liveManifestUri)
            own.insert(originOf(QUrl(QString::fromStdString(*source.liveManifestUri))));
        if (!own.count(origin))
            return {};
        return HttpHeaders(credentials.begin(), credentials.end());
    }
    // Sources other than the recorder and the cloud have no general authorization, so they get no
    // headers.
    const char *entry = source.kind == SourceKind::Recorder ? "recorder"
                        : source.kind == SourceKind::Cloud  ? "server"
                                                            : nullptr;
    if (!entry)
        return {};
    const auto found = m_authorizations.find(entry);
    if (found == m_authorizations.end() || found->second.origin != origin)
        return {};
    return {{"authorization", found->second.value}};
}

std::optional<std::chrono::microseconds>
MediaServerImpl::offlineViewDuration(const std::string &mediaId, const std::string &type) const
{
    return m_localHandler->offlineViewDuration(mediaId, type);
}

// Builds the path as media, type and name, each encoded on its own so that the separators are the
// slashes added here. Id m1, type hls and name vod.m3u8 give /m1/hls/vod.m3u8 on the current port.
std::string MediaServerImpl::segmentUrl(const std::string &mediaId, const std::string &type,
                                        const std::string &name) const
{
    return url() + "/" + percentEncoded(mediaId) + "/" + percentEncoded(type) + "/" +
           percentEncoded(name);
}

MediaFormat MediaServerImpl::localHlsMediaFormat(const std::string &mediaId,
                                                 const std::string &type) const
{
    MediaFormat format;
    format.type = type;
    format.url = segmentUrl(mediaId, type, "vod.m3u8");
    format.httpHeaders = std::map<std::string, std::string>{{"x-media-id", mediaId}};
    return format;
}

// Turns the remote playlists of a recording into local URLs, and puts the remote addresses into a
// header that travels with the player's requests. Gives none when there is no source at all or
// when an id is not a plain path segment.
std::optional<MediaFormat>
MediaServerImpl::proxyHlsMediaFormat(const ProxyHlsRequest &request) const
{
    if (!request.vodSource && !request.liveSource)
        return std::nullopt;
    // Ids from a peer become URL segments: only plain names.
    if (!SafePath::isSafeSegment(request.mediaId) || !SafePath::isSafeSegment(request.type))
        return std::nullopt;
    std::vector<std::pair<MediaSource, std::string>> remotes;
    // The primary source always comes first. When a request has both, its live source is preferred
    // to the finished one.
    remotes.emplace_back(request.primarySource,
                         request.liveSource ? *request.liveSource : *request.vodSource);
    for (const auto &[source, uri] : request.additionalRemotes) {
        // An extra remote of the primary source replaces the URI of the first entry instead of
        // adding a second one.
        if (source == request.primarySource)
            remotes.front().second = uri;
        else
            remotes.emplace_back(source, uri);
    }
    std::optional<std::string> liveName;
    if (request.liveSource)
        liveName = lastUrlPathSegment(*request.liveSource);
    std::optional<std::string> vodName = request.vodPlaylistName;
    if (!vodName && request.vodSource)
        vodName = lastUrlPathSegment(*request.vodSource);
    // An address that ends in a slash can yield an empty name. It is dropped, because a local URL
    // built from it would name no playlist.
    if (vodName && vodName->empty())
        vodName.reset();
    if (liveName && liveName->empty())
        liveName.reset();

    // The ordered variant keeps the order of insertion, so the primary source stays first in the
    // header text.
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    MediaFormat format;
    format.type = request.type;
    for (const auto &[source, uri] : remotes) {
        nlohmann::ordered_json playlists = nlohmann::ordered_json::object();
        // The primary source uses the request's own addresses. The others have one URI each, which
        // is entered under both names when both exist.
        if (source == request.primarySource) {
            if (vodName && request.vodSource)
                playlists[*vodName] = *request.vodSource;
            if (liveName && request.liveSource)
                playlists[*liveName] = *request.liveSource;
        } else {
            if (vodName)
                playlists[*vodName] = uri;
            if (liveName)
                playlists[*liveName] = uri;
        }
        header[mediaSourceName(source)] = {{"baseUrl", withoutLastSegment(uri)},
                                           {"playlists", playlists}};
        // Records each playlist and its folder as issued by this server; the proxy handler is
        // given the same record. The method is const, which is why m_issued is mutable.
        for (const auto &[name, value] : playlists.items())
            m_issued.addPlaylist(QUrl(QString::fromStdString(value.get<std::string>())));
        m_issued.addFolder(QUrl(QString::fromStdString(withoutLastSegment(uri))));
        format.remoteUrls.push_back(RemoteUrl{uri, source});
    }
    format.httpHeaders = std::map<std::string, std::string>{{"x-remote-urls", header.dump()},
                                                            {"x-media-id", request.mediaId}};
    if (liveName)
        format.liveUrl = segmentUrl(request.mediaId, request.type, *liveName);
    // Without a finished playlist the main URL is the live one, so a recording in progress has the
    // same address in both fields; with neither name it is empty.
    format.url = vodName ? segmentUrl(request.mediaId, request.type, *vodName)
                         : format.liveUrl.value_or(std::string{});
    return format;
}

Result<MediaFormat>
MediaServerImpl::registeredHlsMediaFormat(const std::string &url,
                                          const std::optional<std::string> &liveUrl) const
{
    // Accepts only plain http on the server's host, its present port and the registry path. A URL
    // issued before a rebinding to another port is therefore refused.
    const auto isRegistryUrl = [this](const std::string &text) {
        const QUrl parsed(QString::fromStdString(text));
        return parsed.scheme() == "http" && parsed.host() == mediaServerHost &&
               parsed.port() == m_port && parsed.path().startsWith("/playback/v1/");
    };
    if (!isRegistryUrl(url) || (liveUrl && !isRegistryUrl(*liveUrl)))
        return Failure::validation({}, "Registry media URLs must use this localhost server");
    MediaFormat format;
    format.type = "hlsHevcV1";
    format.url = url;
    format.liveUrl = liveUrl;
    return format;
}

} // namespace zavro

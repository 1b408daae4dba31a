/*
 * Connects playback commands to the handle registry and the loopback server. Tracks are registered
 * under a handle first; open then makes sure that the server is bound and builds a local URL for
 * one track, and preflight fetches that URL to learn whether it can be played yet. Registrations
 * and running preflights are kept per gateway, the latter by command generation so that newer
 * commands can cancel older ones. Coroutines check m_alive after a wait before they touch members.
 */
#include "data/services/media_server/media_server_playback_gateway_impl.h"

#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/v2/http_v2_upstream_client.h"
#include "data/services/media_server/v2/v2_upstream_sources.h"
#include "data/services/remote/http_client.h"

#include <QNetworkReply>
#include <QUrl>

#include <atomic>
#include <charconv>

namespace zavro {

namespace {

// Shared by all gateways of the process, so that no two get the same scope number; the first one
// gets 1.
std::atomic<std::int64_t> scopeCounter{0};

// Accepts the text only if the whole of it is a number in range. "1500" gives 1500, while "12ab"
// stops early at the letter and gives none, as do an empty text and an overflow.
std::optional<std::int64_t> integerOf(const std::string &text)
{
    std::int64_t value = 0;
    const auto *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

PlaybackHandleRef refOf(const PlaybackHandleRegistration &registration)
{
    return PlaybackHandleRef{registration.handleId,
                             {registration.trackIds.begin(), registration.trackIds.end()}};
}

// The answer for a probe that could not be completed. It is a result and not a Failure, so callers
// treat a broken transfer like a segment that is not there yet.
PlaybackPreflightResult waitingForSegment()
{
    return {PlaybackProbeOutcome::WaitingForSegment, std::nullopt,
            PlaybackWaitReason::SegmentUnavailable};
}

} // namespace

// The default client reads m_timers, not the parameter that has been moved from, so m_timers has
// to be declared before m_client in the class.
MediaServerPlaybackGatewayImpl::MediaServerPlaybackGatewayImpl(
    PlaybackHandleRegistry &registry, MediaServerImpl &server, std::shared_ptr<TimerSource> timers,
    std::shared_ptr<V2UpstreamClient> client)
    : m_registry(registry), m_server(server),
      m_timers(timers ? std::move(timers) : qtTimerSource()),
      m_client(client ? std::move(client) : std::make_shared<HttpV2UpstreamClient>(m_timers)),
      m_scope(++scopeCounter)
{}

MediaServerPlaybackGatewayImpl::~MediaServerPlaybackGatewayImpl()
{
    *m_alive = false;
    // The map is emptied before the first cancel, so a preflight that reacts to it cannot change
    // the container being walked.
    for (const auto &[generation, cancellation] : std::exchange(m_preflights, {}))
        cancellation->cancel();
}

// The new gateway shares registry, server, timers and client, but has its own scope number,
// registrations and preflights. Equal generation numbers in two scopes therefore stay apart in the
// URLs.
std::unique_ptr<MediaServerPlaybackGateway> MediaServerPlaybackGatewayImpl::commandScope() const
{
    return std::make_unique<MediaServerPlaybackGatewayImpl>(m_registry, m_server, m_timers,
                                                            m_client);
}

QCoro::Task<Result<PlaybackHandleRef>>
MediaServerPlaybackGatewayImpl::registerTracks(std::vector<VideoTrack> tracks)
{
    // Handles belong to an account epoch, so nothing can be registered before an account is
    // active.
    const auto account = m_registry.activeAccount();
    if (!account)
        co_return Failure::unsupportedOperation("Playback account epoch is not initialized");
    const auto registration =
        m_registry.registerTracks(account->accountEpoch, account->ownerUserId, std::move(tracks));
    // The full registration is kept because the returned reference has only the ids, while
    // upsertTracks and isPrimaryRegistrationActive need the rest, such as the primary lease.
    m_registrations[registration.handleId] = registration;
    co_return refOf(registration);
}

QCoro::Task<Result<PlaybackHandleRef>>
MediaServerPlaybackGatewayImpl::upsertTracks(PlaybackHandleRef registration,
                                             std::vector<VideoTrack> tracks)
{
    // Only handles registered through this same gateway and not yet closed are found here; one
    // from another scope is refused.
    const auto found = m_registrations.find(registration.handleId);
    if (found == m_registrations.end())
        co_return Failure::unsupportedOperation("Playback handle is not active");
    std::optional<Failure> failure;
    try {
        // If the registry throws, the assignment is not reached and the stored registration stays
        // the previous one.
        found->second = m_registry.upsertTracks(found->second, std::move(tracks));
    } catch (...) {
        failure = failureFromException(std::current_exception());
    }
    if (failure)
        co_return *failure;
    co_return refOf(found->second);
}

bool MediaServerPlaybackGatewayImpl::isPrimaryRegistrationActive(
    const PlaybackHandleRef &registration) const
{
    // Knowing the handle is not enough: the registry can have ended its lease in the meantime, so
    // it is asked as well.
    const auto found = m_registrations.find(registration.handleId);
    return found != m_registrations.end() && m_registry.isLeaseActive(found->second.primaryLease);
}

// Takes a further lease on an existing handle for a mirrored presentation, separate from the
// primary one; it is handed back through release. An exception from the registry becomes a
// Failure.
Result<PlaybackLeasePtr> MediaServerPlaybackGatewayImpl::acquireMirror(const std::string &handleId)
{
    try {
        return m_registry.acquire(handleId, PlaybackHandleConsumer::PresentationMirror);
    } catch (...) {
        return failureFromException(std::current_exception());
    }
}

void MediaServerPlaybackGatewayImpl::release(const PlaybackLeasePtr &lease)
{
    m_registry.release(lease);
}

QCoro::Task<Result<LocalPlaybackEndpoint>>
MediaServerPlaybackGatewayImpl::open(std::int64_t generation, std::string handleId,
                                     PlaybackManifestPurpose purpose, VideoTrack track,
                                     std::chrono::microseconds targetMediaPosition,
                                     ArchiveIslandSelection selection)
{
    const auto alive = m_alive;
    // Has to come before the URL is built. The server may have been unbound by a pause, and
    // binding again can end on another port, for example 8250 when 8249 is taken.
    auto resuming = m_server.resume();
    const auto resumed = co_await std::move(resuming);
    if (!resumed.ok())
        co_return resumed.failure();
    // Resolved just above, so neither registry call below can refuse the track.
    if (!*alive || !m_registry.resolve(handleId, track.trackId))
        co_return Failure::unsupportedOperation("Playback handle is not active");
    m_registry.updateTrack(handleId, track);
    auto uri =
        m_registry.uriFor(mediaServerBaseUrl(m_server.port()), handleId, purpose, track.trackId);
    // Scope and generation mark which command the requests belong to. Scope 2 and generation 7
    // give command_scope=2 and command_generation=7.
    uri += "?command_scope=" + std::to_string(m_scope) +
           "&command_generation=" + std::to_string(generation);
    // Only archive URLs say where to begin: either at the latest island, in which case the target
    // position is ignored, or at a position in microseconds. A target of 90 seconds becomes
    // position_us=90000000.
    if (purpose == PlaybackManifestPurpose::Archive) {
        uri += selection == ArchiveIslandSelection::LatestAvailable
                   ? std::string("&island=latest")
                   : "&position_us=" + std::to_string(targetMediaPosition.count());
    }
    LocalPlaybackEndpoint endpoint;
    endpoint.handleId = handleId;
    endpoint.trackId = track.trackId;
    endpoint.purpose = purpose;
    endpoint.uri = uri;
    co_return endpoint;
}

// Probes an endpoint within a time budget that depends on its purpose. Each generation has at most
// one current preflight: starting another cancels the earlier one, and supersede cancels those of
// older generations.
QCoro::Task<Result<PlaybackPreflightResult>>
MediaServerPlaybackGatewayImpl::preflight(std::int64_t generation, LocalPlaybackEndpoint endpoint)
{
    // The URL has to lead back to a registered track on this server, so the probe cannot be
    // pointed at any other address.
    if (!identityForUrl(endpoint.uri))
        co_return Failure::unsupportedOperation("Preflight accepts active localhost handles only");
    const std::chrono::milliseconds budget = endpoint.purpose == PlaybackManifestPurpose::Archive
                                                 ? archivePreflightBudget
                                                 : std::chrono::milliseconds(livePreflightBudget);
    const auto alive = m_alive;
    const auto cancellation = std::make_shared<HttpCancelToken>();
    // Indexing creates an empty entry when there was none, so the earlier token can be null. The
    // new token is in place before the old one is cancelled.
    if (const auto earlier = std::exchange(m_preflights[generation], cancellation))
        earlier->cancel();
    auto running =
        runPreflight(generation, QUrl(QString::fromStdString(endpoint.uri)), budget, cancellation);
    const auto result = co_await std::move(running);
    if (*alive) {
        const auto found = m_preflights.find(generation);
        // A later preflight of the same generation may have put its own token here, and that one
        // must stay cancellable, so only the own entry is removed.
        if (found != m_preflights.end() && found->second == cancellation)
            m_preflights.erase(found);
    }
    // Closed whatever the outcome: a preflight never keeps a transfer running.
    cancellation->cancel();
    co_return result;
}

// Fetches the URL, reads the body to its end and turns status and headers into a result. A
// transport error, a timeout or a cancel gives waitingForSegment.
QCoro::Task<PlaybackPreflightResult>
MediaServerPlaybackGatewayImpl::runPreflight(std::int64_t, QUrl uri,
                                             std::chrono::milliseconds budget,
                                             std::shared_ptr<HttpCancelToken> cancel)
{
    const auto alive = m_alive;
    // The third limit is twice the other two: a budget of 2 seconds gives 2, 2 and 4.
    const V2FetchBudgets budgets{budget, budget, budget * 2};
    auto requesting = m_client->get(budgets, cancel, HttpHeaders{}, uri);
    auto answer = co_await std::move(requesting);
    if (!*alive || !answer.ok())
        co_return waitingForSegment();
    // Headers and status are copied out now, because the answer is moved into the active response
    // below. Names are put in lower case to match the lower-case names looked up later.
    HttpHeaders headers;
    if (answer->body) {
        for (const auto &[name, value] : answer->body->rawHeaderPairs())
            headers.emplace_back(name.toLower().toStdString(), value.toStdString());
    }
    const int status = answer->statusCode;
    auto active = std::make_shared<V2ActiveResponse>(std::move(answer).value(), cancel,
                                                     std::chrono::steady_clock::now(), [] {});
    V2BodyReader reader(active, budgets, m_timers, [] { return std::chrono::steady_clock::now(); });
    // The chunks are thrown away; what counts is that the body arrives completely. A response that
    // starts with status 200 but breaks off is not reported as ready. An empty chunk value marks
    // the end.
    while (true) {
        auto reading = reader.next();
        const auto chunk = co_await std::move(reading);
        if (!*alive || !chunk.ok()) {
            active->close();
            co_return waitingForSegment();
        }
        if (!*chunk)
            break;
    }
    active->close();
    // Ready does not depend on the origin headers; if they are absent or malformed, the result
    // simply has no view origin.
    if (status >= 200 && status <= 299)
        co_return PlaybackPreflightResult{PlaybackProbeOutcome::Ready, viewOriginOf(headers),
                                          std::nullopt};
    // The server names its reason in this header. Only the policy block is told apart; any other
    // value, or no header, counts as a segment that is not available.
    const auto failure = headerValue(headers, "x-zavro-playback-failure");
    co_return PlaybackPreflightResult{PlaybackProbeOutcome::WaitingForSegment, std::nullopt,
                                      failure == "cloud-policy-block"
                                          ? PlaybackWaitReason::PolicyBlocked
                                          : PlaybackWaitReason::SegmentUnavailable};
}

// Cancels the preflights of all generations below the given one. With 3, 5 and 7 running,
// supersede(5) cancels only 3.
void MediaServerPlaybackGatewayImpl::supersede(std::int64_t generation)
{
    std::vector<std::shared_ptr<HttpCancelToken>> older;
    // The loop stops at the first generation that is not older, which is correct only while the
    // map is sorted by generation.
    for (auto it = m_preflights.begin(); it != m_preflights.end() && it->first < generation;) {
        older.push_back(it->second);
        it = m_preflights.erase(it);
    }
    // Cancelled after the walk, since a cancel may let a preflight go on, and that one looks into
    // the same map.
    for (const auto &cancellation : older)
        cancellation->cancel();
}

QCoro::Task<Result<void>> MediaServerPlaybackGatewayImpl::updateTrack(std::string handleId,
                                                                      VideoTrack track)
{
    std::optional<Failure> failure;
    try {
        m_registry.updateTrack(handleId, track);
    } catch (...) {
        failure = failureFromException(std::current_exception());
    }
    if (failure)
        co_return *failure;
    co_return Result<void>{};
}

// Forgets the registration and gives up the primary lease. After this, upsertTracks refuses the
// handle on this gateway.
QCoro::Task<> MediaServerPlaybackGatewayImpl::close(std::string handleId)
{
    m_registrations.erase(handleId);
    m_registry.releasePrimary(handleId);
    co_return;
}

// Finds the registered track behind a local playback URL. Scheme, host and current port have to be
// the server's own and the path has to have the registry's form; anything else gives none.
std::optional<RegisteredPlaybackTrack>
MediaServerPlaybackGatewayImpl::registeredTrackForUrl(const std::optional<std::string> &url) const
{
    if (!url)
        return std::nullopt;
    const QUrl uri(QString::fromStdString(*url), QUrl::StrictMode);
    if (!uri.isValid() || uri.scheme() != QStringLiteral("http") ||
        uri.host() != QLatin1String(mediaServerHost) || uri.port() != int(m_server.port()))
        return std::nullopt;
    // Read in encoded form and decoded only after the split, so an escaped slash inside an id, as
    // in a%2Fb, stays within its segment instead of making two.
    const auto path = uri.path(QUrl::FullyEncoded).toStdString();
    if (!path.starts_with('/'))
        return std::nullopt;
    std::vector<std::string> segments;
    std::string_view rest = std::string_view(path).substr(1);
    while (true) {
        const auto slash = rest.find('/');
        const auto raw = rest.substr(0, slash);
        segments.push_back(
            QByteArray::fromPercentEncoding(QByteArray(raw.data(), qsizetype(raw.size())))
                .toStdString());
        // The last segment has no slash after it. Empty segments are kept, so a trailing slash
        // adds one and makes the count below fail.
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    // The path is playback, v1, handle, track and two more segments, six in all; the last two are
    // not checked here.
    if (segments.size() != 6 || segments[0] != "playback" || segments[1] != "v1")
        return std::nullopt;
    return m_registry.resolve(segments[2], segments[3]);
}

std::optional<PlaybackEndpointIdentity>
MediaServerPlaybackGatewayImpl::identityForUrl(const std::optional<std::string> &url) const
{
    const auto track = registeredTrackForUrl(url);
    if (!track)
        return std::nullopt;
    return PlaybackEndpointIdentity{track->handleId, 0};
}

// Reads where the served view begins and how long it is from the response headers. All three have
// to be present and valid, as a partial origin would be of no use.
std::optional<PlaylistViewOrigin>
MediaServerPlaybackGatewayImpl::viewOriginOf(const HttpHeaders &headers)
{
    const auto key = headerValue(headers, "x-zavro-playback-origin-key");
    const auto offsetText = headerValue(headers, "x-zavro-playback-origin-offset-us");
    const auto durationText = headerValue(headers, "x-zavro-playback-view-duration-us");
    if (!key || !offsetText || !durationText)
        return std::nullopt;
    const auto parsed = SegmentKey::parse(*key);
    const auto offset = integerOf(*offsetText);
    const auto duration = integerOf(*durationText);
    // An offset of 0 is allowed, as the view can begin right at its key segment, but a duration
    // has to be positive: 6000000 is a view of six seconds, 0 is refused.
    if (!parsed.ok() || !offset || !duration || *offset < 0 || *duration <= 0)
        return std::nullopt;
    return PlaylistViewOrigin{*parsed, std::chrono::microseconds{*offset},
                              std::chrono::microseconds{*duration}};
}

} // namespace zavro

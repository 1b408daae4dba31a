/*
 * Answers the player's manifest and segment requests and the downloader's segment requests for one
 * playback handler. A manifest comes from the upstream sources or, failing that, from what is held
 * locally, and its segment lines are rewritten to lead back to the local segment route. Player and
 * download requests use a valid cached file or fetch through the handler's shared pool under the
 * same fetch key. m_manifests knows where segments are served, and m_cache keeps the files.
 * Coroutines that use members after a suspension keep m_alive and test it first, as the object can
 * be destroyed meanwhile.
 */
#include "data/services/media_server/v2/v2_playback_content_impl.h"

#include "core/format/hls_tags.h"
#include "data/services/media_server/v2/offline_playlist_island_resolver.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"
#include "data/services/media_server/v2/v2_content_keys.h"
#include "data/services/remote/http_client.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <exception>
#include <vector>

namespace zavro {

namespace {

namespace fs = std::filesystem;
using Settled = SharedOutcome<bool>;
using v2content::fetchKeyOf;
using v2content::plain;

constexpr std::string_view playlistType = "application/vnd.apple.mpegurl";

bool isAvailableIn(std::shared_ptr<const std::set<SegmentKey>> keys, const SegmentKey &key)
{
    return keys->count(key) > 0;
}

// Takes the set and the key by value, so the coroutine's frame owns both and depends neither on
// the calling lambda nor on the resolver's key.
QCoro::Task<bool> availableTask(std::shared_ptr<const std::set<SegmentKey>> keys, SegmentKey key)
{
    co_return isAvailableIn(keys, key);
}

} // namespace

// Null timers or an empty clock fall back to Qt timers and the steady clock. m_cache is built from
// m_clock, so the class has to declare m_clock first: members are initialised in declaration
// order.
V2PlaybackContentImpl::V2PlaybackContentImpl(V2PlaybackHandler &handler,
                                             std::shared_ptr<TimerSource> timers, Clock clock)
    : m_handler(handler), m_timers(timers ? std::move(timers) : qtTimerSource()),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      m_cache(handler, m_clock), m_manifests(handler)
{}

V2PlaybackContentImpl::~V2PlaybackContentImpl()
{
    *m_alive = false;
}

// Works in stages, each used only if the one before gave nothing: a playlist fetched from a
// source, then the locally held part of the canonical manifest, then a 503 that asks the player to
// come back.
QCoro::Task<MediaResponse> V2PlaybackContentImpl::manifest(V2ManifestRequest request)
{
    const auto alive = m_alive;
    const auto track = request.track;
    const auto purpose = request.purpose;
    const bool archive = purpose == PlaybackManifestPurpose::Archive;
    const auto sources = m_handler.upstream().orderedSources(track);
    if (sources.empty())
        m_manifests.reportIneligibleSources(track, purpose);

    std::optional<HlsManifest> fetched;
    // The loads are forced, so a request is never answered from a playlist indexed earlier. The
    // first source that delivers ends the loop and the later ones aren't asked.
    for (const auto &source : sources) {
        auto load = m_manifests.loadSourceManifest(purpose, true, track, source);
        fetched = co_await std::move(load);
        if (!*alive)
            co_return V2PlaybackHandler::supersededResponse();
        if (fetched)
            break;
    }

    const HttpHeaders playlistHeaders{{"content-type", std::string(playlistType)},
                                      {"cache-control", "no-cache"}};
    if (fetched) {
        m_manifests.clearIneligibleReports(track, purpose);
        std::optional<HlsManifest> canonical;
        // The load has already merged the source's playlist into the canonical manifest, so an
        // archive reads that one, which can also hold segments listed by other sources or by
        // earlier playlists. Other purposes keep the source's own list.
        if (archive) {
            auto loadCanonical = m_manifests.canonicalManifest(track);
            canonical = co_await std::move(loadCanonical);
            if (!*alive)
                co_return V2PlaybackHandler::supersededResponse();
        }
        // An archive without a canonical manifest falls back to the fetched playlist.
        const auto &served = archive && canonical ? *canonical : *fetched;
        co_return MediaResponse::text(
            200, localPlaylist(served, archive, request.token, request.consumer), playlistHeaders);
    }

    // Imported before the canonical manifest is read, so the legacy playlist's segments are in the
    // index and can be in the manifest when the islands are worked out.
    auto legacy = m_manifests.loadLegacyManifest(track, purpose);
    co_await std::move(legacy);
    if (!*alive)
        co_return V2PlaybackHandler::supersededResponse();
    auto loadCanonical = m_manifests.canonicalManifest(track);
    const auto canonical = co_await std::move(loadCanonical);
    if (!*alive)
        co_return V2PlaybackHandler::supersededResponse();
    // Tested after the waits above, during which the track may have stopped being current.
    if (canonical && m_handler.isCurrent(track)) {
        // One snapshot serves the whole resolution, so a segment stored or removed meanwhile can't
        // change the answer halfway. The shared pointer keeps the set for as long as a check may
        // need it.
        const auto keys = std::make_shared<const std::set<SegmentKey>>(locallyAvailableKeys(track));
        OfflinePlaylistIslandResolver::IsAvailable isAvailable = [keys](const SegmentKey &key) {
            return availableTask(keys, key);
        };
        auto resolving = OfflinePlaylistIslandResolver::resolve(*canonical, isAvailable);
        const auto islands = co_await std::move(resolving);
        if (!*alive)
            co_return V2PlaybackHandler::supersededResponse();
        // LatestAvailable takes the last island returned: if the resolver gives segments 1 to 4
        // and then 7 to 9, it serves 7 to 9. Other selections go by the target position. If no
        // island fits, the optional stays empty and the request ends in the 503.
        std::optional<OfflinePlaylistIsland> island;
        if (request.selection == ArchiveIslandSelection::LatestAvailable) {
            if (!islands.empty())
                island = islands.back();
        } else {
            island = OfflinePlaylistIslandResolver::select(islands, request.targetPosition);
        }
        if (island) {
            // Sent only with an island. Its playlist is a cut-out of the track, and these headers
            // carry the origin that the resolver worked out for it.
            auto headers = playlistHeaders;
            headers.emplace_back("x-zavro-playback-origin-key", island->origin.originKey.encoded());
            headers.emplace_back("x-zavro-playback-origin-offset-us",
                                 std::to_string(island->origin.mediaOffset.count()));
            headers.emplace_back("x-zavro-playback-view-duration-us",
                                 std::to_string(island->origin.viewDuration.count()));
            co_return MediaResponse::text(
                200, localPlaylist(island->manifest, archive, request.token, request.consumer),
                std::move(headers));
        }
    }
    co_return unavailableManifest(track);
}

// The retry hint is one second, since a source may answer later. The failure header tells a cloud
// policy block from a plain wait.
MediaResponse V2PlaybackContentImpl::unavailableManifest(const RegisteredPlaybackTrack &track) const
{
    const bool blocked = m_handler.upstream().isCloudPolicyBlocked(track);
    return plain(503, "manifest unavailable",
                 {{"retry-after", "1"},
                  {"x-zavro-playback-failure", blocked ? "cloud-policy-block" : "manifest-wait"}});
}

// Writes each segment's tags ahead of its address, because HLS applies them to the address that
// follows. The source's own segment addresses are left out and replaced by local ones.
std::string V2PlaybackContentImpl::localPlaylist(const HlsManifest &manifest, bool endList,
                                                 const std::optional<PlaybackCommandToken> &token,
                                                 SegmentFetchConsumer consumer)
{
    std::string text;
    for (const auto &line : manifest.headerLines)
        text += line + "\n";
    for (const auto &segment : manifest.segments) {
        for (const auto &tag : segment.tags)
            text += tag + "\n";
        text += localSegmentReference(segment.key, consumer, token) + "\n";
    }
    // Without the end tag a player takes the playlist for a live one and keeps reloading it. An
    // archive request gets the tag even while the track is still growing; a finalized track gets
    // it for any purpose.
    if (endList || manifest.lifecycle == TrackLifecycle::Finalized)
        text += std::string(hlsEndListTag) + "\n";
    return text;
}

// The address is relative, so it resolves against the one the playlist was served from. For a
// mirror request with scope 3 and generation 7 it ends in
// ?consumer=presentationMirror&command_scope=3&command_generation=7, which carries consumer and
// command over to the segment request.
std::string
V2PlaybackContentImpl::localSegmentReference(const SegmentKey &key, SegmentFetchConsumer consumer,
                                             const std::optional<PlaybackCommandToken> &token)
{
    // The player's demuxer refuses segment URLs without a media ending (libavformat's
    // "allowed_segment_extensions", on by default since 5.1.5): the route takes the key with or
    // without it.
    std::string uri = "../segments/" + encodeTrackId(key.encoded()) +
                      std::string(V2PlaybackHandler::segmentEnding);
    std::vector<std::string> query;
    if (consumer == SegmentFetchConsumer::PresentationMirror)
        query.push_back("consumer=presentationMirror");
    if (token) {
        query.push_back("command_scope=" + std::to_string(token->scope));
        query.push_back("command_generation=" + std::to_string(token->generation));
    }
    for (std::size_t i = 0; i < query.size(); ++i)
        uri += (i == 0 ? "?" : "&") + query[i];
    return uri;
}

bool V2PlaybackContentImpl::hasLocalSnapshot(const std::string &trackId) const
{
    return m_cache.hasLocalSnapshot(trackId);
}

std::set<SegmentKey>
V2PlaybackContentImpl::locallyAvailableKeys(const RegisteredPlaybackTrack &track)
{
    auto keys = m_cache.storedKeys(track);
    // merge moves over only the keys that the set lacks, so a segment held in both places counts
    // once.
    keys.merge(m_manifests.legacyAvailableKeys(track));
    return keys;
}

// To wait for running canonical writes, quiesce has to be called before this, as forget empties
// the map that quiesce copies from.
void V2PlaybackContentImpl::forgetAccount()
{
    m_manifests.forget();
    m_cache.forget();
}

QCoro::Task<> V2PlaybackContentImpl::quiesce()
{
    return m_manifests.quiesce();
}

std::string V2PlaybackContentImpl::segmentIdentity(const std::string &reference)
{
    return V2ManifestIndex::segmentIdentity(reference);
}

QUrl V2PlaybackContentImpl::liveManifestUri(const QUrl &uri)
{
    return V2ManifestIndex::liveManifestUri(uri);
}

std::optional<V2IndexedSegment>
V2PlaybackContentImpl::indexedSegment(const RegisteredPlaybackTrack &track,
                                      const SegmentKey &key) const
{
    return m_manifests.indexedSegment(track, key);
}

QCoro::Task<V2SegmentFetchResult>
V2PlaybackContentImpl::fetchSegment(std::shared_ptr<HttpCancelToken> cancellation,
                                    std::chrono::steady_clock::time_point deadline, SegmentKey key,
                                    RegisteredPlaybackTrack track, PlaybackSourceDescriptor source,
                                    QUrl uri, fs::path file)
{
    return m_cache.fetchSegment(std::move(cancellation), deadline, std::move(key), std::move(track),
                                std::move(source), std::move(uri), std::move(file));
}

// Serves a valid cached file without asking a source, even if no playlist has listed the segment
// yet. Otherwise it takes a lease on a pooled fetch, waits for its result and then serves the same
// cache file.
QCoro::Task<MediaResponse> V2PlaybackContentImpl::segment(V2SegmentRequest request)
{
    const auto alive = m_alive;
    const auto track = request.track;
    const auto key = request.key;
    const auto commandCancellation = request.commandCancellation;
    const auto file = m_cache.segmentFile(track, key);
    if (!file.ok())
        co_return plain(404, "unknown segment", {});
    const auto fetchKey = fetchKeyOf(track, key);
    const bool valid = m_cache.isValidCacheFile(*file, key, fetchKey);
    if (commandCancellation && commandCancellation->isCancelled())
        co_return V2PlaybackHandler::supersededResponse();
    if (valid)
        co_return m_cache.fileResponse(*file, track, commandCancellation);
    // Without an index entry there is no source reference to fetch from, so the request ends here
    // and doesn't run into the deadline.
    if (!m_manifests.indexedSegment(track, key))
        co_return plain(404, "unknown segment", {});

    auto *handler = &m_handler;
    SharedSegmentFetchPool<bool>::Authorize authorize = [handler, track]() -> QCoro::Task<bool> {
        // The inner lambda captures nothing and gets its value as a parameter. A coroutine
        // lambda's captures live in the lambda object, which is a temporary here, while parameters
        // are copied into the coroutine's frame.
        return [](bool current) -> QCoro::Task<bool> {
            co_return current;
        }(handler->isAccountCurrent(track));
    };
    const auto filePath = *file;
    // The pool decides when this is called, so the flag is tested before `this` is used, and a
    // destroyed content answers with a cancellation.
    SharedSegmentFetchPool<bool>::Fetch fetch =
        [this, alive, track, key, filePath,
         fetchKey](std::shared_ptr<HttpCancelToken> cancellation) -> QCoro::Task<Result<bool>> {
        if (!*alive)
            return [](Failure failure) -> QCoro::Task<Result<bool>> {
                co_return failure;
            }(v2RequestCancelled());
        return fetchUntilDeadline(track, key, filePath, fetchKey, std::move(cancellation));
    };
    // downloadRegisteredSegment builds its key with fetchKeyOf too, so the pool can tell that a
    // player and a download want the same segment.
    auto acquiring = m_handler.fetchPool().acquire(authorize, fetchKey, fetch);
    const auto lease = co_await std::move(acquiring);
    if (!*alive)
        co_return V2PlaybackHandler::supersededResponse();
    if (!lease)
        co_return plain(404, "revoked playback", {});
    // The token may outlive this request. With a weak pointer the callback doesn't hold the lease,
    // and a late cancel does nothing.
    std::weak_ptr<SegmentFetchLease<bool>> weakLease = lease;
    if (commandCancellation) {
        commandCancellation->onCancel([weakLease] {
            if (const auto held = weakLease.lock())
                held->cancel();
        });
    }
    auto waiting = lease->result();
    const auto result = co_await std::move(waiting);
    lease->release();
    if (!*alive)
        co_return V2PlaybackHandler::supersededResponse();
    // The handle may have been revoked during the fetch, so the right to the file is tested again;
    // a fetched file alone isn't enough to answer with it.
    const bool resolves = m_handler.registry().resolve(track.handleId, track.track.trackId) &&
                          m_handler.isCurrent(track);
    if (result.ok() && *result && resolves)
        co_return m_cache.fileResponse(*file, track, commandCancellation);
    // A real failure goes up as an exception. A cancelled fetch, a fetch that gave false and a
    // handle that no longer resolves all get the wait response.
    if (!result.ok() && !isV2RequestCancelled(result.failure()))
        throw FailureException(result.failure());
    co_return m_cache.segmentWait(track);
}

// Tries the legacy file, which needs no request, and then goes round the sources until one
// delivers, the deadline passes, the segment isn't wanted any more or the content is destroyed.
// Only a delivered file gives true; exceptions are passed on after the fetch has been closed.
QCoro::Task<Result<bool>>
V2PlaybackContentImpl::fetchUntilDeadline(RegisteredPlaybackTrack track, SegmentKey key,
                                          fs::path file, std::string fetchKey,
                                          std::shared_ptr<HttpCancelToken> cancellation)
{
    const auto alive = m_alive;
    // Paired with the endFetch in `done`, which has to run on every way out. For that reason the
    // code between them leaves its loops with break and not with co_return.
    m_cache.beginFetch(fetchKey);
    const auto done = [this, alive, fetchKey] {
        if (*alive)
            m_cache.endFetch(fetchKey);
    };
    bool fetched = false;
    std::exception_ptr error;
    try {
        const auto indexed = m_manifests.indexedSegment(track, key);
        if (indexed) {
            auto adopting = m_cache.adoptLegacySegment(
                cancellation, m_manifests.legacySegmentFile(track.track.trackId, *indexed), key,
                track, file);
            fetched = co_await std::move(adopting);
        }
        // Taken after the adoption, so time spent on a legacy file isn't charged to the sources.
        const auto deadline = m_clock() + segmentDeadline;
        // Allows one renewal per fetch. If the grant is refused again, that counts as an ordinary
        // miss and the rounds go on until the deadline.
        bool grantRefreshed = false;
        while (!fetched && *alive && m_clock() < deadline) {
            if (!m_cache.stillWanted(track, cancellation))
                break;
            // Asked for anew in each round, so a source that has become ready or has dropped out
            // since is taken into account.
            const auto sources = m_handler.upstream().orderedSources(track);
            for (const auto &source : sources) {
                // For a finalized track the cloud is used only if it is allowed for that track;
                // for any other lifecycle this test doesn't hold the cloud back.
                if (source.kind == SourceKind::Cloud &&
                    track.track.lifecycle == TrackLifecycle::Finalized &&
                    !m_handler.upstream().isCloudAllowed(track.track))
                    continue;
                // May load the source's playlists if it hasn't listed the segment yet. None means
                // that this source can't help in this round.
                auto referencing = m_manifests.referenceFor(track, key, source);
                const auto reference = co_await std::move(referencing);
                // Leaves only the loop over the sources; the test behind that loop then ends the
                // outer one.
                if (!*alive)
                    break;
                if (reference) {
                    auto attempt = m_cache.fetchSegment(cancellation, deadline, key, track, source,
                                                        reference->resolved(), file);
                    const auto outcome = co_await std::move(attempt);
                    if (!*alive)
                        break;
                    if (outcome == V2SegmentFetchResult::Success) {
                        fetched = true;
                        break;
                    }
                    if (outcome == V2SegmentFetchResult::GrantExpired && !grantRefreshed) {
                        grantRefreshed = true;
                        // Read again, since playlists loaded during this fetch may have added
                        // purposes. The cloud source isn't retried at once: the loop moves on to
                        // the next source, and the new reference is used in the following round.
                        const auto current = m_manifests.indexedSegment(track, key);
                        auto refreshing = m_manifests.refreshCloudSource(
                            current ? current->purposes : std::set<PlaybackManifestPurpose>{},
                            track, source);
                        co_await std::move(refreshing);
                        if (!*alive)
                            break;
                    }
                }
                if (m_clock() >= deadline)
                    break;
            }
            // Tested before the pause, so a finished or abandoned fetch doesn't sit out the delay.
            if (fetched || !*alive || m_clock() >= deadline ||
                !m_cache.stillWanted(track, cancellation))
                break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_clock());
            // The pause is cut to the time left: a pause of 500 ms with 200 ms to go would last
            // 200 ms.
            auto pausing = cancelableDelay(std::min(retryPause, left), cancellation);
            co_await std::move(pausing);
        }
    } catch (...) {
        // Held back until `done` has run, then rethrown.
        error = std::current_exception();
    }
    done();
    if (error)
        std::rethrow_exception(error);
    co_return fetched;
}

// Waits for the timer or the token, whichever settles the shared outcome first. The token must not
// be null. A zero or negative duration, or a token that is already cancelled, returns at once.
QCoro::Task<> V2PlaybackContentImpl::cancelableDelay(std::chrono::milliseconds duration,
                                                     std::shared_ptr<HttpCancelToken> cancellation)
{
    if (duration <= std::chrono::milliseconds{0} || cancellation->isCancelled())
        co_return;
    const auto settled = std::make_shared<Settled>();
    auto timer = m_timers->createTimer([settled] { settled->complete(true); });
    // One token can see several pauses, and each leaves a callback on it. Through the weak
    // pointer, the callbacks of past pauses hold nothing and do nothing.
    const std::weak_ptr<Settled> weak = settled;
    cancellation->onCancel([weak] {
        if (const auto held = weak.lock())
            held->complete(true);
    });
    timer->start(duration);
    co_await Settled::wait(settled);
}

// Tells its outcomes apart: an empty optional if the track, segment, file path or source kind
// isn't known here, a text if the download was refused or broke off, and a byte count on success.
// Failures other than a cancellation are thrown.
QCoro::Task<std::optional<V2DownloadSegmentResult>>
V2PlaybackContentImpl::downloadRegisteredSegment(std::shared_ptr<HttpCancelToken> cancellation,
                                                 std::function<void()> progress,
                                                 V2DownloadSourceUri sourceUri,
                                                 std::string reference, SourceKind kind,
                                                 std::string trackId)
{
    const auto alive = m_alive;
    auto &registry = m_handler.registry();
    const auto registered = registry.resolveTrack(trackId);
    if (!registered)
        co_return std::nullopt;
    const auto track = *registered;
    // The lease keeps the handle while the segment is fetched; every way out gives it back.
    struct LeaseHold
    {
        PlaybackHandleRegistry *registry;
        std::shared_ptr<bool> alive;
        PlaybackLeasePtr lease;
        ~LeaseHold()
        {
            // The registry comes from the handler, so it is touched only while the flag still
            // holds.
            if (*alive && lease)
                registry->release(lease);
        }
    };
    // Lives in the coroutine's frame and so lasts through every wait below. It must not be copied,
    // as each copy would release the same lease.
    const LeaseHold hold{&registry, alive,
                         registry.acquire(track.handleId, PlaybackHandleConsumer::Download)};
    const auto failed = [](std::string text) {
        return std::optional<V2DownloadSegmentResult>(
            V2DownloadSegmentResult{std::nullopt, std::move(text)});
    };
    if (!m_handler.isCurrent(track))
        co_return failed("playback handle was revoked");

    // The downloader's reference may carry another signature than the playlist's line, so the
    // match goes by file name, among the references of this source kind only.
    const auto key = m_manifests.keyOfReference(track, kind, reference);
    if (!key)
        co_return std::nullopt;
    const auto file = m_cache.segmentFile(track, *key);
    if (!file.ok())
        co_return std::nullopt;
    const auto fetchKey = fetchKeyOf(track, *key);

    // Shared by the two pool callbacks: authorizeDownload stores the address here and
    // fetchDownloaded reads it.
    const auto granted = std::make_shared<std::optional<QUrl>>();
    auto *handler = &m_handler;
    // A plain lambda that passes its captures on as arguments, so the coroutine it starts has its
    // own copies.
    const auto promoted = [alive, handler, track, progress, key = *key,
                           file = *file]() -> QCoro::Task<std::optional<V2DownloadSegmentResult>> {
        return promoteDownloaded(alive, handler, track, key, file, progress);
    };

    // A cached file saves the fetch but not the authorization: the downloader's address is still
    // asked for, and without one the cached segment isn't given out.
    if (m_cache.isValidCacheFile(*file, *key, fetchKey)) {
        auto asking = sourceUri();
        *granted = co_await std::move(asking);
        if (!*alive)
            co_return failed("download capability was rejected");
        if (!*granted || !m_handler.isAccountCurrent(track))
            co_return failed("download capability was rejected");
        auto promoting = promoted();
        co_return co_await std::move(promoting);
    }

    std::optional<PlaybackSourceDescriptor> source;
    // Takes the first descriptor of the wanted kind. A download doesn't move on to other kinds the
    // way a player's fetch does.
    for (const auto &candidate : track.track.sources) {
        if (candidate.kind == kind) {
            source = candidate;
            break;
        }
    }
    if (!source)
        co_return std::nullopt;

    SharedSegmentFetchPool<bool>::Authorize authorize = [handler, track, sourceUri,
                                                         granted]() -> QCoro::Task<bool> {
        return authorizeDownload(handler, track, sourceUri, granted);
    };
    // The total budget of a single request bounds the download, where a player's fetch has a
    // window for several rounds.
    const auto budget = V2UpstreamSources::budgetsFor(kind).totalRequest;
    SharedSegmentFetchPool<bool>::Fetch fetch =
        [this, alive, track, key = *key, file = *file, source = *source, granted,
         budget](std::shared_ptr<HttpCancelToken> entry) -> QCoro::Task<Result<bool>> {
        return fetchDownloaded(alive, track, key, file, source, granted, budget, std::move(entry));
    };
    auto acquiring = m_handler.fetchPool().acquire(authorize, fetchKey, fetch);
    const auto lease = co_await std::move(acquiring);
    if (!*alive || !lease)
        co_return failed("download capability was rejected");
    // The token is optional here. As in segment, the callback holds the lease weakly, so a late
    // cancel does nothing.
    if (cancellation) {
        std::weak_ptr<SegmentFetchLease<bool>> weakLease = lease;
        cancellation->onCancel([weakLease] {
            if (const auto held = weakLease.lock())
                held->cancel();
        });
    }
    auto waiting = lease->result();
    const auto result = co_await std::move(waiting);
    lease->release();
    if (!*alive)
        co_return failed("download consumer cancelled");
    if (!result.ok()) {
        // A cancellation is an ordinary end for a download and becomes a text; the other failures
        // go up as exceptions.
        if (isV2RequestCancelled(result.failure()))
            co_return failed("download consumer cancelled");
        throw FailureException(result.failure());
    }
    if (!*result)
        co_return failed("shared segment fetch failed");
    auto promoting = promoted();
    co_return co_await std::move(promoting);
}

// The account is tested after the address has arrived, since it can change while the downloader is
// being asked.
QCoro::Task<bool>
V2PlaybackContentImpl::authorizeDownload(V2PlaybackHandler *handler, RegisteredPlaybackTrack track,
                                         V2DownloadSourceUri sourceUri,
                                         std::shared_ptr<std::optional<QUrl>> granted)
{
    auto asking = sourceUri();
    *granted = co_await std::move(asking);
    co_return granted->has_value() && handler->isAccountCurrent(track);
}

// Makes a single attempt at the granted address, with no retry and no renewal. Every outcome other
// than Success, an expired grant included, comes back as false, and so does a missing address.
QCoro::Task<Result<bool>> V2PlaybackContentImpl::fetchDownloaded(
    std::shared_ptr<bool> alive, RegisteredPlaybackTrack track, SegmentKey key, fs::path file,
    PlaybackSourceDescriptor source, std::shared_ptr<std::optional<QUrl>> granted,
    std::chrono::milliseconds budget, std::shared_ptr<HttpCancelToken> cancellation)
{
    if (!*alive || !*granted)
        co_return false;
    const auto fetchKey = fetchKeyOf(track, key);
    // Has to come before the next statement, because a QCoro task starts running when it is
    // created and not when it is awaited.
    m_cache.beginFetch(fetchKey);
    auto attempt =
        m_cache.fetchSegment(cancellation, m_clock() + budget, key, track, source, **granted, file);
    std::exception_ptr error;
    V2SegmentFetchResult outcome = V2SegmentFetchResult::Failure;
    try {
        outcome = co_await std::move(attempt);
    } catch (...) {
        // Kept until endFetch has run, so that a failed attempt closes the pair as well.
        error = std::current_exception();
    }
    if (*alive)
        m_cache.endFetch(fetchKey);
    if (error)
        std::rethrow_exception(error);
    co_return outcome == V2SegmentFetchResult::Success;
}

// Promotes the file, then measures it, and calls `progress` only once both have worked. It gets
// all it needs as arguments, so it doesn't depend on members of the content.
QCoro::Task<std::optional<V2DownloadSegmentResult>>
V2PlaybackContentImpl::promoteDownloaded(std::shared_ptr<bool> alive, V2PlaybackHandler *handler,
                                         RegisteredPlaybackTrack track, SegmentKey key,
                                         fs::path file, std::function<void()> progress)
{
    // Lets the store test whether the download still counts. The flag comes first, so the handler
    // pointer isn't followed after the content is destroyed.
    std::function<bool()> isCurrent = [alive, handler, track] {
        return *alive && handler->isCurrent(track);
    };
    // Kept in this frame, so the store lasts until the awaited promotion has ended.
    const SegmentCacheMetadataStore store;
    auto promoting = store.promote(isCurrent, key, file);
    const bool kept = co_await std::move(promoting);
    if (!kept || !*alive)
        co_return V2DownloadSegmentResult{std::nullopt,
                                          "download authorization changed before promotion"};
    std::error_code error;
    // Uses the error code, so a file that vanished after its promotion becomes a text and not an
    // exception.
    const auto size = fs::file_size(file, error);
    if (error)
        co_return V2DownloadSegmentResult{std::nullopt, "shared segment fetch failed"};
    // The callback may be empty, and calling an empty std::function throws.
    if (progress)
        progress();
    co_return V2DownloadSegmentResult{static_cast<std::int64_t>(size), std::nullopt};
}

} // namespace zavro

#include "data/services/media_server/v2/v2_playback_content_impl.h"

#include "core/format/hls_tags.h"
#include "core/result/file_failure.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/v2/hls_playlist_parser.h"
#include "data/services/media_server/v2/offline_playlist_island_resolver.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"
#include "data/services/remote/http_client.h"

#include <QFile>
#include <QIODevice>
#include <QUrlQuery>

#include <QCoro/QCoroTimer>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>
#include <vector>

namespace zavro {

namespace {

namespace fs = std::filesystem;
using Settled = SharedOutcome<bool>;

constexpr std::string_view playlistType = "application/vnd.apple.mpegurl";
constexpr qint64 copyChunk = 256 * 1024;

std::string trackKey(const RegisteredPlaybackTrack &track)
{
    std::string key = track.handleId;
    key.push_back('\0');
    key += track.track.trackId;
    return key;
}

std::string accountTrackKey(const RegisteredPlaybackTrack &track, const std::string &tail)
{
    std::string key = track.ownerUserId;
    key.push_back('\0');
    key += std::to_string(track.accountEpoch);
    key.push_back('\0');
    key += tail;
    return key;
}

std::string fetchKeyOf(const RegisteredPlaybackTrack &track, const SegmentKey &key)
{
    return accountTrackKey(track, key.encoded());
}

std::string manifestWaitPrefix(const RegisteredPlaybackTrack &track,
                               PlaybackManifestPurpose purpose)
{
    std::string prefix = trackKey(track);
    prefix.push_back('\0');
    prefix += memberName(purpose);
    prefix.push_back('\0');
    return prefix;
}

/// A plain decimal integer from 0, as the cache names its directories and segments.
std::optional<std::int64_t> cacheNumber(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

MediaResponse plain(int status, std::string_view body, HttpHeaders headers)
{
    headers.emplace(headers.begin(), "content-type", "text/plain; charset=utf-8");
    return MediaResponse::text(status, body, std::move(headers));
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool isAvailableIn(std::shared_ptr<const std::set<SegmentKey>> keys, const SegmentKey &key)
{
    return keys->count(key) > 0;
}

QCoro::Task<bool> availableTask(std::shared_ptr<const std::set<SegmentKey>> keys, SegmentKey key)
{
    co_return isAvailableIn(keys, key);
}

} // namespace

V2PlaybackContentImpl::V2PlaybackContentImpl(V2PlaybackHandler &handler,
                                             std::shared_ptr<TimerSource> timers, Clock clock)
    : m_handler(handler), m_timers(timers ? std::move(timers) : qtTimerSource()),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{}

V2PlaybackContentImpl::~V2PlaybackContentImpl()
{
    *m_alive = false;
    for (const auto &[key, chain] : std::exchange(m_persistChains, {}))
        chain->complete(true);
}

QCoro::Task<MediaResponse> V2PlaybackContentImpl::manifest(V2ManifestRequest request)
{
    const auto alive = m_alive;
    const auto track = request.track;
    const auto purpose = request.purpose;
    const bool archive = purpose == PlaybackManifestPurpose::Archive;
    const auto sources = m_handler.upstream().orderedSources(track);
    if (sources.empty())
        reportIneligibleSources(track, purpose);

    std::optional<HlsManifest> fetched;
    for (const auto &source : sources) {
        auto load = loadSourceManifest(purpose, true, track, source);
        fetched = co_await std::move(load);
        if (!*alive)
            co_return V2PlaybackHandler::supersededResponse();
        if (fetched)
            break;
    }

    const HttpHeaders playlistHeaders{{"content-type", std::string(playlistType)},
                                      {"cache-control", "no-cache"}};
    if (fetched) {
        const auto prefix = manifestWaitPrefix(track, purpose);
        std::erase_if(m_manifestWaitDiagnostics,
                      [&prefix](const std::string &text) { return text.starts_with(prefix); });
        std::optional<HlsManifest> canonical;
        if (archive) {
            auto loadCanonical = canonicalManifest(track);
            canonical = co_await std::move(loadCanonical);
            if (!*alive)
                co_return V2PlaybackHandler::supersededResponse();
        }
        const auto &served = archive && canonical ? *canonical : *fetched;
        co_return MediaResponse::text(
            200, localPlaylist(served, archive, request.token, request.consumer), playlistHeaders);
    }

    auto legacy = loadLegacyManifest(track, purpose);
    co_await std::move(legacy);
    if (!*alive)
        co_return V2PlaybackHandler::supersededResponse();
    auto loadCanonical = canonicalManifest(track);
    const auto canonical = co_await std::move(loadCanonical);
    if (!*alive)
        co_return V2PlaybackHandler::supersededResponse();
    if (canonical && m_handler.isCurrent(track)) {
        const auto keys = std::make_shared<const std::set<SegmentKey>>(locallyAvailableKeys(track));
        OfflinePlaylistIslandResolver::IsAvailable isAvailable = [keys](const SegmentKey &key) {
            return availableTask(keys, key);
        };
        auto resolving = OfflinePlaylistIslandResolver::resolve(*canonical, isAvailable);
        const auto islands = co_await std::move(resolving);
        if (!*alive)
            co_return V2PlaybackHandler::supersededResponse();
        std::optional<OfflinePlaylistIsland> island;
        if (request.selection == ArchiveIslandSelection::LatestAvailable) {
            if (!islands.empty())
                island = islands.back();
        } else {
            island = OfflinePlaylistIslandResolver::select(islands, request.targetPosition);
        }
        if (island) {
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

MediaResponse V2PlaybackContentImpl::unavailableManifest(const RegisteredPlaybackTrack &track) const
{
    const bool blocked = m_handler.upstream().isCloudPolicyBlocked(track);
    return plain(503, "manifest unavailable",
                 {{"retry-after", "1"},
                  {"x-zavro-playback-failure", blocked ? "cloud-policy-block" : "manifest-wait"}});
}

void V2PlaybackContentImpl::reportIneligibleSources(const RegisteredPlaybackTrack &track,
                                                    PlaybackManifestPurpose purpose)
{
    auto &upstream = m_handler.upstream();
    for (const auto &source : track.track.sources) {
        const auto text = manifestWaitPrefix(track, purpose) + memberName(source.kind);
        if (!m_manifestWaitDiagnostics.insert(text).second)
            continue;
        const auto word = [](bool value) { return value ? "true" : "false"; };
        upstream.report(std::string("manifest-source-ineligible allowed=") +
                            word(upstream.isKindEnabled(source.kind)) +
                            " circuitReady=" + word(upstream.isReady(track, source.kind)),
                        source.kind, track.track.trackId);
    }
}

QCoro::Task<std::optional<HlsManifest>>
V2PlaybackContentImpl::loadSourceManifest(PlaybackManifestPurpose purpose, bool force,
                                          RegisteredPlaybackTrack track,
                                          PlaybackSourceDescriptor source)
{
    const auto alive = m_alive;
    if (!force) {
        const auto &stored = m_index[trackKey(track)].manifests[source.kind];
        if (const auto found = stored.find(purpose); found != stored.end())
            co_return HlsManifest(found->second);
    }
    auto resolving = manifestUri(purpose, track, source, false);
    auto uri = co_await std::move(resolving);
    if (!*alive || !uri)
        co_return std::nullopt;
    auto &upstream = m_handler.upstream();
    const auto kind = source.kind;
    const auto &trackId = track.track.trackId;
    const auto budgets = V2UpstreamSources::budgetsFor(
        kind, kind == SourceKind::Cloud && purpose == PlaybackManifestPurpose::Archive);
    const bool grantBacked = kind == SourceKind::Cloud && source.usesGrant;
    bool renewed = false;
    while (true) {
        auto request = upstream.get(source, *uri, budgets, track);
        const auto response = co_await std::move(request);
        if (!*alive || !response)
            co_return std::nullopt;
        const int status = response->statusCode();
        if (isSuccess(status)) {
            std::optional<Failure> error;
            std::optional<HlsManifest> parsed;
            try {
                auto reading = upstream.readComplete(response, budgets);
                const auto body = co_await std::move(reading);
                if (!*alive)
                    co_return std::nullopt;
                if (!body.ok())
                    throw FailureException(body.failure());
                auto manifest = HlsPlaylistParser::parse(
                    std::string_view(body->constData(), std::size_t(body->size())), *uri, trackId);
                if (!manifest.ok())
                    throw FailureException(manifest.failure());
                auto persisting = persistManifest(track, *manifest);
                const auto persisted = co_await std::move(persisting);
                if (!*alive)
                    co_return std::nullopt;
                if (!persisted.ok())
                    throw FailureException(persisted.failure());
                parsed = std::move(manifest).value();
            } catch (...) {
                error = failureFromException(std::current_exception());
            }
            if (!*alive)
                co_return std::nullopt;
            if (error) {
                upstream.report("manifest-source-failed", kind, trackId, error);
                upstream.recordSourceFailure(track, kind);
                response->close();
                co_return std::nullopt;
            }
            indexManifest(track, kind, purpose, *parsed, *uri);
            upstream.recordSourceSuccess(track, kind);
            response->close();
            co_return parsed;
        }
        upstream.report("manifest-source-http-" + std::to_string(status), kind, trackId);
        if (grantBacked && !renewed && (status == 401 || status == 403 || status == 404)) {
            renewed = true;
            auto renewing = manifestUri(purpose, track, source, true);
            auto again = co_await std::move(renewing);
            if (!*alive)
                co_return std::nullopt;
            if (again) {
                response->close();
                uri = std::move(again);
                continue;
            }
        }
        upstream.recordSourceFailure(track, kind);
        response->close();
        co_return std::nullopt;
    }
}

void V2PlaybackContentImpl::indexManifest(const RegisteredPlaybackTrack &track, SourceKind kind,
                                          PlaybackManifestPurpose purpose,
                                          const HlsManifest &manifest, const QUrl &base)
{
    auto &index = m_index[trackKey(track)];
    index.manifests[kind][purpose] = manifest;
    for (const auto &segment : manifest.segments) {
        auto &indexed = index.segments[segment.key];
        indexed.references[kind] = V2SourceSegmentReference{segment.uri, base};
        indexed.purposes.insert(purpose);
    }
}

QCoro::Task<std::optional<QUrl>> V2PlaybackContentImpl::manifestUri(PlaybackManifestPurpose purpose,
                                                                    RegisteredPlaybackTrack track,
                                                                    PlaybackSourceDescriptor source,
                                                                    bool renewGrant)
{
    const auto alive = m_alive;
    QUrl uri(QString::fromStdString(source.manifestUri));
    const bool grantBacked = source.kind == SourceKind::Cloud && source.usesGrant;
    if (grantBacked) {
        std::optional<std::string> granted;
        if (renewGrant) {
            auto renewing = m_handler.grants().renew(track.track.trackId);
            granted = co_await std::move(renewing);
        } else {
            auto resolving =
                m_handler.grants().resolve(track.track.trackId, GrantPurpose::Playback);
            granted = co_await std::move(resolving);
        }
        if (!*alive)
            co_return std::nullopt;
        if (granted)
            uri = QUrl(QString::fromStdString(*granted));
    }
    if (purpose == PlaybackManifestPurpose::Archive)
        co_return uri;
    if (grantBacked)
        co_return liveManifestUri(uri);
    if (!source.liveManifestUri)
        co_return std::nullopt;
    co_return QUrl(QString::fromStdString(*source.liveManifestUri));
}

QUrl V2PlaybackContentImpl::liveManifestUri(const QUrl &uri)
{
    const auto path = uri.path(QUrl::FullyEncoded);
    const auto slash = path.lastIndexOf('/');
    if (path.isEmpty() || path == QStringLiteral("/") || slash < 0)
        return uri;
    QUrl live = uri;
    live.setPath(path.left(slash + 1) + QStringLiteral("live.m3u8"), QUrl::StrictMode);
    return live;
}

QCoro::Task<Result<bool>> V2PlaybackContentImpl::persistManifest(RegisteredPlaybackTrack track,
                                                                 HlsManifest manifest)
{
    const auto alive = m_alive;
    const auto key = accountTrackKey(track, track.track.trackId);
    std::shared_ptr<Settled> previous;
    if (const auto found = m_persistChains.find(key); found != m_persistChains.end())
        previous = found->second;
    const auto mine = std::make_shared<Settled>();
    m_persistChains[key] = mine;
    if (previous)
        co_await Settled::wait(previous);
    if (!*alive) {
        mine->complete(true);
        co_return Failure::cancelled("playback content closed");
    }
    std::optional<Result<bool>> outcome;
    try {
        auto *handler = &m_handler;
        std::function<bool()> isCurrent = [handler, alive, track] {
            return *alive && handler->isCurrent(track);
        };
        if (const auto known = m_canonical.find(key); known != m_canonical.end()) {
            // The memo is what the store holds: only the change is merged and written, so a live
            // reload costs what it adds, not the size of the track.
            outcome.emplace(
                m_handler.manifestStore().mergeInto(known->second, manifest, isCurrent, track));
        } else {
            auto writing = m_handler.manifestStore().mergeAndPersist(manifest, isCurrent, track);
            auto written = co_await std::move(writing);
            if (!written.ok())
                outcome.emplace(written.failure());
            else
                outcome.emplace(written.value().has_value());
            if (*alive && written.ok() && written.value())
                m_canonical[key] = std::move(*written.value());
        }
    } catch (...) {
        outcome.emplace(failureFromException(std::current_exception()));
    }
    if (*alive) {
        const auto found = m_persistChains.find(key);
        if (found != m_persistChains.end() && found->second == mine)
            m_persistChains.erase(found);
    }
    mine->complete(true);
    co_return std::move(*outcome);
}

QCoro::Task<> V2PlaybackContentImpl::loadLegacyManifest(RegisteredPlaybackTrack track,
                                                        PlaybackManifestPurpose purpose)
{
    const auto alive = m_alive;
    const auto &trackId = track.track.trackId;
    std::optional<Failure> error;
    try {
        const auto found = m_handler.legacyCache().resolveFile(std::string(legacyPlaylistName),
                                                               std::string(legacyFormat), trackId);
        if (!found.ok())
            throw FailureException(found.failure());
        if (!*found || !fs::exists(**found))
            co_return;
        const auto file = **found;
        QFile playlist(QString::fromStdString(file.string()));
        if (!playlist.open(QIODevice::ReadOnly))
            throw FailureException(Failure::notAvailable("legacy playlist"));
        const auto bytes = playlist.readAll();
        const auto base = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        auto manifest = HlsPlaylistParser::parse(
            std::string_view(bytes.constData(), std::size_t(bytes.size())), base, trackId);
        if (!manifest.ok())
            throw FailureException(manifest.failure());
        if (!m_handler.isCurrent(track))
            co_return;
        indexManifest(track, SourceKind::Local, purpose, *manifest, base);
        auto persisting = persistManifest(track, *manifest);
        const auto persisted = co_await std::move(persisting);
        if (!*alive)
            co_return;
        if (!persisted.ok())
            throw FailureException(persisted.failure());
    } catch (...) {
        error = failureFromException(std::current_exception());
    }
    if (error && *alive)
        m_handler.upstream().report("legacy-manifest-import-failed", SourceKind::Local, trackId,
                                    error);
}

std::optional<fs::path> V2PlaybackContentImpl::legacySegmentFile(const std::string &trackId,
                                                                 const V2IndexedSegment &segment)
{
    const auto reference = segment.references.find(SourceKind::Local);
    if (reference == segment.references.end())
        return std::nullopt;
    const auto resolved = reference->second.resolved();
    if (resolved.scheme() != QStringLiteral("file"))
        return std::nullopt;
    const auto name = fs::path(resolved.toLocalFile().toStdString()).filename();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    std::error_code error;
    fs::path directory;
    if (const auto memo = m_legacyDirectories.find(trackId);
        memo != m_legacyDirectories.end() && fs::is_directory(memo->second, error)) {
        directory = memo->second;
    } else {
        const auto resolvedDir =
            m_handler.legacyCache().resolveDir(std::string(legacyFormat), trackId);
        if (!resolvedDir.ok() || !fs::is_directory(*resolvedDir, error))
            return std::nullopt;
        directory = *resolvedDir;
        m_legacyDirectories[trackId] = directory;
    }
    auto file = directory / name;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

std::set<SegmentKey>
V2PlaybackContentImpl::locallyAvailableKeys(const RegisteredPlaybackTrack &track)
{
    std::set<SegmentKey> keys;
    const auto &trackId = track.track.trackId;
    if (const auto directory = m_handler.cacheLayout().trackDirectory(track); directory.ok()) {
        std::error_code error;
        for (fs::directory_iterator level(*directory, error), end; !error && level != end;
             level.increment(error)) {
            const auto discontinuity = cacheNumber(level->path().filename().string());
            if (!discontinuity || !level->is_directory(error))
                continue;
            std::error_code inner;
            for (fs::directory_iterator entry(level->path(), inner); !inner && entry != end;
                 entry.increment(inner)) {
                const auto name = entry->path().filename().string();
                if (!name.ends_with(".ts"))
                    continue;
                const auto sequence =
                    cacheNumber(std::string_view(name).substr(0, name.size() - 3));
                std::error_code sizeError;
                if (!sequence || entry->file_size(sizeError) == 0 || sizeError)
                    continue;
                if (!fs::exists(SegmentCacheMetadataStore::fileFor(entry->path()), sizeError))
                    continue;
                keys.insert(SegmentKey{trackId, *discontinuity, *sequence});
            }
        }
    }
    if (const auto found = m_index.find(trackKey(track)); found != m_index.end()) {
        for (const auto &[key, segment] : found->second.segments) {
            const auto file = legacySegmentFile(trackId, segment);
            std::error_code error;
            if (file && fs::file_size(*file, error) >= 1 && !error)
                keys.insert(key);
        }
    }
    return keys;
}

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
    if (endList || manifest.lifecycle == TrackLifecycle::Finalized)
        text += std::string(hlsEndListTag) + "\n";
    return text;
}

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
    const auto account = m_handler.registry().activeAccount();
    if (!account)
        return false;
    const auto directory = m_handler.cacheLayout().trackDirectoryFor(account->accountEpoch,
                                                                     account->ownerUserId, trackId);
    if (!directory.ok())
        return false;
    std::error_code error;
    const auto manifestFile = *directory / PlaybackCacheLayout::canonicalManifestName;
    auto previous = manifestFile;
    previous += std::string(CanonicalManifestStore::previousSuffix);
    if (!fs::is_directory(*directory, error) ||
        (!fs::exists(manifestFile, error) && !fs::exists(previous, error)))
        return false;
    for (fs::directory_iterator level(*directory, error), end; !error && level != end;
         level.increment(error)) {
        if (!level->is_directory(error))
            continue;
        std::error_code inner;
        for (fs::directory_iterator entry(level->path(), inner); !inner && entry != end;
             entry.increment(inner)) {
            if (!entry->path().filename().string().ends_with(".ts"))
                continue;
            std::error_code sizeError;
            const auto size = entry->file_size(sizeError);
            if (sizeError || size < 1)
                continue;
            const auto sidecar = SegmentCacheMetadataStore::readSync(entry->path());
            if (sidecar && sidecar->key.trackId == trackId &&
                sidecar->length == static_cast<std::int64_t>(size))
                return true;
        }
        if (inner)
            return false;
    }
    return false;
}

QCoro::Task<std::optional<HlsManifest>>
V2PlaybackContentImpl::canonicalManifest(RegisteredPlaybackTrack track)
{
    const auto key = accountTrackKey(track, track.track.trackId);
    if (const auto known = m_canonical.find(key); known != m_canonical.end())
        co_return HlsManifest(known->second);
    auto loading = m_handler.manifestStore().load(track);
    co_return co_await std::move(loading);
}

void V2PlaybackContentImpl::forgetAccount()
{
    m_index.clear();
    m_canonical.clear();
    m_manifestWaitDiagnostics.clear();
    m_legacyDirectories.clear();
    m_validated.clear();
    m_trackDirectories.clear();
    // The writes still running check their registration themselves; a new account's writes of
    // the same track go to another directory, so they need not wait for them.
    m_persistChains.clear();
}

QCoro::Task<> V2PlaybackContentImpl::quiesce()
{
    // Taken before the first suspension: `forgetAccount` follows at once.
    std::vector<std::shared_ptr<Settled>> chains;
    for (const auto &[key, chain] : m_persistChains)
        chains.push_back(chain);
    for (const auto &chain : chains)
        co_await Settled::wait(chain);
}

QCoro::Task<MediaResponse> V2PlaybackContentImpl::segment(V2SegmentRequest request)
{
    const auto alive = m_alive;
    const auto track = request.track;
    const auto key = request.key;
    const auto commandCancellation = request.commandCancellation;
    const auto file = segmentFile(track, key);
    if (!file.ok())
        co_return plain(404, "unknown segment", {});
    const auto fetchKey = fetchKeyOf(track, key);
    const bool valid = isValidCacheFile(*file, key, fetchKey);
    if (commandCancellation && commandCancellation->isCancelled())
        co_return V2PlaybackHandler::supersededResponse();
    if (valid)
        co_return fileResponse(*file, track, commandCancellation);
    if (!indexedSegment(track, key))
        co_return plain(404, "unknown segment", {});

    auto *handler = &m_handler;
    SharedSegmentFetchPool<bool>::Authorize authorize = [handler, track]() -> QCoro::Task<bool> {
        return [](bool current) -> QCoro::Task<bool> {
            co_return current;
        }(handler->isAccountCurrent(track));
    };
    const auto filePath = *file;
    SharedSegmentFetchPool<bool>::Fetch fetch =
        [this, alive, track, key, filePath,
         fetchKey](std::shared_ptr<HttpCancelToken> cancellation) -> QCoro::Task<Result<bool>> {
        if (!*alive)
            return [](Failure failure) -> QCoro::Task<Result<bool>> {
                co_return failure;
            }(v2RequestCancelled());
        return fetchUntilDeadline(track, key, filePath, fetchKey, std::move(cancellation));
    };
    auto acquiring = m_handler.fetchPool().acquire(authorize, fetchKey, fetch);
    const auto lease = co_await std::move(acquiring);
    if (!*alive)
        co_return V2PlaybackHandler::supersededResponse();
    if (!lease)
        co_return plain(404, "revoked playback", {});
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
    const bool resolves = m_handler.registry().resolve(track.handleId, track.track.trackId) &&
                          m_handler.isCurrent(track);
    if (result.ok() && *result && resolves)
        co_return fileResponse(*file, track, commandCancellation);
    if (!result.ok() && !isV2RequestCancelled(result.failure()))
        throw FailureException(result.failure());
    co_return segmentWait(track);
}

MediaResponse V2PlaybackContentImpl::segmentWait(const RegisteredPlaybackTrack &track) const
{
    const bool blocked = m_handler.upstream().isCloudPolicyBlocked(track);
    return plain(503, "segment temporarily unavailable",
                 {{"retry-after", "1"},
                  {"x-zavro-playback-failure", blocked ? "cloud-policy-block" : "segment-wait"},
                  {"cache-control", "no-cache"}});
}

std::optional<V2IndexedSegment>
V2PlaybackContentImpl::indexedSegment(const RegisteredPlaybackTrack &track,
                                      const SegmentKey &key) const
{
    const auto index = m_index.find(trackKey(track));
    if (index == m_index.end())
        return std::nullopt;
    const auto found = index->second.segments.find(key);
    if (found == index->second.segments.end())
        return std::nullopt;
    return found->second;
}

Result<fs::path> V2PlaybackContentImpl::segmentFile(const RegisteredPlaybackTrack &track,
                                                    const SegmentKey &key)
{
    if (key.discontinuitySequence < 0 || key.mediaSequence < 0)
        return Failure::notFound("Invalid segment key");
    // Deriving the directory hashes the owner and resolves every component of the path against
    // the cache root: once per track and account, not once per segment request.
    const auto memoKey = accountTrackKey(track, track.track.trackId);
    auto found = m_trackDirectories.find(memoKey);
    if (found == m_trackDirectories.end()) {
        auto directory = m_handler.cacheLayout().trackDirectory(track);
        if (!directory.ok())
            return directory.failure();
        found = m_trackDirectories.emplace(memoKey, std::move(directory).value()).first;
    }
    return found->second / std::to_string(key.discontinuitySequence) /
           (std::to_string(key.mediaSequence) + ".ts");
}

std::optional<V2PlaybackContentImpl::ValidatedFile>
V2PlaybackContentImpl::fileState(const fs::path &file)
{
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return ValidatedFile{static_cast<std::uintmax_t>(status.st_size), status.st_mtim.tv_sec,
                         status.st_mtim.tv_nsec};
}

bool V2PlaybackContentImpl::isValidCacheFile(const fs::path &file, const SegmentKey &key,
                                             const std::string &fetchKey)
{
    // One stat per request: a file the memo saw with the same size and time was checked whole.
    const auto state = fileState(file);
    if (!state)
        return false;
    if (const auto memo = m_validated.find(file);
        memo != m_validated.end() && memo->second == *state)
        return true;
    if (SegmentCacheMetadataStore::isValidSegment(file, key)) {
        m_validated[file] = *state;
        return true;
    }
    m_validated.erase(file);
    // A running fetch of this key is replacing the file: what looks broken is its work in
    // progress, and the fetch's own answer follows.
    if (m_fetching.count(fetchKey))
        return false;
    removeFileQuietly(file);
    removeFileQuietly(SegmentCacheMetadataStore::fileFor(file));
    return false;
}

void V2PlaybackContentImpl::rememberValid(const fs::path &file)
{
    if (const auto state = fileState(file))
        m_validated[file] = *state;
}

MediaResponse
V2PlaybackContentImpl::fileResponse(const fs::path &file, const RegisteredPlaybackTrack &track,
                                    std::shared_ptr<HttpCancelToken> cancellation) const
{
    auto *registry = &m_handler.registry();
    const auto alive = m_alive;
    auto guard = [registry, alive, track, cancellation] {
        if (!*alive || (cancellation && cancellation->isCancelled()))
            return false;
        const auto resolved = registry->resolve(track.handleId, track.track.trackId);
        return resolved && resolved->ownerUserId == track.ownerUserId &&
               resolved->accountEpoch == track.accountEpoch;
    };
    // A plain file, so the server sends it by sendfile; the guard is asked before each part.
    auto device = std::make_unique<QFile>(QString::fromStdString(file.string()));
    if (!device->open(QIODevice::ReadOnly))
        return segmentWait(track);
    MediaResponse response;
    response.status = 200;
    response.headers = {{"content-type", "video/mp2t"}};
    response.stream = std::make_unique<MediaBodyStream>();
    response.stream->length = device->size();
    response.stream->device = std::move(device);
    response.stream->keepSending = std::move(guard);
    return response;
}

bool V2PlaybackContentImpl::stillWanted(const RegisteredPlaybackTrack &track,
                                        const std::shared_ptr<HttpCancelToken> &cancellation) const
{
    return *m_alive && m_handler.isAccountCurrent(track) && !cancellation->isCancelled();
}

std::int64_t V2PlaybackContentImpl::temporaryStamp()
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    m_lastStamp = std::max(now, m_lastStamp + 1);
    return m_lastStamp;
}

QCoro::Task<Result<bool>>
V2PlaybackContentImpl::fetchUntilDeadline(RegisteredPlaybackTrack track, SegmentKey key,
                                          fs::path file, std::string fetchKey,
                                          std::shared_ptr<HttpCancelToken> cancellation)
{
    const auto alive = m_alive;
    ++m_fetching[fetchKey];
    const auto done = [this, alive, fetchKey] {
        if (!*alive)
            return;
        if (const auto found = m_fetching.find(fetchKey);
            found != m_fetching.end() && --found->second <= 0)
            m_fetching.erase(found);
    };
    bool fetched = false;
    std::exception_ptr error;
    try {
        const auto indexed = indexedSegment(track, key);
        if (indexed) {
            auto adopting = adoptLegacySegment(cancellation, *indexed, key, track, file);
            fetched = co_await std::move(adopting);
        }
        const auto deadline = m_clock() + segmentDeadline;
        bool grantRefreshed = false;
        while (!fetched && *alive && m_clock() < deadline) {
            if (!stillWanted(track, cancellation))
                break;
            const auto sources = m_handler.upstream().orderedSources(track);
            for (const auto &source : sources) {
                if (source.kind == SourceKind::Cloud &&
                    track.track.lifecycle == TrackLifecycle::Finalized &&
                    !m_handler.upstream().isCloudAllowed(track.track))
                    continue;
                auto referencing = referenceFor(track, key, source);
                const auto reference = co_await std::move(referencing);
                if (!*alive)
                    break;
                if (reference) {
                    auto attempt = fetchSegment(cancellation, deadline, key, track, source,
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
                        const auto current = indexedSegment(track, key);
                        auto refreshing = refreshCloudSource(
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
            if (fetched || !*alive || m_clock() >= deadline || !stillWanted(track, cancellation))
                break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_clock());
            auto pausing = cancelableDelay(std::min(retryPause, left), cancellation);
            co_await std::move(pausing);
        }
    } catch (...) {
        error = std::current_exception();
    }
    done();
    if (error)
        std::rethrow_exception(error);
    co_return fetched;
}

QCoro::Task<std::optional<V2SourceSegmentReference>>
V2PlaybackContentImpl::referenceFor(RegisteredPlaybackTrack track, SegmentKey key,
                                    PlaybackSourceDescriptor source)
{
    const auto alive = m_alive;
    auto indexed = indexedSegment(track, key);
    if (!indexed)
        co_return std::nullopt;
    if (const auto found = indexed->references.find(source.kind);
        found != indexed->references.end())
        co_return V2SourceSegmentReference(found->second);
    for (const auto purpose : indexed->purposes) {
        auto loading = loadSourceManifest(purpose, false, track, source);
        co_await std::move(loading);
        if (!*alive)
            co_return std::nullopt;
        const auto again = indexedSegment(track, key);
        if (!again)
            co_return std::nullopt;
        if (const auto found = again->references.find(source.kind);
            found != again->references.end())
            co_return V2SourceSegmentReference(found->second);
    }
    co_return std::nullopt;
}

QCoro::Task<> V2PlaybackContentImpl::refreshCloudSource(std::set<PlaybackManifestPurpose> purposes,
                                                        RegisteredPlaybackTrack track,
                                                        PlaybackSourceDescriptor source)
{
    if (source.kind != SourceKind::Cloud || !source.usesGrant)
        co_return;
    const auto alive = m_alive;
    auto renewing = m_handler.grants().renew(track.track.trackId);
    co_await std::move(renewing);
    for (const auto purpose : purposes) {
        if (!*alive)
            co_return;
        auto loading = loadSourceManifest(purpose, true, track, source);
        co_await std::move(loading);
    }
}

QCoro::Task<> V2PlaybackContentImpl::cancelableDelay(std::chrono::milliseconds duration,
                                                     std::shared_ptr<HttpCancelToken> cancellation)
{
    if (duration <= std::chrono::milliseconds{0} || cancellation->isCancelled())
        co_return;
    const auto settled = std::make_shared<Settled>();
    auto timer = m_timers->createTimer([settled] { settled->complete(true); });
    const std::weak_ptr<Settled> weak = settled;
    cancellation->onCancel([weak] {
        if (const auto held = weak.lock())
            held->complete(true);
    });
    timer->start(duration);
    co_await Settled::wait(settled);
}

QCoro::Task<V2SegmentFetchResult>
V2PlaybackContentImpl::fetchSegment(std::shared_ptr<HttpCancelToken> cancellation,
                                    std::chrono::steady_clock::time_point deadline, SegmentKey key,
                                    RegisteredPlaybackTrack track, PlaybackSourceDescriptor source,
                                    QUrl uri, fs::path file)
{
    const auto alive = m_alive;
    if (!stillWanted(track, cancellation) || m_clock() >= deadline)
        co_return V2SegmentFetchResult::Failure;
    auto &upstream = m_handler.upstream();
    const auto kind = source.kind;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_clock());
    const auto budgets = V2UpstreamSources::cappedTo(V2UpstreamSources::budgetsFor(kind), left);
    auto requesting = upstream.get(source, uri, budgets, track, cancellation);
    const auto response = co_await std::move(requesting);
    if (!*alive || !response)
        co_return V2SegmentFetchResult::Failure;
    const int status = response->statusCode();
    if (!isSuccess(status)) {
        response->close();
        if (kind == SourceKind::Cloud && source.usesGrant && (status == 401 || status == 403))
            co_return V2SegmentFetchResult::GrantExpired;
        upstream.recordSourceFailure(track, kind);
        co_return V2SegmentFetchResult::Failure;
    }

    auto temporary = file;
    temporary += ".tmp-" + std::to_string(temporaryStamp());
    const auto temporarySidecar = SegmentCacheMetadataStore::fileFor(temporary);
    const auto sidecar = SegmentCacheMetadataStore::fileFor(file);
    std::optional<Failure> error;
    bool written = false;
    try {
        fs::create_directories(file.parent_path());
        QFile out(QString::fromStdString(temporary.string()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FailureException(Failure::notAvailable("segment cache file"));
        auto reader = upstream.bodyReader(response, budgets);
        std::int64_t count = 0;
        while (true) {
            auto reading = reader.next(copyChunk);
            const auto chunk = co_await std::move(reading);
            if (!*alive)
                break;
            if (!chunk.ok())
                throw FailureException(chunk.failure());
            if (!*chunk)
                break;
            if (out.write(**chunk) != (*chunk)->size())
                throw FailureException(Failure::notAvailable("segment cache write"));
            count += (*chunk)->size();
        }
        if (!out.flush())
            throw FailureException(Failure::notAvailable("segment cache write"));
        out.close();
        if (!*alive)
            co_return V2SegmentFetchResult::Failure;
        const auto announced = response->response().contentLength;
        if (announced && *announced != count)
            throw FailureException(
                Failure::decoding("content-length mismatch: " + std::to_string(count) +
                                  " != " + std::to_string(*announced)));
        if (stillWanted(track, cancellation)) {
            const auto digest = SegmentCacheMetadataStore::sha256Of(temporary);
            if (!digest)
                throw FailureException(Failure::notAvailable("segment cache digest"));
            SegmentCacheMetadata record{key, count, *digest, SegmentPersistenceStatus::Ephemeral};
            const SegmentCacheMetadataStore store;
            auto recording = store.writeAtomic(temporary, record);
            const auto recorded = co_await std::move(recording);
            if (!*alive)
                co_return V2SegmentFetchResult::Failure;
            if (!recorded.ok())
                throw FailureException(recorded.failure());
            if (stillWanted(track, cancellation)) {
                // Nothing waits from here to the end: no cancellation or account change can come
                // between the checks and the renames. The sidecar goes first, so the segment is
                // never seen in place without the record it is checked against.
                removeFileQuietly(file);
                removeFileQuietly(sidecar);
                fs::rename(temporarySidecar, sidecar);
                std::error_code renameError;
                fs::rename(temporary, file, renameError);
                if (renameError) {
                    removeFileQuietly(sidecar);
                    throw fs::filesystem_error("segment cache rename", temporary, file,
                                               renameError);
                }
                rememberValid(file);
                upstream.recordSourceSuccess(track, kind);
                written = true;
            }
        }
    } catch (...) {
        error = failureFromException(std::current_exception());
    }
    if (*alive)
        response->close();
    removeFileQuietly(temporary);
    removeFileQuietly(temporarySidecar);
    if (error && *alive) {
        upstream.report("segment-source-failed", kind, track.track.trackId, error);
        upstream.recordSourceFailure(track, kind);
    }
    co_return written ? V2SegmentFetchResult::Success : V2SegmentFetchResult::Failure;
}

QCoro::Task<bool>
V2PlaybackContentImpl::adoptLegacySegment(std::shared_ptr<HttpCancelToken> cancellation,
                                          V2IndexedSegment segment, SegmentKey key,
                                          RegisteredPlaybackTrack track, fs::path file)
{
    const auto alive = m_alive;
    const auto legacy = legacySegmentFile(track.track.trackId, segment);
    std::error_code sizeError;
    if (!legacy || fs::file_size(*legacy, sizeError) == 0 || sizeError)
        co_return false;
    if (!stillWanted(track, cancellation))
        co_return false;
    auto temporary = file;
    temporary += ".tmp-legacy-" + std::to_string(temporaryStamp());
    const auto temporarySidecar = SegmentCacheMetadataStore::fileFor(temporary);
    const auto sidecar = SegmentCacheMetadataStore::fileFor(file);
    bool adopted = false;
    std::optional<Failure> error;
    try {
        fs::create_directories(file.parent_path());
        QFile in(QString::fromStdString(legacy->string()));
        QFile out(QString::fromStdString(temporary.string()));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FailureException(Failure::notAvailable("legacy segment copy"));
        bool stopped = false;
        while (!in.atEnd()) {
            if (!stillWanted(track, cancellation)) {
                stopped = true;
                break;
            }
            const auto chunk = in.read(copyChunk);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                throw FailureException(Failure::notAvailable("legacy segment copy"));
        }
        out.flush();
        out.close();
        const auto length = fs::file_size(temporary);
        if (!stopped && stillWanted(track, cancellation) && length > 0) {
            const auto digest = SegmentCacheMetadataStore::sha256Of(temporary);
            if (!digest)
                throw FailureException(Failure::notAvailable("legacy segment digest"));
            SegmentCacheMetadata record{key, static_cast<std::int64_t>(length), *digest,
                                        SegmentPersistenceStatus::Persistent};
            const SegmentCacheMetadataStore store;
            auto recording = store.writeAtomic(temporary, record);
            const auto recorded = co_await std::move(recording);
            if (!*alive)
                co_return false;
            if (!recorded.ok())
                throw FailureException(recorded.failure());
            if (stillWanted(track, cancellation)) {
                removeFileQuietly(file);
                removeFileQuietly(sidecar);
                fs::rename(temporarySidecar, sidecar);
                std::error_code renameError;
                fs::rename(temporary, file, renameError);
                if (renameError) {
                    removeFileQuietly(sidecar);
                    throw fs::filesystem_error("legacy segment rename", temporary, file,
                                               renameError);
                }
                rememberValid(file);
                adopted = true;
            }
        }
    } catch (...) {
        error = failureFromException(std::current_exception());
    }
    removeFileQuietly(temporary);
    removeFileQuietly(temporarySidecar);
    if (error && *alive)
        m_handler.upstream().report("legacy-segment-adoption-failed", SourceKind::Local,
                                    track.track.trackId, error);
    co_return adopted;
}

std::string V2PlaybackContentImpl::segmentIdentity(const std::string &reference)
{
    if (reference.empty())
        return {};
    const auto text = QString::fromStdString(reference);
    const QUrl uri(text, QUrl::StrictMode);
    QString identity = text;
    if (uri.isValid()) {
        const auto path = QUrlQuery(uri).queryItemValue(QStringLiteral("path"), QUrl::FullyEncoded);
        if (!path.isEmpty())
            identity = path;
        else if (!uri.scheme().isEmpty())
            identity = uri.path(QUrl::FullyEncoded);
    }
    const auto decoded = QByteArray::fromPercentEncoding(identity.toUtf8()).toStdString();
    return decoded.substr(
        decoded.find_last_of('/') == std::string::npos ? 0 : decoded.find_last_of('/') + 1);
}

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
            if (*alive && lease)
                registry->release(lease);
        }
    };
    const LeaseHold hold{&registry, alive,
                         registry.acquire(track.handleId, PlaybackHandleConsumer::Download)};
    const auto failed = [](std::string text) {
        return std::optional<V2DownloadSegmentResult>(
            V2DownloadSegmentResult{std::nullopt, std::move(text)});
    };
    if (!m_handler.isCurrent(track))
        co_return failed("playback handle was revoked");

    const auto wanted = segmentIdentity(reference);
    std::optional<SegmentKey> key;
    if (const auto index = m_index.find(trackKey(track)); index != m_index.end()) {
        for (const auto &[candidate, segment] : index->second.segments) {
            const auto found = segment.references.find(kind);
            const auto text =
                found == segment.references.end() ? std::string{} : found->second.uriText;
            if (!wanted.empty() && !text.empty() && segmentIdentity(text) == wanted) {
                key = candidate;
                break;
            }
        }
    }
    if (!key)
        co_return std::nullopt;
    const auto file = segmentFile(track, *key);
    if (!file.ok())
        co_return std::nullopt;
    const auto fetchKey = fetchKeyOf(track, *key);

    const auto granted = std::make_shared<std::optional<QUrl>>();
    auto *handler = &m_handler;
    const auto promoted = [alive, handler, track, progress, key = *key,
                           file = *file]() -> QCoro::Task<std::optional<V2DownloadSegmentResult>> {
        return promoteDownloaded(alive, handler, track, key, file, progress);
    };

    if (isValidCacheFile(*file, *key, fetchKey)) {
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
        if (isV2RequestCancelled(result.failure()))
            co_return failed("download consumer cancelled");
        throw FailureException(result.failure());
    }
    if (!*result)
        co_return failed("shared segment fetch failed");
    auto promoting = promoted();
    co_return co_await std::move(promoting);
}

QCoro::Task<bool>
V2PlaybackContentImpl::authorizeDownload(V2PlaybackHandler *handler, RegisteredPlaybackTrack track,
                                         V2DownloadSourceUri sourceUri,
                                         std::shared_ptr<std::optional<QUrl>> granted)
{
    auto asking = sourceUri();
    *granted = co_await std::move(asking);
    co_return granted->has_value() && handler->isAccountCurrent(track);
}

QCoro::Task<Result<bool>> V2PlaybackContentImpl::fetchDownloaded(
    std::shared_ptr<bool> alive, RegisteredPlaybackTrack track, SegmentKey key, fs::path file,
    PlaybackSourceDescriptor source, std::shared_ptr<std::optional<QUrl>> granted,
    std::chrono::milliseconds budget, std::shared_ptr<HttpCancelToken> cancellation)
{
    if (!*alive || !*granted)
        co_return false;
    const auto fetchKey = fetchKeyOf(track, key);
    ++m_fetching[fetchKey];
    auto attempt =
        fetchSegment(cancellation, m_clock() + budget, key, track, source, **granted, file);
    std::exception_ptr error;
    V2SegmentFetchResult outcome = V2SegmentFetchResult::Failure;
    try {
        outcome = co_await std::move(attempt);
    } catch (...) {
        error = std::current_exception();
    }
    if (*alive) {
        if (const auto found = m_fetching.find(fetchKey);
            found != m_fetching.end() && --found->second <= 0)
            m_fetching.erase(found);
    }
    if (error)
        std::rethrow_exception(error);
    co_return outcome == V2SegmentFetchResult::Success;
}

QCoro::Task<std::optional<V2DownloadSegmentResult>>
V2PlaybackContentImpl::promoteDownloaded(std::shared_ptr<bool> alive, V2PlaybackHandler *handler,
                                         RegisteredPlaybackTrack track, SegmentKey key,
                                         fs::path file, std::function<void()> progress)
{
    std::function<bool()> isCurrent = [alive, handler, track] {
        return *alive && handler->isCurrent(track);
    };
    const SegmentCacheMetadataStore store;
    auto promoting = store.promote(isCurrent, key, file);
    const bool kept = co_await std::move(promoting);
    if (!kept || !*alive)
        co_return V2DownloadSegmentResult{std::nullopt,
                                          "download authorization changed before promotion"};
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error)
        co_return V2DownloadSegmentResult{std::nullopt, "shared segment fetch failed"};
    if (progress)
        progress();
    co_return V2DownloadSegmentResult{static_cast<std::int64_t>(size), std::nullopt};
}

} // namespace zavro

/*
 * Fetches HLS playlists from a track's sources, files their segments by key and merges them into
 * one canonical manifest per track. A load goes from manifestUri, which picks the address, through
 * the upstream request and the parser to persistManifest, and indexManifest then makes the
 * segments findable for referenceFor, keyOfReference and the legacy file lookups. String keys tell
 * tracks apart in the maps, and canonical writes queue per track in m_persistChains. Coroutines
 * that touch members after a suspension keep a copy of m_alive and test it first, because the
 * index may be gone by then.
 */
#include "data/services/media_server/v2/v2_manifest_index.h"

#include "core/result/file_failure.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/v2/hls_playlist_parser.h"
#include "data/services/media_server/v2/v2_content_keys.h"

#include <QFile>
#include <QIODevice>
#include <QUrlQuery>

#include <exception>

namespace zavro {

namespace {

namespace fs = std::filesystem;
using v2content::accountTrackKey;
using v2content::isSuccess;
using v2content::trackKey;

// The zero bytes end the track key and the purpose name, so the prefix of a track "a" can't match
// the text of a track "ab". reportIneligibleSources appends the source kind to it and
// clearIneligibleReports erases by it, so both have to build it here.
std::string manifestWaitPrefix(const RegisteredPlaybackTrack &track,
                               PlaybackManifestPurpose purpose)
{
    std::string prefix = trackKey(track);
    prefix.push_back('\0');
    prefix += memberName(purpose);
    prefix.push_back('\0');
    return prefix;
}

} // namespace

V2ManifestIndex::V2ManifestIndex(V2PlaybackHandler &handler) : m_handler(handler) {}

// Clears the flag before anything else, so that a coroutine woken by the loop below sees the index
// as gone and leaves its members alone.
V2ManifestIndex::~V2ManifestIndex()
{
    *m_alive = false;
    // Writes queued behind another one wait on these outcomes and would not resume if they stayed
    // unsettled. The map is emptied first, so the loop walks a container that no resumed coroutine
    // can reach.
    for (const auto &[key, chain] : std::exchange(m_persistChains, {}))
        chain->complete(true);
}

// Erases the remembered reports of every source kind for this track and purpose; the track's other
// purposes keep theirs.
void V2ManifestIndex::clearIneligibleReports(const RegisteredPlaybackTrack &track,
                                             PlaybackManifestPurpose purpose)
{
    const auto prefix = manifestWaitPrefix(track, purpose);
    std::erase_if(m_manifestWaitDiagnostics,
                  [&prefix](const std::string &text) { return text.starts_with(prefix); });
}

void V2ManifestIndex::reportIneligibleSources(const RegisteredPlaybackTrack &track,
                                              PlaybackManifestPurpose purpose)
{
    auto &upstream = m_handler.upstream();
    for (const auto &source : track.track.sources) {
        const auto text = manifestWaitPrefix(track, purpose) + memberName(source.kind);
        // An insert that finds the text already there means that this source was reported for this
        // purpose before, so repeated manifest requests don't repeat the line.
        if (!m_manifestWaitDiagnostics.insert(text).second)
            continue;
        const auto word = [](bool value) { return value ? "true" : "false"; };
        upstream.report(std::string("manifest-source-ineligible allowed=") +
                            word(upstream.isKindEnabled(source.kind)) +
                            " circuitReady=" + word(upstream.isReady(track, source.kind)),
                        source.kind, track.track.trackId);
    }
}

// Fetches, parses, persists and indexes, in that order. A missing address or a missing response
// returns none without a failure being recorded here; a refused status, an unreadable body, a bad
// playlist or a failed write is recorded against the source.
QCoro::Task<std::optional<HlsManifest>>
V2ManifestIndex::loadSourceManifest(PlaybackManifestPurpose purpose, bool force,
                                    RegisteredPlaybackTrack track, PlaybackSourceDescriptor source)
{
    // Copied into the coroutine's frame, because the member itself can't be read once the index is
    // destroyed.
    const auto alive = m_alive;
    if (!force) {
        // Playlists are stored per source kind and purpose, so one purpose doesn't answer for
        // another. The manifest is copied out, since a later load may replace the stored one.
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
    // Only a cloud source with a grant can be given a new address; for other sources the first
    // refusal is final.
    const bool grantBacked = kind == SourceKind::Cloud && source.usesGrant;
    bool renewed = false;
    // Runs at most twice: a second pass needs a renewal, and `renewed` keeps another refusal from
    // starting one more. With 403 and then 200 the source succeeds; with 403 twice it fails.
    while (true) {
        auto request = upstream.get(source, *uri, budgets, track);
        const auto response = co_await std::move(request);
        if (!*alive || !response)
            co_return std::nullopt;
        const int status = response->statusCode();
        if (isSuccess(status)) {
            std::optional<Failure> error;
            std::optional<HlsManifest> parsed;
            // Failures of reading, parsing and persisting, whether returned or thrown, end up in
            // `error`, so one place reports them, counts them against the source and closes the
            // response.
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
                // The merge may have to wait for earlier writes of the same track, so the flag is
                // tested again before its result is used.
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
            // The base is the address that really answered. After a renewal, relative segment
            // lines therefore resolve against the new grant.
            indexManifest(track, kind, purpose, *parsed, *uri);
            upstream.recordSourceSuccess(track, kind);
            response->close();
            co_return parsed;
        }
        upstream.report("manifest-source-http-" + std::to_string(status), kind, trackId);
        // A 404 is handled like 401 and 403, while a 500, for instance, goes straight to the
        // failure path. If the renewal yields an address, the first refusal isn't counted against
        // the source.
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
        // Reached by any other status, by a second refusal and by a renewal that gave no address.
        upstream.recordSourceFailure(track, kind);
        response->close();
        co_return std::nullopt;
    }
}

// Adds segments and removes none: one that has dropped out of a newer playlist keeps its reference
// and can still be found. If the same source lists a segment again, its reference is replaced and
// the latest base wins, while the references of other sources stay.
void V2ManifestIndex::indexManifest(const RegisteredPlaybackTrack &track, SourceKind kind,
                                    PlaybackManifestPurpose purpose, const HlsManifest &manifest,
                                    const QUrl &base)
{
    auto &index = m_index[trackKey(track)];
    index.manifests[kind][purpose] = manifest;
    for (const auto &segment : manifest.segments) {
        auto &indexed = index.segments[segment.key];
        indexed.references[kind] = V2SourceSegmentReference{segment.uri, base};
        // referenceFor walks these purposes to decide which playlists of another source to load
        // for the segment.
        indexed.purposes.insert(purpose);
    }
}

// Archive uses the granted address or the descriptor's own. Any other purpose derives the live
// address from the grant, or takes the descriptor's live address; a source that has none yields
// none, and no request is made.
QCoro::Task<std::optional<QUrl>> V2ManifestIndex::manifestUri(PlaybackManifestPurpose purpose,
                                                              RegisteredPlaybackTrack track,
                                                              PlaybackSourceDescriptor source,
                                                              bool renewGrant)
{
    const auto alive = m_alive;
    QUrl uri(QString::fromStdString(source.manifestUri));
    const bool grantBacked = source.kind == SourceKind::Cloud && source.usesGrant;
    if (grantBacked) {
        std::optional<std::string> granted;
        // Renewal is asked for after a refusal; the usual path resolves the grant for playback.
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
        // Without a granted address, the descriptor's manifest address stays in use.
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

// For example, the path /a/b/index.m3u8 becomes /a/b/live.m3u8. An address whose path is empty or
// just "/" comes back unchanged, as it has no last segment to replace.
QUrl V2ManifestIndex::liveManifestUri(const QUrl &uri)
{
    // Read fully encoded and written back in strict mode, so an escape such as %2F inside a folder
    // name stays an escape; decoding it would add a path separator.
    const auto path = uri.path(QUrl::FullyEncoded);
    const auto slash = path.lastIndexOf('/');
    if (path.isEmpty() || path == QStringLiteral("/") || slash < 0)
        return uri;
    QUrl live = uri;
    live.setPath(path.left(slash + 1) + QStringLiteral("live.m3u8"), QUrl::StrictMode);
    return live;
}

// Queues behind the track's previous write, then merges into the memo or, if there is none yet,
// through the store, which hands back the merged manifest to become the memo. Errors are returned
// as failures, not thrown.
QCoro::Task<Result<bool>> V2ManifestIndex::persistManifest(RegisteredPlaybackTrack track,
                                                           HlsManifest manifest)
{
    const auto alive = m_alive;
    const auto key = accountTrackKey(track, track.track.trackId);
    std::shared_ptr<Settled> previous;
    if (const auto found = m_persistChains.find(key); found != m_persistChains.end())
        previous = found->second;
    const auto mine = std::make_shared<Settled>();
    // Registered before the first suspension, which fixes the order: with A running, B waits for
    // A, and C, asked for next, finds B here and waits for B.
    m_persistChains[key] = mine;
    if (previous)
        co_await Settled::wait(previous);
    if (!*alive) {
        // A write queued behind this one still has to wake up to learn that the index is gone.
        mine->complete(true);
        co_return Failure::cancelled("playback content closed");
    }
    std::optional<Result<bool>> outcome;
    try {
        auto *handler = &m_handler;
        // Tests the flag before the handler, so the callback gives false without reaching for the
        // handler once the index is destroyed.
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
            // An empty value without a failure means that the track was no longer current: the
            // memo stays as it is and the outcome is false.
            if (*alive && written.ok() && written.value())
                m_canonical[key] = std::move(*written.value());
        }
    } catch (...) {
        outcome.emplace(failureFromException(std::current_exception()));
    }
    if (*alive) {
        const auto found = m_persistChains.find(key);
        // A later write may have put its own outcome here, or forget may have emptied the map.
        // Erasing without this comparison would drop the later write's entry, and the write after
        // that would run beside it.
        if (found != m_persistChains.end() && found->second == mine)
            m_persistChains.erase(found);
    }
    // Settled after a failure too, and only once the map is up to date, so the next writer in line
    // starts from the finished state.
    mine->complete(true);
    co_return std::move(*outcome);
}

// A track without a legacy playlist leaves quietly. Errors in reading, parsing and writing are
// gathered in `error` and reported as one event.
QCoro::Task<> V2ManifestIndex::loadLegacyManifest(RegisteredPlaybackTrack track,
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
        // The base is a file URL, so relative segment lines resolve to file URLs, the one scheme
        // that legacySegmentFile accepts.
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

// Takes only the file name from the reference and looks for it in the track's legacy directory. A
// playlist that names another folder still finds its files, and its paths can't lead out of that
// directory.
std::optional<fs::path> V2ManifestIndex::legacySegmentFile(const std::string &trackId,
                                                           const V2IndexedSegment &segment)
{
    const auto reference = segment.references.find(SourceKind::Local);
    if (reference == segment.references.end())
        return std::nullopt;
    const auto resolved = reference->second.resolved();
    if (resolved.scheme() != QStringLiteral("file"))
        return std::nullopt;
    const auto name = fs::path(resolved.toLocalFile().toStdString()).filename();
    // A reference ending in "/" has no file name, and "." or ".." would name a directory.
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    std::error_code error;
    fs::path directory;
    // The memo saves resolving the directory for each segment when legacyAvailableKeys walks a
    // whole track. It is tested on each use, so a directory that has been removed is resolved
    // again.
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

// The memo is handed out as a copy, so the caller's manifest doesn't change when a later playlist
// is merged.
QCoro::Task<std::optional<HlsManifest>>
V2ManifestIndex::canonicalManifest(RegisteredPlaybackTrack track)
{
    const auto key = accountTrackKey(track, track.track.trackId);
    if (const auto known = m_canonical.find(key); known != m_canonical.end())
        co_return HlsManifest(known->second);
    auto loading = m_handler.manifestStore().load(track);
    co_return co_await std::move(loading);
}

// Returns a copy because callers hold it across suspensions, during which a load can change the
// index or forget can empty it.
std::optional<V2IndexedSegment>
V2ManifestIndex::indexedSegment(const RegisteredPlaybackTrack &track, const SegmentKey &key) const
{
    const auto index = m_index.find(trackKey(track));
    if (index == m_index.end())
        return std::nullopt;
    const auto found = index->second.segments.find(key);
    if (found == index->second.segments.end())
        return std::nullopt;
    return found->second;
}

QCoro::Task<std::optional<V2SourceSegmentReference>>
V2ManifestIndex::referenceFor(RegisteredPlaybackTrack track, SegmentKey key,
                              PlaybackSourceDescriptor source)
{
    const auto alive = m_alive;
    auto indexed = indexedSegment(track, key);
    if (!indexed)
        co_return std::nullopt;
    if (const auto found = indexed->references.find(source.kind);
        found != indexed->references.end())
        co_return V2SourceSegmentReference(found->second);
    // Loads one purpose after another and stops at the first that makes the source list the
    // segment. The loop walks the copy in `indexed`, since a load can add purposes to the stored
    // set.
    for (const auto purpose : indexed->purposes) {
        // Not forced, so a playlist of this source that is already indexed costs no request.
        auto loading = loadSourceManifest(purpose, false, track, source);
        co_await std::move(loading);
        if (!*alive)
            co_return std::nullopt;
        // Looked up afresh, because a load changes the index and not the copy, and forget may have
        // dropped the track meanwhile.
        const auto again = indexedSegment(track, key);
        if (!again)
            co_return std::nullopt;
        if (const auto found = again->references.find(source.kind);
            found != again->references.end())
            co_return V2SourceSegmentReference(found->second);
    }
    co_return std::nullopt;
}

QCoro::Task<> V2ManifestIndex::refreshCloudSource(std::set<PlaybackManifestPurpose> purposes,
                                                  RegisteredPlaybackTrack track,
                                                  PlaybackSourceDescriptor source)
{
    if (source.kind != SourceKind::Cloud || !source.usesGrant)
        co_return;
    const auto alive = m_alive;
    // One renewal serves all purposes. The forced loads then replace the references of the
    // segments they list, which were built on the old address. An empty set renews the grant and
    // loads nothing.
    auto renewing = m_handler.grants().renew(track.track.trackId);
    co_await std::move(renewing);
    for (const auto purpose : purposes) {
        if (!*alive)
            co_return;
        auto loading = loadSourceManifest(purpose, true, track, source);
        co_await std::move(loading);
    }
}

// A URL with a "path" parameter of /x/seg7.ts and a URL whose own path is /y/seg7.ts both give
// seg7.ts, so a signed and a plain reference to one segment match. Text without a scheme or that
// parameter is used whole.
std::string V2ManifestIndex::segmentIdentity(const std::string &reference)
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
    // Decoding comes before the cut, because an escaped slash separates folders too:
    // %2Fx%2Fseg7.ts decodes to /x/seg7.ts and leaves seg7.ts.
    const auto decoded = QByteArray::fromPercentEncoding(identity.toUtf8()).toStdString();
    return decoded.substr(
        decoded.find_last_of('/') == std::string::npos ? 0 : decoded.find_last_of('/') + 1);
}

// Scans the track's segments in key order and returns the first match. A reference without a file
// name, such as one ending in "/", gives none.
std::optional<SegmentKey> V2ManifestIndex::keyOfReference(const RegisteredPlaybackTrack &track,
                                                          SourceKind kind,
                                                          const std::string &reference) const
{
    const auto wanted = segmentIdentity(reference);
    const auto index = m_index.find(trackKey(track));
    if (wanted.empty() || index == m_index.end())
        return std::nullopt;
    for (const auto &[candidate, segment] : index->second.segments) {
        const auto found = segment.references.find(kind);
        const auto text = found == segment.references.end() ? std::string{} : found->second.uriText;
        if (!text.empty() && segmentIdentity(text) == wanted)
            return candidate;
    }
    return std::nullopt;
}

std::set<SegmentKey> V2ManifestIndex::legacyAvailableKeys(const RegisteredPlaybackTrack &track)
{
    std::set<SegmentKey> keys;
    const auto &trackId = track.track.trackId;
    if (const auto found = m_index.find(trackKey(track)); found != m_index.end()) {
        for (const auto &[key, segment] : found->second.segments) {
            const auto file = legacySegmentFile(trackId, segment);
            std::error_code error;
            // On an error file_size returns the largest value of its type, which would pass the
            // size test, so the error code has to be checked as well. Empty files don't count as
            // available.
            if (file && fs::file_size(*file, error) >= 1 && !error)
                keys.insert(key);
        }
    }
    return keys;
}

// Later requests start again from the sources and the store. The chain outcomes are let go without
// being settled here; each running write settles its own.
void V2ManifestIndex::forget()
{
    m_index.clear();
    m_canonical.clear();
    m_manifestWaitDiagnostics.clear();
    m_legacyDirectories.clear();
    // The writes still running check their registration themselves; a new account's writes of
    // the same track go to another directory, so they need not wait for them.
    m_persistChains.clear();
}

QCoro::Task<> V2ManifestIndex::quiesce()
{
    // Taken before the first suspension: `forgetAccount` follows at once.
    std::vector<std::shared_ptr<Settled>> chains;
    // Copied because a write erases its own entry when it ends, and forget may clear the map,
    // while this coroutine is suspended. Writes asked for later aren't waited for.
    for (const auto &[key, chain] : m_persistChains)
        chains.push_back(chain);
    for (const auto &chain : chains)
        co_await Settled::wait(chain);
}

} // namespace zavro

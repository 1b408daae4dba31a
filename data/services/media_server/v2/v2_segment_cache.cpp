/*
 * Keeps media segments on disk, each a ".ts" file with a sidecar record, and answers player
 * requests from them. A request's path comes from segmentFile, isValidCacheFile decides whether
 * the file there can be served, and fileResponse streams it. A missing segment is filled by
 * fetchSegment from upstream or by adoptLegacySegment from an older cache file; both write to a
 * temporary name, hash it, write its sidecar and let moveIntoPlace swap the pair in. Validation
 * results and track directories are memoised until forget. The coroutines copy the shared alive
 * flag and test the copy after each wait before touching members, as the cache may be destroyed
 * meanwhile.
 */
#include "data/services/media_server/v2/v2_segment_cache.h"

#include "core/result/file_failure.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"
#include "data/services/media_server/v2/v2_content_keys.h"
#include "data/services/remote/http_client.h"

#include <QFile>
#include <QIODevice>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>

namespace zavro {

namespace {

namespace fs = std::filesystem;
using v2content::accountTrackKey;
using v2content::isSuccess;
using v2content::plain;

// Copies go through memory in pieces of at most this size, 262144 bytes, so a large segment is not
// held whole.
constexpr qint64 copyChunk = 256 * 1024;

/// A plain decimal integer from 0, as the cache names its directories and segments.
std::optional<std::int64_t> cacheNumber(std::string_view text)
{
    // The digit check comes first because from_chars would accept a leading minus: "-1" must give
    // none, not a negative key.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: "9223372036854775808" is one past the int64 maximum, so
    // from_chars reports an error and the name is skipped.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// The handler is kept by reference and must outlive the cache's use of it. The clock is compared
// with steady-clock fetch deadlines, while temporary names use the system clock.
V2SegmentCache::V2SegmentCache(V2PlaybackHandler &handler, Clock clock)
    : m_handler(handler), m_clock(std::move(clock))
{}

// Running coroutines and the guards of open responses hold their own reference to this flag, so
// they can still read it after the cache is gone and stop there.
V2SegmentCache::~V2SegmentCache()
{
    *m_alive = false;
}

// Counts the fetches running for a key, so that isValidCacheFile leaves their files alone. Pair
// each call with one endFetch: after two begins, the first end leaves the count at 1 and the key
// stays protected.
void V2SegmentCache::beginFetch(const std::string &fetchKey)
{
    ++m_fetching[fetchKey];
}

void V2SegmentCache::endFetch(const std::string &fetchKey)
{
    // An unknown key is ignored, and the entry goes when its count reaches zero, since
    // isValidCacheFile tests only for the entry's presence.
    if (const auto found = m_fetching.find(fetchKey);
        found != m_fetching.end() && --found->second <= 0)
        m_fetching.erase(found);
}

// Drops what was learned from disk; the files stay, and the next request checks them again. The
// counts in m_fetching are kept because they belong to fetches that have yet to end.
void V2SegmentCache::forget()
{
    m_validated.clear();
    m_trackDirectories.clear();
}

// Lists the segments on disk by walking the track directory, laid out as
// discontinuity/sequence.ts: "0/17.ts" becomes the key with discontinuity 0 and sequence 17. This
// is a cheap look: a non-empty file with a sidecar beside it counts, without reading the record or
// hashing. An unresolvable directory gives an empty set, and a read error ends that level with
// what was found so far.
std::set<SegmentKey> V2SegmentCache::storedKeys(const RegisteredPlaybackTrack &track) const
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
                // Also skips unfinished copies, whose names continue after the ending, as in
                // "17.ts.tmp-5".
                if (!name.ends_with(".ts"))
                    continue;
                // Cuts the three characters of ".ts": "17.ts" leaves "17".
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
    return keys;
}

// Needs an active account, a stored manifest and at least one segment whose sidecar names this
// track and the file's real length. The first match ends the search, so true does not mean that
// every segment is present. It reads the disk synchronously and does not hash.
bool V2SegmentCache::hasLocalSnapshot(const std::string &trackId) const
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
    // Either the current manifest or its previous copy is enough.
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
            // The length comparison rejects a cut-off file: a record of 1000 bytes beside a file
            // of 900 does not count.
            const auto sidecar = SegmentCacheMetadataStore::readSync(entry->path());
            if (sidecar && sidecar->key.trackId == trackId &&
                sidecar->length == static_cast<std::int64_t>(size))
                return true;
        }
        // A read error inside one directory ends the whole search with false, even if later
        // directories might hold a match.
        if (inner)
            return false;
    }
    return false;
}

// The 503 for a segment that cannot be served now. It asks the client to retry after one second,
// and the failure header tells a cloud policy block from an ordinary wait.
MediaResponse V2SegmentCache::segmentWait(const RegisteredPlaybackTrack &track) const
{
    const bool blocked = m_handler.upstream().isCloudPolicyBlocked(track);
    return plain(503, "segment temporarily unavailable",
                 {{"retry-after", "1"},
                  {"x-zavro-playback-failure", blocked ? "cloud-policy-block" : "segment-wait"},
                  {"cache-control", "no-cache"}});
}

Result<fs::path> V2SegmentCache::segmentFile(const RegisteredPlaybackTrack &track,
                                             const SegmentKey &key)
{
    // Negative numbers would make names such as "-1.ts", which cacheNumber refuses to read back.
    if (key.discontinuitySequence < 0 || key.mediaSequence < 0)
        return Failure::notFound("Invalid segment key");
    // Deriving the directory hashes the owner and resolves every component of the path against
    // the cache root: once per track and account, not once per segment request.
    const auto memoKey = accountTrackKey(track, track.track.trackId);
    auto found = m_trackDirectories.find(memoKey);
    if (found == m_trackDirectories.end()) {
        auto directory = m_handler.cacheLayout().trackDirectory(track);
        // A failure is returned without being memoised, so the next request tries to resolve the
        // directory again.
        if (!directory.ok())
            return directory.failure();
        found = m_trackDirectories.emplace(memoKey, std::move(directory).value()).first;
    }
    return found->second / std::to_string(key.discontinuitySequence) /
           (std::to_string(key.mediaSequence) + ".ts");
}

// Size and modification time to the nanosecond, the fingerprint m_validated compares. None when
// the path cannot be read or is not a regular file.
std::optional<V2SegmentCache::ValidatedFile> V2SegmentCache::fileState(const fs::path &file)
{
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return ValidatedFile{static_cast<std::uintmax_t>(status.st_size), status.st_mtim.tv_sec,
                         status.st_mtim.tv_nsec};
}

// Tells whether the file can be served for this key, and deletes a broken pair so that it can be
// fetched anew. Only a new or changed file gets the full check; a rewrite to the same size still
// changes the time and so misses the memo.
bool V2SegmentCache::isValidCacheFile(const fs::path &file, const SegmentKey &key,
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
    // The memo entry described an earlier state of the file and must not vouch for this one.
    m_validated.erase(file);
    // A running fetch of this key is replacing the file: what looks broken is its work in
    // progress, and the fetch's own answer follows.
    if (m_fetching.count(fetchKey))
        return false;
    removeFileQuietly(file);
    removeFileQuietly(SegmentCacheMetadataStore::fileFor(file));
    return false;
}

// Replaces the segment and its sidecar with the temporary pair, whose sidecar must already be
// written. It throws when a rename fails, and the old pair is gone by then; the callers catch this
// and clean up the temporary files.
void V2SegmentCache::moveIntoPlace(const fs::path &temporary, const fs::path &file,
                                   const char *what)
{
    // The sidecar goes first, so the segment is never seen in place without the record it is
    // checked against.
    const auto sidecar = SegmentCacheMetadataStore::fileFor(file);
    removeFileQuietly(file);
    removeFileQuietly(sidecar);
    fs::rename(SegmentCacheMetadataStore::fileFor(temporary), sidecar);
    std::error_code renameError;
    fs::rename(temporary, file, renameError);
    if (renameError) {
        // Without its segment the new sidecar would describe nothing, so it is taken back before
        // the error is raised.
        removeFileQuietly(sidecar);
        throw fs::filesystem_error(what, temporary, file, renameError);
    }
    // The file was hashed under its temporary name by the caller, so remembering it spares the
    // next request a full check.
    rememberValid(file);
}

void V2SegmentCache::rememberValid(const fs::path &file)
{
    if (const auto state = fileState(file))
        m_validated[file] = *state;
}

// Streams an already validated file. The guard ends the transfer when the cache is destroyed, the
// request is cancelled, or the handle no longer resolves to the same owner and account epoch.
MediaResponse V2SegmentCache::fileResponse(const fs::path &file,
                                           const RegisteredPlaybackTrack &track,
                                           std::shared_ptr<HttpCancelToken> cancellation) const
{
    auto *registry = &m_handler.registry();
    const auto alive = m_alive;
    auto guard = [registry, alive, track, cancellation] {
        // The flag is tested first because the registry pointer is used only while the cache is
        // alive. Here the cancellation may be null, unlike in stillWanted.
        if (!*alive || (cancellation && cancellation->isCancelled()))
            return false;
        const auto resolved = registry->resolve(track.handleId, track.track.trackId);
        return resolved && resolved->ownerUserId == track.ownerUserId &&
               resolved->accountEpoch == track.accountEpoch;
    };
    // A plain file, so the server sends it by sendfile; the guard is asked before each part.
    auto device = std::make_unique<QFile>(QString::fromStdString(file.string()));
    // The file may have vanished since it was checked; the player is then told to retry.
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

// True while the result of a fetch or copy may still be stored. The cancellation must not be null.
// After a wait, test the local copy of the alive flag before calling this, since it reads members.
bool V2SegmentCache::stillWanted(const RegisteredPlaybackTrack &track,
                                 const std::shared_ptr<HttpCancelToken> &cancellation) const
{
    return *m_alive && m_handler.isAccountCurrent(track) && !cancellation->isCancelled();
}

std::int64_t V2SegmentCache::temporaryStamp()
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Keeps stamps strictly increasing, so two temporary files of this cache never share one: with
    // a last stamp of 1000 and a clock set back to 990, the result is 1001.
    m_lastStamp = std::max(now, m_lastStamp + 1);
    return m_lastStamp;
}

// Downloads one segment into place. Failure covers both a source error and a result no longer
// wanted, but only the former is recorded against the source. GrantExpired is kept apart so the
// caller can tell a refused grant from a failing source.
QCoro::Task<V2SegmentFetchResult>
V2SegmentCache::fetchSegment(std::shared_ptr<HttpCancelToken> cancellation,
                             std::chrono::steady_clock::time_point deadline, SegmentKey key,
                             RegisteredPlaybackTrack track, PlaybackSourceDescriptor source,
                             QUrl uri, fs::path file)
{
    const auto alive = m_alive;
    if (!stillWanted(track, cancellation) || m_clock() >= deadline)
        co_return V2SegmentFetchResult::Failure;
    auto &upstream = m_handler.upstream();
    const auto kind = source.kind;
    // The request gets only what remains until the deadline: with 3.2 seconds left, 3200
    // milliseconds are handed on as the cap.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_clock());
    const auto budgets = V2UpstreamSources::cappedTo(V2UpstreamSources::budgetsFor(kind), left);
    auto requesting = upstream.get(source, uri, budgets, track, cancellation);
    const auto response = co_await std::move(requesting);
    if (!*alive || !response)
        co_return V2SegmentFetchResult::Failure;
    const int status = response->statusCode();
    if (!isSuccess(status)) {
        response->close();
        // A 401 or 403 on a granted cloud source concerns the grant, so it is not counted as a
        // source failure. A 404, or a 403 from a source without a grant, is.
        if (kind == SourceKind::Cloud && source.usesGrant && (status == 401 || status == 403))
            co_return V2SegmentFetchResult::GrantExpired;
        upstream.recordSourceFailure(track, kind);
        co_return V2SegmentFetchResult::Failure;
    }

    auto temporary = file;
    temporary += ".tmp-" + std::to_string(temporaryStamp());
    const auto temporarySidecar = SegmentCacheMetadataStore::fileFor(temporary);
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
            // No chunk, as opposed to a failed one, marks the end of the body.
            if (!*chunk)
                break;
            if (out.write(**chunk) != (*chunk)->size())
                throw FailureException(Failure::notAvailable("segment cache write"));
            count += (*chunk)->size();
        }
        // Buffered bytes may fail to reach the disk only here, and the hash below reads the file
        // back, so the data must be out first.
        if (!out.flush())
            throw FailureException(Failure::notAvailable("segment cache write"));
        out.close();
        if (!*alive)
            co_return V2SegmentFetchResult::Failure;
        // Catches a body that ended early: 900 bytes received against 1000 announced is a failure.
        // Without an announced length, the counted bytes are taken as they are.
        const auto announced = response->response().contentLength;
        if (announced && *announced != count)
            throw FailureException(
                Failure::decoding("content-length mismatch: " + std::to_string(count) +
                                  " != " + std::to_string(*announced)));
        // If interest ended during the download, the rest is skipped without an error, so the
        // source is not blamed.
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
            // Writing the sidecar suspended the coroutine, so the account and cancellation are
            // checked once more.
            if (stillWanted(track, cancellation)) {
                // Nothing waits from here to the end: no cancellation or account change can come
                // between the checks and the renames.
                moveIntoPlace(temporary, file, "segment cache rename");
                upstream.recordSourceSuccess(track, kind);
                written = true;
            }
        }
    } catch (...) {
        error = failureFromException(std::current_exception());
    }
    if (*alive)
        response->close();
    // After a successful move both names are already gone; otherwise this clears what the attempt
    // left behind.
    removeFileQuietly(temporary);
    removeFileQuietly(temporarySidecar);
    if (error && *alive) {
        upstream.report("segment-source-failed", kind, track.track.trackId, error);
        upstream.recordSourceFailure(track, kind);
    }
    co_return written ? V2SegmentFetchResult::Success : V2SegmentFetchResult::Failure;
}

// Copies a segment of the older cache into this one and leaves the original where it is. Its
// record is marked Persistent, where a fetched segment is Ephemeral. False means that nothing was
// adopted, be it for a missing or empty source, lost interest or an error.
QCoro::Task<bool> V2SegmentCache::adoptLegacySegment(std::shared_ptr<HttpCancelToken> cancellation,
                                                     std::optional<fs::path> legacy, SegmentKey key,
                                                     RegisteredPlaybackTrack track, fs::path file)
{
    const auto alive = m_alive;
    std::error_code sizeError;
    if (!legacy || fs::file_size(*legacy, sizeError) == 0 || sizeError)
        co_return false;
    if (!stillWanted(track, cancellation))
        co_return false;
    auto temporary = file;
    temporary += ".tmp-legacy-" + std::to_string(temporaryStamp());
    const auto temporarySidecar = SegmentCacheMetadataStore::fileFor(temporary);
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
        // The length is taken from the finished copy rather than the source, so the record
        // describes the file that will be served.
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
                moveIntoPlace(temporary, file, "legacy segment rename");
                adopted = true;
            }
        }
    } catch (...) {
        error = failureFromException(std::current_exception());
    }
    removeFileQuietly(temporary);
    removeFileQuietly(temporarySidecar);
    // A failed copy is only reported; unlike in fetchSegment, no source failure is recorded.
    if (error && *alive)
        m_handler.upstream().report("legacy-segment-adoption-failed", SourceKind::Local,
                                    track.track.trackId, error);
    co_return adopted;
}

} // namespace zavro

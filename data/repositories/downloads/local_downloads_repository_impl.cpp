/*
 * Builds the list of sessions whose videos are on disk, answers questions about local data, and
 * passes deletions to the download engine. For the list, each update of the session documents goes
 * through `offer` to a single running `runBuilds` loop, which has `buildEntries` scan the disk on
 * a worker and join the result with the documents. Media without a v2 copy is checked segment by
 * segment against its playlist. The destructor clears the shared flag `m_alive`; the list loop,
 * the join and the deletions hold their own reference to it and look at it after waiting, because
 * `this` may be gone by then.
 */
#include "data/repositories/downloads/local_downloads_repository_impl.h"

#include "core/stream/stream_combinators.h"
#include "crdt/document/crdt_document.h"
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/media_cache/media_cache_repository_impl.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/session/session_document.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/downloads/segment_download_service.h"
#include "domain/features/downloads/session_download_engine.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <map>
#include <set>

namespace zavro {

namespace {

using Entries = std::vector<LocalSessionEntry>;

constexpr const char *localPlaylistName = "playlist-vod.m3u8";

/// What the disk holds of one media id, over all its inventories.
struct IndexedMedia
{
    // Summed over the inventories, so a v2 copy of 100 bytes beside a legacy one of 50 gives 150.
    std::int64_t bytes = 0;
    /// The legacy format folders, each once.
    std::vector<std::string> formats;
    /// The v2 copy's completeness; none without a v2 copy.
    std::optional<bool> v2Complete;
};

/// The non-empty text ids of the session's video entries, in entry order, each once.
std::vector<std::string> videoIdsOf(const CrdtMaterializer &materializer,
                                    const CrdtDocument &document)
{
    // Video entries without an "id", with one that is not text, or with an empty one are passed
    // over: "a", 7, "", "b", "a" gives "a", "b".
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto &entry : materializer.sessionVideoEntries(document)) {
        const auto &json = entry.get();
        const auto id = json.find("id");
        if (id == json.end() || !id->is_string())
            continue;
        auto text = id->get<std::string>();
        if (!text.empty() && seen.insert(text).second)
            ids.push_back(std::move(text));
    }
    return ids;
}

std::string titleOf(const CrdtMaterializer &materializer, const CrdtDocument &document)
{
    // A title that cannot be read, is absent or is empty falls back to the document id, so an
    // entry gets a name whatever state its title is in.
    const auto title = materializer.titleOf(document);
    if (title && title.value() && !title.value()->empty())
        return *title.value();
    return document.id;
}

std::chrono::system_clock::time_point recordedAtOf(const CrdtMaterializer &materializer,
                                                   const CrdtDocument &document)
{
    // The scheduled start wins; without one the creation stamp serves, read as milliseconds since
    // the clock's epoch, so 1000 means one second after it.
    if (const auto start = materializer.sessionScheduledStart(document))
        return *start;
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(document.meta.createdAt.millis));
}

} // namespace

/// One listener activation of `watchAll`: the newest list still to be built, and whether a build
/// runs. Cancelled when the last listener leaves.
struct LocalDownloadsRepositoryImpl::ListBuild
{
    // Weak, so that a build in progress does not itself keep the stream alive; the loop locks it
    // after each build and stops when it is gone.
    std::weak_ptr<detail::StreamCore<Entries>> out;
    // A single slot, not a queue: filled by `offer`, emptied by `runBuilds`.
    std::optional<std::vector<CrdtDocument>> pending;
    bool running = false;
    bool cancelled = false;
};

LocalDownloadsRepositoryImpl::LocalDownloadsRepositoryImpl(Dependencies dependencies)
    : m_deps(std::move(dependencies))
{}

// The flag falls before the tasks are closed, so whatever still resumes or calls back from here on
// finds it false and leaves the members alone.
LocalDownloadsRepositoryImpl::~LocalDownloadsRepositoryImpl()
{
    *m_alive = false;
    m_tasks.close();
}

Stream<Entries> LocalDownloadsRepositoryImpl::watchAll()
{
    return detail::derivedStream<Entries>(
        [this, alive = m_alive](const std::shared_ptr<detail::StreamCore<Entries>> &out) {
            detail::Upstream upstream;
            // A stream can be listened to after the repository ended; it then gets an upstream
            // without subscriptions, and `m_deps` is not touched.
            if (!*alive)
                return upstream;
            auto build = std::make_shared<ListBuild>();
            build->out = out;
            upstream.subscriptions.push_back(
                m_deps.documents.watchDocumentsByType(std::string(SessionKeys::type))
                    .listen(
                        [this, alive, build](const std::vector<CrdtDocument> &documents) {
                            if (*alive)
                                offer(build, documents);
                        },
                        [out](std::exception_ptr error) { out->addError(std::move(error)); }));
            // A shared_ptr with a null pointer still runs its deleter when the last owner lets go.
            // Releasing the upstream state therefore cancels the build, and a disk walk under way
            // ends without emitting.
            upstream.state =
                std::shared_ptr<void>(nullptr, [build](void *) { build->cancelled = true; });
            return upstream;
        });
}

void LocalDownloadsRepositoryImpl::offer(const std::shared_ptr<ListBuild> &build,
                                         const std::vector<CrdtDocument> &documents)
{
    // A newer list replaces one still waiting: only the newest is worth the walk of the disk.
    build->pending = documents;
    // The running loop picks the slot up by itself. If B and then C arrive while A is being built,
    // B is replaced and only A and C are built.
    if (build->running)
        return;
    // Set before the call, because a QCoro task runs at once up to its first suspension and may
    // use the build's state before `start` receives it.
    build->running = true;
    m_tasks.start(runBuilds(m_alive, build));
}

// Both pointers are taken by value so that they live in the coroutine frame, independent of the
// repository and the listener.
QCoro::Task<void> LocalDownloadsRepositoryImpl::runBuilds(std::shared_ptr<bool> alive,
                                                          std::shared_ptr<ListBuild> build)
{
    while (!build->cancelled && build->pending) {
        auto documents = std::move(*build->pending);
        // Moving out of an optional leaves it engaged. Without the reset the loop would take the
        // emptied list for a new one, and a list arriving during the wait could not be told apart.
        build->pending.reset();
        auto building = buildEntries(std::move(documents));
        auto entries = co_await std::move(building);
        if (!*alive || build->cancelled)
            co_return;
        const auto out = build->out.lock();
        if (!out)
            co_return;
        // A failed build is reported as a stream error and does not end the loop: a list that
        // arrived meanwhile is still built.
        if (entries)
            out->add(entries.value());
        else
            out->addError(std::make_exception_ptr(FailureException(entries.failure())));
    }
    // Nothing suspends between the failed loop test and this line, so a list offered later finds
    // `running` false and starts a new loop.
    build->running = false;
}

QCoro::Task<Result<std::vector<MediaDownloadInventory>>> LocalDownloadsRepositoryImpl::inventory()
{
    // The worker reads only its own copy of the path.
    QFuture<Result<std::vector<MediaDownloadInventory>>> future = QtConcurrent::run(
        [root = m_deps.downloadRoot]() -> Result<std::vector<MediaDownloadInventory>> {
            // Exceptions are turned into a failure on the worker itself, so callers deal with a
            // Result only.
            try {
                return FilesystemDownloadScanner(root).listAllMediaDownloads();
            } catch (const std::exception &e) {
                return Failure::unknown(e.what());
            }
        });
    Result<std::vector<MediaDownloadInventory>> listed = co_await future;
    co_return listed;
}

// Joins one disk scan with the session documents. Sessions without any video on disk are left out,
// and the rest are sorted with the newest recording first.
QCoro::Task<Result<Entries>>
LocalDownloadsRepositoryImpl::buildEntries(std::vector<CrdtDocument> documents)
{
    auto alive = m_alive;
    auto listing = inventory();
    auto listed = co_await std::move(listing);
    if (!*alive)
        co_return Failure::cancelled("The local downloads are gone");
    if (!listed)
        co_return listed.failure();
    std::map<std::string, IndexedMedia> index;
    for (const auto &found : listed.value()) {
        auto &media = index[found.mediaUuid];
        media.bytes += found.bytes;
        // Should a media id have several v2 inventories, the last one listed decides; legacy ones
        // only add their format.
        if (found.schema == DownloadCacheSchema::V2)
            media.v2Complete = found.isComplete;
        else if (std::find(media.formats.begin(), media.formats.end(), found.formatType) ==
                 media.formats.end())
            media.formats.push_back(found.formatType);
    }

    Entries entries;
    for (const auto &document : documents) {
        std::vector<std::string> kept;
        for (auto &id : videoIdsOf(m_deps.materializer, document))
            if (index.contains(id))
                kept.push_back(std::move(id));
        if (kept.empty())
            continue;
        LocalSessionEntry entry;
        entry.sessionId = document.id;
        entry.title = titleOf(m_deps.materializer, document);
        entry.recordedAt = recordedAtOf(m_deps.materializer, document);
        // Counts the videos found on disk, not those the session names: two of five present gives
        // 2.
        entry.mediaCount = static_cast<int>(kept.size());
        entry.isComplete = true;
        for (const auto &id : kept) {
            // The reference stays valid across the waits below, since the index is local to this
            // coroutine and is not changed after it was filled.
            const auto &media = index.at(id);
            entry.totalBytes += media.bytes;
            // A v2 copy settles the matter for its media id; legacy formats beside it add bytes
            // but are not tested.
            if (media.v2Complete) {
                entry.isComplete = entry.isComplete && *media.v2Complete;
                continue;
            }
            // Every format is tested, also after one failed: each may log its own failure.
            for (const auto &format : media.formats) {
                auto testing = isLegacyMediaComplete(id, format);
                const bool complete = co_await std::move(testing);
                if (!*alive)
                    co_return Failure::cancelled("The local downloads are gone");
                entry.isComplete = entry.isComplete && complete;
            }
        }
        entries.push_back(std::move(entry));
    }
    // Stable, so sessions recorded at the same moment keep the order of the documents.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LocalSessionEntry &a, const LocalSessionEntry &b) {
                         return a.recordedAt > b.recordedAt;
                     });
    co_return entries;
}

// Answers true only when the playlist can be read and has ended, and each segment it names is
// downloaded and not invalid. A missing playlist or listing is a quiet false; an exception is
// logged and gives false too.
QCoro::Task<bool> LocalDownloadsRepositoryImpl::isLegacyMediaComplete(std::string mediaId,
                                                                      std::string formatType)
{
    std::optional<std::string> failure;
    try {
        const auto text =
            m_deps.downloader.readLocalPlaylist(formatType, mediaId, localPlaylistName);
        if (!text)
            co_return false;
        const auto playlist = m_deps.downloader.parsePlaylistContent(*text);
        // Without its end tag the recording has not ended: more segments may come.
        if (!playlist || !playlist->hasEndTag)
            co_return false;
        auto listing = m_deps.status.getDownloadedSegmentFilenames(formatType, mediaId);
        const auto downloaded = co_await std::move(listing);
        if (!downloaded)
            co_return false;
        auto checking = m_deps.status.getInvalidSegmentFilenames(formatType, mediaId);
        const auto invalid = co_await std::move(checking);
        if (!invalid)
            co_return false;
        // With a.ts and b.ts in the playlist, both downloaded but b.ts invalid, the answer is
        // false. An ended playlist without segments passes.
        for (const auto &segment : playlist->segments)
            if (!downloaded->contains(segment.filename) || invalid->contains(segment.filename))
                co_return false;
        co_return true;
    } catch (const std::exception &e) {
        failure = e.what();
    }
    m_log.warning("Completeness check failed for " + mediaId + "/" + formatType,
                  ErrorInfo("failure", *failure));
    co_return false;
}

QCoro::Task<bool> LocalDownloadsRepositoryImpl::hasLocalData(std::string mediaId)
{
    auto listing = inventory();
    const auto listed = co_await std::move(listing);
    if (!listed) {
        m_log.warning("hasLocalData: the download folder cannot be read", listed.failure());
        co_return false;
    }
    // Asks for more than the list does: an inventory of zero bytes still puts a session in the
    // list but does not count as local data here.
    co_return std::any_of(listed->begin(), listed->end(), [&](const MediaDownloadInventory &found) {
        return found.mediaUuid == mediaId && found.bytes > 0;
    });
}

QCoro::Task<Result<void>> LocalDownloadsRepositoryImpl::deleteSession(std::string sessionId)
{
    // The engine is looked up on each call and may be absent; nothing has been read or deleted at
    // that point.
    const auto engine = m_deps.engine ? m_deps.engine() : nullptr;
    if (!engine)
        co_return Failure::unknown("The download engine is not available");
    auto alive = m_alive;
    // The document names the session's videos, also a copy an older version left without state
    // rows; the engine adds the videos its rows name (box-only recordings). Without a document
    // the rows alone name them, and the mark goes all the same.
    std::vector<std::string> videoIds;
    auto reading = m_deps.documents.getDocument(sessionId);
    const auto document = co_await std::move(reading);
    if (!*alive)
        co_return Failure::cancelled("The local downloads are gone");
    // Neither an unreadable nor a missing document stops the deletion; both leave `videoIds` empty
    // and are only logged.
    if (!document)
        m_log.warning("deleteSession: the document of " + sessionId + " cannot be read",
                      document.failure());
    else if (!*document)
        m_log.warning("deleteSession: no document for " + sessionId);
    else
        videoIds = videoIdsOf(m_deps.materializer, **document);
    auto deleting = engine->deleteSessionDownloadsOf(std::move(videoIds), std::move(sessionId));
    auto deleted = co_await std::move(deleting);
    // The revision moves only after a successful deletion and while the repository lives. The
    // caller gets the engine's result in either case.
    if (deleted && *alive)
        markChanged("session-download-deleted");
    co_return deleted;
}

QCoro::Task<Result<void>> LocalDownloadsRepositoryImpl::deleteAll()
{
    const auto engine = m_deps.engine ? m_deps.engine() : nullptr;
    if (!engine)
        co_return Failure::unknown("The download engine is not available");
    auto alive = m_alive;
    // Needs no documents, unlike the deletion of one session: the engine is given no ids.
    auto deleting = engine->deleteAllDownloads();
    auto deleted = co_await std::move(deleting);
    if (deleted && *alive)
        markChanged("all-downloads-deleted");
    co_return deleted;
}

// Scans the download folder on a worker at each call, with its own copy of the path; no total is
// kept between calls.
QCoro::Task<Result<std::int64_t>> LocalDownloadsRepositoryImpl::getTotalCacheBytes()
{
    QFuture<Result<std::int64_t>> future =
        QtConcurrent::run([root = m_deps.downloadRoot]() -> Result<std::int64_t> {
            try {
                return FilesystemDownloadScanner(root).getTotalCacheBytes();
            } catch (const std::exception &e) {
                return Failure::unknown(e.what());
            }
        });
    Result<std::int64_t> total = co_await future;
    co_return total;
}

void LocalDownloadsRepositoryImpl::markChanged(const char *reason)
{
    // The revision is optional; without one a deletion succeeds all the same and no change is
    // announced.
    if (m_deps.cacheRevision)
        m_deps.cacheRevision->markChanged(reason);
}

} // namespace zavro

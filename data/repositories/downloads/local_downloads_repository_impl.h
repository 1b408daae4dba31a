#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/local_downloads_repository.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;
class DownloadStatusService;
class MediaCacheRepositoryImpl;
class SegmentDownloadService;
struct CrdtDocument;
struct MediaDownloadInventory;

/// Turns the download folder and the session documents into the list of sessions with local
/// data. The folder is walked on a worker thread; everything else runs on the main thread. Its
/// deletions go through the download engine's one deletion routine and then bump the cache
/// revision. Main thread only; one per process.
class LocalDownloadsRepositoryImpl final : public LocalDownloadsRepository
{
public:
    struct Dependencies
    {
        DocumentRepository &documents;
        DownloadStatusService &status;
        const CrdtMaterializer &materializer;
        /// Reads and parses the local playlists.
        SegmentDownloadService &downloader;
        /// The media download folder.
        std::filesystem::path downloadRoot;
        DownloadEngineLookup engine;
        /// None when no counter was registered when the repository was built: then no deletion
        /// bumps the revision.
        MediaCacheRepositoryImpl *cacheRevision = nullptr;
    };

    explicit LocalDownloadsRepositoryImpl(Dependencies dependencies);
    ~LocalDownloadsRepositoryImpl() override;

    /// One build at a time, in order; a list that arrives while a build runs waits, and only the
    /// newest waiting list is built next.
    Stream<std::vector<LocalSessionEntry>> watchAll() override;
    QCoro::Task<bool> hasLocalData(std::string mediaId) override;
    QCoro::Task<Result<void>> deleteSession(std::string sessionId) override;
    QCoro::Task<Result<void>> deleteAll() override;
    QCoro::Task<Result<std::int64_t>> getTotalCacheBytes() override;

    /// The entries of `documents` over what the disk holds, newest first.
    QCoro::Task<Result<std::vector<LocalSessionEntry>>>
    buildEntries(std::vector<CrdtDocument> documents);

private:
    struct ListBuild;

    void offer(const std::shared_ptr<ListBuild> &build, const std::vector<CrdtDocument> &documents);
    QCoro::Task<void> runBuilds(std::shared_ptr<bool> alive, std::shared_ptr<ListBuild> build);
    /// Everything on disk, walked on a worker thread.
    QCoro::Task<Result<std::vector<MediaDownloadInventory>>> inventory();
    /// The local playlist of that media and format is closed and every segment it lists is on
    /// disk and sound; any failure on the way counts as not complete.
    QCoro::Task<bool> isLegacyMediaComplete(std::string mediaId, std::string formatType);
    void markChanged(const char *reason);

    Dependencies m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
    ZavroLogger m_log{"LocalDownloadsRepository"};
};

} // namespace zavro

#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/download_evictor.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DownloadOriginDao;
class DownloadStateRepository;
class OpenSessionPlayers;

/// Evicts automatic downloads, oldest mark first, until the required bytes are free. What a
/// candidate holds is measured on disk (both layouts) before it is deleted, and only measured
/// bytes count: a candidate with nothing on disk is cleaned of its rows and skipped. The disk is
/// read on a worker thread; everything else runs on the main thread.
class DownloadEvictorImpl final : public DownloadEvictor
{
public:
    struct Dependencies
    {
        DownloadOriginDao &origins;
        DownloadStateRepository &rows;
        /// The one deletion of a session's local data (files, rows, mark, idle progress).
        std::function<QCoro::Task<Result<void>>(std::string sessionId)> deleteSession;
        OpenSessionPlayers &openPlayers;
        /// Whether a playing handle holds the video as its main renderer's track; none when no
        /// playback runs in this process.
        std::function<bool(const std::string &mediaId)> isPrimaryTrackActive;
        /// The media download folder.
        std::filesystem::path downloadRoot;
        std::function<std::chrono::system_clock::time_point()> clock =
            std::chrono::system_clock::now;
    };

    /// What the disk holds of one session's videos.
    struct OnDisk
    {
        std::int64_t bytes = 0;
        /// A copy that may still grow: a v2 copy not complete, or a legacy playlist without its
        /// end tag (or one that cannot be read).
        bool growing = false;
    };

    explicit DownloadEvictorImpl(Dependencies dependencies);
    ~DownloadEvictorImpl() override;

    QCoro::Task<EvictionResult> evictUntilFree(std::int64_t requiredBytes) override;

    /// The look at the disk itself, on the calling thread; what is worth a warning is collected
    /// into `warnings`, to be logged on the main thread.
    static Result<OnDisk> inspect(const std::filesystem::path &downloadRoot,
                                  const std::set<std::string> &mediaIds,
                                  std::vector<std::string> &warnings);
    /// A line that is "#EXT-X-ENDLIST" followed by nothing but white space.
    static bool isFinalPlaylist(const std::string &text);

private:
    bool isServing(const std::string &sessionId, const std::set<std::string> &mediaIds) const;

    Dependencies m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"DownloadEvictorImpl"};
};

} // namespace zavro

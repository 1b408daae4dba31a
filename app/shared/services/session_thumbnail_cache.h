#pragma once

#include "app/shared/services/file_cache.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// The on-disk cache of the thumbnails of recorded videos, keyed "<videoId>:<stage>" (the video
/// model's `thumbnailCacheKey`). The official picture supersedes the two earlier stages: whenever
/// it is served, the video's "initial" and "session_plus_five" pictures are removed. Main thread
/// only; one instance for the process, held by the service locator.
class SessionThumbnailCache
{
public:
    static constexpr const char *cacheKey = "zavro_session_thumbnails_v1";
    static constexpr const char *indexFileName = "thumbnail-cache-index.json";
    /// 100 years of 365 days: entries never go stale.
    static constexpr auto stalePeriod = std::chrono::seconds{3'153'600'000};
    static constexpr std::size_t maxObjects = 100'000;

    /// The configuration inside the App's image cache folder.
    static FileCacheConfig config(std::filesystem::path imageCacheDir);

    explicit SessionThumbnailCache(std::shared_ptr<FileCache> files);
    ~SessionThumbnailCache();
    SessionThumbnailCache(const SessionThumbnailCache &) = delete;
    SessionThumbnailCache &operator=(const SessionThumbnailCache &) = delete;

    /// The cached file when the index holds one on disk, else download progress and the fetched
    /// file; keyed by the URL when no key is given. Serving an official picture, from disk or
    /// fresh, first removes the video's superseded pictures.
    Stream<Result<FileCacheEvent>> getFileStream(std::string url,
                                                 std::optional<std::string> key = std::nullopt);
    /// Removes the video's three pictures, "initial", "session_plus_five" and "official" in this
    /// order; the first failure stops it.
    Result<void> removeVideo(const std::string &videoId);

    FileCache &files() { return *m_files; }

private:
    void removeSuperseded(const std::string &key);

    std::shared_ptr<FileCache> m_files;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"SessionThumbnailCache"};
};

} // namespace zavro

#pragma once

#include "core/result/result.h"
#include "data/services/media_cache/media_cache_path_resolver.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class MediaCacheRepositoryImpl;

/// The media download folder on disk: root / media id / format folder / files. Every path it
/// builds stays under the root (peer names pass SafePath), every file it writes is written to a
/// temporary name and renamed onto its own, and every change it makes, or is told of, is marked
/// on the cache revision when there is one. Main thread only; owned by the segment downloader.
class MediaDownloadFolder
{
public:
    MediaDownloadFolder(std::filesystem::path root,
                        std::shared_ptr<MediaCacheRepositoryImpl> cacheRevision);

    /// The media's folder of `formatType`, made when it is not there yet.
    Result<std::filesystem::path> formatFolder(const std::string &formatType,
                                               const std::string &mediaId) const;
    /// Writes `content` to `name` + ".tmp" in `dir`, flushed, and renames it onto `name`.
    static Result<void> writeAtomically(const std::filesystem::path &dir, const std::string &name,
                                        const std::string &content);
    void markChanged(const std::string &reason, std::optional<std::string> mediaId);

    std::optional<std::string> readPlaylist(const std::string &formatType,
                                            const std::string &mediaId,
                                            const std::string &fileName) const;
    /// The offline playlist, the only one ever written or deleted on a caller's behalf.
    Result<void> writeOfflinePlaylist(const std::string &content, const std::string &formatType,
                                      const std::string &mediaId);
    Result<void> deleteOfflinePlaylist(const std::string &formatType, const std::string &mediaId);

    /// The whole folder; links inside are removed, never followed.
    Result<void> deleteAll();
    Result<void> deleteMedia(const std::string &mediaId);
    Result<void> deleteV2Track(const std::string &trackId);

private:
    std::filesystem::path m_root;
    MediaCachePathResolver m_paths;
    std::shared_ptr<MediaCacheRepositoryImpl> m_cacheRevision;
};

} // namespace zavro

/*
 * Creates, fills, reads and clears the folders that hold downloaded media. Media, format and
 * playlist names pass SafePath or the path resolver before they become a path, and content is
 * written through a temporary file and a rename. The methods that write or delete the offline
 * playlist and those that delete media mark the change only after the disk operation succeeded.
 * Creating a folder or calling writeAtomically marks nothing, so whoever writes that way has to
 * call markChanged afterwards.
 */
#include "data/services/download/media_download_folder.h"

#include "core/path/safe_path.h"
#include "core/result/file_failure.h"
#include "data/services/download/download_names.h"
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/media_cache/media_cache_repository_impl.h"

#include <fstream>
#include <system_error>

namespace zavro {

namespace fs = std::filesystem;

namespace {

/// Deletes `dir` with its contents when it lies under `root`; links inside are removed, never
/// followed.
Result<void> removeTreeUnder(const fs::path &root, const fs::path &dir)
{
    // With a relative root the recursive delete would depend on the process's working directory,
    // so it is refused before the disk is looked at.
    if (root.empty() || !root.is_absolute())
        return Failure::validation({}, "the download folder is not an absolute path");
    std::error_code error;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // present and is removed. A folder that is not there counts as deleted, which lets a deletion
    // be repeated.
    if (!fs::exists(fs::symlink_status(dir, error)))
        return {};
    // The root gets its own test because deleteAll passes it as `dir` too.
    if (dir != root && !SafePath::staysUnder(root, dir))
        return Failure::validation({}, "a media folder outside the download folder");
    fs::remove_all(dir, error);
    if (error)
        return fileSystemFailure("Cannot delete " + dir.filename().string(), error);
    return {};
}

} // namespace

// The resolver is built from m_root, not from the parameter, which has been moved from by then;
// m_root must therefore stay declared before m_paths.
MediaDownloadFolder::MediaDownloadFolder(fs::path root,
                                         std::shared_ptr<MediaCacheRepositoryImpl> cacheRevision)
    : m_root(std::move(root)), m_paths(m_root), m_cacheRevision(std::move(cacheRevision))
{}

Result<fs::path> MediaDownloadFolder::formatFolder(const std::string &formatType,
                                                   const std::string &mediaId) const
{
    auto dir = m_paths.resolveDir(formatType, mediaId);
    if (!dir)
        return dir.failure();
    std::error_code error;
    // A folder that already exists leaves `error` clear, so this can be asked for before each
    // download.
    fs::create_directories(*dir, error);
    if (error)
        return fileSystemFailure("Cannot create the format folder", error);
    return dir;
}

Result<void> MediaDownloadFolder::writeAtomically(const fs::path &dir, const std::string &name,
                                                  const std::string &content)
{
    auto target = SafePath::join(dir, {name});
    if (!target)
        return target.failure();
    // The temporary lies beside its target, so the rename stays on one file system and a reader
    // finds the old or the new content, not a half-written one. "a.m3u8" is written as
    // "a.m3u8.tmp" first; two writes of the same name share that file and must not overlap.
    const auto temporary = fs::path(target->string() + ".tmp");
    {
        // The block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        out.flush();
        // One test after the flush is enough for opening, writing and flushing, because a failed
        // stream stays failed.
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return Failure::unknown("Cannot write " + name);
        }
    }
    std::error_code error;
    fs::rename(temporary, *target, error);
    if (error) {
        // A separate code keeps the rename's own error for the message below.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fileSystemFailure("Cannot replace " + name, error);
    }
    return {};
}

void MediaDownloadFolder::markChanged(const std::string &reason, std::optional<std::string> mediaId)
{
    if (m_cacheRevision)
        m_cacheRevision->markChanged(reason, std::move(mediaId));
}

std::optional<std::string> MediaDownloadFolder::readPlaylist(const std::string &formatType,
                                                             const std::string &mediaId,
                                                             const std::string &fileName) const
{
    const auto file = m_paths.resolveFile(fileName, formatType, mediaId);
    // A refused name and an empty result both read as no playlist here, whereas
    // deleteOfflinePlaylist tells them apart.
    if (!file || !*file)
        return std::nullopt;
    return MediaCachePathResolver::readStoredPlaylist(**file);
}

Result<void> MediaDownloadFolder::writeOfflinePlaylist(const std::string &content,
                                                       const std::string &formatType,
                                                       const std::string &mediaId)
{
    const auto dir = formatFolder(formatType, mediaId);
    if (!dir)
        return dir.failure();
    auto written = writeAtomically(*dir, MediaCachePathResolver::offlinePlaylistName, content);
    if (!written)
        return written;
    markChanged("legacy-playlist-promoted", mediaId);
    return {};
}

Result<void> MediaDownloadFolder::deleteOfflinePlaylist(const std::string &formatType,
                                                        const std::string &mediaId)
{
    const auto file =
        m_paths.resolveFile(MediaCachePathResolver::offlinePlaylistName, formatType, mediaId);
    if (!file)
        return file.failure();
    // Nothing to delete is a success, and no change is marked since nothing changed.
    if (!*file)
        return {};
    std::error_code error;
    fs::remove(**file, error);
    if (error)
        return fileSystemFailure("Cannot delete the offline playlist", error);
    markChanged("playlist-deleted", mediaId);
    return {};
}

Result<void> MediaDownloadFolder::deleteAll()
{
    auto removed = removeTreeUnder(m_root, m_root);
    if (!removed)
        return removed;
    // No media id is given, because the change concerns the whole folder.
    markChanged("cache-cleared", std::nullopt);
    return {};
}

Result<void> MediaDownloadFolder::deleteMedia(const std::string &mediaId)
{
    // Checked before the join, so that an unfit id does not become a path at all. The folder
    // deleted below holds all formats of the media.
    if (!isSafeDownloadMediaName(mediaId))
        return Failure::validation({}, "Unsafe media name");
    const auto dir = SafePath::join(m_root, {mediaId});
    if (!dir)
        return dir.failure();
    auto removed = removeTreeUnder(m_root, *dir);
    if (!removed)
        return removed;
    markChanged("media-deleted", mediaId);
    return {};
}

Result<void> MediaDownloadFolder::deleteV2Track(const std::string &trackId)
{
    // This data is removed by a scanner over the same root, not by a path built here; the track id
    // stands in for the media id in the mark.
    const FilesystemDownloadScanner scanner(m_root);
    auto removed = scanner.deleteV2TrackData(trackId);
    if (!removed)
        return removed;
    markChanged("media-deleted", trackId);
    return {};
}

} // namespace zavro

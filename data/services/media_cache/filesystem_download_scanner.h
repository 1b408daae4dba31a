#pragma once

#include "data/services/media_cache/media_cache_path_resolver.h"
#include "domain/models/download/download_records.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// What the download folder holds for one media in one layout.
struct MediaDownloadInventory
{
    /// The legacy media folder's name, or for v2 the track id of the segments' sidecars.
    std::string mediaUuid;
    /// The legacy format folder's name, or "hlsHevcV1" for every v2 entry.
    std::string formatType;
    std::int64_t bytes = 0;
    DownloadCacheSchema schema = DownloadCacheSchema::Legacy;
    /// v2 only: the track's finalized manifest lists exactly the persisted segments. Legacy
    /// entries are judged from their playlist by their reader.
    bool isComplete = false;

    bool operator==(const MediaDownloadInventory &) const = default;
};

/// Reads and deletes what the media download folder holds, without any database: the legacy
/// tree root/<media>/<format>/ and the v2 tree root/v2/<owner>/<number>/<encoded track>/. Counts
/// the segment files of one media format in the legacy tree: the regular ".ts" files of every
/// matching format directory, a name found twice counting once (the first, in resolveDirs order).
/// Temporary transfers never count. Follows no links. A plain value over its root; synchronous,
/// so callers with a large tree run it on a worker thread.
class FilesystemDownloadScanner
{
public:
    static constexpr const char *v2FormatType = "hlsHevcV1";

    explicit FilesystemDownloadScanner(std::filesystem::path root) : m_resolver(std::move(root)) {}

    /// Everything on disk; a legacy entry needs at least one segment byte. The legacy entries in
    /// folder order, then the v2 ones; a media held in both layouts is listed once, as v2.
    Result<std::vector<MediaDownloadInventory>> listAllMediaDownloads() const;
    /// The same for these media only, walking only their folders; a legacy folder with a local
    /// playlist but no segment yet is listed with 0 bytes.
    Result<std::vector<MediaDownloadInventory>>
    listMediaDownloads(const std::set<std::string> &mediaIds) const;
    /// Deletes the media's legacy folder of that format; nothing when it does not exist.
    Result<void> deleteMediaDownload(const std::string &mediaId,
                                     const std::string &formatType) const;
    /// Deletes the v2 folders of the track under every owner and number.
    Result<void> deleteV2TrackData(const std::string &trackId) const;
    /// The lengths of all ".ts" files anywhere below the root; 0 without the root.
    Result<std::int64_t> getTotalCacheBytes() const;
    Result<void> deleteAll() const;
    /// Files an interrupted transfer left: a base name ending ".tmp" or ".next", or holding
    /// ".tmp-". Folders are never stale, and neither is what they hold by their name.
    Result<std::vector<std::filesystem::path>> collectStaleTempFiles() const;
    /// Deletes each file that still exists, in order.
    Result<void> deletePaths(const std::vector<std::filesystem::path> &paths) const;

    const MediaCachePathResolver &resolver() const { return m_resolver; }

    Result<std::int64_t> getDownloadedBytes(const std::string &formatType,
                                            const std::string &mediaId) const;
    /// Present files, whatever their content.
    Result<std::set<std::string>> getDownloadedSegments(const std::string &formatType,
                                                        const std::string &mediaId) const;
    /// Present files that do not look like an MPEG transport stream.
    Result<std::set<std::string>> getInvalidSegments(const std::string &formatType,
                                                     const std::string &mediaId) const;

private:
    struct SegmentFile
    {
        std::string name;
        std::filesystem::path path;
        std::int64_t bytes = 0;
    };
    Result<std::vector<SegmentFile>> segmentFiles(const std::string &formatType,
                                                  const std::string &mediaId) const;
    Result<std::vector<MediaDownloadInventory>>
    list(const std::optional<std::set<std::string>> &mediaIds) const;
    Result<std::vector<MediaDownloadInventory>>
    scanV2(const std::optional<std::set<std::string>> &mediaIds) const;

    MediaCachePathResolver m_resolver;
};

} // namespace zavro

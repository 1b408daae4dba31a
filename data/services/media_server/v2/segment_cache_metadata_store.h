#pragma once

#include "data/services/media_server/v2/segment_cache_metadata.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace zavro {

/// Reads, writes and promotes the sidecars of the v2 media cache. The one store of sidecars: the
/// downloads read and promote through it too. Stateless; main thread (the files are small, and
/// the digest of a segment is taken where the segment was just written or is about to be served).
class SegmentCacheMetadataStore
{
public:
    static constexpr std::string_view sidecarSuffix = ".metadata-v1.json";
    static constexpr std::string_view nextSuffix = ".next";

    /// <segment file>.metadata-v1.json.
    static std::filesystem::path fileFor(const std::filesystem::path &segmentFile);

    /// The accepted sidecar of a segment file; none when it is missing, unreadable, not JSON or
    /// refused. Never throws and never deletes.
    static std::optional<SegmentCacheMetadata> readSync(const std::filesystem::path &segmentFile);
    QCoro::Task<std::optional<SegmentCacheMetadata>> read(std::filesystem::path segmentFile) const;

    /// Writes the compact JSON to "<sidecar>.next", flushes it to disk and renames it over the
    /// sidecar, so a reader sees the old sidecar or the new one, never none. A file-system error
    /// is the failure; a ".next" left by an interrupted write is overwritten by the next one.
    QCoro::Task<Result<void>> writeAtomic(std::filesystem::path segmentFile,
                                          SegmentCacheMetadata record) const;

    /// Records a fetched segment as part of an offline copy. False for a missing or foreign
    /// sidecar, or when `isCurrent` (is the registration it was fetched for still the active
    /// one?) is false; true when it is persistent now. When the registration goes away during
    /// the write, the sidecar and the segment are deleted and the answer is false.
    QCoro::Task<bool> promote(std::function<bool()> isCurrent, SegmentKey key,
                              std::filesystem::path segmentFile) const;

    /// The full rule before a cached segment is served: the file and an accepted sidecar of this
    /// key exist, and the file's size and SHA-256 are the sidecar's.
    static bool isValidSegment(const std::filesystem::path &segmentFile, const SegmentKey &key);
    /// The lowercase hexadecimal SHA-256 of a file; none when it cannot be read.
    static std::optional<std::string> sha256Of(const std::filesystem::path &file);
};

} // namespace zavro

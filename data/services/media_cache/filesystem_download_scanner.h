#pragma once

#include "data/services/media_cache/media_cache_path_resolver.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace zavro {

/// Counts the segment files of one media format in the legacy download tree: the regular ".ts"
/// files of every matching format directory, a name found twice counting once (the first, in
/// resolveDirs order). Temporary transfers never count. Reads one level per format directory and
/// follows no links. Synchronous; main thread only.
class FilesystemDownloadScanner
{
public:
    explicit FilesystemDownloadScanner(std::filesystem::path root) : m_resolver(std::move(root)) {}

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

    MediaCachePathResolver m_resolver;
};

} // namespace zavro

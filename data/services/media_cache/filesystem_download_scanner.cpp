#include "data/services/media_cache/filesystem_download_scanner.h"

#include <system_error>

namespace zavro {

namespace fs = std::filesystem;

Result<std::vector<FilesystemDownloadScanner::SegmentFile>>
FilesystemDownloadScanner::segmentFiles(const std::string &formatType,
                                        const std::string &mediaId) const
{
    const auto dirs = m_resolver.resolveDirs(formatType, mediaId);
    if (!dirs)
        return dirs.failure();
    std::vector<SegmentFile> files;
    std::set<std::string> seen;
    for (const auto &dir : *dirs) {
        std::error_code error;
        fs::directory_iterator it(dir, error);
        if (error)
            return Failure::unknown("Cannot list " + dir.filename().string() + ": " +
                                    error.message());
        for (const auto &entry : it) {
            const auto name = entry.path().filename().string();
            std::error_code statError;
            // symlink_status: a link is never counted, so nothing outside the tree is read.
            if (!fs::is_regular_file(entry.symlink_status(statError)) || statError)
                continue;
            if (name.size() < 3 || name.compare(name.size() - 3, 3, ".ts") != 0)
                continue;
            if (!seen.insert(name).second)
                continue;
            const auto bytes = entry.file_size(statError);
            files.push_back({name, entry.path(), statError ? 0 : std::int64_t(bytes)});
        }
    }
    return files;
}

Result<std::int64_t> FilesystemDownloadScanner::getDownloadedBytes(const std::string &formatType,
                                                                   const std::string &mediaId) const
{
    const auto files = segmentFiles(formatType, mediaId);
    if (!files)
        return files.failure();
    std::int64_t total = 0;
    for (const auto &file : *files)
        total += file.bytes;
    return total;
}

Result<std::set<std::string>>
FilesystemDownloadScanner::getDownloadedSegments(const std::string &formatType,
                                                 const std::string &mediaId) const
{
    const auto files = segmentFiles(formatType, mediaId);
    if (!files)
        return files.failure();
    std::set<std::string> names;
    for (const auto &file : *files)
        names.insert(file.name);
    return names;
}

Result<std::set<std::string>>
FilesystemDownloadScanner::getInvalidSegments(const std::string &formatType,
                                              const std::string &mediaId) const
{
    const auto files = segmentFiles(formatType, mediaId);
    if (!files)
        return files.failure();
    std::set<std::string> names;
    for (const auto &file : *files)
        if (!isLikelyMpegTsSegment(file.path))
            names.insert(file.name);
    return names;
}

} // namespace zavro

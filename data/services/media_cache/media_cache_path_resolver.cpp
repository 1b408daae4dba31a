#include "data/services/media_cache/media_cache_path_resolver.h"

#include "core/disk/bounded_file.h"

#include "core/format/hls_tags.h"
#include "core/path/safe_path.h"
#include "core/result/file_failure.h"
#include "data/services/download/download_names.h"
#include "domain/models/download/download_records.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

namespace zavro {

namespace {

namespace fs = std::filesystem;

bool isUsableManifest(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string head(8192, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    const auto start = head.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string::npos)
        return false;
    return head.compare(start, hlsHeaderTag.size(), hlsHeaderTag) == 0 &&
           head.find(hlsExtinfTag) != std::string::npos;
}

} // namespace

std::string MediaCachePathResolver::normalizeFormatType(const std::string &formatType)
{
    return normalizeDownloadFormatType(formatType);
}

Result<std::vector<fs::path>>
MediaCachePathResolver::matchingDirs(const fs::path &mediaDir, const std::string &formatType) const
{
    std::vector<fs::path> found;
    std::error_code error;
    fs::directory_iterator it(mediaDir, error);
    if (error)
        return fileSystemFailure("Cannot list " + mediaDir.filename().string(), error);
    const auto wanted = normalizeFormatType(formatType);
    for (const auto &entry : it) {
        std::error_code typeError;
        const auto name = entry.path().filename().string();
        if (entry.is_directory(typeError) && SafePath::isSafeSegment(name) &&
            normalizeFormatType(name) == wanted && SafePath::staysUnder(m_root, entry.path()))
            found.push_back(entry.path());
    }
    // Directory listings come in no fixed order; name order makes the first match stable.
    std::sort(found.begin(), found.end());
    return found;
}

Result<fs::path> MediaCachePathResolver::resolveDir(const std::string &formatType,
                                                    const std::string &mediaId) const
{
    if (!isSafeDownloadMediaName(mediaId))
        return Failure::notFound("Unsafe media id");
    auto exact = SafePath::join(m_root, {mediaId, formatType});
    if (!exact)
        return exact.failure();
    std::error_code error;
    if (fs::is_directory(*exact, error) || !fs::is_directory(exact->parent_path(), error))
        return *exact;
    const auto matches = matchingDirs(exact->parent_path(), formatType);
    if (!matches)
        return matches.failure();
    return matches->empty() ? *exact : matches->front();
}

Result<std::vector<fs::path>> MediaCachePathResolver::resolveDirs(const std::string &formatType,
                                                                  const std::string &mediaId) const
{
    if (!isSafeDownloadMediaName(mediaId))
        return std::vector<fs::path>{};
    auto exact = SafePath::join(m_root, {mediaId, formatType});
    if (!exact)
        return std::vector<fs::path>{};
    std::error_code error;
    if (!fs::is_directory(exact->parent_path(), error))
        return std::vector<fs::path>{};
    std::vector<fs::path> dirs;
    if (fs::is_directory(*exact, error))
        dirs.push_back(*exact);
    const auto matches = matchingDirs(exact->parent_path(), formatType);
    if (!matches)
        return matches.failure();
    for (const auto &dir : *matches) {
        if (dir.filename() != exact->filename())
            dirs.push_back(dir);
    }
    return dirs;
}

Result<std::optional<fs::path>>
MediaCachePathResolver::resolveFile(const std::string &fileName, const std::string &formatType,
                                    const std::string &mediaId) const
{
    if (!SafePath::isSafeSegment(fileName))
        return std::optional<fs::path>{};
    const auto dirs = resolveDirs(formatType, mediaId);
    if (!dirs)
        return dirs.failure();
    for (const auto &dir : *dirs) {
        auto file = SafePath::join(dir, {fileName});
        if (!file || !SafePath::staysUnder(m_root, *file))
            continue;
        std::error_code error;
        const bool exists = fs::is_regular_file(*file, error);
        if (error && error != std::errc::no_such_file_or_directory)
            return fileSystemFailure("Cannot check existence of file", error);
        if (exists)
            return std::optional<fs::path>{*file};
    }
    return std::optional<fs::path>{};
}

bool MediaCachePathResolver::hasSnapshot(const std::string &formatType,
                                         const std::string &mediaId) const
{
    const auto dirs = resolveDirs(formatType, mediaId);
    if (!dirs)
        return false;
    return std::any_of(dirs->begin(), dirs->end(), [](const fs::path &dir) {
        return isUsableManifest(dir / MediaCachePathResolver::offlinePlaylistName);
    });
}

bool isLikelyMpegTsSegment(const fs::path &file)
{
    constexpr std::size_t packet = 188;
    std::error_code error;
    const auto length = fs::file_size(file, error);
    if (error || length < 2 * packet)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::array<unsigned char, 4 * packet> bytes{};
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto read = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    for (std::size_t start = 0; start < std::min(read, packet); ++start) {
        if (bytes[start] != 0x47)
            continue;
        std::size_t seen = 0;
        bool allSync = true;
        for (std::size_t k = start; k < read; k += packet) {
            ++seen;
            if (bytes[k] != 0x47) {
                allSync = false;
                break;
            }
        }
        if (allSync && seen >= 2)
            return true;
    }
    return false;
}

std::optional<std::string>
MediaCachePathResolver::readStoredPlaylist(const std::filesystem::path &file)
{
    auto text = BoundedFile::read(file, offlinePlaylistMaxBytes);
    if (!text)
        return std::nullopt;
    return std::move(text).value();
}

} // namespace zavro

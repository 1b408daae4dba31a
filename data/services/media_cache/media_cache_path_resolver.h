#pragma once

#include "core/result/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Finds files of the legacy per-media cache, laid out as root / media id / format directory,
/// where a format directory matches its format type after lower-casing and removing "_" (so
/// "HlsHevc" finds "hls_hevc"). Every name is joined through SafePath: a media id, format or file
/// name that is not one plain name finds nothing, and no media id names the v2 cache tree.
/// Synchronous; main thread only.
class MediaCachePathResolver
{
public:
    static constexpr const char *offlinePlaylistName = "playlist-vod.m3u8";
    /// The most a stored playlist can hold: the downloader writes it from a body of at most the
    /// HTTP client's 32 MiB, whose segment names it percent-encodes again (three bytes at most
    /// for each). A larger file is damaged.
    static constexpr std::size_t offlinePlaylistMaxBytes = std::size_t{96} << 20;

    /// The text of a stored playlist; none when it is missing, cannot be read, or is larger than
    /// `offlinePlaylistMaxBytes`, which is refused before any of it is read.
    static std::optional<std::string> readStoredPlaylist(const std::filesystem::path &file);

    explicit MediaCachePathResolver(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path &root() const { return m_root; }

    /// Lower-cased (ASCII letters only) without "_", so "HlsHevc" and "hls_hevc" match.
    static std::string normalizeFormatType(const std::string &formatType);

    /// root / media / format when it exists or the media directory is missing, else the first
    /// matching directory in name order, else root / media / format (not existing). A failure for
    /// unsafe names or a directory that cannot be listed.
    Result<std::filesystem::path> resolveDir(const std::string &formatType,
                                             const std::string &mediaId) const;
    /// The exact directory first when it exists, then every other matching one, in name order.
    Result<std::vector<std::filesystem::path>> resolveDirs(const std::string &formatType,
                                                           const std::string &mediaId) const;
    /// The existing file in the exact or the first matching format directory; none when absent
    /// or when a name is unsafe; a failure when the file system cannot be asked.
    Result<std::optional<std::filesystem::path>> resolveFile(const std::string &fileName,
                                                             const std::string &formatType,
                                                             const std::string &mediaId) const;
    /// A usable offline playlist exists: its first 8192 bytes, leading white space removed, start
    /// with "#EXTM3U" and contain "#EXTINF:". Never fails.
    bool hasSnapshot(const std::string &formatType, const std::string &mediaId) const;

private:
    Result<std::vector<std::filesystem::path>> matchingDirs(const std::filesystem::path &mediaDir,
                                                            const std::string &formatType) const;

    std::filesystem::path m_root;
};

/// A cheap plausibility test of an MPEG transport stream file: at least 376 bytes, and in its
/// first 752 bytes a sync byte 0x47 every 188 bytes from some offset below 188, at least twice.
/// A file that cannot be read is not one.
bool isLikelyMpegTsSegment(const std::filesystem::path &file);

} // namespace zavro

#pragma once

#include "data/services/media_server/v2/canonical_manifest_store.h"
#include "data/services/media_server/v2/playback_cache_layout.h"
#include "data/services/media_server/v2/segment_cache_metadata.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace zavro::test {

/// Writes `bytes` to `path`, making its folders first.
inline void writeDownloadFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A local playlist of `segments` two-second segments "seg<i>.ts"; `closed` ends it with the
/// end tag, as a finished recording's.
inline std::string legacyPlaylist(int segments, bool closed)
{
    std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
    for (int i = 0; i < segments; ++i)
        text += "#EXTINF:2.0,\nseg" + std::to_string(i) + ".ts\n";
    if (closed)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

/// A legacy copy of `media` in the download folder `root`: `segments` files "seg<i>.ts" of
/// `segmentBytes` each in its format folder and, when given, the local playlist
/// "playlist-vod.m3u8" with that text. Returns the format folder.
inline std::filesystem::path writeLegacyCopy(const std::filesystem::path &root,
                                             const std::string &media, int segments,
                                             std::size_t segmentBytes,
                                             std::optional<std::string> playlist,
                                             const std::string &format = "hlsHevc")
{
    const auto dir = root / media / format;
    std::filesystem::create_directories(dir);
    for (int i = 0; i < segments; ++i)
        writeDownloadFile(dir / ("seg" + std::to_string(i) + ".ts"),
                          std::string(segmentBytes, '\x47'));
    if (playlist)
        writeDownloadFile(dir / "playlist-vod.m3u8", *playlist);
    return dir;
}

/// The folder of a second-layout copy of `track` in the download folder `root`.
inline std::filesystem::path v2TrackDir(const std::filesystem::path &root, const std::string &track)
{
    return root / "v2" / "owner" / "7" / encodeTrackId(track);
}

/// A second-layout copy of `track` with one 376-byte segment and its sidecar; complete when its
/// manifest is finalized.
inline void writeV2Copy(const std::filesystem::path &root, const std::string &track, bool complete)
{
    const auto dir = v2TrackDir(root, track);
    const auto file = dir / "0" / "0.ts";
    writeDownloadFile(file, std::string(376, '\x47'));
    SegmentCacheMetadata sidecar;
    sidecar.key = {track, 0, 0};
    sidecar.length = 376;
    sidecar.sha256 = std::string(64, 'a');
    sidecar.persistenceStatus = SegmentPersistenceStatus::Persistent;
    writeDownloadFile(SegmentCacheMetadataStore::fileFor(file), sidecar.toJson().dump());
    HlsManifest manifest;
    manifest.trackId = track;
    manifest.lifecycle = complete ? TrackLifecycle::Finalized : TrackLifecycle::Growing;
    manifest.targetDuration = std::chrono::seconds{2};
    HlsSegment segment;
    segment.key = {track, 0, 0};
    segment.duration = std::chrono::seconds{2};
    segment.tags = {"#EXTINF:2.000,"};
    manifest.segments.push_back(segment);
    writeDownloadFile(dir / std::string(PlaybackCacheLayout::canonicalManifestName),
                      CanonicalManifestStore::toJson(manifest).dump());
}

} // namespace zavro::test

#include "data/services/media_server/v2/playback_cache_layout.h"

#include "data/services/media_server/playback_handle_registry.h"

#include "domain/models/playback/segment_key.h"

#include "core/format/percent_encoding.h"
#include "core/path/safe_path.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace zavro {

namespace {

Failure unsafeTrackId()
{
    return Failure::notFound("Unsafe track id");
}

} // namespace

std::string encodeTrackId(std::string_view trackId)
{
    return percentEncoded(trackId, "!*'()");
}

std::string PlaybackCacheLayout::ownerDigest(std::string_view ownerId)
{
    return QCryptographicHash::hash(
               QByteArray(ownerId.data(), static_cast<qsizetype>(ownerId.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

Result<std::filesystem::path> PlaybackCacheLayout::trackDirectoryFor(std::int64_t accountEpoch,
                                                                     std::string_view ownerId,
                                                                     std::string_view trackId) const
{
    // "." and ".." pass the encoding unchanged; the path rule then refuses them with the rest.
    const auto encoded = encodeTrackId(trackId);
    if (trackId.empty() || accountEpoch < 0 || !SafePath::isSafeSegment(encoded))
        return unsafeTrackId();
    auto joined = SafePath::join(
        m_root, {versionDirectory, ownerDigest(ownerId), std::to_string(accountEpoch), encoded});
    if (!joined)
        return unsafeTrackId();
    return joined;
}

Result<std::filesystem::path>
PlaybackCacheLayout::trackDirectory(const RegisteredPlaybackTrack &track) const
{
    return trackDirectoryFor(track.accountEpoch, track.ownerUserId, track.track.trackId);
}

Result<std::filesystem::path> PlaybackCacheLayout::segmentFile(const RegisteredPlaybackTrack &track,
                                                               const SegmentKey &key) const
{
    if (key.discontinuitySequence < 0 || key.mediaSequence < 0)
        return Failure::notFound("Invalid segment key");
    auto directory = trackDirectory(track);
    if (!directory)
        return directory;
    return directory.value() / std::to_string(key.discontinuitySequence) /
           (std::to_string(key.mediaSequence) + ".ts");
}

Result<std::filesystem::path>
PlaybackCacheLayout::canonicalManifestFile(const RegisteredPlaybackTrack &track) const
{
    auto directory = trackDirectory(track);
    if (!directory)
        return directory;
    return directory.value() / canonicalManifestName;
}

} // namespace zavro

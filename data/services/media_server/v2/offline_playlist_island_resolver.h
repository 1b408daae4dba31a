#pragma once

#include "data/services/media_server/v2/hls_manifest.h"

#include "domain/models/playback/local_playback_endpoint.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace zavro {

/// One playable run of locally cached segments: a complete manifest of its own and where it lies
/// inside the whole track.
struct OfflinePlaylistIsland
{
    HlsManifest manifest;
    PlaylistViewOrigin origin;

    bool operator==(const OfflinePlaylistIsland &) const = default;
};

/// Cuts a track's canonical manifest into islands, the maximal runs of consecutive segments that
/// the local cache holds, since a player cannot play a playlist with holes. Stateless.
class OfflinePlaylistIslandResolver
{
public:
    /// Whether the local cache holds a segment; asked once per segment, in manifest order.
    using IsAvailable = std::function<QCoro::Task<bool>(const SegmentKey &key)>;

    /// The islands in manifest order; none when no segment is available. An island never starts
    /// with a discontinuity, carries no end or VOD tag, and is finalized only when it is the
    /// whole of a finalized manifest.
    static QCoro::Task<std::vector<OfflinePlaylistIsland>> resolve(HlsManifest manifest,
                                                                   IsAvailable isAvailable);
    /// The first island holding `target` (a media position in the whole track, both ends
    /// inclusive); the first island without a target; none without islands or a match.
    static std::optional<OfflinePlaylistIsland>
    select(const std::vector<OfflinePlaylistIsland> &islands,
           std::optional<std::chrono::microseconds> target);
};

} // namespace zavro

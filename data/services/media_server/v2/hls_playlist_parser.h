#pragma once

#include "data/services/media_server/v2/hls_manifest.h"

#include "core/result/result.h"

#include <string_view>

class QUrl;

namespace zavro {

/// Reads the HLS media playlists the media server fetches (recorder, guest box, cloud, legacy
/// cache files) into manifests. The downloads have a parser of their own. Stateless.
class HlsPlaylistParser
{
public:
    /// A decoding failure with the fault's text ("HLS manifest must start with #EXTM3U",
    /// "Invalid non-negative HLS sequence", "Invalid EXTINF duration", "Segment URI has no
    /// EXTINF", "Dangling EXTINF without segment URI", "Invalid segment URI") for a playlist
    /// that cannot be used; a validation failure naming trackId for an empty track id.
    static Result<HlsManifest> parse(std::string_view text, const QUrl &playlistUri,
                                     std::string_view trackId);
};

} // namespace zavro

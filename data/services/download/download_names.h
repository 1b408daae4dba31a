#pragma once

#include <string>
#include <string_view>

namespace zavro {

/// A media id or format type from a peer that may become one path or URL segment: a plain
/// SafePath segment of valid UTF-8, and not the name of the v2 cache tree ("v2" in any case).
bool isSafeDownloadMediaName(std::string_view name);

/// A segment or playlist file name from a peer: a plain SafePath segment of valid UTF-8 that
/// cannot be mistaken for the files the cache keeps beside the segments (playlists, temporary
/// and rotated files, metadata sidecars).
bool isSafeDownloadSegmentName(std::string_view name);

/// The local file name of a playlist's segment reference, the same for every reader and writer
/// of the cache: a non-empty "path" query parameter's part after its last "/"; else an absolute
/// URL's last path segment, percent-decoded; else the reference's part after its last "/",
/// percent-decoded. The result still has to pass isSafeDownloadSegmentName.
std::string stableSegmentFilename(std::string_view reference);

} // namespace zavro

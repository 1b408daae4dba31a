#pragma once

#include <string_view>

namespace zavro {

// The HLS playlist tags the system reads and writes, spelled once. A tag that carries a value ends
// with its ":"; a line is one of them when it starts with it (or, for a tag without a value, when
// it is the tag, white space around the line cut).

/// The first line of every playlist.
inline constexpr std::string_view hlsHeaderTag = "#EXTM3U";
/// A media segment's duration line.
inline constexpr std::string_view hlsExtinfTag = "#EXTINF:";
/// The most any segment of a media playlist may last, in whole seconds once rounded.
inline constexpr std::string_view hlsTargetDurationTag = "#EXT-X-TARGETDURATION:";
/// The sequence number of the playlist's first segment.
inline constexpr std::string_view hlsMediaSequenceTag = "#EXT-X-MEDIA-SEQUENCE:";
/// The discontinuity count before the playlist's first segment.
inline constexpr std::string_view hlsDiscontinuitySequenceTag = "#EXT-X-DISCONTINUITY-SEQUENCE:";
/// A break in the timeline before the next segment.
inline constexpr std::string_view hlsDiscontinuityTag = "#EXT-X-DISCONTINUITY";
/// The wall-clock time of the next segment's first sample.
inline constexpr std::string_view hlsProgramDateTimeTag = "#EXT-X-PROGRAM-DATE-TIME:";
/// No segment follows: the recording is finished.
inline constexpr std::string_view hlsEndListTag = "#EXT-X-ENDLIST";
/// The playlist's type ("VOD" or "EVENT").
inline constexpr std::string_view hlsPlaylistTypeTag = "#EXT-X-PLAYLIST-TYPE:";
/// The whole line of a playlist declared on demand: it will not change.
inline constexpr std::string_view hlsOnDemandTypeLine = "#EXT-X-PLAYLIST-TYPE:VOD";

} // namespace zavro

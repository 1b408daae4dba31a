#pragma once

#include "data/services/media_server/media_http.h"

#include "core/log/zavro_logger.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class MediaCachePathResolver;

/// Which upstream sources ("recorder", "server") are usable now; a missing key counts as usable.
using SourceAvailability = std::map<std::string, bool>;

/// A playlist cut to what is on disk.
struct ClampedPlaylist
{
    std::string text;
    /// The input was a complete VOD playlist (end tag, media sequence 0) fully on disk.
    bool complete = false;
    /// A segment was missing and everything from it on was dropped.
    bool truncated = false;

    bool operator==(const ClampedPlaylist &) const = default;
};

/// Cuts a playlist at its first segment that `isAvailable` refuses. With `forceEndList` (or a
/// complete input) the result ends with "#EXT-X-ENDLIST"; a result that may still grow loses
/// "#EXT-X-PLAYLIST-TYPE:VOD".
ClampedPlaylist clampPlaylistView(const std::string &playlist,
                                  const std::function<bool(const std::string &)> &isAvailable,
                                  bool forceEndList);
std::string
clampPlaylistToDownloadedPrefix(const std::string &playlist,
                                const std::function<bool(const std::string &)> &isAvailable);
/// The sum of the "#EXTINF:" durations, each rounded to whole microseconds; values that are not
/// numbers add nothing.
std::chrono::microseconds playlistDuration(const std::string &playlist);

/// Serves a recording downloaded into the legacy cache on /<media id>/<format>/vod.m3u8 and its
/// segment files, the playlist clamped to what is on disk. Declines (404) what the proxy should
/// answer: live playlists, files not on disk, and an incomplete copy while a named source can
/// still deliver more. Main thread only; owned by the media server.
class LocalSegmentAndVodHandler : public MediaRequestHandler
{
public:
    static constexpr const char *sourceHeader = "x-remote-urls";

    LocalSegmentAndVodHandler(const MediaCachePathResolver &paths,
                              const SourceAvailability &availability)
        : m_paths(paths), m_availability(availability)
    {}

    QCoro::Task<MediaResponse> handle(std::shared_ptr<const MediaRequest> request) override;
    /// The length of the playable offline view, or none without a readable local playlist.
    std::optional<std::chrono::microseconds>
    offlineViewDuration(const std::string &mediaId, const std::string &formatType) const;

private:
    MediaResponse answer(const MediaRequest &request) const;
    /// The source names of the request's remote header; none when absent, empty or malformed.
    std::optional<std::vector<std::string>> explicitSources(const MediaRequest &request) const;
    bool canStillGrow(const std::optional<std::vector<std::string>> &named) const;
    bool isValidSegment(const std::string &fileName, const std::string &formatType,
                        const std::string &mediaId) const;

    const MediaCachePathResolver &m_paths;
    const SourceAvailability &m_availability;
    ZavroLogger m_log{"LocalSegmentAndVodHandler"};
};

/// A segment file as a streamed body with its length; none when it cannot be opened.
std::unique_ptr<MediaBodyStream> fileBody(const std::filesystem::path &file);

} // namespace zavro

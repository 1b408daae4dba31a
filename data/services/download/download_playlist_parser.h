#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/models/download/download_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// Reads the segments, their durations, the target duration and the end tag of a media playlist,
/// and nothing more; kept apart from the media server's playlist parser, which serves the player.
/// A segment whose local file name is not safe fails the whole playlist, since it would be
/// written outside the media's folder or over a file the cache keeps.
class DownloadPlaylistParser
{
public:
    /// More segments than this is no recording (a day and more of one-second segments): the
    /// playlist fails whole instead of filling the download queue.
    static constexpr std::size_t maxSegments = 100'000;

    /// Parses and logs what it refused. Main thread only (the logger).
    Result<PlaylistParseResult> parseContent(std::string_view text) const;
    /// The same without logging: safe on any thread.
    static Result<PlaylistParseResult>
    parse(std::string_view text, std::size_t maxSegments = DownloadPlaylistParser::maxSegments);

private:
    ZavroLogger m_log{"HlsPlaylistParser"};
};

/// The stretches of media time on disk: every maximal run of consecutive segments whose file is
/// among `downloadedFilenames`, from the run's start to the end of its last segment.
template <typename Names>
std::vector<DownloadedMediaRange> computeDownloadedRanges(const std::vector<SegmentInfo> &segments,
                                                          const Names &downloadedFilenames)
{
    std::vector<DownloadedMediaRange> ranges;
    std::chrono::microseconds t{0};
    std::optional<std::chrono::microseconds> start;
    for (const auto &segment : segments) {
        if (downloadedFilenames.count(segment.filename)) {
            if (!start)
                start = t;
        } else if (start) {
            ranges.push_back({*start, t});
            start.reset();
        }
        t += segment.duration;
    }
    if (start)
        ranges.push_back({*start, t});
    return ranges;
}

} // namespace zavro

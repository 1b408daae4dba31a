#include "data/services/download/download_playlist_parser.h"

#include "core/format/hls_extinf.h"
#include "core/format/text_lines.h"
#include "core/format/trim.h"

#include "data/services/download/download_names.h"
#include "domain/features/downloads/segment_download_service.h"

#include <QString>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>

namespace zavro {

namespace {

constexpr std::string_view extinf = hlsExtinfTag;
constexpr std::string_view endList = hlsEndListTag;
/// A longer segment is not a real one; its milliseconds would also overflow further on.
constexpr double longestSegmentSeconds = 1e9;

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (const auto line : TextLines(text))
        lines.push_back(trimmedView(line));
    return lines;
}

/// The seconds of an "#EXTINF:" line; none when they are not a finite, non-negative number.
std::optional<double> secondsOf(std::string_view line)
{
    const auto seconds = hlsExtinfSeconds(line);
    if (!seconds || *seconds < 0 || *seconds > longestSegmentSeconds)
        return std::nullopt;
    return seconds;
}

std::optional<std::string> absoluteUrlOf(std::string_view reference)
{
    const QUrl url(QString::fromUtf8(reference.data(), qsizetype(reference.size())),
                   QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return std::string(reference);
}

} // namespace

Result<PlaylistParseResult> DownloadPlaylistParser::parseContent(std::string_view text) const
{
    auto parsed = parse(text);
    if (!parsed) {
        const auto &failure = parsed.failure();
        if (failure.kind() == FailureKind::Unknown)
            m_log.error("Unexpected error parsing playlist content", failure);
        else if (failure.message() == "No segments found in playlist")
            m_log.warning("No segments found in playlist content");
        else
            m_log.warning(failure.message().value_or("Playlist refused"));
    }
    return parsed;
}

Result<PlaylistParseResult> DownloadPlaylistParser::parse(std::string_view text,
                                                          std::size_t maxSegments)
{
    try {
        // The cheapest bound first: every segment needs its "#EXTINF:" line.
        std::size_t tags = 0;
        for (auto at = text.find(extinf); at != std::string_view::npos;
             at = text.find(extinf, at + extinf.size())) {
            if (++tags > maxSegments)
                return playlistRefusedForSize("Playlist lists more than " +
                                              std::to_string(maxSegments) + " segments");
        }
        PlaylistParseResult result;
        result.content = std::string(text);
        const auto lines = linesOf(text);
        // The reference each line would take: the first later line that is neither empty nor a
        // tag. Worked out backwards once, so a run of tags without references stays linear.
        std::vector<std::size_t> referenceAfter(lines.size() + 1, lines.size());
        for (std::size_t i = lines.size(); i-- > 1;) {
            const bool isReference = !lines[i].empty() && !lines[i].starts_with('#');
            referenceAfter[i - 1] = isReference ? i : referenceAfter[i];
        }
        bool sawTarget = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto line = lines[i];
            if (line == endList) {
                result.hasEndTag = true;
                continue;
            }
            // The tag stands once in a playlist; of more, the first readable one counts.
            if (const auto target = hlsTargetDuration(line); target && !sawTarget) {
                result.targetDuration = *target;
                sawTarget = true;
                continue;
            }
            if (!line.starts_with(extinf))
                continue;
            const auto seconds = secondsOf(line);
            if (!seconds)
                continue;
            const std::size_t next = referenceAfter[i];
            if (next == lines.size())
                continue;
            const auto reference = lines[next];
            auto filename = stableSegmentFilename(reference);
            if (!isSafeDownloadSegmentName(filename))
                return Failure::decoding("Unsafe segment reference in playlist");
            SegmentInfo segment;
            segment.filename = std::move(filename);
            segment.index = std::int64_t(result.segments.size());
            segment.duration = std::chrono::milliseconds{std::llround(*seconds * 1000.0)};
            segment.remoteUrl = absoluteUrlOf(reference);
            result.segments.push_back(std::move(segment));
        }
        if (result.segments.empty())
            return Failure::decoding("No segments found in playlist");
        return result;
    } catch (const std::exception &error) {
        return Failure::unknown(error.what());
    }
}

} // namespace zavro

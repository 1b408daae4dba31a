#include "data/services/media_server/v2/hls_playlist_parser.h"

#include "core/format/hls_extinf.h"

#include <QString>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace zavro {

namespace {

constexpr QChar byteOrderMark{0xFEFF};

bool hlsPlaylistParserIsBlank(QChar c)
{
    return c.isSpace() || c == byteOrderMark;
}

/// Unicode white space and the byte-order mark off both ends.
QString trimmed(QString line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && hlsPlaylistParserIsBlank(line[start]))
        ++start;
    while (end > start && hlsPlaylistParserIsBlank(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}

/// A plain decimal integer ≥ 0 with white space around it allowed; none for anything else.
std::optional<std::int64_t> nonNegativeInteger(const QString &text)
{
    const auto digits = trimmed(text).toStdString();
    std::int64_t value = 0;
    const auto *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc{} || stop != end || value < 0)
        return std::nullopt;
    return value;
}

Failure formatError(const char *message)
{
    return Failure::decoding(message);
}

} // namespace

Result<HlsManifest> HlsPlaylistParser::parse(std::string_view text, const QUrl &playlistUri,
                                             std::string_view trackId)
{
    if (trackId.empty())
        return Failure::validation({{"trackId", {"must not be empty"}}});
    // Lines are kept as written, byte for byte (a byte-order mark included); prefixes are
    // matched on the trimmed text.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    const auto trimmedAt = [&](std::size_t i) {
        return trimmed(QString::fromUtf8(lines[i].data(), static_cast<qsizetype>(lines[i].size())));
    };
    if (trimmedAt(0) != QLatin1String("#EXTM3U"))
        return formatError("HLS manifest must start with #EXTM3U");

    HlsManifest manifest;
    manifest.trackId = std::string(trackId);
    std::int64_t currentDiscontinuity = 0;
    bool ended = false;
    bool header = true;
    std::optional<std::chrono::microseconds> pendingDuration;
    std::vector<std::string> pendingTags;
    std::chrono::microseconds position{0};

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto &written = lines[i];
        const auto line = trimmedAt(i);
        if (line.isEmpty())
            continue;
        if (header) {
            const auto sequenceAfter = [&](QLatin1String prefix) -> std::optional<std::int64_t> {
                return nonNegativeInteger(line.mid(prefix.size()));
            };
            static const QLatin1String mediaSequenceTag("#EXT-X-MEDIA-SEQUENCE:");
            static const QLatin1String discontinuitySequenceTag("#EXT-X-DISCONTINUITY-SEQUENCE:");
            static const QLatin1String targetDurationTag("#EXT-X-TARGETDURATION:");
            if (line.startsWith(mediaSequenceTag) || line.startsWith(discontinuitySequenceTag) ||
                line.startsWith(targetDurationTag)) {
                const auto prefix = line.startsWith(mediaSequenceTag) ? mediaSequenceTag
                                    : line.startsWith(discontinuitySequenceTag)
                                        ? discontinuitySequenceTag
                                        : targetDurationTag;
                const auto value = sequenceAfter(prefix);
                if (!value)
                    return formatError("Invalid non-negative HLS sequence");
                if (prefix == mediaSequenceTag) {
                    manifest.mediaSequence = *value;
                } else if (prefix == discontinuitySequenceTag) {
                    manifest.discontinuitySequence = *value;
                    currentDiscontinuity = *value;
                } else {
                    manifest.targetDuration = std::chrono::seconds{*value};
                }
                manifest.headerLines.push_back(written);
                continue;
            }
            if (line == QLatin1String("#EXT-X-ENDLIST")) {
                ended = true;
                continue;
            }
            if (!line.startsWith(QLatin1String("#EXTINF:")) &&
                line != QLatin1String("#EXT-X-DISCONTINUITY") &&
                !line.startsWith(QLatin1String("#EXT-X-PROGRAM-DATE-TIME:"))) {
                manifest.headerLines.push_back(written);
                continue;
            }
            header = false;
        }
        if (line == QLatin1String("#EXT-X-ENDLIST")) {
            ended = true;
        } else if (line == QLatin1String("#EXT-X-DISCONTINUITY")) {
            pendingTags.push_back(written);
            ++currentDiscontinuity;
        } else if (line.startsWith(QLatin1String("#EXTINF:"))) {
            pendingDuration = hlsExtinfDuration(line.toStdString());
            if (!pendingDuration)
                return formatError("Invalid EXTINF duration");
            pendingTags.push_back(written);
        } else if (line.startsWith(QLatin1Char('#'))) {
            pendingTags.push_back(written);
        } else {
            if (!pendingDuration)
                return formatError("Segment URI has no EXTINF");
            const QUrl reference(line, QUrl::StrictMode);
            if (!reference.isValid() || !playlistUri.resolved(reference).isValid())
                return formatError("Invalid segment URI");
            HlsSegment segment;
            segment.key = SegmentKey{manifest.trackId, currentDiscontinuity,
                                     manifest.mediaSequence +
                                         static_cast<std::int64_t>(manifest.segments.size())};
            segment.duration = *pendingDuration;
            segment.mediaPosition = position;
            segment.uri = line.toStdString();
            segment.tags = std::move(pendingTags);
            position += segment.duration;
            manifest.segments.push_back(std::move(segment));
            pendingDuration.reset();
            pendingTags.clear();
        }
    }
    if (pendingDuration)
        return formatError("Dangling EXTINF without segment URI");
    manifest.lifecycle = ended ? TrackLifecycle::Finalized : TrackLifecycle::Growing;
    return manifest;
}

} // namespace zavro

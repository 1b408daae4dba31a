/*
 * Turns the text of one HLS media playlist into an HlsManifest in a single pass over its lines.
 * Lines go to the header until the first tag that belongs to a segment; after that, tags and a
 * duration are held as pending until a URI line closes the segment and takes both. Sequence
 * numbers and positions are counted along the way, so a segment's key and position depend on the
 * lines before it. The first fault ends the parse with a failure, and no partial manifest is
 * returned.
 */
#include "data/services/media_server/v2/hls_playlist_parser.h"

#include "core/format/hls_extinf.h"
#include "core/format/text_lines.h"

#include <QString>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace zavro {

namespace {

constexpr QChar byteOrderMark{0xFEFF};

// Wraps the characters without copying them, so they must outlive the returned string.
QLatin1String latin1(std::string_view tag)
{
    return QLatin1String(tag.data(), static_cast<qsizetype>(tag.size()));
}

bool isBlank(QChar c)
{
    // Qt does not count U+FEFF as white space, so it needs its own test; without it a playlist
    // that begins with the mark would not match #EXTM3U.
    return c.isSpace() || c == byteOrderMark;
}

/// Unicode white space and the byte-order mark off both ends.
QString trimmed(QString line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlank(line[start]))
        ++start;
    while (end > start && isBlank(line[end - 1]))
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
    // The number must fill the whole text: " 12 " gives 12, while "12x" stops early, "+5" does not
    // parse, "-1" parses but is refused here, and a value beyond 64 bits sets the error.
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
    for (auto line : TextLines(text)) {
        // With CRLF line ends the carriage return would otherwise be stored in the tags and header
        // lines.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
    }
    const auto trimmedAt = [&](std::size_t i) {
        return trimmed(QString::fromUtf8(lines[i].data(), static_cast<qsizetype>(lines[i].size())));
    };
    if (trimmedAt(0) != latin1(hlsHeaderTag))
        return formatError("HLS manifest must start with #EXTM3U");

    HlsManifest manifest;
    manifest.trackId = std::string(trackId);
    std::int64_t currentDiscontinuity = 0;
    bool ended = false;
    bool header = true;
    // Set from an #EXTINF until the URI it belongs to, so it also tells whether a URI may come
    // next.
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
            const auto mediaSequenceTag = latin1(hlsMediaSequenceTag);
            const auto discontinuitySequenceTag = latin1(hlsDiscontinuitySequenceTag);
            const auto targetDurationTag = latin1(hlsTargetDurationTag);
            // These three tags have an effect only in the header; after the first segment tag they
            // are kept as ordinary segment tags and change no number.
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
                    // Discontinuities are counted on from the header's value: with 3 here, a
                    // discontinuity tag before the first segment gives that segment 4, while the
                    // manifest keeps 3.
                    currentDiscontinuity = *value;
                } else {
                    manifest.targetDuration = std::chrono::seconds{*value};
                }
                manifest.headerLines.push_back(written);
                continue;
            }
            // The end tag is remembered as state and not stored as a header line, and it does not
            // end the header.
            if (line == latin1(hlsEndListTag)) {
                ended = true;
                continue;
            }
            if (!line.startsWith(latin1(hlsExtinfTag)) && line != latin1(hlsDiscontinuityTag) &&
                !line.startsWith(latin1(hlsProgramDateTimeTag))) {
                manifest.headerLines.push_back(written);
                continue;
            }
            // No continue here: the line that ends the header is itself a segment tag and must
            // still go through the branches below.
            header = false;
        }
        // Reading goes on after the end tag, so segments that follow it are still taken.
        if (line == latin1(hlsEndListTag)) {
            ended = true;
        } else if (line == latin1(hlsDiscontinuityTag)) {
            pendingTags.push_back(written);
            ++currentDiscontinuity;
        } else if (line.startsWith(latin1(hlsExtinfTag))) {
            pendingDuration = hlsExtinfDuration(line.toStdString());
            if (!pendingDuration)
                return formatError("Invalid EXTINF duration");
            pendingTags.push_back(written);
        } else if (line.startsWith(QLatin1Char('#'))) {
            pendingTags.push_back(written);
        } else {
            if (!pendingDuration)
                return formatError("Segment URI has no EXTINF");
            // Resolving against the playlist's address only checks the reference; the segment
            // keeps the URI as written, relative or not.
            const QUrl reference(line, QUrl::StrictMode);
            if (!reference.isValid() || !playlistUri.resolved(reference).isValid())
                return formatError("Invalid segment URI");
            HlsSegment segment;
            // The size is read before this segment is added, so it is the segment's index: with a
            // media sequence of 100, the third segment gets 102.
            segment.key = SegmentKey{manifest.trackId, currentDiscontinuity,
                                     manifest.mediaSequence +
                                         static_cast<std::int64_t>(manifest.segments.size())};
            segment.duration = *pendingDuration;
            // The sum so far, taken before this duration is added: after segments of 4 s and 6 s
            // the third starts at 10 s.
            segment.mediaPosition = position;
            segment.uri = line.toStdString();
            segment.tags = std::move(pendingTags);
            position += segment.duration;
            manifest.segments.push_back(std::move(segment));
            pendingDuration.reset();
            // The vector was moved from above; clearing it gives the next segment a list known to
            // be empty.
            pendingTags.clear();
        }
    }
    // Only a duration still waiting for its URI is a fault at the end; other tags after the last
    // segment belong to none and are dropped.
    if (pendingDuration)
        return formatError("Dangling EXTINF without segment URI");
    manifest.lifecycle = ended ? TrackLifecycle::Finalized : TrackLifecycle::Growing;
    return manifest;
}

} // namespace zavro

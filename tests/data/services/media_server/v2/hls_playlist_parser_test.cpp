/*
 * Feeds playlist texts to the HLS parser and compares the resulting manifest, or the exact failure
 * message, with what is expected. One test follows sequence numbers, discontinuities and summed
 * positions through a well-formed playlist with untidy spacing, and the other goes through inputs
 * that must be refused. The helpers fix the playlist address and the track id, so a case consists
 * of its text alone.
 */
#include "data/services/media_server/v2/hls_playlist_parser.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace zavro;
using std::chrono::microseconds;

namespace {

const QUrl playlistUri("http://127.0.0.1:8249/m1/HlsHevc/playlist.m3u8");

Result<HlsManifest> parse(const std::string &text)
{
    return HlsPlaylistParser::parse(text, playlistUri, "t1");
}

// Returns "parsed" on success, so a playlist that is wrongly accepted shows up as a readable
// mismatch. A failure without a message gives "?".
std::string failureOf(const std::string &text)
{
    const auto parsed = parse(text);
    return parsed.ok() ? "parsed" : parsed.failure().message().value_or("?");
}

} // namespace

TEST(HlsPlaylistParser, ReadsSequencesDiscontinuitiesPositionsAndTags)
{
    // The text mixes a byte order mark, a leading space, both kinds of line ending, a blank line
    // and padded values, all of which the parser has to tolerate.
    const auto parsed = parse("\xEF\xBB\xBF #EXTM3U\r\n"
                              "#EXT-X-VERSION:3\n"
                              "#EXT-X-TARGETDURATION: 6 \n"
                              "#EXT-X-MEDIA-SEQUENCE:100\n"
                              "\n"
                              "#EXTINF:6.006,\n"
                              "seg100.ts\n"
                              "#EXT-X-PROGRAM-DATE-TIME:2024-03-01T10:00:06Z\n"
                              "#EXTINF:4,title\n"
                              "seg101.ts\n"
                              "#EXT-X-DISCONTINUITY\n"
                              "#EXTINF:2.5,\n"
                              "  seg102.ts  \n");
    ASSERT_TRUE(parsed.ok()) << parsed.failure().toString();
    const auto &m = parsed.value();
    EXPECT_EQ(m.lifecycle, TrackLifecycle::Growing);
    EXPECT_EQ(m.targetDuration, std::chrono::seconds{6});
    EXPECT_EQ(m.mediaSequence, 100);
    // Header lines keep their inner spacing and the byte order mark, but lose the carriage return,
    // and the blank line is gone. The padded target duration still reads as 6.
    EXPECT_EQ(m.headerLines,
              (std::vector<std::string>{"\xEF\xBB\xBF #EXTM3U", "#EXT-X-VERSION:3",
                                        "#EXT-X-TARGETDURATION: 6 ", "#EXT-X-MEDIA-SEQUENCE:100"}));
    ASSERT_EQ(m.segments.size(), 3u);
    EXPECT_EQ(m.segments[0].key, (SegmentKey{"t1", 0, 100}));
    EXPECT_EQ(m.segments[0].duration, microseconds{6'006'000});
    EXPECT_EQ(m.segments[1].key, (SegmentKey{"t1", 0, 101}));
    EXPECT_EQ(m.segments[1].mediaPosition, microseconds{6'006'000});
    // Tags collect until the next URI line and belong to that segment, in the order they were
    // written.
    EXPECT_EQ(m.segments[1].tags,
              (std::vector<std::string>{"#EXT-X-PROGRAM-DATE-TIME:2024-03-01T10:00:06Z",
                                        "#EXTINF:4,title"}));
    // A discontinuity raises the first number from 0 to 1, while the media sequence simply runs on
    // to 102.
    EXPECT_EQ(m.segments[2].key, (SegmentKey{"t1", 1, 102}));
    // The sum of the durations before it: 6.006 s + 4 s = 10.006 s.
    EXPECT_EQ(m.segments[2].mediaPosition, microseconds{10'006'000});
    EXPECT_EQ(m.segments[2].uri, "seg102.ts");

    // The end tag counts wherever it stands, even before a segment. It sets the lifecycle and is
    // not kept as a header line.
    const auto ended = parse("#EXTM3U\n#EXT-X-ENDLIST\n#EXTINF:1,\na.ts\n");
    EXPECT_EQ(ended.value().lifecycle, TrackLifecycle::Finalized);
    EXPECT_EQ(ended.value().headerLines, std::vector<std::string>{"#EXTM3U"});
    // A URI line in the header is a header line.
    EXPECT_EQ(parse("#EXTM3U\nearly.ts\n").value().headerLines,
              (std::vector<std::string>{"#EXTM3U", "early.ts"}));
}

TEST(HlsPlaylistParser, RefusesPlaylistsItCannotUse)
{
    struct Case
    {
        const char *name;
        std::string text;
        const char *failure;
    };
    // Numbers must be finite, not negative and within range: 1e99 is a valid floating point value,
    // but as microseconds it exceeds a 64-bit integer. A duration and its URI also have to come as
    // a pair, so either one alone is refused.
    const Case cases[] = {
        {"text before the tag", "x#EXTM3U\n", "HLS manifest must start with #EXTM3U"},
        {"an empty first line", "\n#EXTM3U\n", "HLS manifest must start with #EXTM3U"},
        {"nothing", "", "HLS manifest must start with #EXTM3U"},
        {"negative extinf", "#EXTM3U\n#EXTINF:-1,\na.ts\n", "Invalid EXTINF duration"},
        {"word extinf", "#EXTM3U\n#EXTINF:abc,\na.ts\n", "Invalid EXTINF duration"},
        {"infinite extinf", "#EXTM3U\n#EXTINF:inf,\na.ts\n", "Invalid EXTINF duration"},
        {"an extinf too long to count in microseconds", "#EXTM3U\n#EXTINF:1e99,\na.ts\n",
         "Invalid EXTINF duration"},
        {"fractional target", "#EXTM3U\n#EXT-X-TARGETDURATION:6.5\n",
         "Invalid non-negative HLS sequence"},
        {"negative media sequence", "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:-3\n",
         "Invalid non-negative HLS sequence"},
        {"empty discontinuity sequence", "#EXTM3U\n#EXT-X-DISCONTINUITY-SEQUENCE:\n",
         "Invalid non-negative HLS sequence"},
        {"a URI after a discontinuity without extinf", "#EXTM3U\n#EXT-X-DISCONTINUITY\na.ts\n",
         "Segment URI has no EXTINF"},
        {"a dangling extinf", "#EXTM3U\n#EXTINF:1,\na.ts\n#EXTINF:1,\n",
         "Dangling EXTINF without segment URI"},
        {"a malformed URI", "#EXTM3U\n#EXTINF:1,\nhttp://[::1/a.ts\n", "Invalid segment URI"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.text), c.failure);
    }
    // A manifest without a track id is refused as well, whatever its text.
    EXPECT_FALSE(HlsPlaylistParser::parse("#EXTM3U\n", playlistUri, "").ok());
}

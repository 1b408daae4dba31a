/*
 * Feeds playlist texts to the parser and checks the segments, durations and end tag it reads, and
 * the failure it returns for texts it refuses. The later tests cover the name rules that decide
 * which segment and media names are accepted, and the merging of segments on disk into time
 * ranges. Nothing here touches files or a network, so each case is plain input and expected
 * output. Two small helpers build the playlist text and the expected segments.
 */
#include "data/services/download/download_playlist_parser.h"

#include "data/services/download/download_names.h"

#include <gtest/gtest.h>

#include <set>

using namespace zavro;
using namespace std::chrono;

namespace {

// Puts `end` after each line, the last one included, so the same lines can be tested with LF and
// with CR LF.
std::string playlist(std::initializer_list<std::string_view> lines, std::string_view end = "\n")
{
    std::string text;
    for (const auto line : lines)
        text += std::string(line) + std::string(end);
    return text;
}

// Without a url the segment stands for a relative reference; the parser fills the url only for
// absolute ones.
SegmentInfo seg(std::string name, std::int64_t index, std::int64_t ms,
                std::optional<std::string> url = std::nullopt)
{
    return SegmentInfo{std::move(name), index, milliseconds{ms}, std::move(url)};
}

} // namespace

TEST(DownloadPlaylistParser, ReadsSegmentsDurationsNamesAndTheEndTag)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::vector<SegmentInfo> segments;
        bool hasEndTag;
    };
    // A named initializer list keeps its array alive as long as the variable, so it can be passed
    // to playlist() twice.
    const std::initializer_list<std::string_view> basic = {
        "#EXTM3U", "#EXTINF:4.000,", "seg0.ts", "#EXTINF:3.5,", "seg1.ts", "#EXT-X-ENDLIST"};
    // Durations are rounded to whole milliseconds: 2.5005 s is 2500.5 ms and becomes 2501, while
    // 0.0004 s becomes 0 and still makes a segment. The index counts accepted segments, not
    // entries, so seg6.ts gets 0 after seg5.ts was dropped for its duration. An absolute reference
    // is named after the last part of its `path` parameter if it has one, otherwise of its own
    // path, and keeps its full url. Names are percent-decoded, as in "seg ten.ts".
    const Case cases[] = {
        {"plain", playlist(basic), {seg("seg0.ts", 0, 4000), seg("seg1.ts", 1, 3500)}, true},
        {"CR LF line ends",
         playlist(basic, "\r\n"),
         {seg("seg0.ts", 0, 4000), seg("seg1.ts", 1, 3500)},
         true},
        {"half a millisecond rounds up, no comma reads all",
         playlist({"#EXTINF:2.5005,", "a.ts", "#EXTINF:6", "b.ts"}),
         {seg("a.ts", 0, 2501), seg("b.ts", 1, 6000)},
         false},
        {"under half a millisecond, a plus sign and the longest duration",
         playlist(
             {"#EXTINF:0.0004,", "e.ts", "#EXTINF:+1.5,", "f.ts", "#EXTINF:1000000000,", "g.ts"}),
         {seg("e.ts", 0, 0), seg("f.ts", 1, 1500), seg("g.ts", 2, 1'000'000'000'000)},
         false},
        {"a duration that is no number makes no segment",
         playlist({"#EXTINF:abc,", "seg5.ts", "#EXTINF:2,", "seg6.ts", "#EXTINF:nan,", "x.ts",
                   "#EXTINF:-1,", "y.ts", "#EXTINF:1e99,", "z.ts"}),
         {seg("seg6.ts", 0, 2000)},
         false},
        {"tags and blanks between the duration and the reference",
         playlist({"#EXTINF:1,", "", "#EXT-X-DISCONTINUITY", "  c.ts  "}),
         {seg("c.ts", 0, 1000)},
         false},
        {"two durations in a row both take the next reference",
         playlist({"#EXTINF:1,", "#EXTINF:2,", "d.ts"}),
         {seg("d.ts", 0, 1000), seg("d.ts", 1, 2000)},
         false},
        {"absolute, path parameter and relative references",
         playlist({"#EXTINF:1,", "https://cdn.example/v/seg7.ts?sig=abc", "#EXTINF:1,",
                   "http://127.0.0.1:9/seg?path=a/b/seg8.ts", "#EXTINF:1,", "media/seg9.ts",
                   "#EXTINF:1,", "seg%20ten.ts"}),
         {seg("seg7.ts", 0, 1000, "https://cdn.example/v/seg7.ts?sig=abc"),
          seg("seg8.ts", 1, 1000, "http://127.0.0.1:9/seg?path=a/b/seg8.ts"),
          seg("seg9.ts", 2, 1000), seg("seg ten.ts", 3, 1000)},
         false},
    };
    const DownloadPlaylistParser parser;
    for (const auto &c : cases) {
        const auto parsed = parser.parseContent(c.text);
        ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.failure().toString();
        EXPECT_EQ(parsed.value().segments, c.segments) << c.name;
        EXPECT_EQ(parsed.value().hasEndTag, c.hasEndTag) << c.name;
        // The text is handed back byte for byte, with its original line ends.
        EXPECT_EQ(parsed.value().content, c.text) << c.name;
    }
}

TEST(DownloadPlaylistParser, ReadsTheTargetDurationWhateverTheSegmentsClaim)
{
    struct Case
    {
        const char *name;
        std::string text;
        seconds target;
    };
    // The target comes from its own tag and is never raised by a segment, even one of 100000 s.
    // Values that are negative or no number are passed over, the first readable one wins, and zero
    // means none was found.
    const Case cases[] = {
        {"a target below a segment's claim",
         playlist({"#EXTM3U", "#EXT-X-TARGETDURATION:2", "#EXTINF:100000,", "a.ts"}), 2s},
        {"after the segments, with blanks and CR LF",
         playlist({"#EXTINF:2,", "a.ts", " #EXT-X-TARGETDURATION:6 "}, "\r\n"), 6s},
        {"none", playlist({"#EXTINF:2,", "a.ts"}), 0s},
        {"none readable", playlist({"#EXT-X-TARGETDURATION:-4", "#EXTINF:2,", "a.ts"}), 0s},
        {"the first readable of two",
         playlist({"#EXT-X-TARGETDURATION:x", "#EXT-X-TARGETDURATION:4",
                   "#EXT-X-TARGETDURATION:3600", "#EXTINF:2,", "a.ts"}),
         4s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = DownloadPlaylistParser::parse(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.failure().toString();
        EXPECT_EQ(parsed.value().targetDuration, c.target);
        // A target tag that cannot be read costs only the target; the segment is still parsed.
        EXPECT_EQ(parsed.value().segments.size(), 1u);
    }
}

TEST(DownloadPlaylistParser, RefusesPlaylistsWithoutSegmentsOrWithUnsafeNames)
{
    struct Case
    {
        const char *name;
        std::string text;
        const char *message;
    };
    // One bad reference fails the whole playlist instead of being skipped. The check sees the
    // decoded name, so "..%2F..%2Fx.ts" is judged as "../../x.ts". "a/.." is refused for its last
    // part and "dir/" because no name is left. In the master playlist no duration precedes v.m3u8,
    // so it is not a segment, and an end tag does not serve as a reference.
    const Case cases[] = {
        {"empty", "", "No segments found in playlist"},
        {"an error page", "<html><body>502</body></html>", "No segments found in playlist"},
        {"a master playlist", playlist({"#EXTM3U", "#EXT-X-STREAM-INF:BANDWIDTH=1", "v.m3u8"}),
         "No segments found in playlist"},
        {"a duration without a reference", playlist({"#EXTINF:1,", "#EXT-X-ENDLIST"}),
         "No segments found in playlist"},
        {"encoded climb out", playlist({"#EXTINF:1,", "..%2F..%2Fx.ts"}),
         "Unsafe segment reference in playlist"},
        {"encoded climb in a URL", playlist({"#EXTINF:1,", "http://127.0.0.1/a/..%2F..%2Fx.ts"}),
         "Unsafe segment reference in playlist"},
        {"dot dot", playlist({"#EXTINF:1,", "a/.."}), "Unsafe segment reference in playlist"},
        {"a path parameter naming a playlist",
         playlist({"#EXTINF:1,", "http://127.0.0.1/s?path=x/playlist.m3u8"}),
         "Unsafe segment reference in playlist"},
        {"a trailing slash", playlist({"#EXTINF:1,", "dir/"}),
         "Unsafe segment reference in playlist"},
        {"an encoded NUL", playlist({"#EXTINF:1,", "a%00.ts"}),
         "Unsafe segment reference in playlist"},
    };
    const DownloadPlaylistParser parser;
    for (const auto &c : cases) {
        const auto parsed = parser.parseContent(c.text);
        ASSERT_FALSE(parsed.ok()) << c.name;
        EXPECT_EQ(parsed.failure().kind(), FailureKind::Decoding) << c.name;
        EXPECT_EQ(parsed.failure().message(), std::optional<std::string>{c.message}) << c.name;
    }
}

TEST(DownloadPlaylistParser, APlaylistOfMoreSegmentsThanTheCapFailsWhole)
{
    // Each entry has its own name, s0.ts, s1.ts and so on, so the count alone decides the outcome.
    const auto entries = [](int count) {
        std::string text = "#EXTM3U\n";
        for (int i = 0; i < count; ++i)
            text += "#EXTINF:1,\ns" + std::to_string(i) + ".ts\n";
        return text;
    };
    // The cap is inclusive: three segments pass with a cap of 3, and a fourth is an error, not a
    // shortened list.
    const auto atCap = DownloadPlaylistParser::parse(entries(3), 3);
    ASSERT_TRUE(atCap.ok()) << atCap.failure().toString();
    EXPECT_EQ(atCap->segments.size(), 3u);
    const auto past = DownloadPlaylistParser::parse(entries(4), 3);
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.failure().kind(), FailureKind::Decoding);
    EXPECT_EQ(past.failure().message(), "Playlist lists more than 3 segments");
    // The default cap is pinned here, so a change to it has to be made on purpose.
    EXPECT_EQ(DownloadPlaylistParser::maxSegments, 100'000u);
}

TEST(DownloadNames, PeerNamesAreOnePlainSegmentAndNeverACacheFile)
{
    struct Case
    {
        // A std::string and not a C string, because one name holds a NUL in the middle and needs
        // its length given.
        std::string name;
        bool media;
        bool segment;
    };
    // Both checks refuse separators, control characters, dot names, broken UTF-8 such as an
    // encoded surrogate, and more than 200 characters of plain text. They differ in two places:
    // "v2" in either case is refused only as a media name, since that folder belongs to the media
    // server's tree, while playlist, temporary and metadata names are refused only as segments,
    // where they would collide with the cache's own files.
    const Case cases[] = {
        {"seg_00001.ts", true, true},
        {"HlsH264", true, true},
        {"0b7c1f0e-2d7a-4c55-9d1e-3f5a8f2b9c10", true, true},
        {"Spiel ü.ts", true, true},
        {std::string(200, 'a'), true, true},
        {"v2x", true, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../x", false, false},
        {"a/b", false, false},
        {"a\\b", false, false},
        {std::string("a\0b", 3), false, false},
        {"a\tb", false, false},
        {"V2", false, true},
        {"v2", false, true},
        {std::string(201, 'a'), false, false},
        {"\xC3(", false, false},
        {"\xED\xA0\x80.ts", false, false},
        {"playlist.m3u8", true, false},
        {"seg.ts.tmp", true, false},
        {"seg.ts.tmp-1234", true, false},
        {"playlist.next", true, false},
        {"playlist.previous", true, false},
        {"x.metadata-v1.json", true, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isSafeDownloadMediaName(c.name), c.media) << c.name;
        EXPECT_EQ(isSafeDownloadSegmentName(c.name), c.segment) << c.name;
    }
    // This function only decodes and may return a name that climbs out of the folder, so the name
    // check has to run on its result. It also leaves a query on a relative reference in place.
    EXPECT_EQ(stableSegmentFilename("..%2F..%2Fx.ts"), "../../x.ts");
    EXPECT_EQ(stableSegmentFilename("seg1.ts?token=abc"), "seg1.ts?token=abc");
}

TEST(DownloadedRanges, RunsOfSegmentsOnDiskMergeAndGapsSplitThem)
{
    // Four segments of 4 s each, so segment n covers n * 4000 to (n + 1) * 4000 ms.
    const std::vector<SegmentInfo> segments{seg("0.ts", 0, 4000), seg("1.ts", 1, 4000),
                                            seg("2.ts", 2, 4000), seg("3.ts", 3, 4000)};
    struct Case
    {
        std::set<std::string> onDisk;
        std::vector<DownloadedMediaRange> ranges;
    };
    // Segments 0 and 1 touch and merge into 0 to 8000; the missing segment 2 splits off 12000 to
    // 16000. A missing segment still moves the later ones along, so "2.ts" alone starts at 8000.
    // Files the playlist does not list, such as "other.ts", are ignored.
    const Case cases[] = {
        {{"0.ts", "1.ts", "3.ts"},
         {{milliseconds{0}, milliseconds{8000}}, {milliseconds{12000}, milliseconds{16000}}}},
        {{}, {}},
        {{"0.ts", "1.ts", "2.ts", "3.ts"}, {{milliseconds{0}, milliseconds{16000}}}},
        {{"2.ts", "other.ts"}, {{milliseconds{8000}, milliseconds{12000}}}},
    };
    // The number of files differs from case to case, so it is enough to identify a failing one.
    for (const auto &c : cases)
        EXPECT_EQ(computeDownloadedRanges(segments, c.onDisk), c.ranges) << c.onDisk.size();
}

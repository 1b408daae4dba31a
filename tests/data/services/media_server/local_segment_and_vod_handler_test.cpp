/*
 * Calls the local handler directly, without a server or sockets, on downloads written into a
 * temporary folder. The fixture writes a playlist and its segment files, `get` wraps the path
 * parts and headers in a request, and the test reads status and body of the response. A 404 for a
 * playlist leaves the request to the proxy, so it is an expected answer here. The same stored
 * playlists also feed the measured duration of what can be played offline.
 */
#include "data/services/media_server/local_segment_and_vod_handler.h"

#include "tests/support/run_task.h"

#include "data/services/media_cache/media_cache_path_resolver.h"

#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace zavro;
using zavro::test::runTask;

namespace {

namespace fs = std::filesystem;

/// Two MPEG-TS packets: the smallest file the segment check accepts.
std::string tsBytes()
{
    // 376 is 2 × 188, the packet length of MPEG-TS; 0x47 is the sync byte that opens a packet,
    // here at offsets 0 and 188.
    std::string bytes(376, '\0');
    bytes[0] = bytes[188] = '\x47';
    return bytes;
}

void writeVodFile(const fs::path &file, const std::string &content)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// Segment names start at seg1 whatever the media sequence is, so a `mediaSequence` of 5 changes
// that header line alone.
std::string vodHandlerPlaylist(int mediaSequence, int segments, bool endList)
{
    std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                       "#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:" +
                       std::to_string(mediaSequence) + "\n";
    for (int i = 1; i <= segments; ++i)
        text += "#EXTINF:4.004,\nseg" + std::to_string(i) + ".ts\n";
    return endList ? text + "#EXT-X-ENDLIST\n" : text;
}

struct LocalHandler : ::testing::Test
{
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString()) / "media_downloads";
    MediaCachePathResolver paths{root};
    SourceAvailability availability;
    LocalSegmentAndVodHandler handler{paths, availability};

    /// A download of media "m1" in a directory spelled "hls_hevc", segments 1..n except `missing`.
    void download(const std::string &text, int segments, int missing = 0)
    {
        // Requests spell the format HlsHevc, so a hit also shows that the lookup matches it to
        // this folder name.
        const auto format = root / "m1" / "hls_hevc";
        writeVodFile(format / "playlist-vod.m3u8", text);
        for (int i = 1; i <= segments; ++i) {
            // Counting starts at 1, so the default 0 leaves out no segment.
            if (i != missing)
                writeVodFile(format / ("seg" + std::to_string(i) + ".ts"), tsBytes());
        }
    }

    MediaResponse get(std::vector<std::string> segments, HttpHeaders headers = {})
    {
        auto request = std::make_shared<MediaRequest>();
        request->method = "GET";
        request->pathSegments = std::move(segments);
        request->headers = std::move(headers);
        return runTask(handler.handle(request));
    }
};

const HttpHeaders recorderNamed{{"x-remote-urls", R"({"recorder":"http://box/m1"})"}};

} // namespace

TEST_F(LocalHandler, ServesAPlaylistOnlyWhenTheLocalCopyIsAllThePlayerGets)
{
    struct Case
    {
        const char *name;
        std::string playlist;
        int missing;
        bool sourcesUsable;
        HttpHeaders headers;
        int status;
        int lastSegment;
        bool endList;
    };
    // With segment 4 missing and no source usable, the text stops after seg3 and is closed with an
    // end tag. The 20 nested brackets are well-formed JSON, so depth is the reason that header is
    // dropped.
    const Case cases[] = {
        {"complete download while the box is reachable", vodHandlerPlaylist(0, 10, true), 0, true,
         recorderNamed, 200, 10, true},
        {"media sequence 5 is not complete: the proxy answers", vodHandlerPlaylist(5, 10, true), 0,
         true, recorderNamed, 404, 0, false},
        {"segment 4 missing, nothing reachable: cut after 3", vodHandlerPlaylist(0, 10, true), 4,
         false, recorderNamed, 200, 3, true},
        {"growing download without a remote header",
         vodHandlerPlaylist(0, 10, false),
         0,
         true,
         {},
         200,
         10,
         false},
        {"malformed remote header counts as none",
         vodHandlerPlaylist(0, 10, false),
         0,
         true,
         {{"x-remote-urls", "{not json"}},
         200,
         10,
         false},
        {"remote header nested past the reader's depth counts as none",
         vodHandlerPlaylist(0, 10, false),
         0,
         true,
         {{"x-remote-urls", std::string(20, '[') + std::string(20, ']')}},
         200,
         10,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Segments of an earlier case would fill the gap: seg4.ts from the second case would hide
        // the one missing in the third.
        fs::remove_all(root);
        download(c.playlist, 10, c.missing);
        availability = {{"recorder", c.sourcesUsable}, {"server", c.sourcesUsable}};
        const auto response = get({"m1", "HlsHevc", "vod.m3u8"}, c.headers);
        ASSERT_EQ(response.status, c.status);
        if (c.status != 200)
            continue;
        const auto text = response.body.toStdString();
        EXPECT_EQ(response.header("content-type"), "application/vnd.apple.mpegurl");
        EXPECT_NE(text.find("seg" + std::to_string(c.lastSegment) + ".ts\n"), std::string::npos);
        EXPECT_EQ(text.find("seg" + std::to_string(c.lastSegment + 1) + ".ts"), std::string::npos);
        EXPECT_EQ(text.find("#EXT-X-ENDLIST") != std::string::npos, c.endList);
        // A playlist that may still grow must not claim to be a VOD.
        EXPECT_EQ(text.find("#EXT-X-PLAYLIST-TYPE:VOD") != std::string::npos, c.endList);
    }
}

TEST_F(LocalHandler, ServesOnlyWholeSegmentsAndLeavesOtherPlaylistsToTheProxy)
{
    download(vodHandlerPlaylist(0, 2, true), 2);
    // 200 bytes hold more than one packet, but without a sync byte and with a length that is no
    // multiple of 188. The file exists, so its 404 comes from the content check.
    writeVodFile(root / "m1" / "hls_hevc" / "seg9.ts", std::string(200, '\0'));
    const auto segment = get({"m1", "HlsHevc", "seg1.ts"});
    ASSERT_EQ(segment.status, 200);
    EXPECT_EQ(segment.header("content-type"), "video/mp2t");
    EXPECT_EQ(segment.header("content-length"), "376");
    ASSERT_TRUE(segment.stream);
    EXPECT_EQ(segment.stream->device->readAll().toStdString(), tsBytes());
    EXPECT_EQ(get({"m1", "HlsHevc", "seg9.ts"}).status, 404);
    EXPECT_EQ(get({"m1", "HlsHevc", "stream.m3u8"}).status, 404);
    EXPECT_EQ(get({"m1", "HlsHevc", "other.m3u8"}).status, 404);
    // A parent step is refused as a file name, and the next line shows that a path without the
    // media part is refused too.
    EXPECT_EQ(get({"m1", "HlsHevc", ".."}).status, 404);
    EXPECT_EQ(get({"HlsHevc", "vod.m3u8"}).status, 404);
}

TEST_F(LocalHandler, MeasuresTheOfflineViewUpToTheFirstMissingSegment)
{
    // Nothing stored gives no value, not a duration of zero.
    EXPECT_EQ(handler.offlineViewDuration("m1", "HlsHevc"), std::nullopt);
    download(vodHandlerPlaylist(0, 10, true), 10, 4);
    // Segments 1 to 3 count: 3 × 4.004 s = 12.012 s. Segments 5 to 10 exist but lie behind the
    // gap.
    EXPECT_EQ(handler.offlineViewDuration("m1", "HlsHevc"), std::chrono::microseconds{12012000});
    // 4.004 s + 1.5 s = 5.504 s: the entry that is no number adds nothing, and the leading space
    // does not stop the last one from counting.
    EXPECT_EQ(playlistDuration("#EXTINF:4.004,\n#EXTINF:abc,\n #EXTINF:1.5\n"),
              std::chrono::microseconds{5504000});
}

// A stored playlist larger than any the downloader writes is damaged: it is served and measured
// as a missing one, and refused before it is read (a sparse file takes no disk here).
TEST_F(LocalHandler, AStoredPlaylistPastItsLimitCountsAsMissing)
{
    download(vodHandlerPlaylist(0, 2, true), 2);
    ASSERT_EQ(get({"m1", "HlsHevc", "vod.m3u8"}).status, 200);
    // One byte past the limit. The valid text stays at the front, and the 200 above shows that the
    // size is what changes the answer.
    fs::resize_file(root / "m1" / "hls_hevc" / "playlist-vod.m3u8",
                    MediaCachePathResolver::offlinePlaylistMaxBytes + 1);
    EXPECT_EQ(get({"m1", "HlsHevc", "vod.m3u8"}).status, 404);
    EXPECT_EQ(handler.offlineViewDuration("m1", "HlsHevc"), std::nullopt);
}

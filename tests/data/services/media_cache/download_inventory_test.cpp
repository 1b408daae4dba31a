/*
 * Checks how the scanner lists, judges and deletes downloads that lie in two folder layouts under
 * one root. The legacy layout is media, format and segment files; the v2 layout is a top-level v2
 * folder with owner, number, encoded track, a further folder and segment files, each normally with
 * a JSON sidecar, plus a manifest per track. The fixture's helpers write both layouts to a
 * temporary folder, and each test then compares whole inventory entries or looks at which files
 * are left. Entry lists are compared as vectors, so their order matters too.
 */
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/media_server/v2/canonical_manifest_store.h"
#include "data/services/media_server/v2/playback_cache_layout.h"
#include "data/services/media_server/v2/segment_cache_metadata.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"

#include "tests/support/hostile_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <fstream>
#include <vector>

using namespace zavro;
namespace fs = std::filesystem;

namespace {

// Creates the missing parent folders and replaces a file that is already there. The stream closes
// at the end of the statement, so a later read sees all the bytes.
void writeInventoryFile(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

/// How one v2 segment is stored: its file, and a sidecar that may disagree with it.
struct V2Segment
{
    // Names the file as well as the key: 1 is stored as 1.ts.
    std::int64_t mediaSequence = 0;
    std::size_t bytes = 376;
    SegmentPersistenceStatus status = SegmentPersistenceStatus::Persistent;
    /// The length the sidecar records; the file's own when absent.
    std::optional<std::int64_t> recordedLength;
};

class DownloadInventoryTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // One level below the temporary folder, so a test can place a file beside the root and can
    // delete the root itself. It does not exist until a helper writes something.
    fs::path root() const { return fs::path(m_dir.path().toStdString()) / "media_downloads"; }

    // With segmentBytes 0 there is no segment file, which leaves a folder with at most a playlist
    // in it.
    void legacy(const std::string &media, const std::string &format, std::size_t segmentBytes,
                bool playlist = true)
    {
        const auto dir = root() / media / format;
        fs::create_directories(dir);
        if (segmentBytes > 0)
            writeInventoryFile(dir / "seg0.ts", std::string(segmentBytes, '\x47'));
        if (playlist)
            writeInventoryFile(dir / "playlist-vod.m3u8", "#EXTM3U\n#EXTINF:2,\nseg0.ts\n");
    }
    // The id is encoded because it may hold a slash: "t/1" has to become one folder name, not two
    // levels.
    fs::path trackDir(const std::string &trackId) const
    {
        return root() / "v2" / "owner" / "7" / encodeTrackId(trackId);
    }
    void v2Track(const std::string &trackId, const std::vector<V2Segment> &segments)
    {
        for (const auto &segment : segments) {
            const auto file =
                trackDir(trackId) / "0" / (std::to_string(segment.mediaSequence) + ".ts");
            writeInventoryFile(file, std::string(segment.bytes, '\x47'));
            SegmentCacheMetadata sidecar;
            sidecar.key = {trackId, 0, segment.mediaSequence};
            // A recorded length that differs from the file's size makes the pair disagree: 400
            // recorded for 376 bytes means the segment is not counted as kept.
            sidecar.length = segment.recordedLength.value_or(std::int64_t(segment.bytes));
            // A filler of the right length, not the digest of the bytes written above. The listing
            // tests still expect such segments to count, so they do not depend on a matching
            // digest.
            sidecar.sha256 = std::string(64, 'a');
            sidecar.persistenceStatus = segment.status;
            writeInventoryFile(SegmentCacheMetadataStore::fileFor(file), sidecar.toJson().dump());
        }
    }
    /// A canonical manifest listing `sequences`; `name` picks the main file or its predecessor.
    void manifest(const std::string &trackId, const std::vector<std::int64_t> &sequences,
                  TrackLifecycle lifecycle = TrackLifecycle::Finalized,
                  const std::string &suffix = "")
    {
        HlsManifest m;
        m.trackId = trackId;
        m.lifecycle = lifecycle;
        m.targetDuration = std::chrono::seconds{2};
        // Runs on from segment to segment, so the sequences 1 and 2 start at 0 s and 2 s. A
        // sequence given twice is written twice, at different positions.
        std::chrono::microseconds position{0};
        for (const auto sequence : sequences) {
            HlsSegment segment;
            segment.key = {trackId, 0, sequence};
            segment.duration = std::chrono::seconds{2};
            segment.mediaPosition = position;
            segment.tags = {"#EXTINF:2.000,"};
            position += segment.duration;
            m.segments.push_back(segment);
        }
        // The suffix is added to the canonical file name: none writes the main file, ".previous"
        // writes its predecessor.
        writeInventoryFile(trackDir(trackId) /
                               (std::string(PlaybackCacheLayout::canonicalManifestName) + suffix),
                           CanonicalManifestStore::toJson(m).dump());
    }

    QTemporaryDir m_dir;
};

// Legacy entries are expected as not complete even when a playlist names their only segment.
MediaDownloadInventory legacyEntry(std::string media, std::string format, std::int64_t bytes)
{
    return {std::move(media), std::move(format), bytes, DownloadCacheSchema::Legacy, false};
}

// The format is fixed, because v2 tracks are listed as hlsHevcV1 and their folders carry no format
// name.
MediaDownloadInventory v2Entry(std::string track, std::int64_t bytes, bool complete)
{
    return {std::move(track), "hlsHevcV1", bytes, DownloadCacheSchema::V2, complete};
}

} // namespace

// The media "both" has 300 legacy bytes and two v2 segments of 376, and only the v2 entry with 752
// bytes is expected. The track "t2" has no manifest, so it is listed but not complete.
TEST_F(DownloadInventoryTest, ListsBothLayoutsAndPrefersV2ForAMediaHeldTwice)
{
    legacy("a", "HlsH264", 500);
    legacy("b", "HlsH264", 0); // a playlist only
    legacy("both", "HlsHevc", 300);
    v2Track("both", {{1}, {2}});
    manifest("both", {1, 2});
    v2Track("t2", {{1}});
    // A top-level "v2" is the second layout, never a media called "v2".
    writeInventoryFile(root() / "v2" / "HlsH264" / "seg0.ts", std::string(100, '\x47'));

    const FilesystemDownloadScanner scanner(root());
    EXPECT_EQ(scanner.listAllMediaDownloads().value(),
              (std::vector<MediaDownloadInventory>{legacyEntry("a", "HlsH264", 500),
                                                   v2Entry("both", 752, true),
                                                   v2Entry("t2", 376, false)}));
    // The playlist-only media "b" is left out of the full listing above, yet it is reported with 0
    // bytes when asked for by name. An unknown name is skipped without an error.
    EXPECT_EQ(scanner.listMediaDownloads({"b", "t2", "missing"}).value(),
              (std::vector<MediaDownloadInventory>{legacyEntry("b", "HlsH264", 0),
                                                   v2Entry("t2", 376, false)}));
    // An empty request means no media, not all of them.
    EXPECT_TRUE(scanner.listMediaDownloads({}).value().empty());
    EXPECT_TRUE(scanner.listMediaDownloads({"v2", "..", "."}).value().empty());
    EXPECT_TRUE(
        FilesystemDownloadScanner(root() / "absent").listAllMediaDownloads().value().empty());
}

TEST_F(DownloadInventoryTest, AV2CopyIsCompleteOnlyWhenItsFinalizedManifestNamesEveryKeptSegment)
{
    struct Case
    {
        const char *name;
        std::vector<V2Segment> segments;
        std::vector<std::int64_t> listed;
        TrackLifecycle lifecycle;
        /// Where the manifest lies: the main file, only its predecessor, or both with a damaged
        /// main file.
        enum { Main, PreviousOnly, DamagedMain, DeepMain, OversizeMain, None } where;
        // Only kept segments count here: with one persistent and one ephemeral segment of 376
        // bytes the expected size is 376, not 752.
        std::int64_t bytes;
        // True needs a finalized manifest that lists at least one segment, with each listed
        // segment kept and each kept segment listed. Listing 1 and 2 while only 1 is kept fails,
        // and so does listing 1 while 1 and 2 are kept.
        bool complete;
    };
    using S = SegmentPersistenceStatus;
    const Case cases[] = {
        {"all listed and kept",
         {{1}, {2}},
         {1, 2},
         TrackLifecycle::Finalized,
         Case::Main,
         752,
         true},
        {"one listed twice counts once",
         {{1}, {2}},
         {1, 2, 2},
         TrackLifecycle::Finalized,
         Case::Main,
         752,
         true},
        {"still growing", {{1}, {2}}, {1, 2}, TrackLifecycle::Growing, Case::Main, 752, false},
        {"nothing listed", {{1}}, {}, TrackLifecycle::Finalized, Case::Main, 376, false},
        {"an ephemeral segment is not kept",
         {{1}, {2, 376, S::Ephemeral}},
         {1, 2},
         TrackLifecycle::Finalized,
         Case::Main,
         376,
         false},
        {"a segment whose length changed is not kept",
         {{1}, {2, 376, S::Persistent, 400}},
         {1, 2},
         TrackLifecycle::Finalized,
         Case::Main,
         376,
         false},
        {"a kept segment the manifest does not list",
         {{1}, {2}},
         {1},
         TrackLifecycle::Finalized,
         Case::Main,
         752,
         false},
        {"read from the predecessor when the main file is gone",
         {{1}},
         {1},
         TrackLifecycle::Finalized,
         Case::PreviousOnly,
         376,
         true},
        {"read from the predecessor when the main file is damaged",
         {{1}},
         {1},
         TrackLifecycle::Finalized,
         Case::DamagedMain,
         376,
         true},
        {"read from the predecessor when the main file nests past the reader's depth",
         {{1}},
         {1},
         TrackLifecycle::Finalized,
         Case::DeepMain,
         376,
         true},
        {"read from the predecessor when the main file is past the reader's size",
         {{1}},
         {1},
         TrackLifecycle::Finalized,
         Case::OversizeMain,
         376,
         true},
        {"no manifest", {{1}}, {}, TrackLifecycle::Finalized, Case::None, 376, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the track "t", so a manifest or segment left from the previous case
        // would change the next result.
        fs::remove_all(root());
        v2Track("t", c.segments);
        const auto main = trackDir("t") / std::string(PlaybackCacheLayout::canonicalManifestName);
        switch (c.where) {
        case Case::Main: manifest("t", c.listed, c.lifecycle); break;
        case Case::PreviousOnly: manifest("t", c.listed, c.lifecycle, ".previous"); break;
        case Case::DamagedMain:
            manifest("t", c.listed, c.lifecycle, ".previous");
            // The JSON breaks off after a key, so it cannot be parsed and the predecessor has to
            // answer.
            writeInventoryFile(main, "{\"schemaVersion\": 1, \"trackId\"");
            break;
        case Case::DeepMain:
            manifest("t", c.listed, c.lifecycle, ".previous");
            writeInventoryFile(main, zavro::test::deepThenKey());
            break;
        case Case::OversizeMain:
            // A valid manifest that a sparse gibibyte follows: listing refuses it unread.
            manifest("t", c.listed, c.lifecycle, ".previous");
            manifest("t", c.listed, c.lifecycle);
            fs::resize_file(main, std::uintmax_t{1} << 30);
            break;
        case Case::None: break;
        }
        const auto listed = FilesystemDownloadScanner(root()).listAllMediaDownloads().value();
        // Stops here on a wrong count, because the next line reads the first entry.
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0], v2Entry("t", c.bytes, c.complete));
    }
}

// A file is stale when its own name ends in .tmp or .next, or has .tmp- in it, even before a
// further ending as in seg2.tmp-1.ts. Longer words such as .tmpx or .tmpfile do not match.
TEST_F(DownloadInventoryTest, StaleTemporaryFilesAreJudgedByTheirOwnNameOnly)
{
    const std::pair<std::string, bool> files[] = {
        {"m1/HlsH264/seg0.ts.tmp", true},
        {"m1/HlsH264/seg1.ts.tmp-4-2", true},
        {"m1/HlsH264/seg2.tmp-1.ts", true},
        {"m1/HlsH264/playlist-vod.m3u8.next", true},
        {"v2/o/1/t/0/3.ts.metadata-v1.json.next", true},
        {"m1/HlsH264/seg3.ts", false},
        {"m1/HlsH264/seg.tmpx.ts", false},
        {"m1/HlsH264/notes.tmpfile", false},
        // A folder whose name looks temporary makes nothing inside it stale.
        {"x.tmp-1/HlsH264/seg0.ts", false},
        {"m2.tmp/HlsH264/seg0.ts", false},
    };
    for (const auto &[path, stale] : files)
        writeInventoryFile(root() / path, "x");
    // A folder, not a file: its own name looks temporary, but it must not show up among the paths
    // found.
    fs::create_directories(root() / "m3" / "y.tmp-2");

    const FilesystemDownloadScanner scanner(root());
    auto found = scanner.collectStaleTempFiles().value();
    std::set<std::string> names;
    // Paths are compared relative to the root and with forward slashes, in the form used by the
    // table above.
    for (const auto &path : found)
        names.insert(path.lexically_relative(root()).generic_string());
    std::set<std::string> expected;
    for (const auto &[path, stale] : files)
        if (stale)
            expected.insert(path);
    EXPECT_EQ(names, expected);

    // A path outside the folder is never deleted, even when asked.
    const auto outside = fs::path(m_dir.path().toStdString()) / "keep.tmp";
    writeInventoryFile(outside, "x");
    found.push_back(outside);
    // This file never existed. Deleting it must not turn the whole call into a failure.
    found.push_back(root() / "m1" / "gone.tmp");
    ASSERT_TRUE(scanner.deletePaths(found).ok());
    // Shows that the real stale files were deleted although the list also held a refused path and
    // a missing one.
    EXPECT_TRUE(scanner.collectStaleTempFiles().value().empty());
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(root() / "x.tmp-1" / "HlsH264" / "seg0.ts"));
}

TEST_F(DownloadInventoryTest, DeletesOneLegacyFormatOneV2TrackOrEverything)
{
    legacy("a", "HlsH264", 500);
    legacy("a", "HlsHevc", 200);
    v2Track("t/1", {{1}, {2}});
    // The same track under another owner and number, so deleting by track id has to look through
    // all owners and not stop at the first match.
    writeInventoryFile(root() / "v2" / "other-owner" / "3" / encodeTrackId("t/1") / "0" / "9.ts",
                       "xx");
    v2Track("t2", {{1}});
    writeInventoryFile(root() / "a" / "HlsH264" / "seg1.ts.metadata-v1.json", "{}");

    const FilesystemDownloadScanner scanner(root());
    // The sum is 500 + 200 + 1128 + 2 = 1830, where the last 2 matches the two bytes of 9.ts.
    // Playlists and the sidecars of the v2 segments add nothing.
    EXPECT_EQ(scanner.getTotalCacheBytes().value(), 500 + 200 + 3 * 376 + 2);
    ASSERT_TRUE(scanner.deleteMediaDownload("a", "HlsH264").ok());
    ASSERT_TRUE(scanner.deleteV2TrackData("t/1").ok());
    EXPECT_FALSE(fs::exists(root() / "a" / "HlsH264"));
    // The other format of the same media stays, since a legacy delete names both media and format.
    EXPECT_TRUE(fs::exists(root() / "a" / "HlsHevc" / "seg0.ts"));
    EXPECT_FALSE(fs::exists(root() / "v2" / "other-owner" / "3" / encodeTrackId("t/1")));
    EXPECT_EQ(scanner.listAllMediaDownloads().value(),
              (std::vector<MediaDownloadInventory>{legacyEntry("a", "HlsHevc", 200),
                                                   v2Entry("t2", 376, false)}));
    // Ids that would name a parent or a sibling delete nothing.
    for (const auto *id : {"..", ".", "", "../t2"})
        ASSERT_TRUE(scanner.deleteV2TrackData(id).ok()) << id;
    EXPECT_TRUE(fs::exists(trackDir("t2")));
    // Deleting what is not there succeeds, so a caller may repeat a delete. The same holds for the
    // second deleteAll below, which runs after the root folder itself is gone.
    ASSERT_TRUE(scanner.deleteMediaDownload("a", "missing").ok());
    ASSERT_TRUE(scanner.deleteAll().ok());
    EXPECT_FALSE(fs::exists(root()));
    EXPECT_EQ(scanner.getTotalCacheBytes().value(), 0);
    EXPECT_TRUE(scanner.deleteAll().ok());
}

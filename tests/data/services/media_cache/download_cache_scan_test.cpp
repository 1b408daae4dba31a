/*
 * Exercises the download scanner on real files in a temporary folder, the path resolver it
 * exposes, and the revision counter of the media cache repository. The scanner cases lay out a
 * tree of media, format folder and segment, then ask for names, invalid segments and bytes. Folder
 * spellings of one format, such as HlsH264 and hls_h264, are read as a single set. The repository
 * case depends on real waiting time.
 */
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/media_cache/media_cache_repository_impl.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <vector>

using namespace zavro;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so the file is closed before the next statement reads the tree.
void writeScanFile(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// MPEG transport packets are 188 bytes long and start with the sync byte 0x47; the rest stays
// zero. Two packets give 376 bytes.
std::string transportStream(std::size_t packets)
{
    std::string bytes(packets * 188, '\0');
    for (std::size_t i = 0; i < packets; ++i)
        bytes[i * 188] = 0x47;
    return bytes;
}

class DownloadCacheScanTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    fs::path root() const { return fs::path(m_dir.path().toStdString()); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DownloadCacheScanTest, CountsSegmentFilesOnceAcrossSpellingsAndSkipsTransfersAndLinks)
{
    writeScanFile(root() / "m1" / "HlsH264" / "seg0.ts", transportStream(4));
    // These 200 zero bytes hold no sync byte and are no multiple of 188, so the file counts as
    // downloaded but also as invalid.
    writeScanFile(root() / "m1" / "HlsH264" / "seg1.ts", std::string(200, '\0'));
    writeScanFile(root() / "m1" / "HlsH264" / "seg2.ts.tmp-1-0", transportStream(4));
    writeScanFile(root() / "m1" / "HlsH264" / "playlist-vod.m3u8",
                  "#EXTM3U\n#EXTINF:1,\nseg0.ts\n");
    writeScanFile(root() / "m1" / "hls_h264" / "seg0.ts", transportStream(9)); // shadowed copy
    writeScanFile(root() / "m1" / "hls_h264" / "seg3.ts", transportStream(2));
    writeScanFile(root() / "outside.ts", transportStream(50));
    fs::create_symlink(root() / "outside.ts", root() / "m1" / "HlsH264" / "link.ts");

    const FilesystemDownloadScanner scanner(root());
    EXPECT_EQ(scanner.getDownloadedSegments("HlsH264", "m1").value(),
              (std::set<std::string>{"seg0.ts", "seg1.ts", "seg3.ts"}));
    EXPECT_EQ(scanner.getInvalidSegments("hlsh264", "m1").value(),
              (std::set<std::string>{"seg1.ts"}));
    // The sum is 752 + 200 + 376 = 1328. The nine-packet seg0.ts under hls_h264 adds nothing,
    // because the one under HlsH264 already stands for that name.
    EXPECT_EQ(scanner.getDownloadedBytes("HlsH264", "m1").value(), 4 * 188 + 200 + 2 * 188);
    EXPECT_TRUE(scanner.resolver().hasSnapshot("hls_h264", "m1"));
}

TEST_F(DownloadCacheScanTest, UnknownOrReservedMediaFindNothing)
{
    writeScanFile(root() / "v2" / "HlsH264" / "seg0.ts", transportStream(4));
    writeScanFile(root() / "V2" / "HlsH264" / "seg0.ts", transportStream(4));
    const FilesystemDownloadScanner scanner(root());
    for (const std::string media : {"missing", "v2", "V2", "..", "a/b", ""}) {
        EXPECT_TRUE(scanner.getDownloadedSegments("HlsH264", media).value().empty()) << media;
        EXPECT_EQ(scanner.getDownloadedBytes("HlsH264", media).value(), 0) << media;
        EXPECT_FALSE(scanner.resolver().hasSnapshot("HlsH264", media)) << media;
        // Finding no file is a success with an empty value, while resolveDir below fails for the
        // reserved name.
        const auto file = scanner.resolver().resolveFile("seg0.ts", "HlsH264", media);
        ASSERT_TRUE(file.ok()) << media;
        EXPECT_FALSE(file.value()) << media;
    }
    EXPECT_FALSE(scanner.resolver().resolveDir("HlsH264", "v2").ok());
}

TEST(MediaCachePathResolver, FormatTypesNormaliseOnAsciiLettersOnly)
{
    struct Case
    {
        const char *type;
        const char *normalized;
    };
    const Case cases[] = {
        {"HlsH264", "hlsh264"},
        {"hls_h264", "hlsh264"},
        {"HLS__HEVC", "hlshevc"},
        {"\xC3\x84_x", "\xC3\x84x"}, // a non-ASCII letter stays as it is
    };
    for (const auto &c : cases)
        EXPECT_EQ(MediaCachePathResolver::normalizeFormatType(c.type), c.normalized) << c.type;
}

TEST(MediaCacheRepositoryImpl, ABurstRaisesTheRevisionOnceAfterItsLastChange)
{
    MediaCacheRepositoryImpl cache(std::chrono::milliseconds{500});
    std::vector<std::int64_t> seen;
    auto subscription = cache.watchRevision().listen([&](std::int64_t r) { seen.push_back(r); });
    EXPECT_EQ(seen, std::vector<std::int64_t>{0});
    for (int i = 0; i < 5; ++i) {
        cache.markChanged("segment-written", "m" + std::to_string(i));
        QTest::qWait(20);
    }
    // The five marks took about 100 ms, well inside the 500 ms delay, so only the initial 0 has
    // been delivered.
    EXPECT_EQ(seen, std::vector<std::int64_t>{0});
    QTest::qWait(900);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1}));

    cache.markChanged("media-deleted", "m9");
    // Closing drops the pending change: the 700 ms wait outlasts the delay and no revision 2
    // arrives.
    cache.close();
    QTest::qWait(700);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1}));
}

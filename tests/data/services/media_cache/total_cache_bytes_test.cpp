/*
 * Sums real files in a temporary directory through the use case and compares the result with the
 * sizes written. A test lays out its files, builds the use case on the `downloads` path and drives
 * the call to its end with `runTask`. Links and other kinds of file must not change the total, and
 * a root that is no folder has to end in a failure with a warning in the log.
 */
#include "data/services/media_cache/total_cache_bytes.h"

#include "core/log/log_hub.h"

#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace zavro;
using namespace zavro::test;
namespace fs = std::filesystem;

namespace {

// Parent folders come first because an ofstream creates none. The temporary stream closes at the
// end of its statement, so the size is on disk before the use case looks.
void write(const fs::path &file, std::size_t bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
}

} // namespace

TEST(TotalCacheBytes, CountsEverySegmentFileOfBothLayoutsAndNothingElse)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, std::size_t>> files;
        std::int64_t total;
    };
    // Only names that end in exactly `.ts` count: the second case gives 100 + 50 + 1000 = 1150,
    // the third keeps 10 of the 2010 bytes written.
    const Case cases[] = {
        {"no download folder", {}, 0},
        {"legacy and v2 segments",
         {{"m1/HlsHevc/0.ts", 100},
          {"m1/HlsHevc/1.ts", 50},
          {"v2/owner/1/t%2F1/t1%3A0%3A0.ts", 1000}},
         1150},
        {"playlists, sidecars, manifests and temporary files do not count",
         {{"m1/HlsHevc/0.ts", 10},
          {"m1/HlsHevc/playlist-vod.m3u8", 300},
          {"v2/owner/1/t1/t1%3A0%3A0.ts.json", 200},
          {"v2/owner/1/t1/canonical-manifest-v1.json", 400},
          {"v2/owner/1/t1/t1%3A0%3A1.ts.tmp", 500},
          {"m1/HlsHevc/0.tsx", 600}},
         10},
        {"an empty segment", {{"m1/HlsHevc/0.ts", 0}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Named but not created, so the case without files meets a missing folder and expects 0
        // rather than a failure.
        const auto root = fs::path(dir.path().toStdString()) / "downloads";
        for (const auto &[path, bytes] : c.files)
            write(root / path, bytes);
        GetTotalCacheBytesUseCaseImpl useCase(root);
        const auto total = runTask(useCase.call());
        ASSERT_TRUE(total.ok()) << total.failure().toString();
        EXPECT_EQ(total.value(), c.total);
    }
}

TEST(TotalCacheBytes, ALinkedFolderOrFileIsNotFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto base = fs::path(dir.path().toStdString());
    const auto root = base / "downloads";
    write(root / "m1/HlsHevc/0.ts", 10);
    write(base / "elsewhere/big.ts", 5000);
    // Following either link would give 5010, following both 10010.
    fs::create_directory_symlink(base / "elsewhere", root / "m2");
    fs::create_symlink(base / "elsewhere/big.ts", root / "m1/HlsHevc/1.ts");

    GetTotalCacheBytesUseCaseImpl useCase(root);
    const auto total = runTask(useCase.call());
    ASSERT_TRUE(total.ok()) << total.failure().toString();
    EXPECT_EQ(total.value(), 10);
}

TEST(TotalCacheBytes, ADownloadFolderThatIsAFileIsAnUnknownFailureAndLogged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto root = fs::path(dir.path().toStdString()) / "downloads";
    write(root, 10);
    // The hub is one instance for the process, so a record from an earlier test could satisfy the
    // search below.
    LogHub::instance().clearHistory();

    GetTotalCacheBytesUseCaseImpl useCase(root);
    const auto total = runTask(useCase.call());
    ASSERT_FALSE(total.ok());
    EXPECT_EQ(total.failure().kind(), FailureKind::Unknown);
    bool logged = false;
    for (const auto &record : LogHub::instance().history())
        logged = logged ||
                 (record.key == "GetTotalCacheBytesUseCase" && record.level == LogLevel::Warning &&
                  record.message == "getTotalCacheBytes failed");
    EXPECT_TRUE(logged);
}

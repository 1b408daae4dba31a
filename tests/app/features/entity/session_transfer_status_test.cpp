/*
 * Checks the functions that turn transfer progress into what the status sheet shows: a label, an
 * optional detail line and an optional bar value. Each table row is passed to the function under
 * test and the parts of the resulting block are compared one by one. A block without a bar value
 * stands for a moving bar or none, and missing progress gives no block at all.
 */
#include "app/features/entity/view/widgets/session_transfer_status.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// Puts all the progress into one media entry, so its figures are also the totals of the session.
// The manifest counts as final unless a case says otherwise.
SessionDownloadProgress download(DownloadStatus status, std::chrono::milliseconds downloaded,
                                 std::chrono::milliseconds total, std::int64_t bytes,
                                 bool final = true)
{
    SessionDownloadProgress p;
    p.sessionId = "s";
    p.status = status;
    MediaDownloadProgress m;
    m.downloadedDuration = downloaded;
    m.totalDuration = total;
    m.bytesDownloaded = bytes;
    m.manifestIsFinal = final;
    p.media.push_back(m);
    return p;
}

TEST(SessionTransferStatus, UploadBlocksFollowThePhase)
{
    struct Case
    {
        const char *name;
        // Filled by position: phase, share, finished segments, total segments.
        UploadProgress progress;
        QString label;
        std::optional<QString> detail;
        std::optional<double> value;
    };
    // The percentage is rounded for the text alone: 0.424 reads 42 % while the bar keeps 0.424.
    // Segments win over a share of 0.0, so 3 of 10 give 30 %. A total of zero or a share that is
    // not a number leaves out both detail and bar, and a finished upload fills the bar without any
    // figures.
    const Case cases[] = {
        {"pending", {UploadPhase::Pending}, "Upload pending", {}, {}},
        {"uploading, no total", {UploadPhase::Uploading, 0.424}, "Uploading", "42 %", 0.424},
        {"uploading by segments",
         {UploadPhase::Uploading, 0.0, 3, 10},
         "Uploading (3/10)",
         "30 %",
         0.3},
        {"uploading, nothing known", {UploadPhase::Uploading, 0.0, 0, 0}, "Uploading", {}, {}},
        {"not a number from the cloud",
         {UploadPhase::Uploading, std::numeric_limits<double>::quiet_NaN(), 0, {}},
         "Uploading",
         {},
         {}},
        {"uploaded", {UploadPhase::Uploaded}, "In the cloud", {}, 1.0},
        {"error", {UploadPhase::Error}, "Upload failed", {}, {}},
        {"excluded: a moving bar", {UploadPhase::Excluded}, "Upload excluded", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = uploadStatusBlock(c.progress);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->label, c.label);
        EXPECT_EQ(block->detail, c.detail);
        // Ends the test on a mismatch, so the value below is not read from an empty optional.
        ASSERT_EQ(block->progress.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_DOUBLE_EQ(*block->progress, *c.value);
        }
    }
    EXPECT_EQ(uploadStatusBlock(std::nullopt), std::nullopt);
}

TEST(SessionTransferStatus, DownloadBlocksReadStatusDetailAndBar)
{
    struct Case
    {
        const char *name;
        SessionDownloadProgress progress;
        QString label;
        std::optional<QString> detail;
        std::optional<double> value;
    };
    // Half downloaded on purpose: once the source is unavailable, neither the status nor these
    // figures may show.
    auto unavailable = download(DownloadStatus::Downloading, 100s, 200s, 5000);
    unavailable.sourceUnavailable = true;
    // The detail joins minutes and size and drops a part with nothing to say: zero bytes, or a
    // total of only 500ms, which leaves 2048 bytes as 2.0 KB. The second row gives 5.0 of 75 min,
    // since each number picks its own format, and a bar of 300 by 4500 seconds. A pending download
    // keeps its text but has no bar, although half is there.
    const Case cases[] = {
        {"both parts", download(DownloadStatus::Downloading, 450s, 600s, 3'500'000),
         "Downloading...", "7.5 of 10 min · 3.3 MB", 0.75},
        {"whole minutes from ten on", download(DownloadStatus::Paused, 300s, 75min, 0),
         "Paused — source unavailable", "5.0 of 75 min", 300.0 / 4500.0},
        {"bytes only", download(DownloadStatus::Failed, 0s, 500ms, 2048), "Failed", "2.0 KB", {}},
        {"pending moves",
         download(DownloadStatus::Pending, 10s, 20s, 0),
         "Pending",
         "0.2 of 0.3 min",
         {}},
        {"complete while recording", download(DownloadStatus::Completed, 60s, 60s, 0, false),
         "Complete up to the current recording state", "1.0 of 1.0 min", 1.0},
        {"complete and final", download(DownloadStatus::Completed, 60s, 60s, 0), "Completed",
         "1.0 of 1.0 min", 1.0},
        {"source unavailable", unavailable, "Source unavailable", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = downloadStatusBlock(c.progress);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->label, c.label);
        EXPECT_EQ(block->detail, c.detail);
        ASSERT_EQ(block->progress.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_DOUBLE_EQ(*block->progress, *c.value);
        }
    }
    EXPECT_EQ(downloadStatusBlock(std::nullopt), std::nullopt);
    // The colour has no column in the table, so it is checked here.
    EXPECT_EQ(downloadStatusBlock(unavailable)->color, TransferColor::Orange);
}

TEST(SessionTransferStatus, MinutesHaveOneDecimalBelowTen)
{
    // The format is chosen before rounding: 599 seconds are 9.98 minutes, still below ten, so they
    // read 10.0, while 600 seconds read 10. From ten on the minutes are whole, and 12 minutes 29
    // seconds give 12.
    EXPECT_EQ(formatTransferMinutes(450s), "7.5");
    EXPECT_EQ(formatTransferMinutes(599s), "10.0");
    EXPECT_EQ(formatTransferMinutes(600s), "10");
    EXPECT_EQ(formatTransferMinutes(12min + 29s), "12");
}

} // namespace

/*
 * Pins the exact texts, colours and easing values that the format helpers return. Most tests keep
 * a local table of inputs with expected results and loop over it, so a changed threshold or
 * rounding rule fails with the row that shows it. Two helpers supply the inputs: one loads a
 * language catalogue, the other builds a download progress with a single media entry. The tests
 * share no variables, so none depends on another having run.
 */
#include "app/shared/format/download_format.h"
#include "app/shared/format/highlight_factor.h"
#include "app/shared/format/size_format.h"
#include "app/shared/format/text_color.h"
#include "app/shared/format/time_format.h"
#include "app/shared/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// Ownership moves to the caller, who must keep the pointer while a formatter uses the dereferenced
// catalogue. The language has to be one the loader accepts.
std::unique_ptr<AppLocalizations> catalogue(const char *language)
{
    auto l10n = loadAppLocalizations(language);
    EXPECT_TRUE(l10n.ok()) << language;
    return std::move(l10n).value();
}

SessionDownloadProgress progressOf(DownloadStatus status, std::chrono::milliseconds total,
                                   std::chrono::milliseconds downloaded, std::int64_t bytes)
{
    SessionDownloadProgress progress;
    progress.status = status;
    // With a single entry, totals over the media equal the arguments, so expected texts can be
    // worked out directly from a row.
    progress.media.push_back({"media_a", total, downloaded, bytes});
    return progress;
}

} // namespace

TEST(SizeFormat, FormatBytesStepsThroughBinaryUnitsWithAPoint)
{
    // The unit is picked before rounding: 1048575, one byte short of a megabyte, stays in KB and
    // reads 1024.0 KB instead of 1.0 MB. Bytes show no decimals, KB and MB one, GB two, so five
    // and a half units give 5.50 GB.
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.00 GB"},
        {5LL * 1073741824 + 536870912, "5.50 GB"},
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(formatBytes(bytes), expected) << bytes;
}

TEST(SizeFormat, RoundedBytesKeepOneDecimalBelowAHundred)
{
    // Decimals depend on the size of the number here, not on the unit: 50 gives 50.0 B, while 500
    // gives 500 B. Negative input is treated like zero. TB is the last unit, so 1024 TB is not
    // carried further. The kilobyte is spelled kB, unlike the KB of formatBytes.
    const std::pair<std::int64_t, const char *> cases[] = {
        {-5, "0 B"},
        {0, "0 B"},
        {50, "50.0 B"},
        {500, "500 B"},
        {1023, "1023 B"},
        {1536, "1.5 kB"},
        {1048576, "1.0 MB"},
        {150LL * 1048576, "150 MB"},
        {4LL * 1073741824 + 536870912, "4.5 GB"},
        {120LL * 1073741824, "120 GB"},
        {1099511627776LL * 1024, "1024 TB"},
        {3LL * 1099511627776 * 1024, "3072 TB"},
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(formatRoundedBytes(bytes), expected) << bytes;
}

TEST(DownloadFormat, CoveredDurationIsCompactAndAbsentForNothing)
{
    const auto l10n = catalogue("de");
    // Zero and negative durations give no text at all. Seconds are cut off, not rounded, so 1h 5m
    // 59s still reads 1h5m, and a full hour drops its minutes.
    const std::pair<std::chrono::milliseconds, std::optional<std::string>> cases[] = {
        {0ms, std::nullopt}, {-1s, std::nullopt},       {59s, "<1m"}, {45min, "45m"}, {2h, "2h"},
        {1h + 5min, "1h5m"}, {1h + 5min + 59s, "1h5m"},
    };
    for (const auto &[duration, expected] : cases)
        EXPECT_EQ(formatCoveredDuration(*l10n, duration), expected) << duration.count();
}

TEST(DownloadFormat, ProgressPartsInBothLanguages)
{
    struct Case
    {
        const char *name;
        const char *language;
        std::optional<SessionDownloadProgress> progress;
        // Total length to show when there is no progress or its own total is zero. Rows with a
        // positive total pass 0ms.
        std::chrono::milliseconds fallback;
        DownloadProgressParts expected;
    };
    const std::int64_t mib = 1024 * 1024;
    // The total size is extrapolated from the share of time already downloaded: 300 MB for 10 of
    // 40 minutes gives 300 * 40 / 10 = 1200 MB, and 25 GB for 1 of 120 minutes gives 3,000.0 GB.
    // With an empty total there is no share to scale by, so 5 MB stands on both sides. The 90 and
    // 120 minute totals put both times in hour form, which turns 45 minutes into 0h45m.
    const Case cases[] = {
        {"no progress: fallback total, no bytes",
         "en",
         std::nullopt,
         45min,
         {std::nullopt, "0/45 min"}},
        {"German minutes", "de", std::nullopt, 45min, {std::nullopt, "0/45 Min"}},
        {"nothing downloaded yet",
         "en",
         progressOf(DownloadStatus::Pending, 30min, 0ms, 0),
         0ms,
         {std::nullopt, "0/30 min"}},
        {"a quarter of 1200 MB",
         "en",
         progressOf(DownloadStatus::Downloading, 40min, 10min, 300 * mib),
         0ms,
         {"300/1200 MB", "10/40 min"}},
        {"hours",
         "en",
         progressOf(DownloadStatus::Downloading, 90min, 45min, 3 * 1024 * mib),
         0ms,
         {"3.0/6.0 GB", "0h45m/1h30m"}},
        {"German gigabytes",
         "de",
         progressOf(DownloadStatus::Downloading, 90min, 45min, 3 * 1024 * mib),
         0ms,
         {"3,0/6,0 GB", "0h45m/1h30m"}},
        {"thousands group",
         "en",
         progressOf(DownloadStatus::Downloading, 2h, 1min, 25 * 1024 * mib),
         0ms,
         {"25.0/3,000.0 GB", "0h01m/2h00m"}},
        {"empty total uses the fallback",
         "en",
         progressOf(DownloadStatus::Pending, 0ms, 0ms, 5 * mib),
         20min,
         {"5/5 MB", "0/20 min"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto l10n = catalogue(c.language);
        EXPECT_EQ(formatDownloadProgressParts(*l10n, c.progress, c.fallback), c.expected);
    }
}

TEST(DownloadFormat, ColoursFollowStatusAndFraction)
{
    auto unavailable = progressOf(DownloadStatus::Downloading, 10min, 5min, 1);
    // The status stays Downloading at half done, so this row shows that the flag is considered
    // ahead of both status and fraction.
    unavailable.sourceUnavailable = true;
    // There is no media entry and so no total to divide by; the bar is expected white, not the red
    // of fraction 0.
    SessionDownloadProgress untracked;
    untracked.status = DownloadStatus::Downloading;
    struct Case
    {
        const char *name;
        SessionDownloadProgress progress;
        QColor bar;
        // One colour serves the pill's text, dot and tinted background.
        QColor pill;
    };
    // A total of nine minutes puts the gradient stops on whole minutes: 3 of 9 is a third, 6 of 9
    // two thirds. Outside Downloading the status decides: a failed download at 1 of 9 is grey, and
    // a completed one has its own green instead of the light green at fraction 1.
    const Case cases[] = {
        {"source unavailable", unavailable, QColor(0x9E9E9E), QColor(0xFF9800)},
        {"nothing tracked yet", untracked, QColor(Qt::white), QColor(0x40C4FF)},
        {"at 0", progressOf(DownloadStatus::Downloading, 9min, 0min, 1), QColor(0xF44336),
         QColor(0x40C4FF)},
        {"at a third: orange", progressOf(DownloadStatus::Downloading, 9min, 3min, 1),
         QColor(0xFF9800), QColor(0x40C4FF)},
        {"at two thirds: yellow", progressOf(DownloadStatus::Downloading, 9min, 6min, 1),
         QColor(0xFFEB3B), QColor(0x40C4FF)},
        {"at 1: light green", progressOf(DownloadStatus::Downloading, 9min, 9min, 1),
         QColor(0x8BC34A), QColor(0x40C4FF)},
        {"completed", progressOf(DownloadStatus::Completed, 9min, 9min, 1), QColor(0x4CAF50),
         QColor(0x4CAF50)},
        {"failed", progressOf(DownloadStatus::Failed, 9min, 1min, 1), QColor(0x9E9E9E),
         QColor(0xFF5252)},
        {"paused", progressOf(DownloadStatus::Paused, 9min, 1min, 1), QColor(0x9E9E9E),
         QColor(0x9E9E9E)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(downloadColor(c.progress).rgba(), c.bar.rgba());
        const auto palette = pillPalette(c.progress);
        EXPECT_EQ(palette.text.rgba(), c.pill.rgba());
        EXPECT_EQ(palette.dot.rgba(), c.pill.rgba());
        // rgb() leaves the alpha out, so the translucent background can be compared with the
        // opaque pill colour. Its opacity is checked separately below.
        EXPECT_EQ(palette.background.rgb(), c.pill.rgb());
        EXPECT_NEAR(palette.background.alphaF(), 0.16, 0.005);
    }
    // Halfway between orange and yellow.
    const auto half = downloadColor(progressOf(DownloadStatus::Downloading, 2min, 1min, 1));
    EXPECT_EQ(half.red(), 0xFF);
    // The channel sum is 152 + 235 = 387, which is odd. Adding 1 before halving rounds up, so 194
    // is expected.
    EXPECT_EQ(half.green(), (0x98 + 0xEB + 1) / 2);
}

TEST(HighlightFactor, RisesBeforeTheEventHoldsThroughItAndFallsAfter)
{
    const auto start = std::chrono::system_clock::time_point{1'700'000'000'000ms};
    const auto duration = 10s;
    // The ramps last 4 s on each side of a 10 s event: up from -4 s to 0 s, down from 10 s to 14
    // s. The offsets -2 s and 12 s are mid-ramp, where the symmetric curve gives 0.5.
    const std::pair<std::chrono::milliseconds, double> cases[] = {
        {-5s, 0.0}, {-4s, 0.0}, {-2s, 0.5}, {0s, 1.0},  {5s, 1.0},
        {10s, 1.0}, {12s, 0.5}, {14s, 0.0}, {20s, 0.0},
    };
    for (const auto &[offset, expected] : cases)
        EXPECT_NEAR(highlightFactor(start, duration, start + offset), expected, 1e-9)
            << offset.count();
    // The curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, where a linear ramp
    // would give 0.25.
    EXPECT_NEAR(smoothstep(0, 1, 0.25), 0.15625, 1e-12);
}

TEST(TextColor, DarkBackgroundsGetWhiteTextAtTheLuminanceThreshold)
{
    struct Case
    {
        QColor background;
        bool dark;
    };
    // The two greys differ by one step per channel and pin the cut between luminance 0.2961 and
    // 0.3005.
    const Case cases[] = {
        {QColor(Qt::black), true}, {QColor(Qt::white), false}, {QColor(0xB45309), true},
        {QColor(0xFFEB3B), false}, {QColor(0x949494), true}, // luminance 0.2961
        {QColor(0x959595), false},                           // luminance 0.3005
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.background.name().toStdString());
        EXPECT_EQ(isDarkColor(c.background), c.dark);
        EXPECT_EQ(calculateTextColor(c.background), c.dark ? QColor(Qt::white) : QColor(Qt::black));
    }
    // White is the top of the scale, so this holds when the channel weights add up to 1.
    EXPECT_NEAR(relativeLuminance(QColor(Qt::white)), 1.0, 1e-9);
}

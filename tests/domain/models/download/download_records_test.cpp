/*
 * Checks the records that describe downloads: totals and progress of a session, equality and
 * hashing, stored names of enums, text forms, and the conversion of durations. Durations are kept
 * in microseconds, but fractions are computed from whole milliseconds, so many cases sit just
 * below a millisecond boundary. Most tests are tables of inputs and expected values, with the case
 * named in the failure message.
 */
#include "domain/models/download/download_records.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;
using namespace std::chrono;

namespace {

MediaDownloadProgress media(const std::string &id, microseconds total, microseconds downloaded,
                            bool final = true)
{
    MediaDownloadProgress m;
    m.mediaId = id;
    m.formatType = "HlsH264";
    m.totalDuration = total;
    m.downloadedDuration = downloaded;
    // Fixed at 100, so the expected byte totals are 100 per video.
    m.bytesDownloaded = 100;
    m.manifestIsFinal = final;
    return m;
}

} // namespace

TEST(SessionDownloadProgress, DerivesTotalsAndProgressFromWholeMilliseconds)
{
    struct Case
    {
        const char *name;
        std::vector<MediaDownloadProgress> media;
        microseconds total;
        std::int64_t bytes;
        double progress;
    };
    // In the third case 2999 us becomes 2 ms and 1999 us becomes 1 ms, giving 0.5. A total of 999
    // us becomes 0 ms, and the progress is 0 instead of a division by zero. In the last case 10 s
    // of 40 s gives 0.25, as the video with nothing downloaded still adds its length.
    const Case cases[] = {
        {"no media", {}, microseconds{0}, 0, 0.0},
        {"a total under one millisecond",
         {media("a", microseconds{999}, microseconds{999})},
         microseconds{999},
         100,
         0.0},
        {"sub-millisecond parts dropped before dividing",
         {media("a", microseconds{2999}, microseconds{1999})},
         microseconds{2999},
         100,
         0.5},
        {"an unresolved video with its own duration lowers the progress",
         {media("a", seconds{10}, seconds{10}), media("b", seconds{30}, seconds{0})},
         seconds{40},
         200,
         0.25},
    };
    for (const auto &c : cases) {
        SessionDownloadProgress p;
        p.sessionId = "s1";
        p.media = c.media;
        // The total keeps its full microseconds; only the progress is cut to milliseconds.
        EXPECT_EQ(p.totalDuration(), c.total) << c.name;
        EXPECT_EQ(p.bytesDownloaded(), c.bytes) << c.name;
        EXPECT_DOUBLE_EQ(p.progress(), c.progress) << c.name;
    }
}

TEST(SessionDownloadProgress, IsFinalOnlyWhenItHasVideosAndEveryOneIsFinal)
{
    struct Case
    {
        const char *name;
        std::vector<MediaDownloadProgress> media;
        bool final;
    };
    // The empty list needs its own row: a plain "all are final" check is true for no elements, but
    // the expected answer is false.
    const Case cases[] = {
        {"no video yet", {}, false},
        {"one final video", {media("a", seconds{1}, seconds{1})}, true},
        {"one video still recording",
         {media("a", seconds{1}, seconds{1}), media("b", seconds{1}, seconds{0}, false)},
         false},
    };
    for (const auto &c : cases) {
        SessionDownloadProgress p;
        p.media = c.media;
        EXPECT_EQ(p.manifestIsFinal(), c.final) << c.name;
    }
}

TEST(SessionDownloadProgress, EqualRecordsHashEqualAndMediaOrderCounts)
{
    SessionDownloadProgress first;
    first.sessionId = "s1";
    first.media = {media("a", seconds{1}, seconds{1}), media("b", seconds{2}, seconds{0})};
    // Sets a nested list too, so that the copy's equality and hash are tested with ranges present.
    first.media[0].downloadedRanges = {{milliseconds{0}, milliseconds{1000}}};
    SessionDownloadProgress same = first;
    EXPECT_EQ(first, same);
    EXPECT_EQ(hashValue(first), hashValue(same));

    SessionDownloadProgress reordered = first;
    // Only inequality is checked after the swap, since unequal records are allowed to share a
    // hash.
    std::swap(reordered.media[0], reordered.media[1]);
    EXPECT_NE(first, reordered);

    SessionDownloadProgress otherSession = first;
    otherSession.sessionId = "s2";
    EXPECT_NE(first, otherSession);
    EXPECT_NE(hashValue(first), hashValue(otherSession));
}

TEST(DownloadRecords, StoredNamesDecodeExactlyAndCaseSensitively)
{
    struct Case
    {
        const char *text;
        // Empty means that decoding must fail.
        std::optional<DownloadStatus> status;
    };
    // A capital letter, a trailing blank, an empty text and a number are all refused: nothing is
    // trimmed, folded or read as an index.
    const Case cases[] = {
        {"reconciling", DownloadStatus::Reconciling},
        {"pending", DownloadStatus::Pending},
        {"idle", DownloadStatus::Idle},
        {"downloading", DownloadStatus::Downloading},
        {"paused", DownloadStatus::Paused},
        {"completed", DownloadStatus::Completed},
        {"failed", DownloadStatus::Failed},
        {"cancelled", DownloadStatus::Cancelled},
        {"Completed", std::nullopt},
        {"completed ", std::nullopt},
        {"", std::nullopt},
        {"5", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto decoded = downloadStatusFromName(c.text);
        if (!c.status) {
            ASSERT_FALSE(decoded.ok()) << c.text;
            EXPECT_EQ(decoded.failure().kind(), FailureKind::Decoding) << c.text;
            // Skips the checks below, which read the decoded value and the expected status; this
            // row has neither.
            continue;
        }
        ASSERT_TRUE(decoded.ok()) << c.text;
        EXPECT_EQ(decoded.value(), *c.status) << c.text;
        EXPECT_EQ(downloadStatusName(*c.status), c.text);
    }
    // Pins the numeric value too, so an enumerator inserted before Completed would fail here.
    EXPECT_EQ(static_cast<int>(downloadStatusFromName("completed").value()), 5);

    // Goes from value to name and back, so the name of each listed phase must be one the decoder
    // knows.
    for (const auto phase : {UploadPhase::Pending, UploadPhase::Uploading, UploadPhase::Uploaded,
                             UploadPhase::Error, UploadPhase::Excluded})
        EXPECT_EQ(uploadPhaseFromName(uploadPhaseName(phase)).value(), phase);
    EXPECT_FALSE(uploadPhaseFromName("Uploaded").ok());
    EXPECT_EQ(storageFullPolicyFromName("evictOldest").value(), StorageFullPolicy::EvictOldest);
    EXPECT_FALSE(storageFullPolicyFromName("EvictOldest").ok());
    EXPECT_EQ(downloadOriginFromName("auto").value(), DownloadOrigin::Auto);
    EXPECT_FALSE(downloadOriginFromName("Manual").ok());
}

TEST(DownloadRecords, TextFormsNameTheTypeAndEveryField)
{
    EXPECT_EQ(toString(BackpressureChange::Escalated), "BackpressureChange.escalated");
    EXPECT_EQ(toString(SourceOutageChange::Absorbed), "SourceOutageChange.absorbed");
    EXPECT_EQ(toString(DownloadStatus::Completed), "DownloadStatus.completed");
    // Not a whole number of milliseconds, so rounding in the text form would be visible; the
    // absent URL must read as null.
    SegmentInfo segment{"seg_1.ts", 1, microseconds{2'000'500}, std::nullopt};
    EXPECT_EQ(toString(segment),
              "SegmentInfo(filename: seg_1.ts, index: 1, duration: 2000500us, remoteUrl: null)");
    StorageBudget budget;
    // The one field that is set; the remaining text shows the defaults, including the nested usage
    // and the policy.
    budget.capBytes = 10;
    EXPECT_EQ(toString(budget), "StorageBudget(capBytes: 10, floorBytes: 0, freeDiskBytes: null, "
                                "usage: StorageUsage(downloadsBytes: 0, databaseBytes: 0, "
                                "cacheBytes: 0, logsBytes: 0), policy: StorageFullPolicy.askUser)");
}

TEST(RecordDuration, AVideosOwnMillisecondsBecomeMicrosecondsWithinTheLongestARecordHolds)
{
    struct Case
    {
        const char *name;
        std::optional<milliseconds> own;
        microseconds expected;
    };
    // Absent and negative values become 0, and values past the limit become the limit. The largest
    // 64-bit millisecond count would overflow if it were multiplied by 1000, so the conversion has
    // to guard against it. Ninety minutes are 5,400,000 ms, or 5,400,000,000 us.
    const Case cases[] = {
        {"absent", std::nullopt, 0us},
        {"negative", milliseconds{-5}, 0us},
        {"zero", 0ms, 0us},
        {"one millisecond", 1ms, 1000us},
        {"ninety minutes", 90min, 5'400'000'000us},
        {"the longest", duration_cast<milliseconds>(longestRecordDuration), longestRecordDuration},
        {"a peer's huge value", milliseconds{std::numeric_limits<std::int64_t>::max()},
         longestRecordDuration},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordDurationOf(c.own), c.expected);
    }
    // Sums of many such videos stay far inside the microsecond range.
    EXPECT_LT(longestRecordDuration.count(), std::numeric_limits<std::int64_t>::max() / 1000);
}

TEST(DownloadedFraction, CutsBothToWholeMillisecondsBeforeDividing)
{
    struct Case
    {
        microseconds downloaded;
        microseconds total;
        double fraction;
    };
    // 1999 us of 2999 us is cut to 1 ms of 2 ms, hence 0.5. The result is not clamped: 3 ms of 2
    // ms gives 1.5, and a negative download gives -0.5. A total that is zero or negative after the
    // cut gives 0.
    const Case cases[] = {
        {0us, 0us, 0.0},
        {999us, 999us, 0.0},
        {1999us, 2999us, 0.5},
        {3000us, 2000us, 1.5},
        {-1000us, 2000us, -0.5},
        {1000us, -1000us, 0.0},
        {longestRecordDuration, longestRecordDuration * 4, 0.25},
    };
    for (const auto &c : cases) {
        // These rows have no name, so the two counts identify the failing one.
        SCOPED_TRACE(std::to_string(c.downloaded.count()) + "/" + std::to_string(c.total.count()));
        EXPECT_DOUBLE_EQ(downloadedFraction(c.downloaded, c.total), c.fraction);
    }
}

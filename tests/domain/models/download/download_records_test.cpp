#include "domain/models/download/download_records.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

MediaDownloadProgress media(const std::string &id, microseconds total, microseconds downloaded,
                            bool final = true)
{
    MediaDownloadProgress m;
    m.mediaId = id;
    m.formatType = "HlsH264";
    m.totalDuration = duration_cast<milliseconds>(total);
    m.downloadedDuration = duration_cast<milliseconds>(downloaded);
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
        milliseconds total;
        std::int64_t bytes;
        double progress;
    };
    const Case cases[] = {
        {"no media", {}, milliseconds{0}, 0, 0.0},
        {"a total under one millisecond",
         {media("a", microseconds{999}, microseconds{999})},
         milliseconds{0},
         100,
         0.0},
        {"sub-millisecond parts dropped before dividing",
         {media("a", microseconds{2999}, microseconds{1999})},
         milliseconds{2},
         100,
         0.5},
        {"an unresolved video with its own duration lowers the progress",
         {media("a", seconds{10}, seconds{10}), media("b", seconds{30}, seconds{0})},
         milliseconds{40'000},
         200,
         0.25},
    };
    for (const auto &c : cases) {
        SessionDownloadProgress p;
        p.sessionId = "s1";
        p.media = c.media;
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
    first.media[0].downloadedRanges = {{milliseconds{0}, milliseconds{1000}}};
    SessionDownloadProgress same = first;
    EXPECT_EQ(first, same);
    EXPECT_EQ(hashValue(first), hashValue(same));

    SessionDownloadProgress reordered = first;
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
        std::optional<DownloadStatus> status;
    };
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
            continue;
        }
        ASSERT_TRUE(decoded.ok()) << c.text;
        EXPECT_EQ(decoded.value(), *c.status) << c.text;
        EXPECT_EQ(downloadStatusName(*c.status), c.text);
    }
    EXPECT_EQ(static_cast<int>(downloadStatusFromName("completed").value()), 5);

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
    SegmentInfo segment{"seg_1.ts", 1, milliseconds{2000}, std::nullopt};
    EXPECT_EQ(toString(segment),
              "SegmentInfo(filename: seg_1.ts, index: 1, duration: 2000ms, remoteUrl: null)");
    StorageBudget budget;
    budget.capBytes = 10;
    EXPECT_EQ(toString(budget), "StorageBudget(capBytes: 10, floorBytes: 0, freeDiskBytes: null, "
                                "usage: StorageUsage(downloadsBytes: 0, databaseBytes: 0, "
                                "cacheBytes: 0, logsBytes: 0), policy: StorageFullPolicy.askUser)");
}

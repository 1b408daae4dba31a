#include "domain/features/downloads/download_status_rule.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

struct MediaCase
{
    const char *name;
    MediaDownloadProgress media;
    bool allDelivered;
    MediaTransferState transfer;
    DownloadStatus expected;
};

MediaDownloadProgress record(std::int64_t bytes, std::chrono::microseconds downloaded,
                             bool final = true, bool legacy = false, std::int64_t invalid = 0)
{
    MediaDownloadProgress media;
    media.mediaId = "a";
    media.totalDuration = 10s;
    media.downloadedDuration = downloaded;
    media.bytesDownloaded = bytes;
    media.manifestIsFinal = final;
    media.isLegacyManifest = legacy;
    media.invalidSegmentCount = invalid;
    return media;
}

TEST(DownloadStatusRule, VideoStatusFollowsTransferThenFailuresThenDisk)
{
    const MediaTransferState running{.running = true, .sourceReachable = true};
    const MediaTransferState stranded{.running = true, .sourceReachable = false};
    const MediaTransferState reachable{.running = false, .sourceReachable = true};
    const MediaTransferState givenUp{.segmentsGivenUp = true};
    const std::vector<MediaCase> cases = {
        {"running with a source, even with an invalid segment", record(100, 2s, true, false, 1),
         false, running, DownloadStatus::Downloading},
        {"running without a source", record(100, 2s), false, stranded, DownloadStatus::Paused},
        {"an invalid segment", record(100, 10s, true, false, 1), true, {}, DownloadStatus::Failed},
        {"a given-up segment", record(100, 2s), false, givenUp, DownloadStatus::Failed},
        {"everything of a final playlist", record(100, 10s), true, {}, DownloadStatus::Completed},
        {"everything of an open playlist, source reachable", record(100, 10s, false), true,
         reachable, DownloadStatus::Completed},
        {"everything of an open playlist, settled",
         record(100, 10s, false),
         true,
         {},
         DownloadStatus::Paused},
        {"everything of an older version's window",
         record(100, 10s, true, true),
         true,
         {},
         DownloadStatus::Paused},
        {"bytes without playable time", record(100, 0s), false, {}, DownloadStatus::Idle},
        {"nothing", record(0, 0s), false, {}, DownloadStatus::Idle},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mediaDownloadStatus(c.media, c.allDelivered, c.transfer), c.expected) << c.name;
}

MediaDownloadProgress withStatus(DownloadStatus status, std::int64_t bytes = 0)
{
    auto media = record(bytes, 0s);
    media.status = status;
    return media;
}

TEST(DownloadStatusRule, SessionStatusOverItsVideos)
{
    using S = DownloadStatus;
    EXPECT_EQ(sessionDownloadStatus({}, true), S::Idle);
    EXPECT_EQ(sessionDownloadStatus({withStatus(S::Completed), withStatus(S::Completed)}, false),
              S::Completed);
    EXPECT_EQ(sessionDownloadStatus({withStatus(S::Failed), withStatus(S::Downloading)}, true),
              S::Downloading);
    EXPECT_EQ(sessionDownloadStatus({withStatus(S::Paused, 5), withStatus(S::Failed)}, true),
              S::Failed);
    EXPECT_EQ(sessionDownloadStatus({withStatus(S::Paused, 5), withStatus(S::Idle)}, false),
              S::Paused);
    // A completed video beside one with nothing on disk: a settled session shows paused, a
    // running one whose videos all have their playlist shows idle.
    const std::vector<MediaDownloadProgress> half = {withStatus(S::Completed, 5),
                                                     withStatus(S::Idle)};
    EXPECT_EQ(sessionDownloadStatus(half, true), S::Paused);
    EXPECT_EQ(sessionDownloadStatus(half, false), S::Idle);
}

} // namespace

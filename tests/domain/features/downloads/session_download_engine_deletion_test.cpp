/*
 * Checks what deletions, a global stop and a logout do to running downloads, files, rows and
 * marks. Each test gets downloads going or scheduled over the fixture's fakes, then acts on the
 * engine directly or through a use case that looks the engine up, and reads the result from what
 * the fakes recorded. Transfers stay open by default here, so a stop is visible on the
 * cancellation token kept in each recorded call. Results that pass through the event loop are
 * settled before they are read.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "domain/features/downloads/delete_local_session_use_case_impl.h"
#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A repository that records its deletions and answers with a chosen result.
class RecordingLocalDownloads final : public LocalDownloadsRepository
{
public:
    Stream<std::vector<LocalSessionEntry>> watchAll() override { return {}; }
    QCoro::Task<bool> hasLocalData(std::string) override { co_return false; }
    QCoro::Task<Result<void>> deleteSession(std::string sessionId) override
    {
        // Recorded before the failure is looked at, so a refused deletion is listed too.
        deleted.push_back(sessionId);
        if (failure)
            co_return *failure;
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> deleteAll() override { co_return Result<void>{}; }
    QCoro::Task<Result<std::int64_t>> getTotalCacheBytes() override { co_return 0; }

    std::vector<std::string> deleted;
    std::optional<Failure> failure;
};

/// The engine over fakes whose segment transfers stay open until the test ends them, so a
/// download is running whenever a test deletes.
class SessionDownloadDeletionTest : public SessionDownloadEngineFixture
{
protected:
    SessionDownloadDeletionTest()
    {
        m_downloader.answer = [](const auto &) { return std::nullopt; };
        playlists["m1"] = FakeSegmentDownloadService::playlist(4, true);
        playlists["m2"] = FakeSegmentDownloadService::playlist(4, true);
    }
    // Returns with the transfers in flight. A failed ASSERT_TRUE leaves only this helper, so the
    // calling test runs on after it.
    void start(const std::string &sessionId, const std::string &media)
    {
        ASSERT_TRUE(runTask(engine().startSessionDownload(sessionId, {hlsMedia(media)},
                                                          DownloadOrigin::Manual))
                        .ok());
        settle();
    }
    // Looks for the key first, because operator[] alone would insert an entry and a later check
    // that the decisions are empty would fail.
    bool marked(const std::string &sessionId)
    {
        return m_status.decisions.count(sessionId) && m_status.decisions[sessionId];
    }
};

} // namespace

TEST_F(SessionDownloadDeletionTest, DeletingASessionStopsItAndDeletesEveryVideoItsRowsNameToo)
{
    start("s1", "m1");
    ASSERT_FALSE(m_downloader.calls.empty());
    // The rows also name a box-only recording and ids that must never become paths.
    m_rows.rows["s1"] = {"m1", "box-rec", "..", ".", "../..", "v2", "V_2"};
    auto notHls = hlsMedia("clip");
    notHls.format->type = "mp4";
    DeleteLocalSessionUseCaseImpl useCase(engineLookup());

    ASSERT_TRUE(runTask(engine().deleteSessionDownloads({hlsMedia("m1"), notHls}, "s1")).ok());
    settle();
    EXPECT_TRUE(m_downloader.calls.front().cancellation->isCancelled());
    // m1 is named by both the list and the rows but deleted once. The clip is left out for its mp4
    // format, and of the seven ids in the rows only m1 and box-rec get through.
    EXPECT_EQ(m_downloader.deletedMedia, (std::vector<std::string>{"m1", "box-rec"}));
    EXPECT_EQ(m_downloader.deletedTracks, (std::vector<std::string>{"m1", "box-rec"}));
    EXPECT_EQ(m_rows.removedSessions, (std::vector<std::string>{"s1"}));
    EXPECT_FALSE(marked("s1"));
    // The subscription starts here, after the deletion, so this is what a late listener is shown.
    // The reference points into a list that grows with new progress, so it must not be used once
    // more arrives.
    const auto &last = seen("s1").back();
    EXPECT_EQ(last.status, DownloadStatus::Idle);
    EXPECT_TRUE(last.media.empty());

    // The use case reaches the same routine; with no list the rows alone name the videos.
    m_downloader.deletedMedia.clear();
    // s2 was never started, so the deletion has to work without any running download.
    m_rows.rows["s2"] = {"m2"};
    ASSERT_TRUE(runTask(useCase.call("s2")).ok());
    EXPECT_EQ(m_downloader.deletedMedia, (std::vector<std::string>{"m2"}));
}

TEST_F(SessionDownloadDeletionTest, AFileSystemFailureKeepsTheMarkAndTheRows)
{
    start("s1", "m1");
    m_rows.rows["s1"] = {"m1"};
    m_downloader.failDeletes = Failure::unknown("Permission denied");
    DeleteLocalSessionUseCaseImpl useCase(engineLookup());

    const auto deleted = runTask(useCase.call("s1"));
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.failure().kind(), FailureKind::Unknown);
    EXPECT_EQ(deleted.failure().message(), "Permission denied");
    EXPECT_TRUE(marked("s1"));
    // The files are tried first. If the rows went although the files stayed, a second call without
    // a media list could no longer learn which videos to delete.
    EXPECT_TRUE(m_rows.removedSessions.empty());
    EXPECT_EQ(m_rows.rows["s1"], (std::vector<std::string>{"m1"}));

    // Without an engine the use case fails cleanly.
    DeleteLocalSessionUseCaseImpl orphan([] { return nullptr; });
    EXPECT_EQ(runTask(orphan.call("s1")).failure().kind(), FailureKind::Unknown);
}

TEST_F(SessionDownloadDeletionTest, AfterDeletingEverythingTheEngineStillWorks)
{
    // Subscribes before the first start, so that one and the same listener is followed across the
    // deletion.
    statuses("s1");
    start("s1", "m1");
    start("s2", "m2");
    const auto callsBefore = m_downloader.calls.size();
    ASSERT_TRUE(runTask(engine().deleteAllDownloads()).ok());
    settle();
    // Covers the transfers of both sessions, as the fake keeps its calls in one list.
    for (const auto &call : m_downloader.calls)
        EXPECT_TRUE(call.cancellation->isCancelled());
    EXPECT_EQ(m_rows.removedAll, 1);
    EXPECT_TRUE(m_status.decisions.empty());
    EXPECT_EQ(statuses("s1").back(), DownloadStatus::Idle);
    EXPECT_TRUE(seen("s1").back().media.empty());
    // Unlike s1, this session gets its listener only now, after the deletion, and must be shown as
    // idle as well.
    EXPECT_EQ(statuses("s2").back(), DownloadStatus::Idle);

    // The listener from before sees the new download, and the online state still reaches it.
    start("s1", "m1");
    EXPECT_GT(m_downloader.calls.size(), callsBefore);
    EXPECT_TRUE(marked("s1"));
    // Taken before the online state changes, so the check below needs a new entry and cannot pass
    // on an older one.
    const auto shown = seen("s1").size();
    // The new state names no connected box. The video has only a box address, so its source is
    // gone while its transfers are still open.
    m_online.set(FakeOnlineStateRepository::online());
    settle();
    ASSERT_GT(seen("s1").size(), shown);
    EXPECT_TRUE(seen("s1").back().sourceUnavailable);
}

TEST_F(SessionDownloadDeletionTest,
       DeletingEverythingThroughItsUseCaseKeepsTheRowsWhenTheDiskRefuses)
{
    start("s1", "m1");
    DeleteAllLocalDownloadsUseCase useCase(engineLookup());
    m_downloader.failDeletes = Failure::unknown("Permission denied");
    const auto refused = runTask(useCase.call());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind(), FailureKind::Unknown);
    EXPECT_EQ(refused.failure().message(), "Permission denied");
    // A refusal by the disk ends the operation before the rows are touched.
    EXPECT_EQ(m_rows.removedAll, 0);

    m_downloader.failDeletes.reset();
    ASSERT_TRUE(runTask(useCase.call()).ok());
    // The refused attempt and the successful one both count here, while the rows were removed by
    // the second alone.
    EXPECT_EQ(m_downloader.deletedAll, 2);
    EXPECT_EQ(m_rows.removedAll, 1);
    // The engine was not disposed: a session marked afterwards downloads.
    const auto calls = m_downloader.calls.size();
    start("s1", "m1");
    EXPECT_GT(m_downloader.calls.size(), calls);
}

TEST_F(SessionDownloadDeletionTest, StoppingEverythingCancelsPendingAutomaticStarts)
{
    // Without a playlist the start fails and an automatic retry is armed, which is what the stop
    // has to cancel.
    playlists.erase("m1");
    publishSession("s1", {hlsMedia("m1")});
    // Set directly in the fake, so that observing finds a session already marked and starts it.
    m_status.decisions["s1"] = true;
    runTask(engine().observeSession("e1", "s1"));
    settle();
    const auto asked = m_downloader.playlistCalls.size();
    ASSERT_GT(asked, 0u);
    runTask(engine().stopAllDownloads());
    // The first retry is due after 3 s and the longest single delay is 60 s, so a retry still
    // armed would have asked again within 70 s.
    advance(70s);
    EXPECT_EQ(m_downloader.playlistCalls.size(), asked);
    // A session marked afterwards downloads again.
    playlists["m1"] = FakeSegmentDownloadService::playlist(4, true);
    // The session is still observed from before the stop, so the mark alone is enough to start it.
    ASSERT_TRUE(runTask(engine().markForDownload("s1", DownloadOrigin::Manual)).ok());
    settle();
    EXPECT_GT(m_downloader.playlistCalls.size(), asked);
    EXPECT_FALSE(m_downloader.calls.empty());
}

TEST_F(SessionDownloadDeletionTest, LogoutForgetsTheMarksButLeavesFilesAndRowsToTheNextEngine)
{
    start("s1", "m1");
    m_rows.rows["s1"] = {"m1"};
    DeleteLocalSessionUseCaseImpl useCase(engineLookup());
    runTask(engine().clearMetadata());
    settle();
    EXPECT_TRUE(m_downloader.calls.front().cancellation->isCancelled());
    EXPECT_TRUE(m_status.decisions.empty());
    EXPECT_TRUE(m_downloader.deletedMedia.empty());
    EXPECT_EQ(m_rows.removedAll, 0);
    EXPECT_EQ(m_rows.rows["s1"], (std::vector<std::string>{"m1"}));

    // The account layer builds the next engine; the use case reaches it at its next call.
    m_engine = makeEngine();
    settle();
    ASSERT_TRUE(runTask(useCase.call("s1")).ok());
    EXPECT_EQ(m_downloader.deletedMedia, (std::vector<std::string>{"m1"}));
}

TEST_F(SessionDownloadDeletionTest, WithTheRepositoryTheUseCaseDeletesThroughItAndReportsItsFailure)
{
    auto repository = std::make_shared<RecordingLocalDownloads>();
    // The lambda holds its own reference to the repository, while the test keeps another to set
    // the failure between the two calls.
    DeleteLocalSessionUseCaseImpl useCase(engineLookup(), [repository] { return repository; });
    ASSERT_TRUE(runTask(useCase.call("s1")).ok());
    EXPECT_EQ(repository->deleted, std::vector<std::string>{"s1"});

    repository->failure = Failure::notFound("Permission denied");
    const auto deleted = runTask(useCase.call("s2"));
    ASSERT_FALSE(deleted.ok());
    // The repository failed with notFound, but the use case reports Unknown: it passes on the
    // message and not the kind.
    EXPECT_EQ(deleted.failure().kind(), FailureKind::Unknown);
    EXPECT_EQ(deleted.failure().message(), "Permission denied");
}

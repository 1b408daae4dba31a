/*
 * Runs the registered download services over a real folder and database and checks that they work
 * together across logout, restart, eviction and deletion. Marks and progress go in through use
 * cases and repositories, files are written straight into the download folder, and the tests read
 * back streams, tables and files. The use cases are resolved once and kept, which matters because
 * a logout replaces the engine behind them. A second fixture puts a fake watch in place before the
 * start, to count how often an entity is followed.
 */
#include "tests/app/di/registered_app_test.h"

#include "core/config/source_globals.h"
#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/downloads/delete_local_session_use_case.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/download_evictor.h"
#include "domain/features/downloads/download_state_repository.h"
#include "domain/features/downloads/get_total_cache_bytes_use_case.h"
#include "domain/features/downloads/local_downloads_repository.h"
#include "domain/features/downloads/open_session_players.h"
#include "domain/features/downloads/session_download_engine.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "domain/features/downloads/watch_upload_progress_use_case.h"
#include "tests/fakes/fake_watch_entity_scene_containers_use_case.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zavro;
using namespace zavro::test;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path &path, const std::string &bytes = "x")
{
    // The folders must exist first, because std::ofstream does not create them. The temporary
    // stream closes at the end of its statement, so the bytes are in the file when this returns.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << bytes;
}

class DownloadRegistrationTest : public RegisteredAppTest
{
protected:
    void SetUp() override { initialise(m_locator); }

    /// Every status a listener saw, through the registered use case.
    Subscription watch(const std::string &sessionId, std::vector<DownloadStatus> &seen,
                       bool &closed)
    {
        // Both out-parameters are captured by reference and must outlive the returned
        // subscription. Failed results are skipped, so seen holds statuses only; closed turns true
        // when the stream ends, which is how a test notices that an engine was disposed.
        return m_locator.get<WatchDownloadProgressUseCase>()->call(sessionId).listen(
            [&seen](const Result<SessionDownloadProgress> &progress) {
                if (progress)
                    seen.push_back(progress.value().status);
            },
            {}, [&closed] { closed = true; });
    }

    /// An automatic download of one completed video, 1000 bytes of it on disk.
    void autoDownload(const std::string &sessionId, const std::string &mediaId)
    {
        // The mark comes first, because it creates the origin row that makes the session an
        // automatic download, and the evictor test reads that row later.
        ASSERT_TRUE(runTask(m_locator.get<MarkSessionForDownloadUseCase>()->call(
                                {DownloadOrigin::Auto, sessionId}))
                        .ok());
        // The finished state is persisted directly, so no transfer has to run. The 1000 bytes
        // recorded here match the segment written below.
        SessionDownloadProgress progress{.sessionId = sessionId};
        progress.media.push_back(MediaDownloadProgress{
            .mediaId = mediaId, .bytesDownloaded = 1000, .status = DownloadStatus::Completed});
        ASSERT_TRUE(runTask(m_locator.get<DownloadStateRepository>()->persist(progress)).ok());
        const auto dir = m_locator.get<SourceGlobals>()->mediaDownloadDir() / mediaId / "hlsHevc";
        writeFile(dir / "seg0.ts", std::string(1000, '\x47'));
        // The playlist adds some bytes of its own on disk, which are not part of the 1000 that the
        // eviction test expects as freed.
        writeFile(dir / "playlist-vod.m3u8", "#EXTM3U\n#EXTINF:2,\nseg0.ts\n#EXT-X-ENDLIST\n");
    }
    std::int64_t count(const std::string &table)
    {
        // A table name cannot be bound as an SQL parameter, so it is joined into the text; the
        // callers pass literals. COUNT(*) without grouping gives exactly one row, even for an
        // empty table, so front() is valid.
        const auto rows =
            runTask(m_locator.get<ZavroDb>()->customSelect("SELECT COUNT(*) AS n FROM " + table));
        return std::get<std::int64_t>(*rows.value().front().find("n"));
    }
    std::optional<DbDownloadOrigin> origin(const std::string &sessionId)
    {
        // Empty when the session has no origin row. The value() here needs the query itself to
        // have succeeded.
        return runTask(m_locator.get<DownloadOriginDao>()->findBySession(sessionId)).value();
    }

    ServiceLocator m_locator;
};

} // namespace

TEST_F(DownloadRegistrationTest, TheEngineAndItsFifteenUseCasesResolve)
{
    EXPECT_NE(m_locator.get<SessionDownloadEngine>(), nullptr);
    // Holding them as shared_ptr<void> lets unrelated types share one list, so a single loop can
    // check them.
    const std::vector<std::shared_ptr<void>> useCases = {
        m_locator.get<WatchDownloadProgressUseCase>(),
        m_locator.get<CheckDownloadStatusUseCase>(),
        m_locator.get<CheckSessionDownloadDecisionUseCase>(),
        m_locator.get<MarkSessionForDownloadUseCase>(),
        m_locator.get<UnmarkSessionForDownloadUseCase>(),
        m_locator.get<ActivateSessionDownloadsUseCase>(),
        m_locator.get<ObserveSessionDownloadsUseCase>(),
        m_locator.get<UpdateDownloadPriorityUseCase>(),
        m_locator.get<RequestSessionDownloadUseCase>(),
        m_locator.get<DeleteSessionDownloadsUseCase>(),
        m_locator.get<ExportSessionDownloadDiagnosticsUseCase>(),
        m_locator.get<WatchLocalDownloadsUseCase>(),
        m_locator.get<GetTotalCacheBytesUseCase>(),
        m_locator.get<DeleteAllLocalDownloadsUseCase>(),
        m_locator.get<DeleteLocalSessionUseCase>(),
    };
    for (const auto &useCase : useCases)
        EXPECT_NE(useCase, nullptr);
}

TEST_F(DownloadRegistrationTest, AfterLogoutEveryUseCaseReachesTheEngineBuiltAfterIt)
{
    // Resolved before the logout on purpose: a use case that kept the engine it was built with
    // would go on talking to the disposed one.
    auto mark = m_locator.get<MarkSessionForDownloadUseCase>();
    auto check = m_locator.get<CheckDownloadStatusUseCase>();
    auto decision = m_locator.get<CheckSessionDownloadDecisionUseCase>();
    auto deleteDownloads = m_locator.get<DeleteSessionDownloadsUseCase>();
    ASSERT_TRUE(runTask(mark->call({DownloadOrigin::Manual, "s1"})).ok());
    EXPECT_EQ(runTask(check->call("s1")).value(), true);

    std::vector<DownloadStatus> before;
    bool beforeClosed = false;
    // The subscription has to be open before the logout, otherwise there would be no stream whose
    // closing could be seen.
    auto beforeSubscription = watch("s1", before, beforeClosed);
    // Keeping this reference also keeps the old engine's memory in use, so the new engine cannot
    // get the same address and the inequality below means something.
    const auto oldEngine = m_locator.get<SessionDownloadEngine>();

    ASSERT_TRUE(runTask((*m_locator.get<LogoutServerUseCase>())(false)).ok());
    // The marks are gone, the old engine is disposed and forgotten.
    EXPECT_EQ(runTask(check->call("s1")).value(), false);
    // An empty decision stands for a session without a mark. After the automatic mark further down
    // the same use case answers true.
    EXPECT_EQ(runTask(decision->call("s1")).value(), std::nullopt);
    EXPECT_TRUE(beforeClosed);
    const auto newEngine = m_locator.get<SessionDownloadEngine>();
    EXPECT_NE(newEngine, oldEngine);

    // The use cases held from before the logout act on the new engine: a deletion shows on the
    // progress stream of the new one only.
    std::vector<DownloadStatus> after;
    bool afterClosed = false;
    auto afterSubscription = watch("s1", after, afterClosed);
    std::vector<DownloadStatus> old;
    auto oldSubscription = oldEngine->watchProgress("s1").listen(
        [&old](const Result<SessionDownloadProgress> &progress) {
            if (progress)
                old.push_back(progress.value().status);
        });
    // Listening to the old engine may already have delivered something, so the count is taken here
    // and only later growth would be a fault.
    const auto oldSeen = old.size();
    ASSERT_TRUE(runTask(mark->call({DownloadOrigin::Auto, "s1"})).ok());
    EXPECT_EQ(runTask(decision->call("s1")).value(), std::optional<bool>{true});
    ASSERT_TRUE(runTask(deleteDownloads->call({{}, "s1"})).ok());
    // Waits for the last status to be Idle, not for the first event, since the mark and the
    // deletion may put other statuses in front of it.
    ASSERT_TRUE(runUntil([&] { return !after.empty() && after.back() == DownloadStatus::Idle; }));
    EXPECT_EQ(old.size(), oldSeen);
    EXPECT_FALSE(afterClosed);
    EXPECT_EQ(runTask(check->call("s1")).value(), false);

    // The others reach it too, and answer as the new engine does.
    auto request = m_locator.get<RequestSessionDownloadUseCase>();
    // The request with true as its first field leaves the fresh manual mark undone: s2 was marked
    // one step earlier, and the check answers false afterwards.
    ASSERT_TRUE(runTask(mark->call({DownloadOrigin::Manual, "s2"})).ok());
    ASSERT_TRUE(runTask(request->call({true, {}, std::nullopt, "s2"})).ok());
    EXPECT_EQ(runTask(check->call("s2")).value(), false);
    // The two refusals differ in kind. With an origin the request comes back as a NotFound
    // failure; without one it throws std::invalid_argument, so a caller cannot handle both through
    // the result.
    EXPECT_EQ(runTask(request->call({false, {}, DownloadOrigin::Manual, "s2"})).failure().kind(),
              FailureKind::NotFound);
    EXPECT_THROW(runTask(request->call({false, {}, std::nullopt, "s2"})), std::invalid_argument);
    // The export succeeds for s1 even though its downloads were deleted above, and the text still
    // names the session.
    const auto exported =
        runTask(m_locator.get<ExportSessionDownloadDiagnosticsUseCase>()->call({{}, "s1"}));
    ASSERT_TRUE(exported.ok()) << exported.failure().message().value_or("");
    EXPECT_NE(exported.value().find("s1"), std::string::npos);
    EXPECT_TRUE(m_locator.get<ActivateSessionDownloadsUseCase>()->call("team_1").ok());
    EXPECT_TRUE(runTask(m_locator.get<DeleteLocalSessionUseCase>()->call("s1")).ok());
    EXPECT_TRUE(runTask(m_locator.get<DeleteAllLocalDownloadsUseCase>()->call()).ok());
    // None of the calls since the logout may replace the engine again, not even the deletion of
    // all downloads.
    EXPECT_EQ(m_locator.get<SessionDownloadEngine>(), newEngine);
}

TEST_F(DownloadRegistrationTest, StartUpDeletesStaleTemporaryFilesByTheirOwnName)
{
    const auto root = m_locator.get<SourceGlobals>()->mediaDownloadDir();
    // Three name shapes count as temporary: a .tmp ending, .tmp- followed by more text, and a
    // .next ending. The files are written after the fixture's start, so only the second start can
    // remove them.
    const std::vector<fs::path> stale = {root / "m1" / "hlsHevc" / "seg1.ts.tmp",
                                         root / "m1" / "hlsHevc" / "seg2.ts.tmp-3.ts",
                                         root / "m1" / "hlsHevc" / "playlist-vod.m3u8.next"};
    // A folder whose name looks temporary holds ordinary files.
    const std::vector<fs::path> kept = {root / "m1" / "hlsHevc" / "seg1.ts",
                                        root / "x.tmp-1" / "hlsHevc" / "seg1.ts"};
    for (const auto &path : stale)
        writeFile(path);
    for (const auto &path : kept)
        writeFile(path);

    // The first app is torn down before the second one starts on the same folder, so two sets of
    // services never work on it at once.
    m_locator.reset();
    ServiceLocator next;
    initialise(next);
    for (const auto &path : stale)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto &path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(DownloadRegistrationTest, TheStorageBudgetStartsAndTheEvictorAndUploadFiguresResolve)
{
    // The budget is only looked up here; its first value arrives asynchronously, hence the wait
    // before reading current().
    const auto budget = m_locator.get<StorageBudgetRepository>();
    // Started by the start-up, over the settings: the default cap and a free-space figure.
    ASSERT_TRUE(runUntil([&] { return budget->current().has_value(); }));
    EXPECT_TRUE(budget->current()->capBytes.has_value());
    EXPECT_TRUE(budget->current()->freeDiskBytes.has_value());
    EXPECT_NE(m_locator.get<OpenSessionPlayers>(), nullptr);

    std::vector<std::optional<UploadProgress>> seen;
    auto subscription = m_locator.get<WatchUploadProgressUseCase>()->call("s1").listen(
        [&seen](const Result<std::optional<UploadProgress>> &value) {
            seen.push_back(value.value());
        });
    const UploadProgress uploading{UploadPhase::Uploading, 0.5, 1, 2};
    // The update names video v1 and session s1, while the watch was opened with the session alone.
    m_locator.get<UploadProgressBus>()->update("v1", "s1", uploading);
    // The first entry is the empty value a new listener gets while nothing is uploading. There is
    // no wait, so both values must be delivered synchronously.
    EXPECT_EQ(seen, (std::vector<std::optional<UploadProgress>>{std::nullopt, uploading}));
}

TEST_F(DownloadRegistrationTest, TheEvictorDeletesThroughTheEngineAndFindsNothingAfterDeleteAll)
{
    const auto evictor = m_locator.get<DownloadEvictor>();
    const auto root = m_locator.get<SourceGlobals>()->mediaDownloadDir();
    autoDownload("s1", "m1");
    // A session held open by its workspace is never evicted.
    autoDownload("s2", "m2");
    // The hold has to span the eviction call. Without it s2 would be a candidate just like s1, as
    // both are finished automatic downloads.
    auto hold = m_locator.get<OpenSessionPlayers>()->hold("s2");

    // Only s1 goes, with its recorded 1000 bytes, although one byte was asked for: a session is
    // evicted as a whole.
    EXPECT_EQ(runTask(evictor->evictUntilFree(1)), (EvictionResult{{"s1"}, 1000, false}));
    EXPECT_FALSE(fs::exists(root / "m1"));
    EXPECT_TRUE(fs::exists(root / "m2"));
    // An eviction keeps the origin row and stamps evictedAt, unlike the deletion of all downloads
    // below, which empties the table.
    ASSERT_TRUE(origin("s1"));
    EXPECT_EQ(origin("s1")->origin, "auto");
    EXPECT_TRUE(origin("s1")->evictedAt.has_value());
    hold.release();

    ASSERT_TRUE(runTask(m_locator.get<DeleteAllLocalDownloadsUseCase>()->call()).ok());
    EXPECT_EQ(count("download_state_v2"), 0);
    EXPECT_EQ(count("download_origin_v1"), 0);
    // With no downloads left the result lists no session and 0 bytes, and its last field is true
    // where the run that evicted s1 gave false.
    EXPECT_EQ(runTask(evictor->evictUntilFree(1)), (EvictionResult{{}, 0, true}));
    // A mark after the deletion must create its origin row again, so the emptied tables stay
    // usable.
    ASSERT_TRUE(runTask(m_locator.get<MarkSessionForDownloadUseCase>()->call(
                            {DownloadOrigin::Manual, "s3"}))
                    .ok());
    ASSERT_TRUE(origin("s3"));
    EXPECT_EQ(origin("s3")->origin, "manual");
}

/// The App with the scene-container watch the entity feature registers before the downloads.
class DownloadEntityFollowingTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        // The replacement has to come before initialise(), so that the start finds the fake
        // instead of registering a watch of its own.
        ServiceReplacements::replace<WatchEntitySceneContainersUseCase>(m_locator, m_containers);
        initialise(m_locator);
    }

    std::shared_ptr<FakeWatchEntitySceneContainersUseCase> m_containers =
        std::make_shared<FakeWatchEntitySceneContainersUseCase>();
    ServiceLocator m_locator;
};

TEST_F(DownloadEntityFollowingTest, TheEngineFollowsAnActivatedEntityOnceThroughTheRegisteredWatch)
{
    const auto activate = m_locator.get<ActivateSessionDownloadsUseCase>();
    EXPECT_TRUE(activate->call("team_1").ok());
    EXPECT_TRUE(activate->call("team_1").ok());
    // The second activation of team_1 succeeds as well, but opens no second watch: two calls, one
    // entry with count 1.
    EXPECT_EQ(m_containers->calls, (std::map<std::string, int>{{"team_1", 1}}));
}

/*
 * Checks SessionDownloadCubit on top of a real SessionDownloadCoordinator, with only the engine,
 * repositories and session stream replaced. The cubit starts out loading, turns the session into a
 * view or a failure, and then keeps the view up to date with progress and availability. Tests
 * script the engine and publish the session first, build the cubit, run the event loop until it
 * has loaded, and then toggle, delete or close. A refused start keeps the loaded view, while an
 * engine failure ends in a final failed state.
 */
#include "app/features/scene_container/download/session_download_coordinator.h"
#include "app/features/scene_container/download/session_download_cubit.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/fakes/fake_watch_box_recordings_use_case.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr std::int64_t GiB = std::int64_t{1} << 30;

// Adds one URL per source. The address is the same each time, so only the source tells the entries
// apart, and an empty list gives a format without URLs.
Media downloadVideo(std::string id, std::string type, std::vector<MediaSource> sources,
                    std::optional<std::chrono::milliseconds> duration)
{
    Media media;
    media.uuid = std::move(id);
    media.duration = duration;
    MediaFormat format;
    format.type = std::move(type);
    for (const auto source : sources)
        format.remoteUrls.push_back({"https://example.invalid/a/index.m3u8", source});
    media.format = std::move(format);
    return media;
}

/// The engine's answers as a test scripts them, and what reached it.
struct ScriptedEngine
{
    // Read when the engine is asked, not when calls() runs, so a test can change it under an
    // existing coordinator. requestAnswer works the same way.
    bool enabled = false;
    Result<void> requestAnswer;
    std::vector<RequestSessionDownloadRequest> requests;
    int deletions = 0;
    /// Empty until the test publishes: the engine has not reported the session yet.
    BehaviorSubject<Result<SessionDownloadProgress>> progress;

    SessionDownloadEngineCalls calls()
    {
        SessionDownloadEngineCalls calls;
        calls.isDownloadEnabled = [this](std::string) { return flag(enabled); };
        calls.watchProgress = [this](std::string) { return progress.stream(); };
        calls.request = [this](RequestSessionDownloadRequest request) {
            requests.push_back(std::move(request));
            return answer(requestAnswer);
        };
        calls.deleteDownloads = [this](SessionMediaRequest) {
            ++deletions;
            return answer(Result<void>{});
        };
        return calls;
    }
    // Both helpers take their value as a parameter, which is copied into the coroutine frame. The
    // task keeps its answer even if the test changes the script afterwards.
    static QCoro::Task<Result<bool>> flag(bool value) { co_return Result<bool>(value); }
    static QCoro::Task<Result<void>> answer(Result<void> value) { co_return value; }
};

class SessionDownloadCubitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Session session;
        session.name = "Derby";
        session.sessionId = "s1";
        session.media = {downloadVideo("a", "HlsHevc", {MediaSource::Recorder}, 60min)};
        // Published before any cubit exists, and the subject replays it, so make() finds a session
        // by default. A test replaces it by publishing another before make().
        m_session.add(Result<Session>(session));
    }
    std::shared_ptr<SessionDownloadCoordinator> coordinator()
    {
        // Built once and then reused, with the m_budget of that moment. A test that swaps m_budget
        // must reset m_coordinator first, or the old budget stays in use.
        if (!m_coordinator) {
            SessionDownloadCoordinatorServices services;
            services.engine = m_engine.calls();
            services.online = m_online;
            services.settings = m_settings;
            services.budget = m_budget;
            m_coordinator = std::make_shared<SessionDownloadCoordinator>(std::move(services));
        }
        return m_coordinator;
    }
    std::unique_ptr<SessionDownloadCubit> make()
    {
        SessionDownloadCubitServices services;
        services.coordinator = coordinator();
        services.watchSession = [this](WatchSessionRequest) { return m_session.stream(); };
        services.boxRecordings = m_recordings;
        return std::make_unique<SessionDownloadCubit>(std::move(services), "team", "s1");
    }
    // The pointer leads into the cubit's own state and is null unless a view is loaded. Fetch it
    // again after each step that can change the state.
    static const SessionDownloadView *viewOf(const SessionDownloadCubit &cubit)
    {
        return std::get_if<SessionDownloadView>(&cubit.Cubit::state());
    }
    static bool loaded(const SessionDownloadCubit &cubit) { return viewOf(cubit) != nullptr; }
    static void spin()
    {
        // Turns the event loop a fixed number of times, for tests which expect that nothing
        // happens and so have no condition for runUntil.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }

    ScriptedEngine m_engine;
    std::shared_ptr<FakeOnlineStateRepository> m_online =
        std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::online());
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<FakeStorageBudgetRepository> m_budget =
        std::make_shared<FakeStorageBudgetRepository>();
    std::shared_ptr<FakeWatchBoxRecordingsUseCase> m_recordings =
        std::make_shared<FakeWatchBoxRecordingsUseCase>();
    BehaviorSubject<Result<Session>> m_session;
    // Declared last and therefore destroyed first, while the engine its callbacks point to still
    // exists.
    std::shared_ptr<SessionDownloadCoordinator> m_coordinator;
};

TEST_F(SessionDownloadCubitTest, TheLoadedViewNamesTheSourcesTheHlsVideosNeed)
{
    struct Case
    {
        const char *name;
        std::vector<Media> media;
        // The first flag is the server, the second the recorder.
        SessionDownloadSources required;
        std::chrono::milliseconds total;
        bool reachable;
    };
    // Only HLS formats add to the required sources, but any video with a format adds its duration.
    // "hls_H264" and "HLSHEVC" both count and need both sources, and the missing duration adds
    // nothing to the 10 minutes. One reachable source of the two is enough, and needing none also
    // counts as reachable. In the last case the 30 minutes without a format are left out, so the
    // total is 1.
    const Case cases[] = {
        {"box-only videos need the recorder",
         {downloadVideo("a", "HlsHevc", {MediaSource::Recorder}, 60min)},
         {false, true},
         60min,
         false},
        {"case and underscores do not matter",
         {downloadVideo("a", "hls_H264", {MediaSource::Server}, 10min),
          downloadVideo("b", "HLSHEVC", {MediaSource::Recorder}, std::nullopt)},
         {true, true},
         10min,
         true},
        {"a hyphen is another format",
         {downloadVideo("a", "hls-h264", {MediaSource::Recorder}, 5min)},
         {false, false},
         5min,
         true},
        {"a video without a format counts nothing",
         {Media{.uuid = "x", .duration = 30min},
          downloadVideo("a", "mp4", {MediaSource::Server}, 1min)},
         {false, false},
         1min,
         true},
    };
    // The cloud is reachable, the box is not.
    m_engine.enabled = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.name = "Derby";
        session.media = c.media;
        // Has to come before make(), otherwise the cubit would load the session of the previous
        // case.
        m_session.add(Result<Session>(session));
        auto cubit = make();
        ASSERT_TRUE(runUntil([&] { return loaded(*cubit); }));
        const auto &view = *viewOf(*cubit);
        EXPECT_EQ(view.requiredSources, c.required);
        EXPECT_EQ(view.totalDuration, c.total);
        EXPECT_EQ(view.isAnyRequiredSourceReachable(), c.reachable);
        EXPECT_EQ(view.sessionName, "Derby");
        EXPECT_TRUE(view.downloadEnabled);
        EXPECT_EQ(view.availability, (SessionDownloadAvailability{true, false, false}));
        // The engine has published no progress, so the view must load without waiting for it.
        EXPECT_FALSE(view.progress.has_value());
        cubit->close();
    }
}

TEST_F(SessionDownloadCubitTest, ToggleFlipsTheSwitchRefusalsLeaveItAndOtherFailuresAreFinal)
{
    // One GiB used of a one GiB cap, so any further download goes over it.
    const auto overCap = [] {
        StorageBudget budget;
        budget.capBytes = 1 * GiB;
        budget.usage.downloadsBytes = 1 * GiB;
        return budget;
    }();
    struct Case
    {
        const char *name;
        bool enabledBefore;
        bool mobile = false;
        bool full = false;
        Result<void> engineAnswer;
        std::optional<FailureKind> returned;
        /// Loaded with this switch, or failed when none.
        std::optional<bool> enabledAfter;
    };
    // The two refusals come from the coordinator's gates before the engine is asked, and leave the
    // view loaded with its switch off. The two engine failures are returned as well, but they
    // replace the view, whichever way the switch was being turned.
    const Case cases[] = {
        {"a start turns it on", false, false, false, {}, std::nullopt, true},
        {"a cancel turns it off", true, false, false, {}, std::nullopt, false},
        {"over the budget it stays off",
         false,
         false,
         true,
         {},
         FailureKind::StorageBudgetExceeded,
         false},
        {"on mobile data it stays off",
         false,
         true,
         false,
         {},
         FailureKind::MobileDataDownloadBlocked,
         false},
        {"an engine failure on start is final", false, false, false, Failure::network("x"),
         FailureKind::Network, std::nullopt},
        {"an engine failure on cancel is final", true, false, false, Failure::network("x"),
         FailureKind::Network, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset makes the next coordinator() call pick up the new budget. Where nothing is
        // published to it, no budget is known and a start is let through.
        m_coordinator.reset();
        m_budget = std::make_shared<FakeStorageBudgetRepository>();
        if (c.full)
            m_budget->publish(overCap);
        auto state = FakeOnlineStateRepository::online();
        state.network = c.mobile ? ConnectivityStatus::MobileData : ConnectivityStatus::Wifi;
        m_online->set(state);
        // Set before make(), because the switch the cubit loads with decides whether the toggle
        // starts or cancels.
        m_engine.enabled = c.enabledBefore;
        m_engine.requestAnswer = c.engineAnswer;
        m_engine.requests.clear();
        auto cubit = make();
        ASSERT_TRUE(runUntil([&] { return loaded(*cubit); }));

        const auto toggled = runTask(cubit->toggleDownload());

        EXPECT_EQ(toggled.ok() ? std::nullopt : std::optional(toggled.failure().kind()),
                  c.returned);
        if (c.enabledAfter) {
            ASSERT_TRUE(loaded(*cubit));
            EXPECT_EQ(viewOf(*cubit)->downloadEnabled, *c.enabledAfter);
        } else {
            EXPECT_TRUE(std::holds_alternative<SessionDownloadFailed>(cubit->state()));
            // Failed stays failed: later progress changes nothing.
            m_engine.progress.add(Result<SessionDownloadProgress>(SessionDownloadProgress{"s1"}));
            EXPECT_TRUE(std::holds_alternative<SessionDownloadFailed>(cubit->state()));
        }
        // Only a start that succeeded is looked at here: it must hand the engine the session's
        // single video.
        if (!c.enabledBefore && !c.returned) {
            ASSERT_EQ(m_engine.requests.size(), 1u);
            EXPECT_EQ(m_engine.requests.front().media.size(), 1u);
        }
        cubit->close();
    }
}

TEST_F(SessionDownloadCubitTest, ProgressAndAvailabilityFollowTheLoadedViewAndDeletingEndsDisabled)
{
    m_engine.enabled = true;
    auto cubit = make();
    std::vector<SessionDownloadState> seen;
    // Listening begins before the view has loaded, so seen also holds the steps on the way there.
    auto subscription =
        cubit->watch().listen([&](const SessionDownloadState &state) { seen.push_back(state); });
    ASSERT_TRUE(runUntil([&] { return loaded(*cubit); }));

    SessionDownloadProgress progress;
    progress.sessionId = "s1";
    progress.media = {{"a", 60min, 30min, 1024}};
    m_engine.progress.add(Result<SessionDownloadProgress>(progress));
    // An error of the stream is only logged.
    m_engine.progress.add(Result<SessionDownloadProgress>(Failure::network("gone")));
    m_online->set(FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box", "http://x"}));
    ASSERT_TRUE(viewOf(*cubit)->progress.has_value());
    EXPECT_EQ(viewOf(*cubit)->progress->bytesDownloaded(), 1024);
    EXPECT_TRUE(viewOf(*cubit)->availability.recorderConnected);

    runTask(cubit->deleteFiles());
    EXPECT_FALSE(viewOf(*cubit)->deleting);
    EXPECT_FALSE(viewOf(*cubit)->downloadEnabled);
    EXPECT_EQ(m_engine.deletions, 1);
    // The deletion showed while it ran, and the replay never repeats a state.
    ASSERT_GE(seen.size(), 3u);
    // The last state is the finished deletion, so the one before it is the view while deleting.
    // There the switch is still on; it goes off together with the deleting mark. The size check
    // above keeps this index in range.
    const auto *marked = std::get_if<SessionDownloadView>(&seen[seen.size() - 2]);
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->deleting);
    EXPECT_TRUE(marked->downloadEnabled);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_FALSE(seen[i] == seen[i - 1]);
}

TEST_F(SessionDownloadCubitTest, AMissingSessionFailsAndAClosedCubitPublishesNothing)
{
    m_session.add(Result<Session>(Failure::notFound("Session not found")));
    auto failed = make();
    ASSERT_TRUE(
        runUntil([&] { return std::holds_alternative<SessionDownloadFailed>(failed->state()); }));
    // The failed state has no session to export, so the call is answered with NotAvailable.
    EXPECT_EQ(runTask(failed->exportDiagnostics()).failure().kind(), FailureKind::NotAvailable);

    // A session that never arrives: closing ends the wait without a state.
    BehaviorSubject<Result<Session>> silent;
    SessionDownloadCubitServices services;
    services.coordinator = coordinator();
    services.watchSession = [&silent](WatchSessionRequest) { return silent.stream(); };
    auto waiting = std::make_unique<SessionDownloadCubit>(services, "team", "s1");
    // Lets the cubit get as far as waiting for the session, so that close() interrupts a wait in
    // progress.
    spin();
    waiting->close();
    Session late;
    // Arrives after close(), and the second spin gives a leftover wait the chance to resume. The
    // state must still be the loading one from the start.
    silent.add(Result<Session>(late));
    spin();
    EXPECT_TRUE(std::holds_alternative<SessionDownloadLoading>(waiting->state()));
}

} // namespace

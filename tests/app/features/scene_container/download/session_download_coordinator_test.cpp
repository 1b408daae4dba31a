/*
 * Checks how SessionDownloadCoordinator decides whether a download may start and what it then asks
 * of the engine. Fakes feed it connectivity, settings and storage measurements, and record the
 * engine requests, evictions and budget refreshes it causes. A start passes the mobile data gate
 * first, then the free disk check, then the cap, where the policy may allow an eviction and a
 * second measurement. Only a start that gets through reaches the engine, while cancelling and
 * deleting skip the gates.
 */
#include "app/features/scene_container/download/session_download_coordinator.h"
#include "tests/fakes/fake_download_evictor.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

constexpr std::int64_t GiB = std::int64_t{1} << 30;
constexpr std::int64_t MiB = std::int64_t{1} << 20;

// The floor is fixed at 2 GiB, so the cases differ only in cap, use and free space.
StorageBudget budgetOf(std::int64_t capBytes, std::int64_t usedBytes, std::int64_t freeBytes)
{
    StorageBudget budget;
    budget.capBytes = capBytes;
    budget.floorBytes = 2 * GiB;
    budget.freeDiskBytes = freeBytes;
    budget.usage.downloadsBytes = usedBytes;
    return budget;
}

/// The engine's side as the coordinator reaches it: every request is kept and answered with
/// success.
struct FakeEngine
{
    // Starts and cancels both arrive here and differ by their cancel flag. Deletions have a call
    // of their own.
    std::vector<RequestSessionDownloadRequest> requests;
    std::vector<std::string> deletions;

    // The callbacks capture this, so the FakeEngine must outlive every coordinator built from
    // them.
    SessionDownloadEngineCalls calls()
    {
        SessionDownloadEngineCalls calls;
        calls.isDownloadEnabled = [](std::string) -> QCoro::Task<Result<bool>> {
            co_return Result<bool>(true);
        };
        calls.watchProgress = [](std::string) {
            return BehaviorSubject<Result<SessionDownloadProgress>>(
                       Result<SessionDownloadProgress>(SessionDownloadProgress{}))
                .stream();
        };
        // The lambda is not a coroutine itself: it records the request at once and returns the
        // task of a static one. No coroutine frame therefore depends on the captured this.
        calls.request = [this](RequestSessionDownloadRequest request) {
            requests.push_back(std::move(request));
            return answer();
        };
        calls.deleteDownloads = [this](SessionMediaRequest request) {
            deletions.push_back(request.sessionId);
            return answer();
        };
        return calls;
    }
    static QCoro::Task<Result<void>> answer() { co_return Result<void>{}; }
};

class SessionDownloadCoordinatorTest : public testing::Test
{
protected:
    std::unique_ptr<SessionDownloadCoordinator> make(bool withBudget = true)
    {
        // The services take the shared pointers as they are now. Replacing m_budget later does not
        // reach a coordinator that already exists.
        SessionDownloadCoordinatorServices services;
        services.engine = m_engine.calls();
        services.online = m_online;
        services.settings = m_settings;
        if (withBudget)
            services.budget = m_budget;
        services.evictor = m_evictor;
        return std::make_unique<SessionDownloadCoordinator>(std::move(services));
    }
    void setPolicy(StorageFullPolicy policy)
    {
        // Starts from the current settings so that publishing the policy leaves the other settings
        // as they were.
        auto settings = m_settings->current();
        settings.storageFullPolicy = policy;
        m_settings->settings.add(settings);
    }

    FakeEngine m_engine;
    std::shared_ptr<FakeOnlineStateRepository> m_online =
        std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::online());
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<FakeStorageBudgetRepository> m_budget =
        std::make_shared<FakeStorageBudgetRepository>();
    std::shared_ptr<FakeDownloadEvictor> m_evictor = std::make_shared<FakeDownloadEvictor>();
};

TEST_F(SessionDownloadCoordinatorTest, MobileDataBlocksOnlyWhileTheSettingDisallowsIt)
{
    auto coordinator = make();
    std::vector<SessionDownloadAvailability> seen;
    // The listener gets the current availability first, which is why the expected list starts with
    // an entry from before any change.
    auto subscription = coordinator->availabilityStream().listen(
        [&](const SessionDownloadAvailability &a) { seen.push_back(a); });

    auto mobile = FakeOnlineStateRepository::online();
    mobile.network = ConnectivityStatus::MobileData;
    m_online->set(mobile);
    EXPECT_TRUE(coordinator->availability().mobileBlocked);
    // The same reachability again, refreshed: nothing new.
    mobile.lastTrigger = "periodic";
    // Only lastTrigger differs, and it is not part of the availability. Four entries are expected
    // from one initial value and four later updates.
    m_online->set(mobile);
    auto settings = m_settings->current();
    settings.allowDownloadOnMobileData = true;
    m_settings->settings.add(settings);
    EXPECT_FALSE(coordinator->availability().mobileBlocked);
    m_online->set(FakeOnlineStateRepository::offline());

    const std::vector<SessionDownloadAvailability> expected = {
        {.serverConnected = true, .recorderConnected = false, .mobileBlocked = false},
        {.serverConnected = true, .recorderConnected = false, .mobileBlocked = true},
        {.serverConnected = true, .recorderConnected = false, .mobileBlocked = false},
        {.serverConnected = false, .recorderConnected = false, .mobileBlocked = false},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(SessionDownloadCoordinatorTest, AStartPassesTheMobileAndBudgetGatesOrSaysWhyNot)
{
    // With 5 GiB required, fits ends at 6 of 30 GiB. overCap would reach 8 + 5 = 13 of 10 GiB, and
    // those 3 GiB are both the amount asked of the evictor and the shortBy of a refusal.
    constexpr std::int64_t required = 5 * GiB;
    const auto fits = budgetOf(30 * GiB, 1 * GiB, 100 * GiB);
    const auto overCap = budgetOf(10 * GiB, 8 * GiB, 100 * GiB);
    struct Case
    {
        const char *name;
        std::optional<StorageBudget> budget;
        StorageFullPolicy policy = StorageFullPolicy::AskUser;
        bool mobile = false;
        EvictionResult evicted;
        /// What the budget measures after an eviction.
        std::optional<StorageBudget> remeasured;
        std::optional<FailureKind> refusal;
        // The bytes asked of the evictor, one entry per call. Empty means that it must not be
        // called at all.
        std::vector<std::int64_t> evictions;
    };
    // Disk space must cover the download, the 2 GiB floor and a 200 MiB margin; exactly that much
    // passes and one byte less is DiskNearFull. That check comes before the cap and never evicts,
    // even under EvictOldest. After an eviction only the new measurement counts: a claimed 3 GiB
    // does not help if the budget still reads 13 of 10, and an eviction that fell short still
    // passes if the budget now fits.
    const Case cases[] = {
        {"no budget measured yet", std::nullopt},
        {"room under the cap", fits},
        {"free space exactly at the floor and margin",
         budgetOf(30 * GiB, 0, required + 2 * GiB + 200 * MiB)},
        {"one byte under the margin",
         budgetOf(30 * GiB, 0, required + 2 * GiB + 200 * MiB - 1),
         StorageFullPolicy::EvictOldest,
         false,
         {},
         std::nullopt,
         FailureKind::DiskNearFull},
        {"a full disk also over the cap is near full",
         budgetOf(1 * GiB, 1 * GiB, 3 * GiB),
         StorageFullPolicy::EvictOldest,
         false,
         {},
         std::nullopt,
         FailureKind::DiskNearFull},
        {"over the cap, asking the user",
         overCap,
         StorageFullPolicy::AskUser,
         false,
         {},
         std::nullopt,
         FailureKind::StorageBudgetExceeded},
        {"mobile data comes before the budget",
         overCap,
         StorageFullPolicy::EvictOldest,
         true,
         {},
         std::nullopt,
         FailureKind::MobileDataDownloadBlocked},
        {"eviction made room",
         overCap,
         StorageFullPolicy::EvictOldest,
         false,
         {{"old"}, 3 * GiB, false},
         fits,
         std::nullopt,
         {3 * GiB}},
        {"eviction claimed room the disk does not show",
         overCap,
         StorageFullPolicy::EvictOldest,
         false,
         {{"old"}, 3 * GiB, false},
         overCap,
         FailureKind::StorageBudgetExceeded,
         {3 * GiB}},
        {"eviction fell short but the new measurement fits",
         overCap,
         StorageFullPolicy::EvictOldest,
         false,
         {{}, 0, true},
         fits,
         std::nullopt,
         {3 * GiB}},
        {"eviction fell short and it still does not fit",
         overCap,
         StorageFullPolicy::EvictOldest,
         false,
         {{}, 0, true},
         overCap,
         FailureKind::StorageBudgetExceeded,
         {3 * GiB}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_engine.requests.clear();
        m_evictor->requests.clear();
        m_evictor->result = c.evicted;
        // A new fake per case drops the recorded reasons and any refresh still queued. It has to
        // be in place before make() hands it to the coordinator.
        m_budget = std::make_shared<FakeStorageBudgetRepository>();
        if (c.budget)
            m_budget->publish(*c.budget);
        if (c.remeasured)
            m_budget->nextRefreshes.push_back(*c.remeasured);
        // The settings and online fakes are shared by all cases, so both are set each time, or a
        // case would inherit the policy or network of the one before.
        setPolicy(c.policy);
        auto state = FakeOnlineStateRepository::online();
        state.network = c.mobile ? ConnectivityStatus::MobileData : ConnectivityStatus::Wifi;
        m_online->set(state);
        auto coordinator = make();

        const auto started = runTask(coordinator->startDownload("s1", {Media{}}, required));

        // A success becomes an empty optional, so one comparison covers both the outcome and the
        // kind of failure.
        EXPECT_EQ(started.ok() ? std::nullopt : std::optional(started.failure().kind()), c.refusal);
        EXPECT_EQ(m_evictor->requests, c.evictions);
        // Every eviction is followed by a fresh measurement, and only an eviction is.
        EXPECT_EQ(m_budget->reasons.size(), c.evictions.size());
        if (!c.evictions.empty()) {
            EXPECT_EQ(m_budget->reasons.front(), "post_eviction");
        }
        if (!started && c.refusal == FailureKind::StorageBudgetExceeded) {
            const auto *details = started.failure().detailsAs<StorageBudgetExceededDetails>();
            ASSERT_TRUE(details);
            // Still 3 GiB in the cases that evicted, because their second measurement is overCap
            // again.
            EXPECT_EQ(details->shortBy, 3 * GiB);
        }
        // This must be an ASSERT, since front() below is undefined on an empty vector.
        ASSERT_EQ(m_engine.requests.size(), c.refusal ? 0u : 1u);
        if (!c.refusal) {
            EXPECT_FALSE(m_engine.requests.front().cancel);
            EXPECT_EQ(m_engine.requests.front().origin, DownloadOrigin::Manual);
            EXPECT_EQ(m_engine.requests.front().sessionId, "s1");
            EXPECT_EQ(m_engine.requests.front().media.size(), 1u);
        }
    }
}

TEST_F(SessionDownloadCoordinatorTest, CancelAndDeleteGoStraightToTheEngine)
{
    // The cap is already used up, so there would be no room for a start. Cancelling and deleting
    // must work in this state, because they are what frees space.
    m_budget->publish(budgetOf(1 * GiB, 1 * GiB, 3 * GiB));
    auto coordinator = make();
    EXPECT_TRUE(runTask(coordinator->cancelDownload("s1")).ok());
    EXPECT_TRUE(runTask(coordinator->deleteDownloads({}, "s1")).ok());
    ASSERT_EQ(m_engine.requests.size(), 1u);
    EXPECT_TRUE(m_engine.requests.front().cancel);
    // A cancel carries no origin, unlike a start, which is marked Manual.
    EXPECT_FALSE(m_engine.requests.front().origin.has_value());
    EXPECT_EQ(m_engine.deletions, std::vector<std::string>{"s1"});
    EXPECT_TRUE(m_budget->reasons.empty());
}

} // namespace

/*
 * Checks how the repository turns scans, free space and settings into published budgets, and in
 * what order. A gated meter holds each scan until the test releases its number, which lets scans
 * finish out of order. Settings are subjects the test pushes values into, and time moves only when
 * the manual timer is advanced. The fixture builds the repository on first use and collects what
 * it publishes once a test has called listen().
 */
#include "data/services/budget/storage_budget_repo_impl.h"

#include "data/services/budget/disk_scanner.h"
#include "domain/features/downloads/storage_settings_source.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <map>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr std::int64_t GiB = 1073741824;

/// Scans that end when the test says so, each with the usage the test chose for it.
class GatedMeter final : public StorageMeter
{
public:
    QCoro::Task<StorageUsage> scan() override
    {
        // Scans are numbered from 0 in start order, and the number is the key to release them by.
        // One whose key is already in the map returns without sleeping, so tests can also fill in
        // results beforehand.
        const auto number = started++;
        // Bounded by the test's deadline in runTask/runUntil.
        while (!released.count(number))
            co_await QCoro::sleepFor(1ms);
        co_return released.at(number);
    }
    QCoro::Task<std::optional<std::int64_t>> freeDiskBytes() override { co_return free; }

    int started = 0;
    std::map<int, StorageUsage> released;
    std::optional<std::int64_t> free = 100 * GiB;
};

// The getters and the streams read the same subjects, so a value pushed by a test shows up in both
// at once. The starting values are 20 GB and AskUser.
class FakeStorageSettings final : public StorageSettingsSource
{
public:
    std::int64_t storageBudgetGb() const override { return gb.value(); }
    StorageFullPolicy storageFullPolicy() const override { return policy.value(); }
    Stream<std::int64_t> watchStorageBudgetGb() override { return gb.stream(); }
    Stream<StorageFullPolicy> watchStorageFullPolicy() override { return policy.stream(); }

    BehaviorSubject<std::int64_t> gb{20};
    BehaviorSubject<StorageFullPolicy> policy{StorageFullPolicy::AskUser};
};

StorageUsage downloads(std::int64_t bytes)
{
    return StorageUsage{.downloadsBytes = bytes};
}

class StorageBudgetRepoTest : public testing::Test
{
protected:
    // Built lazily, so a test can change the meter or the settings before the repository exists.
    // Later calls return the same object until a test resets it.
    StorageBudgetRepoImpl &repository()
    {
        if (!m_repository)
            m_repository = std::make_unique<StorageBudgetRepoImpl>(
                StorageBudgetRepoImpl::Dependencies{.meter = m_meter,
                                                    .settings = [this] { return m_settings; },
                                                    .timers = m_timers});
        return *m_repository;
    }

    std::vector<StorageBudget> published() { return m_published; }

    void listen()
    {
        m_subscription = repository().watch().listen(
            [this](const StorageBudget &budget) { m_published.push_back(budget); });
    }

    std::shared_ptr<GatedMeter> m_meter = std::make_shared<GatedMeter>();
    std::shared_ptr<FakeStorageSettings> m_settings = std::make_shared<FakeStorageSettings>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::vector<StorageBudget> m_published;
    std::unique_ptr<StorageBudgetRepoImpl> m_repository;
    // Declared last and so destroyed first: the listener, which writes to m_published through
    // this, is gone before the repository and the vector are.
    Subscription m_subscription;
};

} // namespace

TEST_F(StorageBudgetRepoTest, ARefreshBuildsTheBudgetFromTheScanTheProbeAndTheSettings)
{
    m_settings->gb.add(2);
    m_settings->policy.add(StorageFullPolicy::EvictOldest);
    m_meter->free = 3 * GiB;
    m_meter->released[0] = StorageUsage{GiB / 2, GiB / 2, 77, 88};
    EXPECT_EQ(repository().current(), std::nullopt);

    const auto budget = runTask(repository().refreshNow("test"));
    const StorageBudget expected{.capBytes = 2 * GiB,
                                 .floorBytes = 2 * GiB,
                                 .freeDiskBytes = 3 * GiB,
                                 .usage = StorageUsage{GiB / 2, GiB / 2, 77, 88},
                                 .policy = StorageFullPolicy::EvictOldest};
    EXPECT_EQ(budget, expected);
    EXPECT_EQ(repository().current(), expected);
    EXPECT_EQ(budget.effectiveBudgetBytes(), 2 * GiB);
    // The 2 GiB cap less the two halves for downloads and database gives exactly 1 GiB; the 77
    // cache bytes and 88 log bytes don't reduce it.
    EXPECT_EQ(budget.headroomBytes(), GiB);
    EXPECT_FALSE(budget.isOverCap());

    // A new listener gets the latest first; an equal refresh is published again.
    listen();
    m_meter->released[1] = StorageUsage{GiB / 2, GiB / 2, 77, 88};
    runTask(repository().refreshNow("again"));
    EXPECT_EQ(published(), (std::vector<StorageBudget>{expected, expected}));
}

TEST_F(StorageBudgetRepoTest, RefreshesPublishInStartOrderSoASlowScanNeverOverwritesANewerOne)
{
    listen();
    bool slowDone = false;
    StorageBudget slowResult;
    // The lambda has to stay in a named variable: its coroutine reaches the captures through the
    // lambda object, which must outlive the suspended task.
    auto slow = [&]() -> QCoro::Task<> {
        slowResult = co_await repository().refreshNow("slow");
        slowDone = true;
    };
    auto slowTask = slow();
    auto fast = repository().refreshNow("fast");
    // Both scans must be under way before either is released, so that 0 surely belongs to the slow
    // refresh and 1 to the fast one.
    ASSERT_EQ(m_meter->started, 2);
    m_meter->released[1] = downloads(200);
    const auto fastResult = runTask(std::move(fast));
    EXPECT_EQ(fastResult.usage, downloads(200));
    // The older scan ends last. Its 100 bytes must be neither published nor kept as current, which
    // the single published budget with 200 confirms.
    m_meter->released[0] = downloads(100);
    ASSERT_TRUE(runUntil([&] { return slowDone; }));

    ASSERT_EQ(published().size(), 1u);
    EXPECT_EQ(published().front().usage, downloads(200));
    EXPECT_EQ(repository().current()->usage, downloads(200));
    // The slow caller learns the newer reading, not its stale one.
    EXPECT_EQ(slowResult.usage, downloads(200));
}

TEST_F(StorageBudgetRepoTest, StartRefreshesOnceForEachSettingAndThenPeriodically)
{
    // With twenty results ready no scan blocks, and the differing sizes keep the budgets distinct.
    for (int i = 0; i < 20; ++i)
        m_meter->released[i] = downloads(i);
    listen();
    runTask(repository().start());
    // The current cap and policy each refresh on listening, then the initial one is awaited.
    EXPECT_EQ(m_meter->started, 3);
    ASSERT_TRUE(runUntil([&] { return published().size() == 3; }));
    // A second start must add neither listeners nor a scan; the count stays at 3.
    runTask(repository().start());
    EXPECT_EQ(m_meter->started, 3);

    // A repeated value is no change; a new one refreshes.
    m_settings->gb.add(20);
    // The 20 before it equals the starting value and triggers nothing, so this and the policy
    // change account for the two scans from 3 to 5.
    m_settings->gb.add(5);
    m_settings->policy.add(StorageFullPolicy::EvictOldest);
    EXPECT_EQ(m_meter->started, 5);
    ASSERT_TRUE(runUntil([&] { return published().size() == 5; }));
    EXPECT_EQ(published().back().capBytes, 5 * GiB);
    EXPECT_EQ(published().back().policy, StorageFullPolicy::EvictOldest);

    // Pins the period at 30 seconds: nothing at 29, a scan at 30, and the next one a full period
    // later.
    m_timers->advance(29s);
    EXPECT_EQ(m_meter->started, 5);
    m_timers->advance(1s);
    EXPECT_EQ(m_meter->started, 6);
    m_timers->advance(30s);
    EXPECT_EQ(m_meter->started, 7);
    ASSERT_TRUE(runUntil([&] { return published().size() == 7; }));
}

TEST_F(StorageBudgetRepoTest, WithoutAFreeSpaceFigureTheCapAloneDecides)
{
    m_meter->free = std::nullopt;
    m_settings->gb.add(1);
    // One byte above the 1 GiB cap, the smallest usage that counts as over it.
    m_meter->released[0] = downloads(GiB + 1);
    const auto budget = runTask(repository().refreshNow("test"));
    EXPECT_EQ(budget.freeDiskBytes, std::nullopt);
    EXPECT_EQ(budget.effectiveBudgetBytes(), GiB);
    EXPECT_TRUE(budget.isOverCap());
}

TEST_F(StorageBudgetRepoTest, ARepositoryGoneMidScanPublishesNothing)
{
    listen();
    auto refreshing = repository().refreshNow("slow");
    m_subscription.cancel();
    // The repository goes while scan 0 is still held, and only then is the scan released, so the
    // refresh resumes without its owner. The meter survives because the fixture shares ownership
    // of it. The task must still run to its end.
    m_repository.reset();
    m_meter->released[0] = downloads(1);
    runTask(std::move(refreshing));
    EXPECT_TRUE(published().empty());
}

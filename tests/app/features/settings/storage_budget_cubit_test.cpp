/*
 * Checks the slider limits worked out from a storage budget, and a cubit that refreshes that
 * budget while its section is open and turns it into display texts. The slider cases are a plain
 * table of inputs and results. The cubit tests drive a fake repository, which records the reason
 * given for each refresh, and a manual timer source, so the five-second ticks pass without real
 * waiting.
 */
#include "app/features/settings/storage_budget_cubit.h"

#include "core/async/timer_source.h"

#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr std::int64_t gib = 1073741824;

// Cap 30 and floor 2 are the same for all budgets here; use and free space vary. Free space stays
// in bytes so that a case can give half a gigabyte, or none when it is unknown.
StorageBudget storageBudgetOf(std::int64_t usedGib, std::optional<std::int64_t> freeBytes)
{
    StorageBudget budget;
    budget.capBytes = 30 * gib;
    budget.floorBytes = 2 * gib;
    budget.freeDiskBytes = freeBytes;
    budget.usage.downloadsBytes = usedGib * gib;
    return budget;
}

} // namespace

TEST(StorageBudgetSlider, RunsFromTwoToWhatTheDiskAllowsInWholeGigabytes)
{
    struct Case
    {
        const char *name;
        StorageBudget budget;
        std::int64_t storedGb;
        std::optional<double> drag;
        StorageBudgetSlider expected;
    };
    // With 10 used, 40 free and a floor of 2 the maximum is 10 + 40 - 2 = 48, and the last number
    // is 48 - 2 = 46. Nearly full gives 1 + 0.5 - 2 = -0.5, so the maximum is held at 2 and the
    // last number at 1 rather than 0.
    const Case cases[] = {
        {"10 used and 40 free", storageBudgetOf(10, 40 * gib), 30, std::nullopt, {48, 30, 46}},
        {"a stored cap above the maximum shows at it",
         storageBudgetOf(10, 40 * gib),
         90,
         std::nullopt,
         {48, 48, 46}},
        {"nearly full", storageBudgetOf(1, gib / 2), 30, std::nullopt, {2, 2, 1}},
        {"free space unknown", storageBudgetOf(10, std::nullopt), 30, std::nullopt, {200, 30, 198}},
        {"a huge disk stops at 200",
         storageBudgetOf(0, 4000 * gib),
         30,
         std::nullopt,
         {200, 30, 198}},
        {"the drag wins while it lasts", storageBudgetOf(10, 40 * gib), 30, 7.6, {48, 7.6, 46}},
        {"a drag below the minimum", storageBudgetOf(10, 40 * gib), 30, 0.5, {48, 2, 46}},
        {"a stored cap below the minimum",
         storageBudgetOf(10, 40 * gib),
         1,
         std::nullopt,
         {48, 2, 46}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StorageBudgetSlider::of(c.budget, c.storedGb, c.drag), c.expected);
    }
}

TEST(StorageBudgetCubit, RefreshesWhenOpenedAndEveryFiveSecondsUntilClosed)
{
    auto repository = std::make_shared<FakeStorageBudgetRepository>();
    auto timers = std::make_shared<ManualTimerSource>();
    StorageBudgetCubit cubit(repository, timers);
    EXPECT_TRUE(std::holds_alternative<LoadableLoading<StorageBudget>>(cubit.state()));
    EXPECT_TRUE(repository->reasons.empty());

    repository->nextRefreshes = {storageBudgetOf(3, 10 * gib)};
    cubit.open();
    // Opening twice must add neither a refresh nor a second timer, which would double the ticks
    // counted below.
    cubit.open();
    EXPECT_EQ(repository->reasons, std::vector<std::string>{"settings_open"});
    EXPECT_EQ(cubit.state(),
              StorageBudgetState(LoadableLoaded<StorageBudget>{storageBudgetOf(3, 10 * gib)}));

    timers->advance(4900ms);
    EXPECT_EQ(repository->reasons.size(), 1u);
    // 4900 ms + 100 ms completes the first five seconds; the next 5 s bring the second tick.
    timers->advance(100ms);
    timers->advance(5s);
    EXPECT_EQ(repository->reasons,
              (std::vector<std::string>{"settings_open", "settings_tick", "settings_tick"}));

    // Closed with its section, reopened with it.
    cubit.pause();
    timers->advance(20s);
    EXPECT_EQ(repository->reasons.size(), 3u);
    cubit.open();
    // Reopening refreshes at once and one tick follows: 3 + 2 = 5.
    timers->advance(5s);
    EXPECT_EQ(repository->reasons.size(), 5u);

    cubit.close();
    timers->advance(20s);
    EXPECT_EQ(repository->reasons.size(), 5u);
}

TEST(StorageBudgetCubit, StartsFromTheCurrentBudgetAndMarksABudgetOverItsCap)
{
    auto repository = std::make_shared<FakeStorageBudgetRepository>();
    repository->publish(storageBudgetOf(12, std::nullopt));
    StorageBudgetCubit cubit(repository, std::make_shared<ManualTimerSource>());
    ASSERT_TRUE(cubit.loaded());
    EXPECT_EQ(cubit.usedText(), "12.0 GB");
    EXPECT_EQ(cubit.capText(), "30.0 GB");
    EXPECT_EQ(cubit.freeText(), "");
    // 12 used of a cap of 30 is 0.4.
    EXPECT_DOUBLE_EQ(cubit.fraction(), 0.4);
    EXPECT_FALSE(cubit.overCap());

    // Over the cap: downloads and database above it.
    repository->publish(storageBudgetOf(31, 100 * gib));
    EXPECT_TRUE(cubit.overCap());
    // 31 / 30 is above one, so the fraction is held at 1.0 and overCap() tells the overrun.
    EXPECT_DOUBLE_EQ(cubit.fraction(), 1.0);
    EXPECT_EQ(cubit.freeText(), "100 GB");
}

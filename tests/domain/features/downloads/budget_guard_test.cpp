#include "domain/features/downloads/budget_guard.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;

namespace {

constexpr std::int64_t MiB = 1048576;
constexpr std::int64_t GiB = 1073741824;
constexpr std::int64_t floor2 = 2 * GiB;
constexpr std::int64_t margin = 200 * MiB;

StorageBudget budget(std::optional<std::int64_t> cap, std::optional<std::int64_t> free,
                     std::int64_t downloads, std::int64_t database = 0)
{
    return StorageBudget{.capBytes = cap,
                         .floorBytes = floor2,
                         .freeDiskBytes = free,
                         // Cache and logs never count against the budget.
                         .usage = {downloads, database, 50 * GiB, 50 * GiB}};
}

} // namespace

TEST(StorageBudget, DerivesTheEffectiveBudgetHeadroomAndOverCap)
{
    struct Case
    {
        const char *name;
        StorageBudget budget;
        std::optional<std::int64_t> effective;
        std::optional<std::int64_t> headroom;
        bool over;
    };
    const Case cases[] = {
        {"cap 2 GB, 1 GiB used, 3 GiB free", budget(2 * GiB, 3 * GiB, GiB / 2, GiB / 2), 2 * GiB,
         GiB, false},
        {"the disk allows less than the cap", budget(10 * GiB, 3 * GiB, GiB), 2 * GiB, GiB, false},
        {"no free figure: the cap", budget(GiB, std::nullopt, GiB + 1), GiB, 0, true},
        {"no cap: the disk", budget(std::nullopt, 3 * GiB, GiB), 2 * GiB, GiB, false},
        {"neither", budget(std::nullopt, std::nullopt, GiB), std::nullopt, std::nullopt, false},
        {"used plus free below the floor clamps to 0", budget(GiB, GiB, 1), 0, 0, true},
        {"nothing used under a zero budget is not over", budget(GiB, GiB, 0), 0, 0, false},
        {"used exactly the budget", budget(GiB, std::nullopt, GiB), GiB, 0, false},
        {"the disk term is clamped to 2^62",
         budget(std::nullopt, std::numeric_limits<std::int64_t>::max() - floor2, floor2 * 2),
         std::int64_t{1} << 62, (std::int64_t{1} << 62) - floor2 * 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.budget.effectiveBudgetBytes(), c.effective);
        EXPECT_EQ(c.budget.headroomBytes(), c.headroom);
        EXPECT_EQ(c.budget.isOverCap(), c.over);
    }
}

TEST(BudgetGuard, AdmitsADownloadOnlyWithRoomOnDiskAndInTheBudget)
{
    struct Case
    {
        const char *name;
        StorageBudget budget;
        std::int64_t required;
        BudgetDecision decision;
    };
    const Case cases[] = {
        {"exactly the floor and margin left", budget(std::nullopt, floor2 + margin, 0), 0,
         BudgetDecisionOk{}},
        {"one byte under the margin", budget(std::nullopt, floor2 + margin, 0), 1,
         BudgetDecisionDiskNearFull{floor2 + margin}},
        {"fits the disk", budget(std::nullopt, 10 * GiB, 0), 10 * GiB - floor2 - margin,
         BudgetDecisionOk{}},
        // The disk is checked first: near-full even though the cap refuses too.
        {"disk first", budget(GiB, floor2, GiB), GiB, BudgetDecisionDiskNearFull{floor2}},
        {"below the floor everything is near-full", budget(GiB, GiB, 1), 0,
         BudgetDecisionDiskNearFull{GiB}},
        {"exactly filling the budget", budget(GiB, std::nullopt, GiB / 2), GiB / 2,
         BudgetDecisionOk{}},
        {"one byte over the budget", budget(GiB, std::nullopt, GiB / 2), GiB / 2 + 1,
         BudgetDecisionExceedsCap{1}},
        {"over by what is missing", budget(GiB, 100 * GiB, GiB / 2), GiB,
         BudgetDecisionExceedsCap{GiB / 2}},
        {"neither figure allows everything", budget(std::nullopt, std::nullopt, 5 * GiB), 100 * GiB,
         BudgetDecisionOk{}},
        {"a huge request does not wrap", budget(GiB, std::nullopt, GiB / 2),
         std::numeric_limits<std::int64_t>::max(),
         BudgetDecisionExceedsCap{std::numeric_limits<std::int64_t>::max() - GiB}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decided = BudgetGuard::fromBudget(c.budget).canDownload(c.required);
        ASSERT_TRUE(decided.ok());
        EXPECT_EQ(decided.value(), c.decision);
    }
}

TEST(BudgetGuard, ANegativeSizeIsTheCallersError)
{
    const auto decided = BudgetGuard(budget(GiB, GiB, 0)).canDownload(-1);
    ASSERT_FALSE(decided.ok());
    EXPECT_EQ(decided.failure().kind(), FailureKind::Validation);
    const auto *details = decided.failure().detailsAs<ValidationDetails>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->fieldErrors.at("requiredBytes"),
              std::vector<std::string>{"must be >= 0: -1"});
}

#pragma once

#include "core/result/result.h"
#include "domain/models/download/download_records.h"

#include <cstdint>
#include <variant>

namespace zavro {

/// The download fits.
struct BudgetDecisionOk
{
    bool operator==(const BudgetDecisionOk &) const = default;
};

/// Used plus required exceeds the effective budget by `overBy` bytes.
struct BudgetDecisionExceedsCap
{
    std::int64_t overBy = 0;
    bool operator==(const BudgetDecisionExceedsCap &) const = default;
};

/// The download would leave less than the floor and its margin free on the volume.
struct BudgetDecisionDiskNearFull
{
    /// The budget's free disk bytes when it was decided.
    std::int64_t freeBytes = 0;
    bool operator==(const BudgetDecisionDiskNearFull &) const = default;
};

using BudgetDecision =
    std::variant<BudgetDecisionOk, BudgetDecisionExceedsCap, BudgetDecisionDiskNearFull>;

/// Answers for one budget reading whether a download of a given size may start. A short-lived
/// value over one snapshot; any thread.
class BudgetGuard
{
public:
    /// Room kept free above the floor for what a download writes beside its segments (200 MiB).
    static constexpr std::int64_t diskMarginBytes = 209715200;

    explicit BudgetGuard(StorageBudget budget) : m_budget(std::move(budget)) {}
    static BudgetGuard fromBudget(StorageBudget budget) { return BudgetGuard(std::move(budget)); }

    /// The disk first, so a full disk is reported as near-full even when the cap would also
    /// refuse; exactly reaching the margin or exactly filling the budget is allowed. Without a
    /// free-space figure only the cap can refuse, without either nothing does. A negative size
    /// is the caller's error: a validation failure naming "requiredBytes".
    Result<BudgetDecision> canDownload(std::int64_t requiredBytes) const;

    const StorageBudget &budget() const { return m_budget; }

private:
    StorageBudget m_budget;
};

} // namespace zavro

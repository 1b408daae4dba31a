#include "domain/features/downloads/budget_guard.h"

#include <limits>
#include <string>

namespace zavro {

namespace {

/// a + b, held at the largest value instead of wrapping: sizes come from the file system and a
/// caller, and neither is bounded.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    return b > max - a ? max : a + b;
}

} // namespace

Result<BudgetDecision> BudgetGuard::canDownload(std::int64_t requiredBytes) const
{
    if (requiredBytes < 0)
        return Failure::validation(
            {{"requiredBytes", {"must be >= 0: " + std::to_string(requiredBytes)}}},
            "requiredBytes must be >= 0");
    if (m_budget.freeDiskBytes &&
        *m_budget.freeDiskBytes - requiredBytes < m_budget.floorBytes + diskMarginBytes)
        return BudgetDecision{BudgetDecisionDiskNearFull{*m_budget.freeDiskBytes}};
    if (const auto effective = m_budget.effectiveBudgetBytes()) {
        const auto wanted = saturatingAdd(m_budget.usedBytes(), requiredBytes);
        if (wanted > *effective)
            return BudgetDecision{BudgetDecisionExceedsCap{wanted - *effective}};
    }
    return BudgetDecision{BudgetDecisionOk{}};
}

} // namespace zavro

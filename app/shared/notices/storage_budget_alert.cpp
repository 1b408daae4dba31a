/*
 * Grades a storage budget by severity, testing the worst level first, and maps levels to their
 * stored names and back through one table.
 */
#include "app/shared/notices/storage_budget_alert.h"

#include <array>
#include <utility>

namespace zavro {

namespace {

constexpr std::array<std::pair<StorageBudgetAlertLevel, std::string_view>, 4> levelNames{{
    {StorageBudgetAlertLevel::None, "none"},
    {StorageBudgetAlertLevel::Warning, "warning"},
    {StorageBudgetAlertLevel::Critical, "critical"},
    {StorageBudgetAlertLevel::Full, "full"},
}};

} // namespace

std::string_view storageBudgetAlertLevelName(StorageBudgetAlertLevel level)
{
    for (const auto &[value, name] : levelNames)
        if (value == level)
            return name;
    // Reached only by a value outside the table.
    return "none";
}

std::optional<StorageBudgetAlertLevel> storageBudgetAlertLevelFromName(std::string_view name)
{
    for (const auto &[value, text] : levelNames)
        if (text == name)
            return value;
    return std::nullopt;
}

StorageBudgetAlert StorageBudgetAlert::fromBudget(const StorageBudget &budget)
{
    const auto effective = budget.effectiveBudgetBytes();
    const auto headroom = budget.headroomBytes();
    if (!effective || !headroom)
        return {};
    // Being over the cap counts as full whatever the headroom reading, and the alert then reports
    // 0 bytes left.
    if (budget.isOverCap() || *headroom == 0)
        return {StorageBudgetAlertLevel::Full, 0};
    if (*headroom <= criticalHeadroomBytes)
        return {StorageBudgetAlertLevel::Critical, headroom};
    // An effective size of zero counts as fully used, which avoids dividing by zero. The share
    // matters for large budgets: 170 of 200 GiB used is 0.85, a warning even with 30 GiB left.
    const double used = *effective == 0 ? 1.0 : double(budget.usedBytes()) / double(*effective);
    if (*headroom <= warningHeadroomBytes || used >= warningUsedShare)
        return {StorageBudgetAlertLevel::Warning, headroom};
    return {StorageBudgetAlertLevel::None, headroom};
}

} // namespace zavro

#pragma once

#include "domain/models/download/download_records.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zavro {

/// How close the storage budget is to running out, by severity.
enum class StorageBudgetAlertLevel { None = 0, Warning = 1, Critical = 2, Full = 3 };

/// "none", "warning", "critical", "full": the stored names.
std::string_view storageBudgetAlertLevelName(StorageBudgetAlertLevel level);
/// None for any other text.
std::optional<StorageBudgetAlertLevel> storageBudgetAlertLevelFromName(std::string_view name);

/// A budget reading graded for the user.
struct StorageBudgetAlert
{
    static constexpr std::int64_t warningHeadroomBytes = std::int64_t{10} << 30;
    static constexpr std::int64_t criticalHeadroomBytes = std::int64_t{5} << 30;
    /// A warning acknowledged above this much room comes back once below it (7.5 GiB).
    static constexpr std::int64_t warningMidpointBytes = std::int64_t{15} << 29;
    /// A warning also from this share of the budget used, whatever the room left.
    static constexpr double warningUsedShare = 0.8;

    StorageBudgetAlertLevel level = StorageBudgetAlertLevel::None;
    /// The bytes still available before the budget is used up.
    std::optional<std::int64_t> headroomBytes;

    bool operator==(const StorageBudgetAlert &) const = default;

    /// Full when over the cap or without room; critical at 5 GiB or less; warning at 10 GiB or
    /// less, or from 80 % used; none otherwise, and none without an effective size.
    static StorageBudgetAlert fromBudget(const StorageBudget &budget);
};

} // namespace zavro

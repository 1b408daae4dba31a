#pragma once

#include "app/shared/notices/storage_budget_alert.h"

#include "core/async/task_set.h"

#include <memory>
#include <optional>

namespace zavro {

class KeyValueStore;

/// Which storage alert the user has already seen and acknowledged, kept across restarts in the
/// preferences. A level is shown until acknowledged, then only a higher one; a warning
/// acknowledged with more than 7.5 GiB left comes back once below that. Writes are not awaited:
/// the preferences answer later reads from their loaded copy at once. Main thread only.
class StorageBudgetNoticeAcknowledgementStore
{
public:
    static constexpr const char *levelKey = "storage_budget_notice_acknowledged_level";
    static constexpr const char *midpointKey =
        "storage_budget_notice_warning_midpoint_acknowledged";

    explicit StorageBudgetNoticeAcknowledgementStore(std::shared_ptr<KeyValueStore> preferences);

    bool shouldShow(const StorageBudgetAlert &alert) const;
    void acknowledge(const StorageBudgetAlert &alert);
    void clear();

    /// None when nothing is stored or the stored text names no level.
    std::optional<StorageBudgetAlertLevel> acknowledgedLevel() const;
    bool warningMidpointAcknowledged() const;

private:
    std::shared_ptr<KeyValueStore> m_preferences;
    TaskSet m_writes;
};

} // namespace zavro

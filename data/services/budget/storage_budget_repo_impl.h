#pragma once

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/stream/subscription_bag.h"
#include "domain/features/downloads/storage_budget_repository.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace zavro {

class StorageMeter;
class StorageSettingsSource;
class OneShotTimer;

/// The storage budget over the data folder's disk scan, the volume's free space and the user's
/// cap and full policy. Refreshes overlap freely, but they publish in the order they started: a
/// slow scan that ends after a newer one is dropped, so the stream never steps back to an older
/// reading. Main thread only; one instance for the process.
class StorageBudgetRepoImpl final : public StorageBudgetRepository
{
public:
    /// The floor kept free on the volume (2 GiB).
    static constexpr std::int64_t floorBytes = 2147483648;
    static constexpr std::int64_t bytesPerGb = 1073741824;

    struct Dependencies
    {
        std::shared_ptr<StorageMeter> meter;
        /// Looked up at start and at each refresh, since the settings are registered after the
        /// data layer. None: no cap, and the user is asked when the budget is full.
        std::function<std::shared_ptr<StorageSettingsSource>()> settings;
        std::shared_ptr<TimerSource> timers = qtTimerSource();
        std::chrono::milliseconds interval = std::chrono::seconds{30};
    };

    explicit StorageBudgetRepoImpl(Dependencies dependencies);
    ~StorageBudgetRepoImpl() override;

    QCoro::Task<> start() override;
    /// Start-up's call: `start` without waiting, held by the repository's own task set.
    void launch() { m_tasks.start(start()); }
    /// The budget this refresh measured, or the newer one published while it measured.
    QCoro::Task<StorageBudget> refreshNow(std::string reason) override;
    Stream<StorageBudget> watch() override { return m_budgets.stream(); }
    std::optional<StorageBudget> current() const override { return m_budgets.valueOrNull(); }

private:
    void armTimer();
    std::shared_ptr<StorageSettingsSource> settings() const;

    Dependencies m_deps;
    BehaviorSubject<StorageBudget> m_budgets;
    bool m_started = false;
    /// Refreshes are numbered as they start; the newest published number rules.
    std::uint64_t m_nextRefresh = 0;
    std::optional<std::uint64_t> m_published;
    std::unique_ptr<OneShotTimer> m_timer;
    SubscriptionBag m_subscriptions;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"StorageBudgetRepoImpl"};
};

} // namespace zavro

/*
 * Measures used and free storage, joins the figures with the user's settings and publishes the
 * result to the watchers. The initial run, a settings change and the timer all go through
 * refreshNow, which suspends for the scan and again for the free-space probe, then builds and
 * publishes the budget without a further wait. The periodic refresh begins only after start has
 * finished its initial one. These coroutines can outlast the object, so they share its alive flag
 * and test it after each wait.
 */
#include "data/services/budget/storage_budget_repo_impl.h"

#include "core/stream/stream_combinators.h"
#include "data/services/budget/disk_scanner.h"
#include "domain/features/downloads/storage_settings_source.h"

#include <algorithm>
#include <string>

namespace zavro {

StorageBudgetRepoImpl::StorageBudgetRepoImpl(Dependencies dependencies)
    : m_deps(std::move(dependencies))
{}

StorageBudgetRepoImpl::~StorageBudgetRepoImpl()
{
    *m_alive = false;
    m_subscriptions.close();
    m_timer.reset();
    m_tasks.close();
    m_budgets.close();
}

QCoro::Task<> StorageBudgetRepoImpl::start()
{
    if (m_started)
        co_return;
    // Set before the first wait, so a second call during the initial scan returns instead of
    // subscribing twice.
    m_started = true;
    if (const auto source = settings()) {
        m_subscriptions.bag(distinct(source->watchStorageBudgetGb()).listen([this](std::int64_t) {
            m_tasks.start(refreshNow("cap_changed"));
        }));
        m_subscriptions.bag(
            distinct(source->watchStorageFullPolicy()).listen([this](StorageFullPolicy) {
                m_tasks.start(refreshNow("policy_changed"));
            }));
    }
    auto alive = m_alive;
    auto initial = refreshNow("initial");
    co_await std::move(initial);
    if (!*alive)
        co_return;
    // Each tick re-arms the timer without waiting for its refresh, so a scan longer than the
    // interval overlaps the next one.
    m_timer = m_deps.timers->createTimer([this] {
        m_tasks.start(refreshNow("periodic"));
        armTimer();
    });
    armTimer();
}

std::shared_ptr<StorageSettingsSource> StorageBudgetRepoImpl::settings() const
{
    return m_deps.settings ? m_deps.settings() : nullptr;
}

void StorageBudgetRepoImpl::armTimer()
{
    if (m_timer)
        m_timer->start(m_deps.interval);
}

QCoro::Task<StorageBudget> StorageBudgetRepoImpl::refreshNow(std::string reason)
{
    // Taken before the first wait, so numbers follow start order. If refresh 0 is still scanning
    // when refresh 1 publishes, m_published is 1, and refresh 0 later returns that budget instead
    // of its own.
    const auto number = m_nextRefresh++;
    auto alive = m_alive;
    // The meter is shared: it outlives this repository when the repository goes mid-scan.
    auto meter = m_deps.meter;
    auto scanning = meter->scan();
    const auto usage = co_await std::move(scanning);
    if (!*alive)
        co_return StorageBudget{.usage = usage};
    auto probing = meter->freeDiskBytes();
    const auto free = co_await std::move(probing);
    if (!*alive)
        co_return StorageBudget{.freeDiskBytes = free, .usage = usage};

    StorageBudget budget;
    const auto source = settings();
    // The setting is the user's: held to what fits the byte count (2^33 GB) and never negative.
    constexpr std::int64_t maxGigabytes = std::int64_t{1} << 33;
    const auto gigabytes =
        source ? std::clamp<std::int64_t>(source->storageBudgetGb(), 0, maxGigabytes) : 0;
    if (source)
        budget.capBytes = gigabytes * bytesPerGb;
    budget.floorBytes = floorBytes;
    budget.freeDiskBytes = free;
    budget.usage = usage;
    budget.policy = source ? source->storageFullPolicy() : StorageFullPolicy::AskUser;
    m_log.debug("budget refresh (" + reason + "): cap=" + std::to_string(gigabytes) +
                "GB used=" + std::to_string(budget.usedBytes()) +
                "B free=" + (free ? std::to_string(*free) : std::string("unknown")) +
                "B over=" + (budget.isOverCap() ? "true" : "false"));
    if (m_published && *m_published > number) {
        // A refresh that started later has published already; its reading is the newer one.
        co_return m_budgets.value();
    }
    m_published = number;
    m_budgets.add(budget);
    co_return budget;
}

} // namespace zavro

#pragma once

#include "domain/features/online/online_state.h"
#include "domain/features/sharing/link_service_repo.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class OneShotTimer;
class PendingShortLinkDao;
class TimerSource;

/// The outbox of scene short links: registers queued codes with the short-link service, one
/// drain at a time, row after row. A passing failure stops the drain and the retry timer
/// (120 s) tries again; a code the service refuses for good or that is taken by another link
/// leaves the outbox (the user is told once), so one row never blocks the rest and only what can
/// still succeed is tried again. Drains also start at creation, after every
/// enqueue and on every connectivity report other than offline. Process-lifetime; main thread.
class ShortLinkRegistrar final : public ShareLinkEnqueuer
{
public:
    static constexpr auto retryDelay = std::chrono::seconds{120};

    ShortLinkRegistrar(
        std::shared_ptr<PendingShortLinkDao> outbox, std::shared_ptr<LinkServiceRepo> links,
        std::shared_ptr<TimerSource> timers,
        std::optional<Stream<Result<ConnectivityStatus>>> connectivity = std::nullopt);
    ~ShortLinkRegistrar() override;

    /// Stores the row (a code already queued gets the new URL and keeps its attempts), then
    /// starts a drain without waiting for it.
    QCoro::Task<Result<void>> enqueue(std::string code, std::string longUrl) override;
    /// Returns at once while another drain runs.
    QCoro::Task<> drain();
    /// Starts a drain that nobody awaits; the registrar keeps it.
    void drainSoon() { m_tasks.start(drain()); }
    bool isDraining() const { return m_draining; }
    /// Called when a queued code is dropped, refused for good or taken by another link: the link
    /// handed out earlier will not work, which the user has to hear of.
    void setOnLinkDropped(std::function<void()> onDropped)
    {
        m_onLinkDropped = std::move(onDropped);
    }

private:
    /// Whether the drain goes on with the next row.
    QCoro::Task<Result<bool>> registerRow(std::string code, std::string longUrl);
    QCoro::Task<> armRetry();

    std::shared_ptr<PendingShortLinkDao> m_outbox;
    std::shared_ptr<LinkServiceRepo> m_links;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<OneShotTimer> m_retry;
    Subscription m_connectivity;
    std::function<void()> m_onLinkDropped;
    bool m_draining = false;
    ZavroLogger m_logger{"ShortLinkRegistrar"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro

/*
 * Turns the platform's lists of connection kinds into one replayed status. Two paths feed
 * m_status: the change stream opened by subscribe(), and a one-time query by seedCurrentStatus(),
 * run at construction and after each resubscription. When the stream fails or ends, a single timer
 * leads back to subscribe() with a growing wait.
 */
#include "data/repositories/box/connectivity_repo_impl.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"

#include <algorithm>

namespace zavro {

namespace {

const ZavroLogger &connectivityRepoLog()
{
    static const ZavroLogger logger("ConnectivityRepoImpl");
    return logger;
}

constexpr std::chrono::milliseconds firstDelay{1000};
constexpr std::chrono::milliseconds longestDelay{30000};

bool holds(const std::vector<ConnectionKind> &kinds, ConnectionKind kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

ConnectivityStatus mapConnectivityResults(const std::vector<ConnectionKind> &kinds)
{
    // The order of the checks decides mixed lists: {Mobile, None} gives MobileData, {Vpn, None}
    // gives Offline, and {Vpn} alone falls through to Wifi.
    if (holds(kinds, ConnectionKind::Wifi) || holds(kinds, ConnectionKind::Ethernet))
        return ConnectivityStatus::Wifi;
    if (holds(kinds, ConnectionKind::Mobile))
        return ConnectivityStatus::MobileData;
    if (kinds.empty() || holds(kinds, ConnectionKind::None))
        return ConnectivityStatus::Offline;
    return ConnectivityStatus::Wifi;
}

ConnectivityRepoImpl::ConnectivityRepoImpl(std::shared_ptr<ConnectivitySource> source,
                                           std::shared_ptr<TimerSource> timers)
    : m_source(std::move(source)), m_timers(std::move(timers)),
      m_status(Result<ConnectivityStatus>(ConnectivityStatus::Wifi)),
      m_tasks(std::make_unique<TaskSet>())
{
    subscribe();
    m_tasks->start(seedCurrentStatus());
}

ConnectivityRepoImpl::~ConnectivityRepoImpl()
{
    *m_alive = false;
    // The alive flag is already false here, so a status query that resumes from now on returns
    // before it touches a member.
    m_subscription.cancel();
    m_tasks->close();
}

void ConnectivityRepoImpl::subscribe()
{
    m_subscription.cancel();
    m_subscription = m_source->changes().listen(
        [this](const std::vector<ConnectionKind> &kinds) {
            // A repeated list returns before the delay is reset, so a stream that keeps failing
            // after the same list still backs off.
            if (m_previous == kinds)
                return;
            m_previous = kinds;
            m_delay = firstDelay;
            m_status.add(mapConnectivityResults(kinds));
        },
        [this](std::exception_ptr) {
            connectivityRepoLog().warning("connectivity stream error — resubscribing");
            scheduleResubscribe("error");
        },
        [this] {
            connectivityRepoLog().warning("connectivity stream closed — resubscribing");
            scheduleResubscribe("closed");
        });
}

void ConnectivityRepoImpl::scheduleResubscribe(const char *)
{
    // An error followed by a close schedules one timer and doubles the delay once.
    if (m_resubscribePending)
        return;
    m_resubscribePending = true;
    const auto wait = m_delay;
    // The current wait was copied first, so successive failures wait 1, 2, 4, 8, 16 and then 30 s,
    // as 32 s is capped.
    m_delay = std::min(m_delay * 2, longestDelay);
    m_resubscribe = m_timers->createTimer([this] {
        m_resubscribePending = false;
        subscribe();
        m_tasks->start(seedCurrentStatus());
    });
    m_resubscribe->start(wait);
}

QCoro::Task<> ConnectivityRepoImpl::seedCurrentStatus()
{
    // Both copies live in the coroutine frame: after the await the repository may be gone, and
    // only the flag can tell.
    const auto alive = m_alive;
    auto source = m_source;
    auto kinds = co_await source->current();
    if (!*alive)
        co_return;
    if (!kinds) {
        connectivityRepoLog().warning("checkConnectivity failed", ErrorInfo(kinds.failure()));
        co_return;
    }
    m_status.add(mapConnectivityResults(kinds.value()));
}

} // namespace zavro

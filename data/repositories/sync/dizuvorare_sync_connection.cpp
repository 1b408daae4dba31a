/*
 * Keeps the published state, the round count and the two timers of one connection in step. A
 * failed round leads through `requireHello` to `scheduleHelloRetry`, which arms a timer only after
 * `startPoll` has run; `helloAccepted` ends that cycle and resets its count. The timers only call
 * the functions given to `setTicks`, so what a tick does is decided outside.
 */
#include "data/repositories/sync/dizuvorare_sync_connection.h"

#include "core/async/timer_source.h"
#include "data/repositories/sync/snapshot_bootstrap_retry.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace zavro {

using namespace std::chrono_literals;

namespace {

constexpr auto pollInterval = 15s;
// The last step repeats for all later attempts. The length 5 is also written into the index
// computation of `scheduleHelloRetry`; change both together.
constexpr std::array<std::chrono::milliseconds, 5> helloBackoff = {2s, 5s, 15s, 30s, 60s};

} // namespace

DizuvorareSyncConnection::DizuvorareSyncConnection(std::shared_ptr<TimerSource> timers,
                                                   SnapshotBootstrapRetry &bootstrapRetry,
                                                   const bool &disposed, const std::string &orgId)
    : m_timers(std::move(timers)), m_bootstrapRetry(bootstrapRetry), m_disposed(disposed),
      m_orgId(orgId)
{}

// Defined here because the header only forward-declares `OneShotTimer`, and `unique_ptr` needs the
// complete type to delete it.
DizuvorareSyncConnection::~DizuvorareSyncConnection() = default;

void DizuvorareSyncConnection::setTicks(std::function<void()> onPoll,
                                        std::function<void()> onHelloRetry)
{
    m_onPoll = std::move(onPoll);
    m_onHelloRetry = std::move(onHelloRetry);
}

void DizuvorareSyncConnection::setState(SyncConnectionState state)
{
    if (!m_state.isClosed())
        m_state.add(state);
}

void DizuvorareSyncConnection::markConnected()
{
    if (m_state.value() != SyncConnectionState::Connected)
        setState(SyncConnectionState::Connected);
    // Runs even when the state was already connected, so the failure count that `markDisconnected`
    // looks at is reset either way.
    const int failures = m_bootstrapRetry.clear();
    if (failures > 0)
        m_log.info("Dizuvorare sync resumed after " + std::to_string(failures) +
                   " failed baseline attempt(s) (org=" + m_orgId + ").");
}

void DizuvorareSyncConnection::markDisconnected()
{
    // A stalled baseline keeps the error state, so the stall stays visible.
    if (m_bootstrapRetry.failures() > 0)
        return;
    const auto current = m_state.value();
    if (current != SyncConnectionState::WireOutdated &&
        current != SyncConnectionState::Disconnected)
        setState(SyncConnectionState::Disconnected);
}

void DizuvorareSyncConnection::markWireOutdated()
{
    m_log.error("Dizuvorare rejected sync with HTTP 426 (CRDT_WIRE_OUTDATED). Stopping poll loop "
                "until the app is updated.");
    // Cleared along with the timers, because `scheduleHelloRetry` refuses to arm while it is
    // false.
    m_pollStarted = false;
    stopPoll();
    stopHelloRetry();
    if (m_state.value() != SyncConnectionState::WireOutdated)
        setState(SyncConnectionState::WireOutdated);
}

// Rounds may overlap, and only the outermost pair publishes: counts of 1, 2, 1, 0 give one true
// and one false. Each call needs its `endRound`, or activity stays true.
void DizuvorareSyncConnection::beginRound()
{
    if (m_activeRounds++ == 0 && !m_activity.isClosed() && !m_activity.value())
        m_activity.add(true);
}

void DizuvorareSyncConnection::endRound()
{
    if (--m_activeRounds == 0 && !m_activity.isClosed() && m_activity.value())
        m_activity.add(false);
}

bool DizuvorareSyncConnection::helloRetryPending() const
{
    return m_retryTimer && m_retryTimer->isActive();
}

// Without `resetBackoff` the count and a pending retry stay, so repeated failures wait longer each
// time.
void DizuvorareSyncConnection::requireHello(bool resetBackoff)
{
    m_requireHello = true;
    if (resetBackoff) {
        m_helloRetryCount = 0;
        stopHelloRetry();
    }
}

void DizuvorareSyncConnection::helloAccepted()
{
    m_requireHello = false;
    m_helloRetryCount = 0;
    stopHelloRetry();
}

void DizuvorareSyncConnection::scheduleHelloRetry()
{
    if (m_disposed || !m_requireHello || !m_pollStarted ||
        m_state.value() == SyncConnectionState::WireOutdated)
        return;
    ++m_helloRetryCount;
    // Attempt 1 gives index 0 and 2 s, attempt 3 gives 15 s, attempt 7 is capped to index 4 and 60
    // s. The counter itself is not capped.
    const auto index = static_cast<std::size_t>(std::min(m_helloRetryCount, 5) - 1);
    if (!m_retryTimer)
        m_retryTimer = m_timers->createTimer([this] {
            if (!m_disposed && m_onHelloRetry)
                m_onHelloRetry();
        });
    m_retryTimer->start(helloBackoff[index]);
}

void DizuvorareSyncConnection::stopHelloRetry()
{
    if (m_retryTimer)
        m_retryTimer->stop();
}

void DizuvorareSyncConnection::startPoll()
{
    if (!m_pollTimer)
        m_pollTimer = m_timers->createTimer([this] {
            if (m_onPoll)
                m_onPoll();
        });
    m_pollStarted = true;
    m_pollTimer->start(pollInterval);
}

// Leaves `m_pollStarted` set, so hello retries can still be armed; callers that mean to end both
// clear the flag themselves.
void DizuvorareSyncConnection::stopPoll()
{
    if (m_pollTimer)
        m_pollTimer->stop();
}

void DizuvorareSyncConnection::dispose()
{
    m_pollStarted = false;
    stopPoll();
    stopHelloRetry();
    m_state.close();
    m_activity.close();
}

} // namespace zavro

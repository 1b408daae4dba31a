#include "data/repositories/sync/recorder_sync_connection.h"

#include "core/async/timer_source.h"

#include <chrono>
#include <string>

namespace zavro {

using namespace std::chrono_literals;

namespace {

constexpr auto helloInterval = 60s;

} // namespace

RecorderSyncConnection::RecorderSyncConnection(std::shared_ptr<TimerSource> timers)
    : m_timers(std::move(timers))
{}

RecorderSyncConnection::~RecorderSyncConnection() = default;

void RecorderSyncConnection::setState(SyncConnectionState state)
{
    if (!m_state.isClosed() && m_state.value() != state)
        m_state.add(state);
}

void RecorderSyncConnection::markConnected()
{
    if (m_rejection.value()) {
        m_log.info("recorder accepts the LAN sync again");
        m_rejection.add(std::nullopt);
    }
    setState(SyncConnectionState::Connected);
}

void RecorderSyncConnection::markDisconnected()
{
    setState(SyncConnectionState::Disconnected);
}

void RecorderSyncConnection::markRejected(RecorderSyncRejection rejection)
{
    if (m_rejection.value() != rejection) {
        m_log.warning("recorder refuses the LAN sync: HTTP " + std::to_string(rejection.status) +
                      " (" + rejection.reason.value_or("no reason given") + ")");
        m_rejection.add(rejection);
    }
    markDisconnected();
}

void RecorderSyncConnection::markWireOutdated(std::optional<std::string> message)
{
    m_log.error(message.value_or("Recorder rejected LAN sync with HTTP 426 (CRDT_WIRE_OUTDATED). "
                                 "Stopping poll loop until the app is updated."));
    if (m_helloTimer)
        m_helloTimer->stop();
    setState(SyncConnectionState::WireOutdated);
}

void RecorderSyncConnection::raiseActivity()
{
    if (++m_activeRounds == 1 && !m_activity.isClosed())
        m_activity.add(true);
}

void RecorderSyncConnection::lowerActivity()
{
    if (m_activeRounds == 0)
        return;
    if (--m_activeRounds == 0 && !m_activity.isClosed())
        m_activity.add(false);
}

void RecorderSyncConnection::startHelloTimer(std::function<void()> tick)
{
    if (!m_helloTimer)
        m_helloTimer = m_timers->createTimer(std::move(tick));
    m_helloTimer->start(helloInterval);
}

void RecorderSyncConnection::restartHelloTimer()
{
    if (m_helloTimer)
        m_helloTimer->start(helloInterval);
}

void RecorderSyncConnection::dropHelloTimer()
{
    m_helloTimer.reset();
}

void RecorderSyncConnection::close()
{
    m_state.close();
    m_activity.close();
    m_rejection.close();
}

} // namespace zavro

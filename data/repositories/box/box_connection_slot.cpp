/*
 * Holds at most one live box connection and runs the tasks around it. `activate` publishes the
 * connection through `m_active`; the status handler, the WebSocket connect and the watchdog then
 * act on whatever `live()` returns at that moment. Ending a connection has two steps: `detach`
 * takes it out of use synchronously, then the disposal is awaited for a bounded time. Work that
 * outlasts a call holds the owner through `m_keepAlive`, and the WebSocket connect checks that its
 * connection is still the live one each time before it goes on.
 */
#include "data/repositories/box/box_connection_slot.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "data/services/remote/box/zavro_box_connection.h"

#include <QUrl>

#include <exception>
#include <utility>

namespace zavro {

namespace {

using Done = SharedOutcome<bool>;

// Drops path, query and fragment: a URL with port 8080 and path /api keeps its scheme, host and
// port.
std::string originOf(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    return parsed.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString()
        .toStdString();
}

// Takes the connection and the outcome by value, so the disposal can run on after
// `disposeBestEffort` has stopped waiting. A throw is stored in the outcome and reaches the waiter
// there.
QCoro::Task<> disposeInto(std::shared_ptr<ZavroBoxConnection> connection,
                          std::shared_ptr<Done> done)
{
    try {
        auto closing = connection->dispose();
        co_await std::move(closing);
        done->complete(true);
    } catch (...) {
        done->fail(std::current_exception());
    }
}

} // namespace

BoxConnectionSlot::BoxConnectionSlot(std::shared_ptr<TimerSource> timers,
                                     SetAuthHeader setAuthHeader, TaskSet &tasks,
                                     KeepAlive keepAlive, Events events)
    : m_timers(std::move(timers)), m_setAuthHeader(std::move(setAuthHeader)), m_tasks(tasks),
      m_keepAlive(std::move(keepAlive)), m_events(std::move(events)),
      m_active(std::shared_ptr<ZavroBoxConnection>{}),
      m_connectionStatus(Result<ConnectionStatus>(ConnectionStatus::Disconnected))
{}

BoxConnectionSlot::~BoxConnectionSlot() = default;

bool BoxConnectionSlot::isLive(const std::shared_ptr<ZavroBoxConnection> &connection) const
{
    // Without the first test a null argument would equal the empty `live()` and count as live.
    return connection && connection == live();
}

void BoxConnectionSlot::activate(std::shared_ptr<ZavroBoxConnection> connection,
                                 const std::string &recorderId, bool isAdmin)
{
    // The id and the admin flag are set before `m_active` emits, so a listener that reads them
    // during the emission gets those of the new connection.
    m_recorderId = recorderId;
    m_isAdmin = isAdmin;
    m_active.add(connection);
    followConnectionStatus(connection);
    // A connection without a bearer token leaves the header as it is.
    if (!connection->bearerToken().empty() && m_setAuthHeader)
        m_setAuthHeader("Bearer " + connection->bearerToken(), originOf(connection->recorderUrl()));
}

std::shared_ptr<ZavroBoxConnection> BoxConnectionSlot::detach()
{
    auto connection = live();
    if (!connection)
        return nullptr;
    m_watchdog.reset();
    m_active.add(nullptr);
    m_recorderId.reset();
    m_isAdmin = false;
    // Has to come after `m_active.add(nullptr)`: `onConnectionStatus` raises `disconnected` only
    // when `live()` is already empty.
    followConnectionStatus(nullptr);
    if (m_setAuthHeader)
        m_setAuthHeader(std::nullopt, {});
    return connection;
}

QCoro::Task<> BoxConnectionSlot::disposeCurrent(std::string reason)
{
    const auto owner = m_keepAlive();
    // The detach comes before the first suspension; only the disposal is waited for.
    if (auto connection = detach()) {
        auto disposing = disposeBestEffort(std::move(connection), std::move(reason));
        co_await std::move(disposing);
    }
}

// The disposal and a timer share one outcome, and the waiter takes whichever settles it first:
// true from the disposal, false from the timer. A timeout ends only the wait, the disposal task is
// not cancelled here.
QCoro::Task<> BoxConnectionSlot::disposeBestEffort(std::shared_ptr<ZavroBoxConnection> connection,
                                                   std::string reason)
{
    const auto owner = m_keepAlive();
    auto done = std::make_shared<Done>();
    // The timer holds the outcome weakly, so a tick that finds it gone does nothing.
    std::weak_ptr<Done> weakDone = done;
    auto timer = m_timers->createTimer([weakDone] {
        if (auto waiting = weakDone.lock())
            waiting->complete(false);
    });
    timer->start(disposeTimeout);
    m_tasks.start(disposeInto(std::move(connection), done));
    try {
        auto waiting = Done::wait(done);
        const bool finished = co_await std::move(waiting);
        if (!finished)
            m_logger.warning(reason + " disposal timed out after " +
                             std::to_string(disposeTimeout.count()) + " ms; continuing recovery");
    } catch (...) {
        m_logger.warning(reason + " disposal failed; continuing recovery",
                         ErrorInfo::of(std::current_exception()));
    }
}

void BoxConnectionSlot::followConnectionStatus(
    const std::shared_ptr<ZavroBoxConnection> &connection)
{
    // Cancelled first, so a late status of the previous connection is not taken for one of the new
    // connection.
    m_liveStatusSubscription.cancel();
    if (!connection) {
        onConnectionStatus(Result<ConnectionStatus>(ConnectionStatus::Disconnected));
        return;
    }
    m_liveStatusSubscription =
        connection->connectionStatus().listen([this](const Result<ConnectionStatus> &status) {
            if (const auto owner = m_keepAlive())
                onConnectionStatus(status);
        });
}

void BoxConnectionSlot::stopFollowing()
{
    m_liveStatusSubscription.cancel();
}

// Errors are passed on to the watchers and trigger nothing. A disconnected status while a
// connection is still live raises no event either: that is a dropped WebSocket, which the watchdog
// handles.
void BoxConnectionSlot::onConnectionStatus(const Result<ConnectionStatus> &status)
{
    m_connectionStatus.add(status);
    if (!status)
        return;
    const auto current = live();
    if (status.value() == ConnectionStatus::Connected && current)
        m_events.refresh(current);
    else if (status.value() == ConnectionStatus::Disconnected && !current)
        m_events.disconnected();
}

void BoxConnectionSlot::startPusherConnect(std::shared_ptr<ZavroBoxConnection> connection)
{
    m_tasks.start(connectPusher(std::move(connection)));
}

QCoro::Task<> BoxConnectionSlot::connectPusher(std::shared_ptr<ZavroBoxConnection> connection)
{
    const auto owner = m_keepAlive();
    // The connection may have been replaced before this task got to run.
    if (!isLive(connection))
        co_return;
    try {
        auto connecting = connection->connect();
        co_await std::move(connecting);
    } catch (...) {
        // There is no retry here: the watchdog tries again.
        if (isLive(connection))
            m_logger.warning("Box WebSocket connect failed",
                             ErrorInfo::of(std::current_exception()));
        co_return;
    }
    // Checked again because the connection may have been detached during the connect; its channel
    // is then not subscribed.
    if (isLive(connection))
        connection->subscribeToRecorderChannel();
}

// The timer fires once and each tick arms it again. A second call replaces the timer, so there are
// never two watchdogs, and the interval starts over.
void BoxConnectionSlot::startWatchdog()
{
    m_watchdog = m_timers->createTimer([this] {
        if (const auto owner = m_keepAlive())
            onWatchdogTick();
    });
    m_watchdog->start(watchdogInterval);
}

void BoxConnectionSlot::stopWatchdog()
{
    m_watchdog.reset();
}

void BoxConnectionSlot::onWatchdogTick()
{
    // A copy, not a reference: it keeps the connection alive even if the refresh below detaches
    // it.
    const auto current = live();
    if (current && !current->isConnected()) {
        m_logger.verbose("HTTP watchdog tick — WS not connected, refreshing snapshot");
        m_events.refresh(current);
        startPusherConnect(current);
    }
    // A detach during the tick resets `m_watchdog`, and then nothing is armed again.
    if (m_watchdog)
        m_watchdog->start(watchdogInterval);
}

} // namespace zavro

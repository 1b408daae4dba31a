/*
 * Keeps one push channel open per subscribed session and tries again when its authorization is
 * refused. subscribeToSession stores an Entry in m_entries, and from then on the channel's
 * authorization outcomes drive the work through onOutcome: a refusal arms a timer or retries at
 * once, and a success after a refusal starts catchUp. The timer and onConfirmed both go through
 * retry to reauthorize, whose verdict is expected as another outcome on the same stream.
 * Coroutines and entry callbacks hold a copy of m_alive and check it before touching members.
 */
#include "data/services/push/session_sync_channel_subscriber.h"

#include "core/async/timer_source.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace zavro {

using namespace std::chrono_literals;

// State of one held session. The object's identity matters as well as its id: a session dropped
// and subscribed again gets a new Entry, and late callbacks of the old one are told apart by
// comparing pointers.
struct SessionSyncChannelSubscriber::Entry
{
    std::shared_ptr<ReverbPushChannel> channel;
    std::shared_ptr<SyncPushListener> listener;
    Subscription authorizations;
    std::unique_ptr<OneShotTimer> retryTimer;
    // Retries scheduled by timer since the last success; picks the next delay.
    int attempts = 0;
    bool subscribed = false;
    // Stays true from a refusal until the next success, which then knows that events may have been
    // missed.
    bool refused = false;
    // Set when a confirmation arrives while no timer is pending; the next refusal then skips the
    // delay.
    bool retryOnNextFailure = false;
};

SessionSyncChannelSubscriber::SessionSyncChannelSubscriber(
    std::shared_ptr<ReverbPushChannelFactory> factory, ListenerFactory listeners,
    std::optional<Stream<std::string>> confirmedSessionIds, CatchUp catchUp,
    std::shared_ptr<TimerSource> timers)
    : m_factory(std::move(factory)), m_listeners(std::move(listeners)),
      m_catchUp(std::move(catchUp)), m_timers(timers ? std::move(timers) : qtTimerSource())
{
    // Without this stream, retries come from the timers alone.
    if (confirmedSessionIds) {
        m_confirmations = confirmedSessionIds->listen(
            [this](const std::string &sessionId) { onConfirmed(sessionId); });
    }
}

SessionSyncChannelSubscriber::~SessionSyncChannelSubscriber()
{
    *m_alive = false;
    // The flag is cleared first, so whatever still resumes or calls back finds it false.
    m_tasks.close();
}

std::chrono::seconds SessionSyncChannelSubscriber::retryDelay(int attempt)
{
    static constexpr std::array<std::chrono::seconds, 5> delays{2s, 5s, 10s, 30s, 60s};
    // Out-of-range attempts are clamped: -1 gives 2 s, and 4 or 9 both give 60 s.
    return delays[static_cast<std::size_t>(std::clamp(attempt, 0, 4))];
}

QCoro::Task<> SessionSyncChannelSubscriber::subscribeToSession(std::string sessionId)
{
    if (m_entries.count(sessionId))
        co_return;
    auto alive = m_alive;
    auto entry = std::make_shared<Entry>();
    entry->channel = m_factory->forSession(sessionId);
    entry->listener = m_listeners(entry->channel, sessionId);
    // Stored before the wait below, so a second call for the same id during start() returns early
    // and onOutcome already finds the entry.
    m_entries[sessionId] = entry;
    std::weak_ptr<Entry> weakEntry = entry;
    // An entry can outlive this subscriber inside a task still running: its callbacks check.
    entry->authorizations = entry->channel->authorizations().listen(
        [this, alive, sessionId, weakEntry](const PushChannelAuthorization &outcome) {
            auto locked = weakEntry.lock();
            if (*alive && locked)
                onOutcome(sessionId, locked, outcome);
        });
    try {
        auto listener = entry->listener;
        co_await listener->start();
    } catch (...) {
        if (!*alive)
            co_return;
        m_logger.warning("forSession(" + sessionId + ").start() failed",
                         ErrorInfo::of(std::current_exception()));
        const auto it = m_entries.find(sessionId);
        // During the wait the session may have been dropped or subscribed anew; only this call's
        // own entry may be removed. Once it is gone, a later subscribe can try again.
        if (it != m_entries.end() && it->second == entry) {
            m_entries.erase(it);
            entry->retryTimer.reset();
            entry->authorizations.cancel();
        }
    }
}

QCoro::Task<> SessionSyncChannelSubscriber::unsubscribeFromSession(std::string sessionId)
{
    const auto it = m_entries.find(sessionId);
    if (it == m_entries.end())
        co_return;
    auto entry = it->second;
    // Removed before stop() is awaited, so the id is free for a new subscribe at once and no
    // outcome or confirmation reaches this entry any more.
    m_entries.erase(it);
    entry->retryTimer.reset();
    entry->authorizations.cancel();
    auto alive = m_alive;
    try {
        auto listener = entry->listener;
        co_await listener->stop();
    } catch (...) {
        if (*alive) {
            m_logger.warning("forSession(" + sessionId + ").stop() failed",
                             ErrorInfo::of(std::current_exception()));
        }
    }
}

void SessionSyncChannelSubscriber::onOutcome(const std::string &sessionId,
                                             const std::shared_ptr<Entry> &entry,
                                             const PushChannelAuthorization &outcome)
{
    const auto it = m_entries.find(sessionId);
    // Ignores an outcome of an entry that has been removed or replaced.
    if (it == m_entries.end() || it->second != entry)
        return;
    if (std::holds_alternative<PushChannelSubscribed>(outcome)) {
        // Read before the reset below; a first success without a prior refusal needs no catch-up.
        const bool wasRefused = entry->refused;
        entry->subscribed = true;
        entry->refused = false;
        entry->attempts = 0;
        entry->retryOnNextFailure = false;
        entry->retryTimer.reset();
        if (wasRefused)
            m_tasks.start(catchUp(sessionId));
        return;
    }
    const auto status = std::get<PushChannelAuthorizationFailed>(outcome).status;
    entry->subscribed = false;
    entry->refused = true;
    // The session was confirmed while this attempt was under way, so the refusal may predate it.
    // The retry is immediate and leaves the attempt count alone.
    if (entry->retryOnNextFailure) {
        entry->retryOnNextFailure = false;
        retry(sessionId, entry);
        return;
    }
    // A pending retry already covers this refusal; a second one neither restarts the wait nor
    // lengthens the next.
    if (entry->retryTimer && entry->retryTimer->isActive())
        return;
    // Read before the increment: the first refusal takes delay 0 and logs "retry 1 in 2 s", the
    // third logs "retry 3 in 10 s".
    const auto delay = retryDelay(entry->attempts);
    ++entry->attempts;
    m_logger.info("session channel " + sessionId + " refused (" +
                  (status ? std::to_string(*status) : std::string("null")) + "); retry " +
                  std::to_string(entry->attempts) + " in " + std::to_string(delay.count()) + " s");
    // Weak, because the entry owns the timer and the timer owns this callback; a strong pointer
    // would keep both alive in a cycle.
    std::weak_ptr<Entry> weakEntry = entry;
    entry->retryTimer = m_timers->createTimer([this, alive = m_alive, sessionId, weakEntry] {
        auto locked = weakEntry.lock();
        if (*alive && locked)
            retry(sessionId, locked);
    });
    entry->retryTimer->start(delay);
}

void SessionSyncChannelSubscriber::onConfirmed(const std::string &sessionId)
{
    const auto it = m_entries.find(sessionId);
    if (it == m_entries.end() || it->second->subscribed)
        return;
    auto entry = it->second;
    // An active timer means the last attempt has already failed, so it is cut short. Otherwise an
    // attempt may still be open, and only its refusal should trigger another.
    if (entry->retryTimer && entry->retryTimer->isActive())
        retry(sessionId, entry);
    else
        entry->retryOnNextFailure = true;
}

void SessionSyncChannelSubscriber::retry(const std::string &sessionId,
                                         const std::shared_ptr<Entry> &entry)
{
    // The timer may be the one running this: it goes once its callback has returned.
    if (entry->retryTimer)
        entry->retryTimer->stop();
    const auto it = m_entries.find(sessionId);
    if (it == m_entries.end() || it->second != entry)
        return;
    m_tasks.start(reauthorize(sessionId, entry));
}

// Takes its arguments by value: the coroutine can outlast the caller's references, and its share
// of the entry keeps the channel alive through the wait.
QCoro::Task<> SessionSyncChannelSubscriber::reauthorize(std::string sessionId,
                                                        std::shared_ptr<Entry> entry)
{
    auto alive = m_alive;
    try {
        auto channel = entry->channel;
        co_await channel->reauthorize();
    } catch (...) {
        if (*alive) {
            m_logger.warning("forSession(" + sessionId + ").reauthorize() failed",
                             ErrorInfo::of(std::current_exception()));
        }
    }
}

QCoro::Task<> SessionSyncChannelSubscriber::catchUp(std::string sessionId)
{
    auto alive = m_alive;
    try {
        // The callback is optional. A failure in it is logged and leaves the subscription as it
        // is.
        if (m_catchUp)
            co_await m_catchUp(sessionId);
    } catch (...) {
        if (*alive) {
            m_logger.warning("catch-up after resubscribing " + sessionId + " failed",
                             ErrorInfo::of(std::current_exception()));
        }
    }
}

} // namespace zavro

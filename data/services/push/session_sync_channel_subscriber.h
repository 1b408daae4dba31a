#pragma once

#include "data/services/push/sync_channel_subscribers.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// Holds the channel of each session whose workspace is open, and retries a refused one after 2,
/// 5, 10, 30 and then every 60 s; a confirmation of the session retries at once. After a refusal
/// is overcome the session catches up with the server. Main thread only.
class SessionSyncChannelSubscriber
{
public:
    using ListenerFactory = std::function<std::shared_ptr<SyncPushListener>(
        std::shared_ptr<ReverbPushChannel> channel, std::string sessionId)>;
    using CatchUp = std::function<QCoro::Task<>(std::string sessionId)>;

    SessionSyncChannelSubscriber(std::shared_ptr<ReverbPushChannelFactory> factory,
                                 ListenerFactory listeners,
                                 std::optional<Stream<std::string>> confirmedSessionIds,
                                 CatchUp catchUp, std::shared_ptr<TimerSource> timers = {});
    ~SessionSyncChannelSubscriber();

    /// Opens the session's channel; nothing when it is open already.
    QCoro::Task<> subscribeToSession(std::string sessionId);
    QCoro::Task<> unsubscribeFromSession(std::string sessionId);

    /// The wait before retry number `attempt` (0 for the first).
    static std::chrono::seconds retryDelay(int attempt);
    bool isHeld(const std::string &sessionId) const { return m_entries.count(sessionId) > 0; }

private:
    struct Entry;
    void onOutcome(const std::string &sessionId, const std::shared_ptr<Entry> &entry,
                   const PushChannelAuthorization &outcome);
    void onConfirmed(const std::string &sessionId);
    void retry(const std::string &sessionId, const std::shared_ptr<Entry> &entry);
    QCoro::Task<> reauthorize(std::string sessionId, std::shared_ptr<Entry> entry);
    QCoro::Task<> catchUp(std::string sessionId);

    std::shared_ptr<ReverbPushChannelFactory> m_factory;
    ListenerFactory m_listeners;
    CatchUp m_catchUp;
    std::shared_ptr<TimerSource> m_timers;
    std::map<std::string, std::shared_ptr<Entry>> m_entries;
    Subscription m_confirmations;
    ZavroLogger m_logger{"SessionSyncChannelSubscriber"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro

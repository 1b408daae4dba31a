#pragma once

#include "data/services/push/sync_channel_subscribers.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <memory>
#include <string>

namespace zavro {

class SportSessionEngineStateDao;

/// Stores the live sport engine states a session's channel carries, newer versions only. Main
/// thread only; held by the session channel subscriber.
class SessionEnginePushListener final : public SyncPushListener
{
public:
    SessionEnginePushListener(std::shared_ptr<ReverbPushChannel> channel,
                              std::shared_ptr<SportSessionEngineStateDao> states,
                              std::string sessionId);
    ~SessionEnginePushListener() override;

    /// Connects the channel (a failure throws) and follows its events.
    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;

    /// Handles one event; a malformed or foreign state is logged and dropped.
    void onEvent(const PushEvent &event);

private:
    std::shared_ptr<ReverbPushChannel> m_channel;
    std::shared_ptr<SportSessionEngineStateDao> m_states;
    std::string m_sessionId;
    Subscription m_events;
    TaskSet m_tasks;
    ZavroLogger m_log{"SessionEnginePushListener"};
};

} // namespace zavro

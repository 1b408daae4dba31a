#pragma once

#include "data/services/push/sync_channel_subscribers.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class SyncManager;
class UploadProgressBus;

/// Turns the events of one organisation's or team's cloud channel into sync work: deltas into the
/// engine's remote ingress, pull hints and deltas of another wire into a catch-up round, video
/// status into the upload progress. Main thread only; held by its channel subscriber from attach
/// to detach.
class DizuvorarePushListener final : public SyncPushListener
{
public:
    DizuvorarePushListener(std::shared_ptr<ReverbPushChannel> channel,
                           std::optional<std::string> orgId, std::shared_ptr<SyncManager> manager,
                           std::shared_ptr<UploadProgressBus> uploads,
                           std::optional<std::string> channelEntityId = std::nullopt);
    ~DizuvorarePushListener() override;

    /// Connects the channel (a failure throws) and follows its events.
    QCoro::Task<> start() override;
    /// Stops following and disconnects the channel for good.
    QCoro::Task<> stop() override;

    /// Handles one event; the work it starts is not awaited. Malformed payloads are logged and
    /// dropped.
    void onEvent(const PushEvent &event);

private:
    void handleDelta(const nlohmann::ordered_json &data);
    void handleVideoStatus(const nlohmann::ordered_json &data);
    void catchUp();

    std::shared_ptr<ReverbPushChannel> m_channel;
    std::optional<std::string> m_orgId;
    std::optional<std::string> m_channelEntityId;
    std::shared_ptr<SyncManager> m_manager;
    std::shared_ptr<UploadProgressBus> m_uploads;
    Subscription m_events;
    TaskSet m_tasks;
    ZavroLogger m_log{"DizuvorarePushListener"};
};

} // namespace zavro

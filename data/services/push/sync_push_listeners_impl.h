#pragma once

#include "data/services/push/sync_channel_subscribers.h"

#include <functional>
#include <memory>

namespace zavro {

class SportSessionEngineStateDao;
class SyncManager;
class UploadProgressBus;

/// The sync engine's listeners of the push channels: an organisation's or a team's channel feeds
/// the engine and the upload progress, a session's channel its stored sport engine state. Each
/// collaborator is looked up when a listener is built; a missing one is left out.
class SyncPushListenersImpl final : public SyncPushListeners
{
public:
    SyncPushListenersImpl(std::function<std::shared_ptr<SyncManager>()> manager,
                          std::function<std::shared_ptr<UploadProgressBus>()> uploads,
                          std::function<std::shared_ptr<SportSessionEngineStateDao>()> states);

    std::shared_ptr<SyncPushListener> forSyncChannel(std::shared_ptr<ReverbPushChannel> channel,
                                                     SyncPushTarget target) override;
    std::shared_ptr<SyncPushListener> forSessionChannel(std::shared_ptr<ReverbPushChannel> channel,
                                                        std::string sessionId) override;

private:
    std::function<std::shared_ptr<SyncManager>()> m_manager;
    std::function<std::shared_ptr<UploadProgressBus>()> m_uploads;
    std::function<std::shared_ptr<SportSessionEngineStateDao>()> m_states;
};

} // namespace zavro

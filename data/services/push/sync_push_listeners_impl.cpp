/*
 * Builds the listener that each push channel feeds, joining the channel with collaborators looked
 * up through the getters given to the constructor. The lookups run on each build, not at
 * construction, so a collaborator that becomes available later reaches the listeners built after
 * that.
 */
#include "data/services/push/sync_push_listeners_impl.h"

#include "data/services/push/dizuvorare_push_listener.h"
#include "data/services/push/session_engine_push_listener.h"

namespace zavro {

namespace {

// A getter that was not supplied yields null, as does one that finds nothing; the null is passed
// on to the listener.
template <typename T> std::shared_ptr<T> resolve(const std::function<std::shared_ptr<T>()> &get)
{
    return get ? get() : nullptr;
}

} // namespace

SyncPushListenersImpl::SyncPushListenersImpl(
    std::function<std::shared_ptr<SyncManager>()> manager,
    std::function<std::shared_ptr<UploadProgressBus>()> uploads,
    std::function<std::shared_ptr<SportSessionEngineStateDao>()> states)
    : m_manager(std::move(manager)), m_uploads(std::move(uploads)), m_states(std::move(states))
{}

std::shared_ptr<SyncPushListener>
SyncPushListenersImpl::forSyncChannel(std::shared_ptr<ReverbPushChannel> channel,
                                      SyncPushTarget target)
{
    // The target is this call's own copy, so both its ids can be moved out.
    return std::make_shared<DizuvorarePushListener>(std::move(channel), std::move(target.orgId),
                                                    resolve(m_manager), resolve(m_uploads),
                                                    std::move(target.channelEntityId));
}

std::shared_ptr<SyncPushListener>
SyncPushListenersImpl::forSessionChannel(std::shared_ptr<ReverbPushChannel> channel,
                                         std::string sessionId)
{
    return std::make_shared<SessionEnginePushListener>(std::move(channel), resolve(m_states),
                                                       std::move(sessionId));
}

} // namespace zavro

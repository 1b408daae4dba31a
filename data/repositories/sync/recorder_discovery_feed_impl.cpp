/*
 * Forwards the sync engine's discovery calls to the shared BoxDiscoverySource and keeps no state
 * of its own beyond that pointer. Of a discovery round, listeners get the health value alone; the
 * foreign check and the rejection pass through unchanged.
 */
#include "data/repositories/sync/recorder_discovery_feed_impl.h"

#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/recorder_discovery.h"

namespace zavro {

RecorderDiscoveryFeedImpl::RecorderDiscoveryFeedImpl(std::shared_ptr<BoxDiscoverySource> discovery)
    : m_discovery(std::move(discovery))
{}

Subscription RecorderDiscoveryFeedImpl::listenRounds(
    std::function<void(const std::optional<RecorderHealth> &)> onRound,
    std::function<void(std::exception_ptr)> onError)
{
    // Both handlers are moved into the subscription, so the caller's own copies need not outlive
    // this call.
    return m_discovery->watch().listen(
        [onRound = std::move(onRound)](const DiscoveryRoundResult &round) {
            onRound(round.health);
        },
        std::move(onError));
}

bool RecorderDiscoveryFeedImpl::isForeignToSession(const RecorderHealth &health) const
{
    return m_discovery->isForeignToSession(health);
}

void RecorderDiscoveryFeedImpl::rejectRecorder(const std::string &recorderId,
                                               const std::string &version)
{
    m_discovery->rejectRecorder(recorderId, version);
}

} // namespace zavro

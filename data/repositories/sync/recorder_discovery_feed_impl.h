#pragma once

#include "domain/features/box/recorder_discovery_feed.h"

#include <memory>

namespace zavro {

class BoxDiscoverySource;

/// The process's box discovery as the sync engine's feed: each round's box, the foreign check and
/// the demotion go to the discovery itself, the one the box link follows too. Main thread.
class RecorderDiscoveryFeedImpl final : public RecorderDiscoveryFeed
{
public:
    explicit RecorderDiscoveryFeedImpl(std::shared_ptr<BoxDiscoverySource> discovery);

    Subscription listenRounds(std::function<void(const std::optional<RecorderHealth> &)> onRound,
                              std::function<void(std::exception_ptr)> onError) override;
    bool isForeignToSession(const RecorderHealth &health) const override;
    void rejectRecorder(const std::string &recorderId, const std::string &version) override;

private:
    std::shared_ptr<BoxDiscoverySource> m_discovery;
};

} // namespace zavro

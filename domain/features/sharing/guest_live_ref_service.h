#pragma once

#include "domain/features/box/guest_box_resolver.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class GuestBoxRegistry;
class GuestLiveRefRepository;
class WifiJoinService;

/// The life of borrowed live streams: the start-up pruning that fills the registry of borrowed
/// boxes, the session's list and the removal of one stream (which frees its box when no other
/// stream borrows it, and leaves its Wi-Fi). Main thread only.
class GuestLiveRefService
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    GuestLiveRefService(std::shared_ptr<GuestLiveRefRepository> repository,
                        std::shared_ptr<GuestBoxRegistry> registry,
                        std::shared_ptr<WifiJoinService> wifi, Clock now = {});

    /// Prunes stale references and puts the recorder ids of the rest into the registry.
    QCoro::Task<Result<void>> bootstrap();
    QCoro::Task<Result<std::int64_t>> pruneStale();
    Stream<std::vector<GuestLiveRef>> watch(std::string ownSessionId);
    QCoro::Task<Result<void>> remove(GuestLiveRef ref);

private:
    std::shared_ptr<GuestLiveRefRepository> m_repository;
    std::shared_ptr<GuestBoxRegistry> m_registry;
    std::shared_ptr<WifiJoinService> m_wifi;
    Clock m_now;
    ZavroLogger m_logger{"GuestLiveRefService"};
};

} // namespace zavro

/*
 * Keeps the registry of borrowed boxes in step with the stored references. Start-up prunes first
 * and fills the registry from what is left, and a removal takes a box out once no remaining
 * reference names it. Every operation needs the repository, while the registry and the Wi-Fi
 * service may be null, in which case their steps are skipped.
 */
#include "domain/features/sharing/guest_live_ref_service.h"

#include "domain/features/box/guest_box_registry.h"
#include "domain/features/sharing/guest_live_ref_repository.h"
#include "domain/features/sharing/wifi_join_service.h"

#include <vector>

namespace zavro {

GuestLiveRefService::GuestLiveRefService(std::shared_ptr<GuestLiveRefRepository> repository,
                                         std::shared_ptr<GuestBoxRegistry> registry,
                                         std::shared_ptr<WifiJoinService> wifi, Clock now)
    : m_repository(std::move(repository)), m_registry(std::move(registry)), m_wifi(std::move(wifi)),
      m_now(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); }))
{}

QCoro::Task<Result<std::int64_t>> GuestLiveRefService::pruneStale()
{
    auto pruning = m_repository->removeStale(m_now());
    co_return co_await std::move(pruning);
}

QCoro::Task<Result<void>> GuestLiveRefService::bootstrap()
{
    // After the first `co_await` only these copies are used, so the coroutine does not depend on
    // the service still existing when it resumes.
    const auto repository = m_repository;
    const auto registry = m_registry;
    const auto logger = m_logger;
    auto pruning = pruneStale();
    const auto pruned = co_await std::move(pruning);
    if (!pruned)
        co_return pruned.failure();
    auto reading = repository->getAll();
    const auto refs = co_await std::move(reading);
    if (!refs)
        co_return refs.failure();
    std::vector<std::string> ids;
    // A reference without a recorder id adds nothing, and two references to the same box add its
    // id twice.
    for (const auto &ref : refs.value())
        if (ref.boxNodeId)
            ids.push_back(*ref.boxNodeId);
    if (registry)
        registry->replaceAll(ids);
    if (!refs.value().empty())
        logger.info(std::to_string(refs.value().size()) + " borrowed guest stream(s) restored");
    co_return Result<void>{};
}

Stream<std::vector<GuestLiveRef>> GuestLiveRefService::watch(std::string ownSessionId)
{
    return m_repository->watchForSession(std::move(ownSessionId));
}

QCoro::Task<Result<void>> GuestLiveRefService::remove(GuestLiveRef ref)
{
    const auto repository = m_repository;
    const auto registry = m_registry;
    const auto wifi = m_wifi;
    auto removing = repository->remove(ref.boxHost, ref.boxSessionId, ref.ownSessionId);
    const auto removed = co_await std::move(removing);
    if (!removed)
        co_return removed.failure();
    if (ref.boxNodeId && registry) {
        // Read after the row is deleted, so the list holds only the other references. If sessions
        // A and B both borrow box "r1", removing A's stream still finds B's and keeps "r1";
        // removing B's afterwards forgets it.
        auto reading = repository->getAll();
        const auto rest = co_await std::move(reading);
        if (!rest)
            co_return rest.failure();
        bool stillBorrowed = false;
        for (const auto &other : rest.value())
            if (other.boxNodeId == ref.boxNodeId)
                stillBorrowed = true;
        if (!stillBorrowed)
            registry->forget(*ref.boxNodeId);
    }
    if (wifi) {
        auto leaving = wifi->leave(ref.ssid);
        // The answer is ignored: the reference is already gone, so a Wi-Fi that cannot be left
        // does not turn the removal into a failure.
        co_await std::move(leaving);
    }
    co_return Result<void>{};
}

} // namespace zavro

#include "data/services/media_server/playback_account_boundary.h"

#include "data/services/media_server/playback_handle_registry.h"

#include "core/async/shared_outcome.h"

namespace zavro {

using EpochOutcome = SharedOutcome<Result<std::int64_t>>;

PlaybackAccountBoundary::PlaybackAccountBoundary(PlaybackEpochStore epochs,
                                                 PlaybackHandleRegistry &registry,
                                                 std::function<QCoro::Task<>()> quiescePlayback)
    : m_epochs(std::move(epochs)), m_registry(registry), m_quiesce(std::move(quiescePlayback))
{}

PlaybackAccountBoundary::~PlaybackAccountBoundary()
{
    *m_alive = false;
}

QCoro::Task<Result<void>>
PlaybackAccountBoundary::initialize(std::optional<std::string> ownerUserId)
{
    const auto alive = m_alive;
    const auto epoch = co_await m_epochs.read();
    if (!*alive)
        co_return Failure::cancelled("The playback account boundary closed");
    if (!epoch)
        co_return epoch.failure();
    if (!m_latestEpoch || *epoch >= *m_latestEpoch)
        m_latestEpoch = *epoch;
    bind(ownerUserId.value_or(localCommunityOwner), *m_latestEpoch);
    co_return Result<void>{};
}

QCoro::Task<Result<std::int64_t>> PlaybackAccountBoundary::beginTransition()
{
    // A local copy: a transition whose steps do not wait ends (and clears m_pending) at once.
    auto pending = m_pending;
    if (!pending) {
        pending = std::make_shared<EpochOutcome>();
        m_pending = pending;
        m_tasks.start(runTransition(pending));
    }
    co_return co_await EpochOutcome::wait(pending);
}

QCoro::Task<> PlaybackAccountBoundary::runTransition(std::shared_ptr<EpochOutcome> outcome)
{
    const auto alive = m_alive;
    const auto raised = co_await m_epochs.increment();
    if (!*alive) {
        outcome->complete(Failure::cancelled("The playback account boundary closed"));
        co_return;
    }
    if (!raised) {
        if (m_pending == outcome)
            m_pending.reset();
        outcome->complete(raised.failure());
        co_return;
    }
    m_latestEpoch = *raised;
    try {
        m_registry.revokeAccount(*raised);
    } catch (const std::exception &error) {
        m_log.error("Revoking the playback account failed", error);
    }
    co_await m_quiesce();
    if (!*alive) {
        outcome->complete(Failure::cancelled("The playback account boundary closed"));
        co_return;
    }
    // Callers that begin a transition after this point start a new one: the epoch they get must
    // come after every handle of this one.
    if (m_pending == outcome)
        m_pending.reset();
    outcome->complete(*raised);
}

void PlaybackAccountBoundary::activate(std::optional<std::string> ownerUserId, std::int64_t epoch)
{
    if (m_latestEpoch && epoch < *m_latestEpoch) {
        m_log.warning("Ignoring a stale playback account activation for epoch " +
                      std::to_string(epoch) + "; the latest transition is at " +
                      std::to_string(*m_latestEpoch));
        return;
    }
    m_latestEpoch = epoch;
    bind(ownerUserId.value_or(localCommunityOwner), epoch);
}

void PlaybackAccountBoundary::bind(const std::string &owner, std::int64_t epoch)
{
    try {
        const auto active = m_registry.activeAccount();
        if (active && active->accountEpoch == epoch && active->ownerUserId != owner)
            m_registry.revokeAccount(epoch); // another owner within one epoch: drop its handles
        m_registry.activateAccount(epoch, owner.empty() ? localCommunityOwner : owner);
    } catch (const std::exception &error) {
        m_log.error("Binding the playback account failed", error);
    }
}

} // namespace zavro

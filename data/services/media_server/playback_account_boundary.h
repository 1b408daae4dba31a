#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class PlaybackHandleRegistry;
template <typename T> class SharedOutcome;

/// The persisted playback account epoch, as the account local state store keeps it.
struct PlaybackEpochStore
{
    std::function<QCoro::Task<Result<std::int64_t>>()> read;
    /// Raises the epoch by one in one transaction and answers the new value.
    std::function<QCoro::Task<Result<std::int64_t>>()> increment;
};

/// Moves playback from one account to the next: raises the persisted epoch, revokes every
/// handle, quiesces the media server, and binds the next owner. Overlapping transitions share
/// one epoch; the last `activate` decides the owner, so a sign-out overlapped by a sign-in ends
/// bound to the signed-in user. Main thread only; one per process.
class PlaybackAccountBoundary
{
public:
    static constexpr const char *localCommunityOwner = "local-community";

    PlaybackAccountBoundary(PlaybackEpochStore epochs, PlaybackHandleRegistry &registry,
                            std::function<QCoro::Task<>()> quiescePlayback);
    ~PlaybackAccountBoundary();
    PlaybackAccountBoundary(const PlaybackAccountBoundary &) = delete;
    PlaybackAccountBoundary &operator=(const PlaybackAccountBoundary &) = delete;

    /// Binds the stored epoch to the signed-in user, or the local community when none.
    QCoro::Task<Result<void>> initialize(std::optional<std::string> ownerUserId);
    /// The epoch of the transition now running, joined when one runs; an epoch storage failure
    /// revokes nothing.
    QCoro::Task<Result<std::int64_t>> beginTransition();
    /// Binds the owner to the epoch of a transition. An activation for an epoch older than the
    /// latest transition is stale and only logged; an activation of the same epoch for another
    /// owner rebinds to that owner. Never throws.
    void activate(std::optional<std::string> ownerUserId, std::int64_t epoch);

private:
    QCoro::Task<> runTransition(std::shared_ptr<SharedOutcome<Result<std::int64_t>>> outcome);
    void bind(const std::string &owner, std::int64_t epoch);

    PlaybackEpochStore m_epochs;
    PlaybackHandleRegistry &m_registry;
    std::function<QCoro::Task<>()> m_quiesce;
    std::shared_ptr<SharedOutcome<Result<std::int64_t>>> m_pending;
    std::optional<std::int64_t> m_latestEpoch;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"PlaybackAccountBoundary"};
};

} // namespace zavro

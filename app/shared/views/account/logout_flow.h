#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class PendingSessionDeletions;
class SettingsRepo;
class SyncManager;
class TaskSet;
class TimerSource;

/// The user confirmed the logout; whether the offline videos go with it.
struct LogoutConfirmResult
{
    bool deleteFiles = false;
    bool operator==(const LogoutConfirmResult &) const = default;
};

/// What the confirmation dialog shows and the action behind its "Sync first" button, which
/// answers the number of changes still unconfirmed. A count that could not be taken is none: the
/// dialog warns then as well, since changes may be lost.
struct LogoutConfirmRequest
{
    std::int64_t cacheBytes = 0;
    std::optional<std::int64_t> unsyncedChanges = 0;
    std::function<QCoro::Task<std::optional<std::int64_t>>()> syncFirst;
};

/// What the logout flow reaches. The deletions, the cache total and the sync engine may be
/// missing: then nothing is committed, the total is 0 and nothing is unconfirmed.
struct LogoutFlowServices
{
    std::shared_ptr<PendingSessionDeletions> deletions;
    /// The bytes of downloaded media on this device.
    std::function<QCoro::Task<Result<std::int64_t>>()> totalCacheBytes;
    std::shared_ptr<SyncManager> sync;
    std::shared_ptr<SettingsRepo> settings;
    /// Signs out, deleting the offline videos on request.
    std::function<QCoro::Task<Result<void>>(bool deleteFiles)> logout;
    /// Replaces the navigation stack with the location.
    std::function<void(const std::string &location)> go;
    std::shared_ptr<TimerSource> timers;
};

/// The user menu's sign-out: scheduled session deletions are committed first, so that the
/// count of unconfirmed changes includes them; the dialog warns about those changes, offers to
/// sync them and to delete the offline videos; a confirmed logout leaves the automatic downloads
/// undecided for the next account and ends at the home page, also when the sign-out fails.
/// Main thread only; owned by the menu that runs it.
class LogoutFlow
{
public:
    static constexpr auto syncTimeout = std::chrono::seconds{20};
    static constexpr int syncRounds = 2;
    using Confirm =
        std::function<QCoro::Task<std::optional<LogoutConfirmResult>>(LogoutConfirmRequest)>;

    explicit LogoutFlow(LogoutFlowServices services);
    ~LogoutFlow();
    LogoutFlow(const LogoutFlow &) = delete;
    LogoutFlow &operator=(const LogoutFlow &) = delete;

    /// Runs the flow; `shown` tells after each wait whether the menu is still there (the flow
    /// stops quietly when it is not). Success also when the user cancelled. A failed sign-out is
    /// its failure, a thrown one propagates; the app is at `HomeRoute` in both cases.
    QCoro::Task<Result<void>> run(Confirm confirm, std::function<bool()> shown);
    /// Up to `syncRounds` catch-ups, each bounded by `syncTimeout`, until nothing is unconfirmed;
    /// the last count.
    QCoro::Task<std::optional<std::int64_t>> syncBeforeLogout();

private:
    /// None when the count failed.
    QCoro::Task<std::optional<std::int64_t>> countUnconfirmed();
    /// True when the catch-up ended in time.
    QCoro::Task<bool> boundedSync();

    LogoutFlowServices m_services;
    std::unique_ptr<TaskSet> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"UserMenu"};
};

} // namespace zavro

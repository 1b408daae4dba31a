#pragma once

#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/session_download_container.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/features/online/online_state.h"
#include "domain/features/settings/app_settings.h"
#include "domain/models/session/media.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DownloadEvictor;
class OnlineStateRepository;
class SettingsRepo;
class StorageBudgetRepository;

/// The calls the coordinator makes into the download engine, one per use case, so that it can
/// be built over the engine's use cases or over a test's answers. Every one must be set.
struct SessionDownloadEngineCalls
{
    std::function<QCoro::Task<Result<bool>>(std::string sessionId)> isDownloadEnabled;
    std::function<Stream<Result<SessionDownloadProgress>>(std::string sessionId)> watchProgress;
    std::function<QCoro::Task<Result<void>>(RequestSessionDownloadRequest request)> request;
    std::function<QCoro::Task<Result<void>>(SessionMediaRequest request)> deleteDownloads;
};

/// What the coordinator follows and asks; only the settings and the online state are required.
struct SessionDownloadCoordinatorServices
{
    SessionDownloadEngineCalls engine;
    std::shared_ptr<OnlineStateRepository> online;
    std::shared_ptr<SettingsRepo> settings;
    /// Without a budget every start is allowed.
    std::shared_ptr<StorageBudgetRepository> budget;
    /// Without an evictor the policy to evict the oldest falls back to asking the user.
    std::shared_ptr<DownloadEvictor> evictor;
};

/// The gatekeeper of manual session downloads: it folds the online state and the mobile-data
/// setting into an availability, and lets a start through only when mobile data allows it and
/// the storage budget has room, evicting automatic downloads first where the user's policy says
/// so. One for the process, on the main thread; its subscriptions last as long as it does.
class SessionDownloadCoordinator
{
public:
    explicit SessionDownloadCoordinator(SessionDownloadCoordinatorServices services);
    ~SessionDownloadCoordinator();
    SessionDownloadCoordinator(const SessionDownloadCoordinator &) = delete;
    SessionDownloadCoordinator &operator=(const SessionDownloadCoordinator &) = delete;

    SessionDownloadAvailability availability() const;
    /// Replays the current availability, then every change (an equal one is not repeated).
    Stream<SessionDownloadAvailability> availabilityStream();

    QCoro::Task<Result<bool>> isDownloadEnabled(std::string sessionId);
    Stream<Result<SessionDownloadProgress>> watchProgress(std::string sessionId);
    /// A mobile-data, disk-near-full or storage-budget-exceeded failure when the start is
    /// refused; otherwise the engine's answer to a manual start. `requiredBytes` is at least 0.
    QCoro::Task<Result<void>> startDownload(std::string sessionId, std::vector<Media> media,
                                            std::int64_t requiredBytes);
    QCoro::Task<Result<void>> cancelDownload(std::string sessionId);
    QCoro::Task<Result<void>> deleteDownloads(std::vector<Media> media, std::string sessionId);

private:
    void recompute();
    /// One look at the budget: none when the download fits (or nothing is measured yet).
    std::optional<Failure> checkBudget(const std::string &sessionId, std::int64_t requiredBytes);
    QCoro::Task<std::optional<Failure>> evaluateBudget(std::string sessionId,
                                                       std::int64_t requiredBytes);

    SessionDownloadCoordinatorServices m_services;
    OnlineState m_online;
    AppSettings m_settings;
    BehaviorSubject<SessionDownloadAvailability> m_availability;
    Subscription m_onlineSubscription;
    Subscription m_settingsSubscription;
    ZavroLogger m_log{"SessionDownloadCoordinator"};
};

/// The engine calls over the registered download use cases.
SessionDownloadEngineCalls
sessionDownloadEngineCalls(std::shared_ptr<CheckDownloadStatusUseCase> status,
                           std::shared_ptr<WatchDownloadProgressUseCase> progress,
                           std::shared_ptr<RequestSessionDownloadUseCase> request,
                           std::shared_ptr<DeleteSessionDownloadsUseCase> deletion);

} // namespace zavro

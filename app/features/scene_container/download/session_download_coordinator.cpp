/*
 * Decides whether a session may be downloaded now and hands permitted requests to the download
 * engine. Settings and online state arrive as streams, and recompute folds them into the
 * availability value that callers can read or watch. startDownload tests that value for blocked
 * mobile data, then awaits evaluateBudget, which may evict stored sessions and measure again, and
 * asks the engine if neither refuses. Watching, cancelling and deleting go to the engine without
 * these checks. sessionDownloadEngineCalls builds the engine's functions from the use cases, with
 * a failure as the answer where one is absent.
 */
#include "app/features/scene_container/download/session_download_coordinator.h"

#include "domain/features/downloads/budget_guard.h"
#include "domain/features/downloads/download_evictor.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/settings/settings_repo.h"

namespace zavro {

namespace {

Failure noEngine()
{
    return Failure::notAvailable("Downloads", "Downloads are not available in this version");
}

// A coroutine that finishes without waiting, so callers await the missing engine's failure just
// like a real answer.
template <typename T> QCoro::Task<Result<T>> noEngineAnswer()
{
    co_return noEngine();
}

} // namespace

SessionDownloadCoordinator::SessionDownloadCoordinator(SessionDownloadCoordinatorServices services)
    : m_services(std::move(services)), m_availability(SessionDownloadAvailability{})
{
    // The online state starts unknown: nothing reachable, no network.
    m_online.network = ConnectivityStatus::Offline;
    if (m_services.settings) {
        // Read directly as well as watched, so that a check made before the stream's first
        // delivery already sees the stored settings.
        m_settings = m_services.settings->current();
        m_settingsSubscription = m_services.settings->watch().listen([this](const AppSettings &s) {
            m_settings = s;
            recompute();
        });
    }
    // Subscribed after the settings are loaded, because recompute combines both. Without an online
    // service the network stays Offline, and so mobileBlocked stays false.
    if (m_services.online)
        m_onlineSubscription = m_services.online->watch().listen([this](const OnlineState &s) {
            m_online = s;
            recompute();
        });
}

SessionDownloadCoordinator::~SessionDownloadCoordinator()
{
    // Both callbacks capture this, so they are cut off before any member is destroyed.
    m_onlineSubscription.cancel();
    m_settingsSubscription.cancel();
}

void SessionDownloadCoordinator::recompute()
{
    SessionDownloadAvailability next;
    // Both conditions are needed: mobile data with the setting off blocks, while any other network
    // does not, whatever the setting says.
    next.mobileBlocked =
        m_online.network == ConnectivityStatus::MobileData && !m_settings.allowDownloadOnMobileData;
    next.serverConnected = m_online.serverReachable;
    next.recorderConnected = m_online.recorderReachable;
    // Watchers hear of real changes only; a settings change that leaves these three values alone
    // sends nothing.
    if (next != m_availability.value())
        m_availability.add(next);
}

SessionDownloadAvailability SessionDownloadCoordinator::availability() const
{
    return m_availability.value();
}

Stream<SessionDownloadAvailability> SessionDownloadCoordinator::availabilityStream()
{
    return m_availability.stream();
}

QCoro::Task<Result<bool>> SessionDownloadCoordinator::isDownloadEnabled(std::string sessionId)
{
    auto checking = m_services.engine.isDownloadEnabled(std::move(sessionId));
    co_return co_await std::move(checking);
}

Stream<Result<SessionDownloadProgress>>
SessionDownloadCoordinator::watchProgress(std::string sessionId)
{
    return m_services.engine.watchProgress(std::move(sessionId));
}

// Returns nullopt when the download may go ahead. A missing budget service or snapshot also
// permits it, so an unmeasured budget never holds a download back. A guard that cannot decide
// passes its own failure on.
std::optional<Failure> SessionDownloadCoordinator::checkBudget(const std::string &sessionId,
                                                               std::int64_t requiredBytes)
{
    const auto budget = m_services.budget ? m_services.budget->current() : std::nullopt;
    if (!budget) {
        m_log.debug("budget snapshot not yet available — allowing " + sessionId);
        return std::nullopt;
    }
    const auto decision = BudgetGuard::fromBudget(*budget).canDownload(requiredBytes);
    if (!decision)
        return decision.failure();
    // Kept apart from the exceeded cap, because evaluateBudget answers just the latter with an
    // eviction.
    if (const auto *full = std::get_if<BudgetDecisionDiskNearFull>(&decision.value())) {
        m_log.warning("startDownload(" + sessionId + ") blocked — disk near full (" +
                      std::to_string(full->freeBytes) + " B free)");
        return Failure::diskNearFull();
    }
    if (const auto *over = std::get_if<BudgetDecisionExceedsCap>(&decision.value())) {
        m_log.info("startDownload(" + sessionId +
                   ") blocked by budget — shortBy=" + std::to_string(over->overBy));
        // The shortfall travels in the failure: an overBy of 300 comes back as shortBy in
        // evaluateBudget, which then asks the evictor for 300 bytes.
        return Failure::storageBudgetExceeded(over->overBy);
    }
    return std::nullopt;
}

// Gives the final refusal, or nullopt to proceed. It uses members again after its waits, so the
// coordinator must outlive the task.
QCoro::Task<std::optional<Failure>>
SessionDownloadCoordinator::evaluateBudget(std::string sessionId, std::int64_t requiredBytes)
{
    auto refused = checkBudget(sessionId, requiredBytes);
    // Covers both the permitted download and refusals that eviction is not meant to solve, such as
    // a disk near full.
    if (!refused || refused->kind() != FailureKind::StorageBudgetExceeded)
        co_return refused;
    // Under another policy, or without an evictor, the refusal goes back to the caller with its
    // shortfall.
    if (m_settings.storageFullPolicy != StorageFullPolicy::EvictOldest || !m_services.evictor)
        co_return refused;
    // The kind test above is what allows the details to be dereferenced unchecked.
    const auto missing = refused->detailsAs<StorageBudgetExceededDetails>()->shortBy;
    m_log.info("evictOldest policy active — trying to free " + std::to_string(missing) + " B for " +
               sessionId);
    auto evicting = m_services.evictor->evictUntilFree(missing);
    const EvictionResult evicted = co_await std::move(evicting);
    // The two outcomes differ only in the log; even an insufficient eviction is followed by the
    // new measurement, which has the last word.
    if (evicted.insufficient)
        m_log.info("eviction freed " + std::to_string(evicted.freedBytes) +
                   "B but still short — falling back to askUser");
    else
        m_log.info("eviction freed " + std::to_string(evicted.freedBytes) + "B (" +
                   std::to_string(evicted.evictedSessionIds.size()) +
                   " sessions) — proceeding with " + sessionId);
    // An evictor's count is what it meant to free; only a fresh measurement says whether the
    // download fits now. There is no second eviction.
    auto refreshing = m_services.budget->refreshNow("post_eviction");
    // The budget service cannot be null here, since checkBudget refuses only with a snapshot in
    // hand.
    co_await std::move(refreshing);
    co_return checkBudget(sessionId, requiredBytes);
}

QCoro::Task<Result<void>> SessionDownloadCoordinator::startDownload(std::string sessionId,
                                                                    std::vector<Media> media,
                                                                    std::int64_t requiredBytes)
{
    // Comes before the budget so that a download blocked by mobile data never causes an eviction.
    // Unreachable servers or recorders do not refuse a download here.
    if (m_availability.value().mobileBlocked) {
        m_log.info("startDownload(" + sessionId + ") blocked — mobile data disallowed");
        co_return Failure::mobileDataDownloadBlocked();
    }
    // The id is copied, not moved, because the request below still needs it.
    auto evaluating = evaluateBudget(sessionId, requiredBytes);
    const auto refused = co_await std::move(evaluating);
    if (refused)
        co_return *refused;
    RequestSessionDownloadRequest request;
    request.media = std::move(media);
    request.origin = DownloadOrigin::Manual;
    request.sessionId = std::move(sessionId);
    auto starting = m_services.engine.request(std::move(request));
    co_return co_await std::move(starting);
}

// Uses the same engine call as a start, told apart by the cancel flag, and carries no media. No
// availability or budget test comes first, so cancelling also works on blocked mobile data or with
// a full budget.
QCoro::Task<Result<void>> SessionDownloadCoordinator::cancelDownload(std::string sessionId)
{
    RequestSessionDownloadRequest request;
    request.cancel = true;
    request.sessionId = std::move(sessionId);
    auto cancelling = m_services.engine.request(std::move(request));
    co_return co_await std::move(cancelling);
}

// Takes the media before the session id, the reverse of startDownload.
QCoro::Task<Result<void>> SessionDownloadCoordinator::deleteDownloads(std::vector<Media> media,
                                                                      std::string sessionId)
{
    SessionMediaRequest request{std::move(media), std::move(sessionId)};
    auto deleting = m_services.engine.deleteDownloads(std::move(request));
    co_return co_await std::move(deleting);
}

SessionDownloadEngineCalls
sessionDownloadEngineCalls(std::shared_ptr<CheckDownloadStatusUseCase> status,
                           std::shared_ptr<WatchDownloadProgressUseCase> progress,
                           std::shared_ptr<RequestSessionDownloadUseCase> request,
                           std::shared_ptr<DeleteSessionDownloadsUseCase> deletion)
{
    // Each call returns the use case's own task; the use cases live as long as these functions.
    // A build without the download engine answers every call with one failure.
    SessionDownloadEngineCalls calls;
    calls.isDownloadEnabled = [status](std::string id) {
        // Both arms of the conditional need the same task type, hence bool here and void for the
        // request and delete calls.
        return status ? status->call(std::move(id)) : noEngineAnswer<bool>();
    };
    // Watching returns a stream instead of a task, so the missing engine is reported through a
    // subject that holds the failure as its value.
    calls.watchProgress = [progress](std::string id) {
        if (progress)
            return progress->call(std::move(id));
        return BehaviorSubject<Result<SessionDownloadProgress>>(
                   Result<SessionDownloadProgress>(noEngine()))
            .stream();
    };
    calls.request = [request](RequestSessionDownloadRequest r) {
        return request ? request->call(std::move(r)) : noEngineAnswer<void>();
    };
    calls.deleteDownloads = [deletion](SessionMediaRequest r) {
        return deletion ? deletion->call(std::move(r)) : noEngineAnswer<void>();
    };
    return calls;
}

} // namespace zavro

#include "data/repositories/box/box_repo_impl.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/stream/stream_combinators.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/box_wire_models.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recording_repo.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/services/remote/box/zavro_box_connection.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/sync/recorder_pull_hint_notifier.h"

#include <QUrl>

#include <algorithm>
#include <set>
#include <utility>

namespace zavro {

using namespace std::chrono_literals;

namespace {

using Done = SharedOutcome<bool>;

const char *linkStateName(int state)
{
    static const char *const names[] = {"unknown", "connected", "suspect", "degraded", "probing"};
    return names[state];
}

bool entitiesEqual(const std::vector<RecorderEntityInfo> &a,
                   const std::vector<RecorderEntityInfo> &b)
{
    return a == b;
}

std::string originOf(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    return parsed.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString()
        .toStdString();
}

Result<std::vector<BoxCamera>> noCameras()
{
    return std::vector<BoxCamera>{};
}

Result<std::vector<BoxRecording>> noRecordings()
{
    return std::vector<BoxRecording>{};
}

/// A start whose answer was lost may still have started: only these failures are checked.
bool mayHaveStarted(const Failure &failure)
{
    switch (failure.kind()) {
    case FailureKind::Server: {
        const auto *details = std::get_if<ServerDetails>(&failure.details());
        return details && details->statusCode >= 500;
    }
    case FailureKind::Conflict: {
        const auto *details = std::get_if<ConflictDetails>(&failure.details());
        return !details || !details->code;
    }
    case FailureKind::Network:
    case FailureKind::Unknown: return true;
    default: return false;
    }
}

QCoro::Task<> disposeInto(std::shared_ptr<ZavroBoxConnection> connection,
                          std::shared_ptr<Done> done)
{
    try {
        auto closing = connection->dispose();
        co_await std::move(closing);
        done->complete(true);
    } catch (...) {
        done->fail(std::current_exception());
    }
}

QCoro::Task<std::optional<std::string>> noToken()
{
    co_return std::nullopt;
}

} // namespace

const char *connectReasonName(BoxRepoImpl::ConnectReason reason)
{
    switch (reason) {
    case BoxRepoImpl::ConnectReason::Discovery: return "discovery";
    case BoxRepoImpl::ConnectReason::Recovery: return "recovery";
    case BoxRepoImpl::ConnectReason::AdminToken: return "adminToken";
    case BoxRepoImpl::ConnectReason::AuthChanged: return "authChanged";
    case BoxRepoImpl::ConnectReason::AppResumed: return "appResumed";
    }
    return "discovery";
}

struct BoxRepoImpl::PendingConnect
{
    RecorderHealth health;
    ConnectReason reason = ConnectReason::Discovery;
    std::vector<std::shared_ptr<Done>> waiters;

    void complete()
    {
        for (const auto &waiter : waiters)
            waiter->complete(true);
    }
};

std::shared_ptr<BoxRepoImpl> BoxRepoImpl::create(BoxRepoDeps deps)
{
    auto repo = std::shared_ptr<BoxRepoImpl>(new BoxRepoImpl(std::move(deps)));
    repo->start();
    return repo;
}

BoxRepoImpl::BoxRepoImpl(BoxRepoDeps deps)
    : m_deps(std::move(deps)), m_timers(m_deps.timers ? m_deps.timers : qtTimerSource()),
      m_active(std::shared_ptr<ZavroBoxConnection>{}),
      m_connectionStatus(Result<ConnectionStatus>(ConnectionStatus::Disconnected)),
      m_cameras(noCameras()), m_recordings(noRecordings()), m_status(BoxDiscoveryUnknown{}),
      m_recorderEntities(std::vector<Entity>{})
{}

BoxRepoImpl::~BoxRepoImpl()
{
    m_closed = true;
    m_tasks.close();
}

void BoxRepoImpl::start()
{
    std::weak_ptr<BoxRepoImpl> weak = weak_from_this();
    m_tasks.start(hydrateRecordings());
    startDiscoveryWatcher();
    if (m_deps.auth) {
        auto pairs = distinct(combineLatest(
            m_deps.auth->watchToken(), m_deps.auth->watchUserId(),
            [](const std::optional<std::string> &token, const std::optional<std::string> &user) {
                return std::pair(token, user);
            }));
        m_authSubscription = pairs.listen(
            [weak](const std::pair<std::optional<std::string>, std::optional<std::string>> &p) {
                if (auto self = weak.lock())
                    self->onAuthChange(p.first, p.second);
            });
    }
    if (m_deps.connectivity) {
        auto kinds = distinct(map(*m_deps.connectivity, [](const Result<ConnectivityStatus> &r) {
            return r.ok() ? r.value() : ConnectivityStatus::Offline;
        }));
        m_connectivitySubscription = kinds.listen([weak](const ConnectivityStatus &status) {
            if (auto self = weak.lock())
                self->onConnectivity(status);
        });
    }
    if (m_deps.fingerprints) {
        m_fingerprintSubscription = m_deps.fingerprints->changes().listen(
            [weak](const std::monostate &) {
                auto self = weak.lock();
                if (!self)
                    return;
                self->m_logger.info("Network fingerprint changed → re-running recovery");
                self->triggerRecovery("network_fingerprint");
            },
            [weak](std::exception_ptr error) {
                if (auto self = weak.lock())
                    self->m_logger.warning("network fingerprint watcher failed",
                                           ErrorInfo::of(error));
            });
    }
}

QCoro::Task<> BoxRepoImpl::close()
{
    if (m_closed)
        co_return;
    auto self = shared_from_this();
    m_closed = true;
    m_discoverySubscription.cancel();
    m_rejectionSubscription.cancel();
    m_authSubscription.cancel();
    m_connectivitySubscription.cancel();
    m_fingerprintSubscription.cancel();
    m_filteredSubscription.cancel();
    m_watcherRestartTimer.reset();
    invalidateConnectQueue();
    if (auto connection = detach()) {
        auto closing = connection->dispose();
        co_await std::move(closing);
    }
    m_liveStatusSubscription.cancel();
    m_tasks.close();
}

void BoxRepoImpl::publish(BoxDiscoveryStatus status)
{
    if (!m_status.isClosed())
        m_status.add(std::move(status));
}

void BoxRepoImpl::setLinkState(LinkState state, const std::string &reason)
{
    if (state == m_linkState)
        return;
    m_logger.info(std::string("box_link_state ") + linkStateName(int(m_linkState)) + "->" +
                  linkStateName(int(state)) + " reason=" + reason +
                  " failure_streak=" + std::to_string(m_failureStreak));
    m_linkState = state;
}

void BoxRepoImpl::startDiscoveryWatcher()
{
    if (m_closed)
        return;
    m_watcherRestartTimer.reset();
    std::weak_ptr<BoxRepoImpl> weak = weak_from_this();
    m_rejectionSubscription.cancel();
    m_rejectionSubscription = m_deps.discovery->rejections().listen(
        [weak](const std::string &recorderId) {
            if (auto self = weak.lock())
                self->onRecorderRejected(recorderId);
        },
        [weak](std::exception_ptr error) {
            if (auto self = weak.lock())
                self->m_logger.warning("recorder rejection stream failed", ErrorInfo::of(error));
        });
    m_discoverySubscription.cancel();
    m_watchingDiscovery = true;
    m_discoverySubscription = m_deps.discovery->watch().listen(
        [weak](const DiscoveryRoundResult &result) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_watcherRestartDelay = 1s;
            self->onDiscoveryRound(result);
        },
        [weak](std::exception_ptr error) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_logger.warning("discovery watcher stream failed — scheduling restart",
                                   ErrorInfo::of(error));
            self->m_watchingDiscovery = false;
            self->m_discoverySubscription.cancel();
            self->scheduleDiscoveryWatcherRestart();
        });
}

void BoxRepoImpl::scheduleDiscoveryWatcherRestart()
{
    const auto delay = m_watcherRestartDelay;
    m_watcherRestartDelay = std::min(delay * 2, maxWatcherRestartDelay);
    std::weak_ptr<BoxRepoImpl> weak = weak_from_this();
    m_watcherRestartTimer = m_timers->createTimer([weak] {
        auto self = weak.lock();
        if (!self || self->m_watchingDiscovery)
            return;
        if (!self->liveConnection()) {
            self->m_failureStreak = 0;
            self->setLinkState(LinkState::Degraded, "discovery_watcher_restart");
            self->publish(BoxDiscoveryNotFound{});
        }
        self->startDiscoveryWatcher();
    });
    m_watcherRestartTimer->start(delay);
}

void BoxRepoImpl::onDiscoveryRound(const DiscoveryRoundResult &result)
{
    const bool connected = liveConnection() != nullptr;
    if (!result.health) {
        if (!connected) {
            m_failureStreak = 0;
            m_recoverOnNextSuccess = false;
            setLinkState(LinkState::Degraded, "probe_failed");
            publish(BoxDiscoveryNotFound{});
            return;
        }
        switch (result.directProbe) {
        case DirectProbeOutcome::NotAttempted:
            // Inconclusive: the box's own address was not asked, so nothing is counted.
            setLinkState(LinkState::Suspect, "fallback_not_found");
            return;
        case DirectProbeOutcome::Succeeded: m_failureStreak = 0; return;
        case DirectProbeOutcome::Failed:
            ++m_failureStreak;
            setLinkState(LinkState::Suspect, "probe_failed_" + std::to_string(m_failureStreak));
            if (m_failureStreak >= failureThreshold) {
                m_recoverOnNextSuccess = false;
                setLinkState(LinkState::Degraded, "probe_threshold");
                tearDownStaleConnection();
                publish(BoxDiscoveryNotFound{});
            } else {
                m_logger.info("Health probe failed (" + std::to_string(m_failureStreak) + "/" +
                              std::to_string(failureThreshold) + ") — keeping connection");
            }
            return;
        }
        return;
    }
    const auto &health = *result.health;
    m_failureStreak = 0;
    setLinkState(LinkState::Connected, "probe_succeeded");
    if (m_recoverOnNextSuccess) {
        m_recoverOnNextSuccess = false;
        startConnect(health, ConnectReason::Recovery);
        return;
    }
    if (health.needsSetup) {
        publish(BoxDiscoveryNeedsSetup{health.recorderBaseUrl, health.recorderId});
        return;
    }
    if (m_deps.discovery->isRejected(health)) {
        reportIncompatible(health.recorderBaseUrl, health.recorderId,
                           BoxIncompatibility::RefusesSync);
        return;
    }
    const auto &status = m_status.value();
    if (const auto *auth = std::get_if<BoxDiscoveryNeedsAuth>(&status);
        auth && auth->recorderId == health.recorderId)
        return;
    if (const auto *incompatible = std::get_if<BoxDiscoveryIncompatible>(&status);
        incompatible && incompatible->recorderId == health.recorderId &&
        incompatible->reason == BoxIncompatibility::ForeignBox && !connected)
        return;
    if (const auto *current = std::get_if<BoxDiscoveryConnected>(&status);
        current && current->recorderId == health.recorderId && connected) {
        if (entitiesEqual(current->entities, health.entities) && current->name == health.name &&
            current->isPaired == health.isPaired)
            return;
        publish(BoxDiscoveryConnected{health.recorderBaseUrl, health.recorderId, health.mode,
                                      current->isAdmin, health.name, health.entities,
                                      health.isPaired});
        updateRecorderEntities(health.entities);
        return;
    }
    startConnect(health, ConnectReason::Discovery);
}

void BoxRepoImpl::tearDownStaleConnection()
{
    m_failureStreak = 0;
    if (!liveConnection())
        return;
    m_logger.info("Health probe failed — tearing down stale box connection");
    dropConnection("stale connection");
}

void BoxRepoImpl::triggerRecovery(const std::string &hint)
{
    m_recoverOnNextSuccess = liveConnection() != nullptr;
    setLinkState(LinkState::Probing, hint);
    m_logger.info("Box recovery hint (" + hint + ") → probing recorder directly");
    m_deps.discovery->kick();
}

void BoxRepoImpl::onConnectivity(ConnectivityStatus status)
{
    if (status == ConnectivityStatus::Offline) {
        m_osOffline = true;
        setLinkState(LinkState::Suspect, "os_offline_hint");
        triggerRecovery("os_offline_hint");
    } else if (m_osOffline) {
        m_osOffline = false;
        triggerRecovery("os_online_hint");
    }
}

void BoxRepoImpl::onRecorderRejected(const std::string &recorderId)
{
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&m_status.value());
    if (connected && connected->recorderId != recorderId)
        connected = nullptr;
    const bool active = liveConnection() && m_activeRecorderId == recorderId;
    if (!connected && !active)
        return;
    m_failureStreak = 0;
    m_recoverOnNextSuccess = false;
    std::string baseUrl;
    if (connected)
        baseUrl = connected->recorderBaseUrl;
    else if (const auto &cached = m_deps.discovery->cachedHealth();
             cached && cached->recorderId == recorderId)
        baseUrl = cached->recorderBaseUrl;
    reportIncompatible(baseUrl, recorderId, BoxIncompatibility::RefusesSync);
}

void BoxRepoImpl::reportIncompatible(const std::string &recorderBaseUrl,
                                     const std::string &recorderId, BoxIncompatibility reason)
{
    const bool active = liveConnection() && m_activeRecorderId == recorderId;
    if (const auto *current = std::get_if<BoxDiscoveryIncompatible>(&m_status.value());
        current && current->recorderId == recorderId && current->reason == reason && !active)
        return;
    if (reason == BoxIncompatibility::RefusesSync)
        m_logger.info("Box " + recorderId +
                      " refuses sync with this app — reporting it as incompatible, not connected");
    else
        m_logger.info("Box " + recorderId +
                      " serves none of the signed-in account's organisations — reporting it as "
                      "foreign, not connected");
    if (active)
        dropConnection("incompatible box");
    publish(BoxDiscoveryIncompatible{recorderBaseUrl, recorderId, reason});
}

void BoxRepoImpl::emitNeedsAuth(const RecorderHealth &health)
{
    m_logger.info("Pro recorder " + health.recorderId +
                  " requires auth — no admin token, no JWT trainer membership.");
    publish(BoxDiscoveryNeedsAuth{health.recorderBaseUrl, health.recorderId, health.mode});
}

void BoxRepoImpl::clearAccountBoundSnapshot()
{
    m_watchdog.reset();
    m_cameras.add(noCameras());
    m_recordings.add(noRecordings());
    m_recorderEntities.add({});
    if (m_deps.setRecorderAuthHeader)
        m_deps.setRecorderAuthHeader(std::nullopt, {});
}

void BoxRepoImpl::onAuthChange(const std::optional<std::string> &,
                               const std::optional<std::string> &userId)
{
    const auto previous = m_lastUserId;
    const bool seen = m_authSeen;
    m_authSeen = true;
    m_lastUserId = userId;
    const bool userChanged = seen && userId != previous;
    const bool otherUser = previous && userId != previous;
    if (userChanged)
        clearAccountBoundSnapshot();
    if (const auto *connected = std::get_if<BoxDiscoveryConnected>(&m_status.value());
        connected && connected->isAdmin) {
        // A refreshed token does not touch an admin connection; another user ends it. Signing
        // in or out reconnects below, so the box gets the account's teams and rights too.
        if (otherUser) {
            m_tasks.start(disconnectAdmin());
            return;
        }
        if (!userChanged)
            return;
    }
    // The token is fixed in a connection: a new one means a new connection.
    if (const auto &cached = m_deps.discovery->cachedHealth())
        startConnect(*cached, ConnectReason::AuthChanged);
}

QCoro::Task<Result<void>> BoxRepoImpl::connectWithToken(std::string adminToken, std::string nodeId,
                                                        std::string recorderBaseUrl)
{
    auto self = shared_from_this();
    auto stored = co_await m_deps.adminTokens->storeToken(nodeId, adminToken);
    if (!stored)
        co_return stored.failure();
    // Only a box that takes the token on its admin API is the box the administrator signed in
    // to: that proof pins it, at the address it answered at.
    if (m_deps.trust && m_deps.verifyAdminToken) {
        auto checking = m_deps.verifyAdminToken(recorderBaseUrl, adminToken);
        const auto check = co_await std::move(checking);
        const auto numeric = numericUrl(recorderBaseUrl);
        if (check == AdminTokenCheck::Accepted && numeric) {
            // The pin remembers the network it was made on, like the set-up's.
            TrustedRecorder record{RecorderVerification::AdminSignIn, *numeric,
                                   m_deps.fingerprints ? m_deps.fingerprints->current()
                                                       : std::string{}};
            auto pinned = co_await m_deps.trust->pin(nodeId, std::move(record));
            if (!pinned)
                m_logger.warning("The box could not be pinned after the admin sign-in",
                                 ErrorInfo(pinned.failure()));
        }
    }
    RecorderHealth health;
    if (const auto &cached = m_deps.discovery->cachedHealth();
        cached && cached->recorderId == nodeId) {
        health = *cached;
    } else {
        health.recorderBaseUrl = recorderBaseUrl;
        health.recorderId = nodeId;
        const auto *auth = std::get_if<BoxDiscoveryNeedsAuth>(&m_status.value());
        health.mode = auth ? auth->mode : RecorderMode::Community;
    }
    auto connecting = connectWithHealth(std::move(health), ConnectReason::AdminToken);
    co_await std::move(connecting);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxRepoImpl::disconnectAdmin()
{
    auto self = shared_from_this();
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&m_status.value());
    if (!connected || !connected->isAdmin)
        co_return Result<void>{};
    std::optional<std::string> recorderId;
    if (const auto &cached = m_deps.discovery->cachedHealth())
        recorderId = cached->recorderId;
    else if (m_activeRecorderId)
        recorderId = m_activeRecorderId;
    if (recorderId) {
        m_logger.info("Removing admin token for recorder " + *recorderId);
        auto removed = co_await m_deps.adminTokens->removeToken(*recorderId);
        if (!removed)
            co_return removed.failure();
    }
    invalidateConnectQueue();
    auto disposing = disposeCurrent("admin disconnect");
    co_await std::move(disposing);
    startDiscoveryWatcher();
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxRepoImpl::reestablishConnection()
{
    m_logger.info("Starting discovery watcher for recorder connection...");
    startDiscoveryWatcher();
    triggerRecovery("reestablish");
    co_return Result<void>{};
}

QCoro::Task<> BoxRepoImpl::reconnect()
{
    auto self = shared_from_this();
    const auto &cached = m_deps.discovery->cachedHealth();
    if (!cached) {
        startDiscoveryWatcher();
        m_deps.discovery->kick();
        co_return;
    }
    auto connecting = connectWithHealth(*cached, ConnectReason::AppResumed);
    co_await std::move(connecting);
}

void BoxRepoImpl::startConnect(RecorderHealth health, ConnectReason reason)
{
    m_tasks.start(connectWithHealth(std::move(health), reason));
}

QCoro::Task<> BoxRepoImpl::connectWithHealth(RecorderHealth health, ConnectReason reason)
{
    auto self = shared_from_this();
    auto waiter = std::make_shared<Done>();
    if (m_closed)
        co_return;
    if (!m_pendingConnect) {
        m_pendingConnect = std::make_shared<PendingConnect>();
        m_pendingConnect->health = std::move(health);
        m_pendingConnect->reason = reason;
        m_pendingConnect->waiters.push_back(waiter);
    } else {
        m_pendingConnect->health = std::move(health);
        m_pendingConnect->reason = reason;
        m_pendingConnect->waiters.push_back(waiter);
        m_logger.debug(std::string("Coalesced box connect request (") + connectReasonName(reason) +
                       "); " + std::to_string(m_pendingConnect->waiters.size()) +
                       " callers await the latest pass");
    }
    if (!m_draining) {
        m_draining = true;
        m_tasks.start(drainConnectQueue());
    }
    auto waiting = Done::wait(waiter);
    co_await std::move(waiting);
}

QCoro::Task<> BoxRepoImpl::drainConnectQueue()
{
    auto self = shared_from_this();
    while (m_pendingConnect && !m_closed) {
        auto request = std::exchange(m_pendingConnect, nullptr);
        m_inFlightConnect = request;
        const auto generation = m_connectGeneration;
        const int attempt = ++m_connectAttempts;
        const auto started = std::chrono::steady_clock::now();
        m_logger.info("Box connect attempt " + std::to_string(attempt) +
                      " started (reason=" + connectReasonName(request->reason) + ")");
        try {
            auto pass = doConnect(request->health, generation);
            co_await std::move(pass);
        } catch (...) {
            m_logger.warning("Box connect attempt " + std::to_string(attempt) + " failed",
                             ErrorInfo::of(std::current_exception()));
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        m_logger.info("Box connect attempt " + std::to_string(attempt) + " finished in " +
                      std::to_string(elapsed.count()) + " ms");
        request->complete();
        if (m_inFlightConnect == request)
            m_inFlightConnect.reset();
    }
    m_draining = false;
}

void BoxRepoImpl::invalidateConnectQueue()
{
    ++m_connectGeneration;
    if (auto pending = std::exchange(m_pendingConnect, nullptr))
        pending->complete();
    if (m_inFlightConnect)
        m_inFlightConnect->complete();
}

QCoro::Task<> BoxRepoImpl::doConnect(RecorderHealth health, std::uint64_t generation)
{
    auto self = shared_from_this();
    const auto current = [this, generation] { return generation == m_connectGeneration; };
    if (m_deps.discovery->isRejected(health)) {
        reportIncompatible(health.recorderBaseUrl, health.recorderId,
                           BoxIncompatibility::RefusesSync);
        co_return;
    }
    auto resolving = validatedAdminToken(health);
    auto adminToken = co_await std::move(resolving);
    if (!adminToken)
        throw std::runtime_error("the admin token store could not be read: " +
                                 adminToken.failure().toString());
    if (!current())
        co_return;
    const auto &admin = adminToken.value();
    if (!admin && m_deps.discovery->isForeignToSession(health)) {
        reportIncompatible(health.recorderBaseUrl, health.recorderId,
                           BoxIncompatibility::ForeignBox);
        co_return;
    }
    std::optional<std::string> userToken;
    if (!admin && health.mode == RecorderMode::Pro) {
        std::optional<ServerAuthSession> session;
        if (m_deps.server) {
            auto reading = m_deps.server->getAuthSession();
            auto stored = co_await std::move(reading);
            if (stored)
                session = stored.value();
        }
        if (!current())
            co_return;
        // A health answer proves nothing: the account's token goes only to a box this device
        // pinned, at the address it was pinned at, that accepts the account.
        const UntrustedRecorders untrusted;
        const RecorderTrust &trust =
            m_deps.trust ? static_cast<const RecorderTrust &>(*m_deps.trust) : untrusted;
        userToken = boxUserToken(health, session ? &*session : nullptr, trust,
                                 m_deps.loopbackIsLocalNetwork);
        if (!userToken) {
            emitNeedsAuth(health);
            co_return;
        }
    }
    auto disposing = disposeCurrent("connection replacement");
    co_await std::move(disposing);
    if (!current())
        co_return;
    if (m_deps.discovery->isRejected(health)) {
        reportIncompatible(health.recorderBaseUrl, health.recorderId,
                           BoxIncompatibility::RefusesSync);
        co_return;
    }
    auto built = buildConnection(health, admin, userToken);
    if (!built) {
        m_logger.warning("The box connection could not be built", ErrorInfo(built.failure()));
        co_return;
    }
    auto connection = std::move(built).value();
    activate(connection, health, admin.has_value());
    startSnapshotRefresh(connection);
    startPusherConnect(connection);
    startWatchdog();
}

QCoro::Task<Result<std::optional<std::string>>>
BoxRepoImpl::validatedAdminToken(RecorderHealth health)
{
    auto self = shared_from_this();
    if (health.recorderId.empty())
        co_return std::optional<std::string>{};
    auto reading = m_deps.adminTokens->getToken(health.recorderId);
    auto token = co_await std::move(reading);
    if (!token)
        co_return token.failure();
    if (!token.value())
        co_return std::optional<std::string>{};
    auto check = AdminTokenCheck::Unreachable;
    if (m_deps.verifyAdminToken) {
        auto checking = m_deps.verifyAdminToken(health.recorderBaseUrl, *token.value());
        check = co_await std::move(checking);
    }
    if (check != AdminTokenCheck::Rejected) {
        // A box that cannot be asked in time keeps its admin connection.
        std::optional<std::string> kept = *token.value();
        co_return kept;
    }
    m_logger.warning("Stored admin token for " + health.recorderId +
                     " was rejected by the recorder — dropping it and connecting as non-admin.");
    auto removing = m_deps.adminTokens->removeToken(health.recorderId);
    auto removed = co_await std::move(removing);
    if (!removed)
        co_return removed.failure();
    co_return std::optional<std::string>{};
}

Result<std::shared_ptr<ZavroBoxConnection>>
BoxRepoImpl::buildConnection(const RecorderHealth &health,
                             const std::optional<std::string> &adminToken,
                             const std::optional<std::string> &userToken)
{
    std::weak_ptr<BoxRepoImpl> weak = weak_from_this();
    ZavroBoxConnectionOptions options;
    options.recorderUrl = health.recorderBaseUrl;
    options.adminToken = adminToken;
    options.jwt = userToken;
    options.requestDeadline = 12s;
    options.webSocketPort = m_deps.webSocketPort;
    options.timers = m_deps.timers;
    options.loopbackIsLocalNetwork = m_deps.loopbackIsLocalNetwork;
    if (m_deps.networkPath)
        options.networkPath = m_deps.networkPath;
    options.onRecordingStatus = [weak] {
        auto self = weak.lock();
        if (self && self->liveConnection())
            self->startSnapshotRefresh(self->liveConnection());
    };
    options.onRecorderStatus = [weak] {
        auto self = weak.lock();
        if (self && self->liveConnection())
            self->m_tasks.start(self->fetchCameras(self->liveConnection()));
    };
    options.onPullHint = [pulses = m_deps.pullHints] {
        if (pulses)
            pulses->pulse();
    };
    if (adminToken) {
        // An admin connection never falls back to the account's token: a 401 means the box no
        // longer takes the admin token, so it is dropped and the box connected as non-admin.
        const auto recorderId = health.recorderId;
        options.onUnauthorized = [weak, recorderId] {
            if (auto self = weak.lock())
                self->m_tasks.start(self->onAdminTokenRefused(recorderId));
        };
    } else if (userToken) {
        options.onTokenRefresh = [weak] {
            auto self = weak.lock();
            return self ? self->refreshRecorderBearer() : noToken();
        };
        options.onUnauthorized = [expired = m_deps.sessionExpired] {
            if (expired)
                expired->signal();
        };
    }
    return ZavroBoxConnection::create(std::move(options));
}

QCoro::Task<> BoxRepoImpl::onAdminTokenRefused(std::string recorderId)
{
    auto self = shared_from_this();
    if (m_activeRecorderId != recorderId || !m_activeIsAdmin)
        co_return;
    m_logger.warning("The box refused its admin token — dropping it and connecting as non-admin");
    auto removing = m_deps.adminTokens->removeToken(recorderId);
    auto removed = co_await std::move(removing);
    if (!removed) {
        m_logger.warning("The refused admin token could not be removed",
                         ErrorInfo(removed.failure()));
        co_return;
    }
    RecorderHealth health;
    if (const auto &cached = m_deps.discovery->cachedHealth();
        cached && cached->recorderId == recorderId) {
        health = *cached;
    } else if (const auto *connected = std::get_if<BoxDiscoveryConnected>(&m_status.value())) {
        health.recorderBaseUrl = connected->recorderBaseUrl;
        health.recorderId = connected->recorderId;
        health.mode = connected->mode;
    } else {
        co_return;
    }
    auto connecting = connectWithHealth(std::move(health), ConnectReason::Recovery);
    co_await std::move(connecting);
}

void BoxRepoImpl::activate(std::shared_ptr<ZavroBoxConnection> connection,
                           const RecorderHealth &health, bool isAdmin)
{
    m_activeRecorderId = health.recorderId;
    m_activeIsAdmin = isAdmin;
    m_active.add(connection);
    followConnectionStatus(connection);
    if (!connection->bearerToken().empty() && m_deps.setRecorderAuthHeader)
        m_deps.setRecorderAuthHeader("Bearer " + connection->bearerToken(),
                                     originOf(connection->recorderUrl()));
    publish(BoxDiscoveryConnected{health.recorderBaseUrl, health.recorderId, health.mode, isAdmin,
                                  health.name, health.entities, health.isPaired});
    updateRecorderEntities(health.entities);
}

std::shared_ptr<ZavroBoxConnection> BoxRepoImpl::detach()
{
    auto connection = liveConnection();
    if (!connection)
        return nullptr;
    m_watchdog.reset();
    m_active.add(nullptr);
    m_activeRecorderId.reset();
    m_activeIsAdmin = false;
    followConnectionStatus(nullptr);
    if (m_deps.setRecorderAuthHeader)
        m_deps.setRecorderAuthHeader(std::nullopt, {});
    return connection;
}

QCoro::Task<> BoxRepoImpl::disposeCurrent(std::string reason)
{
    auto self = shared_from_this();
    if (auto connection = detach()) {
        auto disposing = disposeBestEffort(std::move(connection), std::move(reason));
        co_await std::move(disposing);
    }
}

void BoxRepoImpl::dropConnection(std::string reason)
{
    auto connection = detach();
    if (!connection)
        return;
    m_cameras.add(noCameras());
    m_recordings.add(noRecordings());
    m_tasks.start(disposeBestEffort(std::move(connection), std::move(reason)));
}

QCoro::Task<> BoxRepoImpl::disposeBestEffort(std::shared_ptr<ZavroBoxConnection> connection,
                                             std::string reason)
{
    auto self = shared_from_this();
    auto done = std::make_shared<Done>();
    std::weak_ptr<Done> weakDone = done;
    auto timer = m_timers->createTimer([weakDone] {
        if (auto waiting = weakDone.lock())
            waiting->complete(false);
    });
    timer->start(disposeTimeout);
    m_tasks.start(disposeInto(std::move(connection), done));
    try {
        auto waiting = Done::wait(done);
        const bool finished = co_await std::move(waiting);
        if (!finished)
            m_logger.warning(reason + " disposal timed out after " +
                             std::to_string(disposeTimeout.count()) + " ms; continuing recovery");
    } catch (...) {
        m_logger.warning(reason + " disposal failed; continuing recovery",
                         ErrorInfo::of(std::current_exception()));
    }
}

bool BoxRepoImpl::isLive(const std::shared_ptr<ZavroBoxConnection> &connection) const
{
    return connection && connection == liveConnection();
}

void BoxRepoImpl::followConnectionStatus(const std::shared_ptr<ZavroBoxConnection> &connection)
{
    m_liveStatusSubscription.cancel();
    if (!connection) {
        onConnectionStatus(Result<ConnectionStatus>(ConnectionStatus::Disconnected));
        return;
    }
    std::weak_ptr<BoxRepoImpl> weak = weak_from_this();
    m_liveStatusSubscription =
        connection->connectionStatus().listen([weak](const Result<ConnectionStatus> &status) {
            if (auto self = weak.lock())
                self->onConnectionStatus(status);
        });
}

void BoxRepoImpl::onConnectionStatus(const Result<ConnectionStatus> &status)
{
    m_connectionStatus.add(status);
    if (!status)
        return;
    const auto live = liveConnection();
    if (status.value() == ConnectionStatus::Connected && live)
        startSnapshotRefresh(live);
    else if (status.value() == ConnectionStatus::Disconnected && !live)
        m_cameras.add(noCameras());
}

void BoxRepoImpl::startSnapshotRefresh(std::shared_ptr<ZavroBoxConnection> connection)
{
    m_tasks.start(synchronizeBoxStatus(std::move(connection)));
}

QCoro::Task<> BoxRepoImpl::synchronizeBoxStatus(std::shared_ptr<ZavroBoxConnection> connection)
{
    auto self = shared_from_this();
    if (!isLive(connection))
        co_return;
    // The snapshots hold what failed for their watchers; the log says it once per refresh. A
    // connection that went meanwhile has nothing to report. The next box event or watchdog tick
    // tries again.
    std::optional<Failure> failed;
    try {
        auto cameras = fetchCameras(connection);
        if (auto fetched = co_await std::move(cameras); !fetched)
            failed = fetched.failure();
        auto recordings = fetchRecordings(connection);
        if (auto fetched = co_await std::move(recordings); !fetched && !failed)
            failed = fetched.failure();
    } catch (...) {
        if (isLive(connection))
            m_logger.warning("Box HTTP snapshot refresh failed",
                             ErrorInfo::of(std::current_exception()));
        co_return;
    }
    if (failed && isLive(connection))
        m_logger.warning("Box HTTP snapshot refresh failed", ErrorInfo(*failed));
}

void BoxRepoImpl::startPusherConnect(std::shared_ptr<ZavroBoxConnection> connection)
{
    m_tasks.start(connectPusher(std::move(connection)));
}

QCoro::Task<> BoxRepoImpl::connectPusher(std::shared_ptr<ZavroBoxConnection> connection)
{
    auto self = shared_from_this();
    if (!isLive(connection))
        co_return;
    try {
        auto connecting = connection->connect();
        co_await std::move(connecting);
    } catch (...) {
        // There is no retry here: the watchdog tries again.
        if (isLive(connection))
            m_logger.warning("Box WebSocket connect failed",
                             ErrorInfo::of(std::current_exception()));
        co_return;
    }
    if (isLive(connection))
        connection->subscribeToRecorderChannel();
}

void BoxRepoImpl::startWatchdog()
{
    std::weak_ptr<BoxRepoImpl> weak = weak_from_this();
    m_watchdog = m_timers->createTimer([weak] {
        if (auto self = weak.lock())
            self->onWatchdogTick();
    });
    m_watchdog->start(watchdogInterval);
}

void BoxRepoImpl::onWatchdogTick()
{
    const auto live = liveConnection();
    if (live && !live->isConnected()) {
        m_logger.verbose("HTTP watchdog tick — WS not connected, refreshing snapshot");
        startSnapshotRefresh(live);
        startPusherConnect(live);
    }
    if (m_watchdog)
        m_watchdog->start(watchdogInterval);
}

QCoro::Task<Result<void>> BoxRepoImpl::fetchCameras(std::shared_ptr<ZavroBoxConnection> connection)
{
    auto self = shared_from_this();
    if (!isLive(connection))
        co_return Result<void>{};
    auto asking = connection->api().getCameras();
    auto cameras = co_await std::move(asking);
    if (!isLive(connection))
        co_return Result<void>{};
    if (!cameras) {
        m_cameras.add(cameras.failure());
        co_return cameras.failure();
    }
    std::vector<BoxCamera> mapped;
    for (const auto &camera : cameras.value())
        mapped.push_back(toBoxCamera(camera));
    m_cameras.add(std::move(mapped));
    co_return Result<void>{};
}

QCoro::Task<Result<void>>
BoxRepoImpl::fetchRecordings(std::shared_ptr<ZavroBoxConnection> connection)
{
    auto self = shared_from_this();
    if (!isLive(connection))
        co_return Result<void>{};
    auto asking = connection->api().getRecordings();
    auto recordings = co_await std::move(asking);
    if (!isLive(connection))
        co_return Result<void>{};
    if (!recordings) {
        m_recordings.add(recordings.failure());
        co_return recordings.failure();
    }
    std::vector<BoxRecording> mapped;
    for (const auto &recording : recordings.value())
        mapped.push_back(toBoxRecording(recording, m_activeRecorderId));
    m_recordings.add(mapped);
    persistRecordings(mapped);
    co_return Result<void>{};
}

void BoxRepoImpl::persistRecordings(const std::vector<BoxRecording> &recordings)
{
    std::vector<BoxRecording> kept;
    std::copy_if(recordings.begin(), recordings.end(), std::back_inserter(kept),
                 [](const BoxRecording &r) { return r.sessionId && r.entityId; });
    if (!kept.empty() && m_deps.recordings)
        m_tasks.start(m_deps.recordings->saveRecordings(std::move(kept)));
}

QCoro::Task<> BoxRepoImpl::hydrateRecordings()
{
    auto self = shared_from_this();
    if (!m_deps.recordings)
        co_return;
    auto reading = m_deps.recordings->getAllRecordings();
    auto cached = co_await std::move(reading);
    if (!cached || cached.value().empty())
        co_return;
    // What the box sent meanwhile, or a failure, is never overwritten by the cache.
    const auto &current = m_recordings.value();
    if (current.ok() && current.value().empty())
        m_recordings.add(cached.value());
}

QCoro::Task<std::optional<std::string>> BoxRepoImpl::refreshRecorderBearer()
{
    auto self = shared_from_this();
    auto refresh = m_bearerRefresh;
    if (!refresh) {
        refresh = std::make_shared<SharedOutcome<std::optional<std::string>>>();
        m_bearerRefresh = refresh;
        m_tasks.start(runBearerRefresh(refresh));
    }
    auto waiting = SharedOutcome<std::optional<std::string>>::wait(refresh);
    auto token = co_await std::move(waiting);
    co_return token;
}

QCoro::Task<>
BoxRepoImpl::runBearerRefresh(std::shared_ptr<SharedOutcome<std::optional<std::string>>> out)
{
    auto self = shared_from_this();
    std::optional<std::string> token;
    if (m_deps.server) {
        auto reading = m_deps.server->getAuthSession();
        auto stored = co_await std::move(reading);
        if (stored && stored.value()) {
            auto refreshing = m_deps.server->reestablishSession();
            auto renewed = co_await std::move(refreshing);
            if (renewed && renewed.value()) {
                m_logger.info("recovered recorder auth via reestablishSession");
                token = renewed.value()->token;
            } else {
                m_logger.warning("recorder 401 + reestablish failed");
            }
        }
    }
    if (m_bearerRefresh == out)
        m_bearerRefresh.reset();
    out->complete(token);
}

QCoro::Task<Result<void>> BoxRepoImpl::startRecording(std::int64_t cameraId, std::string entityId,
                                                      std::string sessionId)
{
    auto self = shared_from_this();
    auto connection = liveConnection();
    if (!connection)
        co_return Failure::network();
    RecordingData data{sessionId, entityId};
    auto starting = connection->api().startRecording(cameraId, std::move(data));
    auto started = co_await std::move(starting);
    if (!started) {
        auto confirming = confirmFailedStart(started.failure(), cameraId, sessionId);
        co_return co_await std::move(confirming);
    }
    auto recordings = fetchRecordings(connection);
    co_await std::move(recordings);
    auto cameras = fetchCameras(connection);
    co_await std::move(cameras);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxRepoImpl::confirmFailedStart(Failure failure, std::int64_t cameraId,
                                                          std::string sessionId)
{
    auto self = shared_from_this();
    if (!mayHaveStarted(failure))
        co_return failure;
    // The connection may have been rebuilt while the start was under way: the box is asked over
    // the one live now, so a start that happened never reads as failed.
    auto connection = liveConnection();
    if (!connection)
        co_return failure;
    auto recordings = fetchRecordings(connection);
    co_await std::move(recordings);
    auto cameras = fetchCameras(connection);
    co_await std::move(cameras);
    const auto &snapshot = m_cameras.value();
    if (snapshot.ok()) {
        for (const auto &camera : snapshot.value()) {
            if (camera.id == cameraId && recordsSession(camera, sessionId)) {
                m_logger.warning("Recording start for camera " + std::to_string(cameraId) +
                                 " failed with " + failure.kindName() +
                                 ", but the box records "
                                 "session " +
                                 sessionId + " — treating it as started");
                co_return Result<void>{};
            }
        }
    }
    co_return failure;
}

bool BoxRepoImpl::recordsSession(const BoxCamera &camera, const std::string &sessionId) const
{
    if (camera.activeRecording)
        return camera.activeRecording->sessionId == sessionId;
    if (!camera.recordingIntent)
        return false;
    const auto &snapshot = m_recordings.value();
    if (!snapshot.ok())
        return false;
    const BoxRecording *latest = nullptr;
    for (const auto &recording : snapshot.value())
        if (recording.cameraId == camera.id && (!latest || recording.startTime > latest->startTime))
            latest = &recording;
    return latest && latest->sessionId == sessionId;
}

QCoro::Task<Result<void>> BoxRepoImpl::stopRecording(std::string recordingId)
{
    auto self = shared_from_this();
    auto connection = liveConnection();
    if (!connection)
        co_return Failure::network();
    auto stopping = connection->api().stopRecording(std::move(recordingId));
    auto stopped = co_await std::move(stopping);
    if (!stopped)
        co_return stopped.failure();
    auto recordings = fetchRecordings(connection);
    co_await std::move(recordings);
    auto cameras = fetchCameras(connection);
    co_await std::move(cameras);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxRepoImpl::forgetRecording(std::string uuid)
{
    auto self = shared_from_this();
    if (m_deps.recordings) {
        auto deleting = m_deps.recordings->deleteRecording(uuid);
        auto deleted = co_await std::move(deleting);
        if (!deleted)
            co_return deleted.failure();
    }
    const auto &snapshot = m_recordings.value();
    if (snapshot.ok()) {
        std::vector<BoxRecording> kept;
        for (const auto &recording : snapshot.value())
            if (recording.uuid != uuid)
                kept.push_back(recording);
        m_recordings.add(std::move(kept));
    }
    if (auto connection = liveConnection()) {
        auto refetch = fetchRecordings(connection);
        co_await std::move(refetch);
    }
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxRepoImpl::startRecorderUpdate()
{
    auto self = shared_from_this();
    auto connection = liveConnection();
    if (!connection)
        co_return Failure::network();
    auto updating = connection->api().startUpdate();
    co_return co_await std::move(updating);
}

QCoro::Task<Result<BoxInfo>> BoxRepoImpl::getBoxInfo()
{
    auto self = shared_from_this();
    auto connection = liveConnection();
    if (!connection)
        co_return Failure::network();
    auto asking = connection->api().getRecorderInfo();
    auto info = co_await std::move(asking);
    if (!info)
        co_return info.failure();
    co_return toBoxInfo(info.value());
}

Entity BoxRepoImpl::teamStub(const RecorderEntityInfo &team)
{
    return Entity::boxTeam(team.id, team.name);
}

void BoxRepoImpl::updateRecorderEntities(const std::vector<RecorderEntityInfo> &entities)
{
    std::vector<Entity> stubs;
    for (const auto &team : entities)
        stubs.push_back(teamStub(team));
    m_recorderEntities.add(std::move(stubs));
}

Stream<Result<std::vector<Entity>>> BoxRepoImpl::watchRecorderEntities()
{
    if (!m_filteredEntities) {
        m_filteredEntities = std::make_unique<BehaviorSubject<Result<std::vector<Entity>>>>(
            Result<std::vector<Entity>>(std::vector<Entity>{}));
        if (m_deps.visibility) {
            auto visible = combineLatest(
                m_recorderEntities.stream(), m_deps.visibility->watchVisibleEntityIds(),
                [](const std::vector<Entity> &stubs, const std::set<std::string> &ids) {
                    std::vector<Entity> shown;
                    for (const auto &stub : stubs)
                        if (ids.count(stub.id))
                            shown.push_back(stub);
                    return Result<std::vector<Entity>>(std::move(shown));
                });
            auto *out = m_filteredEntities.get();
            m_filteredSubscription = visible.listen(
                [out](const Result<std::vector<Entity>> &value) { out->add(value); });
        }
    }
    return m_filteredEntities->stream();
}

} // namespace zavro

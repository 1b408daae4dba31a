/*
 * Brings discovery, the account and the connection together into one published box status. Healthy
 * probes, account changes, an admin sign-in and recoveries become requests to `m_connects`, which
 * runs `doConnect` one pass at a time. A pass picks the credentials, disposes the old connection,
 * then builds and activates the new one, and after its waits it checks that its generation is
 * still current. `m_slot` knows which connection is live, which can differ from the published
 * status for a while, so several decisions look at both. Coroutines that suspend hold the
 * repository through `shared_from_this`, so it has to be made with `create`.
 */
#include "data/repositories/box/box_repo_impl.h"

#include "core/async/timer_source.h"
#include "core/stream/stream_combinators.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/services/remote/box/zavro_box_connection.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/sync/recorder_pull_hint_notifier.h"

#include <utility>

namespace zavro {

using namespace std::chrono_literals;

namespace {

bool entitiesEqual(const std::vector<RecorderEntityInfo> &a,
                   const std::vector<RecorderEntityInfo> &b)
{
    return a == b;
}

// Gives the token refresh callback a task to return when the repository is already gone.
QCoro::Task<std::optional<std::string>> noToken()
{
    co_return std::nullopt;
}

} // namespace

// Two steps, because `start` needs `weak_from_this`, which is still empty inside the constructor.
std::shared_ptr<BoxRepoImpl> BoxRepoImpl::create(BoxRepoDeps deps)
{
    auto repo = std::shared_ptr<BoxRepoImpl>(new BoxRepoImpl(std::move(deps)));
    repo->start();
    return repo;
}

// The lambdas capture `this` because the members that hold them belong to the repository. Where
// work may outlast a call, the members ask `keepAlive` for a strong reference first.
BoxRepoImpl::BoxRepoImpl(BoxRepoDeps deps)
    : m_deps(std::move(deps)), m_timers(m_deps.timers ? m_deps.timers : qtTimerSource()),
      m_status(BoxDiscoveryUnknown{}),
      m_slot(m_timers, m_deps.setRecorderAuthHeader, m_tasks, [this] { return keepAlive(); },
             {[this](std::shared_ptr<ZavroBoxConnection> connection) {
                  startSnapshotRefresh(std::move(connection));
              },
              [this] { m_snapshots.clearCameras(); }}),
      m_snapshots(m_deps.recordings, m_deps.visibility, m_tasks,
                  {[this] { return liveConnection(); }, [this] { return m_slot.recorderId(); }}),
      m_link(
          m_deps.discovery, m_timers, [this] { return keepAlive(); },
          {[this] { return liveConnection() != nullptr; },
           [this](const RecorderHealth &health, bool recover) { onHealthyProbe(health, recover); },
           [this] { publish(BoxDiscoveryNotFound{}); },
           [this] { dropConnection("stale connection"); },
           [this](const std::string &recorderId) { onRecorderRejected(recorderId); }}),
      m_connects(
          m_tasks, [this] { return keepAlive(); },
          [this](RecorderHealth health, std::uint64_t generation) {
              return doConnect(std::move(health), generation);
          }),
      m_adminTokens(m_deps), m_bearer(m_deps.server, m_tasks, [this] { return keepAlive(); })
{}

// A destructor cannot wait, so an orderly disposal of the connection needs `close` beforehand.
BoxRepoImpl::~BoxRepoImpl()
{
    m_closed = true;
    m_tasks.close();
}

// Returns null once the last reference is gone, also while the destructor runs, which tells
// callbacks to do nothing.
std::shared_ptr<void> BoxRepoImpl::keepAlive()
{
    return weak_from_this().lock();
}

void BoxRepoImpl::start()
{
    std::weak_ptr<BoxRepoImpl> weak = weak_from_this();
    m_tasks.start(hydrateRecordings());
    m_link.startWatching();
    if (m_deps.auth) {
        // Token and user are compared as a pair: a repeat of both is dropped, while a new token
        // for the same user passes, because a connection made with the old token has to be
        // replaced.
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
    m_link.follow(m_deps.connectivity, m_deps.fingerprints);
}

QCoro::Task<> BoxRepoImpl::close()
{
    if (m_closed)
        co_return;
    auto self = shared_from_this();
    // Set before the first suspension, so a second call returns at once and does not wait for the
    // first.
    m_closed = true;
    // The sources of connect requests are stopped before the connection goes, so no probe or
    // account change starts a new one during the disposal. Closing `m_connects` also makes a
    // running pass stop at its next generation check.
    m_link.close();
    m_authSubscription.cancel();
    m_snapshots.close();
    m_connects.close();
    if (auto connection = m_slot.detach()) {
        // Unlike `disposeBestEffort`, this waits without a time limit.
        auto closing = connection->dispose();
        co_await std::move(closing);
    }
    m_slot.stopFollowing();
    m_tasks.close();
}

void BoxRepoImpl::publish(BoxDiscoveryStatus status)
{
    if (!m_status.isClosed())
        m_status.add(std::move(status));
}

// The order of the checks matters. A box that needs setup or refuses sync is reported before a
// connect is considered, and a box whose published state would not change by itself is left alone,
// so that the regular rounds do not start a pass each time.
void BoxRepoImpl::onHealthyProbe(const RecorderHealth &health, bool recover)
{
    const bool connected = liveConnection() != nullptr;
    // A recovery skips the comparison with the published status: after a network change the
    // connection may be dead although it is still the live one.
    if (recover) {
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
    // The same box would ask for auth again. A new admin token or an account change starts a pass
    // directly and does not come through here.
    if (const auto *auth = std::get_if<BoxDiscoveryNeedsAuth>(&status);
        auth && auth->recorderId == health.recorderId)
        return;
    // A foreign box stays foreign until the account changes, and `onAuthChange` starts that pass
    // itself.
    if (const auto *incompatible = std::get_if<BoxDiscoveryIncompatible>(&status);
        incompatible && incompatible->recorderId == health.recorderId &&
        incompatible->reason == BoxIncompatibility::ForeignBox && !connected)
        return;
    if (const auto *current = std::get_if<BoxDiscoveryConnected>(&status);
        current && current->recorderId == health.recorderId && connected) {
        // Only entities, name and pairing decide whether to publish; a new address or mode alone
        // does not.
        if (entitiesEqual(current->entities, health.entities) && current->name == health.name &&
            current->isPaired == health.isPaired)
            return;
        // `isAdmin` is carried over because a probe does not tell it. `current` points into the
        // status being replaced, so it must not be used after this call.
        publish(BoxDiscoveryConnected{health.recorderBaseUrl, health.recorderId, health.mode,
                                      current->isAdmin, health.name, health.entities,
                                      health.isPaired});
        m_snapshots.updateRecorderEntities(health.entities);
        return;
    }
    startConnect(health, ConnectReason::Discovery);
}

// Acts only when the refused box is the published or the live one; other boxes are left to the
// check in `onHealthyProbe`.
void BoxRepoImpl::onRecorderRejected(const std::string &recorderId)
{
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&m_status.value());
    if (connected && connected->recorderId != recorderId)
        connected = nullptr;
    const bool active = liveConnection() && m_slot.recorderId() == recorderId;
    if (!connected && !active)
        return;
    m_link.resetFailures();
    // Stays empty when neither the status nor the cached health knows the address of this box.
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
    const bool active = liveConnection() && m_slot.recorderId() == recorderId;
    // The same report is not repeated, unless a connection to the box is still live and has to be
    // dropped.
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
    // Dropped before the status is published, so whoever reacts to it no longer finds the box
    // connected.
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

// Stops the watchdog so that its ticks do not fetch data again after the account's data was
// cleared. The connection itself stays live; `onAuthChange` decides what becomes of it.
void BoxRepoImpl::clearAccountBoundSnapshot()
{
    m_slot.stopWatchdog();
    m_snapshots.clearAccountBound();
    if (m_deps.setRecorderAuthHeader)
        m_deps.setRecorderAuthHeader(std::nullopt, {});
}

// The first call only sets the baseline. Later, going from no user to user A sets `userChanged`
// alone, going from A to B sets `otherUser` too, and a new token for A sets neither.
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

// The token is not handed to the pass: `doConnect` asks `m_adminTokens` for it again, so the
// sign-in has to succeed first.
QCoro::Task<Result<void>> BoxRepoImpl::connectWithToken(std::string adminToken, std::string nodeId,
                                                        std::string recorderBaseUrl)
{
    auto self = shared_from_this();
    auto signingIn = m_adminTokens.signIn(adminToken, nodeId, recorderBaseUrl);
    if (auto signedIn = co_await std::move(signingIn); !signedIn)
        co_return signedIn.failure();
    RecorderHealth health;
    if (const auto &cached = m_deps.discovery->cachedHealth();
        cached && cached->recorderId == nodeId) {
        health = *cached;
    } else {
        // Discovery has no health for this box, so a minimal one is made up. The mode comes from
        // the status that asked for auth, and is `Community` without one.
        health.recorderBaseUrl = recorderBaseUrl;
        health.recorderId = nodeId;
        const auto *auth = std::get_if<BoxDiscoveryNeedsAuth>(&m_status.value());
        health.mode = auth ? auth->mode : RecorderMode::Community;
    }
    auto connecting = connectWithHealth(std::move(health), ConnectReason::AdminToken);
    co_await std::move(connecting);
    // Success means that the sign-in worked and the request was served or released. Whether the
    // box is connected is told by the status.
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
    else if (m_slot.recorderId())
        recorderId = m_slot.recorderId();
    // The token goes first. If it cannot be removed, the admin connection stays as it was and the
    // caller gets the failure.
    if (recorderId) {
        m_logger.info("Removing admin token for recorder " + *recorderId);
        auto removed = co_await m_deps.adminTokens->removeToken(*recorderId);
        if (!removed)
            co_return removed.failure();
    }
    // A pass already running may have read the token before it was removed; moving the generation
    // on keeps it from activating an admin connection afterwards.
    m_connects.invalidate();
    auto disposing = m_slot.disposeCurrent("admin disconnect");
    co_await std::move(disposing);
    // Starts the rounds afresh. The status may still say connected, but with no live connection a
    // healthy round leads `onHealthyProbe` to a new pass, now without the admin token.
    m_link.startWatching();
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxRepoImpl::reestablishConnection()
{
    m_logger.info("Starting discovery watcher for recorder connection...");
    m_link.startWatching();
    // Comes after `startWatching`, so the probe's result finds a listener. The caller gets success
    // at once, before any connection exists.
    m_link.triggerRecovery("reestablish");
    co_return Result<void>{};
}

QCoro::Task<> BoxRepoImpl::reconnect()
{
    auto self = shared_from_this();
    const auto &cached = m_deps.discovery->cachedHealth();
    // Without a known box there is nothing to connect to. The round asked for here leads to a
    // connection through `onHealthyProbe`, after this call has returned.
    if (!cached) {
        m_link.startWatching();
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

// The wait ends when the queue has served the request, which may be in a pass shared with other
// requests, or when it was invalidated.
QCoro::Task<> BoxRepoImpl::connectWithHealth(RecorderHealth health, ConnectReason reason)
{
    auto self = shared_from_this();
    auto requesting = m_connects.request(std::move(health), reason);
    co_await std::move(requesting);
}

// Chooses the credentials before it touches the old connection, so a pass that ends early for lack
// of them has not replaced it. An admin token comes first; the account's token is considered only
// without one and for a box in `Pro` mode; any other box is connected without a token.
QCoro::Task<> BoxRepoImpl::doConnect(RecorderHealth health, std::uint64_t generation)
{
    auto self = shared_from_this();
    const auto current = [this, generation] { return m_connects.isCurrent(generation); };
    if (m_deps.discovery->isRejected(health)) {
        reportIncompatible(health.recorderBaseUrl, health.recorderId,
                           BoxIncompatibility::RefusesSync);
        co_return;
    }
    auto resolving = m_adminTokens.validated(health);
    auto adminToken = co_await std::move(resolving);
    // An unreadable store must not pass for a missing token, or an admin would silently be
    // connected without admin rights.
    if (!adminToken)
        throw std::runtime_error("the admin token store could not be read: " +
                                 adminToken.failure().toString());
    // The queue may have been invalidated or closed during the wait. This check is repeated after
    // later waits, before the pass changes anything.
    if (!current())
        co_return;
    const auto &admin = adminToken.value();
    // An admin token outranks the account: with one, a box that is foreign to the account is still
    // connected.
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
            // A session that cannot be read counts as no session, and `boxUserToken` then gets
            // null.
            if (stored)
                session = stored.value();
        }
        if (!current())
            co_return;
        // A health answer proves nothing: the account's token goes only to a box this device
        // pinned, at the address it was pinned at, that accepts the account.
        const UntrustedRecorders untrusted;
        // Without a trust store, `untrusted` takes its place. The cast gives both branches the
        // same base type, so `trust` refers to the store itself and not to a copy.
        const RecorderTrust &trust =
            m_deps.trust ? static_cast<const RecorderTrust &>(*m_deps.trust) : untrusted;
        userToken = boxUserToken(health, session ? &*session : nullptr, trust,
                                 m_deps.loopbackIsLocalNetwork);
        if (!userToken) {
            emitNeedsAuth(health);
            co_return;
        }
    }
    // The old connection has to go before the new one is made, as the slot holds only one. This
    // can take as long as `disposeTimeout`.
    auto disposing = m_slot.disposeCurrent("connection replacement");
    co_await std::move(disposing);
    if (!current())
        co_return;
    // Asked a second time: a rejection that arrived during the waits may have found no live
    // connection to drop.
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
    // Activation comes first because the WebSocket connect returns at once for a connection that
    // is not live. Nothing suspends from here to the end, so the generation needs no further
    // check.
    activate(connection, health, admin.has_value());
    startSnapshotRefresh(connection);
    m_slot.startPusherConnect(connection);
    m_slot.startWatchdog();
}

Result<std::shared_ptr<ZavroBoxConnection>>
BoxRepoImpl::buildConnection(const RecorderHealth &health,
                             const std::optional<std::string> &adminToken,
                             const std::optional<std::string> &userToken)
{
    // The callbacks hold the repository weakly. The connection is held by the slot and the slot by
    // the repository, so a strong reference would keep all of them alive for good.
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
        // Looks up the live connection at the time of the call, so an event from a replaced
        // connection refreshes over its successor, or does nothing when there is none.
        if (self && self->liveConnection())
            self->startSnapshotRefresh(self->liveConnection());
    };
    options.onRecorderStatus = [weak] {
        auto self = weak.lock();
        if (self && self->liveConnection())
            self->m_tasks.start(self->fetchCameras(self->liveConnection()));
    };
    // Captures the notifier and not the repository, so it does not depend on which connection is
    // live.
    options.onPullHint = [pulses = m_deps.pullHints] {
        if (pulses)
            pulses->pulse();
    };
    // The two kinds of token get different callbacks; a connection without a token gets neither of
    // them.
    if (adminToken) {
        // An admin connection never falls back to the account's token: a 401 means the box no
        // longer takes the admin token, so it is dropped and the box connected as non-admin.
        const auto recorderId = health.recorderId;
        options.onUnauthorized = [weak, recorderId] {
            if (auto self = weak.lock())
                self->m_tasks.start(self->onAdminTokenRefused(recorderId));
        };
    } else if (userToken) {
        // Only a connection with the account's token can ask for a new one. Once the repository is
        // gone, the answer is no token.
        options.onTokenRefresh = [weak] {
            auto self = weak.lock();
            return self ? self->m_bearer.refresh() : noToken();
        };
        options.onUnauthorized = [expired = m_deps.sessionExpired] {
            if (expired)
                expired->signal();
        };
    }
    return ZavroBoxConnection::create(std::move(options));
}

// Drops the refused token and asks for a new pass, which no longer finds it and goes by the
// account or without a token.
QCoro::Task<> BoxRepoImpl::onAdminTokenRefused(std::string recorderId)
{
    auto self = shared_from_this();
    // Several requests can be refused in a row. A refusal that arrives after the box was replaced,
    // or after it was reconnected as non-admin, is ignored.
    if (m_slot.recorderId() != recorderId || !m_slot.isAdmin())
        co_return;
    m_logger.warning("The box refused its admin token — dropping it and connecting as non-admin");
    auto removing = m_deps.adminTokens->removeToken(recorderId);
    auto removed = co_await std::move(removing);
    if (!removed) {
        m_logger.warning("The refused admin token could not be removed",
                         ErrorInfo(removed.failure()));
        // No new pass here: it would read the same token from the store and be refused again.
        co_return;
    }
    RecorderHealth health;
    // The cached health is taken only for the same box. Otherwise the published status provides
    // the address, id and mode, which is enough for a pass.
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
    // The slot is updated before the status, so a listener that sees the box connected also finds
    // a live connection.
    m_slot.activate(connection, health.recorderId, isAdmin);
    publish(BoxDiscoveryConnected{health.recorderBaseUrl, health.recorderId, health.mode, isAdmin,
                                  health.name, health.entities, health.isPaired});
    m_snapshots.updateRecorderEntities(health.entities);
}

// Takes the connection out of use at once and leaves its disposal to a background task, so callers
// that are not coroutines can use it. It publishes no status, that is left to the caller. Without
// a live connection it does nothing, and the snapshots stay.
void BoxRepoImpl::dropConnection(std::string reason)
{
    auto connection = m_slot.detach();
    if (!connection)
        return;
    m_snapshots.clearBoxData();
    m_tasks.start(m_slot.disposeBestEffort(std::move(connection), std::move(reason)));
}

void BoxRepoImpl::startSnapshotRefresh(std::shared_ptr<ZavroBoxConnection> connection)
{
    m_tasks.start(synchronizeBoxStatus(std::move(connection)));
}

// Holds the repository until the snapshots are done, because `m_snapshots` is its member and would
// otherwise be destroyed during the wait. The wrappers below do the same.
QCoro::Task<> BoxRepoImpl::synchronizeBoxStatus(std::shared_ptr<ZavroBoxConnection> connection)
{
    auto self = shared_from_this();
    auto synchronizing = m_snapshots.synchronize(std::move(connection));
    co_await std::move(synchronizing);
}

// Callers that await this get the result; started as a task from `onRecorderStatus`, nobody reads
// it.
QCoro::Task<Result<void>> BoxRepoImpl::fetchCameras(std::shared_ptr<ZavroBoxConnection> connection)
{
    auto self = shared_from_this();
    auto fetching = m_snapshots.fetchCameras(std::move(connection));
    co_return co_await std::move(fetching);
}

QCoro::Task<> BoxRepoImpl::hydrateRecordings()
{
    auto self = shared_from_this();
    auto hydrating = m_snapshots.hydrateRecordings();
    co_await std::move(hydrating);
}

// The strings are taken by value, so they stay valid in the coroutine when the caller's own are
// gone before the box answers.
QCoro::Task<Result<void>> BoxRepoImpl::startRecording(std::int64_t cameraId, std::string entityId,
                                                      std::string sessionId)
{
    auto self = shared_from_this();
    auto starting = m_snapshots.startRecording(cameraId, std::move(entityId), std::move(sessionId));
    co_return co_await std::move(starting);
}

QCoro::Task<Result<void>> BoxRepoImpl::stopRecording(std::string recordingId)
{
    auto self = shared_from_this();
    auto stopping = m_snapshots.stopRecording(std::move(recordingId));
    co_return co_await std::move(stopping);
}

QCoro::Task<Result<void>> BoxRepoImpl::forgetRecording(std::string uuid)
{
    auto self = shared_from_this();
    auto forgetting = m_snapshots.forgetRecording(std::move(uuid));
    co_return co_await std::move(forgetting);
}

// Needs no connection argument: `m_snapshots` gets the live one through the callback it was
// constructed with.
QCoro::Task<Result<void>> BoxRepoImpl::startRecorderUpdate()
{
    auto self = shared_from_this();
    auto updating = m_snapshots.startRecorderUpdate();
    co_return co_await std::move(updating);
}

QCoro::Task<Result<BoxInfo>> BoxRepoImpl::getBoxInfo()
{
    auto self = shared_from_this();
    auto asking = m_snapshots.getBoxInfo();
    co_return co_await std::move(asking);
}

} // namespace zavro

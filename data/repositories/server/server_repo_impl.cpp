/*
 * Manages the account's server session: sign-in, token refresh and sign-out, along with the live
 * connection and its status. The three account operations take turns through m_gate, then work on
 * the session row through m_dao, on the owner and parked-account markers through m_store and on
 * local data through the sync manager. setConnection() changes the connection and its status
 * together. When the user changes, beginPlaybackTransition() yields an epoch that
 * activatePlayback() needs later. The URL, membership and progress queries take no turn and use
 * the connection that is current when they are called.
 */
#include "data/repositories/server/server_repo_impl.h"

#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/playback_account_boundary.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/zavro_server_connection.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/sync/sync_manager.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/async/turn_queue.h"
#include "core/result/failure.h"
#include "core/stream/stream_combinators.h"

namespace zavro {

namespace {

using Exchanged = std::pair<std::shared_ptr<ZavroServerConnection>, ExchangeResponse>;

Failure notConnected()
{
    return Failure::network("Not connected to server");
}

/// The organisation of a sign-in or refresh answer: its primary one, else the one it names.
std::optional<std::string> answerOrgId(const ExchangeResponse &answer)
{
    if (answer.primaryOrgId)
        return answer.primaryOrgId;
    return answer.orgId;
}

/// The teams the account brings to this device: its memberships and its personal entity.
std::vector<std::string> authenticatedEntityIds(const ServerAuthSession &session)
{
    std::vector<std::string> ids;
    for (const auto &membership : session.entityMemberships)
        ids.push_back(membership.entityId);
    if (session.personalEntityId)
        ids.push_back(*session.personalEntityId);
    return ids;
}

// The user id is a separate argument because a refresh keeps the stored row's id, whatever the
// answer says. The user data is built while orgId still has its value; moving orgId into the
// record first would leave it unspecified there.
ServerAuthSessionTableCompanion sessionRecord(std::string userId, const ExchangeResponse &answer,
                                              std::optional<std::string> orgId)
{
    ServerAuthSessionTableCompanion record;
    record.userId = std::move(userId);
    record.token = answer.token;
    record.refreshToken = answer.refreshToken;
    record.userData = answer.toUserData(orgId).toJson();
    record.orgId = std::move(orgId);
    return record;
}

/// Tells the cloud the refresh token is done with; nobody waits for the answer, and the call
/// holds only its own connection.
QCoro::Task<> sendLogout(std::shared_ptr<ZavroServerConnection> connection,
                         std::string refreshToken)
{
    auto ending = connection->api().logout(std::move(refreshToken));
    co_await std::move(ending);
}

ConnectionStatus statusOf(SyncConnectionState state)
{
    // Error and an outdated wire are shown as plain disconnection. Without a default label a
    // compiler can warn when a new state is not handled here.
    switch (state) {
    case SyncConnectionState::Connecting: return ConnectionStatus::Connecting;
    case SyncConnectionState::Connected: return ConnectionStatus::Connected;
    case SyncConnectionState::Disconnected:
    case SyncConnectionState::Error:
    case SyncConnectionState::WireOutdated: break;
    }
    return ConnectionStatus::Disconnected;
}

} // namespace

/// Lets the account operations in one at a time, in the order they arrived.
class ServerRepoImpl::Gate
{
public:
    // Callers keep the pass in a local until their operation has finished.
    QCoro::Task<TurnQueue::Pass> enter() { return m_line.enter(); }

    // Runs the logout calls that endSession() starts without awaiting them.
    TaskSet tasks;

private:
    TurnQueue m_line;
};

// m_entities reads m_seams.documents, so m_seams has to be declared before it in the class:
// members are initialised in declaration order, not in the order of this list.
ServerRepoImpl::ServerRepoImpl(ServerDao &dao, AccountLocalStateStore &store, ServerRepoSeams seams)
    : m_dao(dao), m_store(store), m_seams(std::move(seams)), m_gate(std::make_unique<Gate>()),
      m_entities(m_seams.documents)
{
    // exchangeWithOneRetry() uses the timer source without a null check, so a default has to be in
    // place from here on.
    if (!m_seams.timers)
        m_seams.timers = qtTimerSource();
}

// Defined here because destroying the unique_ptr needs the complete Gate type, which a user of the
// header does not have.
ServerRepoImpl::~ServerRepoImpl() = default;

// Tokens, user id and organisation id come from the row's columns, the rest from its JSON user
// data. If that JSON cannot be read, the result is a failure and not a partly filled session.
Result<ServerAuthSession> ServerRepoImpl::sessionOfRow(const DbServerAuthSession &row)
{
    auto data = UserDataMapper::fromJson(row.userData);
    if (!data)
        return data.failure();
    ServerAuthSession session;
    session.token = row.token;
    session.refreshToken = row.refreshToken;
    session.userId = row.userId;
    session.name = data->name;
    session.email = data->email;
    // An empty column counts as no organisation, so callers need not test for an empty id.
    session.orgId = row.orgId && !row.orgId->empty() ? row.orgId : std::nullopt;
    session.orgName = data->orgName;
    session.isSuperAdmin = data->isSuperAdmin;
    session.entityMemberships = data->entityMemberships;
    session.orgs = data->orgs;
    session.sammelOrgId = data->sammelOrgId;
    session.personalEntityId = data->personalEntityId;
    return session;
}

std::shared_ptr<ZavroServerConnection> ServerRepoImpl::liveConnection() const
{
    return m_connection.value();
}

QCoro::Task<Result<ServerAuthSession>> ServerRepoImpl::exchangeToken(std::string identityToken,
                                                                     bool discardParkedAccount)
{
    // signIn(), reestablish() and endSession() do not take a turn themselves and rely on the
    // caller holding one. Calling a public account operation from inside them would wait for a
    // turn that their own caller still holds.
    auto pass = co_await m_gate->enter();
    auto signingIn = signIn(std::move(identityToken), discardParkedAccount);
    co_return co_await std::move(signingIn);
}

QCoro::Task<Result<std::optional<ServerAuthSession>>> ServerRepoImpl::reestablishSession()
{
    auto pass = co_await m_gate->enter();
    auto refreshing = reestablish();
    co_return co_await std::move(refreshing);
}

QCoro::Task<Result<void>> ServerRepoImpl::logout()
{
    auto pass = co_await m_gate->enter();
    auto ending = endSession();
    co_return co_await std::move(ending);
}

QCoro::Task<Result<void>> ServerRepoImpl::disconnect()
{
    // Drops the live connection and leaves the session row, the markers and local data alone. With
    // no connection nothing is published, so watchers get no repeated status.
    if (m_connection.value())
        setConnection(nullptr);
    co_return Result<void>{};
}

QCoro::Task<> ServerRepoImpl::reconnect()
{
    // Builds no connection itself; it asks the sync manager for a run and does nothing when there
    // is no manager.
    const auto sync = m_seams.sync ? m_seams.sync() : nullptr;
    if (sync)
        co_await sync->syncNow();
}

Stream<Result<std::vector<Entity>>> ServerRepoImpl::watchEntities()
{
    return m_entities.watchEntities();
}

Stream<Result<Entity>> ServerRepoImpl::watchEntity(std::string id)
{
    return m_entities.watchEntity(std::move(id));
}

Stream<std::set<std::string>> ServerRepoImpl::watchKnownEntityIds()
{
    return m_entities.watchKnownEntityIds();
}

QCoro::Task<Result<std::optional<ServerAuthSession>>> ServerRepoImpl::getAuthSession()
{
    // Callers have two things to test: a failed read or an undecodable row is a failure, while no
    // row is a success holding an empty optional.
    auto row = co_await m_dao.getSession();
    if (!row)
        co_return row.failure();
    if (!*row)
        co_return std::optional<ServerAuthSession>{};
    auto session = sessionOfRow(**row);
    if (!session)
        co_return session.failure();
    co_return std::optional<ServerAuthSession>(std::move(session).value());
}

Stream<Result<std::optional<ServerAuthSession>>> ServerRepoImpl::watchAuthSession()
{
    using Session = Result<std::optional<ServerAuthSession>>;
    // An undecodable row is emitted as a failure value, which keeps it distinct from being signed
    // out, a success that holds nothing.
    return asResults(map(m_dao.watchSession(), [](const std::optional<DbServerAuthSession> &row) {
        if (!row)
            return Session(std::optional<ServerAuthSession>{});
        auto session = sessionOfRow(*row);
        if (!session)
            return Session(session.failure());
        return Session(std::optional<ServerAuthSession>(std::move(session).value()));
    }));
}

Stream<Result<ConnectionStatus>> ServerRepoImpl::watchConnectionStatus()
{
    return m_status.stream();
}

QCoro::Task<Result<std::string>> ServerRepoImpl::getVideoPlaybackUrl(std::string videoId)
{
    // The local copy keeps the connection alive during the await, even if setConnection() replaces
    // the member meanwhile.
    const auto connection = m_connection.value();
    if (!connection)
        co_return notConnected();
    auto asking = connection->api().getVideoPlaybackUrl(std::move(videoId));
    co_return co_await std::move(asking);
}

QCoro::Task<Result<std::string>> ServerRepoImpl::getVideoDownloadUrl(std::string videoId)
{
    const auto connection = m_connection.value();
    if (!connection)
        co_return notConnected();
    auto asking = connection->api().getVideoDownloadUrl(std::move(videoId));
    co_return co_await std::move(asking);
}

QCoro::Task<Result<VideoThumbnailUrl>> ServerRepoImpl::getVideoThumbnailUrl(std::string videoId)
{
    const auto connection = m_connection.value();
    if (!connection)
        co_return notConnected();
    auto asking = connection->api().getVideoThumbnailUrl(std::move(videoId));
    co_return co_await std::move(asking);
}

QCoro::Task<Result<std::optional<MembershipHint>>> ServerRepoImpl::getMembershipSummary()
{
    const auto connection = m_connection.value();
    // Being offline is a success without a hint here, unlike the URL calls above, which fail.
    if (!connection)
        co_return std::optional<MembershipHint>{};
    auto asking = connection->api().getMembershipSummary();
    auto hint = co_await std::move(asking);
    if (!hint)
        co_return hint.failure();
    co_return std::optional<MembershipHint>(std::move(hint).value());
}

QCoro::Task<Result<UploadProgressMap>>
ServerRepoImpl::fetchSessionsUploadProgress(std::vector<std::string> sessionIds)
{
    const auto connection = m_connection.value();
    // An empty id list sends no request, and a missing connection also gives an empty map, so
    // progress that is not known looks like no progress.
    if (sessionIds.empty() || !connection)
        co_return UploadProgressMap{};
    auto asking = connection->api().fetchSessionsUploadProgress(std::move(sessionIds));
    co_return co_await std::move(asking);
}

// Makes at most two tries, each on a new connection without a token. A second try follows a
// network failure only: Unauthorized on the first try is returned at once, while a network failure
// followed by Unauthorized returns the Unauthorized.
QCoro::Task<Result<Exchanged>> ServerRepoImpl::exchangeWithOneRetry(std::string identityToken)
{
    // The retry carries the first try's deadline: at the deadline the call in flight stops.
    auto cancel = std::make_shared<HttpCancelToken>();
    // Tells a cancellation by the deadline from other failures. The timer callback shares
    // ownership of the flag and the cancel token, so neither depends on this frame.
    auto late = std::make_shared<bool>(false);
    const auto deadline = m_seams.timers->createTimer([cancel, late] {
        *late = true;
        // The flag is set first, so a failure delivered during cancel() already counts as late.
        cancel->cancel();
    });
    deadline->start(signInDeadline);
    Result<Exchanged> outcome = Failure::unknown("no exchange ran");
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto connection = m_seams.connect(std::nullopt);
        if (!connection)
            co_return connection.failure();
        auto live = std::move(connection).value();
        auto exchanging = live->api().exchangeToken(identityToken, cancel);
        auto answer = co_await std::move(exchanging);
        if (answer) {
            // The connection that made the exchange receives the token and is handed on: signIn()
            // publishes it, or uses it to give the session back.
            live->setToken(answer->token);
            co_return Exchanged(live, std::move(answer).value());
        }
        // Tested after the success case, so an answer that did arrive is used even if the deadline
        // has passed.
        if (*late) {
            const auto seconds = std::chrono::seconds(signInDeadline).count();
            m_log.warning("auth/exchange got no answer within " + std::to_string(seconds) + " s");
            co_return Failure::network("The sign-in got no answer within " +
                                       std::to_string(seconds) + " s");
        }
        outcome = answer.failure();
        if (attempt > 0 || answer.failure().kind() != FailureKind::Network)
            break;
        m_log.warning("auth/exchange got no answer, retrying once: " + answer.failure().toString());
    }
    co_return outcome;
}

QCoro::Task<Result<ServerAuthSession>> ServerRepoImpl::signIn(std::string identityToken,
                                                              bool discardParkedAccount)
{
    // The old connection goes before the exchange, so a failed sign-in ends without a live
    // connection while the stored session row stays.
    if (m_connection.value())
        setConnection(nullptr);
    auto exchanged = co_await exchangeWithOneRetry(std::move(identityToken));
    if (!exchanged)
        co_return exchanged.failure();
    auto [connection, answer] = std::move(exchanged).value();
    if (auto marked = answer.requireV2(); !marked) {
        m_log.warning("auth/exchange response missing v=2 marker — rejecting login");
        co_return marked.failure();
    }
    const auto orgId = answerOrgId(answer);
    const auto userId = answer.user.id;

    auto parked = co_await m_store.readParkedAccount();
    if (!parked)
        co_return parked.failure();
    // With "a" parked, a sign-in by "a" goes on and one by "b" is refused. If "b" passes
    // discardParkedAccount it goes on too, and the owner marker left by parking, still "a", makes
    // the check below choose a wipe.
    if (*parked && (*parked)->userId != userId && !discardParkedAccount) {
        m_log.info("sign-in refused: another account is parked with unsynced changes");
        // The server session just issued is not kept: give it back before refusing.
        auto ending = sendLogout(connection, answer.refreshToken);
        co_await std::move(ending);
        co_return Failure::parkedAccountChanges((*parked)->accountLabel,
                                                (*parked)->unsyncedChanges);
    }

    auto stored = co_await m_dao.getSession();
    if (!stored)
        co_return stored.failure();
    const std::optional<std::string> storedUserId =
        *stored ? std::optional((*stored)->userId) : std::nullopt;
    auto owner = co_await m_store.readOwnerUserId();
    if (!owner)
        co_return owner.failure();
    // Either record naming another user is enough. With no session row, owner "a" and new user "b"
    // the data are wiped; with owner "a" and new user "a" they are kept.
    bool wipe = (storedUserId && *storedUserId != userId) || (*owner && **owner != userId);
    // With neither record there is no user to compare, so the store is asked whether data of a
    // cloud account were left behind.
    if (!storedUserId && !*owner) {
        auto residue = co_await m_store.hasCloudAccountResidue();
        if (!residue)
            co_return residue.failure();
        wipe = *residue;
    }

    std::optional<std::int64_t> epoch;
    // An empty storedUserId differs from every user id, so a first sign-in starts a transition as
    // well. For the same user the epoch stays empty and the activatePlayback() calls below do
    // nothing.
    if (storedUserId != userId)
        epoch = co_await beginPlaybackTransition();
    if (wipe) {
        m_log.info("account boundary detected on exchange — wiping shared-device state");
        auto wiped = co_await wipeLocalState();
        if (!wiped) {
            // The previous account's data are still here: nobody may own them now.
            activatePlayback(std::nullopt, epoch);
            co_return wiped.failure();
        }
    }
    // Playback moves to the new user before the new session is published: whoever follows the
    // signed-in user then finds the boundary bound to it already.
    activatePlayback(userId, epoch);
    auto record = sessionRecord(userId, answer, orgId);
    auto written = co_await m_dao.replaceSession(std::move(record));
    // The new session was not stored, so playback returns to the user of the earlier row, or to
    // nobody if there was none.
    if (!written) {
        activatePlayback(storedUserId, epoch);
        co_return written.failure();
    }
    auto session = sessionOfRow(*written);
    if (!session) {
        activatePlayback(storedUserId, epoch);
        co_return session.failure();
    }
    // Applies to local data that had no recorded owner and were not wiped. The owner value is the
    // one read before the wipe decision, not the marker written below.
    if (!*owner && !wipe) {
        auto teams = authenticatedEntityIds(*session);
        auto revealed = co_await m_store.revealAuthenticatedEntities(std::move(teams));
        if (!revealed)
            m_log.warning("The account's teams stay hidden until the next sign-in",
                          revealed.failure());
    }
    // The parked marker is cleared only once the new owner is recorded. The session row is already
    // written at this point, so a failure here is logged and the sign-in still succeeds.
    auto marked = co_await m_store.writeOwnerUserId(userId);
    if (marked)
        marked = co_await m_store.clearParkedAccount();
    if (!marked)
        m_log.warning("The account markers could not be written", marked.failure());
    // Published last, so whoever reacts to the new connection finds the session row already
    // stored.
    setConnection(connection);
    co_return std::move(session).value();
}

QCoro::Task<Result<std::optional<ServerAuthSession>>> ServerRepoImpl::reestablish()
{
    // The repository can be destroyed while this coroutine is suspended. The weak pointer is a
    // local, so it can be tested after an await without touching a member; each resume that goes
    // on to use members tests it first.
    const std::weak_ptr<const bool> alive = m_alive;
    const auto closed = [] { return Failure::cancelled("server repository closed"); };
    auto stored = co_await m_dao.getSession();
    if (alive.expired())
        co_return closed();
    if (!stored)
        co_return stored.failure();
    if (!*stored)
        co_return std::optional<ServerAuthSession>{};
    // A copy, because a successful refresh replaces it. The code below then works on one row
    // whether it is the refreshed or the stored one.
    DbServerAuthSession row = **stored;

    auto anonymous = m_seams.connect(std::nullopt);
    if (!anonymous)
        co_return anonymous.failure();
    auto refreshing = (*anonymous)->api().refreshToken(row.refreshToken);
    auto refreshed = co_await std::move(refreshing);
    if (alive.expired())
        co_return closed();
    // Unauthorized is the one failure taken as a final refusal. The session is invalidated and the
    // caller gets a success without a session, the same answer as when none was stored.
    if (!refreshed && refreshed.failure().kind() == FailureKind::Unauthorized) {
        m_log.debug("Refresh token permanently invalid, clearing session");
        co_await invalidate();
        co_return std::optional<ServerAuthSession>{};
    }
    if (refreshed) {
        if (!refreshed->requireV2()) {
            m_log.warning("auth/refresh response missing v=2 marker — clearing session for "
                          "re-login");
            co_await invalidate();
            co_return std::optional<ServerAuthSession>{};
        }
        auto orgId = answerOrgId(*refreshed);
        // An answer that names no organisation does not erase the known one: with none in the
        // answer and "org1" in the row, "org1" is written again.
        if (!orgId && row.orgId && !row.orgId->empty())
            orgId = row.orgId;
        auto record = sessionRecord(row.userId, *refreshed, orgId);
        auto written = co_await m_dao.replaceSession(std::move(record));
        if (alive.expired())
            co_return closed();
        if (!written)
            co_return written.failure();
        row = std::move(written).value();
    }
    // Any other failure (no network, a server fault) keeps the stored session usable offline.
    auto session = sessionOfRow(row);
    if (!session)
        co_return session.failure();
    auto adopted = co_await adoptLocalOwner(*session);
    if (alive.expired())
        co_return closed();
    // Logged only: the session still comes up, and the next refresh runs the adoption again.
    if (!adopted)
        m_log.error("session reestablishment: local-account adoption failed", adopted.failure());
    // This is the new token after a refresh and the stored one when the refresh failed for another
    // reason.
    auto connection = m_seams.connect(row.token);
    if (!connection)
        co_return connection.failure();
    setConnection(std::move(connection).value());
    co_return std::optional<ServerAuthSession>(std::move(session).value());
}

// Brings local data in line with the session's user: another owner leads to a wipe, no owner to
// revealing the account's teams, the same owner to neither. The marker is written after that step
// succeeds, so a failure leaves the old marker and the next run decides the same way again.
QCoro::Task<Result<void>> ServerRepoImpl::adoptLocalOwner(ServerAuthSession session)
{
    auto owner = co_await m_store.readOwnerUserId();
    if (!owner)
        co_return owner.failure();
    if (*owner && **owner != session.userId) {
        m_log.info("persisted account owner differs from auth session — wiping local state");
        auto wiped = co_await wipeLocalState();
        if (!wiped)
            co_return wiped;
    } else if (!*owner) {
        auto teams = authenticatedEntityIds(session);
        auto revealed = co_await m_store.revealAuthenticatedEntities(std::move(teams));
        if (!revealed)
            co_return revealed;
    }
    auto written = co_await m_store.writeOwnerUserId(session.userId);
    if (!written)
        co_return written;
    co_return co_await m_store.clearParkedAccount();
}

QCoro::Task<> ServerRepoImpl::invalidate()
{
    // Three outcomes: true means the data were parked and stay, false means there was nothing to
    // keep and everything is cleared, and a failure skips the clearing so that local data are not
    // lost. The expiry signal follows in all three.
    auto parked = co_await parkWithUnsyncedChanges();
    if (!parked) {
        m_log.error("session invalidation: local-state teardown failed", parked.failure());
    } else if (!*parked) {
        auto cleared = co_await clearSessionAndLocalState();
        if (!cleared)
            m_log.error("session invalidation: local-state teardown failed", cleared.failure());
    }
    if (m_seams.expiredNotifier) {
        if (const auto notifier = m_seams.expiredNotifier())
            notifier->signal();
    }
}

QCoro::Task<Result<bool>> ServerRepoImpl::parkWithUnsyncedChanges()
{
    auto stored = co_await m_dao.getSession();
    if (!stored)
        co_return stored.failure();
    if (!*stored)
        co_return false;
    const DbServerAuthSession row = **stored;
    std::int64_t count = 0;
    auto counted = co_await countUnconfirmedLocalChanges();
    // A failed count must not look like zero, since zero lets the caller wipe. Zero counted
    // returns false, three counted parks with 3, and a failed count parks with 0 recorded.
    if (!counted) {
        m_log.warning("session invalidation: counting unsynced changes failed — keeping the local "
                      "data",
                      counted.failure());
    } else if (*counted == 0) {
        co_return false;
    } else {
        count = *counted;
    }
    m_log.info("session invalidated with " + std::to_string(count) +
               " unsynced change(s) — keeping them until the same account signs in again");
    const auto epoch = co_await beginPlaybackTransition();
    setConnection(nullptr);

    ParkedAccount account;
    account.userId = row.userId;
    // The label is the email, or the name if the email is empty. Unreadable user data leave it
    // unset and do not stop the parking.
    if (const auto data = UserDataMapper::fromJson(row.userData))
        account.accountLabel = data->email.empty() ? data->name : data->email;
    account.unsyncedChanges = count;
    // The markers are written before the row is deleted, because afterwards they alone tell
    // signIn() whose data remain on the device.
    auto written = co_await m_store.writeOwnerUserId(row.userId);
    if (written)
        written = co_await m_store.writeParkedAccount(account);
    if (written) {
        // Bound to nobody before the session row goes, as at sign-in.
        activatePlayback(std::nullopt, epoch);
        written = co_await m_dao.deleteSession();
    }
    if (!written) {
        // The session row stays, and with it its user's playback.
        activatePlayback(row.userId, epoch);
        co_return written.failure();
    }
    co_return true;
}

QCoro::Task<Result<void>> ServerRepoImpl::clearSessionAndLocalState()
{
    // Read before the deletion, because a failed deletion has to hand playback back to this user.
    auto stored = co_await m_dao.getSession();
    const auto storedUserId =
        stored && *stored ? std::optional((*stored)->userId) : std::optional<std::string>{};
    const auto epoch = co_await beginPlaybackTransition();
    setConnection(nullptr);
    activatePlayback(std::nullopt, epoch);
    auto step = co_await m_dao.deleteSession();
    if (!step && storedUserId)
        activatePlayback(storedUserId, epoch);
    // Each step runs only if the one before succeeded, and the first failure is returned. After a
    // failed wipe the owner marker still stands, so a later sign-in by someone else sees the
    // mismatch and wipes again.
    if (step)
        step = co_await wipeLocalState();
    if (step)
        step = co_await m_store.clearOwnerUserId();
    if (step)
        step = co_await m_store.clearParkedAccount();
    co_return step;
}

QCoro::Task<Result<void>> ServerRepoImpl::endSession()
{
    auto stored = co_await m_dao.getSession();
    const auto connection = m_connection.value();
    // The refresh token and the connection are taken before the clearing, which deletes the row
    // and drops the connection. The logout is not awaited, so a slow server does not hold up the
    // local sign-out.
    if (stored && *stored && connection)
        m_gate->tasks.start(sendLogout(connection, (*stored)->refreshToken));
    auto cleared = co_await clearSessionAndLocalState();
    if (!cleared) {
        m_log.error("wipeLocalState failed", cleared.failure());
        co_return Failure::unknown(
            cleared.failure().message().value_or(cleared.failure().toString()));
    }
    co_return Result<void>{};
}

// A missing boundary and a failed start both give no epoch. Account changes then go on without
// moving playback, since activatePlayback() ignores calls without one.
QCoro::Task<std::optional<std::int64_t>> ServerRepoImpl::beginPlaybackTransition()
{
    const auto boundary = m_seams.playbackBoundary ? m_seams.playbackBoundary() : nullptr;
    if (!boundary)
        co_return std::nullopt;
    auto epoch = co_await boundary->beginTransition();
    if (!epoch) {
        m_log.warning("The playback account stays as it was", epoch.failure());
        co_return std::nullopt;
    }
    co_return *epoch;
}

void ServerRepoImpl::activatePlayback(std::optional<std::string> userId,
                                      std::optional<std::int64_t> epoch)
{
    if (!epoch)
        return;
    // The boundary is looked up again because it is not held across the awaits since the
    // transition began.
    if (const auto boundary = m_seams.playbackBoundary ? m_seams.playbackBoundary() : nullptr)
        boundary->activate(std::move(userId), *epoch);
}

void ServerRepoImpl::setConnection(std::shared_ptr<ZavroServerConnection> connection)
{
    // The grants hear of the change before the new connection is published, and also when the
    // connection is only dropped.
    if (m_seams.grants) {
        if (const auto grants = m_seams.grants())
            grants->authTokenRotated();
    }
    // Cancelled first, so states reported to the old subscription cannot overwrite the status set
    // below.
    m_statusSource.cancel();
    // Read before the move on the next line, which leaves the pointer empty.
    const bool live = connection != nullptr;
    m_connection.add(std::move(connection));
    if (!live) {
        m_status.add(Result<ConnectionStatus>(ConnectionStatus::Disconnected));
        return;
    }
    const auto sync = m_seams.sync ? m_seams.sync() : nullptr;
    // The status follows the sync manager's link and not the mere presence of a connection, so
    // without a manager it stays Disconnected although m_connection now holds one.
    if (!sync) {
        m_status.add(Result<ConnectionStatus>(ConnectionStatus::Disconnected));
        return;
    }
    m_statusSource = sync->dizuvorareConnectionState().listen([this](SyncConnectionState state) {
        m_status.add(Result<ConnectionStatus>(statusOf(state)));
    });
}

QCoro::Task<Result<void>> ServerRepoImpl::wipeLocalState()
{
    const auto sync = m_seams.sync ? m_seams.sync() : nullptr;
    // A missing manager is a failure and not a silent success: signIn() and adoptLocalOwner()
    // would otherwise record a new owner over data that were never wiped.
    if (!sync)
        co_return Failure::notAvailable("SyncManager");
    co_return co_await sync->wipeLocalState();
}

QCoro::Task<Result<std::int64_t>> ServerRepoImpl::countUnconfirmedLocalChanges()
{
    const auto sync = m_seams.sync ? m_seams.sync() : nullptr;
    // The failure matters to parkWithUnsyncedChanges(), which then keeps the local data; a zero
    // here would let them be wiped.
    if (!sync)
        co_return Failure::notAvailable("SyncManager");
    co_return co_await sync->countUnconfirmedLocalChanges();
}

} // namespace zavro

#pragma once

#include "domain/features/account/server_repo.h"

#include "data/repositories/server/entity_document_streams.h"

#include "data/services/remote/responses/exchange_response.h"
#include "data/services/remote/responses/upload_progress_wire.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class AccountLocalStateStore;
class CloudGrantRegistry;
class DocumentRepository;
class PlaybackAccountBoundary;
class ServerDao;
class SessionExpiredNotifier;
class SyncManager;
class TimerSource;
class ZavroServerConnection;
struct DbServerAuthSession;

/// What the account session repository reaches beyond its fixed collaborators. The getters are
/// asked at each use and may answer null: that collaborator is then skipped.
struct ServerRepoSeams
{
    /// A new connection to the cloud API carrying the token, or none for an anonymous one.
    std::function<Result<std::shared_ptr<ZavroServerConnection>>(std::optional<std::string>)>
        connect;
    /// The sync engine, which wipes the account-bound local state and counts the changes the
    /// cloud has not confirmed; without one both fail and nothing is wiped.
    std::function<std::shared_ptr<SyncManager>()> sync;
    std::function<std::shared_ptr<SessionExpiredNotifier>()> expiredNotifier;
    std::function<std::shared_ptr<PlaybackAccountBoundary>()> playbackBoundary;
    std::function<std::shared_ptr<CloudGrantRegistry>()> grants;
    /// The store of the team documents the entity streams follow; without one they stay empty.
    std::function<std::shared_ptr<DocumentRepository>()> documents;
    /// Times the sign-in's deadline; Qt's timers when null (tests hand in a manual source).
    std::shared_ptr<TimerSource> timers;
};

/// The signed-in cloud account on this device. The local data belong to one owner account at a
/// time: another account signing in wipes the previous one's first, and an account whose session
/// the server refuses while it still has unconfirmed changes is parked until it signs in again.
/// Tokens live only in the secure store, through `ServerDao`. Sign-in, re-establishment, logout
/// and invalidation run one at a time, so a refresh answered after a logout or another user's
/// sign-in never writes its session back. Main thread only; one instance for the process. The
/// team streams are an `EntityDocumentStreams`' over the seams' document store.
class ServerRepoImpl final : public ServerRepo
{
public:
    /// How long the sign-in's exchange may take, its one retry included, as a box call and its
    /// retry share one budget of the same length. A cloud that accepts and then trickles, or
    /// never answers, ends the sign-in with a network failure, which the account sheet shows as
    /// the account service being unreachable, instead of holding its spinner for two tries of
    /// the client's two-minute bound.
    static constexpr auto signInDeadline = std::chrono::seconds{12};

    ServerRepoImpl(ServerDao &dao, AccountLocalStateStore &store, ServerRepoSeams seams);
    ~ServerRepoImpl() override;
    ServerRepoImpl(const ServerRepoImpl &) = delete;
    ServerRepoImpl &operator=(const ServerRepoImpl &) = delete;

    QCoro::Task<Result<ServerAuthSession>> exchangeToken(std::string identityToken,
                                                         bool discardParkedAccount) override;
    QCoro::Task<Result<std::optional<ServerAuthSession>>> reestablishSession() override;
    QCoro::Task<Result<void>> logout() override;
    QCoro::Task<Result<void>> disconnect() override;
    QCoro::Task<> reconnect() override;
    QCoro::Task<Result<std::optional<ServerAuthSession>>> getAuthSession() override;
    Stream<Result<std::optional<ServerAuthSession>>> watchAuthSession() override;
    Stream<Result<ConnectionStatus>> watchConnectionStatus() override;

    QCoro::Task<Result<std::string>> getVideoPlaybackUrl(std::string videoId) override;
    QCoro::Task<Result<std::string>> getVideoDownloadUrl(std::string videoId) override;
    QCoro::Task<Result<VideoThumbnailUrl>> getVideoThumbnailUrl(std::string videoId) override;
    QCoro::Task<Result<std::optional<MembershipHint>>> getMembershipSummary() override;
    /// One query for every listener, started at the first call.
    Stream<Result<std::vector<Entity>>> watchEntities() override;
    Stream<Result<Entity>> watchEntity(std::string id) override;
    Stream<std::set<std::string>> watchKnownEntityIds() override;
    QCoro::Task<Result<UploadProgressMap>>
    fetchSessionsUploadProgress(std::vector<std::string> sessionIds) override;

    /// The live connection, none while there is no cloud access.
    std::shared_ptr<ZavroServerConnection> liveConnection() const;

    /// The session a stored row stands for; its user data must be readable.
    static Result<ServerAuthSession> sessionOfRow(const DbServerAuthSession &row);

    class Gate;

private:
    QCoro::Task<Result<ServerAuthSession>> signIn(std::string identityToken,
                                                  bool discardParkedAccount);
    QCoro::Task<Result<std::optional<ServerAuthSession>>> reestablish();
    QCoro::Task<Result<void>> endSession();
    QCoro::Task<Result<std::pair<std::shared_ptr<ZavroServerConnection>, ExchangeResponse>>>
    exchangeWithOneRetry(std::string identityToken);
    QCoro::Task<Result<void>> adoptLocalOwner(ServerAuthSession session);
    QCoro::Task<> invalidate();
    QCoro::Task<Result<bool>> parkWithUnsyncedChanges();
    QCoro::Task<Result<void>> clearSessionAndLocalState();
    QCoro::Task<std::optional<std::int64_t>> beginPlaybackTransition();
    void activatePlayback(std::optional<std::string> userId, std::optional<std::int64_t> epoch);
    void setConnection(std::shared_ptr<ZavroServerConnection> connection);
    QCoro::Task<Result<void>> wipeLocalState();
    QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges();

    ServerDao &m_dao;
    AccountLocalStateStore &m_store;
    ServerRepoSeams m_seams;
    std::unique_ptr<Gate> m_gate;
    BehaviorSubject<std::shared_ptr<ZavroServerConnection>> m_connection{nullptr};
    BehaviorSubject<Result<ConnectionStatus>> m_status{
        Result<ConnectionStatus>(ConnectionStatus::Disconnected)};
    Subscription m_statusSource;
    EntityDocumentStreams m_entities;
    ZavroLogger m_log{"ServerRepo"};
    /// Gone with the repository: a reestablishment that waited on the store or the network
    /// while the App let go of its services ends there instead of reaching into them.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace zavro

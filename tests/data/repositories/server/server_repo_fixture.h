#pragma once

#include "tests/data/services/remote/cloud_api_fixture.h"
#include "tests/fakes/fake_cloud_auth.h"
#include "tests/fakes/fake_sync_manager.h"

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/server/server_repo_impl.h"
#include "data/services/media_server/playback_account_boundary.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/remote/zavro_server_connection.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/account/session_expired_notifier.h"

#include "core/async/timer_source.h"
#include "core/platform/in_memory_secure_store.h"

#include <QTemporaryDir>

namespace zavro::test {

class NoMediaToDelete final : public SegmentMediaDeleter
{
public:
    QCoro::Task<Result<void>> deleteAllMedia() override { co_return Result<void>{}; }
};

inline FakeCloudAccount accountA()
{
    return FakeCloudAccount{};
}

inline FakeCloudAccount accountB()
{
    FakeCloudAccount b;
    b.userId = "user_b";
    b.name = "Ben";
    b.email = "ben@example.test";
    b.token = "cloud_token_b";
    b.refreshToken = "cloud_refresh_b";
    b.orgId = "org_b";
    return b;
}

/// The account session repository over a real database in a temporary folder, a secure store in
/// memory, the real account-local state store and playback boundary, a sync engine the test steers
/// (its wipe is the store's real one) and the fake cloud API.
class ServerRepoTest : public CloudApiTest
{
public: // the tables of cases reach into the fixture
    ServerRepoTest()
    {
        m_sync->onWipe = [this] { return m_store.wipeUserScopedData(); };
        m_expirySignals =
            m_expired->expired().listen([this](const SessionExpired &) { ++m_expiries; });
        ServerRepoSeams seams;
        // Offline, the calls without token (exchange, refresh) find nobody listening; the live
        // connection still has its fake cloud.
        seams.connect = [this](std::optional<std::string> token) {
            const auto url = m_offline && !token ? std::string("http://127.0.0.1:1") : m_cloudUrl;
            return ZavroServerConnection::create(url, &m_globals, std::move(token));
        };
        seams.sync = [this] { return m_sync; };
        seams.expiredNotifier = [this] { return m_expired; };
        seams.playbackBoundary = [this] { return m_boundary; };
        seams.documents = [this] { return m_documents; };
        seams.timers = m_timers;
        m_repo = std::make_unique<ServerRepoImpl>(m_dao, m_store, std::move(seams));
        EXPECT_TRUE(runTask(m_boundary->initialize(std::nullopt)));
    }

    Result<ServerAuthSession> signIn(const FakeCloudAccount &account, bool discard = false)
    {
        m_cloudAuth.signsIn(account);
        return runTask(m_repo->exchangeToken("identity_token_of_" + account.userId, discard));
    }
    std::optional<std::string> owner() { return runTask(m_store.readOwnerUserId()).value(); }
    std::optional<ParkedAccount> parked() { return runTask(m_store.readParkedAccount()).value(); }
    std::optional<DbServerAuthSession> storedRow() { return runTask(m_dao.getSession()).value(); }
    std::int64_t epoch() { return runTask(m_store.readPlaybackAccountEpoch()).value(); }
    /// Whether playback is bound to `user` at the current epoch.
    bool playbackBoundTo(const std::string &user)
    {
        return m_handles.isActiveAccount(epoch(), user);
    }
    /// A team document of some cloud organisation, as an earlier account would leave it.
    void addCloudDocument()
    {
        ASSERT_TRUE(runTask(m_db->customStatement(
            "INSERT INTO documents (id, type, crdt_state, org_id, created_hlc, updated_hlc) "
            "VALUES ('doc_1', 'entity', '{}', 'org_old', 'h', 'h')")));
    }
    /// The bearer of the last call the live connection made.
    std::string liveBearer()
    {
        m_cloud.scriptJson("/api/v1/videos/video_1/url", 200, R"({"url":"https://cdn.test/v"})");
        const auto url = runTask(m_repo->getVideoPlaybackUrl("video_1"));
        if (!url)
            return url.failure().message().value_or("failed");
        const auto &headers = m_cloud.requests().back().headers;
        const auto it = headers.find("authorization");
        return it == headers.end() ? std::string{} : it->second;
    }

    std::string m_cloudUrl = m_cloud.baseUrl();
    bool m_offline = false;
    /// The sign-in's deadline runs on it.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    QTemporaryDir m_dir;
    std::unique_ptr<ZavroDb> m_db = std::make_unique<ZavroDb>(
        m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration());
    CrdtDao m_crdt{*m_db};
    std::shared_ptr<CrdtDocumentRepositoryImpl> m_documents =
        std::make_shared<CrdtDocumentRepositoryImpl>(m_crdt);
    InMemorySecureStore m_secrets;
    ServerDao m_dao{*m_db, m_secrets};
    NoMediaToDelete m_media;
    AccountLocalStateStore m_store{*m_db, m_media, m_secrets};
    std::shared_ptr<FakeSyncManager> m_sync = std::make_shared<FakeSyncManager>();
    PlaybackHandleRegistry m_handles;
    std::shared_ptr<PlaybackAccountBoundary> m_boundary = std::make_shared<PlaybackAccountBoundary>(
        PlaybackEpochStore{[this] { return m_store.readPlaybackAccountEpoch(); },
                           [this] { return m_store.incrementPlaybackAccountEpoch(); }},
        m_handles, [] { return noQuiesce(); });
    std::shared_ptr<SessionExpiredNotifier> m_expired = std::make_shared<SessionExpiredNotifier>();
    Subscription m_expirySignals;
    int m_expiries = 0;
    FakeCloudAuth m_cloudAuth{m_cloud};
    std::unique_ptr<ServerRepoImpl> m_repo;

private:
    static QCoro::Task<> noQuiesce() { co_return; }
};

} // namespace zavro::test

#include "tests/app/di/registered_app_test.h"

#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/scene_container/view/workspace_route_host.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/routing/app_route.h"
#include "app/shared/presentation/active_playback_registry.h"
#include "data/services/media_server/media_server_impl.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/media/media_server.h"
#include "domain/features/permissions/permission_context_source.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include "core/config/source_globals.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <filesystem>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *team = "team_1";
constexpr const char *sessionId = "session_abc123def456";

/// The App's real registrations over a database on disk and the real media server; a
/// two-camera session with two scenes, both videos downloaded from the checked-in fixture.
class WorkspaceEndToEndTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        // A coach of the team, so that its documents have an organisation to sync under.
        EntityMembership membership;
        membership.entityId = team;
        membership.orgId = "org_1";
        membership.roles = {MemberRole::Trainer};
        session.entityMemberships.push_back(membership);
        m_auth->setSession(session);
        m_locator.registerSingleton<AuthStateRepository>(m_auth);
        m_locator.registerSingleton<OnlineStateRepository>(
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
        m_locator.registerSingleton<EntityVisibilityRepository>(
            std::make_shared<FakeEntityVisibilityRepository>());
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        initialise(m_locator);
        // The coach of the team; the App's own provider is built with the root view.
        PermissionContext coach;
        coach.userId = "user_1";
        coach.memberships.push_back(membership);
        m_locator.registerSingleton<PermissionContextSource>(
            std::make_shared<FixedPermissionContextSource>(coach));

        const std::filesystem::path fixture = ZAVRO_FIXTURES_DIR "/video_player/hls";
        for (const char *video : {"v1", "v2"}) {
            const auto dir = m_locator.get<SourceGlobals>()->mediaDownloadDir() / video / "HlsHevc";
            std::filesystem::create_directories(dir);
            std::filesystem::copy_file(fixture / "playlist.m3u8", dir / "playlist-vod.m3u8");
            for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
                std::filesystem::copy_file(fixture / segment, dir / segment);
        }
        ASSERT_TRUE(runTask(m_locator.get<MediaServer>()->start()).ok());

        auto documents = m_locator.get<DocumentRepository>();
        DocumentBuilder document(sessionId, "session");
        document.entity(team).field("title", "Derby").field("entityId", team);
        document.video("v1", {{"id", "v1"},
                              {"cameraId", "cam-1"},
                              {"startedAt", "2024-03-01T10:00:00Z"},
                              {"durationMs", 3000},
                              {"storageState", "local"}});
        document.video("v2", {{"id", "v2"},
                              {"cameraId", "cam-2"},
                              {"startedAt", "2024-03-01T10:00:00Z"},
                              {"durationMs", 3000},
                              {"storageState", "local"}});
        const auto written = runTask(documents->upsertDocument(document.build()));
        ASSERT_TRUE(written.ok()) << written.failure().toString();
        for (const auto &[id, at] : {std::pair{"scene_aaaaaaaaaaaa", "2024-03-01T10:00:01Z"},
                                     std::pair{"scene_bbbbbbbbbbbb", "2024-03-01T10:00:02Z"}}) {
            DocumentBuilder scene(id, "scene");
            scene.entity(team).parent(sessionId).field("timestamp", at).field("durationMs", 500);
            const auto sceneWritten = runTask(documents->upsertDocument(scene.build()));
            ASSERT_TRUE(sceneWritten.ok()) << sceneWritten.failure().toString();
        }
    }

    void TearDown() override
    {
        m_host.reset();
        QTest::qWait(300);
        if (auto server = m_locator.getIfRegistered<MediaServer>()) {
            EXPECT_TRUE(runTask(server->pause()).ok());
        }
    }

    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    ServiceLocator m_locator;
    std::unique_ptr<WorkspaceRouteHost> m_host;
};

} // namespace

TEST_F(WorkspaceEndToEndTest, TheRouteOpensTheSessionsWorkspaceAndClosingDisposesItsPlayers)
{
    m_host = std::make_unique<WorkspaceRouteHost>(m_locator, nullptr);
    const auto ref = SceneContainerRef(SessionContainerRef{team, sessionId}).toLocation();
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
    ASSERT_EQ(m_host->kind(), "session");
    ASSERT_NE(m_host->gate(), nullptr);
    EXPECT_EQ(m_host->gate()->view(), "workspace");
    auto *page = m_host->gate()->page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        runUntil([&] { return page->status() == "ready" && page->scenes().size() == 2; }, 10s));
    EXPECT_EQ(page->title(), "Derby");
    ASSERT_NE(page->player(), nullptr);
    // The external display follows this page.
    EXPECT_EQ(m_locator.get<ActivePlaybackRegistry>()->current(), page->activePlayback());

    page->selectScene(QStringLiteral("scene_bbbbbbbbbbbb"));
    EXPECT_EQ(page->selectedSceneId(), "scene_bbbbbbbbbbbb");

    const auto vod = page->player()->vodPlayer();
    const auto live = page->player()->livePlayer();
    ASSERT_TRUE(vod && live);
    m_host->setLocation(QString());
    EXPECT_EQ(m_host->kind(), "none");
    EXPECT_EQ(m_locator.get<ActivePlaybackRegistry>()->current(), std::nullopt);
    EXPECT_TRUE(runUntil([&] { return vod->isDisposed() && live->isDisposed(); }, 10s));
}

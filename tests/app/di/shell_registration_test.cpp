/*
 * Starts the app with a signed-in team member and faked servers, then checks two links between
 * registered services: a purged video document that deletes cached pictures, and the logout flow
 * that gets its callbacks from the locator. SetUp puts the fakes in place before initialise, so
 * the start already sees the session. The tests then work on real files in the folders the app's
 * globals name.
 */
#include "tests/app/di/registered_app_test.h"

#include "app/di/shell_registration.h"
#include "app/shared/services/file_cache.h"
#include "app/shared/services/session_thumbnail_cache.h"
#include "app/shared/views/account/logout_flow.h"
#include "core/config/app_globals.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "domain/features/sync/sync_manager.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zavro;
using namespace zavro::test;

namespace {

constexpr const char *shellTeam = "team_1";

class ShellRegistrationTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        // The session is complete before initialise runs, because the services started there can
        // read it at once.
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        // A member of the team, so that its documents have an organisation to sync under.
        EntityMembership membership;
        membership.entityId = shellTeam;
        membership.orgId = "org_1";
        session.entityMemberships.push_back(membership);
        m_auth->setSession(session);
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<MediaServer>(m_locator, std::make_shared<FakeMediaServer>());
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator, std::make_shared<FakeOnlineStateRepository>());
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        initialise(m_locator);
    }

    // Shared with the locator, so a session set here is the one the services see.
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    ServiceLocator m_locator;
};

} // namespace

TEST_F(ShellRegistrationTest, AVideoPurgedInTheStoreLosesItsCachedThumbnails)
{
    const auto cache = m_locator.get<SessionThumbnailCache>();
    EXPECT_EQ(m_locator.get<SessionThumbnailCache>(), cache); // one instance for the process
    const auto folder = m_locator.get<AppGlobals>()->imageCacheDir();
    EXPECT_EQ(cache->files().config().folder, folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // A picture an earlier run left behind.
    const auto picture = folder / FileCache::fileNameOf("cam_1:official");
    // The stream is a temporary: it is closed at the end of the statement, so the file is complete
    // before the document is written.
    std::ofstream(picture) << "png";

    DocumentBuilder session("session_1", "session");
    // The video's id is the part of the cache key before the colon, which is how cam_1 leads to
    // the picture stored for cam_1:official.
    session.entity(shellTeam).video(
        "cam_1", {{"id", "cam_1"}, {"cameraId", "cam"}, {"storageState", "purged"}});
    ASSERT_TRUE(runTask(m_locator.get<DocumentRepository>()->upsertDocument(session)));
    // The deletion follows the stored change and need not be done when the upsert returns, so the
    // test polls for it.
    EXPECT_TRUE(runUntil([&] { return !std::filesystem::exists(picture); }));
}

TEST_F(ShellRegistrationTest, TheLogoutFlowReachesTheRegisteredServices)
{
    std::vector<std::string> went;
    // The callback keeps a reference to the list above, which therefore has to outlive the
    // services.
    const auto services = logoutFlowServices(
        m_locator, [&went](const std::string &location) { went.push_back(location); });
    EXPECT_EQ(services.deletions, m_locator.get<PendingSessionDeletions>());
    EXPECT_EQ(services.sync, m_locator.get<SyncManager>());
    // The dialog offers to delete the offline videos once it knows their bytes: the segments
    // of both cache layouts, without playlists or sidecars.
    const auto downloads = m_locator.get<SourceGlobals>()->mediaDownloadDir();
    std::filesystem::create_directories(downloads / "m1/HlsHevc");
    std::filesystem::create_directories(downloads / "v2/owner/1/t1");
    // The two segments give 700 + 300 = 1000 bytes. The playlist and the JSON sidecar hold a few
    // bytes too, so counting either would push the total past the expected value.
    std::ofstream(downloads / "m1/HlsHevc/0.ts") << std::string(700, 'x');
    std::ofstream(downloads / "m1/HlsHevc/playlist-vod.m3u8") << "#EXTM3U\n";
    // The colons of the segment's name are percent-encoded as %3A in the file name.
    std::ofstream(downloads / "v2/owner/1/t1/t1%3A0%3A0.ts") << std::string(300, 'x');
    std::ofstream(downloads / "v2/owner/1/t1/t1%3A0%3A0.ts.json") << "{}";
    ASSERT_TRUE(services.totalCacheBytes);
    const auto total = runTask(services.totalCacheBytes());
    ASSERT_TRUE(total.ok()) << total.failure().toString();
    EXPECT_EQ(total.value(), 1000);
    // The logout callback is only checked for being set; calling it would start a real logout.
    ASSERT_TRUE(services.logout);
    services.go("/home");
    EXPECT_EQ(went, std::vector<std::string>{"/home"});
}

#include "tests/app/di/registered_app_test.h"

#include "app/features/entity/entity_page_controller.h"
#include "core/locator/service_locator.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/fakes/fake_cloud_shares.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace zavro;
using namespace zavro::test;

namespace {

/// The inbox team's page as the router builds it, over the App's real registrations and the
/// cloud's share endpoints on 127.0.0.1.
class InboxRefreshRegistrationTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        m_config.apiBaseUrl = m_cloud.baseUrl();
        initialise(m_locator);
        // The App registers its box container and the signed-in context when it runs; this test
        // runs no App.
        m_locator.registerSingleton<ZavroBoxStateSource>(std::make_shared<FakeBoxStateSource>());
        m_locator.registerSingleton<PermissionContextSource>(
            std::make_shared<FixedPermissionContextSource>(PermissionContext::empty()));
    }

    FakeHttpPeer m_cloud;
    FakeCloudShares m_shares{m_cloud};
    ServiceLocator m_locator;
};

} // namespace

TEST_F(InboxRefreshRegistrationTest, PullToRefreshOnTheInboxPollsEveryImportedShare)
{
    const std::string token = "tok" + std::string(40, 'a') + "1";
    ASSERT_TRUE(runTask(m_locator.get<InboxRepo>()->upsertSharePointer(token)).ok());
    m_shares.status(token, 200, FakeCloudShares::statusAnswer("live", 4));

    EntityPageController page(inboxEntityId, EntityPageControllerServices::from(m_locator));
    page.refresh();
    EXPECT_TRUE(runUntil([&] { return m_shares.statusPolls(token) == 1; }))
        << "the pull to refresh asks the cloud for the share's status";
    // The round goes on to fill the pointer from its snapshot; it ends before the App it runs in
    // does, or it would carry on into the next test over services already gone.
    EXPECT_TRUE(runUntil([&] { return m_shares.snapshotFetches(token) == 1; }));
    QTest::qWait(500);
}

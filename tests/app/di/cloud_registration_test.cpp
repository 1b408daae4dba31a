/*
 * Starts the app's registrations against two local HTTP peers and checks which peer each
 * registered client talks to. The fixture writes the peers' addresses into the configuration
 * before the start, and the tests then resolve services from the locator, run their calls and read
 * what the peers recorded. Separate locators without that configuration show what is left out.
 */
#include "tests/app/di/registered_app_test.h"

#include "tests/fakes/fake_http_peer.h"

#include "app/di/cloud_registration.h"
#include "data/services/app_update/app_update_service_impl.h"
#include "data/services/remote/zavro_server_connection.h"
#include "domain/features/app_update/app_update_service.h"
#include "domain/features/changelog/changelog_repository.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

class CloudRegistrationTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        // Both addresses must be set before initialise(), since the clients are registered from
        // this configuration.
        m_config.apiBaseUrl = m_cloud.baseUrl();
        m_config.shortLinkBaseUrl = m_links.baseUrl();
        initialise(m_locator);
    }

    // The peers are declared before the locator, so they are destroyed after the services that may
    // still be connected to them.
    FakeHttpPeer m_cloud;
    FakeHttpPeer m_links;
    ServiceLocator m_locator;
};

TEST_F(CloudRegistrationTest, ReleaseNotesGoToTheConfiguredCloudWithoutAToken)
{
    m_cloud.scriptJson("/api/v1/changelog/1.4.2", 200,
                       R"({"version":"1.4.2","bodyDe":"Neu","bodyEn":"New"})");
    const auto notes = m_locator.get<GetChangelogEntryUseCase>();
    const auto entry = runTask((*notes)("1.4.2"));
    ASSERT_TRUE(entry) << entry.failure().toString();
    EXPECT_EQ(entry->bodyEn, "New");
    ASSERT_EQ(m_cloud.requestCount("/api/v1/changelog/1.4.2"), 1);
    const auto &request = m_cloud.requests().back();
    EXPECT_FALSE(request.headers.contains("authorization"));
    // The cloud headers of the running build go with it.
    EXPECT_EQ(request.headers.at("x-app-platform"), "macos");
    EXPECT_EQ(m_locator.get<ChangelogRepository>(), m_locator.get<ChangelogRepository>());
}

TEST_F(CloudRegistrationTest, EveryServerConnectionIsANewOneAndTheLinkServiceHasOne)
{
    // A bearer set on one connection must never ride along on another's calls.
    const auto first = m_locator.get<ZavroServerConnection>();
    const auto second = m_locator.get<ZavroServerConnection>();
    EXPECT_NE(first, second);
    first->setToken("token_of_first");
    m_cloud.scriptJson("/api/v1/users/me/membership-summary", 200, R"({"organizations":[]})");
    // The reply alone would not show a leaked token; the recorded request headers below do.
    ASSERT_TRUE(runTask(second->api().getMembershipSummary()));
    EXPECT_FALSE(m_cloud.requests().back().headers.contains("authorization"));

    const auto links = m_locator.get<ZavroLinkConnection>();
    EXPECT_EQ(links, m_locator.get<ZavroLinkConnection>());
    m_links.script("/api/links", FakeReply{201});
    ASSERT_TRUE(runTask(links->api().registerLink("abc123", "https://share.zavro.app/s/abc123")));
    EXPECT_EQ(m_links.requestCount("/api/links"), 1);
    EXPECT_EQ(m_cloud.requestCount("/api/links"), 0);
}

TEST_F(CloudRegistrationTest, TheUpdateCheckIsTheRealOneWithAConfigurationAndNoneWithout)
{
    const auto service = m_locator.get<AppUpdateService>();
    // Both keys must lead to one object. The cast brings the pointers to the same type, so the
    // comparison holds even if the base sits at an offset.
    EXPECT_EQ(service.get(),
              static_cast<AppUpdateService *>(m_locator.get<AppUpdateServiceImpl>().get()));

    ServiceLocator bare;
    registerAppUpdateService(bare);
    const auto status = runTask(bare.get<AppUpdateService>()->checkForUpdates(true));
    EXPECT_EQ(status, AppUpdateStatus{});
    EXPECT_FALSE(bare.isRegistered<AppUpdateServiceImpl>());
    // Without a configuration this call returns normally and leaves the connection unregistered.
    registerCloudClients(bare);
    EXPECT_FALSE(bare.isRegistered<ZavroServerConnection>());
}

} // namespace

#include "app/di/box_registration.h"

#include "tests/app/di/registered_app_test.h"

#include "core/locator/service_locator.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_last_url_store.h"
#include "data/repositories/box/recording_repo.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/repositories/online/online_state_repository_impl.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/box/recorder_trust.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {
class BoxRegistrationTest : public RegisteredAppTest
{
protected:
    ServiceLocator m_locator;
};
} // namespace

TEST_F(BoxRegistrationTest, TheStoresShareTheAppsDatabaseAndSecureStoreAndGuestBoxesStayUntrusted)
{
    initialise(m_locator);
    ASSERT_NE(m_locator.get<RecorderDiscovery>(), nullptr);

    const auto tokens = m_locator.get<RecorderAdminTokenStore>();
    ASSERT_TRUE(runTask(tokens->storeToken("box-1", "admin-token")).ok());
    EXPECT_EQ(m_secrets->values().at("recorder_token_box-1"), "admin-token");
    EXPECT_TRUE(tokens->hasKnownToken("box-1"));

    const auto lastUrl = m_locator.get<RecorderLastUrlStore>();
    ASSERT_TRUE(runTask(lastUrl->write("http://192.168.8.20")).ok());
    EXPECT_EQ(runTask(lastUrl->read()).value(), std::optional<std::string>("http://192.168.8.20"));

    m_locator.get<GuestBoxRegistry>()->add("guest-box");
    const auto trust = m_locator.get<TrustedRecorderStore>();
    EXPECT_FALSE(runTask(trust->pin("guest-box", {})).ok());
    EXPECT_TRUE(runTask(m_locator.get<RecordingRepo>()->getAllRecordings()).ok());
}

TEST_F(BoxRegistrationTest, PinsAndAdminTokensOfOneRunCountInTheNext)
{
    initialise(m_locator);
    ASSERT_TRUE(runTask(m_locator.get<TrustedRecorderStore>()->pin(
                            "box-1", {RecorderVerification::Setup, "http://192.168.8.20", "fp"}))
                    .ok());
    ASSERT_TRUE(runTask(m_locator.get<RecorderAdminTokenStore>()->storeToken("box-2", "tok")).ok());

    ServiceLocator next;
    initialise(next);
    const auto trust = next.get<RecorderTrust>();
    EXPECT_EQ(trust.get(), static_cast<RecorderTrust *>(next.get<TrustedRecorderStore>().get()));
    EXPECT_TRUE(trust->confirmsRecorder("box-1"));
    EXPECT_FALSE(trust->confirmsRecorder("box-2"));
    EXPECT_TRUE(next.get<RecorderAdminTokenStore>()->hasKnownToken("box-2"));
}

TEST_F(BoxRegistrationTest, TheOnlineStateFollowsTheRegisteredLinksAndReplaysToEveryReader)
{
    registerOnlineState(m_locator);
    initialise(m_locator);
    const auto online = m_locator.get<OnlineStateRepository>();
    ASSERT_NE(dynamic_cast<OnlineStateRepositoryImpl *>(online.get()), nullptr);
    std::vector<OnlineState> seen;
    auto subscription = online->watch().listen([&](const OnlineState &s) { seen.push_back(s); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen.front().recorderReachable);
    runTask(online->refreshNow("app_resumed"));
    EXPECT_EQ(seen.back().lastTrigger, "manual_refresh:app_resumed");
}

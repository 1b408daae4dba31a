#include "tests/app/di/registered_app_test.h"

#include "tests/fakes/fake_cloud_auth.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_identity_server.h"

#include "data/repositories/server/server_repo_impl.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/watch_entity_memberships_use_case.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

class AccountRegistrationTest : public RegisteredAppTest
{
protected:
    AccountRegistrationTest()
    {
        m_config.apiBaseUrl = m_cloud.baseUrl();
        m_config.identityBaseUrl = m_identity.baseUrl();
        m_identity.addUser("ann", {"secret pass", "user_a", "ann@example.test"});
    }

    /// What the identity client does: the password grant, form-encoded, for an access token.
    std::string identityToken(const std::string &username, const std::string &password)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QString::fromStdString(m_config.keycloakTokenUrl())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QUrlQuery form;
        form.addQueryItem("grant_type", "password");
        form.addQueryItem("client_id", QString::fromStdString(m_config.clientId));
        form.addQueryItem("username", QString::fromStdString(username));
        form.addQueryItem("password", QString::fromStdString(password));
        QNetworkReply *reply = network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        EXPECT_TRUE(runUntil([reply] { return reply->isFinished(); }));
        const auto body = reply->readAll().toStdString();
        reply->deleteLater();
        const auto json = nlohmann::json::parse(body, nullptr, false);
        return json.is_object() && json.contains("access_token")
                   ? json["access_token"].get<std::string>()
                   : std::string{};
    }

    FakeHttpPeer m_cloud;
    FakeCloudAuth m_cloudAuth{m_cloud};
    FakeIdentityServer m_identity;
};

TEST_F(AccountRegistrationTest, ANewUserSignsInStaysSignedInAcrossARestartAndSignsOut)
{
    ServiceLocator first;
    initialise(first);
    EXPECT_FALSE(first.get<AuthStateRepository>()->current()); // a fresh device starts signed out

    EXPECT_EQ(identityToken("ann", "wrong"), "");
    const auto token = identityToken("ann", "secret pass");
    ASSERT_FALSE(token.empty());
    EXPECT_NE(FakeIdentityServer::claimsOf(token).find("\"sub\":\"user_a\""), std::string::npos);

    FakeCloudAccount ann;
    ann.teams = {"team_1"};
    m_cloudAuth.signsIn(ann);
    const auto session = runTask((*first.get<LoginServerUseCase>())({token, std::nullopt}));
    ASSERT_TRUE(session) << session.failure().toString();
    EXPECT_EQ(m_cloud.requests().back().headers.at("authorization"), "Bearer " + token);

    const auto auth = first.get<AuthStateRepository>();
    ASSERT_TRUE(runUntil([&] { return auth->current().has_value(); }));
    EXPECT_EQ(auth->current()->session.userId, "user_a");
    std::vector<EntityMembership> memberships;
    auto listening = first.get<WatchEntityMembershipsUseCase>()->call().listen(
        [&](const std::vector<EntityMembership> &m) { memberships = m; });
    ASSERT_EQ(memberships.size(), 1u);
    EXPECT_EQ(memberships[0].entityId, "team_1");
    // Playback moved to the new account in the one store the account markers live in.
    EXPECT_GE(runTask(first.get<AccountLocalStateStore>()->readPlaybackAccountEpoch()).value(), 1);
    // Download grants come from the signed-in account's cloud.
    m_cloud.scriptJson("/api/v1/videos/video_1/download-url", 200,
                       R"({"url":"https://cdn.test/video_1.mp4"})");
    auto grant =
        runTask(first.get<CloudGrantRegistry>()->resolve("video_1", GrantPurpose::Download));
    EXPECT_EQ(grant, "https://cdn.test/video_1.mp4");
    listening.cancel();
    first.reset();

    // A restart without network starts signed in from the stored session.
    ServiceLocator second;
    initialise(second);
    const auto restarted = second.get<AuthStateRepository>();
    ASSERT_TRUE(restarted->current());
    EXPECT_EQ(restarted->current()->session.userId, "user_a");
    ASSERT_TRUE(runTask((*second.get<LogoutServerUseCase>())(false)));
    ASSERT_TRUE(runUntil([&] { return !restarted->current().has_value(); }));
    EXPECT_FALSE(runTask(second.get<AccountLocalStateStore>()->readOwnerUserId()).value());
}

} // namespace

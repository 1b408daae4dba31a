#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// An account of the fake cloud: what its sign-in and refresh answers carry.
struct FakeCloudAccount
{
    std::string userId = "user_a";
    std::string name = "Ann";
    std::string email = "ann@example.test";
    std::string token = "cloud_token_a";
    std::string refreshToken = "cloud_refresh_a";
    std::vector<std::string> teams;
    std::optional<std::string> personalEntityId;
    std::optional<std::string> orgId = "org_a";
    /// The version marker; none leaves it out.
    std::optional<int> v = 2;
};

/// The cloud's answer to the sign-in exchange or the refresh, in its own wire keys.
inline std::string cloudSessionAnswer(const FakeCloudAccount &account)
{
    nlohmann::ordered_json memberships = nlohmann::ordered_json::array();
    for (const auto &team : account.teams)
        memberships.push_back({{"entity_id", team}, {"roles", {"coach"}}});
    nlohmann::ordered_json user = {{"id", account.userId},
                                   {"name", account.name},
                                   {"email", account.email},
                                   {"organizations", nlohmann::ordered_json::array()},
                                   {"entity_memberships", memberships}};
    if (account.orgId)
        user["organizations"].push_back({{"id", *account.orgId}, {"name", "Club"}});
    if (account.personalEntityId)
        user["personal_entity_id"] = *account.personalEntityId;
    nlohmann::ordered_json answer = {{"token", account.token},
                                     {"refresh_token", account.refreshToken},
                                     {"expires_at", "2030-01-01T00:00:00Z"},
                                     {"user", user}};
    if (account.v)
        answer["v"] = *account.v;
    if (account.orgId)
        answer["primary_org_id"] = *account.orgId;
    return answer.dump();
}

/// The auth endpoints of the fake cloud API, scripted on a `FakeHttpPeer`.
struct FakeCloudAuth
{
    static constexpr const char *exchangePath = "/api/v1/auth/exchange";
    static constexpr const char *refreshPath = "/api/v1/auth/refresh";
    static constexpr const char *logoutPath = "/api/v1/auth/logout";

    explicit FakeCloudAuth(FakeHttpPeer &peer) : cloud(peer)
    {
        cloud.scriptJson(logoutPath, 200, "{}");
    }
    void signsIn(const FakeCloudAccount &account)
    {
        cloud.scriptJson(exchangePath, 200, cloudSessionAnswer(account));
    }
    void refreshes(const FakeCloudAccount &account)
    {
        cloud.scriptJson(refreshPath, 200, cloudSessionAnswer(account));
    }
    void refusesRefresh() { cloud.scriptJson(refreshPath, 401, R"({"message":"expired"})"); }
    /// The refresh gets no answer until the peer's `releaseHeld()`.
    void holdsRefresh(const FakeCloudAccount &account)
    {
        FakeReply reply;
        reply.headers = {{"content-type", "application/json"}};
        reply.body = QByteArray::fromStdString(cloudSessionAnswer(account));
        reply.hold = true;
        cloud.script(refreshPath, std::move(reply));
    }

    FakeHttpPeer &cloud;
};

} // namespace zavro::test

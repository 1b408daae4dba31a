#include "domain/features/box/recorder_compatibility.h"

#include <gtest/gtest.h>

#include <set>

using namespace zavro;

namespace {

RecorderHealth box(RecorderMode mode, std::vector<std::string> orgs = {},
                   std::vector<std::string> teams = {}, std::optional<int> protocol = 1)
{
    RecorderHealth health;
    health.recorderBaseUrl = "http://192.168.8.20";
    health.recorderId = "box-1";
    health.mode = mode;
    health.authorizedOrgIds = std::move(orgs);
    for (auto &team : teams)
        health.entities.push_back({team, "Team " + team, std::nullopt});
    health.protocolVersion = protocol;
    return health;
}

ServerAuthSession session(std::vector<EntityMembership> memberships = {})
{
    ServerAuthSession s;
    s.userId = "u1";
    s.orgs = {OrgClaim{}};
    s.orgs.front().id = "org-1";
    s.entityMemberships = std::move(memberships);
    return s;
}

EntityMembership member(const char *team, std::set<MemberRole> roles, bool admin = false)
{
    EntityMembership m;
    m.entityId = team;
    m.roles = std::move(roles);
    m.isTeamAdmin = admin;
    return m;
}

} // namespace

TEST(SessionRecorderCompatibilityPolicy, RatesEachBoxAgainstTheAccountAndItsAdminTokens)
{
    using R = RecorderIncompatibility;
    struct Case
    {
        const char *name;
        RecorderHealth health;
        std::optional<ServerAuthSession> session;
        bool administers;
        std::optional<R> expected;
    };
    const Case cases[] = {
        {"protocol 0 is too old", box(RecorderMode::Community, {}, {}, 0), std::nullopt, true,
         R::ProtocolTooOld},
        {"pro box signed out", box(RecorderMode::Pro), std::nullopt, false, R::ModeMismatch},
        {"pro box signed out with admin token", box(RecorderMode::Pro), std::nullopt, true,
         std::nullopt},
        {"pro box without shared org or team", box(RecorderMode::Pro, {"org-9"}, {"t9"}),
         session({member("t9", {MemberRole::Spieler})}), false, R::NoSharedOrg},
        {"pro box with shared org", box(RecorderMode::Pro, {"org-1"}), session(), false,
         std::nullopt},
        {"pro box with a trainer's team", box(RecorderMode::Pro, {}, {"t1"}),
         session({member("t1", {MemberRole::Trainer})}), false, std::nullopt},
        {"pro box with a team admin's team", box(RecorderMode::Pro, {}, {"t1"}),
         session({member("t1", {}, true)}), false, std::nullopt},
        {"pro box with an admin token", box(RecorderMode::Pro, {"org-9"}), session(), true,
         std::nullopt},
        {"community box signed out", box(RecorderMode::Community), std::nullopt, false,
         std::nullopt},
        {"community box signed in", box(RecorderMode::Community), session(), false, R::ForeignBox},
        {"community box administered", box(RecorderMode::Community), session(), true, std::nullopt},
        {"missing protocol is not too old", box(RecorderMode::Community, {}, {}, std::nullopt),
         std::nullopt, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SessionRecorderCompatibilityPolicy policy(
            1, [&] { return c.session; },
            [&](const std::string &id) { return c.administers && id == "box-1"; });
        EXPECT_EQ(policy.assess(c.health), c.expected);
    }
}

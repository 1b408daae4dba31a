/*
 * Rates recorder boxes against the signed-in account and returns the first reason they do not fit,
 * or nothing. The policy gets a minimum protocol and two callbacks, one for the current session
 * and one telling whether an admin token exists for a box. The protocol is judged first, an admin
 * token then lifts the other objections, and after that the box's mode decides what the session
 * must show.
 */
#include "domain/features/box/recorder_compatibility.h"

#include <gtest/gtest.h>

#include <set>

using namespace zavro;

namespace {

// A box in its plainest form: no organisations, no teams and protocol 1, which equals the minimum
// used below. Cases add just what they test, and passing nullopt stands for a box that reports no
// protocol.
RecorderHealth compatibilityBox(RecorderMode mode, std::vector<std::string> orgs = {},
                                std::vector<std::string> teams = {},
                                std::optional<int> protocol = 1)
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

// The account always belongs to org-1, so a box shares an organisation with it exactly when it
// lists that id. Teams come from the argument alone.
ServerAuthSession compatibilitySession(std::vector<EntityMembership> memberships = {})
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
    // The first case holds an admin token and still fails, which shows that the token does not
    // excuse an old protocol. A missing protocol, by contrast, passes.
    const Case cases[] = {
        {"protocol 0 is too old", compatibilityBox(RecorderMode::Community, {}, {}, 0),
         std::nullopt, true, R::ProtocolTooOld},
        {"pro box signed out", compatibilityBox(RecorderMode::Pro), std::nullopt, false,
         R::ModeMismatch},
        {"pro box signed out with admin token", compatibilityBox(RecorderMode::Pro), std::nullopt,
         true, std::nullopt},
        {"pro box without shared org or team",
         compatibilityBox(RecorderMode::Pro, {"org-9"}, {"t9"}),
         compatibilitySession({member("t9", {MemberRole::Spieler})}), false, R::NoSharedOrg},
        {"pro box with shared org", compatibilityBox(RecorderMode::Pro, {"org-1"}),
         compatibilitySession(), false, std::nullopt},
        {"pro box with a trainer's team", compatibilityBox(RecorderMode::Pro, {}, {"t1"}),
         compatibilitySession({member("t1", {MemberRole::Trainer})}), false, std::nullopt},
        {"pro box with a team admin's team", compatibilityBox(RecorderMode::Pro, {}, {"t1"}),
         compatibilitySession({member("t1", {}, true)}), false, std::nullopt},
        {"pro box with an admin token", compatibilityBox(RecorderMode::Pro, {"org-9"}),
         compatibilitySession(), true, std::nullopt},
        {"community box signed out", compatibilityBox(RecorderMode::Community), std::nullopt, false,
         std::nullopt},
        {"community box signed in", compatibilityBox(RecorderMode::Community),
         compatibilitySession(), false, R::ForeignBox},
        {"community box administered", compatibilityBox(RecorderMode::Community),
         compatibilitySession(), true, std::nullopt},
        {"missing protocol is not too old",
         compatibilityBox(RecorderMode::Community, {}, {}, std::nullopt), std::nullopt, false,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The callbacks capture the loop's case by reference, which works because the policy lives
        // no longer than one round. The token callback answers for "box-1" alone, so a policy
        // asking with a different id would fail the administered cases.
        const SessionRecorderCompatibilityPolicy policy(
            1, [&] { return c.session; },
            [&](const std::string &id) { return c.administers && id == "box-1"; });
        // A shared team counts through a staff role or team admin rights: t1 passes for a trainer
        // and for an admin without roles, but t9 is not enough for a plain player. A community box
        // works the other way round: signed out it fits, and signed in it is foreign unless
        // administered.
        EXPECT_EQ(policy.assess(c.health), c.expected);
    }
}

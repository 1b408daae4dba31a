/*
 * Tests the permission context as a value: its lookups by id, its JSON form in both directions,
 * and the source that hands out one fixed context. A single well-filled context serves most tests,
 * so a field lost on the way through JSON shows up as an inequality. The lookups and the parser
 * are strict: empty ids match nothing, and malformed fields fail the whole parse.
 */
#include "domain/features/permissions/permission_context.h"
#include "domain/features/permissions/permission_context_source.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

PermissionContext fullContext()
{
    PermissionContext context;
    context.userId = "user-1";
    // Two memberships name the same team with different roles, which is what lets the lookup test
    // tell the first from the second.
    context.memberships = {EntityMembership{"team-1", {MemberRole::Spieler}},
                           EntityMembership{"team-1", {MemberRole::Trainer}, "org-1", true}};
    context.boxAdminFor = {"box-1"};
    // Written out of order, so that the sorted JSON array can be checked.
    context.boxAdminEntities = {"team-9", "team-2"};
    context.connectedRecorderIds = {"box-1"};
    context.communityRecorders = {"box-1"};
    context.isSuperAdmin = true;
    context.debugEnabled = true;
    context.serverMembershipHint = MembershipHint{
        2,
        3,
        {MembershipHintOrg{"o1", "Club", "club", std::nullopt, true, {{"team-1", "U17"}}}},
        system_clock::time_point{} + milliseconds{1'709'287'200'123}};
    context.ownRosterSlotIds = std::set<std::string>{"slot-1"};
    context.personalEntityId = "personal-1";
    return context;
}

} // namespace

TEST(PermissionContext, MembershipForReturnsTheFirstMembershipOfTheTeam)
{
    const auto context = fullContext();
    const auto found = context.membershipFor("team-1");
    ASSERT_TRUE(found);
    // Only the roles of the first entry come back; the trainer role of the second is not merged
    // in. "team-2" below is merely an administered entity, which doesn't make it a membership.
    EXPECT_EQ(found->roles, std::set{MemberRole::Spieler});
    EXPECT_EQ(context.membershipFor("team-2"), std::nullopt);
}

TEST(PermissionContext, TheEmptyContextAndEmptyIdsGrantNothing)
{
    const auto empty = PermissionContext::empty();
    EXPECT_EQ(empty.membershipFor("team-1"), std::nullopt);
    EXPECT_FALSE(empty.isBoxAdminFor("box-1"));
    EXPECT_FALSE(empty.isBoxAdminForEntity("team-1"));
    EXPECT_FALSE(empty.isCommunityRecorder("box-1"));
    // The field is an optional set, and in the empty context it is present with no ids, which is
    // different from nullopt.
    EXPECT_EQ(empty.ownRosterSlotIds, std::set<std::string>{});

    // A record that carries an empty id must not make an empty scope id match.
    auto context = fullContext();
    context.memberships.push_back(EntityMembership{"", {MemberRole::Trainer}});
    context.boxAdminFor.insert("");
    context.boxAdminEntities.insert("");
    context.communityRecorders.insert("");
    // The empty id really is stored in all four places by now, so a plain search would find it.
    // The lookups have to turn down an empty id themselves.
    EXPECT_EQ(context.membershipFor(""), std::nullopt);
    EXPECT_FALSE(context.isBoxAdminFor(""));
    EXPECT_FALSE(context.isBoxAdminForEntity(""));
    EXPECT_FALSE(context.isCommunityRecorder(""));
}

TEST(PermissionContext, JsonFormRoundTripsWithSortedSetsAndNulls)
{
    auto context = fullContext();
    const auto json = context.toJson();
    EXPECT_EQ(json["box_admin_entities"].dump(), R"(["team-2","team-9"])");
    EXPECT_EQ(json["server_membership_hint"]["fetchedAt"], "2024-03-01T10:00:00.123Z");
    EXPECT_EQ(PermissionContext::fromJson(json).valueOrNull(), context);

    // An absent value is written as null and read back as nullopt.
    context.ownRosterSlotIds = std::nullopt;
    context.serverMembershipHint = std::nullopt;
    context.userId = std::nullopt;
    EXPECT_TRUE(context.toJson()["own_roster_slot_ids"].is_null());
    EXPECT_EQ(PermissionContext::fromJson(context.toJson()).valueOrNull(), context);

    // Missing keys are accepted and give the empty context. For the roster slots that means an
    // empty set, whereas an explicit null means nullopt.
    EXPECT_EQ(PermissionContext::fromJson(nlohmann::ordered_json::object()).valueOrNull(),
              PermissionContext::empty());
}

TEST(PermissionContext, JsonFormRejectsMalformedFields)
{
    // In order: an object where a list belongs, a membership without an entity id, a string where
    // a list belongs, a null among the ids, a hint with nothing but a count, and an array at the
    // top level. Each is valid JSON, so it is the shape that must be refused.
    for (const char *text : {R"({"memberships":{}})", R"({"memberships":[{"roles":[]}]})",
                             R"({"box_admin_for":"box-1"})", R"({"community_recorders":[null]})",
                             R"({"server_membership_hint":{"organizationCount":1}})", R"([])"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PermissionContext::fromJson(nlohmann::ordered_json::parse(text)).ok());
    }
}

TEST(FixedPermissionContextSource, HandsItsOneContextToEveryListener)
{
    const FixedPermissionContextSource source(fullContext());
    std::vector<PermissionContext> first;
    std::vector<PermissionContext> second;
    // The context arrives during listen() and exactly once, as the comparison with a one-element
    // vector shows.
    auto a = source.watch().listen([&](const auto &c) { first.push_back(c); });
    auto b = source.watch().listen([&](const auto &c) { second.push_back(c); });
    EXPECT_EQ(first, std::vector{fullContext()});
    EXPECT_EQ(second, std::vector{fullContext()});
    EXPECT_EQ(source.current(), fullContext());
    EXPECT_EQ(FixedPermissionContextSource().current(), PermissionContext::empty());
}

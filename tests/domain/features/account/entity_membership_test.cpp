/*
 * Pins how an account's team memberships and organisation claims behave as values: the derived
 * player-only question, the JSON form, and the looser reading of sign-in words. Most cases compare
 * whole records with ==, so a field that decodes wrongly fails the test even when no line names
 * it. Stored records go through fromJson, which refuses unknown roles and tagging modes, while the
 * ...FromWire functions answer the same words with nothing or a fallback. Keep those two paths
 * apart when changing either.
 */
#include "domain/features/account/entity_membership.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using json = nlohmann::ordered_json;

namespace {

// Both rights default to false here, and canViewSessionEvents and orgId keep the record's own
// defaults. The decoding test relies on that: a record with the optional keys left out must equal
// what this returns.
EntityMembership membership(std::set<MemberRole> roles, bool teamAdmin = false, bool canTag = false)
{
    EntityMembership m;
    m.entityId = "team-1";
    m.roles = std::move(roles);
    m.isTeamAdmin = teamAdmin;
    m.canTag = canTag;
    return m;
}

} // namespace

TEST(EntityMembership, IsPlayerOnlyOnlyWithPlayerOrParentRolesAndNoRights)
{
    using R = MemberRole;
    struct Case
    {
        const char *name;
        EntityMembership membership;
        bool playerOnly;
    };
    // A single right or a single staff role is enough to end player-only, even beside Spieler and
    // Eltern. The empty set is the edge case: having no role outside the two is not enough, at
    // least one of them must be present.
    const Case cases[] = {
        {"player and parent", membership({R::Spieler, R::Eltern}), true},
        {"parent only", membership({R::Eltern}), true},
        {"may tag", membership({R::Spieler, R::Eltern}, false, true), false},
        {"team admin", membership({R::Spieler, R::Eltern}, true), false},
        {"player and trainer", membership({R::Spieler, R::Trainer}), false},
        {"no roles", membership({}), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.membership.isPlayerOnly(), c.playerOnly);
    }
}

TEST(EntityMembership, WritesEveryKeyInOrderAndReadsItBack)
{
    // The roles go in as Eltern, Trainer but come out as "trainer","eltern": a std::set iterates
    // in its sorted order, so the text does not depend on how the caller listed them.
    auto m = membership({MemberRole::Eltern, MemberRole::Trainer}, true, true);
    m.taggingMode = TaggingMode::LiveOnly;
    // Comparing the dumped text rather than a JSON value pins the key order as well, and shows
    // that an absent orgId is written as null instead of being left out.
    EXPECT_EQ(m.toJson().dump(),
              R"({"entity_id":"team-1","roles":["trainer","eltern"],"org_id":null,)"
              R"("is_team_admin":true,"can_tag":true,"can_view_session_events":true,)"
              R"("tagging_mode":"liveOnly"})");
    const auto back = EntityMembership::fromJson(m.toJson());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, m);
}

TEST(EntityMembership, DecodesStoredRecordsByTheRecordRules)
{
    struct Case
    {
        const char *text;
        std::optional<EntityMembership> expected;
    };
    // With just the two required keys given, both rights must decode to false, the tagging mode to
    // its default and the organisation to none.
    auto withDefaults = membership({MemberRole::Spieler});
    // The matching text lists "spieler" twice and carries an unknown key. The set folds the repeat
    // and the extra key is ignored, so neither makes the record fail.
    auto duplicates = membership({MemberRole::Spieler, MemberRole::Betreuer});
    // Starts from the defaults and changes what the loosely typed text must yield: the numbers 7
    // and 12 become texts, 1 and 0 become true and false, and "yes" becomes false without an
    // error.
    auto lenient = withDefaults;
    lenient.entityId = "7";
    lenient.isTeamAdmin = true;
    lenient.canTag = false;
    lenient.canViewSessionEvents = false;
    lenient.orgId = "12";
    const Case cases[] = {
        {R"({"entity_id":"team-1","roles":["spieler"]})", withDefaults},
        {R"({"entity_id":"team-1","roles":["spieler","betreuer","spieler"],"extra":1})",
         duplicates},
        // Texts take any value's text form; flags accept numbers and only the text "true".
        {R"({"entity_id":7,"roles":["spieler"],"org_id":12,"is_team_admin":1,"can_tag":"yes",)"
         R"("can_view_session_events":0})",
         lenient},
        {R"({"entity_id":"team-1","roles":["spieler"],"tagging_mode":"LIVEONLY"})", std::nullopt},
        {R"({"entity_id":"team-1","roles":["coach"]})", std::nullopt},
        {R"({"entity_id":"team-1","roles":[5]})", std::nullopt},
        {R"({"entity_id":"team-1"})", std::nullopt},
        {R"({"entity_id":"team-1","roles":"spieler"})", std::nullopt},
        {R"({"roles":["spieler"]})", std::nullopt},
        {R"(["team-1"])", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = EntityMembership::fromJson(json::parse(c.text));
        EXPECT_EQ(decoded.valueOrNull(), c.expected);
        // A refused record must also report the decoding kind, so that callers can tell bad data
        // from other failures.
        if (!c.expected) {
            EXPECT_EQ(decoded.failure().kind(), Failure::decoding().kind());
        }
    }
}

// These readers are case-sensitive, yet they differ on a miss: an unknown role gives nullopt, so
// the caller can drop it, while an unknown or absent tagging mode gives Full. The same "LIVEONLY"
// makes a stored record fail.
TEST(EntityMembership, SignInWordsDropUnknownRolesAndFallBackToFullTagging)
{
    EXPECT_EQ(memberRoleFromWire("spieler"), MemberRole::Spieler);
    EXPECT_EQ(memberRoleFromWire("coach"), std::nullopt);
    EXPECT_EQ(memberRoleFromWire("Trainer"), std::nullopt);
    EXPECT_EQ(taggingModeFromWire("liveOnly"), TaggingMode::LiveOnly);
    EXPECT_EQ(taggingModeFromWire("none"), TaggingMode::None);
    EXPECT_EQ(taggingModeFromWire("LIVEONLY"), TaggingMode::Full);
    EXPECT_EQ(taggingModeFromWire(std::nullopt), TaggingMode::Full);
    EXPECT_EQ(taggingModeText(TaggingMode::LiveOnly), "TaggingMode.liveOnly");
}

TEST(OrgClaim, DecodesRequiredKeysAndTellsThePersonalCollective)
{
    // is_admin as 1 reads as true and is_primary as "yes" reads as false, the same flag rules as
    // for memberships.
    const auto claim = OrgClaim::fromJson(
        json::parse(R"({"id":"o1","kind":"personal_collective","is_admin":1,"is_primary":"yes"})"));
    ASSERT_TRUE(claim.ok());
    EXPECT_EQ(*claim, (OrgClaim{"o1", "personal_collective", true, false}));
    EXPECT_TRUE(claim->isPersonalCollective());
    // The kind has to match in full; "personal" alone does not count as the personal collective.
    EXPECT_FALSE((OrgClaim{"o2", "personal", true, true}).isPersonalCollective());
    EXPECT_EQ(OrgClaim::fromJson(claim->toJson()).valueOrNull(), *claim);

    // A claim has no optional keys to fall back on here: leaving out is_primary fails, and so does
    // a kind that is present but null.
    for (const char *text : {R"({"id":"o1","kind":"club","is_admin":true})",
                             R"({"id":"o1","kind":null,"is_admin":true,"is_primary":true})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(OrgClaim::fromJson(json::parse(text)).ok());
    }
}

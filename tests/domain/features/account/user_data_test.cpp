/*
 * Checks the user record that is stored as text: toJson returns a string and
 * UserDataMapper::fromJson takes one, so parsing errors and bad records come back through the same
 * result. The older "memberships" list is required even when empty, whereas the later lists and
 * flags fall back to defaults. Nested records keep their own strict rules and can refuse the whole
 * user.
 */
#include "domain/features/account/user_data.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using Json = nlohmann::ordered_json;

TEST(UserData, WritesEveryKeyInOrderWithAnEmptyMembershipList)
{
    UserData data;
    data.id = "u1";
    data.name = "Ann";
    data.email = "a@example.test";
    // Unset optional values are written as null and empty lists as [], so the text holds all ten
    // keys. Reading it back must give an equal value with an equal hash.
    EXPECT_EQ(
        data.toJson(),
        R"({"id":"u1","name":"Ann","email":"a@example.test","memberships":[],"org_name":null,)"
        R"("is_super_admin":false,"entity_memberships":[],"orgs":[],"sammel_org_id":null,)"
        R"("personal_entity_id":null})");
    EXPECT_EQ(UserDataMapper::fromJson(data.toJson()).valueOrNull(), data);
    EXPECT_EQ(std::hash<UserData>{}(data),
              std::hash<UserData>{}(*UserDataMapper::fromJson(data.toJson())));
}

TEST(UserData, ReadsDefaultsAndRefusesWhatItCannotKeep)
{
    struct Case
    {
        const char *text;
        bool decodes;
    };
    // A nested record is not skipped when it is bad: an incomplete membership, the role "coach" or
    // the mode "LIVEONLY" fails the user. A repeated role is harmless, since the roles form a set.
    const Case cases[] = {
        {R"({"id":"u","name":"n","email":"e","memberships":[]})", true},
        {R"({"id":"u","name":"n","email":"e"})", false},
        {R"({"id":"u","name":"n","memberships":[]})", false},
        {R"({"id":"u","name":"n","email":"e","memberships":[{"id":1}]})", false},
        {R"({"id":"u","name":"n","email":"e","memberships":[],"entity_memberships":[{"entity_id":"x","roles":["coach"]}]})",
         false},
        {R"({"id":"u","name":"n","email":"e","memberships":[],"entity_memberships":[{"entity_id":"x","roles":["spieler"],"tagging_mode":"LIVEONLY"}]})",
         false},
        {R"({"id":"u","name":"n","email":"e","memberships":[],"entity_memberships":[{"entity_id":"x","roles":["spieler","spieler"]}]})",
         true},
        {"not json", false},
        {"[]", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto data = UserDataMapper::fromJson(c.text);
        EXPECT_EQ(data.ok(), c.decodes);
        if (!data) {
            // Text that is not JSON must end as a decoding failure too, not as an exception from
            // the parser.
            EXPECT_EQ(data.failure().kind(), FailureKind::Decoding);
        }
    }
    const auto data =
        UserDataMapper::fromJson(R"({"id":"u","name":"n","email":"e","memberships":[]})");
    EXPECT_FALSE(data->isSuperAdmin);
    EXPECT_TRUE(data->entityMemberships.empty());
    EXPECT_TRUE(data->orgs.empty());
}

} // namespace
} // namespace zavro

/*
 * Checks how the answer of a token exchange is decoded, tested for its version and turned into the
 * user record that gets stored. Each test takes a new copy of one full answer, edits it where
 * needed and passes it to fromMap. Decoding and the version check are separate steps, so an answer
 * can decode well and still be refused by requireV2. The conversion to user data is more lenient
 * than the reader of the stored form, and one test holds the two against each other.
 */
#include "data/services/remote/responses/exchange_response.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using Json = nlohmann::ordered_json;

// Returns a new value on each call, so tests may edit it freely. The data is mixed on purpose:
// org_id names the second organization, the flags are a number and a text, the first membership
// has a role and a tagging mode that the stored form refuses, and an unknown key has to be
// ignored.
Json answer()
{
    return Json::parse(R"({
        "token": "tok", "refresh_token": "ref", "expires_at": "2030-01-01T00:00:00Z", "v": 2,
        "org_id": "o2",
        "user": {
            "id": "u1", "name": "Ann", "email": "a@example.test",
            "organizations": [{"id": "o1", "name": "One"}, {"id": "o2", "name": "Two"}],
            "orgs": [{"id": "o2", "kind": "club", "is_admin": 1, "is_primary": "yes"}],
            "is_super_admin": true,
            "entity_memberships": [
                {"entity_id": "e1", "roles": ["spieler", "coach"], "tagging_mode": "LIVEONLY"},
                {"entity_id": "e2", "roles": ["trainer"], "can_tag": true, "tagging_mode": "none",
                 "can_view_session_events": false, "org_id": "o2"}
            ],
            "personal_entity_id": "pe", "unknown": {"ignored": true}
        }
    })");
}

TEST(ExchangeResponse, RequiresVersionTwoAndNamesWhatItGot)
{
    struct Case
    {
        const char *v;
        std::optional<std::string> refusal;
    };
    // The version may be a number or a text. Null and an absent key give the same message; a
    // nullptr row stands for the absent key.
    const Case cases[] = {
        {"2", std::nullopt},
        {R"("2")", std::nullopt},
        {"3", "InvalidJwtVersionException(expected v=2, got 3)"},
        {"null", "InvalidJwtVersionException(expected v=2, got <missing>)"},
        {nullptr, "InvalidJwtVersionException(expected v=2, got <missing>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v ? c.v : "absent");
        auto json = answer();
        if (c.v)
            json["v"] = Json::parse(c.v);
        else
            json.erase("v");
        // A wrong version does not fail the decoding, so whoever uses the response must call
        // requireV2 as well.
        const auto response = ExchangeResponse::fromMap(json);
        ASSERT_TRUE(response) << response.failure().toString();
        const auto checked = response->requireV2();
        EXPECT_EQ(checked ? std::nullopt : checked.failure().message(), c.refusal);
    }
}

TEST(ExchangeResponse, AMissingRequiredKeyFailsTheWholeAnswer)
{
    // A path has one key for a top-level member or two for a member inside user; both lengths must
    // lead to a decoding failure.
    for (const auto &path :
         {std::vector<std::string>{"expires_at"}, {"token"}, {"user"}, {"user", "email"}}) {
        SCOPED_TRACE(path.back());
        auto json = answer();
        if (path.size() == 1)
            json.erase(path[0]);
        else
            json[path[0]].erase(path[1]);
        const auto response = ExchangeResponse::fromMap(json);
        ASSERT_FALSE(response);
        EXPECT_EQ(response.failure().kind(), FailureKind::Decoding);
    }
    auto json = answer();
    // Strictness reaches into the lists: one org entry without its kind fails the whole answer
    // instead of being skipped.
    json["user"]["orgs"][0].erase("kind");
    EXPECT_FALSE(ExchangeResponse::fromMap(json));
}

TEST(ExchangeResponse, BecomesTheStoredRecordDroppingWhatTheStoreWouldRefuse)
{
    const auto response = ExchangeResponse::fromMap(answer());
    ASSERT_TRUE(response) << response.failure().toString();
    // The organization name is looked up by the id passed in, so o2 gives "Two". With nullopt, as
    // at the end of the conversion checks, there is no name.
    const auto data = response->toUserData(response->orgId);
    EXPECT_EQ(data.orgName, "Two");
    EXPECT_TRUE(data.isSuperAdmin);
    EXPECT_TRUE(data.memberships.empty());
    ASSERT_EQ(data.entityMemberships.size(), 2u);
    // The unknown role coach is dropped while spieler stays, so one unreadable role does not cost
    // the membership.
    EXPECT_EQ(data.entityMemberships[0].roles, std::set<MemberRole>{MemberRole::Spieler});
    // The unknown mode LIVEONLY falls back to Full, whereas the known text none in the second
    // membership is kept.
    EXPECT_EQ(data.entityMemberships[0].taggingMode, TaggingMode::Full);
    // This right is absent in the first membership and defaults to true; the second one says
    // false.
    EXPECT_TRUE(data.entityMemberships[0].canViewSessionEvents);
    EXPECT_EQ(data.entityMemberships[1].taggingMode, TaggingMode::None);
    EXPECT_FALSE(data.entityMemberships[1].canViewSessionEvents);
    ASSERT_EQ(data.orgs.size(), 1u);
    // A flag given as the number 1 counts as true, but the text "yes" does not.
    EXPECT_TRUE(data.orgs[0].isAdmin);
    EXPECT_FALSE(data.orgs[0].isPrimary);
    EXPECT_EQ(data.personalEntityId, "pe");
    EXPECT_EQ(response->toUserData(std::nullopt).orgName, std::nullopt);

    // The stored form of the same membership texts refuses what the conversion dropped.
    auto stored = Json::parse(data.toJson());
    stored["entity_memberships"][0]["roles"] = Json::array({"spieler", "coach"});
    EXPECT_FALSE(UserDataMapper::fromJson(stored.dump()));
    // Parsing again discards the edited roles, so the refusal that follows comes from the tagging
    // mode alone.
    stored = Json::parse(data.toJson());
    stored["entity_memberships"][0]["tagging_mode"] = "LIVEONLY";
    EXPECT_FALSE(UserDataMapper::fromJson(stored.dump()));
    // The unedited text reads back to an equal record, which shows that the edits caused both
    // refusals.
    EXPECT_EQ(UserDataMapper::fromJson(data.toJson()).valueOrNull(), data);
}

TEST(ExchangeResponse, OptionalListsStayAbsentAndTheTextFormMasksTheTokens)
{
    auto json = answer();
    json["user"].erase("organizations");
    json["user"].erase("orgs");
    json["user"].erase("entity_memberships");
    const auto response = ExchangeResponse::fromMap(json);
    ASSERT_TRUE(response);
    // Missing organizations become an empty list, while orgs and entity memberships stay absent,
    // so "not sent" remains distinct from "sent empty".
    EXPECT_TRUE(response->user.organizations.empty());
    EXPECT_FALSE(response->user.orgs);
    EXPECT_FALSE(response->user.entityMemberships);
    // The closing quote is part of the search because a bare tok would also match inside a word
    // such as token.
    EXPECT_EQ(response->toString().find("tok\""), std::string::npos);
    EXPECT_EQ(response->toString().find("ref\""), std::string::npos);
    EXPECT_NE(response->toString().find("[REDACTED]"), std::string::npos);

    const auto again = ExchangeResponse::fromMap(json);
    EXPECT_EQ(*response, *again);
    // Equal responses must hash alike, or lookups in unordered containers would miss them.
    EXPECT_EQ(std::hash<ExchangeResponse>{}(*response), std::hash<ExchangeResponse>{}(*again));
}

} // namespace
} // namespace zavro

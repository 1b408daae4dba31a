/*
 * Checks the signed-in session as a value, in its text and JSON forms, and as the source of the
 * repository's derived streams. One fully filled sample feeds nearly all tests, which copy it and
 * change the field under test. Tokens count for equality and hashing but are masked in every
 * printed or encoded form, so encoding a session loses them on purpose. The stream test builds on
 * that equality, because a repeat is recognised by comparing values.
 */
#include "domain/features/account/server_auth_session.h"

#include "tests/fakes/fake_auth_state_repository.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using json = nlohmann::ordered_json;

namespace {

// The fields are filled with distinct values so that a mix-up shows in a comparison. The claims
// are listed org-b before org-a, which lets the tests tell list order from sorted order.
ServerAuthSession serverAuthSample()
{
    ServerAuthSession s;
    s.token = "eyJhbGciOi.access-secret";
    s.refreshToken = "refresh-secret";
    s.userId = "user-1";
    s.name = "Kim Trainer";
    s.email = "kim@example.org";
    s.orgId = "org-b";
    s.orgName = "Club B";
    s.isSuperAdmin = true;
    s.entityMemberships = {EntityMembership{"team-1", {MemberRole::Trainer}, "org-b"}};
    s.orgs = {OrgClaim{"org-b", "club", true, true}, OrgClaim{"org-a", "club", false, false}};
    s.personalEntityId = "personal-1";
    return s;
}

// Replaces both sources of organisation ids in the sample, so a result can come from nothing but
// the two arguments.
std::vector<std::string> orgIds(std::vector<OrgClaim> claims, std::optional<std::string> orgId)
{
    auto s = serverAuthSample();
    s.orgs = std::move(claims);
    s.orgId = std::move(orgId);
    return s.allOrgIds();
}

} // namespace

TEST(ServerAuthSession, AllOrgIdsPrefersTheClaimsInListOrder)
{
    using V = std::vector<std::string>;
    const OrgClaim a{"A", "club", false, false};
    const OrgClaim b{"B", "club", false, false};
    // With claims B and A present, the separate orgId "C" is left out and the list order stays.
    // "C" counts once the claim list is empty, and with neither the result is an empty list.
    EXPECT_EQ(orgIds({b, a}, "C"), (V{"B", "A"}));
    EXPECT_EQ(orgIds({}, "C"), (V{"C"}));
    EXPECT_EQ(orgIds({}, std::nullopt), V{});
}

TEST(ServerAuthSession, SessionsDifferingOnlyInATokenAreDifferent)
{
    auto other = serverAuthSample();
    other.token = "another-access";
    EXPECT_NE(serverAuthSample(), other);
    // The hash has to take in the token too. Unequal hashes are not promised for unequal values in
    // general, so this holds for these two samples, while equal sessions must hash alike.
    EXPECT_NE(std::hash<ServerAuthSession>{}(serverAuthSample()),
              std::hash<ServerAuthSession>{}(other));
    EXPECT_EQ(std::hash<ServerAuthSession>{}(serverAuthSample()),
              std::hash<ServerAuthSession>{}(serverAuthSample()));
}

TEST(ServerAuthSession, TextAndJsonFormsNeverCarryATokenButKeepEverythingElse)
{
    const auto s = serverAuthSample();
    const AuthState state{s};
    // Covers the session and the AuthState around it, since the wrapper has its own toString and
    // toJson that could leak a token by themselves. Finding the mask and the email shows that the
    // fields are still written and not simply dropped.
    for (const auto &text :
         {s.toString(), s.toJson().dump(), state.toString(), state.toJson().dump()}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find("access-secret"), std::string::npos);
        EXPECT_EQ(text.find("refresh-secret"), std::string::npos);
        EXPECT_NE(text.find(maskedToken), std::string::npos);
        EXPECT_NE(text.find("kim@example.org"), std::string::npos);
    }

    const auto back = AuthState::fromJson(state.toJson());
    ASSERT_TRUE(back.ok());
    // The round trip gives back the mask in both token fields, so a decoded AuthState equals the
    // original in all but the tokens.
    auto expected = s;
    expected.token = maskedToken;
    expected.refreshToken = maskedToken;
    EXPECT_EQ(back->session, expected);
}

TEST(ServerAuthSession, DecodingFailsOnAMissingRequiredKeyOrABadNestedRecord)
{
    auto full = serverAuthSample().toJson();
    auto withoutEmail = full;
    withoutEmail.erase("email");
    auto badMembership = full;
    // One bad value deep in a nested membership must fail the whole session. Skipping that team
    // instead would silently change what the user may do.
    badMembership["entity_memberships"][0]["tagging_mode"] = "LIVEONLY";
    // The smallest text that decodes: five required keys, where an empty email is accepted because
    // the key is present. Everything else takes the record's defaults.
    auto minimal =
        json::parse(R"({"token":"t","refresh_token":"r","user_id":"u","name":"n","email":""})");

    EXPECT_FALSE(ServerAuthSession::fromJson(withoutEmail).ok());
    EXPECT_FALSE(ServerAuthSession::fromJson(badMembership).ok());
    EXPECT_FALSE(AuthState::fromJson(json::parse("{}")).ok());
    const auto decoded = ServerAuthSession::fromJson(minimal);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, (ServerAuthSession{"t", "r", "u", "n", ""}));
}

// Unlike allOrgIds, which keeps list order, authStateOrgIds sorts: claims b, a come out as a, b.
// It also accepts no state at all and answers with an empty list.
TEST(AuthStateRepository, OrgIdsAreSortedClaimsElseTheOrgIdElseNone)
{
    using V = std::vector<std::string>;
    auto claims = serverAuthSample();
    claims.orgs = {OrgClaim{"b", "club", false, false}, OrgClaim{"a", "club", false, false}};
    auto single = serverAuthSample();
    single.orgs = {};
    single.orgId = "x";
    auto none = single;
    none.orgId = std::nullopt;
    EXPECT_EQ(authStateOrgIds(AuthState{claims}), (V{"a", "b"}));
    EXPECT_EQ(authStateOrgIds(AuthState{single}), V{"x"});
    EXPECT_EQ(authStateOrgIds(AuthState{none}), V{});
    EXPECT_EQ(authStateOrgIds(std::nullopt), V{});
}

TEST(AuthStateRepository, DerivedStreamsReplayAndDropRepeats)
{
    test::FakeAuthStateRepository repository;
    std::vector<std::optional<AuthState>> states;
    std::vector<std::optional<std::string>> userIds;
    std::vector<std::optional<std::string>> tokens;
    std::vector<std::vector<std::string>> orgs;

    // The session is set before anyone listens, so the first value in each list below can come
    // only from the replay on subscribing.
    repository.setSession(serverAuthSample());
    auto s1 = repository.watch().listen([&](const auto &v) { states.push_back(v); });
    auto s2 = repository.watchUserId().listen([&](const auto &v) { userIds.push_back(v); });
    auto s3 = repository.watchToken().listen([&](const auto &v) { tokens.push_back(v); });
    auto s4 = repository.watchOrgIds().listen([&](const auto &v) { orgs.push_back(v); });
    ASSERT_EQ(states.size(), 1u); // the current state first
    EXPECT_EQ(states[0], AuthState{serverAuthSample()});

    // The same value again must not reach any listener; the next two sessions each change one
    // thing, first the teams and then the token.
    repository.setSession(serverAuthSample()); // a re-read of the same row
    auto moreTeams = serverAuthSample();
    moreTeams.entityMemberships.push_back(EntityMembership{"team-2", {MemberRole::Spieler}});
    repository.setSession(moreTeams);
    auto refreshed = moreTeams;
    refreshed.token = "renewed-access";
    repository.setSession(refreshed);
    repository.setSession(std::nullopt);

    // Four states arrive from five calls to setSession: the replayed sample, the extra team, the
    // new token and the sign-out. The repeated sample is missing.
    EXPECT_EQ(states.size(), 4u);
    EXPECT_EQ(states.back(), std::nullopt);
    EXPECT_EQ(repository.current(), std::nullopt);
    // Each derived stream drops repeats of its own value, not of the state. The extra team changes
    // the state but neither the user id nor the token, and the renewed token adds an entry to the
    // token list alone.
    EXPECT_EQ(userIds, (std::vector<std::optional<std::string>>{"user-1", std::nullopt}));
    EXPECT_EQ(tokens, (std::vector<std::optional<std::string>>{"eyJhbGciOi.access-secret",
                                                               "renewed-access", std::nullopt}));
    // The ids arrive sorted, and signing out yields an empty list rather than no event, so
    // listeners are told that the organisations are gone.
    EXPECT_EQ(orgs, (std::vector<std::vector<std::string>>{{"org-a", "org-b"}, {}}));
}

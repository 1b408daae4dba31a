/*
 * Pins down how listEntities merges the server's teams, the inbox count, the visibility decisions,
 * the known ids and the sign-in state into one ordered list. The helpers build small inputs and
 * reduce a result to its ids, so that a table row can state the expected order as plain strings.
 * Two further tests look at what ids alone can't show: the content of a stub and of the inbox
 * entity, and what becomes of a failing input.
 */
#include "domain/features/entities/watch_entities_use_case_impl.h"

#include "domain/features/account/server_auth_session.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

Entity entitiesTeam(const std::string &id)
{
    return Entity{.id = id, .name = "Team " + id};
}

// The record is filled by position, so a change to the order of its fields has to be followed
// here.
EntityVisibilityRecord decided(const std::string &id, EntityVisibilityStatus status,
                               const std::string &name = {})
{
    return {id, status, {}, name, std::nullopt};
}

// The ids are taken by value and moved into memberships that have nothing but their entityId set.
// Signed-out rows pass std::nullopt instead of calling this.
std::optional<AuthState> entitiesSignedIn(std::vector<std::string> memberIn,
                                          std::optional<std::string> personal = std::nullopt)
{
    ServerAuthSession session;
    session.userId = "user";
    session.personalEntityId = std::move(personal);
    for (auto &id : memberIn)
        session.entityMemberships.push_back({.entityId = std::move(id)});
    return AuthState{session};
}

// A failure and an empty list both come out as no ids. A test that has to tell them apart must
// check the result itself.
std::vector<std::string> entityIdsOf(const Result<std::vector<Entity>> &listed)
{
    std::vector<std::string> ids;
    if (listed)
        for (const auto &entity : listed.value())
            ids.push_back(entity.id);
    return ids;
}

TEST(ListEntities, CombinesDecisionsMembershipsDocumentsAndTheInbox)
{
    constexpr auto visible = EntityVisibilityStatus::Visible;
    constexpr auto hidden = EntityVisibilityStatus::Hidden;
    struct Case
    {
        const char *what;
        std::vector<Entity> server;
        int inbox;
        std::vector<EntityVisibilityRecord> records;
        std::set<std::string> known;
        std::optional<AuthState> auth;
        std::vector<std::string> listed;
    };
    // The known ids decide what a visible decision without a server entity means. "new" is not in
    // the set {"a"}, so it becomes a stub, while "gone" is in the set but not on the server, so it
    // counts as deleted and is dropped. In the first row "x" is on the server and known, but has
    // neither a membership nor a decision, so only "b" and "a" remain, in server order.
    const Case cases[] = {
        {"memberships alone list the teams in the server's order",
         {entitiesTeam("b"), entitiesTeam("x"), entitiesTeam("a")},
         0,
         {},
         {"a", "b", "x"},
         entitiesSignedIn({"a", "b"}),
         {"b", "a"}},
        {"a hidden decision beats a membership; a visible one needs none",
         {entitiesTeam("a"), entitiesTeam("b"), entitiesTeam("c")},
         0,
         {decided("a", hidden), decided("c", visible)},
         {"a", "b", "c"},
         entitiesSignedIn({"a", "b"}),
         {"b", "c"}},
        {"the personal entity is skipped even with a membership",
         {entitiesTeam("p"), entitiesTeam("a")},
         0,
         {},
         {"p", "a"},
         entitiesSignedIn({"p", "a"}, "p"),
         {"a"}},
        {"a visible decision without any document gives a stub",
         {entitiesTeam("a")},
         0,
         {decided("a", visible), decided("new", visible, "Neu")},
         {"a"},
         std::nullopt,
         {"a", "new"}},
        {"a visible decision for a deleted document lists nothing",
         {},
         0,
         {decided("gone", visible)},
         {"gone"},
         std::nullopt,
         {}},
        {"a hidden decision without a document gives no stub",
         {},
         0,
         {decided("h", hidden)},
         {},
         std::nullopt,
         {}},
        {"the inbox comes last once it holds an item",
         {entitiesTeam("a")},
         1,
         {decided("s", visible)},
         {"a"},
         entitiesSignedIn({"a"}),
         {"a", "s", "entity_inbox_local"}},
        {"signed out, only decisions count",
         {entitiesTeam("a"), entitiesTeam("b")},
         0,
         {decided("b", visible)},
         {"a", "b"},
         std::nullopt,
         {"b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            entityIdsOf(listEntities(c.server, Result<int>(c.inbox), c.records, c.known, c.auth)),
            c.listed)
            << c.what;
}

TEST(ListEntities, AStubCarriesTheCachedNameAndTheInboxItsFixedOne)
{
    // Nothing comes from the server here, so index 0 must be the stub and index 1 the inbox, which
    // the count of 2 brings in.
    const auto listed =
        listEntities(std::vector<Entity>{}, Result<int>(2),
                     {decided("new", EntityVisibilityStatus::Visible, "Neu")}, {}, std::nullopt);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed.value().size(), 2u);
    EXPECT_EQ(listed.value()[0].name, "Neu");
    EXPECT_TRUE(listed.value()[0].sceneContainerTypeConfigs.empty());
    EXPECT_EQ(listed.value()[1], inboxEntity());
    EXPECT_EQ(listed.value()[1].name, "Geteilt mit mir");
}

TEST(ListEntities, AFailingServerListGivesTheInboxAloneOrTheFailure)
{
    const Result<std::vector<Entity>> failing = Failure::server(500, "boom");
    // Three inbox items turn the failed server list into a success that holds the inbox alone.
    const auto withInbox = listEntities(failing, Result<int>(3), {}, {}, std::nullopt);
    ASSERT_TRUE(withInbox);
    EXPECT_EQ(entityIdsOf(withInbox), std::vector<std::string>{"entity_inbox_local"});

    // With a count of 0 there is nothing to list instead, so the server's own failure comes
    // through with its kind intact.
    const auto without = listEntities(failing, Result<int>(0), {}, {}, std::nullopt);
    ASSERT_FALSE(without);
    EXPECT_EQ(without.failure().kind(), FailureKind::Server);
    // A failing count counts as no item.
    EXPECT_FALSE(listEntities(failing, Result<int>(Failure::unknown()), {}, {}, std::nullopt));
}

} // namespace

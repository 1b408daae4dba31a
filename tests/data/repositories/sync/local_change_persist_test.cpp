/*
 * Checks which organisation a local write is stored under, both in the document row and in its
 * change-log rows. The main test runs a table of cases: it stores a first version while signed
 * out, optionally assigns an organisation, signs in if the case says so, writes a second version
 * and compares the rows. The other tests cover the teams of a session, a stored team document as
 * the source of the organisation, and the number of database round trips. The order matters, since
 * the sign-in state at the time of a write decides whether its route is derived.
 */
#include "tests/data/repositories/sync/sync_engine_fixture.h"

using namespace zavro;
using namespace zavro::test;

namespace {

/// How the written document finds its organisation.
enum class Scope {
    /// Carries the entity id of a team the account is a member of (team_a in org_a).
    MemberTeam,
    /// Carries the entity id of a team the account does not know, whose document is not stored.
    UnknownTeam,
    /// A session without entity id or parent whose home team the account does not know.
    UnknownHomeTeam,
    /// Neither entity id, nor parent, nor a team field.
    Nothing,
    /// A child of a stored document that has no organisation and no team.
    OrphanChild,
};

struct PersistCase
{
    const char *name;
    bool signedIn;
    Scope scope;
    // Assigned to the first version before the second write; without a value that version keeps
    // what the signed-out write gave it.
    std::optional<std::string> storedOrg;
    // Whether the second write is expected to succeed; the first one has to in every case.
    bool written;
    /// Of the new change-log row, the earlier rows, and the document row ("" none).
    std::string newRowsOrg;
    std::string earlierRowsOrg;
    std::string documentOrg;
};

class LocalChangePersist : public SyncEngineFixture
{
protected:
    // Builds the case's document. Calls with the same id and different times give two versions of
    // one document, told apart by their title ("t10" for 10).
    CrdtDocument version(const PersistCase &c, const std::string &id, std::int64_t millis)
    {
        switch (c.scope) {
        case Scope::MemberTeam: return document(id, "scene", "team_a", std::nullopt, millis);
        case Scope::UnknownTeam: return document(id, "scene", "team_x", std::nullopt, millis);
        case Scope::UnknownHomeTeam:
            // The unknown team stands in the home field alone, so the document has a foreign team
            // but no entity id that could be looked up.
            return withHomeEntity(document(id, "session", std::nullopt, std::nullopt, millis),
                                  std::string{SessionKeys::homeEntityId}, "team_x", 5);
        case Scope::Nothing: return document(id, "scene", std::nullopt, std::nullopt, millis);
        case Scope::OrphanChild: return document(id, "scene", std::nullopt, "parent_s", millis);
        }
        // Not reached for the enumerators, which all return above; it gives the function a result
        // for any other value.
        return document(id, "scene", std::nullopt, std::nullopt, millis);
    }
};

} // namespace

TEST_F(LocalChangePersist, StoresEachWriteUnderTheOrganisationItsRouteDecides)
{
    // The prefix of a name tells whether the second write happens signed out or signed in. For
    // "derived moves the document and its earlier rows", the first version is assigned to org_b,
    // then the signed-in write derives org_a from team_a, so the new row, the earlier rows and the
    // document all end in org_a. Where the write fails, the expectation for the new row is not
    // read.
    const std::vector<PersistCase> cases = {
        {"out: a member team is not consulted", false, Scope::MemberTeam, {}, true, "", "", ""},
        {"out: the stored org stays", false, Scope::MemberTeam, "org_b", true, "org_b", "org_b",
         "org_b"},
        {"out: an unknown team raises nothing", false, Scope::UnknownTeam, {}, true, "", "", ""},
        {"out: nothing to go by", false, Scope::Nothing, {}, true, "", "", ""},
        {"in: derived from the membership",
         true,
         Scope::MemberTeam,
         {},
         true,
         "org_a",
         "",
         "org_a"},
        {"in: derived equals stored", true, Scope::MemberTeam, "org_a", true, "org_a", "org_a",
         "org_a"},
        {"in: derived moves the document and its earlier rows", true, Scope::MemberTeam, "org_b",
         true, "org_a", "org_a", "org_a"},
        {"in: an unknown team fails", true, Scope::UnknownTeam, {}, false, "", "", ""},
        {"in: an unknown team fails and keeps the stored org", true, Scope::UnknownTeam, "org_b",
         false, "", "org_b", "org_b"},
        {"in: foreign without entity id clears the stored org", true, Scope::UnknownHomeTeam,
         "org_b", true, "", "", ""},
        {"in: foreign without entity id and without org",
         true,
         Scope::UnknownHomeTeam,
         {},
         true,
         "",
         "",
         ""},
        {"in: unreferenced takes the primary org",
         true,
         Scope::Nothing,
         {},
         true,
         "org_p",
         "",
         "org_p"},
        {"in: unreferenced keeps the stored org", true, Scope::Nothing, "org_b", true, "org_b",
         "org_b", "org_b"},
        {"in: a child whose parent has no org fails",
         true,
         Scope::OrphanChild,
         {},
         false,
         "",
         "",
         ""},
    };
    // Stored before any sign-in and thus without an organisation, which leaves the OrphanChild
    // scenes nothing to inherit.
    ASSERT_TRUE(write(document("parent_s", "session", std::nullopt, std::nullopt, 1)).ok());
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto id = "doc_" + std::to_string(n++);
        // The first version has to be stored even for the scopes that fail once signed in, so each
        // case starts signed out, whatever the case before it did.
        signOut();
        ASSERT_TRUE(write(version(c, id, 10)).ok());
        if (c.storedOrg) {
            ASSERT_TRUE(runTask(m_repo.reassignDocumentOrg(id, *c.storedOrg)).ok());
        }
        // Counted instead of assumed, because a first version with a home team can log more rows
        // than one with a title alone.
        const auto earlier = loggedOrgs(id).size();
        if (c.signedIn)
            signIn(session("org_p", {{"team_a", "org_a"}}));

        const auto written = write(version(c, id, 20));

        EXPECT_EQ(written.ok(), c.written);
        auto orgs = loggedOrgs(id);
        // The second version differs in its title alone, as the home field is built with the same
        // values again. A successful write therefore adds exactly one row and a failed one none.
        ASSERT_EQ(orgs.size(), earlier + (c.written ? 1 : 0));
        for (std::size_t i = 0; i < earlier; ++i)
            EXPECT_EQ(orgs[i], c.earlierRowsOrg) << "earlier row " << i;
        if (c.written) {
            EXPECT_EQ(orgs.back(), c.newRowsOrg);
        }
        EXPECT_EQ(documentOrg(id), c.documentOrg);
        if (!c.written) {
            // The whole write rolled back: the stored document is the first version.
            const auto stored = runTask(m_repo.getDocument(id)).value();
            ASSERT_TRUE(stored);
            // "t20" here would mean that the refused version had reached the document.
            EXPECT_EQ(stored->fields.find("title")->value.get(), "t10");
            // The two scopes that can fail, UnknownTeam and OrphanChild, both build scenes, hence
            // the fixed type in the text.
            EXPECT_EQ(written.failure().message().value_or(""),
                      "Cannot resolve tenant org for scene " + id);
        }
    }
}

TEST_F(LocalChangePersist, ASessionRoutesByItsHomeTeamThenByItsAwayTeam)
{
    signIn(session("org_p", {{"team_a", "org_a"}, {"team_b", "org_b"}}));
    auto both = withHomeEntity(document("s_home", "session", std::nullopt, std::nullopt, 10),
                               std::string{SessionKeys::homeEntityId}, "team_a", 5);
    both = withHomeEntity(std::move(both), std::string{SessionKeys::awayEntityId}, "team_b", 5);
    ASSERT_TRUE(write(both).ok());
    // Both teams are known and lead to different organisations, so org_a proves that the home team
    // is asked first.
    EXPECT_EQ(documentOrg("s_home"), "org_a");

    auto away = withHomeEntity(document("s_away", "session", std::nullopt, std::nullopt, 10),
                               std::string{SessionKeys::awayEntityId}, "team_b", 5);
    ASSERT_TRUE(write(away).ok());
    EXPECT_EQ(documentOrg("s_away"), "org_b");
    // This one write logs two rows, and both must carry the organisation of the away team.
    EXPECT_EQ(loggedOrgs("s_away"), std::vector<std::string>(2, "org_b"));
}

TEST_F(LocalChangePersist, AStoredEntityDocumentGivesItsOrganisationWithoutAMembership)
{
    signOut();
    ASSERT_TRUE(write(document("team_s", "entity", std::nullopt, std::nullopt, 10)).ok());
    ASSERT_TRUE(runTask(m_repo.reassignDocumentOrg("team_s", "org_s")).ok());
    // Without memberships the session knows nothing about team_s, so org_s can come from the
    // stored entity document alone.
    signIn(session("org_p", {}));
    ASSERT_TRUE(write(document("scene_s", "scene", "team_s", std::nullopt, 10)).ok());
    EXPECT_EQ(loggedOrgs("scene_s"), std::vector<std::string>{"org_s"});
}

TEST_F(LocalChangePersist, AWriteThatMovesItsDocumentWaitsForTheDatabaseOnce)
{
    signOut();
    ASSERT_TRUE(write(document("parent_m", "session", std::nullopt, std::nullopt, 1)).ok());
    ASSERT_TRUE(write(document("child_m", "scene", "team_a", "parent_m", 10)).ok());
    // Puts the first version under org_b, so that the next write has an earlier row to move to
    // org_a.
    ASSERT_TRUE(runTask(m_repo.reassignDocumentOrg("child_m", "org_b")).ok());
    signIn(session("org_p", {{"team_a", "org_a"}}));

    // Route, stored organisations, the move of the earlier rows, the row and the append: one job.
    const auto before = m_db.roundTrips();
    ASSERT_TRUE(write(document("child_m", "scene", "team_a", "parent_m", 20)).ok());
    // Doing any of these steps as a job of its own would raise the difference above 1.
    EXPECT_EQ(m_db.roundTrips() - before, 1);
    // Two rows, the moved one from the first write and the new one.
    EXPECT_EQ(loggedOrgs("child_m"), std::vector<std::string>(2, "org_a"));
    EXPECT_EQ(documentOrg("child_m"), "org_a");
}

/*
 * Saves scene tag definitions through the registered repository and checks what reaches the
 * documents table, the change log and the sync engine. The fixture signs in an account with one
 * team, team_1 of org_1, replaces the services that reach outside and then runs the app's start.
 * The tests read the tables directly with SQL. They show that a save is logged under the team's
 * organisation, and that a save which fails leaves no trace in either table.
 */
#include "tests/app/di/registered_app_test.h"

#include "core/locator/service_locator.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "domain/features/tags/scene_tag_definition_repository.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

/// The App's real start over a database on disk; what its registered document store writes for
/// a local save.
class LocalWriteRegistrationTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        EntityMembership team;
        // This membership is the link from team to organisation that a save needs: a definition
        // for team_1 is logged under org_1.
        team.entityId = "team_1";
        team.orgId = "org_1";
        session.entityMemberships.push_back(team);
        // The session is set before the start, so the services come up with the account already
        // signed in.
        m_auth->setSession(session);
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<MediaServer>(m_locator, std::make_shared<FakeMediaServer>());
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator, std::make_shared<FakeOnlineStateRepository>());
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        initialise(m_locator);
    }

    static SceneTagDefinition definition(const std::string &id, const std::string &label)
    {
        SceneTagDefinition d;
        d.id = id;
        d.label = label;
        // The team matches the membership from SetUp; a test that needs an unknown team overwrites
        // it.
        d.entityId = "team_1";
        d.ownerId = "user_1";
        return d;
    }

    Result<void> save(const SceneTagDefinition &d)
    {
        return runTask(m_locator.get<SceneTagDefinitionRepository>()->save(d));
    }

    /// The organisation of each change-log row of the document, in log order ("" for none).
    std::vector<std::string> loggedOrgs(const std::string &documentId)
    {
        // ifnull turns a missing organisation into an empty string. A NULL would come back as
        // another type, and the std::get below would throw. Ordering by id gives the order of
        // insertion.
        const auto rows = runTask(m_locator.get<ZavroDb>()->customSelect(
                                      "SELECT ifnull(org_id, '') FROM change_log WHERE "
                                      "document_id = ? ORDER BY id",
                                      {documentId}))
                              .value();
        std::vector<std::string> orgs;
        for (const auto &row : rows)
            orgs.push_back(std::get<std::string>(row.values()[0]));
        return orgs;
    }

    std::int64_t documentRows(const std::string &id)
    {
        // Counts instead of selecting the row, so an absent document reads as 0 and front() is
        // still valid.
        const auto rows = runTask(m_locator.get<ZavroDb>()->customSelect(
                                      "SELECT count(*) FROM documents WHERE id = ?", {id}))
                              .value();
        return std::get<std::int64_t>(rows.front().values()[0]);
    }

    // Shared with the locator, so a test could change the account after the start.
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    ServiceLocator m_locator;
};

} // namespace

TEST_F(LocalWriteRegistrationTest, ASavedTagDefinitionLogsItsChangesUnderItsTeamsOrganisation)
{
    ASSERT_TRUE(save(definition("tag_1", "Goal")).ok());
    // Seven registers and the tombstone flag, under the organisation of the account's team.
    EXPECT_EQ(loggedOrgs("tag_1"), std::vector<std::string>(8, "org_1"));
    // Only the label differs from the first save, so one row is added to the eight: 8 + 1 = 9.
    // Unchanged registers are not logged again.
    ASSERT_TRUE(save(definition("tag_1", "Tor")).ok());
    EXPECT_EQ(loggedOrgs("tag_1"), std::vector<std::string>(9, "org_1"));
    // The engine is registered, started and waits for a transport with what it could not send.
    EXPECT_EQ(m_locator.get<SyncManagerImpl>()->pendingCount(), 9u);
    // The interface and the implementation must resolve to one object, otherwise changes could be
    // counted on an engine that was never started.
    EXPECT_EQ(m_locator.get<SyncManager>().get(), m_locator.get<SyncManagerImpl>().get());
    // No peer confirmed any of them.
    EXPECT_EQ(runTask(m_locator.get<SyncManager>()->countUnconfirmedLocalChanges()).value(), 9);
}

TEST_F(LocalWriteRegistrationTest, ATeamOutsideTheAccountFailsTheSaveAndStoresNothing)
{
    auto foreign = definition("tag_3", "Goal");
    // The account has no membership for team_9, so there is no organisation to log the changes
    // under, and the save has to fail as a whole.
    foreign.entityId = "team_9";
    const auto saved = save(foreign);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.failure().message().value_or(""),
              "Cannot resolve tenant org for scene_tag_definition tag_3");
    EXPECT_EQ(documentRows("tag_3"), 0);
    EXPECT_TRUE(loggedOrgs("tag_3").empty());
}

TEST_F(LocalWriteRegistrationTest, AFailureAfterTheDocumentRowLeavesNeitherRowNorChanges)
{
    auto db = m_locator.get<ZavroDb>();
    // The trigger makes SQLite refuse each insert into change_log. The document row is written
    // before that, so it disappears only if both writes share one transaction.
    ASSERT_TRUE(runTask(db->customStatement("CREATE TRIGGER refuse_changes BEFORE INSERT ON "
                                            "change_log BEGIN SELECT RAISE(ABORT, 'refused'); "
                                            "END"))
                    .ok());
    EXPECT_FALSE(save(definition("tag_2", "Goal")).ok());
    EXPECT_EQ(documentRows("tag_2"), 0);
    EXPECT_TRUE(loggedOrgs("tag_2").empty());

    ASSERT_TRUE(runTask(db->customStatement("DROP TRIGGER refuse_changes")).ok());
    ASSERT_TRUE(save(definition("tag_2", "Goal")).ok());
    EXPECT_EQ(documentRows("tag_2"), 1);
    // The full eight rows again: the refused attempt must not leave registers remembered as
    // already logged.
    EXPECT_EQ(loggedOrgs("tag_2").size(), 8u);
}

/*
 * Checks how the team list is put together from stored entity documents, visibility decisions,
 * account memberships and the inbox's saved-scene count. The fixture subscribes to the list while
 * it is being constructed and keeps the newest value in m_latest; the tests then write documents,
 * decisions or sessions and run until that value has the expected shape. A change therefore has to
 * travel through the watches before it shows. The first test also feeds the same use case into the
 * one that adds an origin to the entries.
 */
#include "tests/data/repositories/server/server_repo_fixture.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_inbox_repo.h"

#include "data/repositories/entity_hub/entity_visibility_repository_impl.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "domain/features/account/membership_hint.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/entities/watch_entities_use_case_impl.h"
#include "domain/features/entities/watch_entities_with_origin_use_case_impl.h"

namespace zavro::test {
namespace {

/// The team list over the account's real entity documents and the real visibility store, with
/// the account and the inbox steered by the test.
class EntityListOnTheStore : public ServerRepoTest
{
protected:
    // Makes "personal" the personal entity as well, so naming it among the teams shows that it
    // stays off the list in spite of its membership and its document.
    void signInWithMemberships(std::vector<std::string> teams)
    {
        ServerAuthSession session;
        session.token = "token";
        session.userId = "user";
        session.personalEntityId = "personal";
        for (auto &id : teams)
            session.entityMemberships.push_back({.entityId = std::move(id)});
        m_auth->setSession(session);
    }
    void writeTeam(const std::string &id, const std::string &name, bool deleted = false)
    {
        DocumentBuilder team(id, "entity");
        team.field("name", name).flag("deleted", deleted);
        // A failed ASSERT leaves this helper and not the calling test, which carries on.
        ASSERT_TRUE(runTask(m_documents->upsertDocument(team.build())));
    }
    /// The ids of the list once it satisfies `done`.
    std::vector<std::string>
    idsWhen(const std::function<bool(const std::vector<std::string> &)> &done)
    {
        // The check on m_latest keeps `done` from running before a value has come. On a timeout
        // the current ids are printed and returned all the same.
        EXPECT_TRUE(runUntil([&] { return m_latest && done(ids()); }))
            << testing::PrintToString(ids());
        return ids();
    }
    // A missing value and a failure both read as an empty list, so the first test checks m_latest
    // itself before it looks at ids.
    std::vector<std::string> ids() const
    {
        std::vector<std::string> listed;
        if (m_latest && *m_latest)
            for (const auto &entity : m_latest->value())
                listed.push_back(entity.id);
        return listed;
    }

    // The members stand in the order they need each other: the visibility repository takes the DAO
    // and the account's watch, the use case takes the repository. Destruction runs backwards, so
    // the subscription goes first.
    EntityVisibilityDao m_visibilityDao{*m_db};
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeInboxRepo> m_inbox = std::make_shared<FakeInboxRepo>();
    std::shared_ptr<EntityVisibilityRepositoryImpl> m_visibility =
        std::make_shared<EntityVisibilityRepositoryImpl>(m_visibilityDao, m_auth->watch());
    // The empty owner gives a pointer that counts no references: the use case never deletes the
    // ServerRepo, and m_repo has to outlive it.
    std::shared_ptr<WatchEntitiesUseCaseImpl> m_useCase =
        std::make_shared<WatchEntitiesUseCaseImpl>(
            std::shared_ptr<ServerRepo>(std::shared_ptr<void>{}, m_repo.get()), m_inbox,
            m_visibility, m_auth);
    // Has to stand before m_listening: a value that comes while listen() is still running would be
    // lost if this were initialised afterwards.
    std::optional<Result<std::vector<Entity>>> m_latest;
    Subscription m_listening = m_useCase->call().listen(
        [this](const Result<std::vector<Entity>> &list) { m_latest = list; });
};

TEST_F(EntityListOnTheStore, DecisionsMembershipsAndDocumentsMakeTheList)
{
    ASSERT_TRUE(m_latest && *m_latest) << "seeded with an empty success";
    signInWithMemberships({"personal", "member", "hidden_member"});
    writeTeam("personal", "Ich");
    writeTeam("member", "Herren");
    writeTeam("hidden_member", "Damen");
    writeTeam("deleted", "Alt", true);
    // The decision outranks the membership for hidden_member, while the deleted document outranks
    // the visible decision for "deleted". "arriving" has a decision but no document yet, so member
    // and arriving remain of the five ids.
    ASSERT_TRUE(runTask(m_visibility->recordDecisions({
        {"hidden_member", EntityVisibilityStatus::Hidden, "Damen", std::nullopt},
        {"deleted", EntityVisibilityStatus::Visible, "Alt", std::nullopt},
        {"arriving", EntityVisibilityStatus::Visible, "Neu", std::string("rec-0123456789")},
    })));

    // The documents first, in the store's order, then the stubs.
    EXPECT_EQ(idsWhen([](const auto &ids) { return ids.size() == 2; }),
              (std::vector<std::string>{"member", "arriving"}));
    EXPECT_EQ(m_latest->value()[1].name, "Neu") << "a stub until its document arrives";
    EXPECT_TRUE(m_latest->value()[1].sceneContainerTypeConfigs.empty());

    // Its document takes its place; documents of equal age come in id order.
    writeTeam("arriving", "Neu angekommen");
    // The list has two ids before and after this write, so the wait looks at the name in front and
    // ignores the ids.
    EXPECT_EQ(
        idsWhen([this](const auto &) { return m_latest->value()[0].name == "Neu angekommen"; }),
        (std::vector<std::string>{"arriving", "member"}));
    EXPECT_TRUE(m_latest->value()[0].sceneContainerTypeConfigs.contains("game"));

    // One saved scene is enough to add the inbox's own entry, which comes after the teams.
    m_inbox->setSavedSceneCount(1);
    EXPECT_EQ(idsWhen([](const auto &ids) { return ids.size() == 3; }),
              (std::vector<std::string>{"arriving", "member", "entity_inbox_local"}));

    // Where each came from: the box through which it was chosen, else the organisation.
    std::optional<Result<std::vector<EntityWithOrigin>>> origins;
    // Holds an empty optional from the start, so the origin use case gets a value that says there
    // is no hint.
    class NoHint final : public WatchMembershipHintUseCase
    {
    public:
        Stream<std::optional<MembershipHint>> call() override { return m_hint.stream(); }
        BehaviorSubject<std::optional<MembershipHint>> m_hint{std::optional<MembershipHint>{}};
    };
    WatchEntitiesWithOriginUseCaseImpl withOrigin(m_useCase, m_visibility,
                                                  std::make_shared<NoHint>());
    auto originSub = withOrigin.call().listen(
        [&](const Result<std::vector<EntityWithOrigin>> &value) { origins = value; });
    ASSERT_TRUE(runUntil([&] { return origins && *origins && origins->value().size() == 3; }));
    // This test records no name for the recorder, so the label comes from its id: the last six
    // characters of rec-0123456789 give Box 456789.
    EXPECT_EQ(origins->value()[0].origin,
              EntityOrigin(RecorderOrigin{"rec-0123456789", "Box 456789"}));
    EXPECT_EQ(origins->value()[2].origin, EntityOrigin(NoOrigin{}));
}

// The test sets no memberships, so the recorded decision is what puts the document on the list.
TEST_F(EntityListOnTheStore, ASignOutKeepsTheDecisionsAndAWipeEmptiesThem)
{
    writeTeam("team", "Herren");
    ASSERT_TRUE(runTask(m_visibility->recordDecisions(
        {{"team", EntityVisibilityStatus::Visible, "Herren", std::nullopt}})));
    EXPECT_EQ(idsWhen([](const auto &ids) { return ids.size() == 1; }),
              std::vector<std::string>{"team"});
    m_auth->setSession(std::nullopt);
    // runTask waits for the wipe itself; the emptied list arrives through the watch, hence the
    // second wait.
    ASSERT_TRUE(runTask(m_visibility->wipeLocalState()));
    EXPECT_TRUE(idsWhen([](const auto &ids) { return ids.empty(); }).empty());
}

} // namespace
} // namespace zavro::test

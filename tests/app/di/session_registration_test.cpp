/*
 * Runs the session, scene, tag and deletion use cases against the App's real registrations and
 * database, with only the neighbours around them faked. SetUp signs in a trainer of one team,
 * registers the fakes and then starts the App, so each test begins with a complete locator. The
 * tests write through one use case and observe through another, or through the stored document.
 * Two of them unregister a service after the start, to show that it is looked up when it is needed
 * and not captured at start-up.
 */
#include "tests/app/di/registered_app_test.h"

#include "core/locator/service_locator.h"
#include "data/repositories/tags/scene_tag_definition_repository_impl.h"
#include "data/repositories/tags/tag_category_repository_impl.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/sessions/repositories/session_repository.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sessions/use_cases/create_session_use_case.h"
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_use_case.h"
#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_delete_local_session_use_case.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Sessions, tags and scenes all use this id, and the user's membership names it too; with another
// id the trainer's rights would not cover them.
constexpr const char *sessionRegTeam = "team_1";

/// The App's real start over a database on disk, with the neighbours of later subsystems as fakes
/// registered where their own registration will put them.
class SessionRegistrationTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        // A member of the team, so that its documents have an organisation to sync under.
        EntityMembership membership;
        membership.entityId = sessionRegTeam;
        membership.orgId = "org_1";
        membership.roles = {MemberRole::Trainer};
        session.entityMemberships.push_back(membership);
        m_auth->setSession(session);
        // The trainer's rights, as the App's context provider would give them.
        PermissionContext context;
        // The permission context repeats the user and memberships of the signed-in session, so
        // that rights and authorship speak of the same person.
        context.userId = session.userId;
        context.memberships = session.entityMemberships;
        ServiceReplacements::replace<PermissionContextSource>(
            m_locator, std::make_shared<FixedPermissionContextSource>(context));
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<MediaServer>(m_locator, std::make_shared<FakeMediaServer>());
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator, std::make_shared<FakeOnlineStateRepository>());
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        // The replacements have to be registered before this call. If the start fails fatally,
        // GoogleTest skips the test's body.
        initialise(m_locator);
    }

    std::string createTagDefinition(const std::string &label)
    {
        CreateSceneTagDefinitionRequest request;
        request.label = label;
        request.entityId = sessionRegTeam;
        EXPECT_TRUE(runTask(m_locator.get<CreateSceneTagDefinitionUseCase>()->call(request)).ok());
        // Declared before the subscription and so destroyed after it: the listener writes into
        // this vector for as long as it lives.
        std::vector<SceneTagDefinition> definitions;
        auto subscription = m_locator.get<WatchSceneTagDefinitionsUseCase>()
                                ->call(sessionRegTeam)
                                .listen([&definitions](const std::vector<SceneTagDefinition> &d) {
                                    definitions = d;
                                });
        // The request's result is only checked for success here; the new id is read from the
        // watch, which may need a moment to report it.
        EXPECT_TRUE(runUntil([&] { return !definitions.empty(); }));
        // The first entry is the right one only while the team has a single definition, so a test
        // calling this twice could get the other tag's id.
        return definitions.empty() ? std::string{} : definitions.front().id;
    }

    std::string createSession()
    {
        CreateSessionRequest request;
        request.name = "Cup final";
        request.type = "game";
        request.entityId = sessionRegTeam;
        // Two hours back leaves room for a scene placed one hour back to fall after the session's
        // start.
        request.startTime = std::chrono::system_clock::now() - 2h;
        auto created = runTask(m_locator.get<CreateSessionUseCase>()->call(request));
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded here
        // and the caller sees an empty id.
        EXPECT_TRUE(created.ok());
        return created.ok() ? created.value() : std::string{};
    }

    // Reads the flag from the stored document instead of asking a use case. A failed read or a
    // missing document gives nullopt, so the tests write "not deleted" as "differs from true",
    // which accepts both an absent flag and false.
    std::optional<bool> deletedFlagOf(const std::string &sessionId)
    {
        auto document = runTask(m_locator.get<DocumentRepository>()->getDocument(sessionId));
        if (!document.ok() || !document.value())
            return std::nullopt;
        return documentFlag(*document.value(), "deleted");
    }

    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    // Members of the derived class are destroyed before those of the base, so the locator goes
    // before the temporary directory that holds its database.
    ServiceLocator m_locator;
};

const Scene *onlyScene(const Session &session)
{
    // No event, several events, or a single event of another kind all give nullptr. The pointer
    // leads into the given session and is valid only as long as that is.
    if (session.events.size() != 1)
        return nullptr;
    return std::get_if<Scene>(&session.events.front());
}

} // namespace

TEST_F(SessionRegistrationTest, ASessionAndASceneWrittenThroughTheUseCasesAreSeenByTheWatch)
{
    const auto tagId = createTagDefinition("Goal");
    ASSERT_FALSE(tagId.empty());
    const auto sessionId = createSession();
    ASSERT_FALSE(sessionId.empty());

    CreateSceneRequest scene;
    scene.sessionId = sessionId;
    scene.entityId = sessionRegTeam;
    scene.startTime = std::chrono::system_clock::now() - 1h;
    scene.duration = 8s;
    scene.tags = {tagId};
    ASSERT_TRUE(runTask(m_locator.get<CreateSceneUseCase>()->call(scene)).ok());

    // Empty until the watch first reports; after that it holds the newest result, which may also
    // be a failure.
    std::optional<Result<Session>> latest;
    auto subscription = m_locator.get<WatchSessionUseCase>()
                            ->call({sessionRegTeam, sessionId})
                            .listen([&latest](const Result<Session> &s) { latest = s; });
    // The watch may report before the scene is part of the session, so the wait goes on until a
    // successful result carries exactly one scene.
    ASSERT_TRUE(runUntil([&] { return latest && latest->ok() && onlyScene(latest->value()); }));
    // These references lead into `latest`, which the next report overwrites; they are used up
    // before the rename is awaited.
    const Session &session = latest->value();
    EXPECT_EQ(session.name, "Cup final");
    EXPECT_EQ(session.sessionId, sessionId);
    const Scene &seen = *onlyScene(session);
    EXPECT_EQ(seen.ownerId, "user_1");
    EXPECT_EQ(seen.duration, 8000ms);
    ASSERT_EQ(seen.tags.size(), 1u);
    // The scene was written with the bare tag id; the watch gives back the tag with its label, so
    // the definition was joined in on the way.
    EXPECT_EQ(seen.tags.front().uuid, tagId);
    EXPECT_EQ(seen.tags.front().name, "Goal");

    // The watch stays live: a rename through its use case arrives.
    UpdateSceneNameRequest rename{seen.uuid, sessionId, sessionRegTeam, "Header from the corner"};
    ASSERT_TRUE(runTask(m_locator.get<UpdateSceneNameUseCase>()->call(rename)).ok());
    EXPECT_TRUE(runUntil([&] {
        // Looked up again in each round, because a new report replaces the session that `seen`
        // pointed into.
        const Scene *renamed = latest && latest->ok() ? onlyScene(latest->value()) : nullptr;
        return renamed && renamed->name == "Header from the corner";
    }));
}

TEST_F(SessionRegistrationTest, RepositoryInterfacesAndImplementationsAreOneInstance)
{
    EXPECT_EQ(
        m_locator.get<TagCategoryRepository>().get(),
        static_cast<TagCategoryRepository *>(m_locator.get<TagCategoryRepositoryImpl>().get()));
    EXPECT_EQ(m_locator.get<SceneTagDefinitionRepository>().get(),
              static_cast<SceneTagDefinitionRepository *>(
                  m_locator.get<SceneTagDefinitionRepositoryImpl>().get()));
    EXPECT_EQ(m_locator.get<WatchSessionUseCase>(), m_locator.get<WatchSessionUseCase>());
}

TEST_F(SessionRegistrationTest, ACommitRunsTheDeletionRegisteredAtTheTimeOfTheCommit)
{
    const auto first = createSession();
    const auto second = createSession();
    auto schedule = m_locator.get<ScheduleSessionDeletionUseCase>();
    // Both use cases are fetched before the remover is taken away and are used for both commits,
    // so the change in outcome cannot come from a new use case instance.
    auto commit = m_locator.get<CommitSessionDeletionsUseCase>();

    // Without the downloads' remover of local copies the deletion cannot run, and says so.
    m_locator.unregister<DeleteLocalSessionUseCase>();
    ASSERT_TRUE(runTask(schedule->call({sessionRegTeam, first})).ok());
    EXPECT_FALSE(runTask(commit->call(first)).ok());
    // The failed commit must not leave the session marked as deleted, or it would vanish while its
    // local copy stayed.
    EXPECT_NE(deletedFlagOf(first), std::optional<bool>{true});

    // Registered later, it is found by the next commit.
    auto deleteLocal = std::make_shared<FakeDeleteLocalSessionUseCase>();
    ServiceReplacements::replace<DeleteLocalSessionUseCase>(m_locator, deleteLocal);
    ASSERT_TRUE(runTask(schedule->call({sessionRegTeam, second})).ok());
    ASSERT_TRUE(runTask(commit->call(second)).ok());
    EXPECT_EQ(deletedFlagOf(second), std::optional<bool>{true});
    // The call to the remover is waited for separately from the commit's own result.
    EXPECT_TRUE(runUntil([&] { return !deleteLocal->calls.empty(); }));
    // The first recorded call is for the second session: the commit that failed earlier was not
    // carried out later behind the test's back.
    EXPECT_EQ(deleteLocal->calls.front(), second);
}

TEST_F(SessionRegistrationTest, WithoutARegisteredContextNoSessionIsCreatedOrScheduledForDeletion)
{
    // Created while the trainer's context is still registered; without it there would be no
    // session to try to delete.
    const auto existing = createSession();
    ASSERT_FALSE(existing.empty());
    // Before the App registers its provider the context is the empty one: nothing is granted.
    m_locator.unregister<PermissionContextSource>();

    CreateSessionRequest request;
    request.name = "Friendly";
    request.type = "game";
    request.entityId = sessionRegTeam;
    const auto created = runTask(m_locator.get<CreateSessionUseCase>()->call(request));
    ASSERT_FALSE(created.ok());
    // The kind matters: a refusal for lack of rights must be distinguishable from a failed write.
    EXPECT_EQ(created.failure().kind(), FailureKind::PermissionDenied);

    const auto scheduled =
        runTask(m_locator.get<ScheduleSessionDeletionUseCase>()->call({sessionRegTeam, existing}));
    ASSERT_FALSE(scheduled.ok());
    EXPECT_EQ(scheduled.failure().kind(), FailureKind::PermissionDenied);
    // The refused request left nothing scheduled, so this commit has nothing to do. It still
    // succeeds, and the session's flag stays as it was.
    ASSERT_TRUE(runTask(m_locator.get<CommitSessionDeletionsUseCase>()->call(existing)).ok());
    EXPECT_NE(deletedFlagOf(existing), std::optional<bool>{true});
}

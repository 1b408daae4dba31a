/*
 * Starts the App over temporary storage and checks what the locator then hands out: which services
 * are shared, which are made afresh, and whether they work together on one database and one sync
 * engine. Each test builds its own locator and passes it through initialise(). Directory,
 * key-value store and secure store belong to the fixture, so a second locator in the same test
 * behaves like a restart of the same installation. The last tests make the secure store fail
 * before the start and look at what the App falls back to.
 */
#include "app/bootstrap/app_init.h"
#include "app/di/init_environment.h"
#include "app/shared/services/sport_engine_projector_runner.h"
#include "core/config/app_config.h"
#include "core/identity/node_id_service.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/secure_store.h"
#include "core/result/failure.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/sport_engine/sport_engine_api.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/entities/watch_entity_synchronization_status_use_case.h"
#include "domain/features/inbox/inbox_use_cases.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sharing/build_opponent_share_use_case.h"
#include "domain/features/sharing/create_session_share_use_case.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sharing/resolve_org_for_session_use_case.h"
#include "domain/features/sharing/share_scene_payload.h"
#include "domain/features/sync/sync_manager.h"
#include "domain/features/sync/sync_use_cases.h"
#include "tests/app/di/registered_app_test.h"
#include "tests/support/run_task.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zavro;
using namespace zavro::test;

using RegistrationTest = RegisteredAppTest;

TEST_F(RegistrationTest, InterfaceAndImplementationResolveToOneInstance)
{
    ServiceLocator locator;
    initialise(locator);
    // Either lookup may come first: both give the instance the other one gives.
    const auto viaInterface = locator.get<CrdtDocumentRepository>();
    const auto viaImplementation = locator.get<CrdtDocumentRepositoryImpl>();
    // The cast brings both sides to the same interface type, since a base subobject may sit at a
    // different address than the whole object.
    EXPECT_EQ(viaInterface.get(), static_cast<CrdtDocumentRepository *>(viaImplementation.get()));
    EXPECT_EQ(locator.get<CrdtMaterializer>(), locator.get<CrdtMaterializer>());
    const auto rules = locator.get<PermissionServiceImpl>();
    EXPECT_EQ(locator.get<PermissionService>().get(),
              static_cast<PermissionService *>(rules.get()));
}

TEST_F(RegistrationTest, TheMatchOperationRunsOverTheRegisteredStoreWithoutSignIn)
{
    ServiceLocator locator;
    initialise(locator);
    // Signed out, the inputs repository asks the cloud nothing: the closed port never answers.
    EXPECT_EQ(runTask(locator.get<SportEngineApi>()->pullStateAndPersist("session_x")),
              std::nullopt);
    const auto runner = locator.get<SportEngineProjectorRunner>();
    // The runner has to be shared: pipelines live in the instance, so a second one would not know
    // the subscription made below.
    EXPECT_EQ(runner, locator.get<SportEngineProjectorRunner>());
    runner->subscribeToSession("session_x");
    EXPECT_TRUE(runner->hasPipeline("session_x"));
    // The refresh only has to run to its end here; with nobody signed in there is no server state
    // to expect.
    runTask(runner->refreshServerState("session_x"));
    // Unsubscribing is a task, and the pipeline is expected to be gone only once that task has
    // finished.
    runTask(runner->unsubscribeFromSession("session_x"));
    EXPECT_FALSE(runner->hasPipeline("session_x"));
}

TEST_F(RegistrationTest, TheOrganisationOfASessionIsLookedUpAfreshAtEveryLookup)
{
    ServiceLocator locator;
    initialise(locator);
    // A factory: a sheet opened after a sign-in must not see the memberships of an older lookup.
    const auto first = locator.get<ResolveOrgForSessionUseCase>();
    // The first instance is still held while the second is made, so the two cannot share an
    // address by reuse of freed memory.
    EXPECT_NE(first, locator.get<ResolveOrgForSessionUseCase>());
    EXPECT_EQ(runTask(first->call("session_x")), std::nullopt);
}

TEST_F(RegistrationTest, EveryShareIsMadeByItsOwnUseCaseWhileTheOtherUseCasesAreShared)
{
    ServiceLocator locator;
    initialise(locator);
    // Both temporaries live until the comparison is done, so different pointers really mean two
    // objects. If one of these became a singleton, its line would fail.
    EXPECT_NE(locator.get<CreateSessionShareUseCase>(), locator.get<CreateSessionShareUseCase>());
    EXPECT_NE(locator.get<BuildOpponentShareUseCase>(), locator.get<BuildOpponentShareUseCase>());
    EXPECT_NE(locator.get<CreateShareLinkUseCase>(), locator.get<CreateShareLinkUseCase>());
    // The counterexample: this use case is shared, so two lookups compare equal.
    EXPECT_EQ(locator.get<SyncNowUseCase>(), locator.get<SyncNowUseCase>());
}

TEST_F(RegistrationTest, TheCloudLinkStateAndOneInboxSessionAreReachedThroughTheirUseCases)
{
    ServiceLocator locator;
    initialise(locator);
    // The cloud link's state is the engine's own, replayed to every listener.
    const auto link = locator.get<WatchDizuvorareConnectionUseCase>();
    EXPECT_EQ(link, locator.get<WatchDizuvorareConnectionUseCase>());
    std::optional<SyncConnectionState> viaUseCase;
    std::optional<SyncConnectionState> viaEngine;
    auto first = link->call().listen([&](SyncConnectionState s) { viaUseCase = s; });
    auto second = locator.get<SyncManager>()->dizuvorareConnectionState().listen(
        [&](SyncConnectionState s) { viaEngine = s; });
    // There is no wait before this check: the state must arrive during listen() itself. A stream
    // that only reported later changes would leave both values empty.
    ASSERT_TRUE(viaUseCase.has_value());
    EXPECT_EQ(viaUseCase, viaEngine);

    // One imported session is watched by its id and removed by it; removing it again is no
    // failure.
    const std::string token = "tok" + std::string(40, 'b') + "1";
    const auto key = runTask(locator.get<InboxRepo>()->upsertSharePointer(token));
    ASSERT_TRUE(key) << key.failure().toString();
    // The two layers say different things: an empty outer optional means the watch has not spoken
    // yet, an empty inner one that it reported no such session.
    std::optional<std::optional<ImportedSession>> watched;
    auto session = locator.get<WatchInboxSessionUseCase>()->call(*key).listen(
        [&](const std::optional<ImportedSession> &current) { watched = current; });
    ASSERT_TRUE(runUntil([&] { return watched && watched->has_value(); }));
    // The key returned by the upsert is also the session's id, which is why one value serves to
    // watch and to remove it.
    EXPECT_EQ((*watched)->sessionId, *key);
    const auto remove = locator.get<RemoveInboxSessionUseCase>();
    ASSERT_TRUE(runTask(remove->call(*key)));
    // Waits for a newer report whose inner value is empty; the outer one has been filled since the
    // first report.
    EXPECT_TRUE(runUntil([&] { return watched && !watched->has_value(); }));
    EXPECT_TRUE(runTask(remove->call(*key)));
}

TEST_F(RegistrationTest, TheTeamsSynchronisationIsTheSyncEnginesStateForEveryTeam)
{
    ServiceLocator locator;
    initialise(locator);
    const auto status = locator.get<WatchEntitySynchronizationStatusUseCase>();
    // Two lookups give one shared use case, so its listeners all go through the same object.
    EXPECT_EQ(status, locator.get<WatchEntitySynchronizationStatusUseCase>());
    std::optional<EntitySynchronizationStatus> viaUseCase;
    std::optional<SyncState> viaEngine;
    auto first =
        status->call().listen([&](const EntitySynchronizationStatus &s) { viaUseCase = s; });
    auto second =
        locator.get<SyncManager>()->syncState().listen([&](const SyncState &s) { viaEngine = s; });
    // Unlike the cloud link's state, these values are waited for, and both must be there before
    // they are compared.
    ASSERT_TRUE(runUntil([&] { return viaUseCase && viaEngine; }));
    // The use case is held against the engine's own figures rather than fixed numbers, so the test
    // does not depend on how much start-up has left to sync.
    EXPECT_EQ(viaUseCase->initialSyncRunning, viaEngine->initialSyncRunning);
    EXPECT_EQ(viaUseCase->pendingChanges, viaEngine->pendingCount);
}

TEST_F(RegistrationTest, EveryAccessObjectIsOneInstanceOverTheOneDatabase)
{
    ServiceLocator locator;
    initialise(locator);
    const auto db = locator.get<ZavroDb>();
    // db() gives a reference, so its address is compared with the pointer the locator holds; an
    // access object over a second connection would fail here.
    EXPECT_EQ(&locator.get<CrdtDao>()->db(), db.get());
    EXPECT_EQ(locator.get<CrdtDao>(), locator.get<CrdtDao>());
    EXPECT_EQ(locator.get<ServerDao>(), locator.get<ServerDao>());
    EXPECT_EQ(locator.get<EntityVisibilityDao>(), locator.get<EntityVisibilityDao>());
    // An access object handed out keeps its database alive past the locator's reset.
    const auto dao = locator.get<CrdtDao>();
    locator.reset();
    auto seed = runTask(dao->loadLocalClockSeed("device_x"));
    ASSERT_TRUE(seed.ok());
    // Success with an empty value: a device that never stored a stamp is no error, it just has no
    // seed.
    EXPECT_FALSE(seed.value());
}

TEST_F(RegistrationTest, TheClockContinuesAfterTheHighestStampThisNodeIssuedBefore)
{
    std::string nodeId;
    Hlc issued;
    {
        ServiceLocator locator;
        initialise(locator);
        const auto clock = locator.get<HlcClock>();
        nodeId = locator.get<NodeIdService>()->nodeId();
        EXPECT_EQ(clock->nodeId(), nodeId);
        // A fresh installation has no stamp to continue from.
        EXPECT_EQ(clock->last().millis, 0);
        EXPECT_EQ(clock->last().counter, 0);
        // The stamp lies five seconds ahead of the wall clock, with counter 7. The restarted clock
        // can therefore know it only from the database, not by reading the time.
        issued = Hlc{clock->wallTimeMs() + 5000, 7, nodeId};
        auto db = locator.get<ZavroDb>();
        ASSERT_TRUE(runTask(locator.get<CrdtDao>()->advanceLocalClock(*db, issued)).ok());
    }
    ServiceLocator restarted;
    initialise(restarted);
    // The node id must survive the restart as well, since it is part of the stamp compared below.
    EXPECT_EQ(restarted.get<NodeIdService>()->nodeId(), nodeId);
    EXPECT_EQ(restarted.get<HlcClock>()->last(), issued);
    // At a wall time of 1000 the stored stamp is at 6000. Restarted at 1200, a clock going by wall
    // time alone would issue a smaller stamp and order new edits before old ones.
    EXPECT_GT(restarted.get<HlcClock>()->next(), issued);
}

// A Secret Service without a keyring finds nothing without asking; its first write asks to create
// one, and with that prompt cancelled every write is refused.
TEST_F(RegistrationTest, AKeychainWhoseNewKeyringPromptWasCancelledStillStartsTheApp)
{
    // Set before the start, because the secure store is already used during initialisation. Only
    // writes fail here; the reads still answer.
    m_secrets->failWritesWith(
        Failure::permissionDenied("Cannot write a key in the secure store: prompt dismissed"));
    ServiceLocator locator;
    initialise(locator);
    // The start must succeed despite the refused writes. A fatal failure inside initialise() does
    // not end this test, hence the explicit check.
    ASSERT_FALSE(HasFatalFailure());
    const auto registered = locator.get<SecureStore>();
    // The App must have registered another store in place of the refusing one, and that store
    // admits that it forgets its secrets between runs.
    EXPECT_NE(registered.get(), static_cast<SecureStore *>(m_secrets.get()));
    EXPECT_FALSE(registered->keepsSecretsAcrossRuns());
    const auto secret = locator.get<NodeIdService>()->installSecret();
    EXPECT_FALSE(secret.empty());
    // The substitute must not be bought with a leak, so every value in the key-value store is
    // compared with the secret.
    for (const auto &[key, value] : m_keyValues->values())
        EXPECT_NE(value, secret) << key << " holds the secret in clear";
}

TEST_F(RegistrationTest, AnUnreachableSecureStoreLeavesNoSecretBehindAndTheStartGoesOn)
{
    // Here the reads fail, so the store is unusable from the first question on, whereas in the
    // test above only writing was refused.
    m_secrets->failReadsWith(Failure::unknown("no secret service on this session"));
    ServiceLocator locator;
    initialise(locator);
    const auto registered = locator.get<SecureStore>();
    EXPECT_NE(registered.get(), static_cast<SecureStore *>(m_secrets.get()));
    const auto secret = locator.get<NodeIdService>()->installSecret();
    // An install secret exists even so; an empty one would also make the comparison below
    // meaningless.
    EXPECT_FALSE(secret.empty());
    // The secret went to the memory store only: nothing in clear in the key-value store.
    for (const auto &[key, value] : m_keyValues->values())
        EXPECT_NE(value, secret) << key;
}

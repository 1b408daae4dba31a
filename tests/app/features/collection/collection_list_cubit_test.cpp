/*
 * Tests the list of a team's collections: who may create one, how names are cleaned up, and what
 * is reported when a scene is added. The cubit runs on the real use cases, write gate and
 * permission service, over a fake repository that publishes its contents when a test puts
 * something in. Results are read from the cubit's row models and signals, and from the notices the
 * fixture collects.
 */
#include "app/features/collection/collection_list_cubit.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "tests/fakes/fake_collection_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zavro;
using zavro::test::runUntil;

namespace {

PermissionContext memberOf(MemberRole role)
{
    PermissionContext context;
    context.userId = "user";
    context.memberships = {{.entityId = "team", .roles = {role}}};
    return context;
}

class CollectionListCubitTest : public ::testing::Test
{
protected:
    // The cubit gets the permission context itself, while the gate asks for it through a callback
    // into the fixture. m_contexts therefore has to be set first, and the fixture has to outlive
    // the cubit.
    std::unique_ptr<CollectionListCubit> make(MemberRole role)
    {
        m_contexts = std::make_shared<FixedPermissionContextSource>(memberOf(role));
        auto gate = std::make_shared<CollectionWriteGate>(std::make_shared<PermissionServiceImpl>(),
                                                          [this] { return m_contexts; });
        CollectionListServices services;
        services.watchCollections = std::make_shared<WatchCollectionsUseCase>(m_repository);
        services.createCollection = std::make_shared<CreateCollectionUseCase>(m_repository, gate);
        services.addScene = std::make_shared<AddSceneToCollectionUseCase>(m_repository, gate);
        services.permissions = std::make_shared<PermissionServiceImpl>();
        services.contexts = m_contexts;
        services.notify = [this](const QString &text) { m_notices.push_back(text.toStdString()); };
        return std::make_unique<CollectionListCubit>("team", std::move(services));
    }
    // Publishes after storing, so watchers receive a list that already contains the new
    // collection.
    void put(const std::string &id, CollectionType type)
    {
        Collection collection;
        collection.id = id;
        collection.entityId = "team";
        collection.title = "Titel " + id;
        collection.type = type;
        m_repository->collections[id] = collection;
        m_repository->publish();
    }

    std::shared_ptr<test::FakeCollectionRepository> m_repository =
        std::make_shared<test::FakeCollectionRepository>();
    std::shared_ptr<PermissionContextSource> m_contexts;
    std::vector<std::string> m_notices;
};

// Reading is open to all four roles, creating to two of them. Each role is checked against the
// same two collections, so the list must not differ.
TEST_F(CollectionListCubitTest, APlayerSeesTheCollectionsButMayNotCreate)
{
    const struct
    {
        MemberRole role;
        bool mayCreate;
    } cases[] = {{MemberRole::Trainer, true},
                 {MemberRole::Betreuer, true},
                 {MemberRole::Spieler, false},
                 {MemberRole::Eltern, false}};
    for (const auto &c : cases) {
        // A store of its own per case: the shared one would replay the last case's list.
        m_repository = std::make_shared<test::FakeCollectionRepository>();
        auto cubit = make(c.role);
        // Nothing has been published yet in this case's repository. The cubit goes on loading
        // until the first put().
        EXPECT_TRUE(cubit->loading());
        put("c1", CollectionType::Dynamic);
        put("c2", CollectionType::Static);
        EXPECT_FALSE(cubit->loading());
        EXPECT_EQ(cubit->mayCreate(), c.mayCreate) << memberRoleName(c.role);
        EXPECT_EQ(cubit->collections()->count(), 2);
        // Of the two collections c2 alone is static, so it is at row 0 here although it was put in
        // second.
        EXPECT_EQ(cubit->staticCollections()->count(), 1);
        EXPECT_EQ(cubit->staticCollections()->indexOf("c2"), 0);
    }
}

TEST_F(CollectionListCubitTest, CreatingTrimsTheNameAndABlankOneCreatesNothing)
{
    auto cubit = make(MemberRole::Trainer);
    QSignalSpy created(cubit.get(), &CollectionListCubit::created);
    // A name of blanks must be dropped. There is no signal to wait for, so the events are handled
    // once before the repository is checked.
    cubit->create("   ", false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_repository->collections.empty());
    // The flag selects the type: true makes a dynamic collection. It starts without filter
    // criteria, which is not the same as having empty ones.
    cubit->create("  Tore  ", true);
    ASSERT_TRUE(runUntil([&] { return created.count() == 1; }));
    ASSERT_EQ(m_repository->collections.size(), 1u);
    const auto &made = m_repository->collections.begin()->second;
    EXPECT_EQ(made.title, "Tore");
    EXPECT_EQ(made.type, CollectionType::Dynamic);
    EXPECT_FALSE(made.filterCriteria.has_value());
}

TEST_F(CollectionListCubitTest, AddingTellsWhetherTheSceneWentIn)
{
    auto cubit = make(MemberRole::Trainer);
    put("c1", CollectionType::Static);
    QSignalSpy added(cubit.get(), &CollectionListCubit::sceneAdded);
    cubit->addScene("c1", "scene_1");
    ASSERT_TRUE(runUntil([&] { return added.count() == 1; }));
    EXPECT_TRUE(added.at(0).at(0).toBool());
    // No collection has this id, so the signal must still come, with false, and the notice must
    // name the reason.
    cubit->addScene("gone", "scene_1");
    ASSERT_TRUE(runUntil([&] { return added.count() == 2; }));
    EXPECT_FALSE(added.at(1).at(0).toBool());
    // Creates and adds in one step, with one signal and one notice for both; no separate notice
    // tells of the creation.
    cubit->createAndAddScene(" Neu ", "scene_2");
    ASSERT_TRUE(runUntil([&] { return added.count() == 3; }));
    EXPECT_TRUE(added.at(2).at(0).toBool());
    EXPECT_EQ(m_notices, (std::vector<std::string>{"Added to collection", "Collection not found",
                                                   "Added to collection"}));
    // The colons between kind, team and collection are percent-encoded as %3A, so
    // "collection:team:c1" stays a single path segment.
    EXPECT_EQ(cubit->openLocation("c1"), "/home/scene-container/collection%3Ateam%3Ac1");
}

} // namespace

#include "domain/features/collections/collection_use_cases.h"

#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "tests/fakes/fake_collection_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runTask;

namespace {

PermissionContext memberOf(const std::string &entityId, MemberRole role)
{
    PermissionContext context;
    context.userId = "user";
    context.memberships = {{.entityId = entityId, .roles = {role}}};
    return context;
}

Collection stored(std::string id, CollectionType type,
                  CollectionVisibility visibility = CollectionVisibility::TrainerOnly)
{
    Collection collection;
    collection.id = std::move(id);
    collection.entityId = "team";
    collection.title = "Tore";
    collection.type = type;
    collection.visibility = visibility;
    return collection;
}

class CollectionUseCasesTest : public ::testing::Test
{
protected:
    void actAs(PermissionContext context)
    {
        m_context = std::make_shared<FixedPermissionContextSource>(std::move(context));
    }

    std::shared_ptr<test::FakeCollectionRepository> repository =
        std::make_shared<test::FakeCollectionRepository>();
    std::shared_ptr<PermissionContextSource> m_context =
        std::make_shared<FixedPermissionContextSource>(memberOf("team", MemberRole::Trainer));
    std::shared_ptr<const CollectionWriteGate> gate = std::make_shared<CollectionWriteGate>(
        std::make_shared<PermissionServiceImpl>(), [this] { return m_context; });
    CreateCollectionUseCase create{repository, gate};
    AddSceneToCollectionUseCase add{repository, gate};
    SetCollectionVisibilityUseCaseImpl visibility{repository, gate};
    UpdateCollectionUseCase update{repository, gate};
    DeleteCollectionUseCase remove{repository, gate};
};

TEST_F(CollectionUseCasesTest, ACreatedCollectionIsTrainerOnlyUnderANewUuid)
{
    const auto id = runTask(create.call({"team", std::nullopt, "Tore", CollectionType::Dynamic}));
    ASSERT_TRUE(id) << id.failure().toString();
    EXPECT_EQ(id.value().size(), 36u);
    EXPECT_EQ(id.value()[14], '4');
    const auto &made = repository->collections.at(id.value());
    EXPECT_EQ(made.visibility, CollectionVisibility::TrainerOnly);
    EXPECT_EQ(made.type, CollectionType::Dynamic);
    EXPECT_FALSE(made.sceneIds.has_value());
    EXPECT_FALSE(made.ownerId.has_value());
    const auto other = runTask(create.call({"team", std::nullopt, "B", CollectionType::Static}));
    EXPECT_NE(other.value(), id.value());
}

TEST_F(CollectionUseCasesTest, EveryWriteIsRefusedWithoutTheRightToUseCollections)
{
    repository->collections["c1"] = stored("c1", CollectionType::Static);
    struct Case
    {
        const char *who;
        PermissionContext context;
    };
    PermissionContext personal = memberOf("team", MemberRole::Trainer);
    personal.personalEntityId = "team";
    const Case cases[] = {
        {"a player", memberOf("team", MemberRole::Spieler)},
        {"a trainer of another team", memberOf("elsewhere", MemberRole::Trainer)},
        {"on the personal entity", personal},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        actAs(c.context);
        const auto denied = [](const auto &result) {
            return !result && result.failure().kind() == FailureKind::PermissionDenied;
        };
        EXPECT_TRUE(denied(runTask(create.call({"team", {}, "X", CollectionType::Static}))));
        EXPECT_TRUE(denied(runTask(add.call("c1", "scene_1"))));
        EXPECT_TRUE(denied(runTask(visibility.call("c1", CollectionVisibility::Players))));
        auto renamed = repository->collections.at("c1");
        renamed.title = "Neu";
        EXPECT_TRUE(denied(runTask(update.call(repository->collections.at("c1"), renamed))));
        EXPECT_TRUE(denied(runTask(remove.call("c1"))));
        EXPECT_TRUE(repository->writes.empty());
    }
}

TEST_F(CollectionUseCasesTest, AddingToAMissingCollectionFailsAndWritesNothing)
{
    const auto added = runTask(add.call("nowhere", "scene_1"));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.failure().kind(), FailureKind::NotFound);
    EXPECT_EQ(added.failure().message(), "Collection not found");
    EXPECT_TRUE(repository->writes.empty());

    repository->collections["c1"] = stored("c1", CollectionType::Static);
    ASSERT_TRUE(runTask(add.call("c1", "scene_1")));
    ASSERT_TRUE(runTask(add.call("c1", "scene_1")));
    EXPECT_EQ(repository->collections.at("c1").sceneIds, std::vector<std::string>{"scene_1"});
}

TEST_F(CollectionUseCasesTest, VisibilityRulesForStaticAndDynamicCollections)
{
    repository->collections["static"] = stored("static", CollectionType::Static);
    repository->collections["dynamic"] =
        stored("dynamic", CollectionType::Dynamic, CollectionVisibility::Players);
    struct Case
    {
        const char *id;
        CollectionVisibility wanted;
        std::optional<FailureKind> failure;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"missing", CollectionVisibility::Players, FailureKind::NotFound, {}},
        {"dynamic", CollectionVisibility::Players, FailureKind::UnsupportedOperation, {}},
        {"static", CollectionVisibility::TrainerOnly, std::nullopt, {}},
        {"static", CollectionVisibility::Players, std::nullopt, {"update static"}},
        {"dynamic", CollectionVisibility::TrainerOnly, std::nullopt, {"update dynamic"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.id) +
                     (c.wanted == CollectionVisibility::Players ? " players" : " trainers"));
        repository->writes.clear();
        const auto result = runTask(visibility.call(c.id, c.wanted));
        if (c.failure) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.failure().kind(), *c.failure);
        } else {
            EXPECT_TRUE(result);
        }
        EXPECT_EQ(repository->writes, c.writes);
    }
    EXPECT_EQ(
        runTask(visibility.call("dynamic", CollectionVisibility::Players)).failure().message(),
        "A dynamic collection cannot be released to players");
}

} // namespace

/*
 * Runs the category use cases against real repositories and checks what happens to the data around
 * a category: the definitions that point at it, and fields changed on another device. Deletion
 * spans both repositories, since definitions must lose their reference when the category goes. The
 * rename case works with stamps: the wall clock moves on, the update saves, and a copy with an
 * older colour stamp is merged afterwards. Private entries depend on who is signed in, so each
 * test signs in before it writes.
 */
#include "tests/data/repositories/tags/tag_repository_fixture.h"

#include "domain/features/tags/create_tag_category_use_case.h"
#include "domain/features/tags/delete_tag_category_use_case.h"
#include "domain/features/tags/tag_category_scope_streams.h"
#include "domain/features/tags/update_tag_category_use_case.h"

using namespace zavro;
using namespace zavro::test;

namespace {

using Json = nlohmann::ordered_json;

// The label is built from `c.id` because `id` has already been moved from: "c1" gives "Kategorie
// c1".
SceneTagCategory teamCategory(std::string id, std::string entityId, std::int64_t sortOrder)
{
    SceneTagCategory c;
    c.id = std::move(id);
    c.label = "Kategorie " + c.id;
    c.color = "#0ea5e9";
    c.entityId = std::move(entityId);
    c.sortOrder = sortOrder;
    return c;
}

// Without a team the definition becomes private and belongs to "user-a", so a test that watches it
// must be signed in as that user.
SceneTagDefinition definitionIn(std::string id, std::optional<std::string> categoryId,
                                std::optional<std::string> entityId)
{
    SceneTagDefinition d;
    d.id = std::move(id);
    d.label = "Tag " + d.id;
    d.categoryId = std::move(categoryId);
    d.entityId = std::move(entityId);
    if (!d.entityId) {
        d.scope = TagDefinitionScope::Private;
        d.ownerId = "user-a";
    }
    return d;
}

class TagCategoryRepositoryTest : public TagRepositoryFixture
{
};

TEST_F(TagCategoryRepositoryTest, DeletingACategoryTakesItsDefinitionsOutOfItFirst)
{
    signIn("user-a");
    ASSERT_TRUE(runTask(m_categories.save(teamCategory("c1", "e1", 0))).ok());
    ASSERT_TRUE(runTask(m_categories.save(teamCategory("c2", "e1", 1))).ok());
    // Three definitions share "c1" but sit in its own team, in another team and in private scope;
    // the deletion has to reach all three. The fourth belongs to "c2" and must keep its category.
    for (const auto &d :
         {definitionIn("own-team", "c1", "e1"), definitionIn("other-team", "c1", "e2"),
          definitionIn("private", "c1", std::nullopt), definitionIn("elsewhere", "c2", "e1")})
        ASSERT_TRUE(runTask(m_definitions.save(d)).ok());

    DeleteTagCategoryUseCase remove(m_categories, m_definitions);
    ASSERT_TRUE(runTask(remove.call("c1")).ok());

    const auto categories = latest(TagCategoryScopeStreams::watchForEntity(m_categories, "e1"));
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].id, "c2");
    for (const std::string id : {"own-team", "other-team", "private"}) {
        SCOPED_TRACE(id);
        // `field` returns null for a missing register as well as for a stored null, so either form
        // of "no category" passes. The definitions themselves must stay undeleted.
        EXPECT_TRUE(field(id, "categoryId").is_null());
        EXPECT_FALSE(stored(id)->flags.find("deleted")->value);
    }
    EXPECT_EQ(field("elsewhere", "categoryId"), Json("c2"));
    EXPECT_TRUE(latest(m_definitions.watchByCategoryId("c1")).empty());

    const auto again = runTask(remove.call("missing"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.failure().kind(), FailureKind::NotFound);
}

TEST_F(TagCategoryRepositoryTest, ARenameKeepsAConcurrentColourChangeAndTheRestOfTheCategory)
{
    signIn("user-a");
    CreateTagCategoryUseCase create(m_categories, m_auth);
    ASSERT_TRUE(runTask(create.call({.label = "Mein",
                                     .colorHex = "#112233",
                                     .scope = TagDefinitionScope::Private,
                                     .sortOrder = 3}))
                    .ok());
    const auto created = latest(m_categories.watchPrivate());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].ownerId, "user-a");
    EXPECT_FALSE(created[0].entityId.has_value());

    m_wall->now += 3000;
    UpdateTagCategoryUseCase update(m_categories);
    // The unchanged colour is sent along with the new label. It must not receive a new stamp: at
    // T+3000 it would beat the remote colour, which is stamped T+2000.
    ASSERT_TRUE(
        runTask(update.call(
                    {.category = created[0], .label = "Umbenannt", .colorHex = created[0].color}))
            .ok());
    auto remote = *stored(created[0].id);
    // The register is called "colorHex", while the struct member is `color`.
    remote.fields.set(
        "colorHex", LwwRegister{JsonValue{Json("#ff0000")}, Hlc{m_wall->now - 1000, 0, "node-b"}});
    ASSERT_TRUE(runTask(m_documents.upsertDocument(remote)).ok());

    // Compares the whole category, so owner, scope and sort order must also have survived the
    // rename and the merge.
    auto expected = created[0];
    expected.label = "Umbenannt";
    expected.color = "#ff0000";
    EXPECT_EQ(latest(m_categories.watchPrivate()), std::vector<SceneTagCategory>{expected});

    // The data is unchanged; switching the user alone must hide the private category from both
    // streams.
    signIn("user-b");
    EXPECT_TRUE(latest(m_categories.watchPrivate()).empty());
    EXPECT_TRUE(latest(TagCategoryScopeStreams::watchForEntity(m_categories, "e1")).empty());
}

} // namespace

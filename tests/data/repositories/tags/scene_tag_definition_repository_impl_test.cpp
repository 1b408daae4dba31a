/*
 * Saves, removes and watches scene tag definitions through the repository and the create and
 * update use cases, on the database the fixture opens. Assertions look from two sides: `latest`
 * shows the list a watcher receives, while `stored` and `field` show the CRDT document underneath
 * with its registers and flags. The merge case moves the stepped wall clock between writes and
 * then upserts a hand-edited copy of the document, so the order of the stamps decides each field.
 * Sign-in state lives in the shared fake auth repository, which the use case and the private
 * streams read while a test runs.
 */
#include "tests/data/repositories/tags/tag_repository_fixture.h"

#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/scene_tag_definition_scope_streams.h"
#include "domain/features/tags/update_scene_tag_definition_use_case.h"

using namespace zavro;
using namespace zavro::test;

namespace {

using Json = nlohmann::ordered_json;

// Scope, category, condition type and the flags stay at the struct's own defaults, so a test sets
// just what it checks. Some expectations lean on these defaults, for instance the stored scope
// "entity" and `countsForStats` being true.
SceneTagDefinition teamDefinition(std::string id, std::string entityId, std::int64_t sortOrder,
                                  std::string label = "Tag")
{
    SceneTagDefinition d;
    d.id = std::move(id);
    d.label = std::move(label);
    d.entityId = std::move(entityId);
    d.sortOrder = sortOrder;
    return d;
}

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
std::vector<std::string> definitionIds(const std::vector<SceneTagDefinition> &definitions)
{
    std::vector<std::string> ids;
    for (const auto &d : definitions)
        ids.push_back(d.id);
    return ids;
}

class SceneTagDefinitionRepositoryTest : public TagRepositoryFixture
{
protected:
    // A fatal assertion leaves just this helper: after a failed save the test is marked as failed,
    // but its body runs on.
    void save(const SceneTagDefinition &definition)
    {
        ASSERT_TRUE(runTask(m_definitions.save(definition)).ok());
    }
    // Counts the whole table, so tests compare a count taken before a save with one taken after
    // it. An aggregate without GROUP BY yields one row even for an empty table, which keeps
    // `front()` valid.
    std::int64_t changeCount()
    {
        const auto rows = runTask(m_db.customSelect("SELECT count(*) FROM change_log")).value();
        return std::get<std::int64_t>(rows.front().values()[0]);
    }
};

TEST_F(SceneTagDefinitionRepositoryTest, ANewDefinitionWritesEveryFieldAndReadsBackEqual)
{
    auto definition = teamDefinition("d1", "e1", 4, "Konter");
    definition.categoryId = "c1";
    definition.conditionType = FilterConditionType::And;
    definition.countsForStats = false;
    save(definition);

    const auto document = stored("d1");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->type, "scene_tag_definition");
    std::vector<std::string> keys;
    for (const auto &[key, reg] : document->fields)
        keys.push_back(key);
    // The vectors compare in order, so adding, dropping or moving a written field breaks this. The
    // team is not among the fields; it is kept in the document's meta, as checked below.
    EXPECT_EQ(keys, (std::vector<std::string>{"label", "categoryId", "scope", "conditionType",
                                              "sortOrder", "countsForStats", "showsInSceneList"}));
    EXPECT_EQ(field("d1", "scope"), Json("entity"));
    EXPECT_EQ(field("d1", "conditionType"), Json("and"));
    EXPECT_EQ(field("d1", "countsForStats"), Json(false));
    // The flag is written as an explicit false on creation. A null pointer here would mean that it
    // was never written at all.
    ASSERT_TRUE(document->flags.find("deleted"));
    EXPECT_FALSE(document->flags.find("deleted")->value);
    EXPECT_EQ(document->meta.entityId, "e1");
    EXPECT_EQ(latest(m_definitions.watchByEntity("e1", false)),
              std::vector<SceneTagDefinition>{definition});
}

TEST_F(SceneTagDefinitionRepositoryTest, ASaveStampsOnlyChangedFieldsSoAConcurrentEditSurvives)
{
    // Appends the changes of a local write to the change log within that write's own transaction,
    // so the row count shows how many changes a save produced.
    m_documents.setLocalChangeHandlers({}, [] {
        return LocalPersist(
            [](LocalWriteTransaction &transaction, const std::vector<ChangeEntry> &changes) {
                return transaction.appendLocalChanges(changes, "o1");
            });
    });
    const auto original = teamDefinition("d1", "e1", 1, "Alt");
    save(original);
    const auto countAfterCreate = changeCount();

    // Saving what is stored writes nothing at all.
    save(original);
    EXPECT_EQ(changeCount(), countAfterCreate);

    // This device renames the tag at 3000 ms; another device moved it at 2000 ms, and its change
    // arrives afterwards. Only the label carries the new stamp, so the move still wins its field.
    m_wall->now += 3000;
    auto renamed = original;
    renamed.label = "Neu";
    save(renamed);
    // The whole definition was passed to `save`, yet one row was added, because the label alone
    // differs from what is stored.
    EXPECT_EQ(changeCount(), countAfterCreate + 1);

    // Starts from the stored state, so the label register comes back with the stamp it already has
    // and the merge can change nothing but the sort order.
    auto remote = *stored("d1");
    // With T as the starting time, the create stamped `sortOrder` near T, the rename ran at T+3000
    // and this register carries T+2000. It beats the create's stamp, so 9 replaces 1. Had the
    // rename stamped every field, T+3000 would win and the move would be lost.
    remote.fields.set("sortOrder",
                      LwwRegister{JsonValue{Json(9)}, Hlc{m_wall->now - 1000, 0, "node-b"}});
    ASSERT_TRUE(runTask(m_documents.upsertDocument(remote)).ok());

    EXPECT_EQ(field("d1", "label"), Json("Neu"));
    EXPECT_EQ(field("d1", "sortOrder"), Json(9));
}

TEST_F(SceneTagDefinitionRepositoryTest, ASaveFromAStaleViewLeavesADeletedDefinitionDeleted)
{
    const auto definition = teamDefinition("d1", "e1", 1, "Alt");
    save(definition);
    ASSERT_TRUE(runTask(m_definitions.remove("d1")).ok());

    auto stale = definition; // still says not deleted
    stale.label = "Neu";
    // The label differs and is written, but the stale `deleted == false` must not bring the
    // definition back. The checks below therefore expect the new label on a definition that is
    // still deleted.
    save(stale);

    EXPECT_TRUE(latest(m_definitions.watchByEntity("e1", false)).empty());
    const auto withDeleted = latest(m_definitions.watchByEntity("e1", true));
    ASSERT_EQ(withDeleted.size(), 1u);
    EXPECT_TRUE(withDeleted[0].deleted);
    EXPECT_EQ(withDeleted[0].label, "Neu");
}

TEST_F(SceneTagDefinitionRepositoryTest, DeletingAMissingOrForeignDocumentIsNotFound)
{
    // A document of another type in the same store. A removal that looked up the id without
    // checking the type would find it and mark it as deleted.
    CrdtDocument session("session_abcdefabcdef",
                         CrdtMeta{m_clock.next(), m_clock.next(), "e1", "", {}, {}}, "session");
    session.fields.set("title", LwwRegister{JsonValue{Json("Spiel")}, m_clock.next()});
    ASSERT_TRUE(runTask(m_documents.upsertDocument(session)).ok());

    for (const std::string id : {"missing", "session_abcdefabcdef"}) {
        SCOPED_TRACE(id);
        const auto removed = runTask(m_definitions.remove(id));
        ASSERT_FALSE(removed.ok());
        EXPECT_EQ(removed.failure().kind(), FailureKind::NotFound);
    }
    // No flag at all, rather than a false one, shows that the refused removal left the foreign
    // document untouched.
    EXPECT_FALSE(stored("session_abcdefabcdef")->flags.find("deleted"));
}

TEST_F(SceneTagDefinitionRepositoryTest, ATeamsListIsSortedAndHoldsDeletedOnesOnlyOnRequest)
{
    // Saved out of order, so insertion order cannot pass for sorting. "gone" and "other" have sort
    // order 0 and would come first if a deleted or foreign definition slipped into the list.
    save(teamDefinition("third", "e1", 3));
    save(teamDefinition("first", "e1", 1));
    save(teamDefinition("second", "e1", 2));
    save(teamDefinition("gone", "e1", 0));
    save(teamDefinition("other", "e2", 0));
    ASSERT_TRUE(runTask(m_definitions.remove("gone")).ok());

    EXPECT_EQ(definitionIds(latest(m_definitions.watchByEntity("e1", false))),
              (std::vector<std::string>{"first", "second", "third"}));
    // The deleted definition takes its normal place by sort order instead of being appended at the
    // end.
    EXPECT_EQ(definitionIds(latest(m_definitions.watchByEntity("e1", true))),
              (std::vector<std::string>{"gone", "first", "second", "third"}));
}

TEST_F(SceneTagDefinitionRepositoryTest, PrivateDefinitionsBelongToTheSignedInUserAlone)
{
    CreateSceneTagDefinitionUseCase create(m_definitions, m_auth);
    // Passes a team together with the private scope on purpose; the created definition is expected
    // to have no `entityId` further down.
    const auto privateTag = [](std::string label, std::int64_t sortOrder) {
        return CreateSceneTagDefinitionRequest{.label = std::move(label),
                                               .scope = TagDefinitionScope::Private,
                                               .entityId = "e1",
                                               .sortOrder = sortOrder};
    };

    // One use case object serves the whole test, so the user must be looked up at each call and
    // not when the object is built.
    signOut();
    const auto refused = runTask(create.call(privateTag("Niemand", 0)));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind(), FailureKind::Unauthorized);

    signIn("user-a");
    ASSERT_TRUE(runTask(create.call(privateTag("Meins B", 2))).ok());
    ASSERT_TRUE(runTask(create.call(privateTag("Meins A", 1))).ok());
    ASSERT_TRUE(runTask(create.call({.label = "Team", .entityId = "e1"})).ok());
    signIn("user-b");
    ASSERT_TRUE(runTask(create.call(privateTag("Fremd", 0))).ok());

    // Collects every emission of a single subscription. The list has to follow the sign-in changes
    // below without listening again.
    std::vector<std::vector<std::string>> seen;
    auto subscription = SceneTagDefinitionScopeStreams::watchForEntity(m_definitions, "e1")
                            .listen([&](const std::vector<SceneTagDefinition> &list) {
                                std::vector<std::string> labels;
                                for (const auto &d : list)
                                    labels.push_back(d.label);
                                seen.push_back(labels);
                            });
    ASSERT_TRUE(runUntil([&] { return !seen.empty(); }));
    // Team definitions come before private ones, and user-a's two private tags are absent although
    // they are in the same store.
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"Team", "Fremd"}));

    signIn("user-a");
    // The sizes 2, 3 and 1 differ between the sign-in states, so waiting for a size is enough to
    // know that the stream has caught up. "Meins A" was created last but has sort order 1, so it
    // precedes "Meins B" with 2.
    ASSERT_TRUE(runUntil([&] { return seen.back().size() == 3; }));
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"Team", "Meins A", "Meins B"}));

    signOut();
    ASSERT_TRUE(runUntil([&] { return seen.back().size() == 1; }));

    // A private definition has no team, so it appears in every team, but never stands for one.
    signIn("user-a");
    const auto own = latest(m_definitions.watchPrivate(false));
    ASSERT_EQ(own.size(), 2u);
    EXPECT_FALSE(own[0].entityId.has_value());
    EXPECT_EQ(own[0].ownerId, "user-a");
    EXPECT_EQ(own[0].id.size(), 36u);
    EXPECT_EQ(
        definitionIds(latest(SceneTagDefinitionScopeStreams::watchForEntity(m_definitions, ""))),
        definitionIds(own));
}

TEST_F(SceneTagDefinitionRepositoryTest, UpdatingReplacesOnlyTheGivenValues)
{
    auto definition = teamDefinition("d1", "e1", 1, "Alt");
    definition.categoryId = "c1";
    save(definition);
    UpdateSceneTagDefinitionUseCase update(m_definitions);

    struct Case
    {
        const char *what;
        UpdateSceneTagDefinitionRequest request;
        std::string label;
        std::optional<std::string> categoryId;
        bool countsForStats;
    };
    // The cases run in turn on the same stored definition, but each request carries the original
    // one. After "Neu" and false are stored by the second case, the third expects "Alt" and true
    // again: values left out come from the request's definition, not from the store.
    const Case cases[] = {
        {"nothing given", {.definition = definition}, "Alt", "c1", true},
        {"a label and a flag",
         {.definition = definition, .label = "Neu", .countsForStats = false},
         "Neu",
         "c1",
         false},
        {"another category", {.definition = definition, .categoryId = "c2"}, "Alt", "c2", true},
        {"clearing wins over a category",
         {.definition = definition, .categoryId = "c2", .clearCategoryId = true},
         "Alt",
         std::nullopt,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runTask(update.call(c.request)).ok());
        const auto read = latest(m_definitions.watchByEntity("e1", false));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].label, c.label);
        EXPECT_EQ(read[0].categoryId, c.categoryId);
        EXPECT_EQ(read[0].countsForStats, c.countsForStats);
        EXPECT_EQ(read[0].sortOrder, 1);
    }
}

} // namespace

/*
 * Exercises collections from the use cases down to a real SQLite file: a use case passes the write
 * gate, the repository turns the collection into registers and flags, and the document store
 * merges and saves them. The tests then read the stored document back and compare stamps to see
 * which values a call really wrote. For this they draw a mark from the same clock the repository
 * uses, so later writes are stamped after it. The last test needs no database and checks the text
 * form of filter criteria and its way back.
 */
#include "data/repositories/collections/collection_repository_impl.h"

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/documents/collection/collection_document.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "crdt/clock/hlc_clock.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

/// A wall clock that moves one millisecond per reading.
class TickingClock : public SystemClock
{
public:
    // Increments before returning, so the first reading is 1'700'000'000'001 and no two readings
    // are equal. The counter is mutable because the interface method is const.
    std::int64_t currentTimeMs() const override { return ++now; }
    mutable std::int64_t now = 1'700'000'000'000;
};

/// The repository and its use cases on a real database and document store, as a trainer.
class CollectionRepositoryTest : public ::testing::Test
{
protected:
    // The user is a trainer of "team" and has no other membership. The body runs after the member
    // initialisers, so m_context is filled last.
    CollectionRepositoryTest()
    {
        PermissionContext trainer;
        trainer.userId = "user";
        trainer.memberships = {{.entityId = "team", .roles = {MemberRole::Trainer}}};
        m_context = std::make_shared<FixedPermissionContextSource>(trainer);
    }

    std::optional<CrdtDocument> stored(const std::string &id)
    {
        return runTask(m_documents->getDocument(id)).value();
    }
    // Returns the text "<missing>" when the document or the register is absent, which keeps that
    // case apart from a register that holds JSON null.
    nlohmann::ordered_json field(const std::string &id, const std::string &key)
    {
        const auto document = stored(id);
        const auto *reg = document ? document->fields.find(key) : nullptr;
        return reg ? reg->value.get() : nlohmann::ordered_json("<missing>");
    }
    /// How many values of the stored document were stamped after `mark`: registers, flags and
    /// scene adds, each counted once.
    std::size_t changedSince(const std::string &id, const Hlc &mark)
    {
        const auto document = stored(id);
        if (!document)
            return 0;
        std::size_t changed = 0;
        for (const auto &[key, reg] : document->fields)
            changed += reg.hlc.compareTo(mark) > 0 ? 1 : 0;
        for (const auto &[key, flag] : document->flags)
            changed += flag.hlc.compareTo(mark) > 0 ? 1 : 0;
        for (const auto &[key, set] : document->sets)
            for (const auto &[element, stamp] : set.adds())
                changed += stamp.compareTo(mark) > 0 ? 1 : 0;
        return changed;
    }
    // Waits for the first emission of the watch and returns that list. The subscription is
    // declared after `last`, so it is destroyed before the variable its callback writes to.
    std::vector<Collection> listed(const std::string &entityId)
    {
        std::optional<std::vector<Collection>> last;
        auto sub = m_repo->watchCollections(entityId).listen(
            [&](const std::vector<Collection> &list) { last = list; });
        EXPECT_TRUE(runUntil([&] { return last.has_value(); }));
        return last.value_or(std::vector<Collection>{});
    }
    std::string create(const std::string &title, CollectionType type = CollectionType::Static)
    {
        return runTask(m_create.call({"team", std::nullopt, title, type})).value();
    }

    // Declared first and so destroyed last: the database closes its file before the directory is
    // removed.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    std::shared_ptr<CrdtDocumentRepositoryImpl> m_documents =
        std::make_shared<CrdtDocumentRepositoryImpl>(m_dao);
    std::shared_ptr<HlcClock> m_clock = std::make_shared<HlcClock>(
        HlcClock::create("node-a", std::nullopt, std::make_shared<TickingClock>()).value());
    std::shared_ptr<CollectionRepositoryImpl> m_repo =
        std::make_shared<CollectionRepositoryImpl>(m_documents, m_clock);
    std::shared_ptr<PermissionContextSource> m_context;
    // The gate gets a callback rather than the source itself, since m_context is still null while
    // the members are being initialised. Reading it through `this` later finds the value set in
    // the constructor body.
    std::shared_ptr<const CollectionWriteGate> m_gate = std::make_shared<CollectionWriteGate>(
        std::make_shared<PermissionServiceImpl>(), [this] { return m_context; });
    CreateCollectionUseCase m_create{m_repo, m_gate};
    AddSceneToCollectionUseCase m_add{m_repo, m_gate};
    SetCollectionVisibilityUseCaseImpl m_visibility{m_repo, m_gate};
};

TEST_F(CollectionRepositoryTest, ANewCollectionsDocumentHoldsEveryRegisterAndNoSceneSet)
{
    const auto id = create("Tore");
    const auto document = stored(id);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->type, "collection");
    EXPECT_EQ(document->meta.entityId, "team");
    EXPECT_EQ(document->meta.ownerId, "");
    std::vector<std::string> keys;
    for (const auto &[key, reg] : document->fields)
        keys.push_back(key);
    // The comparison is by order too, so moving or adding a register in the document layout fails
    // here.
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "type", "filterCriteria", "visibility",
                                              "ownerId"}));
    EXPECT_EQ(field(id, "title"), "Tore");
    EXPECT_EQ(field(id, "type"), "static");
    // Unset values are written as explicit nulls, not left out: a missing register would read
    // "<missing>" and is_null() would be false.
    EXPECT_TRUE(field(id, "filterCriteria").is_null());
    EXPECT_EQ(field(id, "visibility"), "trainerOnly");
    EXPECT_TRUE(field(id, "ownerId").is_null());
    ASSERT_NE(document->flags.find("deleted"), nullptr);
    EXPECT_FALSE(document->flags.find("deleted")->value);
    // The set does not exist until a scene is added, so a new collection has no set at all rather
    // than an empty one.
    EXPECT_EQ(document->sets.find("sceneIds"), nullptr);
    // Compared with a default stamp every value counts: five registers plus the "deleted" flag
    // make 6.
    EXPECT_EQ(changedSince(id, Hlc{}), 6u);
}

TEST_F(CollectionRepositoryTest, ScenesAddOnceAndAMissingCollectionGetsNothing)
{
    const auto id = create("Tore");
    // Drawn after the creation, so the six values written by create() are older than the mark and
    // do not count.
    const auto mark = m_clock->next();
    ASSERT_TRUE(runTask(m_add.call(id, "scene_1")));
    ASSERT_TRUE(runTask(m_add.call(id, "scene_1")));
    ASSERT_TRUE(runTask(m_add.call(id, "scene_2")));
    const auto collection = runTask(m_repo->getCollection(id)).value();
    ASSERT_TRUE(collection.has_value());
    EXPECT_EQ(collection->sceneIds, (std::vector<std::string>{"scene_1", "scene_2"}));
    // Three calls succeeded but two stamps are newer than the mark: adding scene_1 again wrote
    // nothing.
    EXPECT_EQ(changedSince(id, mark), 2u);

    const auto missing = runTask(m_add.call("not-there", "scene_1"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().message(), "Collection not found");
    // The refused add must not leave a half-made document under the unknown id.
    EXPECT_FALSE(stored("not-there").has_value());
}

TEST_F(CollectionRepositoryTest, VisibilityWritesOnlyItsRegisterAndNothingWhenUnchanged)
{
    const auto id = create("Tore");
    const auto titleStamp = stored(id)->fields.find("title")->hlc;
    const auto mark = m_clock->next();
    // A new collection is already trainerOnly, so this call succeeds without writing a new stamp.
    ASSERT_TRUE(runTask(m_visibility.call(id, CollectionVisibility::TrainerOnly)));
    EXPECT_EQ(changedSince(id, mark), 0u);
    ASSERT_TRUE(runTask(m_visibility.call(id, CollectionVisibility::Players)));
    EXPECT_EQ(changedSince(id, mark), 1u);
    EXPECT_EQ(field(id, "visibility"), "players");
    // An equal title stamp shows that the title was not rewritten with its old value. Such a
    // rewrite would carry a newer stamp and could beat a rename made elsewhere.
    EXPECT_EQ(stored(id)->fields.find("title")->hlc, titleStamp);

    const auto dynamic = create("Auto", CollectionType::Dynamic);
    // A dynamic collection refuses to be released to players, and its register keeps the initial
    // value.
    EXPECT_FALSE(runTask(m_visibility.call(dynamic, CollectionVisibility::Players)));
    EXPECT_EQ(field(dynamic, "visibility"), "trainerOnly");
}

TEST_F(CollectionRepositoryTest, AnUpdateKeepsWhatAnotherWriterChangedMeanwhile)
{
    const auto id = create("Tore");
    const auto baseline = runTask(m_repo->getCollection(id)).value().value();
    // Another device renames it; this writer only changes the visibility.
    auto renamed = baseline;
    renamed.title = "Alle Tore";
    ASSERT_TRUE(runTask(m_repo->updateCollection(baseline, renamed)));
    auto released = baseline;
    released.visibility = CollectionVisibility::Players;
    // Both updates start from the same baseline, and `released` still carries the old title
    // "Tore". The repository must write just the differences between baseline and new value;
    // writing the whole collection would undo the rename.
    ASSERT_TRUE(runTask(m_repo->updateCollection(baseline, released)));
    EXPECT_EQ(field(id, "title"), "Alle Tore");
    EXPECT_EQ(field(id, "visibility"), "players");
}

TEST_F(CollectionRepositoryTest, ListsInCreationOrderWithoutDeletedUntitledOrForeignOnes)
{
    const auto first = create("Erste");
    const auto second = create("Zweite");
    const auto gone = create("Weg");
    ASSERT_TRUE(runTask(m_repo->deleteCollection(gone)));
    // Stored straight through the document repository with the right entity and type but no
    // registers, since create() would give it a title.
    CrdtDocument untitled(
        "untitled",
        CrdtMeta{m_clock->next(), m_clock->next(), "team", "", std::nullopt, std::nullopt},
        "collection");
    ASSERT_TRUE(runTask(m_documents->upsertDocument(untitled)));
    Collection foreign;
    foreign.id = "foreign";
    foreign.entityId = "other";
    foreign.title = "Fremd";
    // Goes to the repository directly, because create() is fixed to "team".
    ASSERT_TRUE(runTask(m_repo->createCollection(foreign)));

    std::vector<std::string> ids;
    for (const auto &collection : listed("team"))
        ids.push_back(collection.id);
    EXPECT_EQ(ids, (std::vector<std::string>{first, second}));
    // Deleting sets a flag and keeps the document: the list drops it, yet a read by id still
    // returns it with deleted set.
    const auto deleted = runTask(m_repo->getCollection(gone)).value();
    ASSERT_TRUE(deleted.has_value());
    EXPECT_TRUE(deleted->deleted);
}

TEST(CollectionCriteriaText, IsCompactWithSixKeysInOrder)
{
    struct Case
    {
        FilterCriteria criteria;
        const char *text;
    };
    const auto at = std::chrono::system_clock::time_point(1'704'067'200'000ms);
    // The cases separate an unset list, written as null, from an empty one, written as []. They
    // also fix the time format: whole milliseconds give three digits, while 1500us past the second
    // needs microseconds and gives .001500.
    const Case cases[] = {
        {{.tags = std::vector<std::string>{"t1", "t2"}},
         R"({"tags":["t1","t2"],"rosterSlotIds":null,"sessionIds":null,"entityId":null,"dateFrom":null,"dateTo":null})"},
        {{.rosterSlotIds = std::vector<std::string>{},
          .entityId = "team",
          .dateFrom = at,
          .dateTo = at + 1500us},
         R"({"tags":null,"rosterSlotIds":[],"sessionIds":null,"entityId":"team","dateFrom":"2024-01-01T00:00:00.000Z","dateTo":"2024-01-01T00:00:00.001500Z"})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CollectionDocument::filterCriteriaText(c.criteria), c.text);
        // The reader gives the same criteria back.
        Collection collection;
        // Untitled documents are left out when reading lists, so the collection needs a title to
        // be read back.
        collection.title = "x";
        collection.filterCriteria = c.criteria;
        CrdtDocument document("c", CrdtMeta{}, "collection");
        for (const auto &[key, value] : CollectionDocument::registersOf(collection))
            document.fields.set(std::string{key}, LwwRegister{value, Hlc{}});
        const auto read = CollectionDocument::read(document);
        // Two layers are checked: the read must succeed, and it must also have produced a
        // collection.
        ASSERT_TRUE(read && read.value());
        EXPECT_EQ(read.value()->filterCriteria, c.criteria);
    }
}

} // namespace

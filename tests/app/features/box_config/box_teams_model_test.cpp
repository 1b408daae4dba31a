/*
 * Tests the club list of a box on a CRDT document repository that stores to SQLite in a temporary
 * directory, with visibility, permissions and box discovery supplied by the fixture. open() builds
 * the model for one permission context, and the model's actions then write documents and
 * visibility decisions. An action's result says whether it was carried out, but the list catches
 * up later, so tests wait for teamViews() to reach the expected size before reading rows. The last
 * test calls the document functions directly and needs no database.
 */
#include "app/features/box_config/box_teams_model.h"

#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/support/run_task.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Wraps a fixture member in a shared_ptr that never deletes it, for services that want shared
// ownership. The member has to outlive every holder, which is why the destructor drops the model
// first.
template <typename T> std::shared_ptr<T> borrowed(T &object)
{
    return std::shared_ptr<T>(&object, [](T *) {});
}

/// A flag of the first listed club, read from a copy of the rows.
bool flag(const BoxTeamsModel &model, const char *key)
{
    const QVariantList rows = model.teams();
    // With no rows this yields an empty map, and the flag reads as false. Wait for the list to
    // fill before expecting false, or the check says nothing about a club.
    const QVariantMap first = rows.value(0).toMap();
    return first.value(QString::fromLatin1(key)).toBool();
}

class BoxTeamsModelTest : public testing::Test
{
protected:
    // Installs two handlers on the repository: one is told of committed changes and counts them,
    // the other supplies the step that appends the changes under "org-1" within the write's own
    // transaction.
    BoxTeamsModelTest()
    {
        m_documents.setLocalChangeHandlers(
            [this](const CommittedLocalWrite &,
                   std::vector<ChangeEntry> changes) -> QCoro::Task<Result<void>> {
                m_changes += static_cast<int>(changes.size());
                co_return Result<void>{};
            },
            [] {
                return LocalPersist([](LocalWriteTransaction &transaction,
                                       const std::vector<ChangeEntry> &changes) {
                    return transaction.appendLocalChanges(changes, "org-1");
                });
            });
        // The connected box is published before any model exists. A BehaviorSubject replays its
        // latest value to new listeners, so a model opened later starts out connected to "box-1".
        BoxDiscoveryConnected box;
        box.recorderId = "box-1";
        box.isAdmin = true;
        m_box.add(box);
    }
    ~BoxTeamsModelTest() override
    {
        // The model goes before the members it borrows. The read that follows is for a document
        // that does not exist and its result is dropped; it serves to run the event loop and the
        // repository once more before they are torn down.
        m_model.reset();
        (void)runTask(m_documents.getDocument("none"), 5s);
    }

    // Builds a model for the given permissions and waits until it has loaded. A second call
    // destroys the earlier model, so references returned before are no longer valid, while the
    // stored clubs and visibility decisions remain.
    BoxTeamsModel &open(PermissionContext context)
    {
        m_context = std::make_shared<FixedPermissionContextSource>(std::move(context));
        BoxTeamsServices services;
        services.documents = borrowed<DocumentRepository>(m_documents);
        services.clock = borrowed(m_clock);
        services.visibility = m_visibility;
        services.permissions = std::make_shared<PermissionServiceImpl>();
        services.permissionContext = m_context;
        services.boxStatus = m_box.stream();
        m_model = std::make_unique<BoxTeamsModel>(std::move(services));
        EXPECT_TRUE(runUntil([&] { return m_model->loaded(); }, 5s));
        return *m_model;
    }
    // Administrator of "box-1" and connected to it. The id has to be the one published in the
    // constructor.
    static PermissionContext boxAdmin()
    {
        auto context = PermissionContext::empty();
        context.userId = "user-1";
        context.boxAdminFor = {"box-1"};
        context.connectedRecorderIds = {"box-1"};
        return context;
    }
    std::optional<CrdtDocument> stored(const std::string &id)
    {
        return runTask(m_documents.getDocument(id), 5s).value();
    }
    // Keeps the order of the model, so that tests can check the sorting too.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const auto &team : m_model->teamViews())
            out.push_back(team.name);
        return out;
    }

    // The order of these members matters: the database needs the directory, the DAO the database
    // and the repository the DAO. Destruction runs the other way, so the file is closed before its
    // directory is removed.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    HlcClock m_clock = HlcClock::create("node-a").value();
    std::shared_ptr<FakeEntityVisibilityRepository> m_visibility =
        std::make_shared<FakeEntityVisibilityRepository>(std::set<std::string>{});
    BehaviorSubject<BoxDiscoveryStatus> m_box{BoxDiscoveryUnknown{}};
    std::shared_ptr<FixedPermissionContextSource> m_context;
    std::unique_ptr<BoxTeamsModel> m_model;
    // Counts change entries, not writes; one save may add several.
    int m_changes = 0;
};

TEST_F(BoxTeamsModelTest, CreatingWritesOneEntityDocumentAndAVisibleDecision)
{
    auto &model = open(boxAdmin());
    EXPECT_TRUE(model.canCreate());
    EXPECT_FALSE(runTask(model.createTeam("   ", "X"), 5s)) << "a blank name saves nothing";
    // The name is trimmed, and a short name of blanks only is stored as none. The single decision
    // found below also shows that the blank attempt before left nothing behind.
    ASSERT_TRUE(runTask(model.createTeam("  FC Musterstadt ", "  "), 5s));
    ASSERT_EQ(m_visibility->recorded.size(), 1u);
    const auto id = m_visibility->recorded[0].entityId;
    // A random UUID in lower case: the third group starts with the version 4, the fourth with the
    // variant digit 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                   "[0-9a-f]{12}$")
                    .match(QString::fromStdString(id))
                    .hasMatch())
        << id;
    EXPECT_EQ(m_visibility->recorded[0].status, EntityVisibilityStatus::Visible);
    // The decision is not tied to a box, although one is connected.
    EXPECT_EQ(m_visibility->recorded[0].recorderId, std::nullopt);
    const auto document = stored(id);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->type, "entity");
    // A club's document is its own owner and its own entity, so all three ids are the same.
    EXPECT_EQ(document->meta.ownerId, id);
    EXPECT_EQ(document->meta.entityId, id);
    EXPECT_EQ(EntityDocument::nameOf(*document).value(), "FC Musterstadt");
    EXPECT_EQ(EntityDocument::shortNameOf(*document).value(), std::nullopt);
    EXPECT_GT(m_changes, 0);
    ASSERT_TRUE(runUntil([&] { return model.teamViews().size() == 1; }, 5s));
}

TEST_F(BoxTeamsModelTest, AnEditKeepsIdCreationClockAndOtherFields)
{
    auto &model = open(boxAdmin());
    ASSERT_TRUE(runTask(model.createTeam("Alpha", "A"), 5s));
    const auto id = m_visibility->recorded[0].entityId;
    // Another writer adds a field of its own.
    auto before = *stored(id);
    // The value is stamped by the clock that the model uses as well, so the edit below gets a
    // later stamp. The field still has to survive, because saving touches only what the form
    // holds.
    before.fields.set("sportSlug",
                      LwwRegister{JsonValue(nlohmann::ordered_json("volleyball")), m_clock.next()});
    ASSERT_TRUE(runTask(m_documents.upsertDocument(before), 5s));
    ASSERT_TRUE(runUntil([&] { return model.teamViews().size() == 1; }, 5s));

    // The empty short name removes the "A" given at creation.
    ASSERT_TRUE(runTask(model.saveTeam(id, "Beta", "", false), 5s));
    const auto after = *stored(id);
    EXPECT_EQ(after.id, id);
    EXPECT_EQ(after.meta.createdAt, before.meta.createdAt);
    EXPECT_EQ(EntityDocument::nameOf(after).value(), "Beta");
    EXPECT_EQ(EntityDocument::shortNameOf(after).value(), std::nullopt);
    EXPECT_EQ(EntityDocument::sportSlugOf(after), "volleyball");
    EXPECT_EQ(m_visibility->recorded.size(), 1u) << "an edit decides nothing";
}

TEST_F(BoxTeamsModelTest, ListsVisibleClubsByNameAndNeverDeletesTheLastOne)
{
    auto &model = open(boxAdmin());
    ASSERT_TRUE(runTask(model.createTeam("beta", ""), 5s));
    ASSERT_TRUE(runUntil([&] { return model.teamViews().size() == 1; }, 5s));
    const auto beta = model.teamViews()[0].id;
    EXPECT_FALSE(runTask(model.deleteTeam(beta), 5s)) << "the last club stays";
    EXPECT_FALSE(flag(model, "canDelete"));

    ASSERT_TRUE(runTask(model.createTeam("Alpha", ""), 5s));
    ASSERT_TRUE(runTask(model.createTeam("Hidden", ""), 5s));
    // Each creation records one decision, in order, so index 2 belongs to "Hidden". Its document
    // stays stored and only drops out of the list.
    m_visibility->decide(m_visibility->recorded[2].entityId, "hidden");
    ASSERT_TRUE(runUntil([&] { return model.teamViews().size() == 2; }, 5s));
    // "beta" was created first, so this order comes from the names and not from the creation.
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_TRUE(flag(model, "canDelete"));

    ASSERT_TRUE(runTask(model.deleteTeam(beta), 5s));
    ASSERT_TRUE(runUntil([&] { return model.teamViews().size() == 1; }, 5s));
    // Deleting only sets a flag. The document can still be read from the repository afterwards.
    const auto gone = stored(beta);
    ASSERT_TRUE(gone);
    const auto *deleted = gone->flags.find("deleted");
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->value);
    EXPECT_FALSE(runTask(model.deleteTeam("missing"), 5s));
}

TEST_F(BoxTeamsModelTest, WithoutConsentNothingIsOfferedOrWritten)
{
    auto &admin = open(boxAdmin());
    ASSERT_TRUE(runTask(admin.createTeam("Alpha", ""), 5s));
    ASSERT_TRUE(runTask(admin.createTeam("Beta", ""), 5s));
    const auto alpha = m_visibility->recorded[0].entityId;
    // Taken before the refused calls, so that an unchanged count later proves none of them wrote
    // anything.
    const int changes = m_changes;

    auto guest = PermissionContext::empty();
    guest.userId = "user-2";
    // Replaces the administrator's model, so `admin` must not be used from here on. The guest
    // still sees both clubs: permissions limit what may be changed, not what is listed.
    auto &model = open(guest);
    ASSERT_TRUE(runUntil([&] { return model.teamViews().size() == 2; }, 5s));
    EXPECT_FALSE(model.canCreate());
    EXPECT_FALSE(flag(model, "canEdit"));
    EXPECT_FALSE(runTask(model.createTeam("Gamma", ""), 5s));
    EXPECT_FALSE(runTask(model.saveTeam(alpha, "Renamed", "", false), 5s));
    EXPECT_FALSE(runTask(model.deleteTeam(alpha), 5s));
    EXPECT_EQ(m_changes, changes);

    // A team admin manages that team only.
    auto teamAdmin = guest;
    // The same user as the guest, now with one membership. That is enough to create clubs and to
    // manage Alpha, but not Beta, whose decision is at index 1.
    EntityMembership membership;
    membership.entityId = alpha;
    membership.isTeamAdmin = true;
    teamAdmin.memberships = {membership};
    auto &own = open(teamAdmin);
    ASSERT_TRUE(runUntil([&] { return own.teamViews().size() == 2; }, 5s));
    EXPECT_TRUE(own.canCreate());
    EXPECT_TRUE(own.mayManage(alpha));
    EXPECT_FALSE(own.mayManage(m_visibility->recorded[1].entityId));
}

TEST(BoxTeamsEditsTest, SavingClearsAnOlderDeletionAndDeletingKeepsEverythingElse)
{
    auto clock = HlcClock::create("node-b").value();
    const auto first = clock.next();
    // With no earlier document the save starts a new one, and its stamp becomes the creation time.
    // Later saves and deletions carry that time over.
    auto created = savedTeamDocument(std::nullopt, "t1", "Club", std::string("C"), first);
    EXPECT_EQ(created.meta.createdAt, first);
    const auto deletion = deletedTeamDocument(created, clock.next());
    ASSERT_TRUE(deletion);
    EXPECT_TRUE(deletion->flags.find("deleted")->value);
    EXPECT_EQ(deletion->meta.createdAt, first);
    EXPECT_EQ(EntityDocument::shortNameOf(*deletion).value(), "C");
    // Saving over a deleted club brings it back. The flag is not removed but set to false with a
    // newer stamp, so that it wins over the older deletion when copies are merged.
    const auto saved = savedTeamDocument(deletion, "t1", "Club", std::nullopt, clock.next());
    EXPECT_FALSE(saved.flags.find("deleted")->value);
    EXPECT_EQ(saved.meta.createdAt, first);
    // Where there is no document there is nothing to mark as deleted, so the result is empty.
    EXPECT_FALSE(deletedTeamDocument(std::nullopt, clock.next()));

    // Has no fields at all, so no name either. It is still listed, since its id is among the
    // visible ones, and its empty name sorts ahead of "Club".
    CrdtDocument unnamed("t2", {}, "entity");
    const auto views = visibleTeamDocs({unnamed, saved}, {"t1", "t2"});
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].name, "") << "a missing name sorts as empty";
}

} // namespace

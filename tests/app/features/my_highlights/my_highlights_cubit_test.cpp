/*
 * Checks which scenes reach the user's highlight list, using a temporary database, the profile API
 * of a fake cloud and a stream with the personal team's id. A test writes documents, opens the
 * cubit, which loads the roster slots, and then waits for the list, because document results may
 * arrive after the load has finished. Later writes and a later team id must change the list
 * without another call to the cubit. The fixture owns the store and lends it to the cubit, so the
 * cubit has to go first.
 */
#include "app/features/my_highlights/my_highlights_cubit.h"

#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/services/remote/http_client.h"
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

const std::string slotsPath = "/api/v1/persons/me/roster-slots";
// The user holds s1 (#7) and s2 approved in A-Jugend and B-Jugend, and p1 pending.
const char *mySlots = R"({"data":[
    {"id":"s1","entityId":"e1","number":"7","approvalState":"approved"},
    {"id":"s2","entityId":"e2","approvalState":"approved"},
    {"id":"p1","entityId":"e3","approvalState":"pending_approval"}]})";

std::chrono::system_clock::time_point highlightsAt(std::int64_t millis)
{
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
}

// The slot ids are stored as a list in the order given, which later decides the matching slot. The
// builder is returned unfinished so that a test can chain entity, parent and fields onto it.
DocumentBuilder highlightsScene(const std::string &id, const std::vector<std::string> &slots)
{
    DocumentBuilder builder(id, "scene");
    builder.set("roster_slot_ids", slots);
    return builder;
}

/// The highlights over a real document store in a temporary database and the profile API of a
/// fake cloud.
class MyHighlightsCubitTest : public testing::Test
{
protected:
    MyHighlightsCubitTest()
    {
        // Local writes need no network here: the first handler answers a committed write with
        // plain success, and the second appends its changes to the transaction under "org-1".
        m_documents.setLocalChangeHandlers(
            [](const CommittedLocalWrite &, std::vector<ChangeEntry>) -> QCoro::Task<Result<void>> {
                co_return Result<void>{};
            },
            [] {
                return LocalPersist([](LocalWriteTransaction &transaction,
                                       const std::vector<ChangeEntry> &changes) {
                    return transaction.appendLocalChanges(changes, "org-1");
                });
            });
        // Scripted before a test body runs, so a test can put another answer in its place before
        // it calls open().
        m_cloud.scriptJson(slotsPath, 200, mySlots);
    }
    ~MyHighlightsCubitTest() override
    {
        // A test that never called open() has no cubit to close.
        if (m_cubit)
            m_cubit->close();
        m_cubit.reset();
        // Writes still queued on the database thread finish before the store goes.
        (void)runTask(m_documents.getDocument("none"));
        // Results already posted to this thread are delivered while the fixture's members are
        // still there to receive them.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // A failed assertion here leaves only this helper. The test is marked as failed but carries on
    // with its next line.
    void write(const CrdtDocument &document)
    {
        ASSERT_TRUE(runTask(m_documents.upsertDocument(document)).ok());
    }
    // Returns once the load has finished, which need not mean that the scenes have arrived, so
    // callers expecting some go on to wait with runUntil. A second call replaces the cubit and
    // makes references from the first one dangle.
    MyHighlightsCubit &open()
    {
        auto http = rosterApiHttpClient(m_cloud.baseUrl()).value();
        // The repository is a member of the fixture, so the shared pointer gets a deleter that
        // does nothing; a normal one would delete an object that was never allocated on its own.
        m_cubit = std::make_unique<MyHighlightsCubit>(
            std::make_shared<MyProfileApi>(
                []() -> QCoro::Task<std::optional<std::string>> { co_return std::string("t"); },
                http),
            std::shared_ptr<DocumentRepository>(&m_documents, [](DocumentRepository *) {}),
            m_personal.stream());
        runTask(m_cubit->load());
        return *m_cubit;
    }
    // An empty result has two meanings: nothing loaded yet, or a loaded list without scenes. A
    // test that expects emptiness has to check the state as well.
    std::vector<std::string> shownIds() const
    {
        std::vector<std::string> ids;
        if (const auto *loaded = std::get_if<MyHighlightsLoaded>(&m_cubit->state()))
            for (const auto &item : loaded->highlights)
                ids.push_back(item.sceneId);
        return ids;
    }
    // The reference points into the cubit's current state and is good only until that state
    // changes. A missing id throws, and so does a state that is not loaded, which ends the test
    // instead of reading a wrong item.
    const HighlightItem &shown(const std::string &id) const
    {
        for (const auto &item : std::get<MyHighlightsLoaded>(m_cubit->state()).highlights)
            if (item.sceneId == id)
                return item;
        throw std::out_of_range(id);
    }

    // The order matters: the database file lies in the directory, the DAO uses the database and
    // the repository uses the DAO. Destruction runs backwards, so the database closes before its
    // directory is removed.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    FakeHttpPeer m_cloud;
    // A behavior subject hands its latest value to a new listener, so the cubit learns the
    // personal team as soon as it listens.
    BehaviorSubject<std::optional<std::string>> m_personal{std::optional<std::string>("personal")};
    std::unique_ptr<MyHighlightsCubit> m_cubit;
};

} // namespace

TEST_F(MyHighlightsCubitTest, ListsTheScenesThatTagAnApprovedSlotNewestFirst)
{
    write(DocumentBuilder("e1", "entity").field("name", "A-Jugend"));
    write(DocumentBuilder("e2", "entity").field("name", "B-Jugend"));
    write(DocumentBuilder("live", "session").entity("e1"));
    write(DocumentBuilder("gone", "session").entity("e1").flag("deleted", true));
    write(DocumentBuilder("own", "session").entity("personal"));
    // Case by case: what the list keeps, and what it leaves out.
    write(highlightsScene("tagged", {"s1"})
              .entity("e1")
              .parent("live")
              .field("title", "Tor")
              .field("notes", "Schöner Abschluss")
              .field("timestamp", "2024-03-02T10:00:00Z"));
    // Slot x is not the user's and is passed over; s2 comes next and wins over s1, although the
    // profile lists s1 first.
    write(highlightsScene("two-slots", {"x", "s2", "s1"})
              .entity("e2")
              .parent("live")
              .field("timestamp", "2024-03-03T10:00:00Z"));
    // Without a timestamp field the scene takes the document's creation time, which here puts it
    // behind the scene of 1 March.
    write(highlightsScene("no-time", {"s1"}).entity("e1").parent("live"));
    write(highlightsScene("no-entity", {"s2"})
              .parent("live")
              .field("timestamp", "2024-03-01T12:00:00Z"));
    write(highlightsScene("deleted", {"s1"}).parent("live").flag("deleted", true));
    // The scene itself is not deleted; its session "gone" is, and that is enough to leave it out.
    write(highlightsScene("of-deleted-session", {"s1"}).entity("e1").parent("gone"));
    write(highlightsScene("pending-only", {"p1"}).entity("e3").parent("live"));
    write(highlightsScene("untagged", {}).entity("e1").parent("live"));
    // The personal team is excluded by two routes: here the scene names it directly, in the next
    // one only its session "own" does.
    write(highlightsScene("personal-team", {"s1"}).entity("personal"));
    write(highlightsScene("personal-session", {"s1"}).parent("own"));

    auto &cubit = open();
    ASSERT_TRUE(runUntil([&] { return !shownIds().empty(); }));
    EXPECT_EQ(shownIds(),
              (std::vector<std::string>{"two-slots", "tagged", "no-entity", "no-time"}));
    // Approved slots are counted, s1 and s2, and not the pending p1.
    EXPECT_EQ(std::get<MyHighlightsLoaded>(cubit.state()).slotCount, 2);
    const auto &tagged = shown("tagged");
    EXPECT_EQ(tagged.title, "Tor");
    EXPECT_EQ(tagged.entityName, "A-Jugend");
    EXPECT_EQ(tagged.notes, "Schöner Abschluss");
    EXPECT_EQ(tagged.matchingSlot->number, "7");
    // The first of the user's slots in the scene's own order.
    EXPECT_EQ(shown("two-slots").matchingSlot->id, "s2");
    // The team line is the scene's own team, not its session's.
    EXPECT_EQ(shown("no-entity").entityName, "");
    EXPECT_EQ(shown("no-time").timestamp, highlightsAt(DocumentBuilder::createdMillis));
}

TEST_F(MyHighlightsCubitTest, ASyncedSceneThatTagsTheUserAppearsWithoutAnyAction)
{
    write(DocumentBuilder("live", "session").entity("e1"));
    open();
    // Waits for the state and not for ids, since the list is expected to be empty at this point.
    ASSERT_TRUE(
        runUntil([&] { return std::holds_alternative<MyHighlightsLoaded>(m_cubit->state()); }));
    EXPECT_TRUE(shownIds().empty());
    const CrdtDocument synced = highlightsScene("synced", {"s1"})
                                    .entity("e1")
                                    .parent("live")
                                    .field("timestamp", "2024-03-05T10:00:00Z");
    // Takes the route of incoming sync data instead of a local write. The chunk names the document
    // ids it touches, and the upsert has to use the context it is given.
    auto arriving = m_documents.runIngressChunk(
        [this, synced](IngressContext &context) -> QCoro::Task<Result<void>> {
            co_return co_await m_documents.upsertDocument(context, synced);
        },
        {"synced"});
    ASSERT_TRUE(runTask(std::move(arriving)).ok());
    EXPECT_TRUE(runUntil([&] { return shownIds() == std::vector<std::string>{"synced"}; }));
}

TEST_F(MyHighlightsCubitTest, WithoutApprovedSlotsOrSlotsTheListIsEmptyAtOnce)
{
    // The scene tags the pending slot, so a list that ignored approval would have something to
    // show.
    write(highlightsScene("tagged", {"p1"}).entity("e3"));
    // Two ways to have no usable slot: a good answer holding just a pending one, and a failed
    // request. Both must end in the same empty loaded state, checked right after open() without
    // waiting.
    for (const auto &answer :
         {std::pair{200, R"({"data":[{"id":"p1","approvalState":"pending_approval"}]})"},
          std::pair{503, "{}"}}) {
        SCOPED_TRACE(answer.first);
        m_cloud.scriptJson(slotsPath, answer.first, answer.second);
        open();
        const MyHighlightsState empty = MyHighlightsLoaded{};
        EXPECT_EQ(m_cubit->state(), empty);
        m_cubit->close();
    }
}

TEST_F(MyHighlightsCubitTest, APersonalTeamKnownOnlyLaterStillLeavesItsScenesOut)
{
    // Replaces the initial "personal" before the cubit listens. With no personal team known, the
    // scene counts as an ordinary one and is shown first.
    m_personal.add(std::nullopt);
    write(DocumentBuilder("own", "session").entity("personal"));
    write(highlightsScene("mine", {"s1"}).parent("own").field("timestamp", "2024-03-05T10:00:00Z"));
    open();
    ASSERT_TRUE(runUntil([&] { return shownIds() == std::vector<std::string>{"mine"}; }));
    // Nothing is written or reloaded here; the new team id alone has to filter the list again.
    m_personal.add(std::string("personal"));
    EXPECT_TRUE(runUntil([&] { return shownIds().empty(); }));
}

} // namespace zavro::test

/*
 * Tests the tactics board repository over the real document store, from the changes a save records
 * to the boards a watch delivers. Saving a board again records just the fields that differ from
 * its stored document; removing sets a flag and keeps the document. A handler on the store
 * collects the recorded changes as short texts, which the tests compare and clear between steps.
 * Two further tests fetch the background configuration from a fake cloud server and check the maps
 * built from it.
 */
#include "data/repositories/tactics/tactics_board_repository_impl.h"

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/services/remote/zavro_server_api.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/crdt_materializer.h"
#include "tests/data/services/remote/cloud_api_fixture.h"

#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using namespace zavro::test;
using Json = nlohmann::ordered_json;

namespace {

const char *const configPath = "/api/v1/entities/team-1/tactics-config";

/// One recorded change: "field_set title" or "flag_set deleted=false", with its placement.
struct RecordedChange
{
    std::string text;
    std::optional<std::string> parentDocumentId;
    std::optional<std::string> parentMap;
};

// Equal arguments give equal boards, so saving a second board("b1") stands for saving without an
// edit.
TacticsBoard board(std::string id, std::int64_t sortIndex = 0)
{
    TacticsBoard b;
    b.id = std::move(id);
    b.sessionId = "session-1";
    b.title = "Tafel";
    b.figures = {{"f1", TacticsFigureKind::Home, 0.5, 0.25, std::nullopt, "GK", 1}};
    b.sortIndex = sortIndex;
    return b;
}

/// The repository over the App's real document store in a temporary database, with a fake
/// cloud on 127.0.0.1 for the tactics configuration.
class TacticsBoardRepositoryTest : public CloudApiTest
{
protected:
    TacticsBoardRepositoryTest()
    {
        // The first handler receives the changes of a write already committed and turns them into
        // texts. The second supplies the step that works on the write's transaction and appends
        // the changes under org-1.
        m_documents.setLocalChangeHandlers(
            [this](const CommittedLocalWrite &,
                   std::vector<ChangeEntry> changes) -> QCoro::Task<Result<void>> {
                for (const auto &change : changes) {
                    std::string text{change.operation.typeName()};
                    // A field change becomes "field_set title", a flag change "flag_set
                    // deleted=true". Field values are left out, so a test on values has to read
                    // the document.
                    if (const auto *field = change.operation.as<FieldSetOperation>())
                        text += " " + field->field;
                    if (const auto *flag = change.operation.as<FlagSetOperation>())
                        text += " " + flag->flag + (flag->value ? "=true" : "=false");
                    m_changes.push_back({text, change.parentDocumentId, change.parentMap});
                }
                co_return Result<void>{};
            },
            [] {
                return LocalPersist([](LocalWriteTransaction &transaction,
                                       const std::vector<ChangeEntry> &changes) {
                    return transaction.appendLocalChanges(changes, "org-1");
                });
            });
    }

    std::vector<std::string> changeTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &change : m_changes)
            texts.push_back(change.text);
        return texts;
    }
    std::vector<TacticsBoard> latestBoards()
    {
        // Empty until the watch delivers, which tells "no answer yet" from a list without boards.
        // It is declared before the subscription and so outlives it.
        std::optional<std::vector<TacticsBoard>> last;
        auto subscription =
            m_repository.watchBySession("session-1")
                .listen([&](const std::vector<TacticsBoard> &boards) { last = boards; });
        EXPECT_TRUE(runUntil([&] { return last.has_value(); }));
        return last.value_or(std::vector<TacticsBoard>{});
    }
    std::optional<CrdtDocument> stored(const std::string &id)
    {
        return runTask(m_documents.getDocument(id)).value();
    }
    // On failure ASSERT_TRUE leaves only this helper; the calling test goes on.
    void save(const TacticsBoard &b) { ASSERT_TRUE(runTask(m_repository.save(b)).ok()); }
    static QCoro::Task<std::shared_ptr<const ZavroServerApi>>
    provide(std::shared_ptr<ZavroServerConnection> connection)
    {
        // The pointer addresses the API inside the connection but shares ownership of the
        // connection, which therefore lives as long as the API is in use.
        co_return std::shared_ptr<const ZavroServerApi>(connection, &connection->api());
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    HlcClock m_clock = HlcClock::create("node-a").value();
    CrdtMaterializer m_materializer;
    std::optional<std::string> m_token = "token-1";
    TacticsBoardRepositoryImpl m_repository{
        m_documents, m_clock, m_materializer,
        [this]() -> QCoro::Task<std::shared_ptr<const ZavroServerApi>> {
            // The token is read each time the repository asks for the API, so a test can reset
            // m_token after the repository is built.
            return provide(connect(m_token));
        }};
    std::vector<RecordedChange> m_changes;
};

TEST_F(TacticsBoardRepositoryTest, AFirstSaveRecordsEveryFieldAndTheFlagAndASecondNothing)
{
    save(board("b1"));
    // The board sets neither background nor scene, yet both are recorded, the background as a JSON
    // null, so the stored document has these fields from the start.
    EXPECT_EQ(changeTexts(),
              (std::vector<std::string>{"field_set title", "field_set backgroundRef",
                                        "field_set sceneId", "field_set sortIndex",
                                        "field_set layout", "flag_set deleted=false"}));
    for (const auto &change : m_changes) {
        EXPECT_EQ(change.parentDocumentId, "session-1");
        EXPECT_EQ(change.parentMap, "tacticsBoards");
    }
    const auto document = stored("b1");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->meta.ownerId, "");
    EXPECT_TRUE(document->fields.find("backgroundRef")->value.get().is_null());

    m_changes.clear();
    // Nothing differs from the stored document, so not even the deleted flag is recorded again.
    save(board("b1"));
    EXPECT_TRUE(m_changes.empty());

    // A rename records the title alone; creation time and owner stay.
    auto renamed = board("b1");
    renamed.title = "Pressing";
    save(renamed);
    EXPECT_EQ(changeTexts(), (std::vector<std::string>{"field_set title"}));
    EXPECT_EQ(stored("b1")->meta.createdAt, document->meta.createdAt);
    EXPECT_EQ(latestBoards(), (std::vector<TacticsBoard>{renamed}));
}

TEST_F(TacticsBoardRepositoryTest, AStoredIntegerEqualsTheSameRealAndOnlyALayoutChangeIsRecorded)
{
    // The layout as another client wrote it: x as the integer 1, keys in another order.
    auto b = board("b1");
    b.figures[0].x = 1.0;
    save(b);
    auto document = *stored("b1");
    // Written past the board repository with a newer stamp from the shared clock, so this layout
    // takes the place of the saved one.
    document.fields.set("layout",
                        LwwRegister{JsonValue{Json::parse(
                                        R"([{"y":0.25,"x":1,"kind":"home","id":"f1","label":"GK",
                                            "number":1}])")},
                                    m_clock.next()});
    ASSERT_TRUE(runTask(m_documents.upsertDocument(document)).ok());
    m_changes.clear();
    // The integer 1 and the real 1.0 must compare as equal, and key order must not matter;
    // otherwise saving an unedited board after another client's write would record a layout
    // change.
    save(b);
    EXPECT_TRUE(m_changes.empty());

    b.figures[0].x = 0.75;
    save(b);
    // The layout is one field: moving a figure, or adding one as below, records the whole list as
    // a single change.
    EXPECT_EQ(changeTexts(), (std::vector<std::string>{"field_set layout"}));
    b.figures.push_back({"f2", TacticsFigureKind::Ball, 0.5, 0.5});
    m_changes.clear();
    save(b);
    EXPECT_EQ(changeTexts(), (std::vector<std::string>{"field_set layout"}));
}

TEST_F(TacticsBoardRepositoryTest, BoardsComeSortedAndADeletedOneNeverAndSavingItBringsItBack)
{
    save(board("b2", 2));
    save(board("b0", 0));
    save(board("b1", 1));
    std::vector<std::string> ids;
    for (const auto &b : latestBoards())
        ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"b0", "b1", "b2"}));
    EXPECT_TRUE(runTask(m_repository.hasBoardDocuments("session-1")).value());
    EXPECT_FALSE(runTask(m_repository.hasBoardDocuments("session-2")).value());

    m_changes.clear();
    ASSERT_TRUE(runTask(m_repository.remove("b1")).ok());
    // Removal is one flag change. The document and its parent stay, and hasBoardDocuments remains
    // true even after the last board is deleted.
    EXPECT_EQ(changeTexts(), (std::vector<std::string>{"flag_set deleted=true"}));
    EXPECT_EQ(latestBoards().size(), 2u);
    ASSERT_TRUE(stored("b1"));
    EXPECT_EQ(stored("b1")->meta.parentDocumentId, "session-1");

    // Unknown ids record nothing.
    m_changes.clear();
    // Removing an unknown id succeeds, and it must not create a document just to mark it deleted.
    ASSERT_TRUE(runTask(m_repository.remove("nowhere")).ok());
    EXPECT_TRUE(m_changes.empty());
    EXPECT_FALSE(stored("nowhere"));

    // Deleting every board still leaves board documents behind.
    ASSERT_TRUE(runTask(m_repository.remove("b0")).ok());
    ASSERT_TRUE(runTask(m_repository.remove("b2")).ok());
    EXPECT_TRUE(latestBoards().empty());
    EXPECT_TRUE(runTask(m_repository.hasBoardDocuments("session-1")).value());

    m_changes.clear();
    // The fields equal the stored ones, so clearing the flag is the only change and the board
    // returns as it was.
    save(board("b1", 1));
    EXPECT_EQ(changeTexts(), (std::vector<std::string>{"flag_set deleted=false"}));
    EXPECT_EQ(latestBoards(), (std::vector<TacticsBoard>{board("b1", 1)}));
}

TEST_F(TacticsBoardRepositoryTest, TheConfigurationResolvesBackgroundsOverTemplates)
{
    // These entries give nothing: the blank template with its empty strings, the reference that is
    // the number 7, the plain string, and bg2 with its empty address. template:pitch occurs in
    // both lists: its asset key comes from the template and its image from backgrounds, so
    // own.webp wins over pitch.webp.
    m_cloud.scriptJson(configPath, 200, R"({"data":{
        "available_templates":[
            {"background_ref":"template:pitch","asset_key":"soccer/half-pitch",
             "image_url":"https://cdn.example/pitch.webp"},
            {"background_ref":"template:blank","asset_key":"","image_url":""},
            {"background_ref":7,"asset_key":"soccer/full-pitch"},
            "not an object"],
        "backgrounds":[
            {"background_ref":"template:pitch","url":"https://cdn.example/own.webp"},
            {"background_ref":"entity-bg:bg1","url":"https://cdn.example/bg1.webp"},
            {"background_ref":"entity-bg:bg2","url":""}]}})");
    const auto resolution = runTask(m_repository.fetchBackgroundResolution("team-1"));
    EXPECT_EQ(resolution.assetKeys,
              (std::map<std::string, std::string>{{"template:pitch", "soccer/half-pitch"}}));
    EXPECT_EQ(resolution.imageUrls, (std::map<std::string, std::string>{
                                        {"entity-bg:bg1", "https://cdn.example/bg1.webp"},
                                        {"template:pitch", "https://cdn.example/own.webp"}}));
    ASSERT_EQ(m_cloud.requestCount(configPath), 1);
    EXPECT_EQ(lastRequest().headers.at("authorization"), "Bearer token-1");
    // Skipping unusable entries is silent; the next test shows the warning that a failed fetch
    // leaves.
    EXPECT_TRUE(logLines("TacticsBoardRepositoryImpl").empty());
}

TEST_F(TacticsBoardRepositoryTest, AFailedConfigurationFetchGivesTheEmptyResolutionAndOneWarning)
{
    m_token.reset();
    m_cloud.scriptJson(configPath, 401, R"({"message":"Unauthenticated."})");
    const auto resolution = runTask(m_repository.fetchBackgroundResolution("team-1"));
    // The failure does not reach the caller: a refused fetch gives the same result as a
    // configuration without entries, and the warning checked below tells them apart.
    EXPECT_EQ(resolution, TacticsBackgroundResolution{});
    const auto lines = logLines("TacticsBoardRepositoryImpl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("tactics-config fetch failed")) << lines[0];
    // Without a sign-in the request still goes out, without a token.
    EXPECT_EQ(m_cloud.requestCount(configPath), 1);
    EXPECT_EQ(lastRequest().headers.count("authorization"), 0u);
}

} // namespace

/*
 * Runs TacticsBoardCubit over a real document store and draft table in a temporary SQLite
 * database, and checks the canvas rules for colours and columns as plain functions. A cubit test
 * usually stores boards or the entity document, calls open() and waits with loadedWith(), because
 * the board list arrives asynchronously. Figure edits show in the view at once and reach the draft
 * table through queued writes, so settle() comes before a check of a row. The cubit's board writes
 * pass through FailingSaves, while the fixture stores its own boards behind it.
 */
#include "app/features/tactics/tactics_board_cubit.h"

#include "app/features/tactics/tactics_canvas_rules.h"

#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/repositories/tactics/tactics_board_repository_impl.h"
#include "data/services/remote/zavro_server_api.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/crdt_materializer.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/support/run_task.h"

#include "crdt/clock/hlc_clock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

/// The real repository, with saves that fail on request.
class FailingSaves : public TacticsBoardRepository
{
public:
    // Keeps a reference, so the real repository must outlive this wrapper.
    explicit FailingSaves(TacticsBoardRepository &real) : m_real(real) {}

    Stream<std::vector<TacticsBoard>> watchBySession(std::string sessionId) override
    {
        return m_real.watchBySession(std::move(sessionId));
    }
    QCoro::Task<Result<bool>> hasBoardDocuments(std::string sessionId) override
    {
        return m_real.hasBoardDocuments(std::move(sessionId));
    }
    // A plain function, not a coroutine: failSaves is read at the moment of the call, not when the
    // task is awaited. A refused save never reaches the real repository.
    QCoro::Task<Result<void>> save(TacticsBoard board) override
    {
        if (failSaves)
            return failed();
        return m_real.save(std::move(board));
    }
    QCoro::Task<Result<void>> remove(std::string boardId) override
    {
        return m_real.remove(std::move(boardId));
    }
    QCoro::Task<TacticsBackgroundResolution> fetchBackgroundResolution(std::string id) override
    {
        ++fetches;
        return m_real.fetchBackgroundResolution(std::move(id));
    }

    bool failSaves = false;
    int fetches = 0;

private:
    // Needs a function of its own, because a co_return inside save() would turn save() into a
    // coroutine.
    static QCoro::Task<Result<void>> failed() { co_return Failure::network("offline"); }
    TacticsBoardRepository &m_real;
};

// Places the figures in a row at x = 0.1, 0.2, 0.3 and so on, with y = 0.5. Several tests rely on
// the first figure standing at (0.1, 0.5).
Json layoutOf(std::initializer_list<const char *> ids)
{
    Json layout = Json::array();
    double x = 0.1;
    for (const auto *id : ids) {
        layout.push_back(Json{{"id", id}, {"kind", "home"}, {"x", x}, {"y", 0.5}});
        x += 0.1;
    }
    return layout;
}

/// The cubit over the real document store and the real draft table in a temporary database.
class TacticsBoardCubitTest : public testing::Test
{
protected:
    // Installs the handlers before a test can write. The first counts the changes of local writes
    // in m_changes, by which tests show that a call recorded nothing; the second appends the
    // changes through the write transaction it is given.
    TacticsBoardCubitTest()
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
    }
    // The cubit goes first because it works on the repositories, the draft table and the seams'
    // captured fixture.
    ~TacticsBoardCubitTest() override
    {
        if (m_cubit)
            m_cubit->close();
        m_cubit.reset();
        // Writes still queued on the database thread finish before the store goes.
        (void)runTask(m_drafts.get("none"));
    }

    // Stands for opening the workspace anew: the database stays and the cubit is replaced. The old
    // cubit is closed first because it still exists while the new one is built. References from an
    // earlier open() dangle afterwards.
    TacticsBoardCubit &open()
    {
        if (m_cubit)
            m_cubit->close();
        TacticsBoardCubitSeams seams;
        // Asked through the fixture instead of copied, so a test can withdraw the right from a
        // cubit that is already open.
        seams.mayEdit = [this] { return m_mayEdit; };
        seams.onWriteFailure = [this](const Failure &failure) {
            m_failures.push_back(failure.toString());
        };
        m_cubit = std::make_unique<TacticsBoardCubit>(m_documents, m_drafts, "team-1",
                                                      m_materializer, m_boards, "session-1", seams);
        return *m_cubit;
    }
    // The ASSERT in here leaves only this helper; the calling test runs on after a failed write.
    // The same holds for saveBoard().
    void writeEntity(Json defaults, Json backgrounds = Json::array())
    {
        const CrdtDocument entity = DocumentBuilder("team-1", "entity")
                                        .field("sportSlug", "handball")
                                        .field("tacticsBoardDefaults", std::move(defaults))
                                        .field("tacticsBackgrounds", std::move(backgrounds));
        ASSERT_TRUE(runTask(m_documents.upsertDocument(entity)).ok());
    }
    // Listed against their sortIndex: "pressing" (2) stands before "kickoff" (1), so finding
    // kickoff at boards[0] shows that the cubit's list is sorted.
    static Json twoDefaults()
    {
        return Json::array({Json{{"slug", "pressing"},
                                 {"title", "Pressing"},
                                 {"sortIndex", 2},
                                 {"layout", layoutOf({"p1"})}},
                            Json{{"slug", "kickoff"},
                                 {"title", "Anstoß"},
                                 {"sortIndex", 1},
                                 {"backgroundRef", "asset:handball/full-court"},
                                 {"layout", layoutOf({"k1", "k2"})}}});
    }
    // Saves through m_real, so failSaves has no effect on the boards a test starts from.
    void saveBoard(const std::string &id, std::int64_t sortIndex,
                   std::initializer_list<const char *> figures)
    {
        TacticsBoard board;
        board.id = id;
        board.sessionId = "session-1";
        board.title = "Tafel " + id;
        board.sortIndex = sortIndex;
        board.figures = TacticsBoard::figuresFromLayout(layoutOf(figures));
        ASSERT_TRUE(runTask(m_real.save(board)).ok());
    }
    // Waits up to five seconds for the first view; open() must have run before.
    const TacticsBoardView &view()
    {
        EXPECT_TRUE(runUntil([&] { return m_cubit->view() != nullptr; }, 5s));
        return *m_cubit->view();
    }
    // A missing view does not count as zero boards, so loadedWith(0) means loaded and empty. False
    // after five seconds.
    bool loadedWith(std::size_t boards)
    {
        return runUntil([&] { return m_cubit->view() && m_cubit->view()->boards.size() == boards; },
                        5s);
    }
    // Reads the visible figures, which are those of the draft when one is shown, otherwise the
    // saved ones. The view must exist already.
    std::vector<std::string> figureIds()
    {
        std::vector<std::string> ids;
        for (const auto &figure : m_cubit->view()->visibleFigures())
            ids.push_back(figure.id);
        return ids;
    }
    // Reads the table itself, past the cubit; empty when the board has no draft row.
    std::optional<DbTacticsBoardDraft> draftRow(const std::string &boardId)
    {
        return runTask(m_drafts.get(boardId)).value();
    }
    /// Lets queued writes and reads of the database thread finish.
    void settle()
    {
        // A read queued now comes back after the work queued before it. Several rounds are made
        // because handling one result can queue the next write or read.
        for (int i = 0; i < 3; ++i)
            (void)runTask(m_drafts.get("none"));
    }

    // The order of these members matters: later ones hold references to earlier ones, and
    // destruction runs backwards, so the database closes before its directory is removed.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    TacticsBoardDraftDao m_drafts{m_db};
    HlcClock m_clock = HlcClock::create("node-a").value();
    CrdtMaterializer m_materializer;
    // The supplier yields a null server API, so these tests run without a server.
    TacticsBoardRepositoryImpl m_real{m_documents, m_clock, m_materializer,
                                      []() -> QCoro::Task<std::shared_ptr<const ZavroServerApi>> {
                                          co_return std::shared_ptr<const ZavroServerApi>();
                                      }};
    FailingSaves m_boards{m_real};
    bool m_mayEdit = true;
    // Grows for as long as the fixture lives; tests set it to 0 just before the calls they
    // measure.
    int m_changes = 0;
    std::vector<std::string> m_failures;
    std::unique_ptr<TacticsBoardCubit> m_cubit;
};

// Seeding must happen once per session, not whenever the board list is empty; otherwise deleted
// defaults would return with the next cubit.
TEST_F(TacticsBoardCubitTest, DefaultsSeedASessionWithoutBoardsOnceAndDeletedBoardsStayDeleted)
{
    writeEntity(twoDefaults());
    auto &cubit = open();
    EXPECT_EQ(cubit.status(), TacticsBoardCubit::Status::Loading);
    ASSERT_TRUE(loadedWith(2));
    const auto &seeded = view();
    // The id follows from session and slug, so the same default yields the same board id each
    // time.
    EXPECT_EQ(seeded.boards[0].id, seedTacticsBoardId("session-1", "kickoff"));
    EXPECT_EQ(seeded.boards[0].title, "Anstoß");
    EXPECT_EQ(seeded.boards[0].backgroundRef, "asset:handball/full-court");
    EXPECT_EQ(seeded.selectedBoardId, seeded.boards[0].id);
    EXPECT_EQ(figureIds(), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_TRUE(seeded.hasEntityDefaults);
    EXPECT_EQ(seeded.templates.size(), 2u);
    // Two boards are loaded, yet the background is fetched once.
    EXPECT_EQ(m_boards.fetches, 1);

    // Deleting every board leaves none, and a new holder does not bring the defaults back.
    const auto first = seeded.boards[0].id;
    // Both ids are copied, since the deletions below change the view that seeded refers to.
    const auto second = seeded.boards[1].id;
    runTask(cubit.deleteBoard(first));
    ASSERT_TRUE(loadedWith(1));
    EXPECT_EQ(view().selectedBoardId, second);
    runTask(cubit.deleteBoard(second));
    ASSERT_TRUE(loadedWith(0));
    EXPECT_EQ(view().selectedBoardId, std::nullopt);

    auto &again = open();
    ASSERT_TRUE(runUntil([&] { return again.view() != nullptr; }, 5s));
    // Gives a wrong second seeding time to appear; without the wait an empty list would prove
    // little.
    settle();
    EXPECT_TRUE(again.view()->boards.empty());
    EXPECT_TRUE(again.view()->hasEntityDefaults);
}

TEST_F(TacticsBoardCubitTest, ALateEntityDocumentSeedsAndABoardThatExistsPreventsIt)
{
    auto &cubit = open();
    // Without the entity document the cubit still finishes loading, with an empty list. The
    // document written afterwards then seeds the open cubit.
    ASSERT_TRUE(loadedWith(0));
    EXPECT_FALSE(view().hasEntityDefaults);
    EXPECT_EQ(cubit.status(), TacticsBoardCubit::Status::Loaded);
    writeEntity(twoDefaults());
    ASSERT_TRUE(loadedWith(2));
    EXPECT_EQ(view().boards[1].title, "Pressing");
}

TEST_F(TacticsBoardCubitTest, ASessionWithABoardIsNotSeeded)
{
    // The board is stored before the entity document and the cubit, so the session is not empty
    // when seeding is decided.
    saveBoard("own", 0, {"o1"});
    writeEntity(twoDefaults());
    open();
    ASSERT_TRUE(loadedWith(1));
    settle();
    EXPECT_EQ(m_cubit->view()->boards.size(), 1u);
    EXPECT_TRUE(m_cubit->view()->hasEntityDefaults);
}

TEST_F(TacticsBoardCubitTest, EachBoardKeepsItsOwnDraftAndALateReadForAnotherBoardIsDropped)
{
    saveBoard("a", 0, {"a1"});
    saveBoard("b", 1, {"b1"});
    auto &cubit = open();
    ASSERT_TRUE(loadedWith(2));
    // Positions are fractions of the board and are held within 0 to 1: 1.3 becomes 1.0 and -0.5
    // becomes 0.0.
    cubit.moveFigure("a1", {1.3, -0.5});
    EXPECT_EQ(cubit.view()->visibleFigures()[0].x, 1.0);
    EXPECT_EQ(cubit.view()->visibleFigures()[0].y, 0.0);
    EXPECT_TRUE(cubit.hasUnsavedDraft());

    cubit.selectBoard("b");
    EXPECT_FALSE(cubit.hasUnsavedDraft());
    EXPECT_EQ(figureIds(), (std::vector<std::string>{"b1"}));
    cubit.selectBoard("a");
    // Board a's draft comes back from the table by an asynchronous read, hence the wait.
    ASSERT_TRUE(runUntil([&] { return cubit.hasUnsavedDraft(); }, 5s));
    EXPECT_EQ(cubit.view()->visibleFigures()[0].x, 1.0);

    // A's row is read while B is selected again: B shows its saved figures.
    settle();
    cubit.selectBoard("a");
    // Selecting b at once leaves the read for a under way. Its result must be dropped when it
    // arrives, or b would show the figures of a.
    cubit.selectBoard("b");
    settle();
    EXPECT_FALSE(cubit.hasUnsavedDraft());
    EXPECT_EQ(figureIds(), (std::vector<std::string>{"b1"}));

    // A new holder (the workspace opened again) shows the saved figures until the chip is tapped.
    auto &reopened = open();
    ASSERT_TRUE(loadedWith(2));
    // The row for a exists and a is on screen, but a stored draft is taken up only when the board
    // is selected.
    EXPECT_FALSE(reopened.hasUnsavedDraft());
    reopened.selectBoard("a");
    EXPECT_TRUE(runUntil([&] { return reopened.hasUnsavedDraft(); }, 5s));
}

TEST_F(TacticsBoardCubitTest, SavingWritesTheBoardFirstAndAFailedSaveKeepsTheDraft)
{
    saveBoard("a", 0, {"a1", "a2"});
    auto &cubit = open();
    ASSERT_TRUE(loadedWith(1));
    cubit.addFigure({0.5, 0.5}, TacticsFigureKind::Ball);
    settle();
    ASSERT_TRUE(draftRow("a"));

    m_boards.failSaves = true;
    // The draft row may go only after the board is stored. Here the save fails, so the draft, its
    // row and all three figures remain, and one failure is reported.
    runTask(cubit.save());
    EXPECT_TRUE(cubit.hasUnsavedDraft());
    EXPECT_EQ(figureIds().size(), 3u);
    EXPECT_TRUE(draftRow("a"));
    ASSERT_EQ(m_failures.size(), 1u);

    m_boards.failSaves = false;
    runTask(cubit.save());
    EXPECT_FALSE(cubit.hasUnsavedDraft());
    EXPECT_FALSE(draftRow("a"));
    // The saved board returns through the watched list, later than the end of save().
    ASSERT_TRUE(runUntil([&] { return cubit.view()->boards[0].figures.size() == 3u; }, 5s));

    // A draft equal to the saved figures: saved, cleared, and no change recorded.
    cubit.moveFigure("a1", {0.1, 0.5});
    settle();
    // Set back after settle(), so that the earlier successful save is not counted.
    m_changes = 0;
    runTask(cubit.save());
    settle();
    EXPECT_FALSE(cubit.hasUnsavedDraft());
    EXPECT_EQ(m_changes, 0);

    // Reset drops the draft and its row.
    cubit.removeFigure("a2");
    runTask(cubit.reset());
    EXPECT_FALSE(cubit.hasUnsavedDraft());
    EXPECT_FALSE(draftRow("a"));
    // The three saved figures are a1, a2 and the ball: the removal of a2 lived only in the draft.
    EXPECT_EQ(figureIds().size(), 3u);
}

TEST_F(TacticsBoardCubitTest, ADragWritesFewDraftRowsAndTheRowEndsWithTheLastPosition)
{
    saveBoard("a", 0, {"a1"});
    auto &cubit = open();
    ASSERT_TRUE(loadedWith(1));
    // The x values run from 1 / 200 = 0.005 to 120 / 200 = 0.6, the value the row must end with.
    for (int i = 1; i <= 120; ++i)
        cubit.moveFigure("a1", {i / 200.0, 0.25});
    // The latest position is written after the one on its way: wait for the writer, not for a
    // number of database round trips.
    ASSERT_TRUE(runUntil([&] { return !cubit.writesDrafts(); }));
    settle();
    // Moves that arrive during a write are merged into the latest position, so 120 moves need at
    // most three writes.
    EXPECT_LE(cubit.draftWrites(), 3);
    const auto row = draftRow("a");
    ASSERT_TRUE(row);
    const auto figures = TacticsBoard::figuresFromLayout(Json::parse(row->layoutJson));
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].x, 0.6);
}

TEST_F(TacticsBoardCubitTest, BoardWritesNeedTheRightToEditAndKeepTheDraftOnScreen)
{
    saveBoard("a", 0, {"a1"});
    saveBoard("b", 1, {});
    // The gap in the sort order, 0, 1, 7, matters for the board added below.
    saveBoard("c", 7, {});
    auto &cubit = open();
    ASSERT_TRUE(loadedWith(3));
    cubit.moveFigure("a1", {0.9, 0.9});
    runTask(cubit.renameBoard("a", "Konter"));
    ASSERT_TRUE(runUntil([&] { return cubit.view()->boards[0].title == "Konter"; }, 5s));
    EXPECT_TRUE(cubit.hasUnsavedDraft());
    // The rename stores the saved figures, not the draft: a1 stays at 0.1 in the list while the
    // draft has it at 0.9.
    EXPECT_EQ(cubit.view()->boards[0].figures[0].x, 0.1);

    runTask(cubit.addBoard("Neu"));
    ASSERT_TRUE(loadedWith(4));
    EXPECT_EQ(cubit.view()->selectedBoard()->title, "Neu");
    // The new index is 3, the number of boards so far, and not 8, one past the largest.
    EXPECT_EQ(cubit.view()->selectedBoard()->sortIndex, 3);

    m_mayEdit = false;
    m_changes = 0;
    runTask(cubit.renameBoard("a", "Nein"));
    runTask(cubit.setBackground("a", "asset:handball/half-court"));
    runTask(cubit.linkToScene("a"));
    runTask(cubit.deleteBoard("b"));
    // Brings the draft of a back on screen, so that the save() below has something to write.
    cubit.selectBoard("a");
    settle();
    runTask(cubit.save());
    settle();
    EXPECT_EQ(m_changes, 0);
    // Rename, background, link, delete and save report one failure each and record no change. The
    // refused save also leaves the draft in place.
    EXPECT_EQ(m_failures.size(), 5u);
    EXPECT_TRUE(cubit.hasUnsavedDraft());
}

TEST_F(TacticsBoardCubitTest, PaletteDropsAndDragsConvertScreenUnitsIntoBoardFractions)
{
    saveBoard("a", 0, {"a1"});
    auto &cubit = open();
    ASSERT_TRUE(loadedWith(1));
    // A figure added by kind alone lands in the middle of the board, at (0.5, 0.5).
    cubit.addFigureOfKind("away");
    cubit.dropFigure("ball", 2400, 1500);
    // "referee" is not a known kind and adds nothing, so the count stays at a1, the away figure
    // and the ball. The ball was dropped beyond the board's edge and is held at (1.0, 1.0).
    cubit.dropFigure("referee", 10, 10);
    const auto figures = cubit.view()->visibleFigures();
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[1].kind, TacticsFigureKind::Away);
    EXPECT_EQ(std::pair(figures[1].x, figures[1].y), std::pair(0.5, 0.5));
    EXPECT_EQ(std::pair(figures[2].x, figures[2].y), std::pair(1.0, 1.0));

    // 100 screen units at scale 2 are 50 board units: 0.03125 of the width.
    cubit.dragFigure("a1", 100, 0, 2);
    EXPECT_DOUBLE_EQ(cubit.view()->visibleFigures()[0].x, 0.1 + 0.03125);
    // A scale of 0 cannot be divided by; the drag is ignored and the figure stays where it was.
    cubit.dragFigure("a1", 100, 0, 0);
    EXPECT_DOUBLE_EQ(cubit.view()->visibleFigures()[0].x, 0.1 + 0.03125);

    // Number 9 and label GK show 9; emptying the number shows GK; junk keeps the number.
    cubit.editFigure("a1", " GK ", "9");
    EXPECT_EQ(cubit.figureRows()[0].toMap()["text"], "9");
    cubit.editFigure("a1", "GK", "neun");
    EXPECT_EQ(cubit.figureRows()[0].toMap()["text"], "9");
    cubit.editFigure("a1", "GK", "");
    EXPECT_EQ(cubit.figureRows()[0].toMap()["text"], "GK");
    settle();
}

} // namespace

// A colour that does not parse falls back to the fill of the figure's kind, and the text colour
// then follows from the fill that was chosen.
TEST(TacticsCanvasRules, AFigureColourCountsOnlyWithSixOrEightHexDigits)
{
    struct Case
    {
        std::optional<std::string> color;
        TacticsFigureKind kind;
        QColor fill;
        QColor text;
    };
    // With eight digits the first pair is the alpha: 80FF0000 is red with alpha 128. One leading
    // "#" may be missing, but "##00FF00" fails although six valid digits follow.
    const Case cases[] = {
        {"#00FF00", TacticsFigureKind::Home, QColor(0, 255, 0), Qt::black},
        {"#80FF0000", TacticsFigureKind::Home, QColor(255, 0, 0, 128), Qt::white},
        {"#123", TacticsFigureKind::Away, QColor(0xC6, 0x28, 0x28), Qt::white},
        {"#GGGGGG", TacticsFigureKind::Marker, QColor(0xF9, 0xA8, 0x25), Qt::white},
        // Written without its "#": the same colours.
        {"00FF00", TacticsFigureKind::Home, QColor(0, 255, 0), Qt::black},
        {"80FF0000", TacticsFigureKind::Home, QColor(255, 0, 0, 128), Qt::white},
        {"", TacticsFigureKind::Away, QColor(0xC6, 0x28, 0x28), Qt::white},
        {"#", TacticsFigureKind::Away, QColor(0xC6, 0x28, 0x28), Qt::white},
        {"##00FF00", TacticsFigureKind::Away, QColor(0xC6, 0x28, 0x28), Qt::white},
        {std::nullopt, TacticsFigureKind::Ball, QColor(255, 255, 255), Qt::black},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color.value_or("none"));
        TacticsFigure figure{"f", c.kind, 0.5, 0.5, c.color, std::nullopt, std::nullopt};
        const QColor fill = tacticsFigureFill(figure);
        // Compares rgba() so that the alpha counts as well as the three colours.
        EXPECT_EQ(fill.rgba(), c.fill.rgba());
        EXPECT_EQ(tacticsFigureTextColor(fill), c.text);
    }
}

TEST(TacticsCanvasRules, TheBackgroundSheetHasTwoThreeOrFourColumnsByWidth)
{
    // The limits belong to the wider layout: 479 still gives two columns and 480 three, 679 three
    // and 680 four.
    const std::pair<double, int> cases[] = {{300, 2}, {479, 2}, {480, 3}, {500, 3},
                                            {679, 3}, {680, 4}, {1200, 4}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(tacticsBackgroundColumns(width), columns) << width;
}

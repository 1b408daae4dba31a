/*
 * Drives the tactics board editor as a user would, with mouse events sent to a software-rendered
 * window, and then reads the outcome from the cubit and the QML items. The fixture stores a team
 * and two boards in a temporary database, creates the cubit on top of them, and hands that cubit
 * to each window a test opens. Tests must call show() before they look up or click an item, since
 * lookups go through the current window. The cubit outlives those windows, so drafts, titles and
 * selection carry over from one language or theme to the next. The last two tests need no store:
 * one reads the built-in pictures, the other checks the pixels of an icon.
 */
#include "app/features/tactics/tactics_board_cubit.h"
#include "app/features/tactics/tactics_canvas_rules.h"
#include "app/shared/l10n/app_translator.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/tactics/tactics_board_repository_impl.h"
#include "data/services/remote/zavro_server_api.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/crdt_materializer.h"
#include "panzoomer/view/owned_view_controller.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include "crdt/clock/hlc_clock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QImageReader>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

/// The tactics board editor over a real store and draft table, for a handball team.
class TacticsBoardViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt takes the graphics API from this setting when the first window's scene graph starts,
        // so it has to come before any window is made.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        const CrdtDocument entity =
            DocumentBuilder("team-1", "entity")
                .field("sportSlug", "handball")
                .field("tacticsBackgrounds",
                       Json::array({Json{{"id", "bg1"}, {"name", "Halle Süd"}}}));
        ASSERT_TRUE(runTask(m_documents.upsertDocument(entity)).ok());
        // Board a holds five figures, and later tests count on that: one added figure gives six.
        // Figure h9 stands first, so index 0 of the cubit's figure lists means h9. The layout
        // mixes figures with and without label and colour, including a colour of eight hex digits
        // and one, #12, that is too short to be a colour.
        saveBoard("a", "Anstoß", "asset:handball/full-court",
                  Json::array(
                      {Json{{"id", "h9"}, {"kind", "home"}, {"x", 0.3}, {"y", 0.5}, {"number", 9}},
                       Json{{"id", "g"},
                            {"kind", "away"},
                            {"x", 0.7},
                            {"y", 0.4},
                            {"color", "#00FF00"},
                            {"label", "TW"}},
                       Json{{"id", "r"},
                            {"kind", "marker"},
                            {"x", 0.5},
                            {"y", 0.8},
                            {"color", "#80FF0000"},
                            {"label", "Z"}},
                       Json{{"id", "j"},
                            {"kind", "home"},
                            {"x", 0.2},
                            {"y", 0.2},
                            {"color", "#12"},
                            {"label", "LA"}},
                       Json{{"id", "ball"}, {"kind", "ball"}, {"x", 0.55}, {"y", 0.5}}}));
        // This reference climbs out with "..", so it stands for a background that must not be
        // loaded; the board itself still has to appear in the bar.
        saveBoard("b", "Unsicher", "asset:../../etc/passwd", Json::array());
        m_cubit = std::make_unique<TacticsBoardCubit>(m_documents, m_drafts, "team-1",
                                                      m_materializer, m_real, "session-1");
        // The boards arrive asynchronously. Waiting for both rows here means that no test starts
        // on an empty board list.
        ASSERT_TRUE(runUntil([&] { return m_cubit->boardRows().size() == 2; }, 5s));
    }
    void TearDown() override
    {
        // The window goes first because its canvas holds the cubit as a property; closing the
        // cubit under a live canvas would leave bindings on a closed object.
        closeTestWindow(m_window);
        m_cubit->close();
        (void)runTask(m_drafts.get("none"));
    }
    // Stores one board through the repository, the same way the editor's own boards are kept. The
    // ASSERT leaves this helper alone, not SetUp, but a board that failed to save also shows up
    // there, because the wait for two rows runs out.
    void saveBoard(const char *id, const char *title, const char *background, Json layout)
    {
        TacticsBoard board;
        board.id = id;
        board.sessionId = "session-1";
        board.title = title;
        board.backgroundRef = background;
        board.figures = TacticsBoard::figuresFromLayout(layout);
        // The order follows the id's first letter: "a" gives 0 and "b" gives 1. Ids must therefore
        // start with a lower-case letter, and board a is the first in the list.
        board.sortIndex = id[0] - 'a';
        ASSERT_TRUE(runTask(m_real.save(board)).ok());
    }
    // Opens the canvas in a fresh window for one language and theme, replacing the previous
    // window. Item pointers taken before the call are dead afterwards, while the cubit and its
    // state stay.
    void show(const char *language, bool dark)
    {
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The Repeater's model is 0 until the content item measures exactly 1100 by 760 and then
        // turns 1, which creates the canvas. The window size, the condition and the canvas size
        // have to change together, or no canvas appears.
        m_window = createTestWindow(
            m_engine,
            {"tactics_board_view_test", 1100, 760, "TacticsBoardCubit cubit",
             // As in the workspace, the canvas comes into a window that has its size: the
             // board's first layout chooses the view's scale.
             // (The repeater sits in an item of its own, which goes whole with the window.)
             " Item { anchors.fill: parent\n Repeater { model: host.contentItem.width === 1100"
             " && host.contentItem.height === 760 ? 1 : 0\n TacticsBoardCanvas { width: 1100;"
             " height: 760; cubit: host.cubit } } }"},
            {{"cubit", QVariant::fromValue(m_cubit.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Runs the event loop for a while, so that the Repeater can create the canvas and the
        // first layout can settle before a test looks at it.
        QTest::qWait(500);
    }
    // Dereferences the current window, so show() must have succeeded. The callers below treat a
    // null result as an item that was not found.
    QQuickItem *item(const QString &key) const { return findItem(*m_window, key); }
    /// The controller the board area owns for its viewport.
    OwnedViewController *viewController() const
    {
        auto *area = item("tactics.board_area");
        return area ? qvariant_cast<OwnedViewController *>(area->property("viewController"))
                    : nullptr;
    }
    // Gives false both for a disabled item and for one that is not found, so pair it with a lookup
    // where the item's presence matters.
    bool enabled(const QString &key) const
    {
        auto *found = item(key);
        return found && found->isEnabled();
    }
    // Clicks the middle of a visible item and then lets events run for 200 ms, so that handlers
    // and bindings have caught up before the next check. A missing item fails the test but returns
    // only from this helper.
    void click(const QString &key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*m_window, *target);
        QTest::qWait(200);
    }
    // Builds a name such as tactics_board_de_dark, which keeps the pictures of the four language
    // and theme passes apart.
    static QString shot(const char *name, const char *language, bool dark)
    {
        return QStringLiteral("%1_%2_%3")
            .arg(QString::fromLatin1(name), language, dark ? "dark" : "light");
    }

    // The order of these members matters. Each is built from ones above it and destroyed before
    // them: the window goes before the engine, the repositories before the database, and the
    // database before the directory that contains its file.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    CrdtDocumentRepositoryImpl m_documents{m_dao};
    TacticsBoardDraftDao m_drafts{m_db};
    HlcClock m_clock = HlcClock::create("node-a").value();
    CrdtMaterializer m_materializer;
    // The last argument is a coroutine that yields an empty pointer, so the repository gets no
    // server API and the tests run on local data.
    TacticsBoardRepositoryImpl m_real{m_documents, m_clock, m_materializer,
                                      []() -> QCoro::Task<std::shared_ptr<const ZavroServerApi>> {
                                          co_return std::shared_ptr<const ZavroServerApi>();
                                      }};
    // Held by pointer because it can only be created in SetUp, once the team and its boards are in
    // the store.
    std::unique_ptr<TacticsBoardCubit> m_cubit;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(TacticsBoardViewTest, ShowsTheBoardWithItsFiguresInBothLanguagesAndThemes)
{
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            // Names the pass in each failure message, since the same lines run four times.
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            show(language, dark);
            ASSERT_TRUE(item("tactics.figure.h9"));
            EXPECT_TRUE(item("tactics.background.image")->isVisible());
            EXPECT_FALSE(item("tactics.background.placeholder")->isVisible());
            EXPECT_TRUE(saveScreenshot(*m_window, shot("tactics_board", language, dark)));
        }
    }
}

// Follows the draft through both of its endings. Save and reset are enabled exactly while a draft
// exists, so the buttons are checked before the tap, after it and after each ending.
TEST_F(TacticsBoardViewTest, APaletteTapMakesADraftThatSaveAndResetEndAndUnsafePicturesStayOut)
{
    show("de", false);
    EXPECT_FALSE(enabled("tactics.save_button"));
    EXPECT_FALSE(enabled("tactics.reset_button"));
    click("tactics.figure_palette.away");
    ASSERT_TRUE(m_cubit->hasUnsavedDraft());
    // A tapped palette figure is appended, so it is the last one, and it lands in the middle of
    // the board at 0.5 / 0.5.
    const auto added = m_cubit->view()->visibleFigures().back();
    EXPECT_EQ(std::pair(added.x, added.y), std::pair(0.5, 0.5));
    EXPECT_EQ(added.kind, TacticsFigureKind::Away);
    EXPECT_TRUE(enabled("tactics.save_button"));
    EXPECT_TRUE(enabled("tactics.reset_button"));
    click("tactics.reset_button");
    EXPECT_TRUE(runUntil([&] { return !m_cubit->hasUnsavedDraft(); }, 5s));
    // The cubit's state can change before the bindings on the buttons do; this pause lets the
    // window follow.
    QTest::qWait(100);
    EXPECT_FALSE(enabled("tactics.save_button"));

    click("tactics.figure_palette.ball");
    click("tactics.save_button");
    // Here the count comes from the board list, not from the visible figures, which include a
    // draft. Five stored figures and the new ball make six; the away figure from before the reset
    // would have made it seven.
    EXPECT_TRUE(runUntil([&] { return m_cubit->view()->boards[0].figures.size() == 6u; }, 5s));
    EXPECT_FALSE(enabled("tactics.save_button"));
    EXPECT_FALSE(enabled("tactics.reset_button"));

    // A reference that would leave the pictures' folder shows the placeholder.
    click("tactics.board_tile.b");
    QTest::qWait(200);
    EXPECT_TRUE(item("tactics.background.placeholder")->isVisible());
    EXPECT_FALSE(item("tactics.background.image")->isVisible());
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("tactics_board_unsafe_background_de")));
}

TEST_F(TacticsBoardViewTest, TheBoardBarKeepsItsChipsWhileTheDraftAndTheSelectionChange)
{
    show("de", false);
    const auto selected = [](const QQuickItem &chip) { return chip.property("selected").toBool(); };
    // A QPointer turns null when its item is deleted. If the bar rebuilt its chips, the
    // comparisons below would fail even if a new chip came to lie at the old address.
    const QPointer<QQuickItem> first = item("tactics.board_tile.a");
    const QPointer<QQuickItem> second = item("tactics.board_tile.b");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(selected(*first));
    EXPECT_FALSE(selected(*second));

    // Every draft step is a new state; the bar's rows stay as they were.
    click("tactics.figure_palette.away");
    ASSERT_TRUE(m_cubit->hasUnsavedDraft());
    click("tactics.reset_button");
    ASSERT_TRUE(runUntil([&] { return !m_cubit->hasUnsavedDraft(); }, 5s));
    EXPECT_EQ(item("tactics.board_tile.a"), first.data());

    // A new selection changes the two chips in place.
    click("tactics.board_tile.b");
    // The wait checks the pointer first, because the chip could be deleted while events run.
    ASSERT_TRUE(runUntil([&] { return second && selected(*second); }, 5s));
    ASSERT_TRUE(first);
    EXPECT_FALSE(selected(*first));
    EXPECT_EQ(item("tactics.board_tile.a"), first.data());
    EXPECT_EQ(item("tactics.board_tile.b"), second.data());
}

TEST_F(TacticsBoardViewTest, TheBackgroundSheetListsNoneTheSportsPicturesAndTheTeamsOwn)
{
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            show(language, dark);
            click("tactics.board_menu_button");
            click("tactics.background_button");
            QTest::qWait(300);
            // The options are no background, the two handball pictures that belong to the team's
            // sport, and the team's own picture, whose id bg1 from SetUp becomes entity-bg:bg1.
            for (const char *key : {"tactics.background_option.none",
                                    "tactics.background_option.asset:handball/full-court",
                                    "tactics.background_option.asset:handball/half-court",
                                    "tactics.background_option.entity-bg:bg1"})
                EXPECT_TRUE(item(QString::fromLatin1(key))) << key;
            EXPECT_TRUE(
                saveScreenshot(*m_window, shot("tactics_background_sheet", language, dark)));
        }
    }
    // The window of the last pass is still open with its sheet showing, so the option can be
    // clicked directly. No save click follows: choosing a picture is enough to change the board.
    click("tactics.background_option.asset:handball/half-court");
    EXPECT_TRUE(runUntil(
        [&] {
            return m_cubit->view()->selectedBoard()->backgroundRef == "asset:handball/half-court";
        },
        5s));
}

TEST_F(TacticsBoardViewTest, ADragMovesByScreenUnitsOverTheScaleAndADropBeyondTheBoardClamps)
{
    show("en", false);
    auto *area = item("tactics.board_area");
    ASSERT_TRUE(area);
    auto *view = viewController();
    ASSERT_TRUE(view);
    // Zoomed to scale 2 with the figure at x 0.3 panned into the middle.
    view->setView((0.5 - 0.3) * 1600, 0, 2.0, true);
    QTest::qWait(200);
    ASSERT_DOUBLE_EQ(area->property("boardScale").toDouble(), 2.0);

    auto *token = item("tactics.figure.h9");
    ASSERT_TRUE(token);
    const QPoint start =
        token->mapToScene(QPointF(token->width() / 2, token->height() / 2)).toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start);
    QTest::qWait(50);
    // Four moves of 25 pixels, with time for events in between, let the drag be recognised and
    // followed before the release at 100 pixels.
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(m_window.get(), start + QPoint(25 * step, 0));
        QTest::qWait(50);
    }
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, start + QPoint(100, 0));
    ASSERT_TRUE(m_cubit->hasUnsavedDraft());
    const auto moved = m_cubit->view()->visibleFigures()[0];
    // At scale 2, 100 screen pixels are 50 board units, and 50 / 1600 = 0.03125 of the board's
    // width. Dividing by the width alone would give 0.0625.
    EXPECT_NEAR(moved.x, 0.3 + 0.03125, 1e-9);
    EXPECT_DOUBLE_EQ(moved.y, 0.5);

    // Zoomed out, the area reaches past the board's corner; a drop there lands on the corner.
    view->setView(0, 0, 0.5, true);
    QTest::qWait(200);
    auto *palette = item("tactics.figure_palette.home");
    const QPoint from =
        palette->mapToScene(QPointF(palette->width() / 2, palette->height() / 2)).toPoint();
    // Four pixels inside the area's edge, so the release still counts as a drop on the area
    // although it lies beyond the board.
    const QPoint to = area->mapToScene(QPointF(area->width() - 4, area->height() - 4)).toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    QTest::qWait(50);
    for (int step = 1; step <= 8; ++step) {
        // The path is divided into eighths, and the last step lands exactly on the release point.
        QTest::mouseMove(m_window.get(), from + (to - from) * step / 8);
        QTest::qWait(50);
    }
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, to);
    // The earlier move is still an unsaved draft; the dropped figure joins it, which makes six
    // visible figures.
    ASSERT_TRUE(runUntil([&] { return m_cubit->view()->visibleFigures().size() == 6u; }, 5s));
    const auto dropped = m_cubit->view()->visibleFigures().back();
    EXPECT_EQ(dropped.kind, TacticsFigureKind::Home);
    // Exact equality is right here, since a clamped coordinate is the limit itself and not the
    // result of a division.
    EXPECT_EQ(std::pair(dropped.x, dropped.y), std::pair(1.0, 1.0));
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("tactics_board_dropped_en")));
}

TEST_F(TacticsBoardViewTest, TheFigureSheetEditsLabelAndNumberAndTheRenameDialogRenames)
{
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            show(language, dark);
            auto *token = item("tactics.figure.h9");
            ASSERT_TRUE(token);
            const QPoint centre =
                token->mapToScene(QPointF(token->width() / 2, token->height() / 2)).toPoint();
            // Holding the press still for 800 ms counts as a long press, which opens the figure's
            // sheet instead of starting a drag.
            QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre);
            QTest::qWait(800);
            QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre);
            QTest::qWait(300);
            auto *number = item("tactics.figure_sheet.number_field");
            ASSERT_TRUE(number && number->isVisible());
            EXPECT_EQ(number->property("text").toString(), "9");
            item("tactics.figure_sheet.label_field")->setProperty("text", "GK");
            EXPECT_TRUE(saveScreenshot(*m_window, shot("tactics_figure_sheet", language, dark)));
            // The number is emptied after the screenshot, so that the figure is saved with a label
            // and no number; its row must then show GK.
            number->setProperty("text", "");
            click("tactics.figure_sheet.save_button");
            ASSERT_TRUE(m_cubit->hasUnsavedDraft());
            EXPECT_EQ(m_cubit->figureRows()[0].toMap()["text"], "GK");
            // All four passes share one cubit. Without this reset the next pass would find the
            // draft's empty number instead of 9.
            runTask(m_cubit->reset());

            click("tactics.board_menu_button");
            click("tactics.rename_button");
            auto *field = item("tactics.rename_dialog.field");
            ASSERT_TRUE(field && field->isVisible());
            EXPECT_EQ(field->property("text").toString(), QStringLiteral("Anstoß"));
            EXPECT_TRUE(saveScreenshot(*m_window, shot("tactics_rename_dialog", language, dark)));
            // The spaces around the name check that the title is trimmed: the cubit must end up
            // with plain "Konter".
            field->setProperty("text", "  Konter  ");
            click("tactics.rename_dialog.save_button");
            ASSERT_TRUE(runUntil([&] { return m_cubit->selectedTitle() == "Konter"; }, 5s));
            // Puts the stored title back, because the next pass expects the dialog to open with
            // it.
            runTask(m_cubit->renameBoard("a", "Anstoß"));
            ASSERT_TRUE(runUntil([&] { return m_cubit->selectedTitle() == "Anstoß"; }, 5s));
        }
    }
}

TEST_F(TacticsBoardViewTest, TheBoardFirstCoversTheAreaPansOnlyInPanModeAndResetViewCoversItAgain)
{
    show("en", false);
    auto *area = item("tactics.board_area");
    auto *surface = item("tactics.board_surface");
    auto *view = viewController();
    ASSERT_TRUE(area && surface && view);
    // The larger ratio wins, so that the board leaves no edge of the area bare. An area of 800 by
    // 650 would give 0.5 and 0.625, hence 0.625 and a board 1000 pixels wide. It is computed anew
    // on each call from the area's current size.
    const auto cover = [&] { return std::max(area->width() / 1600, area->height() / 1040); };
    ASSERT_TRUE(runUntil([&] { return std::abs(view->viewScale() - cover()) < 1e-9; }, 5s))
        << view->viewScale() << " " << cover();
    EXPECT_EQ(view->mode(), "free");
    EXPECT_EQ(surface->size(), QSizeF(1600, 1040));
    // The figures are items of the board: figure h9 at 0.3 / 0.5 sits left of the centre by
    // 320 board units at the view's scale.
    const auto sceneOf = [&](const char *key) {
        auto *figure = item(QString::fromLatin1(key));
        return figure->mapToScene(QPointF(30, 30));
    };
    const QPointF centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
    EXPECT_NEAR(sceneOf("tactics.figure.h9").x(), centre.x() - 320 * cover(), 0.5);
    EXPECT_NEAR(sceneOf("tactics.figure.h9").y(), centre.y(), 0.5);

    // Drags in quarters of the distance and ends exactly at start + by. The waits let each move be
    // handled before the next one.
    const auto drag = [&](QPointF from, QPoint by) {
        const QPoint start = from.toPoint();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start);
        QTest::qWait(50);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(m_window.get(), start + by * step / 4);
            QTest::qWait(50);
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, start + by);
        QTest::qWait(50);
    };
    // No figure of board a lies near 0.85 / 0.85, so a drag from here starts on the bare board.
    const QPointF empty = surface->mapToScene(QPointF(0.85 * 1600, 0.85 * 1040));

    // Edit mode: a drag on the board does not move the view; the wheel zooms about the pointer.
    drag(empty, {-80, 0});
    EXPECT_DOUBLE_EQ(view->translationX(), 0);
    EXPECT_FALSE(m_cubit->hasUnsavedDraft());
    // An angle delta of 120 is one notch of a common mouse wheel, and it multiplies the scale by
    // exp(0.1), about 1.105. The pointer is at the area's centre, so zooming about it leaves the
    // view unshifted, which the pan checks below rely on.
    QWheelEvent wheel(centre, m_window->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window.get(), &wheel);
    const double zoomed = cover() * std::exp(0.1);
    EXPECT_NEAR(view->viewScale(), zoomed, 1e-9);

    // Pan mode: a drag pans by screen units over the scale, also from a figure, which stays.
    click("tactics.pan_edit_toggle");
    EXPECT_EQ(item("tactics.pan_edit_toggle")->property("tooltip").toString(), "Move");
    // The point is mapped again because the zoom has moved it on the screen.
    drag(surface->mapToScene(QPointF(0.85 * 1600, 0.85 * 1040)), {-80, 0});
    EXPECT_NEAR(view->translationX(), -80 / zoomed, 1e-9);
    const QPointF before = sceneOf("tactics.figure.h9");
    drag(before, {0, 60});
    EXPECT_NEAR(view->translationY(), 60 / zoomed, 1e-9);
    // The figure travels 60 pixels with the board, while its stored position, checked below, stays
    // at 0.3 / 0.5.
    EXPECT_NEAR(sceneOf("tactics.figure.h9").y(), before.y() + 60, 0.5);
    EXPECT_FALSE(m_cubit->hasUnsavedDraft());
    const auto still = m_cubit->view()->visibleFigures()[0];
    EXPECT_EQ(std::pair(still.x, still.y), std::pair(0.3, 0.5));
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("tactics_board_panned_en")));

    // Reset view: free, unshifted, the board covering the area again.
    click("tactics.reset_view_button");
    EXPECT_NEAR(view->viewScale(), cover(), 1e-9);
    EXPECT_DOUBLE_EQ(view->translationX(), 0);
    EXPECT_DOUBLE_EQ(view->translationY(), 0);
    // Back in edit mode figures follow drags again; a slow one, longer than a long press, opens
    // no sheet.
    click("tactics.pan_edit_toggle");
    const QPoint held = sceneOf("tactics.figure.h9").toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, held);
    // The drag starts at once, past the drag threshold, so a loaded machine's late wake-up
    // cannot turn the press into a long press before the figure moves.
    QTest::mouseMove(m_window.get(), held + QPoint(16, 0));
    // Eight waits of 100 ms make the press last at least 800 ms, as long as the hold that opens
    // the sheet in the figure sheet test. The moves add up to 16 + 3 * 8 = 40 pixels, where the
    // release follows.
    for (int step = 1; step <= 8; ++step) {
        QTest::qWait(100);
        QTest::mouseMove(m_window.get(), held + QPoint(16 + 3 * step, 0));
    }
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, held + QPoint(40, 0));
    QTest::qWait(200);
    EXPECT_TRUE(m_cubit->hasUnsavedDraft());
    EXPECT_FALSE(isShown(*m_window, QStringLiteral("tactics.figure_sheet.number_field")));
}

TEST(TacticsBuiltInPictures, EveryTemplateOfEverySportIsAWebpPictureOfTheBoardsSize)
{
    int pictures = 0;
    for (const char *sport :
         {"soccer", "handball", "basketball", "volleyball", "american_football"}) {
        for (const auto &built : templatesForSport(std::string(sport))) {
            SCOPED_TRACE(built.slug);
            const QString path = tacticsAssetPath(built.slug);
            EXPECT_EQ(
                path,
                QStringLiteral("assets/tactics/%1.webp").arg(QString::fromStdString(built.slug)));
            // The ":/" prefix makes the reader open the picture from the compiled-in resources.
            // Decoding it needs Qt's WebP image plugin.
            QImageReader reader(QStringLiteral(":/") + path);
            EXPECT_EQ(reader.format(), "webp");
            const QImage picture = reader.read();
            // A picture that cannot be read is a null image of size 0 by 0, so it fails here too,
            // with the reader's error text.
            EXPECT_EQ(picture.size(), QSize(1600, 1040)) << reader.errorString().toStdString();
            ++pictures;
        }
    }
    // The total keeps the loops honest: a sport that returned no templates would otherwise pass
    // unnoticed. Adding or removing a template means changing this number.
    EXPECT_EQ(pictures, 9);
    // QML needs a URL, so the same resource path appears here behind qrc:/ instead of the ":/"
    // used for reading files.
    const auto source = TacticsBoardCubit::pictureOf(
                            {TacticsBackgroundPicture::Kind::BuiltIn, "volleyball/court", ""})
                            .source;
    EXPECT_EQ(source, QStringLiteral("qrc:/assets/tactics/volleyball/court.webp"));
}

TEST(TacticsFormationIcon, DrawsTenRoundedSquaresInItsColourAtItsSize)
{
    // This test stands outside the fixture, so it sets the renderer and the import path itself.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    for (const bool dark : {false, true}) {
        // The two passes use different colours, so the icon has to follow its colour property
        // rather than paint a fixed one.
        auto window = createTestWindow(
            engine,
            {"formation_icon_test", 96, 96, "color iconColor",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.surface\n"
             "  FormationIcon { objectName: \"icon\"; size: 96; color: host.iconColor } }"},
            {{"iconColor", QColor(dark ? "#e3f2fd" : "#c62828")}, {"dark", dark}});
        ASSERT_TRUE(window);
        QTest::qWait(100);
        const QImage picture = window->grabWindow();
        const QColor ink(dark ? "#e3f2fd" : "#c62828");
        // 4 pixels a unit: the middle of each square is the icon's colour, the gaps are not.
        for (const auto &[x, y] : {std::pair(7.45, 1.0), std::pair(1.9, 8.4), std::pair(18.5, 16.8),
                                   std::pair(12.95, 20.3)}) {
            const QColor middle = picture.pixelColor(int((x + 1.8) * 4), int((y + 1.8) * 4));
            EXPECT_EQ(middle.rgb(), ink.rgb()) << x << " " << y;
        }
        // Pixel 48 / 11 lies between the square that starts at 7.45 and the column that starts at
        // 12.95, so it must show the background.
        EXPECT_NE(picture.pixelColor(int(12.2 * 4), int(2.8 * 4)).rgb(), ink.rgb());
        // A corner is rounded off: its outermost pixel is not the ink.
        EXPECT_NE(picture.pixelColor(int(7.45 * 4), int(1.0 * 4)).rgb(), ink.rgb());
        EXPECT_TRUE(saveScreenshot(*window, dark ? QStringLiteral("tactics_formation_icon_dark")
                                                 : QStringLiteral("tactics_formation_icon_light")));
        // Closed within the pass, while the engine that created its items still exists.
        closeTestWindow(window);
    }
}

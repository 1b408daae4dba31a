#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/scene_container/view/menu/container_main_menu.h"
#include "panzoomer/controller/view_controller.h"
#include "panzoomer/view/zavro_view_port.h"
#include "video_player/view/player_control_model.h"
#include "video_player/view/seek_bar_overlay_model.h"

#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <sstream>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The workspace's own steps of the demo walk: the seek bar of a session kept on this device,
/// and the pan/zoom of its picture.
class WorkspaceWalkthroughTest : public DemoWalkthroughTest
{
protected:
    /// Opens the session's workspace through the router and waits until its video plays.
    SceneContainerPageController *playSession(const char *team, const char *session)
    {
        const auto ref = SceneContainerRef(SessionContainerRef{team, session}).toLocation();
        m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
        SceneContainerPageController *page = nullptr;
        const bool playing = runUntil(
            [&] {
                const auto host = workspace();
                page = host && host->gate() ? host->gate()->page() : nullptr;
                auto *player = page ? page->player() : nullptr;
                return page && page->status() == SceneContainerPageController::Status::Ready &&
                       page->sessionPage() &&
                       std::holds_alternative<SessionPageLoaded>(page->sessionPage()->state()) &&
                       player && player->value().status == ZavroVideoPlayerStatus::kSuccess &&
                       player->value().video && player->duration() > 0ms;
            },
            slowStep);
        return playing ? page : nullptr;
    }

    /// Where the workspace paints its picture, in the coordinates of the area the page gives the
    /// player, and that area's size.
    struct Painted
    {
        QRectF picture;
        QSizeF area;
    };
    std::optional<Painted> paintedPicture() const
    {
        auto *video = findItem(*m_window, QStringLiteral("scene_container.player.video"));
        QQuickItem *area = video;
        while (area && !qobject_cast<ZavroViewPort *>(area))
            area = area->parentItem();
        if (!video || !video->isVisible() || !area)
            return std::nullopt;
        return Painted{video->mapRectToItem(area, video->boundingRect()), area->size()};
    }
    /// Why the picture is not the whole video fitted into its area (letterboxed: nothing cut off,
    /// its aspect ratio kept, touching two opposite edges); empty when it is.
    std::string notFitted(const SceneContainerPageController &page) const
    {
        const auto painted = paintedPicture();
        if (!painted)
            return "no picture is shown";
        const auto video = page.player()->value().video;
        if (!video || !video->size.isPositive())
            return "the video has no size";
        const QRectF &p = painted->picture;
        const QSizeF &area = painted->area;
        std::ostringstream text;
        text << "picture " << p.x() << "," << p.y() << " " << p.width() << "x" << p.height()
             << " in " << area.width() << "x" << area.height() << ": ";
        constexpr double pixel = 0.5;
        if (p.left() < -pixel || p.top() < -pixel || p.right() > area.width() + pixel ||
            p.bottom() > area.height() + pixel)
            return text.str() + "cut off";
        const double aspect = video->size.width / video->size.height;
        if (std::abs(p.width() / p.height() - aspect) > 0.01 * aspect)
            return text.str() + "not the video's aspect ratio";
        if (std::abs(p.width() - area.width()) > 1 && std::abs(p.height() - area.height()) > 1)
            return text.str() + "smaller than the area allows";
        // Letterboxed around the centre.
        if (std::abs(p.center().x() - area.width() / 2) > 1 ||
            std::abs(p.center().y() - area.height() / 2) > 1)
            return text.str() + "not centred";
        return {};
    }
    /// Waits until the viewport has taken the area's new size and the picture is fitted into it.
    bool fittedAfterLayout(const SceneContainerPageController &page, std::string &why)
    {
        const bool fitted = runUntil(
            [&] {
                const auto painted = paintedPicture();
                const auto shownArea = page.viewport()->value().viewSetup().viewPort();
                why = notFitted(page);
                return painted && shownArea.width == painted->area.width() &&
                       shownArea.height == painted->area.height() && why.empty();
            },
            5s);
        return fitted;
    }
    /// Turns the wheel over the middle of the picture: up zooms in, down out.
    void wheel(int notches)
    {
        auto *area = findItem(*m_window, QString::fromLatin1(ZavroViewPort::panZoomAreaKey));
        ASSERT_TRUE(area);
        const auto centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
        for (int notch = 0; notch < std::abs(notches); ++notch) {
            QWheelEvent event(centre, m_window->mapToGlobal(centre), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &event);
            QTest::qWait(20);
        }
    }
    /// Resizes the window and waits until the page has taken the new size.
    bool resized(int width, int height)
    {
        m_window->resize(width, height);
        return runUntil(
            [&] {
                auto *page = findItem(*m_window, QStringLiteral("routing.page_slot"));
                return m_window->width() == width && m_window->height() == height && page &&
                       page->width() == width && page->height() == height;
            },
            5s);
    }
};

/// The workspace with the players drawing their pictures, so that the screenshots show where the
/// picture lies.
class PictureFitWalkthroughTest : public WorkspaceWalkthroughTest
{
protected:
    PictureFitWalkthroughTest() { m_drawsPictures = true; }
};

} // namespace

TEST_F(WorkspaceWalkthroughTest, ADownloadedSessionMarksItsSceneAndItsCopyOnTheSeekBar)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    // The training is downloaded as its team page does it; the copy comes from the storage.
    const auto marked = runTask(m_locator.get<MarkSessionForDownloadUseCase>()->call(
        {DownloadOrigin::Manual, DemoIds::downloadedSession}));
    ASSERT_TRUE(marked.ok()) << marked.failure().toString();
    m_locator.get<ObserveSessionDownloadsUseCase>()->call(DemoIds::secondTeam,
                                                          DemoIds::downloadedSession);
    std::optional<SessionDownloadProgress> last;
    auto watching = m_locator.get<WatchDownloadProgressUseCase>()
                        ->call(DemoIds::downloadedSession)
                        .listen([&](const Result<SessionDownloadProgress> &progress) {
                            if (progress.ok())
                                last = progress.value();
                        });
    ASSERT_TRUE(
        runUntil([&] { return last && last->status == DownloadStatus::Completed; }, slowStep))
        << "status " << (last ? static_cast<int>(last->status) : -1);

    auto *page = playSession(DemoIds::secondTeam, DemoIds::downloadedSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    runTask(page->player()->pause());
    // The scene "Block" is a bookmark; the whole video is marked as kept here.
    const auto bookmarked = [&] {
        auto *controls = page->controls();
        auto *overlay = controls ? controls->overlay() : nullptr;
        for (int row = 0; overlay && row < overlay->rowCount(); ++row) {
            const auto at = overlay->index(row);
            if (overlay->data(at, SeekBarOverlayModel::KindRole).toInt() ==
                    int(SeekBarOverlayModel::EntryKind::IconEntry) &&
                overlay->data(at, SeekBarOverlayModel::ItemIdRole) == "scene_demo_training_block" &&
                overlay->data(at, SeekBarOverlayModel::ShownRole).toBool())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(runUntil(bookmarked, 10s));
    const auto rangeOverVideo = [&] {
        auto *controls = page->controls();
        const auto ranges =
            controls ? controls->downloadedRanges().ranges : std::vector<DownloadedRange>{};
        if (ranges.size() != 1)
            return false;
        const auto startMs = double(ranges.front().start.count()) / 1000;
        const auto endMs = double(ranges.front().end.count()) / 1000;
        return startMs <= 0.1 && endMs >= page->player()->duration().count() / 1000.0 - 0.1;
    };
    EXPECT_TRUE(runUntil(rangeOverVideo, 10s))
        << (page->controls() ? page->controls()->downloadedRanges().count() : -1);
    // The seek bar shows while the controls do.
    if (!page->controls()->controlsVisible())
        page->controls()->toggleControls();
    screenshot(QStringLiteral("14_downloaded_session_seek_bar"));
}

TEST_F(WorkspaceWalkthroughTest, TheWheelOverTheWorkspaceVideoZoomsThePagesViewport)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = playSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    runTask(page->player()->pause());
    auto *area = findItem(*m_window, QString::fromLatin1(ZavroViewPort::panZoomAreaKey));
    ASSERT_TRUE(area && area->isVisible());
    auto *viewport = page->viewport();
    ASSERT_TRUE(runUntil([&] { return !viewport->value().viewSetup().viewPort().isEmpty(); }, 5s));
    const double before = viewport->value().trafo().scale();
    screenshot(QStringLiteral("15_workspace_before_zoom"));

    // Two notches forward over the middle of the picture.
    const auto centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
    for (int notch = 0; notch < 2; ++notch) {
        QWheelEvent wheel(centre, m_window->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &wheel);
        QTest::qWait(50);
    }
    EXPECT_TRUE(runUntil([&] { return viewport->value().trafo().scale() > before * 1.1; }, 5s))
        << before << " -> " << viewport->value().trafo().scale();
    screenshot(QStringLiteral("16_workspace_zoomed"));
}

TEST_F(WorkspaceWalkthroughTest, AContainerTheAppCannotOpenShowsUnknownContainerOnItsRoute)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto location =
        QString::fromStdString(SceneContainerRoute{"no-container-kind"}.location());
    m_app->router()->go(location);
    std::optional<ShownWorkspace> host;
    ASSERT_TRUE(runUntil([&] { return (host = workspace()).has_value(); }, 10s))
        << m_app->router()->location().toStdString();
    EXPECT_EQ(host->kind(), "InvalidRoute");
    EXPECT_EQ(host->gate(), nullptr);
    EXPECT_EQ(host->page(), nullptr);
    auto *label = findItem(*m_window, QStringLiteral("scene_container.route.unknown"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->property("text").toString().endsWith(QStringLiteral(": no-container-kind")));
    screenshot(QStringLiteral("17_unknown_container"));

    // Another container on the same route is another page, with its own containers.
    const auto ref =
        SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::twoCameraSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
    ASSERT_TRUE(runUntil(
        [&] {
            host = workspace();
            return host && host->kind() == "SessionRoute" && host->gate() && host->gate()->page();
        },
        10s));
    const auto *unknown = findItem(*m_window, QStringLiteral("scene_container.route.unknown"));
    EXPECT_TRUE(!unknown || !unknown->isVisible());
}

TEST_F(WorkspaceWalkthroughTest, ALiveVideoFollowsItsLiveEdgeAgainOnceTheMinimisedWindowIsRestored)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = playSession(DemoIds::firstTeam, DemoIds::liveSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    auto *player = page->player();
    ASSERT_TRUE(player->value().isLive());
    // The live video plays at its edge: the position is where the recording grows.
    const auto atLiveEdge = [&](std::chrono::milliseconds edge) {
        return player->isPlaying() && player->position() >= edge;
    };
    ASSERT_TRUE(runUntil([&] { return atLiveEdge(player->duration() - 2s); }, 30s))
        << player->position().count() << " of " << player->duration().count() << " ms";

    const auto hiddenAt = player->position();
    m_window->showMinimized();
    // While minimised the picture holds: nobody sees it, and the media server rests.
    EXPECT_TRUE(runUntil([&] { return !page->player()->visiblePlayer()->isPlaying(); }, 5s));
    QTest::qWait(12000);
    m_window->showNormal();

    // Back on screen the video catches up with the edge the recording reached meanwhile, instead
    // of going on from where the picture stood.
    const auto restoredEdge = player->duration();
    EXPECT_GE(restoredEdge, hiddenAt + 10s);
    EXPECT_TRUE(runUntil([&] { return atLiveEdge(restoredEdge); }, 15s))
        << "stands at " << player->position().count() << " ms, the edge is at "
        << player->duration().count() << " ms (" << restoredEdge.count() << " ms at the restore)";
}

// With the panels of the workspace open beside it, in a small window and in a wide, low one, the
// picture is the whole video fitted into what is left, never cut off at its sides; zooming
// starts from there and zooming out ends there.
TEST_F(PictureFitWalkthroughTest, ThePictureStaysWholeAndLetterboxedWhatEverThePanelsAndWindowLeave)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    auto *page = playSession(DemoIds::firstTeam, DemoIds::twoCameraSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    runTask(page->player()->pause());
    auto &menu = *page->menuController();
    menu.select(std::string(container_menu_ids::root));
    std::string why;
    ASSERT_TRUE(fittedAfterLayout(*page, why)) << "without panels: " << why;
    const double fullWidth = paintedPicture()->area.width();

    // Each panel narrows the area; the picture shrinks with it.
    auto *scenes = page->containerMenu() ? page->containerMenu()->sceneMenu() : nullptr;
    ASSERT_NE(scenes, nullptr);
    std::string someScene;
    for (const auto &event : loadedState(page)->session().events)
        if (const auto *scene = std::get_if<Scene>(&event); scene && someScene.empty())
            someScene = scene->uuid;
    ASSERT_FALSE(someScene.empty());
    struct Panel
    {
        const char *name;
        std::function<void()> open;
        const char *shot = nullptr;
    };
    const Panel panels[] = {
        {"scene list", [&] { menu.select(std::string(container_menu_ids::scene)); },
         "h102_40_picture_beside_scene_list"},
        {"filter", [&] { scenes->toggleFilterPanel(); }, "h102_41_picture_beside_filter"},
        {"media", [&] { menu.select(std::string(container_menu_ids::media)); }},
        {"edit",
         [&] {
             menu.select(std::string(container_menu_ids::scene));
             scenes->selectEvent(QString::fromStdString(someScene));
             scenes->editScene(QString::fromStdString(someScene));
         },
         "h102_42_picture_beside_scene_edit"},
    };
    for (const auto &panel : panels) {
        SCOPED_TRACE(panel.name);
        panel.open();
        ASSERT_TRUE(runUntil(
            [&] {
                const auto painted = paintedPicture();
                return painted && painted->area.width() < fullWidth - 100;
            },
            5s))
            << "the panel leaves the area as it was";
        EXPECT_TRUE(fittedAfterLayout(*page, why)) << why;
        if (panel.shot) {
            ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QString::fromLatin1(panel.shot)));
        }
        runTask(page->player()->pause());
    }

    // Zooming starts from the fitted picture and, zoomed out again, ends on it, not below.
    const double fitted = page->viewport()->value().trafo().scale();
    ASSERT_NO_FATAL_FAILURE(wheel(4));
    EXPECT_TRUE(
        runUntil([&] { return page->viewport()->value().trafo().scale() > fitted * 1.3; }, 5s));
    ASSERT_NO_FATAL_FAILURE(wheel(-12));
    EXPECT_TRUE(runUntil(
        [&] { return std::abs(page->viewport()->value().trafo().scale() / fitted - 1) < 1e-9; },
        5s))
        << fitted << " -> " << page->viewport()->value().trafo().scale();
    EXPECT_EQ(notFitted(*page), "");

    // A small window, then a wide and low one: still the whole picture, now with bands at its
    // sides.
    menu.select(std::string(container_menu_ids::scene));
    ASSERT_TRUE(resized(800, 600));
    EXPECT_TRUE(fittedAfterLayout(*page, why)) << "800 x 600: " << why;
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("h102_43_picture_in_a_small_window")));
    menu.select(std::string(container_menu_ids::root));
    ASSERT_TRUE(resized(1280, 480));
    ASSERT_TRUE(runUntil([&] { return paintedPicture()->area.width() > 1100; }, 5s))
        << "the panels stay open";
    EXPECT_TRUE(fittedAfterLayout(*page, why)) << "1280 x 480: " << why;
    EXPECT_NEAR(paintedPicture()->picture.height(), paintedPicture()->area.height(), 1);
    EXPECT_LT(paintedPicture()->picture.width(), paintedPicture()->area.width() - 100);
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("h102_44_picture_in_a_wide_low_window")));
}

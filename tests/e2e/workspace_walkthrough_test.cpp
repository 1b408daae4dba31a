#include "tests/e2e/demo_walkthrough_fixture.h"

#include "panzoomer/controller/view_controller.h"
#include "panzoomer/view/zavro_view_port.h"
#include "video_player/view/player_control_model.h"
#include "video_player/view/seek_bar_overlay_model.h"

#include <QWheelEvent>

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
            if (overlay->data(at, SeekBarOverlayModel::KindRole) == "icon" &&
                overlay->data(at, SeekBarOverlayModel::ItemIdRole) == "scene_demo_training_block" &&
                overlay->data(at, SeekBarOverlayModel::ShownRole).toBool())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(runUntil(bookmarked, 10s));
    const auto rangeOverVideo = [&] {
        auto *controls = page->controls();
        const auto ranges = controls ? controls->downloadedRanges() : QVariantList{};
        if (ranges.size() != 1)
            return false;
        const auto range = ranges.front().toPointF();
        return range.x() <= 0.1 && range.y() >= page->player()->duration().count() / 1000.0 - 0.1;
    };
    EXPECT_TRUE(runUntil(rangeOverVideo, 10s))
        << (page->controls() ? page->controls()->downloadedRanges().size() : -1);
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
    EXPECT_EQ(host->kind(), "invalid");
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
            return host && host->kind() == "session" && host->gate() && host->gate()->page();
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

/*
 * Tests the QML player controls end to end: libmpv plays a fixture stream through the real
 * controller, and the overlay is driven with mouse events in a software-rendered window. Set-up
 * builds the facility, the controller and the English texts; a test then loads a video, after
 * which the control model, the video view and the overlay are made on that controller. Tests find
 * items by key, click or drag them, and wait for the model or the controller to change, since
 * playback and QML move on through the event loop. Seeks made by the user are recorded in a list
 * the tests compare with. Tear-down takes the parts apart from the overlay back to the controller.
 */
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"
#include "tests/video_player/fixture_server.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/view/player_control_model.h"
#include "video_player/view/player_view_keys.h"
#include "video_player/view/seek_bar_overlay_model.h"
#include "video_player/view/zavro_video_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <set>

#include <functional>
#include <memory>
#include <vector>

// References the statically linked QML module; without this the linker may drop the plugin and the
// import in the test's QML fails.
Q_IMPORT_QML_PLUGIN(Zavro_VideoPlayerPlugin)

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The control overlay over the real controller playing the fixture, in an offscreen window that
/// renders in software.
class PlayerControlViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the first window exists, because Qt fixes the graphics API when it
        // sets up the scene graph.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ASSERT_NE(m_server.port, 0);
        try {
            // A facility that cannot be created skips the test instead of failing it. The members
            // built after this point then stay null, which the tear-down has to allow for.
            m_facility =
                std::make_unique<MpvFacility>(MpvFacilityConfig{"libmpv", "null", "v", {}});
        } catch (const std::exception &e) {
            GTEST_SKIP() << "libmpv cannot play here: " << e.what();
        }
        // The environment takes plain pointers to the facility and the lifecycle, so both must
        // outlive the controller.
        m_controller = std::make_unique<ZavroVideoPlayerControllerImpl>(
            PlaybackGate{}, "controls",
            VideoPlayerEnvironment{m_facility.get(), &m_lifecycle, PlayerClock::system(),
                                   qtProbeHttpClient()});
#ifdef ZAVRO_QM_REQUIRED
        // The label tests compare English words, so the catalogue is needed. With the macro
        // defined a missing one is a failure; otherwise the test is skipped.
        ASSERT_TRUE(useLanguage("en")) << "the App's English catalogue did not load";
#else
        if (!useLanguage("en"))
            GTEST_SKIP() << "the App's English catalogue is not built";
#endif
        // Records seeks made through the controls. A direct `seekTo` on the controller does not
        // arrive here: the three-tap test seeks to 1 s first and still expects two entries.
        m_seeks = m_controller->userSeeks().listen(
            [this](const std::chrono::milliseconds &at) { m_userSeeks.push_back(at); });
    }

    void TearDown() override
    {
        // Cancelled first, as the listener writes into a member of this fixture.
        m_seeks.cancel();
        QCoreApplication::removeTranslator(&m_translator);
        // The overlay goes before the model it was given and before the window whose content item
        // is its visual parent.
        m_overlay.reset();
        // The scene graph frees the nodes of removed items at its next frame; without one, the
        // software renderer's painted-item nodes outlive the window.
        if (m_window) {
            m_window->update();
            QTest::qWait(50);
        }
        // Detaches the view from the controller before the view is destroyed and the controller is
        // disposed.
        if (m_video)
            m_video->setController(nullptr);
        m_video.reset();
        m_window.reset();
        m_model.reset();
        // The controller is null when set-up was skipped, since googletest runs the tear-down in
        // that case too. Disposal is run to its end here, while the facility it uses is still
        // alive.
        if (m_controller)
            runTask(m_controller->disposeAsync());
    }

    // Returns once the duration is known, because the seek tests turn shares of the track into
    // times. The `qml` argument replaces the bare control when a test brings its own document.
    void loadVod(QByteArray qml = "import Zavro.VideoPlayer\nZavroVideoPlayerControl {}")
    {
        VideoInfo video{"fixture", {160, 90}};
        video.vodUrl = m_server.url("/vod/playlist.m3u8");
        open(video, {}, qml);
        ASSERT_TRUE(runUntil([&] { return m_controller->duration() > 0ms; }));
    }

    /// `host` gives the overlay what a workspace would: markers, icons, downloaded ranges.
    void open(VideoInfo video, std::function<void(ZavroVideoPlayerControlModel &)> host = {},
              QByteArray qml = "import Zavro.VideoPlayer\nZavroVideoPlayerControl {}")
    {
        // The overlay is built after the load has succeeded, so its model starts on a controller
        // that already has the video.
        const auto loaded = runTask(m_controller->load(video, std::nullopt, false), 30s);
        ASSERT_TRUE(loaded.ok()) << loaded.failure().toString();
        showOverlay(host, qml);
    }

    void showOverlay(const std::function<void(ZavroVideoPlayerControlModel &)> &host,
                     const QByteArray &qml)
    {
        m_model =
            std::make_unique<ZavroVideoPlayerControlModel>(*m_controller, PlayerClock::system());
        // Runs before the QML is created, so the overlay's first bindings already see the markers
        // and ranges a test supplies.
        if (host)
            host(*m_model);
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::black);
        // The picture under the controls, as the session player lays them out.
        m_video = std::make_unique<ZavroVideoView>(m_window->contentItem());
        m_video->setSize(QSizeF(960, 540));
        m_video->setController(m_controller.get());
        m_window->resize(960, 540);
        // Lets the engine find the module that the test documents import.
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/player_control_view_test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // Passing the model as an initial property sets it before the component is completed. The
        // cast gives null if the root is not an item, which the next check catches.
        m_overlay.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"model", QVariant::fromValue(m_model.get())}})));
        ASSERT_TRUE(m_overlay) << component.errorString().toStdString();
        // Joins the content item after the video view, so with equal stacking order the controls
        // are drawn above the picture and get the mouse first.
        m_overlay->setParentItem(m_window->contentItem());
        m_overlay->setSize(QSizeF(960, 540));
        m_window->show();
        // Tests compute pointer positions from item sizes, so a seek bar that exists but has no
        // width yet is not enough.
        ASSERT_TRUE(runUntil([&] {
            return m_model->active() && item(videoPlayerKeys::plainSeekBar) &&
                   item(videoPlayerKeys::plainSeekBar)->width() > 0;
        }));
        QTest::qWait(50);
    }

    // Gives null while no item carries the key. Items made by the QML can appear later, so a
    // caller that expects one to come has to look again in each round of its wait.
    QQuickItem *item(const char *key) const
    {
        return findInItems(m_window->contentItem(), QString::fromLatin1(key));
    }

    // Mouse events take window coordinates, which equal scene coordinates here because the content
    // item starts at the window's origin. `target` must not be null.
    QPoint centre(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    void click(QPoint at)
    {
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
    }

    // Takes at least 150 ms, which counts in a timed sequence of taps. An image that cannot be
    // grabbed is skipped, and no check depends on the picture.
    void screenshot(const QString &name)
    {
        QTest::qWait(150);
        const auto image = m_window->grabWindow();
        if (!image.isNull())
            image.save(QDir(testArtifactsDir()).filePath(name + QStringLiteral(".png")));
    }

    /// A catalogue the App builds ("de", "en"), as the App installs one per engine; false when
    /// the build made none.
    bool useLanguage(const char *language)
    {
        // The old catalogue is taken out before loading, so after a failed load none is installed.
        // `retranslate` makes QML texts that already exist read the new catalogue.
        QCoreApplication::removeTranslator(&m_translator);
        if (!m_translator.load(QStringLiteral(ZAVRO_QM_DIR "/zavro_%1.qm").arg(language)))
            return false;
        QCoreApplication::installTranslator(&m_translator);
        m_engine.retranslate();
        return true;
    }

    // Members are destroyed from last to first, so the controller goes before the facility and the
    // lifecycle it points to, and the overlay before the engine that created it.
    FixtureServer m_server;
    ManualAppLifecycle m_lifecycle;
    std::unique_ptr<MpvFacility> m_facility;
    std::unique_ptr<ZavroVideoPlayerControllerImpl> m_controller;
    Subscription m_seeks;
    std::vector<std::chrono::milliseconds> m_userSeeks;
    QTranslator m_translator;
    QQmlEngine m_engine;
    std::unique_ptr<ZavroVideoPlayerControlModel> m_model;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<ZavroVideoView> m_video;
    std::unique_ptr<QQuickItem> m_overlay;
};

// Returns the first non-empty text among the visible descendants, or an empty string. An item
// without a `text` property reads as empty, and one below a hidden parent counts as hidden, so a
// faded-out label is not reported.
QString labelText(QQuickItem *region)
{
    for (auto *child : region->findChildren<QQuickItem *>()) {
        const auto text = child->property("text").toString();
        if (child->isVisible() && !text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

TEST_F(PlayerControlViewTest, ADragOnTheTrackSeeksByTheDraggedShareFromWherePlaybackStood)
{
    loadVod();
    // The position is accepted within 100 ms either way, as the player need not land on the exact
    // millisecond.
    runTask(m_controller->seekTo(500ms));
    ASSERT_TRUE(runUntil(
        [&] { return m_controller->position() >= 400ms && m_controller->position() <= 600ms; }));
    screenshot(QStringLiteral("player_controls_paused"));
    auto *track = item(videoPlayerKeys::plainSeekBar);
    const double third = track->width() / 3;
    // The drag starts far from the thumb: it moves the position, it does not jump to the pointer.
    const QPoint from = track->mapToScene(QPointF(track->width() * 0.8, 20)).toPoint();
    // Read right before the press, since the drag is measured from here. At about 500 ms of 3 s
    // the thumb is near a sixth of the track, far from the press at four fifths.
    const auto start = m_controller->position();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    // Small steps with a turn of the event loop between them let the track recognise a drag; the
    // last step reaches the point of release.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(m_window.get(), from - QPoint(int(third * step / 10), 0));
        QTest::qWait(10);
    }
    EXPECT_TRUE(m_model->seeking());
    screenshot(QStringLiteral("player_controls_dragging"));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from - QPoint(int(third), 0));
    ASSERT_FALSE(m_userSeeks.empty());
    // With the 3 s fixture, 500 ms minus a third of the duration is about -500 ms, so the expected
    // seek is clamped to 0. A pixel is worth roughly 3 ms, and the tolerance of 30 ms covers the
    // rounding to whole pixels.
    const auto expected = start - m_controller->duration() / 3;
    EXPECT_NEAR(double(m_userSeeks.back().count()), double(std::max(expected, 0ms).count()), 30);
    EXPECT_TRUE(runUntil([&] { return !m_model->seeking(); }));
}

TEST_F(PlayerControlViewTest, ThreeQuickTapsOnTheRightSeekFiveThenTenSecondsAndShowTheLabel)
{
    loadVod();
    runTask(m_controller->seekTo(1s));
    ASSERT_TRUE(runUntil([&] { return m_controller->position() >= 900ms; }));
    auto *region = item(videoPlayerKeys::fastRewindForward);
    ASSERT_TRUE(region);
    // The region is two fifths of the overlay, not of the window.
    EXPECT_DOUBLE_EQ(region->width(), m_overlay->width() * 2 / 5);
    // The exact comparisons below need playback to stand still between this read and the taps.
    const auto start = m_controller->position();
    const QPoint at = centre(region);
    // The first tap opens the sequence without seeking; the second and third each seek. The pauses
    // between them stay below the quarter second after which a single tap counts as finished.
    click(at);
    QTest::qWait(100);
    click(at);
    QTest::qWait(200);
    click(at);
    QTest::qWait(50);
    ASSERT_EQ(m_userSeeks.size(), 2u);
    // Both targets count from where playback stood, not from the seek before. They lie past the
    // end of the 3 s fixture, so the recorded value is the requested one, not one cut to the
    // duration.
    EXPECT_EQ(m_userSeeks[0], start + 5s);
    EXPECT_EQ(m_userSeeks[1], start + 10s);
    EXPECT_EQ(labelText(region), QStringLiteral("10 seconds"));
    screenshot(QStringLiteral("player_controls_fast_forward_en"));
    // The step count falls back to zero when the sequence has run out, and the label goes with it.
    EXPECT_TRUE(runUntil([&] { return m_model->forwardSteps() == 0; }));
    EXPECT_EQ(labelText(region), QString());
    EXPECT_TRUE(m_model->controlsVisible()); // taps of a sequence never toggle the controls
}

TEST_F(PlayerControlViewTest, ASingleTapOnASeekRegionTogglesTheControlsAfterAQuarterSecond)
{
    loadVod();
    ASSERT_TRUE(m_model->controlsVisible());
    // Started before the click so that the measured time includes the whole delay.
    QElapsedTimer clock;
    clock.start();
    click(centre(item(videoPlayerKeys::fastRewindBackward)));
    ASSERT_TRUE(runUntil([&] { return !m_model->controlsVisible(); }));
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 235);
    EXPECT_TRUE(m_userSeeks.empty());
    // The seek bar is pinned at first: it stays while the controls are off.
    EXPECT_TRUE(m_model->seekBarShown());
    screenshot(QStringLiteral("player_controls_hidden_pinned"));
}

TEST_F(PlayerControlViewTest, MuteIsDisabledAtDoubleSpeedAndEnabledAgainAtNormalSpeed)
{
    loadVod();
    auto *mute = item(videoPlayerKeys::muteToggle);
    ASSERT_TRUE(mute);
    EXPECT_TRUE(mute->isEnabled());
    click(centre(item(videoPlayerKeys::speedButton)));
    const auto twoKey = videoPlayerKeys::speedMenuItem(2.0);
    QQuickItem *two = nullptr;
    // The menu entry may not exist until the menu opens, so it is looked up in each round. If the
    // first search finds nothing, the second walks the object children and compares names. A width
    // above zero is needed for the click on its centre to hit.
    ASSERT_TRUE(runUntil([&] {
        two = findInItems(m_window->contentItem(), QString::fromStdString(twoKey));
        if (!two)
            for (auto *candidate : m_window->contentItem()->findChildren<QQuickItem *>())
                if (candidate->objectName() == QString::fromStdString(twoKey))
                    two = candidate;
        return two && two->isVisible() && two->width() > 0;
    }));
    screenshot(QStringLiteral("player_controls_speed_menu_en"));
    click(centre(two));
    ASSERT_TRUE(runUntil([&] { return m_controller->playbackSpeed() == 2.0; }));
    // The button follows the speed through the model and the QML, so its state is waited for
    // separately.
    EXPECT_TRUE(runUntil([&] { return !mute->isEnabled(); }));
    EXPECT_FALSE(m_model->speedMenuOpen());
    screenshot(QStringLiteral("player_controls_double_speed"));
    // Set on the controller and not through the menu: the button has to follow the speed whoever
    // changes it.
    runTask(m_controller->setPlaybackSpeed(1.0));
    EXPECT_TRUE(runUntil([&] { return mute->isEnabled(); }));
}

TEST_F(PlayerControlViewTest, ATapAtTheRightEndOfALiveTrackJumpsToTheLiveEdge)
{
    // The video has both a live and a recorded address and is marked as growing, so the player can
    // leave the livestream and return to it.
    VideoInfo video{"growing", {160, 90}};
    video.liveUrl = m_server.url("/live/playlist.m3u8");
    video.vodUrl = m_server.url("/vod/playlist.m3u8");
    video.growing = true;
    video.startTime = std::chrono::system_clock::now() - 10s;
    open(video);
    ASSERT_TRUE(runUntil([&] { return m_model->live(); }));
    // Moves behind the live edge first; without this the tap could not show that it brings the
    // livestream back.
    runTask(m_controller->seekTo(500ms));
    ASSERT_TRUE(runUntil([&] { return !m_controller->showsLivestream(); }));
    QTest::qWait(100);
    screenshot(QStringLiteral("player_controls_live_behind"));
    auto *track = item(videoPlayerKeys::plainSeekBar);
    // Cleared so that the last entry is the seek of the coming tap.
    m_userSeeks.clear();
    // The live track grows while the tap is handled: compare with its length before the tap.
    const auto durationBeforeTap = m_controller->duration();
    click(track->mapToScene(QPointF(track->width() - 10, 20)).toPoint());
    ASSERT_FALSE(m_userSeeks.empty());
    // A lower bound is enough because the track keeps growing; a second of slack covers the ten
    // pixels left to the end of the track.
    EXPECT_GE(m_userSeeks.back(), durationBeforeTap - 1s);
    EXPECT_TRUE(runUntil([&] { return m_controller->showsLivestream(); }));
    screenshot(QStringLiteral("player_controls_live_edge"));
}

TEST_F(PlayerControlViewTest, TheTextsReadInGerman)
{
#ifdef ZAVRO_QM_REQUIRED
    // Replaces the English catalogue from set-up before the overlay exists, so its texts are
    // German from the start.
    ASSERT_TRUE(useLanguage("de")) << "the App's German catalogue did not load";
#else
    if (!useLanguage("de"))
        GTEST_SKIP() << "the App's German catalogue is not built";
#endif
    loadVod();
    auto *region = item(videoPlayerKeys::fastRewindForward);
    const QPoint at = centre(region);
    // As in the English test, the first of two taps opens the sequence and the second makes five
    // seconds.
    click(at);
    QTest::qWait(100);
    click(at);
    QTest::qWait(50);
    EXPECT_EQ(labelText(region), QStringLiteral("5 Sekunden"));
    screenshot(QStringLiteral("player_controls_fast_forward_de"));
    // Lets the tap sequence run out before the speed button is used.
    QTest::qWait(900);
    click(centre(item(videoPlayerKeys::speedButton)));
    QTest::qWait(300);
    screenshot(QStringLiteral("player_controls_speed_menu_de"));
}

TEST_F(PlayerControlViewTest, AMarkerHandleDraggedAndLetGoReportsItsNewTimes)
{
    // Cut to whole milliseconds, so the offsets added below can be compared exactly with the times
    // reported back.
    const auto t0 = std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now() - 1h);
    std::vector<std::pair<SessionTime, SessionTime>> reported;
    BehaviorSubject<std::vector<SeekBarOverlayItem>> items{std::vector<SeekBarOverlayItem>{
        SeekBarOverlayMarker{
            "scene_marker", t0 + 500ms, t0 + 1500ms, 0xFFFFB300,
            [&](SessionTime start, SessionTime end) { reported.emplace_back(start, end); }},
        SeekBarOverlayIcon{"goal",
                           t0 + 1s,
                           "qrc:/Zavro/VideoPlayer/view/qml/icons/bookmark.svg",
                           {0xFFE53935, 0xFF43A047},
                           {}},
        SeekBarOverlayIcon{"foul",
                           t0 + 2500ms,
                           "qrc:/Zavro/VideoPlayer/view/qml/icons/bookmark.svg",
                           {0xFF1E88E5},
                           {}},
    }};
    // Two ranges with a gap from 1.2 s to 2 s, given as positions in the video, unlike the overlay
    // items, which carry times of day.
    BehaviorSubject<std::vector<DownloadedRange>> ranges{std::vector<DownloadedRange>{
        {0us, std::chrono::microseconds{1200ms}},
        {std::chrono::microseconds{2s}, std::chrono::microseconds{2600ms}}}};
    VideoInfo video{"fixture", {160, 90}};
    video.vodUrl = m_server.url("/vod/playlist.m3u8");
    // Ties the times of day to the track: an item at `t0` + 500 ms stands at 500 ms.
    video.startTime = t0;
    open(video, [&](ZavroVideoPlayerControlModel &model) {
        model.setOverlayItems(items.stream());
        model.setDownloadedRanges(ranges.stream());
    });
    ASSERT_TRUE(runUntil([&] { return m_controller->duration() > 0ms; }));
    runTask(m_controller->seekTo(1s));
    ASSERT_TRUE(runUntil([&] { return m_controller->position() >= 900ms; }));
    auto *end = item(videoPlayerKeys::markerEndHandle);
    // The handle is looked up again in each round, as it may appear after the first lookup.
    ASSERT_TRUE(runUntil(
        [&] { return (end = item(videoPlayerKeys::markerEndHandle)) && end->isVisible(); }));
    EXPECT_TRUE(item(videoPlayerKeys::bookmarksToggle)->isEnabled());
    screenshot(QStringLiteral("player_controls_overlay"));

    // A tenth of the layer to the right: 300 ms later in the 3 s fixture.
    const double layerWidth = m_overlay->width() - 20;
    const QPoint from = centre(end);
    const QPoint to = from + QPoint(int(std::lround(layerWidth / 10)), 0);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(m_window.get(), from + (to - from) * step / 5);
        QTest::qWait(10);
    }
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, to);
    // One report for five moves: the new times are sent when the handle is let go, not while it is
    // dragged, and the start stays as it was.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, t0 + 500ms);
    EXPECT_NEAR(double((reported[0].second - t0) / 1ms), 1800.0, 10.0);
    EXPECT_TRUE(m_userSeeks.empty()); // a drag on a handle does not seek
    screenshot(QStringLiteral("player_controls_marker_dragged"));
}

TEST_F(PlayerControlViewTest, OverlappingIconsAreOneThatNamesTheEventUnderThePointer)
{
    const auto t0 = std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now() - 1h);
    std::vector<std::string> tapped;
    // The callbacks keep the bare `id` and `label` pointers, which works because the arguments are
    // string literals.
    const auto icon = [&](const char *id, std::chrono::milliseconds at, const char *label) {
        return SeekBarOverlayIcon{id,
                                  t0 + at,
                                  "qrc:/Zavro/VideoPlayer/view/qml/icons/bookmark.svg",
                                  {0xFFE53935},
                                  [&tapped, id] { tapped.emplace_back(id); },
                                  [label] { return std::string(label); }};
    };
    // In the 3 s fixture over about 940 px, 30 ms are 9 px: the first two overlap. An event after
    // the video's end is on no place of the track and has no row.
    BehaviorSubject<std::vector<SeekBarOverlayItem>> items{std::vector<SeekBarOverlayItem>{
        icon("goal", 1000ms, "Tor Lia"), icon("counter", 1030ms, "Konter links"),
        icon("foul", 2500ms, "Foul"), icon("after", 9000ms, "Abpfiff")}};
    VideoInfo video{"fixture", {160, 90}};
    video.vodUrl = m_server.url("/vod/playlist.m3u8");
    video.startTime = t0;
    open(video,
         [&](ZavroVideoPlayerControlModel &model) { model.setOverlayItems(items.stream()); });
    ASSERT_TRUE(runUntil([&] { return m_controller->duration() > 0ms; }));
    auto *overlay = m_model->overlay();
    ASSERT_NE(overlay, nullptr);
    // Reads the model's rows as pairs of item id and event count. A merged icon goes by the id of
    // its first event, so "goal" with 2 stands for "goal" and "counter".
    const auto rows = [&] {
        std::vector<std::pair<std::string, int>> shown;
        for (int row = 0; row < overlay->rowCount(); ++row) {
            const auto at = overlay->index(row);
            shown.emplace_back(
                overlay->data(at, SeekBarOverlayModel::ItemIdRole).toString().toStdString(),
                overlay->data(at, SeekBarOverlayModel::CountRole).toInt());
        }
        return shown;
    };
    const std::vector<std::pair<std::string, int>> merged{{"goal", 2}, {"foul", 1}};
    // The grouping depends on the layer's width in pixels, so it is waited for until the layout
    // has settled.
    ASSERT_TRUE(runUntil([&] { return rows() == merged; })) << rows().size();

    // The pointer at the merged icon's right edge is nearest to the later event.
    auto *group = item("video_player.seek_bar.icon.goal");
    ASSERT_TRUE(group && group->isVisible());
    const QPoint right =
        group->mapToScene(QPointF(group->width() - 2, group->height() / 2)).toPoint();
    // The pointer arrives in two moves, both inside the icon, so that hovering is noticed and ends
    // at the right edge.
    QTest::mouseMove(m_window.get(), right - QPoint(4, 0));
    QTest::mouseMove(m_window.get(), right);
    auto *hover = item("video_player.seek_bar.icon_hover");
    ASSERT_TRUE(runUntil([&] { return hover && hover->isVisible(); }));
    std::set<QString> texts;
    for (auto *child : hover->findChildren<QQuickItem *>())
        if (child->isVisible() && !child->property("text").toString().isEmpty())
            texts.insert(child->property("text").toString());
    // 1030 ms reads as 00:01, and so would the 1000 ms of the other event; the label tells which
    // of the two is named.
    EXPECT_TRUE(texts.contains(QStringLiteral("00:01"))) << texts.size();
    EXPECT_TRUE(texts.contains(QStringLiteral("Konter links"))) << texts.size();
    screenshot(QStringLiteral("player_controls_merged_icon_hover"));
    click(right);
    // The click runs the action of the event nearest to the pointer, not that of the icon's first
    // event.
    EXPECT_EQ(tapped, std::vector<std::string>{"counter"});

    // Far apart at a wider layer, the same icons are drawn each on its own; the glyphs the view
    // has made stay and draw their new group, and only the one more row is made. Back at the
    // narrow layer the extra row goes again.
    QSignalSpy resets(overlay, &QAbstractItemModel::modelReset);
    // The spies start after the first layout, so they count the changes made by the two width
    // changes below.
    QSignalSpy inserted(overlay, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(overlay, &QAbstractItemModel::rowsRemoved);
    const auto narrow = overlay->layerWidth();
    // At 100000 px the 30 ms between the first two events are 1000 px, far too wide to merge. The
    // rows are compared without waiting, so the model has to regroup within this call.
    overlay->setLayerWidth(100000);
    const std::vector<std::pair<std::string, int>> apart{{"goal", 1}, {"counter", 1}, {"foul", 1}};
    EXPECT_EQ(rows(), apart);
    EXPECT_EQ(inserted.count(), 1);
    // The same item pointer shows that the view kept its icon instead of making a new one.
    EXPECT_EQ(item("video_player.seek_bar.icon.goal"), group);
    overlay->setLayerWidth(narrow);
    EXPECT_EQ(rows(), merged);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(item("video_player.seek_bar.icon.goal"), group);
    // The rows change at once, but the view makes and removes its icons later, so these two are
    // waited for.
    ASSERT_TRUE(runUntil([&] { return item("video_player.seek_bar.icon.foul") != nullptr; }));
    EXPECT_TRUE(runUntil([&] { return item("video_player.seek_bar.icon.counter") == nullptr; }));
}

TEST_F(PlayerControlViewTest, OnlyShownCustomControlsJoinTheBarBehindASeparator)
{
    loadVod(R"(
import QtQuick
import Zavro.VideoPlayer
ZavroVideoPlayerControl {
    customControls: [
        ZavroVideoPlayerCustomControl {
            delegate: Component {
                Rectangle { objectName: "host.replay"; width: 40; height: 40; radius: 20; color: "#ff9800" }
            }
        },
        ZavroVideoPlayerCustomControl {
            shown: false
            delegate: Component { Rectangle { objectName: "host.hidden"; width: 40; height: 40 } }
        }
    ]
})");
    auto *shown = findInItems(m_window->contentItem(), QStringLiteral("host.replay"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    // The control that is not shown must be missing from the item tree, not merely invisible.
    EXPECT_FALSE(findInItems(m_window->contentItem(), QStringLiteral("host.hidden")));
    auto *separator = item(videoPlayerKeys::customControlSeparator);
    ASSERT_TRUE(separator);
    EXPECT_TRUE(separator->isVisible());
    screenshot(QStringLiteral("player_controls_custom_control"));
}

TEST_F(PlayerControlViewTest, ACustomControlOfABoundFileReadsItsFileAndGetsTheBarsModel)
{
    // A bound file's inline components are built only in the context they were declared in,
    // which a Loader refuses: the button would never show.
    loadVod(R"(
pragma ComponentBehavior: Bound
import QtQuick
import Zavro.VideoPlayer
ZavroVideoPlayerControl {
    id: host
    readonly property string key: "host.bound_replay"
    customControls: [
        ZavroVideoPlayerCustomControl {
            delegate: Component {
                Rectangle { objectName: host.key; property var model; width: 40; height: 40 }
            }
        }
    ]
})");
    // Finding the button by this name also shows that the delegate could read `host.key` from the
    // file that declares it.
    auto *button = findInItems(m_window->contentItem(), QStringLiteral("host.bound_replay"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    // The delegate declares its own `model` property, and the bar has to fill it with the very
    // model the overlay was given.
    EXPECT_EQ(button->property("model").value<QObject *>(), m_model.get());
    EXPECT_EQ(button->width(), 40);
}

TEST_F(PlayerControlViewTest, TheSeekBarFadesForATenthOfASecondBeforeItVanishes)
{
    loadVod();
    auto *track = item(videoPlayerKeys::plainSeekBar);
    // Computed while the toggle is still laid out, because the same point is clicked again after
    // the bar has gone.
    const QPoint pin = centre(item(videoPlayerKeys::pinToggle));
    click(pin);
    // While pinned, the bar would stay when the controls hide, and there would be no fade to see.
    ASSERT_TRUE(runUntil([&] { return !m_model->seekbarPinned(); }));
    // A tap on the picture between the seek regions hides the controls, and with them the bar.
    click(QPoint(480, 150));
    // The model's flag drops at once while the item stays visible for its fade. The next check has
    // to follow directly, as a wait in between could outlast the tenth of a second.
    ASSERT_TRUE(runUntil([&] { return !m_model->seekBarShown(); }));
    EXPECT_TRUE(track->isVisible()); // still fading out
    EXPECT_TRUE(runUntil([&] { return !track->isVisible(); }));
    screenshot(QStringLiteral("player_controls_hidden"));
    // Out of hit testing: a tap where the pin toggle was toggles the controls instead.
    click(pin);
    EXPECT_TRUE(runUntil([&] { return m_model->controlsVisible(); }));
    // Still unpinned, so the second click did not reach the toggle, and the bar returns with the
    // controls.
    EXPECT_FALSE(m_model->seekbarPinned());
    EXPECT_TRUE(runUntil([&] { return track->isVisible(); }));
}

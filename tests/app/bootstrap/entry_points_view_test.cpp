/*
 * Runs the presentation entry point against a real QQuickWindow and checks what the host would see
 * on its side of the surface channel. The fixture owns the engine, window, locator and both
 * channel registries and lends them to the entry by pointer. It records what the entry does in
 * plain logs that outlive the player and view the entry makes. A test picks or alters a
 * PresentationVideoLibrary, calls start, shows the window and then plays the host by sending
 * snapshots. The last two tests swap the fake start-up for the library's own registrations, and
 * the very last also decodes a served stream.
 */
#include "app/bootstrap/entry_points.h"

#include "app/di/video_player_registration.h"
#include "app/features/presentation/presentation_mirror_app.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/services/screen_saver_keep_awake.h"
#include "core/locator/service_locator.h"
#include "core/result/failure.h"
#include "panzoomer/controller/zavro_view_port_controller.h"
#include "panzoomer/view/zavro_view_port.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_artifacts.h"
#include "tests/video_player/fixture_server.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// A fixed send time, so the snapshot's wire form does not change with the clock.
const auto sentAt = std::chrono::system_clock::time_point{1'700'000'000'000ms};

/// What the fake video library saw: its start-up, and where its video view went.
struct LibraryLog
{
    int initialised = 0;
    // Set only while start-up runs, so a false here means something only together with initialised
    // being 1.
    bool rootExistedAtInit = false;
    std::vector<std::string> playerIds;
    std::vector<std::string> viewIds;
    // A QPointer turns null when the slot is destroyed, so the log never dangles after the mirror
    // ends.
    QPointer<QQuickItem> slot;
};

// The presentation engine as a host makes it: an engine, a window, a locator and both directions
// of the surface channel; the host side counts what the mirror sends.
class PresentationEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_window.resize(640, 360);
        // Installed before the entry starts, so that no report can be sent before someone counts
        // it.
        surfaceToHost().setHandler([this](const MethodCall &call) {
            if (call.method == "surfaceReady")
                ++m_surfaceReady;
            if (call.method == "snapshotApplied")
                m_acknowledged.push_back(call.arguments.toMap());
            return MethodReply::success();
        });
    }

    // Ends the mirror while the window, engine and logs it works with are still whole.
    void TearDown() override { m_running.reset(); }

    MethodChannel &surfaceToHost() { return m_toHost.channel("zavro/presentation_surface"); }
    MethodChannel &surfaceFromHost() { return m_fromHost.channel("zavro/presentation_surface"); }

    /// A video library whose start-up and controllers are fakes.
    PresentationVideoLibrary fakeLibrary()
    {
        PresentationVideoLibrary video;
        video.initSecondaryEngine = [this](ServiceLocator &) -> QCoro::Task<> {
            ++m_library.initialised;
            // Looks for the mirror's root at the moment of start-up, which shows the order of the
            // two and not just that both happened.
            m_library.rootExistedAtInit = item("presentation_mirror.app") != nullptr;
            co_return;
        };
        video.createPlayer = [this](const std::string &id) {
            m_library.playerIds.push_back(id);
            // The entry owns the player, but its calls are written to m_player, where tests can
            // read them without a pointer to the player.
            return std::make_unique<FakePlayer>(m_player);
        };
        video.createViewPort = [this] { return std::make_unique<FakeViewPort>(m_player); };
        video.attachVideoView = [this](QQuickItem &slot, ZavroVideoPlayerController &,
                                       ZavroViewPortController &, const std::string &viewId) {
            m_library.viewIds.push_back(viewId);
            m_library.slot = &slot;
        };
        return video;
    }

    // On success a copy of the running entry stays in m_running, because tests that only check the
    // result drop it at once and the mirror has to go on. On failure m_running stays as it was.
    Result<RunningEntry> start(PresentationVideoLibrary video)
    {
        const auto entry = findEntryPoint("presentationMain");
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(entry);
        EngineContext context;
        context.engine = &m_engine;
        context.window = &m_window;
        context.locator = &m_locator;
        context.toHost = &m_toHost;
        context.fromHost = &m_fromHost;
        context.video = std::move(video);
        auto started = runTask(entry(std::move(context)));
        if (started)
            m_running = *started;
        return started;
    }

    // Returns once the first frame has been reported. It needs a started entry, as the report
    // comes from there; without one the wait for m_surfaceReady fails.
    void showAndDrawFirstFrame()
    {
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        ASSERT_TRUE(runUntil([&] { return m_surfaceReady > 0; }));
    }

    // Searches from the window's content item, so an item not yet placed in the window gives null.
    QQuickItem *item(const QString &key) { return findInItems(m_window.contentItem(), key); }

    // The values are picked to be recognised later: position 42'000 ms comes back as the load's
    // seek, handle h1 and the revision in the acknowledgement, and 1920 by 1080 as the viewport's
    // content size.
    QVariantMap snapshotWire(
        std::int64_t revision,
        std::string vodUrl = "http://127.0.0.1:8249/playback/v1/h1/t1/archive/manifest.m3u8")
    {
        PresentationSnapshot snapshot;
        snapshot.video.id = "video-1";
        snapshot.video.size = {1920, 1080};
        snapshot.video.vodUrl = std::move(vodUrl);
        snapshot.playbackHandleId = "h1";
        snapshot.endpointGeneration = 0;
        snapshot.position = 42'000ms;
        return PresentationSnapshotEnvelope::wire(snapshot, revision, sentAt);
    }

    void screenshot(const QString &name)
    {
        EXPECT_TRUE(saveScreenshot(m_window, name)) << name.toStdString();
    }

    // Members are destroyed in reverse order: first the running entry, then the window, then the
    // engine, and the logs, channels and locator after them. Keep m_running last when adding a
    // member the entry uses.
    ServiceLocator m_locator;
    MethodChannelRegistry m_toHost;
    MethodChannelRegistry m_fromHost;
    PlayerLog m_player;
    LibraryLog m_library;
    int m_surfaceReady = 0;
    std::vector<QVariantMap> m_acknowledged;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    RunningEntry m_running;
};

} // namespace

TEST(EntryPoints, NameTheMainAndThePresentationEntry)
{
    EXPECT_EQ(findEntryPoint("main"), &appMain);
    EXPECT_EQ(findEntryPoint("presentationMain"), &presentationMain);
    // Names are matched whole; a mere prefix of a known name finds nothing.
    EXPECT_EQ(findEntryPoint("presentation"), nullptr);
}

TEST_F(PresentationEntryTest, ShowsTheBlackSurfaceAfterTheVideoLibraryAndReportsItOnceDrawn)
{
    ASSERT_TRUE(start(fakeLibrary()));
    EXPECT_EQ(m_library.initialised, 1);
    EXPECT_FALSE(m_library.rootExistedAtInit);
    EXPECT_EQ(m_library.playerIds, std::vector<std::string>{"presentation_mirror"});
    EXPECT_EQ(m_library.viewIds, std::vector<std::string>{"presentation_mirror_surface"});

    auto *root = item("presentation_mirror.app");
    ASSERT_TRUE(root);
    EXPECT_EQ(m_library.slot, item("presentation_mirror.video_slot"));
    EXPECT_EQ(m_surfaceReady, 0); // nothing is drawn before the window shows

    showAndDrawFirstFrame();
    EXPECT_EQ(root->size(), QSizeF(m_window.size()));
    EXPECT_EQ(root->property("color").value<QColor>(), QColor(Qt::black));

    // Later frames do not report the surface again.
    bool swapped = false;
    // Connected after the first frame was reported, so the flag stands for a later one, which the
    // resize and update below bring about.
    QObject::connect(&m_window, &QQuickWindow::frameSwapped, &m_window, [&] { swapped = true; });
    m_window.resize(800, 450);
    m_window.update();
    ASSERT_TRUE(runUntil([&] { return swapped; }));
    // A render thread may emit frame signals, so a second report could still be queued; handling
    // it now lets the count below catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_surfaceReady, 1);
    screenshot("presentation_mirror_black");
}

TEST_F(PresentationEntryTest, TakesTheHostsSnapshotIntoThePlayerAndIgnoresWhatIsNoSnapshot)
{
    ASSERT_TRUE(start(fakeLibrary()));
    showAndDrawFirstFrame();

    auto broken = snapshotWire(1);
    // One argument is a map that lacks its kind, the other is no map at all. Both get a success
    // reply, yet neither reaches the player.
    broken.remove("kind");
    for (const auto &arguments : {QVariant(broken), QVariant(QStringLiteral("snapshot"))}) {
        EXPECT_EQ(surfaceFromHost().invokeMethod("snapshot", arguments), MethodReply::success());
    }
    EXPECT_TRUE(m_player.loads.empty());

    EXPECT_EQ(surfaceFromHost().invokeMethod("snapshot", snapshotWire(2)), MethodReply::success());
    EXPECT_EQ(m_player.loads, std::vector<std::string>{"video-1"});
    ASSERT_EQ(m_player.loadSeeks.size(), 1u);
    EXPECT_EQ(m_player.loadSeeks[0], 42'000ms);
    // A single entry, with revision 2, shows that the broken revision 1 was not acknowledged
    // either.
    ASSERT_EQ(m_acknowledged.size(), 1u);
    EXPECT_EQ(m_acknowledged[0].value("revision").toLongLong(), 2);
    EXPECT_EQ(m_acknowledged[0].value("playbackHandleId").toString(), "h1");
    screenshot("presentation_mirror_snapshot");
}

TEST_F(PresentationEntryTest, RunsWithoutAVideoPlayerAndAcknowledgesNothing)
{
    // A library that makes no player (one whose native engine gave none).
    auto video = fakeLibrary();
    video.createPlayer = [](const std::string &) -> std::unique_ptr<ZavroVideoPlayerController> {
        return nullptr;
    };
    ASSERT_TRUE(start(std::move(video)));
    showAndDrawFirstFrame();
    // With no player there is nothing to show, so no view is attached, but the surface is still
    // reported and the channel still answers.
    EXPECT_TRUE(m_library.viewIds.empty());

    EXPECT_EQ(surfaceFromHost().invokeMethod("snapshot", snapshotWire(1)), MethodReply::success());
    EXPECT_TRUE(m_acknowledged.empty());
    EXPECT_EQ(m_surfaceReady, 1);
}

TEST_F(PresentationEntryTest, AFailedVideoLibraryStartLeavesTheWindowEmpty)
{
    auto video = fakeLibrary();
    video.initSecondaryEngine = [](ServiceLocator &) -> QCoro::Task<> {
        throw FailureException(Failure::notAvailable("native video library"));
        // Never reached, but it makes the lambda a coroutine, so the exception travels in the task
        // instead of leaving the call itself.
        co_return;
    };
    const auto started = start(std::move(video));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.failure().kind(), FailureKind::NotAvailable);
    EXPECT_EQ(item("presentation_mirror.app"), nullptr);
    // NotImplemented, where a running mirror answers success: a failed start leaves no snapshot
    // handler on the channel.
    EXPECT_EQ(surfaceFromHost().invokeMethod("snapshot", snapshotWire(1)).kind,
              MethodReply::Kind::NotImplemented);
}

TEST_F(PresentationEntryTest, ShowsTheLibrarysVideoViewInsideAViewportThatFillsTheSlot)
{
    auto video = fakeLibrary();
    // The library's registrations (its keep-awake among them), without the profile's store.
    video.initSecondaryEngine = &initZavroVideoPlayer;
    // With these two empty, the entry builds its own viewport and video view; the player is still
    // the fake one.
    video.createViewPort = nullptr;
    video.attachVideoView = nullptr;
    ASSERT_TRUE(start(std::move(video)));
    auto *slot = item("presentation_mirror.video_slot");
    ASSERT_TRUE(slot);
    ASSERT_EQ(slot->childItems().size(), 1);
    // The nesting checked from here on is slot, viewport, pan-zoom area, video surface.
    auto *viewport = qobject_cast<ZavroViewPort *>(slot->childItems().front());
    ASSERT_TRUE(viewport);
    ASSERT_TRUE(viewport->controller());
    EXPECT_TRUE(viewport->panzoomEnabled());
    auto *area = findInItems(viewport, ZavroViewPort::panZoomAreaKey);
    ASSERT_TRUE(area);
    auto *surface = findInItems(area, "presentation_mirror_surface");
    ASSERT_TRUE(surface);
    EXPECT_EQ(viewport->content(), surface);

    showAndDrawFirstFrame();
    EXPECT_EQ(viewport->size(), slot->size());
    EXPECT_EQ(surfaceFromHost().invokeMethod("snapshot", snapshotWire(1)), MethodReply::success());
    const auto &controller = *viewport->controller();
    EXPECT_EQ(controller.value().viewSetup().content(), (ViewSize{1920, 1080}));
    // The surface keeps the video's own pixel size even in a 640 by 360 window; fitting it is left
    // to the viewport's transform.
    EXPECT_EQ(surface->size(), QSizeF(1920, 1080));
    // The viewport's size reaches the controller later than the content size, so wait for it
    // before zooming.
    ASSERT_TRUE(runUntil([&] { return !controller.value().viewSetup().viewPort().isEmpty(); }));
    EXPECT_EQ(controller.value().viewSetup().viewPort(), (ViewSize{640, 360}));

    const double before = controller.value().trafo().scale();
    const QPointF centre(320, 180);
    // One wheel notch down, -120, at the window's centre multiplies the scale by exp(-0.1), so 1
    // would become about 0.905. Comparing with the scale before keeps the check free of the
    // starting fit.
    QWheelEvent wheel(centre, m_window.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&m_window, &wheel);
    EXPECT_NEAR(controller.value().trafo().scale(), before * std::exp(-0.1), 1e-9);

    m_window.resize(800, 450);
    EXPECT_TRUE(runUntil([&] { return viewport->size() == QSizeF(800, 450); }));
    screenshot("presentation_mirror_viewport");
}

TEST_F(PresentationEntryTest, TheMirrorsPictureKeepsTheDisplayAwakeUntilTheMirrorEnds)
{
    // The engine's own library and keep-awake as its start-up registers them, without the
    // profile's store; only the native player plays no sound.
    ServiceReplacements::replaceLazy<VideoPlayerLibrary>(m_locator, [] {
        return std::make_shared<VideoPlayerLibrary>(
            std::make_shared<MpvFacility>(MpvFacilityConfig{"libmpv", "null", "v", {}}),
            std::make_shared<ManualAppLifecycle>());
    });
    // Not fakeLibrary: the other hooks keep their defaults, so the player and the view are real.
    PresentationVideoLibrary video;
    video.initSecondaryEngine = &initZavroVideoPlayer;
    ASSERT_TRUE(start(std::move(video)));
    showAndDrawFirstFrame();
    const auto keepAwake =
        std::dynamic_pointer_cast<ScreenSaverKeepAwake>(m_locator.get<KeepAwake>());
    ASSERT_TRUE(keepAwake);
    // The black surface before the host presents a video lets the display sleep.
    EXPECT_EQ(keepAwake->holders(), 0);

    // The checked-in archive where the media server serves a playback handle's.
    FixtureServer fixture;
    ASSERT_NE(fixture.port, 0);
    // The last path part is handed to serve as a file name, so playlist.m3u8 and any file it names
    // beside itself come from the same route.
    fixture.server.route("/playback/v1/h1/t1/archive/<arg>",
                         [](const QString &name) { return FixtureServer::serve(name); });
    EXPECT_EQ(
        surfaceFromHost().invokeMethod(
            "snapshot", snapshotWire(1, fixture.url("/playback/v1/h1/t1/archive/playlist.m3u8"))),
        MethodReply::success());
    // Opening and decoding a real stream takes time, hence the long limit. The acknowledgement is
    // waited for as well, whereas with the fake player it is there as soon as the call returns.
    EXPECT_TRUE(runUntil([&] { return keepAwake->holders() == 1; }, 20s)) << keepAwake->holders();
    ASSERT_TRUE(runUntil([&] { return !m_acknowledged.empty(); }, 20s));

    // The mirror ends, as it does when the host closes the presentation window.
    m_running.reset();
    // Read with no wait: the hold must be gone by the time reset returns.
    EXPECT_EQ(keepAwake->holders(), 0);
}

/*
 * Drives the start recording row and its dialog in a window of their own, over a fake box state
 * and a fake recording control, and compares what shows with what the fakes were asked to do.
 * SetUp gives the row a factory; the dialog's services are put together when that factory runs, so
 * a test changes m_who, m_box or m_players before it opens the dialog. show() replaces the window
 * but keeps the row and the engine, which lets one test walk through languages and themes. State
 * is awaited with runUntil, while fixed pauses let the window settle before items are looked up.
 * The imported strip test borrows just the window and the engine.
 */
#include "app/features/scene_container/view/imported_session_event_strip.h"
#include "app/features/scene_container/view/recording_controls_model.h"
#include "app/features/scene_container/view/start_recording_dialog_controller.h"
#include "app/shared/l10n/app_translator.h"
#include "core/log/log_hub.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/fakes/fake_inbox_repo.h"
#include "tests/fakes/fake_rtsp_camera.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The coach's membership and the busy camera's recording both name this team. That leaves the
// user's role to decide whether a stop is offered.
constexpr const char *dialogViewTeam = "team_1";
constexpr const char *dialogViewSession = "session_1";

// Builds a ready camera with a single "sub" stream whose path ends in the id, such as cam3 for id
// 3. Recording intent and active recording keep their defaults, so a caller that passes Recording
// fills in both itself, as SetUp does for camera 2.
BoxCamera dialogViewCamera(std::int64_t id, std::string name, BoxCameraRuntimeState runtime)
{
    BoxCamera c;
    c.id = id;
    c.name = std::move(name);
    c.status = BoxCameraStatus::Ready;
    c.runtimeState = runtime;
    // A loopback port nothing listens on: the preview stays loading or fails, never leaves.
    c.streams = {{"sub", "rtsp://127.0.0.1:9/cam" + std::to_string(id)}};
    return c;
}

// Connects the state to box_1, the same id the coach's context lists as a connected recorder. A
// state carries the full camera list: a test that adds a camera has to pass the earlier ones
// again.
ZavroBoxState boxWith(std::vector<BoxCamera> cameras)
{
    ZavroBoxState state;
    BoxDiscoveryConnected status;
    status.recorderId = "box_1";
    state.discoveryStatus = status;
    state.cameras = std::move(cameras);
    return state;
}

/// The start recording row and dialog over a fake box, in a window of their own.
class StartRecordingDialogViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt wants the scene graph backend chosen before the first QQuickWindow exists, so this
        // comes ahead of any show(). The software renderer needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // Camera 2 records for session_2 while the row is built for session_1, so the dialog has
        // to list it as busy and cannot offer it for a start. The recording began on 1 May 2024 at
        // 08:03 UTC.
        auto busy = dialogViewCamera(2, "Tribüne", BoxCameraRuntimeState::Recording);
        busy.recordingIntent = true;
        busy.activeRecording = BoxCameraActiveRecording{
            "rec_2", "session_2", dialogViewTeam,
            std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 8h + 3min};
        m_box->state.add(
            boxWith({dialogViewCamera(1, "Hauptkamera", BoxCameraRuntimeState::Idle),
                     dialogViewCamera(3, "Hintertor", BoxCameraRuntimeState::Idle), busy}));
        PermissionContext coach;
        coach.userId = "user_1";
        EntityMembership membership;
        membership.entityId = dialogViewTeam;
        membership.roles = {MemberRole::Trainer};
        coach.memberships.push_back(membership);
        coach.connectedRecorderIds = {"box_1"};
        m_who = coach;
        auto service = std::make_shared<PermissionServiceImpl>();
        m_row = std::make_unique<RecordingControlsModel>(
            m_box, dialogViewSession,
            [this, service] {
                // Runs once per opened dialog, not in SetUp: the fakes are shared between the
                // dialogs, while the permission source, the player and the controller are new each
                // time.
                StartRecordingDialogServices s;
                s.box = m_box;
                // One fake takes both the start and the stop role, so a test reads starts and
                // stops from the same object.
                s.startRecording = m_control;
                s.stopRecording = m_control;
                // Whoever the test makes the user by the time the dialog opens.
                s.permissions = std::make_shared<FixedPermissionContextSource>(m_who);
                s.permissionService = service;
                // Unless withPlayers() succeeded before the dialog opened, both the player and its
                // view controller stay unset and the dialog runs without a preview player.
                if (m_players) {
                    s.preview = m_players->createPlayer("StartRecordingPreview");
                    s.viewport = std::make_unique<ViewController>();
                }
                s.sessionTitle = [](std::string) {
                    return BehaviorSubject<std::optional<std::string>>(std::string("Derby"))
                        .stream();
                };
                return std::make_unique<StartRecordingDialogController>(
                    dialogViewTeam, dialogViewSession, std::move(s));
            },
            RecordingControlsModel::BannersFactory{});
    }
    void TearDown() override
    {
        // The window goes before the row, since its QML reads the row through host.row and would
        // otherwise outlive the model's close().
        closeWindow();
        m_row->close();
        if (m_players) {
            // The native players finish in the background.
            QTest::qWait(300);
        }
    }
    /// Dialogs from here on preview through real players; false where libmpv cannot run.
    bool withPlayers()
    {
        try {
            auto facility =
                std::make_shared<MpvFacility>(MpvFacilityConfig{"libmpv", "null", "v", {}});
            // A trial run whose player is dropped again. If it throws, m_players is not assigned
            // and the caller gets false, so a test can skip and the other dialogs go on without
            // players.
            facility->createPlayer();
            m_players = std::make_shared<VideoPlayerLibrary>(
                facility, std::make_shared<ManualAppLifecycle>());
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
    void closeWindow() { closeTestWindow(m_window); }

    // Makes a new window for one language and theme. The language is set before the window is
    // created, so its texts come up in it from the start. An assertion in here ends just this
    // function, which is why callers ask HasFatalFailure() afterwards.
    void show(const char *language, bool dark)
    {
        closeWindow();
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The "row" entry of the map fills the property that the declaration string names, and the
        // body reads it back as host.row. The three spellings have to agree.
        m_window = createTestWindow(
            m_engine,
            {"start_recording_dialog_view_test", 1100, 760, "RecordingControlsModel row",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background }\n"
             " RecordingControls { width: 320; controls: host.row }"},
            {{"row", QVariant::fromValue(m_row.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(200);
    }
    // False for an item that does not exist as well as for a hidden one, so an EXPECT_FALSE on it
    // does not tell the two apart.
    bool shows(const QString &key) const
    {
        auto *found = findItem(*m_window, key);
        return found && found->isVisible();
    }
    // Fails with the key when the item is absent or hidden. The pause afterwards gives whatever
    // the press opens or closes time before the next lookup.
    void click(const QString &key)
    {
        auto *target = findItem(*m_window, key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*m_window, *target);
        QTest::qWait(250);
    }

    // Null until withPlayers() has succeeded; the factory looks at it each time a dialog opens.
    std::shared_ptr<VideoPlayerLibrary> m_players;
    PermissionContext m_who;
    std::shared_ptr<FakeBoxStateSource> m_box = std::make_shared<FakeBoxStateSource>();
    std::shared_ptr<FakeRecordingControl> m_control = std::make_shared<FakeRecordingControl>();
    // Declared after the fakes its factory reads and before the engine and the window that show
    // it. Destruction runs the other way round: window, engine, row, fakes.
    std::unique_ptr<RecordingControlsModel> m_row;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

// Four rounds, two languages in two themes, share one row model. Each round has to close the
// dialog it opened, because the next one starts by pressing the row's button again.
TEST_F(StartRecordingDialogViewTest, TheDialogListsFreeAndBusyCamerasAndATapOutsideStopsNothing)
{
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            show(language, dark);
            // show() may have stopped at an assertion with no window made; going on would
            // dereference a null m_window.
            if (HasFatalFailure())
                return;
            EXPECT_TRUE(shows("scene_container.recording.start_recording_button"));
            EXPECT_TRUE(m_row->ready() == false) << "a camera records: the button is muted";
            EXPECT_TRUE(saveScreenshot(
                *m_window,
                QStringLiteral("recording_controls_%1_%2").arg(language, dark ? "dark" : "light")));
            // The row is not ready while camera 2 records, yet its button still opens the dialog.
            // The rest of the round relies on that.
            click("scene_container.recording.start_recording_button");
            ASSERT_NE(m_row->dialog(), nullptr);
            QTest::qWait(200);
            EXPECT_TRUE(shows("session.start_recording.camera_chip.1"));
            EXPECT_TRUE(shows("session.start_recording.camera_chip.3"));
            EXPECT_TRUE(shows("session.start_recording.busy_tile.2"));
            EXPECT_TRUE(shows("session.start_recording.busy_jump_button.2"));
            // Nobody tapped a chip: camera 1 is selected on its own, as the first of the free
            // cameras 1 and 3.
            EXPECT_EQ(m_row->dialog()->selectedCameraId(), 1);
            EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("start_recording_dialog_%1_%2")
                                                      .arg(language, dark ? "dark" : "light")));

            // Stop asks first; a tap beside the confirmation answers no.
            click("session.start_recording.busy_stop_button.2");
            QTest::qWait(200);
            EXPECT_TRUE(shows("session.start_recording.busy_stop_confirm_button"));
            EXPECT_TRUE(
                saveScreenshot(*m_window, QStringLiteral("start_recording_stop_confirmation_%1_%2")
                                              .arg(language, dark ? "dark" : "light")));
            // The point (8, 8) lies in the window's corner, beside both popups. It is pressed
            // twice in this round: the first press takes away the confirmation, the second one the
            // dialog below it.
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(8, 8));
            QTest::qWait(250);
            EXPECT_FALSE(shows("session.start_recording.busy_stop_confirm_button"));
            EXPECT_TRUE(m_control->stops.empty());
            EXPECT_NE(m_row->dialog(), nullptr) << "the start dialog stays";

            // Outside the dialog itself: it closes.
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(8, 8));
            EXPECT_TRUE(runUntil([&] { return m_row->dialog() == nullptr; }, 2s));
        }
    }
}

// The missing right does not keep the dialog from opening. It shows in two places instead: the
// busy tile comes without a stop button, and a press on start ends in an error text while the fake
// control records no start.
TEST_F(StartRecordingDialogViewTest, AStartWithoutTheRightSaysSoAndOffersNoStop)
{
    // A player of the team: the dialog opens, but starting and stopping are not theirs.
    m_who.memberships.front().roles = {MemberRole::Spieler};
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        show(language, false);
        if (HasFatalFailure())
            return;
        click("scene_container.recording.start_recording_button");
        ASSERT_NE(m_row->dialog(), nullptr);
        // The press on start further down is meant for a selected camera, so the test first waits
        // until camera 1 has been picked.
        ASSERT_TRUE(runUntil([&] { return m_row->dialog()->selectedCameraId() == 1; }, 2s));
        EXPECT_TRUE(shows("session.start_recording.busy_tile.2"));
        EXPECT_FALSE(shows("session.start_recording.busy_stop_button.2"));
        click("session.start_recording.start_button");
        ASSERT_TRUE(runUntil([&] { return shows("session.start_recording.error_close_button"); }));
        auto *text = findItem(*m_window, "session.start_recording.error_text");
        ASSERT_NE(text, nullptr);
        // The full sentence is compared in both languages, so a change to either translation has
        // to be made here as well.
        EXPECT_EQ(text->property("text").toString(),
                  std::string_view(language) == "de"
                      ? "Du darfst in dieser Session keine Aufnahmen starten."
                      : "You are not allowed to start recordings in this session.");
        EXPECT_TRUE(m_control->starts.empty());
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("start_recording_not_allowed_%1_light").arg(language)));
        click("session.start_recording.error_close_button");
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_TRUE(runUntil([&] { return m_row->dialog() == nullptr; }, 2s));
    }
}

// Builds the strip straight on a fake inbox, without the row or the dialog. A revoked share with
// one video and three events has to show its link state and an event chip in both languages and
// themes.
TEST_F(StartRecordingDialogViewTest, TheImportedSessionsStripShowsTheLinkStateAndItsEvents)
{
    FakeInboxRepo inbox;
    ImportedSession shared;
    shared.shareToken = "tok";
    shared.shareStatus = ImportedShareStatus::Revoked;
    shared.homeEntityName = "FC Nord";
    ImportedSessionVideo video;
    video.id = "video_1";
    // The video runs from 15:00 to 16:30 UTC (5400 s are 90 minutes). The events at 15:00:00,
    // 15:12:05 and 15:45:00 therefore all fall inside it.
    video.startedAt = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 15h;
    video.durationSeconds = 5400;
    shared.videos = {video};
    shared.events = {{"PERIOD_START", video.startedAt, std::nullopt, std::nullopt},
                     {"GOAL", video.startedAt + 12min + 5s, std::nullopt, "home"},
                     {"PERIOD_END", video.startedAt + 45min, std::nullopt, std::nullopt}};
    inbox.putImportedSession("share_1", shared);
    ImportedSessionEventStrip strip(inbox.watchImportedSession("share_1"));
    ContainerScene scene;
    scene.id = "video_1";
    // Both ids repeat the stored entry: the key given to putImportedSession and the id of its one
    // video.
    scene.videoSource = InSessionVideoSource{"share_1", "video_1"};
    strip.setSelectedScene(scene);
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            closeWindow();
            ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
            m_window = createTestWindow(
                m_engine,
                {"imported_strip_view_test", 900, 140, "ImportedSessionEventStrip strip",
                 " Rectangle { anchors.fill: parent; color: 'black' }\n"
                 " ImportedSessionEventStripView { anchors.bottom: parent.bottom;"
                 " width: parent.width; strip: host.strip }"},
                {{"strip", QVariant::fromValue(&strip)}, {"dark", dark}});
            ASSERT_TRUE(m_window);
            QTest::qWait(200);
            EXPECT_TRUE(shows("scene_container.inbox_link_state"));
            EXPECT_TRUE(shows("scene_container.inbox_event_chip.1"));
            EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("imported_session_strip_%1_%2")
                                                      .arg(language, dark ? "dark" : "light")));
        }
    }
    // The strip lives on this function's stack and the window points to it. Left to TearDown, the
    // window would close after the strip is gone.
    closeWindow();
}

namespace {

/// The player's own log lines (the engine's are left out), for a failure's message.
std::string playerLog()
{
    std::string lines;
    for (const auto &record : LogHub::instance().history()) {
        if (record.message.find("[MPV]") == std::string::npos)
            lines += record.key + ": " + record.message + "\n";
    }
    return lines;
}

} // namespace

// Takes one open dialog through three previews: a path the server does not serve, a live stream,
// and an address that is refused. Without a running RTSP fake or a working libmpv the test is
// skipped.
TEST_F(StartRecordingDialogViewTest,
       ABadCameraAddressShowsTheErrorAndTheRtspStreamPlaysInThePreview)
{
    FakeRtspCamera rtsp;
    if (!rtsp.running())
        GTEST_SKIP() << rtsp.problem();
    // The players have to be in place before the dialog opens, as the factory picks them up at
    // that moment.
    if (!withPlayers())
        GTEST_SKIP() << "libmpv cannot play here";
    // The first free camera, selected by itself, has an address the server does not serve.
    auto unserved = dialogViewCamera(1, "Hintertor", BoxCameraRuntimeState::Idle);
    unserved.streams = {{"sub", rtsp.url("nothing_here")}};
    // The "sub" stream is previewed, not the main one (on a port nothing listens on).
    auto live = dialogViewCamera(3, "Hauptkamera", BoxCameraRuntimeState::Idle);
    live.streams = {{"main", "rtsp://127.0.0.1:9/main"}, {"sub", rtsp.url()}};
    live.width = 320;
    live.height = 240;
    m_box->state.add(boxWith({unserved, live}));

    show("de", false);
    click("scene_container.recording.start_recording_button");
    // This pointer is used up to the end of the test, which holds because the dialog stays open
    // until the last press outside it.
    auto *dialog = m_row->dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(
        runUntil([&] { return dialog->previewState() == PreviewState::PreviewFailure; }, 30s))
        << playerLog();
    EXPECT_EQ(dialog->selectedCameraId(), 1);
    // The loader item stands for the failure too: it shows in PreviewFailure here and is gone once
    // the picture plays below.
    EXPECT_TRUE(shows("session.start_recording.preview_loader"));
    EXPECT_TRUE(shows("session.start_recording.start_button")) << "starting is still possible";
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("start_recording_rtsp_error_de_light")));

    click("session.start_recording.camera_chip.3");
    ASSERT_TRUE(runUntil(
        [&] {
            auto *player = dialog->previewPlayer();
            return player && player->value().status == ZavroVideoPlayerStatus::kSuccess &&
                   player->isPlaying() && dialog->previewState() == PreviewState::PreviewNone;
        },
        30s))
        << playerLog();
    EXPECT_EQ(dialog->previewPlayer()->value().video->liveUrl, rtsp.url());
    EXPECT_FALSE(shows("session.start_recording.preview_loader"));
    // The moving picture reaches the preview: enough of the black area lights up.
    auto *area = findItem(*m_window, "session.start_recording.preview_area");
    ASSERT_NE(area, nullptr);
    // Looks at every fourth pixel in both directions and counts those with a grey value above 60
    // of 255. A sample stands for 4 x 4 pixels, so more than 100 lit ones mean some 1600 pixels of
    // picture.
    const auto frameShown = [&] {
        const auto image = m_window->grabWindow();
        // The area is cut to the grabbed image, so that pixel() is not asked for a point outside
        // it.
        const auto rect = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()))
                              .toRect()
                              .intersected(image.rect());
        int lit = 0;
        for (int y = rect.top(); y < rect.bottom(); y += 4) {
            for (int x = rect.left(); x < rect.right(); x += 4)
                lit += qGray(image.pixel(x, y)) > 60 ? 1 : 0;
        }
        return lit > 100;
    };
    EXPECT_TRUE(runUntil(frameShown, 15s));
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("start_recording_rtsp_preview_de_light")));

    // A camera whose address is refused stops the picture of the one shown before.
    auto refused = dialogViewCamera(4, "Seitenlinie", BoxCameraRuntimeState::Idle);
    refused.streams = {{"sub", "http://127.0.0.1:9/cam4"}};
    // The two earlier cameras are passed again, since leaving out the live one would take away the
    // camera that is selected.
    m_box->state.add(boxWith({unserved, live, refused}));
    ASSERT_TRUE(runUntil([&] { return shows("session.start_recording.camera_chip.4"); }, 5s));
    click("session.start_recording.camera_chip.4");
    EXPECT_TRUE(runUntil(
        [&] {
            // Asks both sides: the dialog has to report the failure, and the player must have left
            // the former camera's stream rather than go on playing it.
            auto *player = dialog->previewPlayer();
            return dialog->previewState() == PreviewState::PreviewFailure && player &&
                   !player->isPlaying() &&
                   player->value().status == ZavroVideoPlayerStatus::kFailure;
        },
        10s))
        << playerLog();

    // The dialog closes before the server goes, so that the player's connection ends first.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(runUntil([&] { return m_row->dialog() == nullptr; }, 5s));
    QTest::qWait(300);
}

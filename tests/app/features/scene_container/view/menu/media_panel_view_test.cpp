/*
 * Shows the media panel and the stop dialog in a real window and follows a live recording from the
 * first press to its end on the box. SetUp wires one MediaMenuController to a session page bloc, a
 * fake box state, a fake recording control and a collector of failure notices. The tests then
 * change the fakes' state and wait on the event loop until rows and buttons follow. The controller
 * must be loaded before a test reads its rows, and show() must have opened a window before shows()
 * is asked.
 */
#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/scene_container/view/menu/media_menu_controller.h"
#include "app/features/session/session_page_bloc.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/root_view_localizations.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "core/async/timer_source.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_session_watch.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/stop_recording_dialog_steps.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// A fixed moment, 20000 days after the clock's epoch, so neither rows nor screenshots depend on
// when the test runs.
const auto sessionStart = std::chrono::system_clock::time_point{} + std::chrono::hours{480000};

/// Collects the failure notices.
class FailureNotices : public NotificationPresenter
{
public:
    std::vector<Failure> failures;
    bool accepts(const ZavroNotification &) const override { return true; }
    void present(const ZavroNotification &notification) override
    {
        // The presenter accepts all kinds of notice but keeps failures alone, so another notice
        // cannot disturb the counts the tests compare.
        if (const auto *f = dynamic_cast<const FailureNotification *>(&notification))
            failures.push_back(f->failure);
    }
};

/// The media panel of a session with one video recording live on the box, beside the app's
/// message dialog that asks before a stop.
class MediaPanelViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt takes the graphics API only before the first window is set up, so this comes before
        // anything that could create one. Software rendering spares the test a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        m_l10n = std::move(loadAppLocalizations("de")).value();
        // The lambda reads m_l10n at call time. m_l10n is declared before m_rootView and m_dialogs
        // and is therefore destroyed after them.
        m_rootView->attach([this] { return m_l10n.get(); });

        // The services take plain pointers to fakes owned by the fixture. Those members are
        // declared before m_bloc, so they outlive it.
        SessionPageServices services;
        services.player = &m_player;
        services.notifications = &m_notifications;
        services.mediaServer = &m_server;
        services.onlineState = &m_online;
        services.session = &m_sessions;
        services.timers = m_timers;
        m_bloc = std::make_unique<SessionPageBloc>("entity_1", "session_1", std::move(services));
        m_position = std::make_unique<PlayerPositionCubit>(m_player);

        Media live;
        live.uuid = "m-live";
        live.name = "Tribüne";
        live.startTime = sessionStart;
        live.size = {1920, 1080};
        live.recordingId = "rec-1";
        live.format = MediaFormat{"HlsHevc",
                                  "http://127.0.0.1:7000/m-live/vod.m3u8",
                                  {{"https://cloud.invalid/m-live", MediaSource::Server}},
                                  std::nullopt,
                                  {}};
        Session session;
        session.sessionId = "session_1";
        session.startTime = sessionStart;
        session.media = {live};
        m_sessions.add(session);

        ZavroBoxState box;
        box.discoveryStatus = BoxDiscoveryConnected{"http://127.0.0.1:9", "box-1"};
        BoxRecording recording;
        recording.uuid = "rec-1";
        // The uuid equals live.recordingId and the type is Live; together they make the panel
        // offer a stop button for this video. The test later ends the recording by changing the
        // type alone.
        recording.type = BoxRecordingType::Live;
        box.recordings = {recording};
        m_box->state.add(box);

        MediaMenuServices media;
        media.page = m_bloc.get();
        media.position = m_position.get();
        media.box = m_box;
        // The stop button needs this right. Editing is refused in the next line, so the panel is
        // shown without editing rights.
        media.mayStartRecordings = [](const std::optional<std::string> &) { return true; };
        media.mayEditSession = [](const std::optional<std::string> &) { return false; };
        media.stopRecording = m_control;
        media.confirmStop = [this] { return m_dialogs.confirmStopRecording(); };
        auto notifications = std::make_shared<NotificationService>(
            std::vector<std::shared_ptr<NotificationPresenter>>{m_notices});
        // Notices show only once the app lets them.
        notifications->resume();
        media.notifications = notifications;
        m_media = std::make_unique<MediaMenuController>(std::move(media));
        // Loading finishes on a later turn of the loop, and the tests read the rows at once. A
        // fatal failure here keeps the test body from running.
        ASSERT_TRUE(runUntil([&] { return m_media->loaded(); }));
    }
    void TearDown() override
    {
        // The window goes first because its QML is bound to the controller. The controller goes
        // next, since it was given plain pointers to m_bloc and m_position, and the bloc closes
        // after that. The short wait lets work that was queued by closing run while the fakes
        // still exist.
        closeTestWindow(m_window);
        m_media.reset();
        m_bloc->close();
        QTest::qWait(50);
    }
    void show(bool dark)
    {
        // A test may call show() several times, as the loop over light and dark does, so the
        // window of the previous call is closed before a new one replaces it.
        closeTestWindow(m_window);
        QQmlComponent component(&m_engine);
        component.setData(
            "import QtQuick\nimport Zavro\n"
            "Window { id: host; width: 420; height: 520; visible: true\n"
            " required property MediaMenuController media\n"
            " required property AppMessageDialogs dialogs\n"
            " property bool dark: false\n"
            " Theme.current: AppTheme { dark: host.dark }\n"
            // One content item holds the dialog too, so the window's tear-down deletes it
            // with the panel before the window (a popup left to the window is freed twice).
            " Rectangle { anchors.fill: parent; color: host.Theme.current.surface\n"
            "  MediaPanel { anchors.fill: parent; media: host.media }\n"
            "  AppMessageDialog { dialogs: host.dialogs } } }",
            QUrl(QStringLiteral("qrc:/media_panel_view_test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        m_window.reset(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{"media", QVariant::fromValue(m_media.get())},
                                                   {"dialogs", QVariant::fromValue(&m_dialogs)},
                                                   {"dark", dark}})));
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Exposed means that the window may paint, not that its layout and animations have
        // settled. The pause lets them do so before a button is looked for or a screenshot is
        // taken.
        QTest::qWait(200);
    }
    bool shows(const QString &key) const { return isShown(*m_window, key); }
    // Answers false both when the row is idle and when there is no row "m-live", so a caller who
    // needs the row to exist must check that separately.
    bool stopping() const
    {
        for (const auto &row : m_media->rows()->rows())
            if (row.toMap().value("id").toString() == "m-live")
                return row.toMap().value("stopping").toBool();
        return false;
    }

    QQmlEngine m_engine;
    std::unique_ptr<AppLocalizations> m_l10n;
    std::shared_ptr<RootViewLocalizations> m_rootView = std::make_shared<RootViewLocalizations>();
    AppMessageDialogs m_dialogs{m_rootView};
    // m_player is constructed from m_log, so the log has to be declared before it.
    PlayerLog m_log;
    FakePlayer m_player{m_log};
    FakeMediaServer m_server;
    FakeOnlineStateRepository m_online;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    NotificationService m_notifications{{}};
    test::FakeSessionWatch m_sessions;
    std::shared_ptr<FakeBoxStateSource> m_box = std::make_shared<FakeBoxStateSource>();
    std::shared_ptr<FakeRecordingControl> m_control = std::make_shared<FakeRecordingControl>();
    std::shared_ptr<FailureNotices> m_notices = std::make_shared<FailureNotices>();
    std::unique_ptr<SessionPageBloc> m_bloc;
    std::unique_ptr<PlayerPositionCubit> m_position;
    std::unique_ptr<MediaMenuController> m_media;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(MediaPanelViewTest, StoppingALiveVideoAsksFirstAndAFailureBringsTheButtonBack)
{
    // The button's key ends in the media uuid, so it addresses the stop button of this one row.
    const QString stop = QStringLiteral("session.media.stop_recording_button.m-live");
    const StopRecordingDialogSteps dialog{stop, "session.media.stop_recording_cancel_button",
                                          "session.media.stop_recording_confirm_button"};
    // Holds for exactly one stop since the last clear, which is why the list is cleared before
    // each confirmed stop. Without that the second pass would already hold the entry of the first.
    const auto oneStop = [&] { return m_control->stops.size() == 1; };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        show(dark);
        ASSERT_TRUE(shows(stop));
        m_control->stops.clear();

        // Cancel stops nothing.
        ASSERT_NO_FATAL_FAILURE(dialog.open(
            *m_window, QStringLiteral("media_stop_confirm_de_%1").arg(dark ? "dark" : "light")));
        ASSERT_NO_FATAL_FAILURE(dialog.answer(*m_window, false));
        // The request list is still empty and the row is not stopping, so opening the dialog alone
        // neither reaches the recording control nor starts the spinner.
        EXPECT_TRUE(m_control->stops.empty());
        EXPECT_FALSE(stopping());

        // Confirmed: the spinner shows while the box answers; a failure brings the button back
        // with a failure notice.
        ASSERT_NO_FATAL_FAILURE(dialog.stop(*m_window, oneStop));
        // The control is asked with the recording id of the box, not with the media uuid "m-live".
        EXPECT_EQ(m_control->stops[0], "rec-1");
        EXPECT_TRUE(stopping());
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("media_stopping_de_%1").arg(dark ? "dark" : "light")));
        // The collector lives across both passes, so the check compares with the count before:
        // light goes from 0 to 1, dark from 1 to 2.
        const auto before = m_notices->failures.size();
        m_control->settle(Failure::network("box unreachable"));
        ASSERT_TRUE(runUntil([&] { return !stopping(); }, 5s));
        EXPECT_EQ(m_notices->failures.size(), before + 1);
        EXPECT_TRUE(shows(stop));
    }

    // A successful stop keeps the spinner until the box no longer reports the recording live,
    // which takes the button away.
    m_control->stops.clear();
    ASSERT_NO_FATAL_FAILURE(dialog.stop(*m_window, oneStop));
    m_control->settle(Result<void>{});
    // Nothing is expected to change here, so there is no condition to wait for. Twenty turns of 10
    // ms give a wrongly dropped spinner about 200 ms to show itself.
    for (int turn = 0; turn < 20; ++turn)
        QTest::qWait(10);
    EXPECT_TRUE(stopping());
    // Works on a copy of the current state and adds it back, so the box stays connected and just
    // the type of its single recording differs.
    auto finished = m_box->state.value();
    finished.recordings[0].type = BoxRecordingType::Finished;
    m_box->state.add(finished);
    ASSERT_TRUE(runUntil([&] { return !shows(stop); }));
    EXPECT_FALSE(stopping());
}

TEST_F(MediaPanelViewTest, AVideoWithoutACameraNameIsARecordingInTheAppsLanguage)
{
    Media unnamed;
    unnamed.uuid = "m-unnamed";
    unnamed.name = std::string{fallbackMediaName};
    unnamed.startTime = sessionStart;
    // A copy of the unnamed video, so the two differ in uuid and name and nothing else can explain
    // a different label.
    Media named = unnamed;
    named.uuid = "m-named";
    named.name = "Recording hall";
    Session session;
    session.sessionId = "session_1";
    session.startTime = sessionStart;
    session.media = {unnamed, named};
    // Uses the session id that SetUp used, so the open page receives these two videos for the
    // session it already shows.
    m_sessions.add(session);
    // An empty string means that no such row exists yet, and the wait below relies on this to tell
    // when the new session has reached the panel.
    const auto nameOf = [&](const char *id) {
        for (const auto &row : m_media->rows()->rows())
            if (row.toMap().value("id").toString() == QLatin1String(id))
                return row.toMap().value("name").toString();
        return QString();
    };
    ASSERT_TRUE(runUntil([&] { return !nameOf("m-unnamed").isEmpty(); }));
    EXPECT_EQ(nameOf("m-unnamed"), QStringLiteral("Aufnahme"));
    // A camera's own name stays as the camera gives it, whatever it says.
    EXPECT_EQ(nameOf("m-named"), QStringLiteral("Recording hall"));
    // ASSERT inside show() leaves that function alone. The wrapper ends the test as well, because
    // the next line dereferences m_window.
    ASSERT_NO_FATAL_FAILURE(show(true));
    EXPECT_TRUE(saveScreenshot(*m_window, QStringLiteral("media_panel_unnamed_camera_de_dark")));
}

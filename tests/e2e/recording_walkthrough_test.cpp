#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/box/zavro_box_bloc.h"
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A coach who is the box's admin records from the live session's workspace against the demo
/// box, which starts and stops recordings as the box does.
class RecordingWalkthroughTest : public DemoWalkthroughTest
{
protected:
    /// A sign-in opens the box page; the walk goes on from the team page.
    void signInAsBoxAdminOnTheTeamPage()
    {
        ASSERT_NO_FATAL_FAILURE(signInAsBoxAdmin());
        m_app->closeBoxPage();
        ASSERT_TRUE(runUntil([&] { return !m_app->boxPageShown(); }, 5s));
    }
    const nlohmann::ordered_json &standCamera()
    {
        return m_world.box().recordingState().cameras[0];
    }
    /// The camera as the App's box state has it.
    std::optional<BoxCamera> appCamera()
    {
        const auto state = m_app->boxBloc()->current();
        if (state.cameras.empty())
            return std::nullopt;
        return state.cameras.front();
    }
    void screenshotsInBothLanguages(const QString &name)
    {
        auto &translator = AppTranslator::of(*m_engine);
        ASSERT_TRUE(translator.setLanguage("de").ok());
        screenshot(name + QStringLiteral("-de"));
        ASSERT_TRUE(translator.setLanguage("en").ok());
        screenshot(name + QStringLiteral("-en"));
        ASSERT_TRUE(translator.setLanguage("de").ok());
    }
};

} // namespace

TEST_F(RecordingWalkthroughTest, TheBoxAdminStopsTheLiveRecordingAndStartsANewOneFromTheSession)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    ASSERT_NO_FATAL_FAILURE(signInAsBoxAdminOnTheTeamPage());

    const auto ref =
        SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::liveSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
    SceneContainerPageController *page = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            const auto host = workspace();
            page = host && host->gate() ? host->gate()->page() : nullptr;
            return page && page->status() == SceneContainerPageController::Status::Ready &&
                   page->menuController();
        },
        slowStep));
    // The live recording can be stopped from the media list, and from the start recording
    // dialog, which the workspace opens by itself while the live session shows no picture.
    page->menuController()->select(QStringLiteral("media"));
    const auto mediaStop = QStringLiteral("session.media.stop_recording_button.rec-demo-live");
    const auto dialogStop = QStringLiteral("session.start_recording.busy_stop_button.1");
    ASSERT_TRUE(runUntil([&] { return shows(mediaStop) || shows(dialogStop); }, 15s))
        << "the live recording offers no stop";
    QTest::qWait(1000);
    if (shows(dialogStop)) {
        ASSERT_NO_FATAL_FAILURE(
            screenshotsInBothLanguages(QStringLiteral("81-8-start-dialog-busy")));
        tapWhenShown(*m_window, dialogStop, 5s);
        tapWhenShown(*m_window, QStringLiteral("session.start_recording.busy_stop_confirm_button"),
                     5s);
    } else {
        ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("81-8-media-live-stop")));
        tapWhenShown(*m_window, mediaStop, 5s);
        auto *dialogs = m_app->dialogs();
        ASSERT_TRUE(runUntil([&] { return dialogs->isOpen(); }, 5s));
        dialogs->answer(true);
    }
    ASSERT_TRUE(runUntil([&] { return standCamera()["runtime_state"] == "idle"; }, 10s));
    const auto &recordings = m_world.box().recordingState().recordings;
    EXPECT_EQ(recordings[0]["uuid"], "rec-demo-live");
    EXPECT_EQ(recordings[0]["type"], "finished");

    // The box answered the stop, so no failure notice; the camera is free, and the media list
    // offers the start.
    const auto start = QStringLiteral("session.start_recording.start_button");
    if (!shows(QStringLiteral("session.start_recording.dialog"))) {
        const auto startButton = QStringLiteral("scene_container.recording.start_recording_button");
        ASSERT_TRUE(runUntilShown(startButton, 15s)) << "no control starts a recording";
        ASSERT_NO_FATAL_FAILURE(
            screenshotsInBothLanguages(QStringLiteral("81-8-recording-control")));
        tapWhenShown(*m_window, startButton, 5s);
    }
    ASSERT_TRUE(runUntilShown(start, 10s)) << "the freed camera is not offered";
    ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("81-8-start-dialog")));

    // A new recording of the session on that camera; the dialog closes on its success.
    tapWhenShown(*m_window, start, 5s);
    ASSERT_TRUE(runUntil([&] { return standCamera()["runtime_state"] == "recording"; }, 10s));
    EXPECT_EQ(standCamera()["active_recording"]["session_id"], DemoIds::liveSession);
    EXPECT_EQ(standCamera()["active_recording"]["entity_id"], DemoIds::firstTeam);
    EXPECT_TRUE(
        runUntil([&] { return !shows(QStringLiteral("session.start_recording.dialog")); }, 10s));
    EXPECT_TRUE(runUntil(
        [&] {
            const auto camera = appCamera();
            return camera && camera->activeRecording &&
                   camera->activeRecording->sessionId == std::string(DemoIds::liveSession);
        },
        10s))
        << "the App does not see the new recording";
    const std::vector<std::string> calls{"stop rec-demo-live", "start 1"};
    EXPECT_EQ(m_world.box().recordingState().calls, calls);
    ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("81-8-recording-started")));
}

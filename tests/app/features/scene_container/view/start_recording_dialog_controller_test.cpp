/*
 * Tests the split of a box's cameras into free and busy, the dialog controller that previews,
 * starts and stops recordings, and the controls model that opens that dialog. A test pushes a box
 * state through m_box->state, lets the event loop run and reads the controller's status, rows and
 * signals. Start and stop commands land in m_control, whose settle() delivers the answer, and
 * preview loads land in m_player. Answers are scheduled on a timer where the test needs to look at
 * the state while a command is still running.
 */
#include "app/features/scene_container/view/start_recording_dialog_controller.h"

#include "app/features/scene_container/view/recording_controls_model.h"
#include "app/routing/app_route.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QSignalSpy>
#include <QTimer>
#include <QVariantMap>

#include <cstdlib>
#include <ctime>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *dialogTeam = "team_1";
constexpr const char *dialogSession = "session_1";
// 08:03 UTC on 1 May 2024; sys_days counts in UTC, so the shown text depends on the local zone.
const auto eight = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 8h + 3min;

// Builds a camera with a "main" and a "sub" stream. Status, runtime state and intent are separate
// inputs because each of them has a say in whether the camera is free or busy.
BoxCamera dialogCamera(std::int64_t id, BoxCameraStatus status, BoxCameraRuntimeState runtime,
                       bool intent = false)
{
    BoxCamera c;
    c.id = id;
    c.name = "Kamera " + std::to_string(id);
    c.status = status;
    c.runtimeState = runtime;
    c.recordingIntent = intent;
    c.streams = {{"main", "rtsp://127.0.0.1:8554/cam" + std::to_string(id)},
                 {"sub", "rtsp://127.0.0.1:8554/cam" + std::to_string(id) + "_sub"}};
    return c;
}

BoxCamera ready(std::int64_t id)
{
    return dialogCamera(id, BoxCameraStatus::Ready, BoxCameraRuntimeState::Idle);
}

// The recording id is derived from the camera id, so camera 6 records "rec_6"; the stop tests rely
// on this to build their expected calls. Session and entity may each be missing, as for a
// recording that belongs to no known session or team.
BoxCamera recordingFor(std::int64_t id, std::optional<std::string> sessionId,
                       std::optional<std::string> entityId)
{
    auto c = dialogCamera(id, BoxCameraStatus::Ready, BoxCameraRuntimeState::Recording, true);
    c.activeRecording =
        BoxCameraActiveRecording{"rec_" + std::to_string(id), sessionId, entityId, eight};
    return c;
}

// The recorder id "box_1" is the one that coach() and the box admin's context name; rights for
// this box depend on the two matching.
ZavroBoxState dialogConnected(std::vector<BoxCamera> cameras)
{
    ZavroBoxState state;
    BoxDiscoveryConnected status;
    status.recorderId = "box_1";
    state.discoveryStatus = status;
    state.cameras = std::move(cameras);
    return state;
}

// A trainer of the dialog's own team who is connected to the box. Tests copy this context and
// change its roles, memberships or admin rights.
PermissionContext coach()
{
    PermissionContext context;
    context.userId = "user_1";
    EntityMembership membership;
    membership.entityId = dialogTeam;
    membership.roles = {MemberRole::Trainer};
    context.memberships.push_back(membership);
    context.connectedRecorderIds = {"box_1"};
    return context;
}

/// Sets TZ for the test's life: local times are then the zone's.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        // The old value is copied into a string, since the pointer from getenv may no longer be
        // valid once setenv has replaced the variable.
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library reads TZ again here; without this call, conversions could go on using the
        // zone read before.
        tzset();
    }
    // Puts the process-wide variable back, so later tests see the zone they would have had. A
    // variable that was not set is removed, because an empty TZ is not the same as none.
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// Holds the fakes that a dialog works on and the records of what it did. Box and control are
// shared with every dialog a test opens, so their state carries over from one dialog to the next
// unless the test resets it.
class StartRecordingDialogTest : public testing::Test
{
protected:
    // Builds a controller for team_1 and session_1 with fixed rights. Box states added before this
    // call are there when the dialog is built; later ones reach it as updates.
    std::unique_ptr<StartRecordingDialogController> open(PermissionContext who = coach())
    {
        StartRecordingDialogServices s;
        s.box = m_box;
        // One fake takes both starts and stops, so the same settle() answers either kind of
        // command.
        s.startRecording = m_control;
        s.stopRecording = m_control;
        s.permissions = std::make_shared<FixedPermissionContextSource>(who);
        s.permissionService = std::make_shared<PermissionServiceImpl>();
        // The title is looked up when the dialog asks for the stream and is not updated
        // afterwards, so a test must fill m_titles before open(). An id without an entry yields a
        // stream holding no title.
        s.sessionTitle = [this](std::string id) {
            // The subject's core outlives it: the stream keeps replaying the title.
            const auto it = m_titles.find(id);
            return BehaviorSubject<std::optional<std::string>>(
                       it == m_titles.end() ? std::nullopt : std::optional(it->second))
                .stream();
        };
        s.refreshStorage = [this] { ++m_refreshes; };
        s.go = [this](std::string location) { m_went.push_back(location); };
        auto preview = std::make_unique<FakePlayer>(m_player);
        // Taken before the move empties the unique_ptr. It points to the newest dialog's player
        // and must not be used once that dialog is destroyed.
        m_preview = preview.get();
        s.preview = std::move(preview);
        auto dialog = std::make_unique<StartRecordingDialogController>(dialogTeam, dialogSession,
                                                                       std::move(s));
        // Gives work queued by the constructor, such as the delayed choice of a camera, time to
        // run before the test looks.
        spin();
        return dialog;
    }
    // Runs the event loop for 20 ms, so queued calls and short timers get their turn.
    static void spin() { QTest::qWait(20); }
    // Keeps the order of the rows, so a comparison checks order as well as content.
    static std::vector<qint64> idsOf(const QVariantList &rows)
    {
        std::vector<qint64> ids;
        for (const auto &row : rows)
            ids.push_back(row.toMap().value("cameraId").toLongLong());
        return ids;
    }

    std::shared_ptr<FakeBoxStateSource> m_box = std::make_shared<FakeBoxStateSource>();
    std::shared_ptr<FakeRecordingControl> m_control = std::make_shared<FakeRecordingControl>();
    std::map<std::string, std::string> m_titles;
    PlayerLog m_player;
    FakePlayer *m_preview = nullptr; // owned by the dialog
    int m_refreshes = 0;
    std::vector<std::string> m_went;
};

} // namespace

TEST(StartRecordingChoice, SplitsTheBoxsCamerasIntoFreeAndBusy)
{
    auto sessionLess = recordingFor(7, std::nullopt, std::nullopt);
    const auto state = dialogConnected({
        ready(1),
        dialogCamera(2, BoxCameraStatus::Ready, BoxCameraRuntimeState::Idle, true), // intent: busy
        dialogCamera(3, BoxCameraStatus::Offline, BoxCameraRuntimeState::Idle),     // neither
        dialogCamera(4, BoxCameraStatus::Ready, BoxCameraRuntimeState::Unknown),    // free
        dialogCamera(5, BoxCameraStatus::NotReachable, BoxCameraRuntimeState::Restarting),
        recordingFor(6, std::string(dialogSession), std::string(dialogTeam)),
        sessionLess,
    });
    // Camera 1 is idle and ready, so free. Camera 2 is just as idle but has a recording intent,
    // which makes it busy. Offline camera 3 lands in neither list, whereas camera 5 is kept as
    // busy although it can't be reached, because it is restarting.
    const auto choice = boxCameraChoice(state);
    std::vector<std::int64_t> free, busy;
    for (const auto &c : choice.free)
        free.push_back(c.id);
    for (const auto &b : choice.busy)
        busy.push_back(b.camera.id);
    EXPECT_EQ(free, (std::vector<std::int64_t>{1, 4}));
    EXPECT_EQ(busy, (std::vector<std::int64_t>{2, 5, 6, 7}));
    // Busy entries keep the order of the input, so indexes 0 to 3 are cameras 2, 5, 6 and 7.
    EXPECT_TRUE(choice.busy[1].disrupted);
    EXPECT_EQ(choice.busy[2].stopRecordingId, std::optional<std::string>("rec_6"));
    EXPECT_EQ(choice.busy[0].stopRecordingId, std::nullopt) << "intent only, no recording";
    EXPECT_EQ(choice.busy[3].sessionId, std::nullopt);

    // Its preview is the "sub" stream; a camera with one stream previews that one.
    EXPECT_EQ(previewStreamOf(ready(1))->type, "sub");
    auto single = ready(1);
    single.streams = {{"main", "rtsp://127.0.0.1/x"}};
    EXPECT_EQ(previewStreamOf(single)->type, "main");
    // With no stream left there is nothing to preview, and the result is empty.
    single.streams.clear();
    EXPECT_FALSE(previewStreamOf(single));
}

TEST(StartRecordingChoice, TheStartTimeShowsInTheLocalZone)
{
    // POSIX zone names count the other way round: "Etc/GMT-1" lies east of Greenwich, so 08:03 UTC
    // reads 09:03.
    const ScopedTimeZone zone("Etc/GMT-1"); // one hour ahead of UTC
    EXPECT_EQ(startedAtText(eight), "09:03");
}

TEST_F(StartRecordingDialogTest, ShowsTheBoxStateAndSelectsTheFirstFreeCameraAfterTheFrame)
{
    auto dialog = open();
    EXPECT_EQ(m_refreshes, 1) << "the storage is looked at before any start";
    EXPECT_EQ(dialog->status(), StartRecordingDialogController::Status::NotConnected);
    // The only camera is offline and so neither free nor busy, which counts as having none.
    m_box->state.add(
        dialogConnected({dialogCamera(3, BoxCameraStatus::Offline, BoxCameraRuntimeState::Idle)}));
    EXPECT_EQ(dialog->status(), StartRecordingDialogController::Status::NoCameras);

    m_box->state.add(dialogConnected({ready(1), ready(2)}));
    EXPECT_EQ(dialog->status(), StartRecordingDialogController::Status::Cameras);
    // The value -1 stands for no choice. The state has already been taken over here, but the
    // choice waits for the event loop.
    EXPECT_EQ(dialog->selectedCameraId(), -1) << "chosen only once the list is drawn";
    spin();
    EXPECT_EQ(dialog->selectedCameraId(), 1);
    EXPECT_EQ(m_player.loads, std::vector<std::string>{"start_recording_preview_1"});
    EXPECT_EQ(dialog->previewState(), PreviewState::PreviewLoading);

    dialog->selectCamera(2);
    dialog->selectCamera(2); // the chosen one again loads nothing
    // One load for the automatic choice of camera 1 and one for camera 2; the repeated choice adds
    // none.
    EXPECT_EQ(m_player.loads.size(), 2u);

    // The chosen camera starts recording elsewhere: the first free one left is chosen.
    m_box->state.add(dialogConnected({ready(1), recordingFor(2, "other", dialogTeam)}));
    spin();
    EXPECT_EQ(dialog->selectedCameraId(), 1);
    EXPECT_EQ(idsOf(dialog->busyCameras()->rows()), std::vector<qint64>{2});
    // Both cameras are busy now. The free list is empty, yet the status stays Cameras, because the
    // busy ones still have to be shown.
    m_box->state.add(dialogConnected(
        {recordingFor(1, "other", dialogTeam), recordingFor(2, "other", dialogTeam)}));
    spin();
    EXPECT_TRUE(dialog->freeCameras()->rows().isEmpty());
    EXPECT_EQ(dialog->status(), StartRecordingDialogController::Status::Cameras)
        << "the busy list with its header";
}

TEST_F(StartRecordingDialogTest, APreviewUrlThatIsNoRtspShowsTheErrorWithoutText)
{
    auto dialog = open();
    auto odd = ready(1);
    // The single stream is the one to be previewed, and its address is http. The failure shows up
    // without the player ever being asked to load.
    odd.streams = {{"main", "http://127.0.0.1/cam1.m3u8"}};
    m_box->state.add(dialogConnected({odd}));
    spin();
    EXPECT_EQ(dialog->previewState(), PreviewState::PreviewFailure);
    EXPECT_EQ(dialog->previewError(), "");
    EXPECT_TRUE(m_player.loads.empty());
}

TEST_F(StartRecordingDialogTest, APreviewThatFailsToPlaySaysSoInTheAppsWordsNotTheEngines)
{
    auto dialog = open();
    m_box->state.add(dialogConnected({ready(1)}));
    spin();
    ZavroVideoPlayerValue failed;
    failed.status = ZavroVideoPlayerStatus::kFailure;
    failed.failure = Failure::playbackOpen("Failed to open the media: unrecognized file format");
    // Published through the fake player as the engine would report it. The English text inside the
    // failure must not reach previewError(), which carries the app's own German sentence.
    m_preview->publish(failed);
    spin();
    EXPECT_EQ(dialog->previewState(), PreviewState::PreviewFailure);
    EXPECT_EQ(dialog->previewError(), "Video konnte nicht geöffnet werden");
}

TEST_F(StartRecordingDialogTest, AStartThatFailsSaysWhyAndOneThatRecordsThisSessionCloses)
{
    struct Case
    {
        const char *name;
        Failure failure;
        bool boxRecordsThisSession;
        /// None: the dialog closes.
        std::optional<StartFailure> reason;
    };
    // The conflict's text picks the reason: "session_deleted" has its own, and the other conflict
    // tried here counts as a busy camera. A network failure gives the general reason, unless the
    // box shows the camera recording this very session; then the start has worked and only its
    // answer was lost.
    const Case cases[] = {
        {"deleted session", Failure::conflict("session_deleted"), false,
         StartFailure::StartSessionDeleted},
        {"another conflict", Failure::conflict("camera_busy"), false,
         StartFailure::StartCameraBusy},
        {"no network", Failure::network("down"), false, StartFailure::StartCouldNotStart},
        {"the box records it after all", Failure::network("late"), true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Added before open(), whose spin then leaves time for camera 1 to be chosen, the camera
        // the expected call names. It also replaces the recording state that a case may have left
        // behind.
        m_box->state.add(dialogConnected({ready(1)}));
        auto dialog = open();
        QSignalSpy failed(dialog.get(), &StartRecordingDialogController::startFailed);
        QSignalSpy closed(dialog.get(), &StartRecordingDialogController::closeRequested);
        // The control is shared by all cases, so calls from the case before would spoil the count.
        m_control->starts.clear();
        const bool records = c.boxRecordsThisSession;
        auto answer = c.failure;
        // The failure arrives while the box already reports the camera recording this session.
        QTimer::singleShot(5, [this, records, answer] {
            if (records)
                m_box->state.add(dialogConnected({recordingFor(1, dialogSession, dialogTeam)}));
            m_control->settle(Result<void>(answer));
        });
        dialog->start();
        EXPECT_TRUE(dialog->starting());
        dialog->start(); // a second press while it runs sends nothing
        // Waits for either signal; the branches below then check that the right one came and, when
        // the dialog closes, that the other did not.
        ASSERT_TRUE(runUntil([&] { return failed.count() + closed.count() > 0; }));
        EXPECT_EQ(m_control->starts.size(), 1u);
        EXPECT_EQ(m_control->starts[0],
                  (FakeRecordingControl::StartCall{1, dialogTeam, dialogSession}));
        // The box state was pushed just before the failure was settled, so the controller could
        // compare the two and close instead of reporting an error.
        if (!c.reason) {
            EXPECT_EQ(closed.count(), 1);
            EXPECT_EQ(failed.count(), 0);
        } else {
            ASSERT_EQ(failed.count(), 1);
            EXPECT_EQ(failed.front().front().value<StartFailure>(), *c.reason);
            EXPECT_FALSE(dialog->starting()) << "the button is back";
        }
    }
}

TEST_F(StartRecordingDialogTest, StartsAndStopsOnlyWithTheRightToStartRecordings)
{
    m_box->state.add(dialogConnected({ready(1), recordingFor(2, "other", dialogTeam)}));
    PermissionContext player = coach();
    // The same person in the same team, with the player's role instead of the trainer's, so the
    // role alone makes the difference.
    player.memberships.front().roles = {MemberRole::Spieler};
    auto dialog = open(player);
    QSignalSpy failed(dialog.get(), &StartRecordingDialogController::startFailed);
    dialog->start();
    EXPECT_TRUE(m_control->starts.empty());
    // Read without a spin: the refusal is signalled from within start(), before any command is
    // sent.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.front().front().value<StartFailure>(), StartFailure::StartNotAllowed)
        << "says why, not to try again";
    EXPECT_FALSE(dialog->busyCameras()->rows().front().toMap()["showStop"].toBool());
    // Confirms a stop although the row offers none. The controller has to check the right itself
    // and not rely on the hidden button.
    dialog->answerStop(2, true);
    spin();
    EXPECT_TRUE(m_control->stops.empty());
}

TEST_F(StartRecordingDialogTest, ABusyCamerasStopFollowsTheRightsInTheSessionItRecords)
{
    // Camera 4 records without a session or a team, so no team's role can give the right to stop
    // it. Camera 5 names no team either, but it records the session this dialog is open for.
    auto teamless = dialogCamera(4, BoxCameraStatus::Ready, BoxCameraRuntimeState::Recording, true);
    teamless.activeRecording = BoxCameraActiveRecording{"rec_4", std::nullopt, std::nullopt, eight};
    auto ownSessionWithoutTeam = recordingFor(5, std::string(dialogSession), std::nullopt);
    m_box->state.add(
        dialogConnected({recordingFor(2, "other", "team_2"), recordingFor(3, "earlier", dialogTeam),
                         teamless, ownSessionWithoutTeam}));
    auto boxAdmin = coach();
    // Without any membership, the admin's right can come only from the box itself.
    boxAdmin.memberships.clear();
    boxAdmin.boxAdminFor = {"box_1"};
    struct Case
    {
        const char *name;
        PermissionContext who;
        // The cameras whose rows offer a stop, in row order; the same list also gives the stop
        // commands expected later.
        std::vector<qint64> stoppable;
    };
    const Case cases[] = {
        // Another team's session is not the coach's to stop; an unknown one only the admin's.
        {"a coach of this team", coach(), {3, 5}},
        {"the box's admin", boxAdmin, {2, 3, 4, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_control->stops.clear();
        auto dialog = open(c.who);
        std::vector<qint64> offered;
        for (const auto &row : dialog->busyCameras()->rows())
            if (row.toMap()["showStop"].toBool())
                offered.push_back(row.toMap()["cameraId"].toLongLong());
        // The coach is offered camera 3 through the team and camera 5 through the dialog's own
        // session, but not camera 2 of team_2 or camera 4 without a session. The admin is offered
        // all four.
        EXPECT_EQ(offered, c.stoppable);
        // A confirmation for a camera without the right sends nothing either.
        for (const qint64 camera : {2, 3, 4, 5}) {
            dialog->answerStop(camera, true);
            // Each confirmation is answered before the next camera's turn, so no stop is still
            // running when the following one is asked for.
            m_control->settle(Result<void>{});
            spin();
        }
        // Built from the ids that name the recordings: for the coach, {3, 5} becomes "rec_3" and
        // "rec_5".
        std::vector<std::string> expected;
        for (const auto camera : c.stoppable)
            expected.push_back("rec_" + std::to_string(camera));
        EXPECT_EQ(m_control->stops, expected);
    }
}

TEST_F(StartRecordingDialogTest, StopAsksWithTheSessionsTitleAndOnlyAYesStops)
{
    m_titles["other"] = "Derby";
    // Starting makes the camera busy, but there is no active recording yet, hence no recording id,
    // no session and no start time.
    auto unknown = dialogCamera(4, BoxCameraStatus::Ready, BoxCameraRuntimeState::Starting);
    m_box->state.add(dialogConnected(
        {recordingFor(2, "other", "team_2"), recordingFor(3, dialogSession, dialogTeam), unknown}));
    // A coach of the other team too, who may stop its recording.
    auto bothTeams = coach();
    // The trainer's membership is copied and only its team changed, so the role is the same in
    // both teams.
    bothTeams.memberships.push_back(bothTeams.memberships.front());
    bothTeams.memberships.back().entityId = "team_2";
    auto dialog = open(bothTeams);
    const auto rows = dialog->busyCameras()->rows();
    ASSERT_EQ(rows.size(), 3);
    // The rows follow the order of the cameras in the box state: 2, 3 and 4.
    const auto other = rows[0].toMap(), own = rows[1].toMap(), bare = rows[2].toMap();
    EXPECT_EQ(other["title"].toString(), "Derby");
    EXPECT_TRUE(other["showJump"].toBool());
    EXPECT_FALSE(own["showJump"].toBool()) << "no jump to the session already open";
    EXPECT_FALSE(bare["showStop"].toBool()) << "nothing to stop without a recording id";
    EXPECT_FALSE(bare["hasSession"].toBool());
    EXPECT_EQ(bare["since"].toString(), "");

    QSignalSpy asked(dialog.get(), &StartRecordingDialogController::stopConfirmationRequested);
    // Only asks: the signal carries the title as its second argument, and no stop is sent until
    // answerStop() is called with true.
    dialog->requestStop(2);
    ASSERT_TRUE(runUntil([&] { return asked.count() == 1; }));
    EXPECT_EQ(asked.front().at(1).toString(), "Derby");
    dialog->answerStop(2, false); // a tap outside answers no
    spin();
    EXPECT_TRUE(m_control->stops.empty());

    QSignalSpy stopFailed(dialog.get(), &StartRecordingDialogController::stopFailed);
    // The answer waits for the event loop, so the "stopping" mark can be seen right after
    // answerStop() returns.
    QTimer::singleShot(5, [this] { m_control->settle(Failure::network("down")); });
    dialog->answerStop(2, true);
    EXPECT_TRUE(dialog->busyCameras()->rows()[0].toMap()["stopping"].toBool());
    ASSERT_TRUE(runUntil([&] { return stopFailed.count() == 1; }));
    EXPECT_EQ(m_control->stops, std::vector<std::string>{"rec_2"});
    // A failed stop takes the mark away again, so the row doesn't stay stuck in its stopping
    // state.
    EXPECT_FALSE(dialog->busyCameras()->rows()[0].toMap()["stopping"].toBool());

    // "Open session" closes the dialog and opens the other team's session.
    QSignalSpy closed(dialog.get(), &StartRecordingDialogController::closeRequested);
    // Both effects are checked without a spin. The target is built from the team and session that
    // camera 2 records for, not from the dialog's own.
    dialog->jump(2);
    EXPECT_EQ(closed.count(), 1);
    const SceneContainerRef otherSession(SessionContainerRef{"team_2", "other"});
    EXPECT_EQ(m_went,
              std::vector<std::string>{SceneContainerRoute{otherSession.toLocation()}.location()});
}

TEST(RecordingControls, TheButtonLooksReadyOnlyWhileTheBoxIsConnectedAndRecordsNothing)
{
    auto box = std::make_shared<FakeBoxStateSource>();
    int dialogs = 0;
    RecordingControlsModel row(box, dialogSession,
                               [&dialogs] {
                                   ++dialogs;
                                   // The services stay empty, because this test only counts how
                                   // often a dialog is built and never uses one.
                                   StartRecordingDialogServices none;
                                   return std::make_unique<StartRecordingDialogController>(
                                       dialogTeam, dialogSession, std::move(none));
                               },
                               {});
    struct Case
    {
        const char *name;
        ZavroBoxState state;
        bool ready;
        bool disrupted;
    };
    auto elsewhere = dialogConnected({recordingFor(1, "other", dialogTeam)});
    // This recording stands only in the box's list; camera 1 itself looks idle and ready. The
    // button must still not look ready, so the cameras' states alone are not enough.
    BoxRecording live;
    live.type = BoxRecordingType::Live;
    live.cameraId = 1;
    auto recordingLive = dialogConnected({ready(1)});
    recordingLive.recordings = {live};
    // Disruption counts only for the session shown here. This camera restarts while recording it,
    // whereas the failed one below records for another session and raises no warning.
    auto restarting = dialogConnected({recordingFor(1, dialogSession, dialogTeam)});
    restarting.cameras[0].runtimeState = BoxCameraRuntimeState::Restarting;
    auto failedElsewhere = dialogConnected({recordingFor(1, "other", dialogTeam)});
    failedElsewhere.cameras[0].runtimeState = BoxCameraRuntimeState::RestartFailed;
    const Case cases[] = {
        {"not connected", ZavroBoxState{}, false, false},
        {"connected, idle", dialogConnected({ready(1)}), true, false},
        {"a camera records for another session", elsewhere, false, false},
        {"a live recording", recordingLive, false, false},
        {"this session's camera restarts", restarting, false, true},
        {"another session's camera failed", failedElsewhere, false, false},
    };
    // One model goes through all the states in turn, so each row also checks that nothing is left
    // over from the row before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        box->state.add(c.state);
        // Read straight after the state is added, without running the event loop: the model
        // follows the box at once.
        EXPECT_EQ(row.ready(), c.ready);
        EXPECT_EQ(row.disrupted(), c.disrupted);
    }
    // Muted or not, the button opens the dialog, one at a time.
    row.openDialog();
    // A dialog is already there, so the second press must not call the factory again.
    row.openDialog();
    EXPECT_EQ(dialogs, 1);
    ASSERT_NE(row.dialog(), nullptr);
    // The model holds the dialog until it is told of the closing; only then can the next press
    // build a new one.
    row.dialogClosed();
    EXPECT_EQ(row.dialog(), nullptr);
    row.openDialog();
    EXPECT_EQ(dialogs, 2);
}

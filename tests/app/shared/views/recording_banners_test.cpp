/*
 * Checks the banners shown for cameras whose recording is disrupted, and the two smaller sources
 * of a session's live state. Box states are pushed into a fake source, the banner model turns them
 * into rows with texts and buttons, and retry or stop calls go to a fake control that answers only
 * when the test settles it. A manual timer source drives both the countdown and the clock, so no
 * test waits for real time. Failed calls surface in a notice center that belongs to the fixture
 * and outlives the banners.
 */
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/views/recording/live_flag.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "app/shared/views/recording/session_recording_state.h"
#include "core/async/timer_source.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// A fixed start for the test clock, so that countdown texts do not depend on when the tests run.
const auto epoch = std::chrono::system_clock::time_point{1'765'000'000'000ms};

/// Grants starting recordings for one team through one box, nothing else.
class RecordingRights : public PermissionService
{
public:
    bool granted = true;
    // Mutable because decide is const in the interface and still has to record what it was asked.
    mutable std::vector<SessionScope> asked;
    Decision decide(const PermissionContext &, Permission permission,
                    const PermissionScope &scope) const override
    {
        // get_if gives null for any other kind of scope, so only questions about a session are
        // recorded.
        if (const auto *session = std::get_if<SessionScope>(&scope))
            asked.push_back(*session);
        // With granted set, every permission except StartRecording is still denied. A stop button
        // that shows up in these tests therefore rests on the right to start recordings.
        return granted && permission == Permission::StartRecording
                   ? Decision::allowed()
                   : Decision::denied(DenialReason::NotMember);
    }
};

// Builds a camera that meets the conditions for a banner with a stop button: it is meant to record
// and has an active recording in session_a. Tests then take away one condition at a time. The
// recording id follows from the camera id, so camera 3 has "rec_3".
BoxCamera bannerCamera(std::int64_t id, BoxCameraRuntimeState state,
                       const char *session = "session_a")
{
    BoxCamera c;
    c.id = id;
    c.runtimeState = state;
    c.recordingIntent = true;
    c.activeRecording = BoxCameraActiveRecording{"rec_" + std::to_string(id), std::string(session),
                                                 std::nullopt, std::nullopt};
    return c;
}

ZavroBoxState bannerConnected(std::vector<BoxCamera> cameras,
                              std::vector<BoxRecording> recordings = {})
{
    ZavroBoxState state;
    state.discoveryStatus = BoxDiscoveryConnected{"http://127.0.0.1:1", "box_1"};
    state.cameras = std::move(cameras);
    state.recordings = std::move(recordings);
    return state;
}

class RecordingBannersTest : public testing::Test
{
protected:
    // The expected texts are English, so the language is fixed before each test; if that fails,
    // the test body does not run.
    void SetUp() override { ASSERT_TRUE(m_translator.setLanguage("en").ok()); }

    // Builds the model under test for session_a with "team_fallback" as its team. Starting and
    // stopping share one fake control, which records both kinds of call.
    std::unique_ptr<RecordingDisruptionBanners> banners(bool offerStop)
    {
        RecordingDisruptionServices services;
        services.box = m_box;
        services.permissions = std::make_shared<FixedPermissionContextSource>();
        services.permissionService = m_rights;
        services.startRecording = m_control;
        services.stopRecording = m_control;
        // Reads m_confirm when the question is asked, so a test can change the answer between two
        // stops on the same model.
        services.confirmStop = [this]() -> QCoro::Task<bool> { co_return m_confirm; };
        services.notices = &m_notices;
        services.timers = m_timers;
        // The clock is tied to the manual timers: advancing them by 1s moves both the ticks and
        // the time that the countdown is measured against.
        services.now = [this] { return epoch + m_timers->elapsed(); };
        return std::make_unique<RecordingDisruptionBanners>(services, "session_a", "team_fallback",
                                                            offerStop);
    }
    std::string textOf(const RecordingDisruptionBanners &model, int row) const
    {
        return model.data(model.index(row), RecordingDisruptionBanners::TextRole)
            .toString()
            .toStdString();
    }
    std::vector<std::string> noticeIds() const
    {
        std::vector<std::string> ids;
        for (const auto &spec : m_notices.visible())
            ids.push_back(spec.id + ": " + spec.message);
        return ids;
    }

    AppTranslator m_translator;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FakeBoxStateSource> m_box = std::make_shared<FakeBoxStateSource>();
    std::shared_ptr<RecordingRights> m_rights = std::make_shared<RecordingRights>();
    std::shared_ptr<FakeRecordingControl> m_control = std::make_shared<FakeRecordingControl>();
    // The notice center has a timer source of its own, so its timers never show up in the counts
    // taken from m_timers.
    AppNoticeCenter m_notices{std::make_shared<ManualTimerSource>()};
    bool m_confirm = true;
};

} // namespace

TEST_F(RecordingBannersTest, TextsNameTheFailureOrCountTheSecondsDownOncePerSecond)
{
    auto dueNow = bannerCamera(1, BoxCameraRuntimeState::Restarting);
    // A restart time that has already passed must read as "retrying now" and not as a negative
    // countdown.
    dueNow.nextRestartAt = epoch - 2s;
    auto soon = bannerCamera(2, BoxCameraRuntimeState::Restarting);
    soon.nextRestartAt = epoch + 7s;
    soon.restartAttempts = 2;
    auto credentials = bannerCamera(3, BoxCameraRuntimeState::RestartFailed);
    credentials.lastFailureClass = "auth_failed";
    auto unknown = bannerCamera(4, BoxCameraRuntimeState::RestartFailed);
    // A failure class the model has no text for falls back to the general connection message, as
    // row 3 shows.
    unknown.lastFailureClass = "cosmic_rays";
    m_box->state.add(bannerConnected(
        {dueNow, soon, credentials, unknown, bannerCamera(5, BoxCameraRuntimeState::Recording)}));
    auto model = banners(true);
    // Five cameras give four rows, because the one that is recording normally needs no banner.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(textOf(*model, 0), "Lost connection to camera — retrying now");
    EXPECT_EQ(textOf(*model, 1), "Lost connection to camera — retrying in 7s (2/5)");
    EXPECT_EQ(textOf(*model, 2), "Recording aborted — Wrong camera credentials");
    EXPECT_EQ(textOf(*model, 3), "Recording aborted — Lost connection to camera");
    // The key is built from the camera id, not the row: row 1 holds camera 2.
    EXPECT_EQ(model->data(model->index(1), RecordingDisruptionBanners::KeyRole).toString(),
              "box.disruption_banner.2");

    m_timers->advance(1s);
    EXPECT_EQ(textOf(*model, 1), "Lost connection to camera — retrying in 6s (2/5)");
    // 6s have now passed of the 7s, which leaves exactly one.
    m_timers->advance(5000ms);
    EXPECT_EQ(textOf(*model, 1), "Lost connection to camera — retrying in 1s (2/5)");
    // At 6.5s only half a second is left. That is less than a whole second, so the text says "now"
    // and not "0s".
    m_timers->advance(500ms);
    EXPECT_EQ(textOf(*model, 1), "Lost connection to camera — retrying now");

    // The language changes while the banners exist, and the next read must already be German
    // without a new box state.
    ASSERT_TRUE(m_translator.setLanguage("de").ok());
    EXPECT_EQ(textOf(*model, 2), "Aufnahme abgebrochen — Falsche Zugangsdaten zur Kamera");
    // The elapsed 6.5s are added because the model's clock has moved on from epoch; without them
    // the text would not show the full 12s.
    soon.nextRestartAt = epoch + m_timers->elapsed() + 12s;
    m_box->state.add(bannerConnected({soon}));
    EXPECT_EQ(textOf(*model, 0), "Verbindung zur Kamera verloren — neuer Versuch in 12s (2/5)");
}

TEST_F(RecordingBannersTest, ButtonsFollowStateRightsIntentAndTheOwnersOffer)
{
    auto failed = bannerCamera(1, BoxCameraRuntimeState::RestartFailed);
    auto credentials = bannerCamera(2, BoxCameraRuntimeState::RestartFailed);
    credentials.lastFailureClass = "auth_failed";
    auto restarting = bannerCamera(3, BoxCameraRuntimeState::Restarting);
    auto noIntent = bannerCamera(4, BoxCameraRuntimeState::RestartFailed);
    noIntent.recordingIntent = false;
    auto elsewhere = bannerCamera(5, BoxCameraRuntimeState::RestartFailed, "session_b");
    // Camera 5 records for session_b and gets no banner, so the checks below expect four rows from
    // five cameras.
    m_box->state.add(bannerConnected({failed, credentials, restarting, noIntent, elsewhere}));

    struct Expect
    {
        std::int64_t camera;
        bool retry;
        bool stop;
    };
    const auto check = [](const RecordingDisruptionBanners &model, std::vector<Expect> expected) {
        // A failed ASSERT leaves only this lambda, not the whole test, so the blocks that follow
        // still run.
        ASSERT_EQ(model.rowCount(), int(expected.size()));
        for (const auto &e : expected) {
            SCOPED_TRACE(e.camera);
            EXPECT_EQ(model.showsRetry(e.camera), e.retry);
            EXPECT_EQ(model.showsStop(e.camera), e.stop);
        }
    };
    {
        SCOPED_TRACE("workspace: stop offered");
        auto model = banners(true);
        // Wrong credentials (2) and a restart under way (3) rule out a retry, and a camera not
        // meant to record (4) rules out a stop. Camera 1 has none of these limits and shows both.
        check(*model, {{1, true, true}, {2, false, true}, {3, false, true}, {4, true, false}});
        // No recording names a team here, so the right is asked for the team given to the
        // constructor, and for the box id from the connected state.
        EXPECT_EQ(m_rights->asked.back(), (SessionScope{"team_fallback", "box_1"}));
    }
    {
        SCOPED_TRACE("session card: never stop");
        auto model = banners(false);
        check(*model, {{1, true, false}, {2, false, false}, {3, false, false}, {4, true, false}});
    }
    {
        SCOPED_TRACE("no right to record");
        // Set before the model is built. Without the right all four banners remain, but none of
        // them has a button.
        m_rights->granted = false;
        auto model = banners(true);
        check(*model, {{1, false, false}, {2, false, false}, {3, false, false}, {4, false, false}});
    }
}

TEST_F(RecordingBannersTest, TheLatestRecordingStandsInForAMissingActiveOne)
{
    auto fromLatest = bannerCamera(1, BoxCameraRuntimeState::RestartFailed);
    // Without an active recording the model has to find the session, the team and the recording to
    // stop in the list of recordings.
    fromLatest.activeRecording.reset();
    const BoxRecording older{"old",   BoxRecordingType::Finished, 1, epoch - 1h, {}, "session_b",
                             "team_b"};
    const BoxRecording newer{"new",   BoxRecordingType::Live, 1, epoch - 5min, {}, "session_a",
                             "team_a"};
    m_box->state.add(bannerConnected({fromLatest}, {newer, older}));
    auto model = banners(true);
    ASSERT_EQ(model->rowCount(), 1);
    // The team comes from the recording "new" and takes precedence over "team_fallback".
    EXPECT_EQ(model->rows()[0].entityId, "team_a");
    EXPECT_EQ(model->rows()[0].recordingToStop, "new");

    // Only the recording of session_b is left to stand in, so the camera no longer belongs to this
    // session and its banner goes.
    m_box->state.add(bannerConnected({fromLatest}, {older}));
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(RecordingBannersTest, ARetryHidesBothButtonsWhileItRunsAndAFailureBecomesANotice)
{
    m_box->state.add(bannerConnected({bannerCamera(7, BoxCameraRuntimeState::RestartFailed)}));
    auto model = banners(true);
    struct Case
    {
        const char *name;
        Result<void> answer;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"success", Result<void>{}, {}},
        {"deleted session",
         Result<void>(Failure::conflict(std::string("session_deleted"))),
         {"recording-restart-failed-7: Recording can't start because the session has been "
          "deleted."}},
        {"another session",
         Result<void>(Failure::conflict(std::string("camera_busy"))),
         {"recording-restart-failed-7: This camera is currently recording in another session."}},
        {"anything else",
         Result<void>(Failure::network()),
         {"recording-restart-failed-7: Could not start the recording. Please try again."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &spec : m_notices.visible())
            m_notices.remove(spec.id);
        // The call is recorded at once but stays open until settle, which lets the lines below
        // look at the buttons while it runs.
        model->retry(7);
        ASSERT_EQ(m_control->starts.back(),
                  (FakeRecordingControl::StartCall{7, "team_fallback", "session_a"}));
        EXPECT_FALSE(model->showsRetry(7));
        EXPECT_FALSE(model->showsStop(7));
        m_control->settle(c.answer);
        // The button comes back after a success as well, because the box state still says
        // RestartFailed; the end of the call alone brings it back.
        ASSERT_TRUE(runUntil([&] { return model->showsRetry(7); }));
        EXPECT_TRUE(model->showsStop(7));
        EXPECT_EQ(noticeIds(), c.notices);
    }
    // The notice left by the last case is still there, and its look is checked once for all
    // failures: an error with its icon and no duration.
    const auto &error = m_notices.visible();
    ASSERT_EQ(error.size(), 1u);
    EXPECT_EQ(error[0].variant, AppNoticeVariant::Error);
    EXPECT_EQ(error[0].icon, AppNoticeIcon::ErrorOutline);
    EXPECT_FALSE(error[0].duration.has_value());
}

TEST_F(RecordingBannersTest, StopAsksFirstAndADeclineChangesNothing)
{
    m_box->state.add(bannerConnected({bannerCamera(3, BoxCameraRuntimeState::Restarting)}));
    auto model = banners(true);
    m_confirm = false;
    model->stop(3);
    // Lets queued work run first, so that the empty list of stops means a declined stop and not
    // one still on its way.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_control->stops.empty());
    EXPECT_TRUE(model->showsStop(3));
    EXPECT_TRUE(m_notices.visible().empty());

    m_confirm = true;
    model->stop(3);
    ASSERT_TRUE(runUntil([&] { return !m_control->stops.empty(); }));
    // The control gets the id of the active recording, not the camera id that was passed to stop.
    EXPECT_EQ(m_control->stops, std::vector<std::string>{"rec_3"});
    // The stop is still unanswered here, so its button is hidden; the failure settled next brings
    // it back together with a notice.
    EXPECT_FALSE(model->showsStop(3));
    m_control->settle(Result<void>(Failure::network()));
    ASSERT_TRUE(runUntil([&] { return model->showsStop(3); }));
    EXPECT_EQ(noticeIds(),
              std::vector<std::string>{"recording-stop-failed-3: Failed to stop the recording."});
}

TEST_F(RecordingBannersTest, ANoticeStillComesWhenTheBannersWentAwayDuringTheCall)
{
    m_box->state.add(bannerConnected({bannerCamera(2, BoxCameraRuntimeState::RestartFailed)}));
    auto model = banners(true);
    model->retry(2);
    // The model is destroyed while its call is open. The answer arrives afterwards, so the notice
    // must not depend on the model still being there.
    model.reset();
    m_control->settle(Result<void>(Failure::network()));
    ASSERT_TRUE(runUntil([&] { return !m_notices.visible().empty(); }));
    EXPECT_EQ(m_notices.visible()[0].id, "recording-restart-failed-2");
}

TEST_F(RecordingBannersTest, AFailedRestartLosesItsCountdownAndGainsRetry)
{
    auto cam = bannerCamera(4, BoxCameraRuntimeState::Restarting);
    cam.nextRestartAt = epoch + 5s;
    m_box->state.add(bannerConnected({cam}));
    auto model = banners(false);
    // One timer runs for the countdown of the restarting camera.
    EXPECT_EQ(m_timers->activeTimers(), 1u);
    EXPECT_FALSE(model->showsRetry(4));
    cam.runtimeState = BoxCameraRuntimeState::RestartFailed;
    m_box->state.add(bannerConnected({cam}));
    // nextRestartAt is still set on the camera, so it is the new state alone that must end the
    // countdown and free its timer.
    EXPECT_EQ(m_timers->activeTimers(), 0u);
    EXPECT_TRUE(model->showsRetry(4));
}

TEST(SessionRecordingState, RecRibbonFollowsLiveRecordingsAndTheDotOnlyUnabortedOnes)
{
    auto box = std::make_shared<FakeBoxStateSource>();
    SessionRecordingState state(box, "session_a");
    EXPECT_FALSE(state.isLive());
    BoxRecording live{"r1", BoxRecordingType::Live, 1, epoch, {}, "session_a", "team"};
    ZavroBoxState next;
    next.recordings = {live};
    box->state.add(next);
    EXPECT_TRUE(state.isLive());
    EXPECT_TRUE(state.isActive());
    // Changes the local copy only, so the list has to be built again before it is pushed.
    live.abortedAt = epoch + 1min;
    // r2 is live and not aborted but belongs to session_b. If it were counted, isActive would stay
    // true below.
    next.recordings = {live,
                       BoxRecording{"r2", BoxRecordingType::Live, 2, epoch, {}, "session_b", {}}};
    box->state.add(next);
    EXPECT_TRUE(state.isLive());
    EXPECT_FALSE(state.isActive());
    next.recordings = {
        BoxRecording{"r3", BoxRecordingType::Finished, 1, epoch, {}, "session_a", {}}};
    box->state.add(next);
    EXPECT_FALSE(state.isLive());

    // A null source is accepted and reads as neither live nor active.
    SessionRecordingState withoutBox(nullptr, "session_a");
    EXPECT_FALSE(withoutBox.isLive());
    EXPECT_FALSE(withoutBox.isActive());
}

TEST(LiveFlag, FollowsItsStreamAndOnlyANewSourceReplacesIt)
{
    StreamController<bool> first;
    // The second argument is the value held until the stream speaks; the third names the source
    // and decides later whether a new stream replaces this one.
    LiveFlag flag(first.stream(), true, "session_a");
    int changes = 0;
    QObject::connect(&flag, &LiveFlag::changed, [&] { ++changes; });
    EXPECT_TRUE(flag.isLive());
    first.add(true); // the same answer redraws nothing
    EXPECT_EQ(changes, 0);
    first.add(false);
    EXPECT_FALSE(flag.isLive());
    EXPECT_EQ(changes, 1);

    // Another stream of the same session is the same source: the first subscription stays.
    StreamController<bool> again;
    flag.setFlags(again.stream(), "session_a");
    // The key is still "session_a", so the new stream is not subscribed to and the first one goes
    // on driving the flag.
    EXPECT_FALSE(again.hasListener());
    first.add(true);
    EXPECT_TRUE(flag.isLive());
    EXPECT_EQ(changes, 2);

    // A new source: the flag keeps its value until the new stream speaks, the old one is mute.
    StreamController<bool> second;
    flag.setFlags(second.stream(), "session_b");
    EXPECT_TRUE(flag.isLive());
    // The old subscription must be dropped, or the false sent next would still reach the flag.
    EXPECT_FALSE(first.hasListener());
    first.add(false);
    EXPECT_TRUE(flag.isLive());
    second.add(false);
    EXPECT_FALSE(flag.isLive());
    // The three changes are false and true from the first stream and false from the second. The
    // repeated true, the switch of source and the muted false add none.
    EXPECT_EQ(changes, 3);
}

/*
 * Drives the box state holder through a faked box link and checks the state it builds. Tests queue
 * answers for the info and update calls, push statuses and lists through the link's subjects, and
 * read bloc->state() afterwards. Statuses and lists can be checked straight after they are pushed,
 * while what depends on an answered call needs runUntil or settle to turn the event loop. The last
 * test leaves the bloc out and puts its questions to a hand-built ZavroBoxState.
 */
#include "app/features/box/zavro_box_bloc.h"

#include "tests/fakes/fake_box_link_use_cases.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::system_clock;

// Counts from a fixed moment, 438000 hours (24 * 365 * 50) after the clock's epoch, so no test
// depends on the wall clock. Only the differences count: at(50) is forty seconds after at(10).
Clock::time_point at(int seconds)
{
    return Clock::time_point{} + std::chrono::hours{24 * 365 * 50} + std::chrono::seconds{seconds};
}

BoxCamera camera(std::int64_t id, BoxCameraStatus status = BoxCameraStatus::Ready,
                 BoxCameraRuntimeState runtime = BoxCameraRuntimeState::Idle, bool intent = false)
{
    BoxCamera c;
    c.id = id;
    c.name = "Cam " + std::to_string(id);
    c.status = status;
    c.runtimeState = runtime;
    c.recordingIntent = intent;
    return c;
}

BoxRecording recording(std::string uuid, std::int64_t cameraId, int start,
                       BoxRecordingType type = BoxRecordingType::Finished,
                       std::optional<std::string> session = std::nullopt)
{
    BoxRecording r;
    r.uuid = std::move(uuid);
    r.cameraId = cameraId;
    r.startTime = at(start);
    r.type = type;
    r.sessionId = std::move(session);
    return r;
}

BoxInfo info(std::string node, std::int64_t protocol = 1, std::int64_t minAppBuild = 1)
{
    return BoxInfo{std::move(node), "3.2.0", protocol, minAppBuild};
}

class ZavroBoxBlocTest : public ::testing::Test
{
protected:
    // The bloc gets the fakes that m_box holds at the time of the call, so a test that replaces
    // m_box has to do it before calling this. appBuild is the number a box's minAppBuild is held
    // against.
    std::unique_ptr<ZavroBoxBloc> makeBloc(std::int64_t appBuild = 100)
    {
        return std::make_unique<ZavroBoxBloc>(ZavroBoxBlocServices{
            appBuild, m_box.info, m_box.update, m_box.cameras, m_box.status, m_box.recordings});
    }
    /// Lets every waiting call take its queued answer.
    void settle()
    {
        // There is no condition to wait for when a test shows that nothing more happens, so this
        // simply runs twenty turns with a pause of 2 ms after each, about 40 ms in all.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
            QTest::qWait(2);
        }
    }

    FakeBoxLink m_box;
};

} // namespace

TEST_F(ZavroBoxBlocTest, FetchesTheBoxInfoOnlyWhenAnotherBoxBecomesConnected)
{
    auto bloc = makeBloc();
    EXPECT_EQ(bloc->state(), ZavroBoxBlocState{});
    // Queued before connecting, because the connection itself starts the request.
    m_box.info->answers.push_back(info("box-a"));
    m_box.connect("box-a");
    ASSERT_TRUE(runUntil([&] { return bloc->state().boxInfo.has_value(); }, 2s));
    EXPECT_EQ(bloc->state().compatibility, RecorderCompatibility::Compatible);
    EXPECT_EQ(m_box.info->calls, 1);

    // The same box under a new name is no new box.
    BoxDiscoveryConnected renamed =
        std::get<BoxDiscoveryConnected>(bloc->state().box.discoveryStatus);
    renamed.name = "Renamed";
    m_box.status->subject.add(renamed);
    settle();
    EXPECT_EQ(m_box.info->calls, 1);
    EXPECT_EQ(std::get<BoxDiscoveryConnected>(bloc->state().box.discoveryStatus).name, "Renamed");
    EXPECT_EQ(bloc->state().boxInfo, info("box-a"));

    m_box.info->answers.push_back(info("box-b"));
    m_box.connect("box-b");
    ASSERT_TRUE(runUntil([&] { return bloc->state().boxInfo == info("box-b"); }, 2s));
    EXPECT_EQ(m_box.info->calls, 2);

    // Any other status clears the facts; the same box back fetches them again.
    m_box.status->subject.add(BoxDiscoveryNotFound{});
    // No waiting: the facts go while the status is being delivered.
    EXPECT_FALSE(bloc->state().boxInfo);
    EXPECT_FALSE(bloc->state().compatibility);
    m_box.info->answers.push_back(info("box-b"));
    m_box.connect("box-b");
    ASSERT_TRUE(runUntil([&] { return bloc->state().boxInfo.has_value(); }, 2s));
    EXPECT_EQ(m_box.info->calls, 3);
    bloc->close();
}

TEST_F(ZavroBoxBlocTest, RatesTheBoxAgainstTheApplicationBuild)
{
    struct Case
    {
        const char *name;
        std::int64_t protocol;
        std::int64_t minAppBuild;
        RecorderCompatibility expected;
    };
    // Build 100 is checked on both sides of the limit: a demand of 100 fits and 101 does not.
    // Protocol 0 fails while 1 and 3 pass. The last row fixes which verdict wins, since protocol 0
    // alone would give RecorderTooOld.
    const Case cases[] = {
        {"equal build still fits", 1, 100, RecorderCompatibility::Compatible},
        {"newer protocol fits", 3, 1, RecorderCompatibility::Compatible},
        {"protocol 0", 0, 100, RecorderCompatibility::RecorderTooOld},
        {"demands a newer app", 1, 101, RecorderCompatibility::AppTooOld},
        {"both too old and too new: the app loses", 0, 101, RecorderCompatibility::AppTooOld},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh fakes keep queued answers, counters and the last status of one case out of the
        // next, and must be in place before makeBloc hands them on.
        m_box = FakeBoxLink{};
        auto bloc = makeBloc(100);
        m_box.info->answers.push_back(info("box-a", c.protocol, c.minAppBuild));
        m_box.connect("box-a");
        ASSERT_TRUE(runUntil([&] { return bloc->state().compatibility.has_value(); }, 2s));
        EXPECT_EQ(bloc->state().compatibility, c.expected);
        bloc->close();
    }
}

TEST_F(ZavroBoxBlocTest, AFailedInfoRequestClearsWhatWasKnown)
{
    auto bloc = makeBloc();
    m_box.info->answers.push_back(info("box-a", 0));
    m_box.connect("box-a");
    ASSERT_TRUE(runUntil([&] { return bloc->state().boxInfo.has_value(); }, 2s));
    // The connection does not change here, so the explicit requestInfo() is what takes this
    // answer. Its failure must empty boxInfo, and the rating with it, instead of leaving the
    // earlier answer in place.
    m_box.info->answers.push_back(Result<BoxInfo>(Failure::network("box went away")));
    bloc->requestInfo();
    ASSERT_TRUE(runUntil([&] { return !bloc->state().boxInfo.has_value(); }, 2s));
    EXPECT_FALSE(bloc->state().compatibility);
    EXPECT_EQ(m_box.info->calls, 2);
    bloc->close();
}

TEST_F(ZavroBoxBlocTest, AFailedUpdateResetsItsFlagAndASuccessfulOneKeepsItUntilTheLinkDrops)
{
    auto bloc = makeBloc();
    m_box.info->answers.push_back(info("box-a", 0));
    m_box.connect("box-a");
    ASSERT_TRUE(runUntil([&] { return bloc->state().boxInfo.has_value(); }, 2s));

    // Holds the call open until an answer is queued, so the flag can be seen set while the request
    // is still under way.
    m_box.update->hold = true;
    bloc->requestUpdate();
    EXPECT_TRUE(bloc->state().updateRequested);
    m_box.update->answers.push_back(Result<void>(Failure::server(503, "busy")));
    ASSERT_TRUE(runUntil([&] { return !bloc->state().updateRequested; }, 2s));
    EXPECT_TRUE(bloc->state().boxInfo);

    bloc->requestUpdate();
    m_box.update->answers.push_back(Result<void>());
    // An empty queue shows only that the fake handed the answer out; settle() then gives the bloc
    // time to act on it before the flag is checked.
    ASSERT_TRUE(runUntil([&] { return m_box.update->answers.empty(); }, 2s));
    settle();
    EXPECT_TRUE(bloc->state().updateRequested);
    EXPECT_EQ(m_box.update->calls, 2);

    m_box.status->subject.add(BoxDiscoveryUnknown{});
    EXPECT_FALSE(bloc->state().updateRequested);
    bloc->close();
}

TEST_F(ZavroBoxBlocTest, ListsOnlyWhileConnectedAndShowsAFailedListAsEmpty)
{
    auto bloc = makeBloc();
    // Deliveries made before the connection are held back, not lost: once the box connects, both
    // lists show up without the test sending them again.
    m_box.cameras->subject.add(std::vector<BoxCamera>{camera(1), camera(2)});
    m_box.recordings->publish(std::vector<BoxRecording>{recording("r1", 1, 10)});
    EXPECT_TRUE(bloc->state().box.cameras.empty()) << "nothing is listed before a box connects";

    m_box.info->answers.push_back(info("box-a"));
    m_box.connect("box-a");
    EXPECT_EQ(bloc->state().box.cameras.size(), 2u);
    EXPECT_EQ(bloc->state().box.recordings.size(), 1u);

    m_box.cameras->subject.add(Result<std::vector<BoxCamera>>(Failure::network("gone")));
    EXPECT_TRUE(bloc->state().box.cameras.empty());
    EXPECT_EQ(bloc->state().box.recordings.size(), 1u);

    // The state source sees the same states, the current one first.
    std::vector<ZavroBoxState> seen;
    auto subscription = bloc->watch().listen([&](const ZavroBoxState &s) { seen.push_back(s); });
    m_box.status->subject.add(BoxDiscoveryNotFound{});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen.back().recordings.empty());
    EXPECT_EQ(seen.back(), bloc->current());
    bloc->close();
}

TEST_F(ZavroBoxBlocTest, EveryDeliveryOfTheLinkReachesTheListenersAlsoOneEqualToTheLast)
{
    auto bloc = makeBloc();
    m_box.info->answers.push_back(info("box-a"));
    m_box.connect("box-a");
    m_box.recordings->publish(std::vector<BoxRecording>{recording("r1", 1, 10)});
    // Finishes the info request before listening starts, so that the repeated list is the only
    // thing that can add an entry.
    settle();
    std::vector<ZavroBoxState> seen;
    auto subscription = bloc->watch().listen([&](const ZavroBoxState &s) { seen.push_back(s); });
    ASSERT_EQ(seen.size(), 1u);
    // The same list again: the recording flows take it as the moment to look again.
    m_box.recordings->publish(std::vector<BoxRecording>{recording("r1", 1, 10)});
    settle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], seen[0]);
    bloc->close();
}

TEST(ZavroBoxState, AnswersTheQueriesTheRecordingFlowsRelyOn)
{
    using RS = BoxCameraRuntimeState;
    ZavroBoxState state;
    // The intent alone occupies this camera, although its runtime state is Idle.
    BoxCamera idleWithIntent = camera(1, BoxCameraStatus::Ready, RS::Idle, true);
    BoxCamera readyUnknown = camera(2, BoxCameraStatus::Ready, RS::Unknown);
    BoxCamera restarting = camera(3, BoxCameraStatus::Ready, RS::Restarting);
    restarting.activeRecording = BoxCameraActiveRecording{"active-3", std::nullopt, {}, {}};
    // Neither occupied nor free to start: the two answers are not opposites, and a camera that is
    // not ready can get false for both.
    BoxCamera notReady = camera(4, BoxCameraStatus::Offline, RS::Idle);
    BoxCamera recordingCam = camera(5, BoxCameraStatus::Ready, RS::Recording);
    recordingCam.activeRecording = BoxCameraActiveRecording{"active-5", "s-5", {}, {}};
    state.cameras = {idleWithIntent, readyUnknown, restarting, notReady, recordingCam};
    // The order matters for camera 3. Two entries start at 50, and r3-first has to stay ahead of
    // r3-same-start for the tie to give s-3.
    state.recordings = {
        recording("r3-first", 3, 50, BoxRecordingType::Finished, "s-3"),
        recording("r3-same-start", 3, 50, BoxRecordingType::Finished, "s-other"),
        recording("r3-older", 3, 10, BoxRecordingType::Finished, "s-old"),
        recording("r5-later", 5, 90, BoxRecordingType::Finished, "s-later"),
    };

    struct Case
    {
        const BoxCamera *camera;
        bool occupied;
        bool freeToStart;
        std::optional<std::string> latest;
        std::optional<std::string> session;
        std::optional<std::string> stopId;
    };
    const Case cases[] = {
        {&idleWithIntent, true, false, std::nullopt, std::nullopt, std::nullopt},
        {&readyUnknown, false, true, std::nullopt, std::nullopt, std::nullopt},
        // An active recording without a session takes its latest recording's; of equal starts
        // the first in the list is the latest.
        {&restarting, true, false, "r3-first", "s-3", "active-3"},
        {&notReady, false, false, std::nullopt, std::nullopt, std::nullopt},
        // The active recording wins over a later one of the same camera.
        {&recordingCam, true, false, "r5-later", "s-5", "active-5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.camera->id);
        EXPECT_EQ(ZavroBoxState::isOccupied(*c.camera), c.occupied);
        EXPECT_EQ(ZavroBoxState::isFreeToStart(*c.camera), c.freeToStart);
        const auto *latest = state.latestRecordingOf(*c.camera);
        EXPECT_EQ(latest ? std::optional(latest->uuid) : std::nullopt, c.latest);
        EXPECT_EQ(state.sessionIdOfCamera(*c.camera), c.session);
        EXPECT_EQ(state.stopRecordingIdOf(*c.camera), c.stopId);
        if (c.session) {
            EXPECT_EQ(state.occupiesFor(*c.camera, *c.session), c.occupied);
        }
    }
    // Camera 3 has no session on its active recording, so it is matched through r3-first. Camera 5
    // belongs to s-5 but its runtime state is Recording, so it does not count as disrupted.
    EXPECT_EQ(state.disruptedCamerasOf("s-3"), std::vector<BoxCamera>{restarting});
    EXPECT_TRUE(state.disruptedCamerasOf("s-5").empty());

    // Camera 5 has the runtime state Recording, yet the answer is false: it rests on the list of
    // recordings, where all four are finished.
    EXPECT_FALSE(state.isRecording());
    EXPECT_TRUE(state.holdsRecordingIntent()) << "camera 1 means to record";
    auto aborted = recording("aborted-live", 2, 95, BoxRecordingType::Live);
    aborted.abortedAt = at(99);
    state.recordings.push_back(aborted);
    EXPECT_TRUE(state.isRecording()) << "an aborted live recording still counts";
}

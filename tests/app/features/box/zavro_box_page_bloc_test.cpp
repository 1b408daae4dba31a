/*
 * Runs the box page's container against a shared ZavroBoxBloc and a real player with null outputs,
 * and checks what reaches the player, the viewport and the media server. The page tests list
 * cameras and recordings, connect the box and only then open the page, which makes its first
 * selection while it is built. Recordings travel by one of two routes: open() sends them through
 * the proxy of FakeMediaServer, and openThroughHandles() through the gateway's handles to a fake
 * driver. The tests for BoxRecordingCard and BoxRecordingTrack call plain functions and need
 * neither player nor page.
 */
#include "app/features/box/zavro_box_page_bloc.h"

#include "app/features/box/box_recording_card.h"
#include "app/features/box/zavro_box_bloc.h"
#include "domain/models/playback/video_track.h"
#include "panzoomer/controller/view_controller.h"
#include "tests/core/async/gate.h"
#include "tests/fakes/fake_box_link_use_cases.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_media_server_playback_gateway.h"
#include "tests/fakes/fake_playback_intent_driver.h"
#include "tests/support/run_task.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QTest>

#include <numbers>
#include <set>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The rotation of 30 degrees differs from pageRecording's 90, so the viewport's maximum rotation
// tells which of the two was loaded. The preview needs an rtsp address; one test passes another
// scheme to have it refused.
BoxCamera pageCamera(std::int64_t id, BoxCameraStatus status = BoxCameraStatus::Ready,
                     std::string stream = "rtsp://127.0.0.1:9/main")
{
    BoxCamera c;
    c.id = id;
    c.name = "Cam " + std::to_string(id);
    c.status = status;
    c.width = 1920;
    c.height = 1080;
    c.rotation = 30;
    c.streams = {{"main", std::move(stream)}};
    return c;
}

// Both addresses carry the uuid, so a proxy request shows which recording it is for. The live
// address is filled in for finished recordings as well, which lets tests see that the type and not
// the address decides about live playback.
BoxRecording pageRecording(std::string uuid, std::int64_t cameraId, BoxRecordingType type)
{
    BoxRecording r;
    r.uuid = std::move(uuid);
    r.cameraId = cameraId;
    r.type = type;
    r.startTime = std::chrono::system_clock::time_point{} + std::chrono::hours{480000};
    r.width = 1280;
    r.height = 720;
    r.rotation = 90;
    // Built from r.uuid, because the parameter was moved from above.
    r.url = "http://127.0.0.1:9/" + r.uuid + "/live.m3u8";
    r.urlVod = "http://127.0.0.1:9/" + r.uuid + "/vod.m3u8";
    r.latency = 1500ms;
    return r;
}

/// The page's container over the App's box state, with a real player that opens nothing it can
/// reach (the null video output) and a viewport.
class ZavroBoxPageBlocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        try {
            auto facility =
                std::make_shared<MpvFacility>(MpvFacilityConfig{"null", "null", "v", {}});
            // A trial player, thrown away at once: if libmpv cannot be used, creating one inside
            // the try lets it show here, and the catch below turns that into a skipped test.
            facility->createPlayer();
            m_players = std::make_shared<VideoPlayerLibrary>(
                facility, std::make_shared<ManualAppLifecycle>());
        } catch (const std::exception &error) {
            GTEST_SKIP() << "no libmpv here: " << error.what();
        }
        m_player = m_players->createPlayer("ZavroBox");
        m_box = std::make_shared<ZavroBoxBloc>(ZavroBoxBlocServices{
            100, m_link.info, m_link.update, m_link.cameras, m_link.status, m_link.recordings});
    }
    // Also runs after SetUp has skipped, when the pointers are still null, hence the checks. The
    // page goes first because it holds plain pointers to the player and the viewport and shares
    // the box bloc. One test has closed the page already, so close() has to bear a second call.
    void TearDown() override
    {
        if (m_page)
            m_page->close();
        if (m_box)
            m_box->close();
        // std::ref is needed because an initializer list would copy its elements, and a unique_ptr
        // cannot be copied. The first get() yields the unique_ptr, not the player.
        for (auto &player : {std::ref(m_player), std::ref(m_second)})
            if (player.get())
                player.get()->dispose();
        QTest::qWait(200);
    }
    void open()
    {
        m_page = std::make_unique<ZavroBoxPageBloc>(
            ZavroBoxPageServices{m_box, m_server, m_player.get(), &m_viewport});
    }
    /// The page on the registry path, with a driver that records what it is asked to load.
    void openThroughHandles()
    {
        ZavroBoxPageServices services{m_box, m_server, m_player.get(), &m_viewport};
        services.architecture = PlaybackArchitectureDecision{PlaybackArchitectureMode::RegistryV2};
        services.playbackGateway = m_gateway;
        services.drivers = [this](ZavroVideoPlayerController &, MediaServerPlaybackGateway &,
                                  PlaybackIntentDriverHooks) {
            // Every driver asked for is kept, so the size of m_drivers tells how often the page
            // wanted a new one, and a disposed driver can still be read. The fake is not given the
            // controller, so its loads show in driverLoads() and not in loaded().
            m_drivers.push_back(std::make_shared<FakePlaybackIntentDriver>());
            return m_drivers.back();
        };
        m_page = std::make_unique<ZavroBoxPageBloc>(std::move(services));
    }
    /// The ids the registry drivers were asked to load, in order.
    std::vector<std::string> driverLoads() const
    {
        std::vector<std::string> ids;
        for (const auto &driver : m_drivers)
            for (const auto &video : driver->loads)
                ids.push_back(video.id);
        return ids;
    }
    void list(std::vector<BoxCamera> cameras, std::vector<BoxRecording> recordings = {})
    {
        // Two separate deliveries, cameras first. Leaving out the recordings publishes an empty
        // list, which takes away those listed before.
        m_link.cameras->subject.add(std::move(cameras));
        m_link.recordings->publish(std::move(recordings));
    }
    /// What the player was last asked to open.
    std::optional<VideoInfo> loaded() const { return m_player->value().video; }

    FakeBoxLink m_link;
    std::shared_ptr<FakeMediaServer> m_server = std::make_shared<FakeMediaServer>();
    std::shared_ptr<VideoPlayerLibrary> m_players;
    std::unique_ptr<ZavroVideoPlayerControllerImpl> m_player;
    std::unique_ptr<ZavroVideoPlayerControllerImpl> m_second;
    ViewController m_viewport;
    std::shared_ptr<ZavroBoxBloc> m_box;
    std::shared_ptr<FakeMediaServerPlaybackGateway> m_gateway =
        std::make_shared<FakeMediaServerPlaybackGateway>();
    std::vector<std::shared_ptr<FakePlaybackIntentDriver>> m_drivers;
    // Declared last so that it is destroyed first, before the player, viewport and box it uses.
    std::unique_ptr<ZavroBoxPageBloc> m_page;
};

} // namespace

TEST_F(ZavroBoxPageBlocTest, SelectsAndPreviewsTheFirstReadyCamera)
{
    m_link.info->answers.push_back(BoxInfo{"box-a", "1", 1, 1});
    list({pageCamera(1, BoxCameraStatus::Offline), pageCamera(2), pageCamera(3)});
    m_link.connect("box-a");
    open();
    // Camera 1 is offline and is passed over. The choice is there as soon as the page is built;
    // the load that follows it may take turns of the event loop.
    EXPECT_EQ(m_page->state().selection, BoxSelection(BoxCameraSelected{2}));
    ASSERT_TRUE(runUntil([&] { return loaded().has_value(); }, 3s));
    EXPECT_EQ(loaded()->id, "box_camera_2");
    EXPECT_EQ(loaded()->liveUrl, "rtsp://127.0.0.1:9/main");
    EXPECT_FALSE(loaded()->vodUrl);
    // The viewport turns by the camera's rotation in radians across the content's width.
    const auto &setup = m_viewport.value().viewSetup();
    EXPECT_DOUBLE_EQ(setup.maxRotation(), 30 * std::numbers::pi / 180);
    EXPECT_EQ(setup.mode(), ViewMode::Autozoom);
}

TEST_F(ZavroBoxPageBlocTest, WithoutAReadyCameraNothingIsSelectedOrLoaded)
{
    list({pageCamera(1, BoxCameraStatus::Offline)});
    m_link.connect("box-a");
    open();
    EXPECT_EQ(m_page->state().selection, BoxSelection(BoxNoSelection{}));
    EXPECT_EQ(m_page->state().selectionKey(), "");
    EXPECT_FALSE(loaded());
}

TEST_F(ZavroBoxPageBlocTest, LoadsLiveRecordingsWithBothSourcesAndFinishedOnesOnDemandOnly)
{
    list({pageCamera(1)}, {pageRecording("rec-live", 1, BoxRecordingType::Live),
                           pageRecording("rec-done", 1, BoxRecordingType::Finished)});
    m_link.connect("box-a");
    open();
    // The camera's live recording plays through the proxy, on demand and live.
    ASSERT_TRUE(runUntil([&] { return loaded().has_value(); }, 3s));
    // Camera 1 has a live recording, so selecting the camera sends that recording through the
    // proxy. The loaded video still carries the camera's id, not rec-live.
    ASSERT_EQ(m_server->proxyRequests.size(), 1u);
    EXPECT_EQ(m_server->proxyRequests[0].mediaId, "rec-live");
    EXPECT_EQ(m_server->proxyRequests[0].type, "HlsHevc");
    EXPECT_EQ(m_server->proxyRequests[0].vodSource, "http://127.0.0.1:9/rec-live/vod.m3u8");
    EXPECT_EQ(m_server->proxyRequests[0].liveSource, "http://127.0.0.1:9/rec-live/live.m3u8");
    EXPECT_EQ(loaded()->id, "box_camera_1");
    EXPECT_TRUE(loaded()->liveUrl);
    EXPECT_EQ(loaded()->latency, 1500ms);

    // A finished recording chosen plays on demand only, as itself, and fits whole.
    m_page->selectRecording("rec-done");
    ASSERT_TRUE(runUntil([&] { return loaded() && loaded()->id == "rec-done"; }, 3s));
    ASSERT_EQ(m_server->proxyRequests.size(), 2u);
    EXPECT_EQ(m_server->proxyRequests[1].vodSource, "http://127.0.0.1:9/rec-done/vod.m3u8");
    EXPECT_FALSE(m_server->proxyRequests[1].liveSource);
    EXPECT_FALSE(loaded()->liveUrl);
    EXPECT_DOUBLE_EQ(m_viewport.value().viewSetup().maxRotation(), std::numbers::pi / 2);

    // Choosing the same recording again loads it again.
    m_page->selectRecording("rec-done");
    EXPECT_EQ(m_server->proxyRequests.size(), 3u);
}

TEST_F(ZavroBoxPageBlocTest, LosingTheBoxClearsTheSelectionAndReconnectingChoosesAgain)
{
    list({pageCamera(1), pageCamera(2)});
    m_link.connect("box-a");
    open();
    // Picks a camera other than the first ready one, so that the later checks can tell a kept
    // selection from a newly made one.
    m_page->selectCamera(2);
    EXPECT_EQ(m_page->state().selectionKey(), "cam:2");
    // A kept selection survives changes of the box state.
    list({pageCamera(1), pageCamera(2), pageCamera(3)});
    EXPECT_EQ(m_page->state().selectionKey(), "cam:2");

    m_link.status->subject.add(BoxDiscoveryNotFound{});
    EXPECT_EQ(m_page->state().selection, BoxSelection(BoxNoSelection{}));
    EXPECT_TRUE(m_page->state().cameras.empty());
    list({pageCamera(1), pageCamera(2)});
    m_link.connect("box-a");
    // The earlier choice of camera 2 is not remembered: after the loss the first ready camera is
    // taken again.
    EXPECT_EQ(m_page->state().selectionKey(), "cam:1");
}

TEST_F(ZavroBoxPageBlocTest, ACameraWithoutAnRtspStreamFailsWithItsIdInTheDetails)
{
    list({pageCamera(7, BoxCameraStatus::Ready, "http://127.0.0.1:9/stream")});
    m_link.connect("box-a");
    open();
    // Ready status is enough to select the camera but not to preview it: without an rtsp address
    // the page keeps a failure instead of loading.
    ASSERT_TRUE(m_page->previewRefused());
    EXPECT_EQ(m_page->previewRefused()->kind(), FailureKind::NotAvailable);
    ASSERT_TRUE(m_page->previewRefused()->supportData());
    EXPECT_EQ(m_page->previewRefused()->supportData()->value("details", ""), "7");
    EXPECT_FALSE(loaded()) << "nothing is opened";
    // The next load starts clean.
    m_link.cameras->subject.add(std::vector<BoxCamera>{
        pageCamera(7, BoxCameraStatus::Ready, "http://127.0.0.1:9/stream"), pageCamera(8)});
    m_page->selectCamera(8);
    EXPECT_FALSE(m_page->previewRefused());
}

TEST_F(ZavroBoxPageBlocTest, ANewPlayerGetsTheSelectionAndTheOldOneIsLeftAlone)
{
    list({pageCamera(1)}, {pageRecording("rec-done", 1, BoxRecordingType::Finished)});
    m_link.connect("box-a");
    open();
    m_page->selectRecording("rec-done");
    m_second = m_players->createPlayer("ZavroBox#1");
    // No selection is made after this; the page itself has to load rec-done into the new player.
    m_page->replaceVideoController(m_second.get());
    ASSERT_TRUE(runUntil([&] { return m_second->value().video.has_value(); }, 3s));
    EXPECT_EQ(m_second->value().video->id, "rec-done");
    EXPECT_EQ(m_page->player(), m_second.get());
}

TEST(BoxRecordingCard, OffersWhatTheRecordingAndTheRightsAllow)
{
    struct Case
    {
        const char *name;
        BoxRecordingType type;
        bool aborted;
        bool excluded;
        const char *upload;
        bool manage;
        bool cloud;
        BoxRecordingCard expected;
    };
    using C = BoxRecordingCard;
    // The expected flags are positional. The fifth is true just in the two rows with both rights
    // whose recording no longer runs. The third turns false in the excluded row, although the
    // rights are those of the aborted one. An aborted recording keeps the type Live and still
    // counts as stopped, so its first flag is false.
    const Case cases[] = {
        {"running: stop only", BoxRecordingType::Live, false, false, "", true, true,
         C{true, false, false, false, false, false, true}},
        {"running without rights: nothing", BoxRecordingType::Live, false, false, "", false, false,
         C{true, false, false, false, false, false, false}},
        {"aborted live: actions, no stop", BoxRecordingType::Live, true, false, "", true, true,
         C{false, false, true, true, true, true, false}},
        {"manager without cloud sync: box only", BoxRecordingType::Finished, false, false, "", true,
         false, C{false, false, false, true, false, true, false}},
        {"excluded with both rights: both deletes", BoxRecordingType::Finished, false, true,
         "uploaded", true, true, C{false, true, false, true, true, true, false}},
        {"cloud sync only: exclude", BoxRecordingType::Finished, false, false, "pending", false,
         true, C{false, false, true, false, false, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecording r;
        r.type = c.type;
        if (c.aborted)
            r.abortedAt = std::chrono::system_clock::time_point{} + 1h;
        r.uploadExcluded = c.excluded;
        if (*c.upload)
            r.uploadStatus = c.upload;
        EXPECT_EQ(boxRecordingCard(r, c.manage, c.cloud), c.expected);
    }
    // 605 s are 10 * 60 + 5, with the seconds padded to two digits. In the next check 59999 ms are
    // cut to 59 s and not rounded up to a minute.
    EXPECT_EQ(boxRecordingDurationText(605s), "10m 05s");
    EXPECT_EQ(boxRecordingDurationText(59999ms), "0m 59s");
}

TEST_F(ZavroBoxPageBlocTest, OneHandleHoldsEveryListedRecordingAndGoesWhenThePageCloses)
{
    // With both addresses empty this recording has nothing to play, so it must be missing from the
    // handle.
    auto silent = pageRecording("rec-silent", 1, BoxRecordingType::Finished);
    silent.url.clear();
    silent.urlVod.clear();
    // The offline camera keeps a preview from being loaded first, so the driver sees nothing but
    // the two choices.
    list({pageCamera(1, BoxCameraStatus::Offline)},
         {pageRecording("rec-a", 1, BoxRecordingType::Finished),
          pageRecording("rec-live", 1, BoxRecordingType::Live), silent});
    m_link.connect("box-a");
    openThroughHandles();

    m_page->selectRecording("rec-a");
    // Waits for the first load to arrive, since a newer choice would drop one still under way.
    ASSERT_TRUE(runUntil([&] { return driverLoads().size() == 1; }, 3s));
    m_page->selectRecording("rec-live");
    ASSERT_TRUE(runUntil([&] { return driverLoads().size() == 2; }, 3s));

    // One handle, holding every recording that has a playlist, serves both choices.
    ASSERT_EQ(m_gateway->registered.size(), 1u);
    std::set<std::string> held;
    for (const auto &track : m_gateway->registered[0])
        held.insert(track.trackId);
    EXPECT_EQ(held, (std::set<std::string>{"rec-a", "rec-live"}));
    EXPECT_EQ(m_page->registrations().size(), 1u);
    // A finished recording opens its archive only; a live one its archive and its live view.
    EXPECT_EQ(m_gateway->opens, (std::vector<std::string>{"rec-a", "rec-live", "rec-live"}));
    ASSERT_EQ(m_drivers.size(), 1u) << "one driver for the page's player";
    EXPECT_EQ(m_drivers[0]->calls,
              (std::vector<std::string>{"load rec-a play", "load rec-live play"}));
    const auto &finished = m_drivers[0]->loads[0];
    EXPECT_NE(finished.vodUrl.value_or("").find("/handle-1/rec-a/"), std::string::npos);
    EXPECT_FALSE(finished.liveUrl);
    EXPECT_TRUE(m_drivers[0]->loads[1].liveUrl);
    EXPECT_EQ(m_drivers[0]->loads[1].latency, 1500ms);
    EXPECT_TRUE(m_server->proxyRequests.empty()) << "nothing through the legacy proxy";

    // The driver is disposed of within close(), while the handle is released later and needs a
    // wait.
    m_page->close();
    EXPECT_TRUE(m_drivers[0]->disposed);
    ASSERT_TRUE(runUntil([&] { return m_gateway->closed.count("handle-1") > 0; }, 3s));
}

TEST_F(ZavroBoxPageBlocTest, OnlyTheLatestLoadReachesThePlayer)
{
    // The recordings belong to camera 1, which is not listed as a camera; camera 2 therefore has
    // no live recording and previews its own stream.
    list({pageCamera(2)}, {pageRecording("rec-a", 1, BoxRecordingType::Finished),
                           pageRecording("rec-b", 1, BoxRecordingType::Finished)});
    m_link.connect("box-a");
    openThroughHandles();
    // The ready camera without a live recording shows its preview in the player itself.
    ASSERT_TRUE(runUntil([&] { return loaded() && loaded()->id == "box_camera_2"; }, 3s));

    m_page->selectRecording("rec-b");
    ASSERT_TRUE(runUntil([&] { return driverLoads().size() == 1; }, 3s));
    test::Gate slowA;
    // Opening rec-a now stops at the gate until slowA is opened. Waiting for hasWaiters() makes
    // sure the load has got that far before the camera is chosen; otherwise it might not have
    // started at all.
    m_gateway->gates["rec-a"] = &slowA;
    m_page->selectRecording("rec-a");
    ASSERT_TRUE(runUntil([&] { return slowA.hasWaiters(); }, 3s));
    // A camera chosen meanwhile takes the player back from the driver.
    m_page->selectCamera(2);
    EXPECT_TRUE(m_drivers[0]->disposed);
    slowA.open();
    // Gives the released load time to run on, so that it would show up in driverLoads() if it were
    // not dropped.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(driverLoads(), std::vector<std::string>{"rec-b"}) << "the older load is dropped";
    EXPECT_EQ(m_drivers.size(), 1u);
    EXPECT_EQ(loaded()->id, "box_camera_2");
}

TEST_F(ZavroBoxPageBlocTest, TheViewportFollowsTheVideoSizeButNotZeroOrARepeat)
{
    list({pageCamera(1, BoxCameraStatus::Offline)},
         {pageRecording("rec-done", 1, BoxRecordingType::Finished)});
    m_link.connect("box-a");
    open();
    m_page->selectRecording("rec-done");
    ASSERT_TRUE(runUntil([&] { return loaded() && loaded()->id == "rec-done"; }, 3s));
    const auto content = [&] { return m_viewport.value().viewSetup().content(); };
    // Copies the loaded video, changes nothing but its size and hands it back to the player as new
    // metadata.
    const auto withSize = [&](double width, double height) {
        auto video = *loaded();
        video.size = VideoSize{width, height};
        m_player->updateVideoMetadataFromCoordinator(std::move(video));
    };
    const auto rotation = m_viewport.value().viewSetup().maxRotation();

    withSize(640, 360);
    EXPECT_EQ(content(), (ViewSize{640, 360}));
    EXPECT_DOUBLE_EQ(m_viewport.value().viewSetup().maxRotation(), rotation);
    // A zero size tells nothing; the same size again changes nothing.
    m_viewport.updateContent(ViewSize{100, 100}, rotation, std::nullopt);
    withSize(0, 0);
    EXPECT_EQ(content(), (ViewSize{100, 100}));
    // The page last applied 640 x 360, and the zero size in between does not count as a change, so
    // this is still a repeat and the marker stays.
    withSize(640, 360);
    EXPECT_EQ(content(), (ViewSize{100, 100}));
    withSize(1920, 1080);
    EXPECT_EQ(content(), (ViewSize{1920, 1080}));
}

TEST(BoxRecordingTrack, FetchesFromTheBoxWithTheLivePlaylistOnlyWhileItRecords)
{
    struct Case
    {
        const char *name;
        BoxRecordingType type;
        const char *url;
        const char *urlVod;
        const char *manifest;
        std::optional<std::string> live;
        TrackLifecycle lifecycle;
    };
    // The archive address is preferred as the manifest, and the live address stands in when there
    // is none. In the finished row the live address is set but must not appear, because
    // liveManifestUri depends on the type.
    const Case cases[] = {
        {"live with both", BoxRecordingType::Live, "http://b/live.m3u8", "http://b/vod.m3u8",
         "http://b/vod.m3u8", "http://b/live.m3u8", TrackLifecycle::Growing},
        {"live without an archive yet", BoxRecordingType::Live, "http://b/live.m3u8", "",
         "http://b/live.m3u8", "http://b/live.m3u8", TrackLifecycle::Growing},
        {"finished", BoxRecordingType::Finished, "http://b/live.m3u8", "http://b/vod.m3u8",
         "http://b/vod.m3u8", std::nullopt, TrackLifecycle::Finalized},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecording r;
        r.uuid = "rec-1";
        r.cameraId = 4;
        r.cameraName = "Tribüne";
        r.type = c.type;
        r.url = c.url;
        r.urlVod = c.urlVod;
        r.width = 1280;
        r.height = 720;
        r.duration = 605s;
        const auto track = boxRecordingTrack(r);
        EXPECT_EQ(track.trackId, "rec-1");
        EXPECT_EQ(track.cameraId, "4");
        EXPECT_EQ(track.label, "Tribüne");
        EXPECT_EQ(track.duration, std::chrono::microseconds{605s});
        EXPECT_EQ(track.dimensions, (VideoDimensions{1280, 720}));
        EXPECT_EQ(track.lifecycle, c.lifecycle);
        ASSERT_EQ(track.sources.size(), 1u);
        EXPECT_EQ(track.sources[0].kind, SourceKind::Recorder);
        EXPECT_EQ(track.sources[0].manifestUri, c.manifest);
        EXPECT_EQ(track.sources[0].liveManifestUri, c.live);
    }
}

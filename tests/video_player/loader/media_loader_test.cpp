/*
 * Drives a MediaLoader against a fake engine, a virtual clock and scripted probe answers, without
 * a network or real waiting. Each test starts loads, steers the engine, the clock or the loader,
 * then runs the returned tasks to read their results. A load begins working when load() is called,
 * before its task is run, which is why opens and probes can be inspected in between. The fixture
 * holds the state shared by loader, players and test, and disposes the loader before the two
 * players it drives.
 */
#include "video_player/loader/media_loader.h"

#include "tests/support/run_task.h"
#include "tests/video_player/fake_video_player_facility.h"
#include "tests/video_player/player_test_support.h"
#include "video_player/native/stateful_player.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

struct LoaderFixture
{
    // The facility and the clock come first because the players and the loader are built from
    // them. Creation order also numbers the engines: vod is created before live, so it is player 0
    // and live is player 1. Swapping the two declarations would swap what vodEngine() and
    // liveEngine() return.
    FakeVideoPlayerFacility facility;
    VirtualClock time;
    std::vector<ProbeAnswer> probeAnswers;
    int probeRequests = 0;
    int loadStarts = 0;
    std::vector<ProbeProgress> probes;
    std::shared_ptr<StatefulPlayer> vod =
        StatefulPlayer::create(facility, time.clock(), {}, "c.vod", {}, {});
    std::shared_ptr<StatefulPlayer> live =
        StatefulPlayer::create(facility, time.clock(), {}, "c.live", {}, {});
    MediaLoader loader{live,
                       [this](const ProbeProgress &p) { probes.push_back(p); },
                       [this](const VideoInfo &) { ++loadStarts; },
                       {},
                       vod,
                       "c",
                       time.clock(),
                       [this](std::string, std::chrono::milliseconds,
                              std::map<std::string, std::string>) { return answer(); }};
    FakePlayerState &vodEngine() { return facility.player(0); }
    FakePlayerState &liveEngine() { return facility.player(1); }

    // Hands out the scripted answers in order, one per request, and falls back to 503 once the
    // list is empty. The abort test scripts nothing, and its live load stays in the probing phase.
    QCoro::Task<ProbeAnswer> answer()
    {
        ++probeRequests;
        // A copy, because the front element is erased before the answer is returned.
        auto next = probeAnswers.empty() ? ProbeAnswer{nullptr, false, 503} : probeAnswers.front();
        if (!probeAnswers.empty())
            probeAnswers.erase(probeAnswers.begin());
        co_return next;
    }
    ~LoaderFixture()
    {
        loader.dispose();
        runTask(vod->dispose());
        runTask(live->dispose());
    }
};

VideoInfo loaderVodVideo(std::string id = "a")
{
    VideoInfo video{std::move(id), {160, 90}};
    video.vodUrl = "http://127.0.0.1:9/" + video.id + ".m3u8";
    return video;
}

// Carries both URLs, so a load starts with the live probe and there is still an archive to
// remember when the live stream is given up.
VideoInfo liveVideo(std::string id = "l")
{
    VideoInfo video{std::move(id), {160, 90}};
    video.liveUrl = "http://127.0.0.1:9/" + video.id + "-live.m3u8";
    video.vodUrl = "http://127.0.0.1:9/" + video.id + ".m3u8";
    return video;
}

// Gives the message only for a Cancelled failure. Success and other kinds become nullopt, so a
// single comparison with the expected text checks the kind as well.
std::optional<std::string> cancelMessage(const Result<void> &result)
{
    if (result.ok() || result.failure().kind() != FailureKind::Cancelled)
        return std::nullopt;
    return result.failure().message();
}

} // namespace

TEST(MediaLoader, CollapsesRequestsForTheSameVideoAndReopensAChangedArchive)
{
    LogCapture logs;
    LoaderFixture f;
    // Holds the open back so that the second request arrives while the first is still loading.
    f.vodEngine().autoOpen = false;
    auto first = f.loader.load(loaderVodVideo());
    auto second = f.loader.load(loaderVodVideo());
    EXPECT_TRUE(logs.contains("Video is already loading."));
    f.vodEngine().answerOpen();
    f.vodEngine().setDuration(3s);
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(second)).ok());
    EXPECT_TRUE(runTask(f.loader.load(loaderVodVideo())).ok());
    EXPECT_TRUE(logs.contains("Video is already loaded."));
    // Three requests but one open: the second joined the pending load and the third found the
    // video loaded.
    EXPECT_EQ(f.vodEngine().opens.size(), 1u);

    f.vodEngine().autoOpen = true;
    auto grown = loaderVodVideo();
    grown.growing = true;
    auto moved = loaderVodVideo();
    moved.vodUrl = "http://127.0.0.1:9/other.m3u8";
    EXPECT_TRUE(runTask(f.loader.load(moved)).ok());
    EXPECT_TRUE(runTask(f.loader.load(grown)).ok());
    // Only the growing flag differs from the video just loaded, yet the archive is opened again.
    auto finished = grown;
    finished.growing = false;
    EXPECT_TRUE(runTask(f.loader.load(finished)).ok());
    // One open for the first video and one each for the moved, grown and finished ones gives 4.
    // The two collapsed requests add neither an open nor a load start.
    EXPECT_EQ(f.vodEngine().opens.size(), 4u);
    EXPECT_EQ(f.loadStarts, 4);
}

TEST(MediaLoader, ANewRequestAbortsAProbingLoadAtOnce)
{
    LogCapture logs;
    LoaderFixture f;
    auto probing = f.loader.load(liveVideo());
    EXPECT_EQ(f.probes.size(), 1u);
    // A failure while the probe runs changes nothing.
    f.loader.setFailure("l", Failure::network("x"));
    auto other = f.loader.load(loaderVodVideo("b"));
    EXPECT_EQ(cancelMessage(runTask(std::move(probing))),
              "New request for loading a video received.");
    EXPECT_TRUE(runTask(std::move(other)).ok());
    // An aborted probe must not go on in the background: two seconds later there is no further
    // progress report and the live engine was never asked to open.
    f.time.advance(2s);
    EXPECT_EQ(f.probes.size(), 1u);
    EXPECT_TRUE(f.liveEngine().opens.empty());
    EXPECT_TRUE(logs.contains("HLS probe cancelled"));
}

TEST(MediaLoader, RetriesTheFirstVodOpenOnceAfterANetworkFailure)
{
    struct Case
    {
        const char *name;
        std::vector<Failure> failures;
        bool ok;
        std::size_t opens;
    };
    // The expected opens include the first one. A second network failure uses up the single retry,
    // so that load fails after 2 opens.
    const std::vector<Case> cases = {
        {"one network failure", {Failure::network("a")}, true, 2},
        {"two network failures", {Failure::network("a"), Failure::network("b")}, false, 2},
        {"an open failure is not retried", {Failure::playbackOpen("x")}, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoaderFixture f;
        f.vodEngine().openFailures = c.failures;
        auto loading = f.loader.load(loaderVodVideo());
        EXPECT_EQ(f.vodEngine().opens.size(), 1u);
        // The retry comes 250 ms after the failure: at 249 ms there is still one open, and the
        // next millisecond releases the second.
        f.time.advance(249ms);
        EXPECT_EQ(f.vodEngine().opens.size(), 1u);
        f.time.advance(1ms);
        const auto result = runTask(std::move(loading));
        EXPECT_EQ(result.ok(), c.ok);
        EXPECT_EQ(f.vodEngine().opens.size(), c.opens);
    }
}

TEST(MediaLoader, AGivenUpProbeIsALiveStreamUnavailableFailure)
{
    LoaderFixture f;
    // One scripted answer is enough because a 401 ends the probing; a further request would have
    // been answered with 503.
    f.probeAnswers = {{nullptr, false, 401}};
    const auto result = runTask(f.loader.load(liveVideo()));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind(), FailureKind::LiveStreamUnavailable);
    const auto *details = result.failure().detailsAs<LiveStreamUnavailableDetails>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->reason, LiveStreamUnavailableReason::AuthorizationFailed);
    EXPECT_EQ(details->lastStatus, 401);
    // The archive is remembered on the VOD player for a later reload.
    ASSERT_TRUE(f.vod->currentMedia());
    EXPECT_EQ(f.vod->currentMedia()->url, "http://127.0.0.1:9/l.m3u8");
}

TEST(MediaLoader, DisposeAndSupersedeAnswerTheWaitersWithCancelled)
{
    LoaderFixture f;
    f.vodEngine().autoOpen = false;
    auto superseded = f.loader.load(loaderVodVideo());
    // The waiter gets its answer from this call, although the engine has not answered the open
    // yet.
    f.loader.supersede();
    EXPECT_EQ(cancelMessage(runTask(std::move(superseded))), "Playback command superseded.");
    auto disposed = f.loader.load(loaderVodVideo("c"));
    // The fixture's destructor disposes the loader again, so dispose() has to tolerate a second
    // call.
    f.loader.dispose();
    EXPECT_EQ(cancelMessage(runTask(std::move(disposed))), "Media loader disposed.");
    f.vodEngine().answerOpen();
}

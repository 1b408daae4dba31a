/*
 * Checks how the presentation mirror turns snapshots from its host into player commands and
 * acknowledgements. A fixture sends each snapshot as a method call that carries only a number; the
 * injected parser looks the envelope up by it, and the mirror applies it to fakes that write into
 * a shared log. Replies travel over a second channel and are collected. Because the fakes finish
 * at once, a send has normally been applied when it returns; a gate on the load creates the
 * overlaps. The last tests check envelope and snapshot arithmetic without a mirror.
 */
#include "app/features/presentation/presentation_mirror.h"

#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/core/async/gate.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <map>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;
using test::FakePlayer;
using test::FakeViewPort;
using test::Gate;
using test::PlayerLog;

namespace {

// This is 2023-11-14 22:13:20 UTC, the start time that the signature test at the end expects as
// text.
const auto sentAt = std::chrono::system_clock::time_point{1'700'000'000'000ms};

// The handle is derived from the revision, so two revisions of the same video count as different
// sources. A test that wants to steer a player already open has to copy the handle over.
PresentationSnapshotEnvelope envelope(std::int64_t revision, std::string videoId,
                                      std::chrono::milliseconds position, bool playing)
{
    PresentationSnapshotEnvelope e;
    e.revision = revision;
    e.sentAt = sentAt;
    e.snapshot.video.id = std::move(videoId);
    e.snapshot.video.vodUrl = "http://127.0.0.1:8249/v/" + e.snapshot.video.id + ".m3u8";
    e.snapshot.video.size = {1920, 1080};
    e.snapshot.position = position;
    e.snapshot.isPlaying = playing;
    e.snapshot.playbackHandleId = "handle-" + std::to_string(revision);
    return e;
}

// A mirror whose host sends envelopes by number; the parser looks them up.
struct MirrorFixture
{
    // Declared first and so destroyed last: the fakes inside the mirror refer to it until the
    // mirror is gone.
    PlayerLog log;
    // Two channel objects with one name, one for each direction, so commands and acknowledgements
    // cannot mix.
    MethodChannel fromHost{PresentationMirror::channelName};
    MethodChannel toHost{PresentationMirror::channelName};
    std::map<qint64, PresentationSnapshotEnvelope> sent;
    std::vector<QVariantMap> acknowledged;
    int surfaceReady = 0;
    // The clock the mirror reads. At its start value no time has passed since sending, so
    // positions are not extrapolated unless a test moves it.
    std::chrono::system_clock::time_point now = sentAt;
    std::unique_ptr<PresentationMirror> mirror;

    MirrorFixture()
    {
        // Installed before the mirror exists, so no message from it can be missed. The lambdas
        // here keep a pointer to the fixture, which must therefore stay where it was built.
        toHost.setHandler([this](const MethodCall &call) {
            if (call.method == "snapshotApplied")
                acknowledged.push_back(call.arguments.toMap());
            if (call.method == "surfaceReady")
                ++surfaceReady;
            return MethodReply::success();
        });
        mirror = std::make_unique<PresentationMirror>(
            fromHost, toHost, std::make_unique<FakePlayer>(log),
            std::make_unique<FakeViewPort>(log),
            [this](const MethodCall &call) -> std::optional<PresentationSnapshotEnvelope> {
                // An unknown number gives no envelope, which is how a test plays arguments that
                // cannot be read. A call without "n" looks up 0.
                const auto found = sent.find(call.arguments.toMap().value("n").toLongLong());
                if (found == sent.end())
                    return std::nullopt;
                return found->second;
            },
            [this] { return now; });
    }
    void send(const PresentationSnapshotEnvelope &e)
    {
        // Stored before the call, because the parser looks the envelope up while the call is
        // handled.
        sent[e.revision] = e;
        (void)fromHost.invokeMethod("snapshot", QVariantMap{{"n", qint64{e.revision}}});
    }
    std::vector<qint64> acknowledgedRevisions() const
    {
        std::vector<qint64> revisions;
        for (const auto &a : acknowledged)
            revisions.push_back(a.value("revision").toLongLong());
        return revisions;
    }
};

} // namespace

TEST(PresentationMirror, CollapsesSnapshotsThatArriveDuringAnApplyToTheNewest)
{
    MirrorFixture f;
    Gate loading;
    // Holds the load of revision 4. Revisions 5 to 7 arrive while it waits, and only the newest of
    // them may survive.
    f.log.loadGate = &loading;
    f.send(envelope(4, "a", 0ms, false));
    f.send(envelope(5, "b", 0ms, false));
    f.send(envelope(6, "b", 0ms, false));
    f.send(envelope(7, "b", 0ms, false));
    // Opening the gate resumes the waiting load: revision 4 is finished and acknowledged, then 7
    // is applied. 5 and 6 are neither loaded nor acknowledged.
    loading.open();

    EXPECT_EQ(f.log.loads, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f.acknowledgedRevisions(), (std::vector<qint64>{4, 7}));
    EXPECT_EQ(f.acknowledged.back().value("playbackHandleId").toString(), "handle-7");
    EXPECT_EQ(f.mirror->appliedRevision(), 7);
    EXPECT_FALSE(f.mirror->isDraining());
    EXPECT_TRUE(f.log.muted);
}

TEST(PresentationMirror, IgnoresStaleRevisionsOtherMethodsAndUnreadableArguments)
{
    MirrorFixture f;
    f.send(envelope(0, "a", 0ms, false)); // the applied revision starts at 0
    EXPECT_TRUE(f.log.loads.empty());

    // After 3 is applied, the next calls must change nothing: 2 is older, 99 has no envelope, and
    // the last one names another method.
    f.send(envelope(3, "a", 0ms, false));
    f.send(envelope(2, "b", 0ms, false));
    (void)f.fromHost.invokeMethod("snapshot", QVariantMap{{"n", qint64{99}}});
    (void)f.fromHost.invokeMethod("something", QVariant{});
    EXPECT_EQ(f.log.loads, std::vector<std::string>{"a"});
    EXPECT_EQ(f.mirror->appliedRevision(), 3);
}

TEST(PresentationMirror, SeeksOnlyWhenTheDriftExceedsTheToleranceOfTheVideoAndPlayState)
{
    struct Case
    {
        const char *name;
        bool playing;
        std::chrono::milliseconds drift;
        bool seeks;
    };
    // Both limits are inclusive: 1000 ms while playing and 120 ms while paused are still
    // tolerated, and one millisecond more causes a seek.
    const Case cases[] = {
        {"playing, 900 ms", true, 900ms, false},  {"playing, 1000 ms", true, 1000ms, false},
        {"playing, 1001 ms", true, 1001ms, true}, {"paused, 120 ms", false, 120ms, false},
        {"paused, 121 ms", false, 121ms, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MirrorFixture f;
        // One video under one playback handle: the second snapshot steers the open player.
        auto opening = envelope(1, "a", 10'000ms, c.playing);
        auto steering = envelope(2, "a", 20'000ms, c.playing);
        // The handle is part of the video signature. With its own "handle-2" the second snapshot
        // would open the video anew instead of correcting the position.
        steering.snapshot.playbackHandleId = opening.snapshot.playbackHandleId;
        f.send(opening);
        f.log.seeks.clear();
        // Moves the fake player away from the coming target. With 1001 ms it stands at 21001 ms
        // against 20000 ms, just over the playing limit.
        f.log.position = 20'000ms + c.drift;
        f.send(steering);
        EXPECT_EQ(!f.log.seeks.empty(), c.seeks);
        EXPECT_EQ(f.mirror->appliedRevision(), 2);
    }
}

TEST(PresentationMirror, OpensANewVideoAtTheExtrapolatedPositionAndPlacesItTightly)
{
    MirrorFixture f;
    // The snapshot is two seconds old on arrival. At half speed the video has moved 1000 ms since,
    // so the load starts at 10000 + 1000 = 11000 ms.
    f.now = sentAt + 2000ms;
    auto playing = envelope(1, "a", 10'000ms, true);
    playing.snapshot.playbackSpeed = 0.5;
    f.send(playing);
    ASSERT_EQ(f.log.loadSeeks.size(), 1u);
    EXPECT_EQ(f.log.loadSeeks[0], 11'000ms);
    EXPECT_TRUE(f.log.playing);

    // A new video while paused has no tolerance: landing one millisecond off seeks.
    struct Case
    {
        std::chrono::milliseconds landsShortBy;
        std::vector<std::chrono::milliseconds> seeks;
    };
    // The paused target stays at 5000 ms although the clock is still two seconds ahead. Landing at
    // 4999 ms, which an open paused video would be allowed, here needs a seek to 5000 ms.
    const Case cases[] = {{0ms, {}}, {1ms, {5000ms}}};
    // One mirror serves both cases, so the revisions must keep rising past 1 or the snapshots
    // would be dropped as stale. The number also gives each case a new video id.
    std::int64_t revision = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.landsShortBy.count());
        f.log.seeks.clear();
        f.log.landsShortBy = c.landsShortBy;
        f.send(envelope(revision, "video-" + std::to_string(revision), 5'000ms, false));
        ++revision;
        EXPECT_EQ(f.log.seeks, c.seeks);
        EXPECT_FALSE(f.log.playing);
    }
}

TEST(PresentationMirror, LeavesALiveOnlyVideoWithoutSeekPosition)
{
    MirrorFixture f;
    auto live = envelope(1, "live", 3'000ms, true);
    // With only the live address left, the 3000 ms of the snapshot must not be used, neither as a
    // start position nor for a later seek.
    live.snapshot.video.vodUrl.reset();
    live.snapshot.video.liveUrl = "http://127.0.0.1:8249/live.m3u8";
    f.send(live);
    ASSERT_EQ(f.log.loadSeeks.size(), 1u);
    EXPECT_EQ(f.log.loadSeeks[0], std::nullopt);
    EXPECT_TRUE(f.log.seeks.empty());
}

TEST(PresentationMirror, SetsTheSpeedOnlyBeyondOneHundredth)
{
    struct Case
    {
        double playerSpeed;
        std::vector<double> set;
    };
    // The snapshot asks for 1.0. A player at 1.005 is close enough and is left alone; 1.02 and
    // 0.98 are 0.02 off and are set back.
    const Case cases[] = {{1.005, {}}, {1.02, {1.0}}, {0.98, {1.0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.playerSpeed);
        MirrorFixture f;
        f.log.speed = c.playerSpeed;
        f.send(envelope(1, "a", 0ms, false));
        EXPECT_EQ(f.log.speeds, c.set);
    }
}

TEST(PresentationMirror, AcknowledgesOnlySnapshotsThatNameAHandle)
{
    MirrorFixture f;
    auto anonymous = envelope(1, "a", 0ms, false);
    // An acknowledgement names the handle it belongs to. Without one the snapshot is still applied
    // and its revision recorded, but nothing is sent back.
    anonymous.snapshot.playbackHandleId.reset();
    f.send(anonymous);
    EXPECT_EQ(f.mirror->appliedRevision(), 1);
    EXPECT_TRUE(f.acknowledged.empty());
}

TEST(PresentationMirror, UsesTheVideoSizeWhenTheViewportHasNoContentSize)
{
    MirrorFixture f;
    // The first snapshot leaves the viewport without a content size, so 1920 by 1080 comes from
    // the video. In the second the viewport's own 640 by 360 takes precedence.
    auto sized = envelope(1, "a", 0ms, false);
    f.send(sized);
    auto framed = envelope(2, "a", 0ms, false);
    framed.snapshot.viewport.contentSize = {640, 360};
    f.send(framed);
    EXPECT_EQ(f.log.contentSizes, (std::vector<VideoSize>{{1920, 1080}, {640, 360}}));
}

TEST(PresentationMirror, AFailedLoadIsNeitherRecordedNorAcknowledgedAndTheNextRevisionRetries)
{
    MirrorFixture f;
    f.log.failLoads = true;
    f.send(envelope(1, "a", 0ms, false));
    // The revision stays at 0, so the failed snapshot does not count as applied, and the next one
    // loads the same video again.
    EXPECT_EQ(f.mirror->appliedRevision(), 0);
    EXPECT_TRUE(f.acknowledged.empty());

    f.log.failLoads = false;
    f.send(envelope(2, "a", 0ms, false));
    EXPECT_EQ(f.log.loads, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(f.acknowledgedRevisions(), std::vector<qint64>{2});
}

TEST(PresentationMirror, TellsTheHostOnceThatItsSurfaceIsReadyAndReleasesThePlayerOnDispose)
{
    MirrorFixture f;
    f.mirror->firstFrameDrawn();
    f.mirror->firstFrameDrawn();
    EXPECT_EQ(f.surfaceReady, 1);

    Gate loading;
    f.log.loadGate = &loading;
    f.send(envelope(1, "a", 0ms, false));
    // Destroys the mirror and its player while the load still waits. The load must afterwards
    // touch only the log, which the fixture keeps.
    f.mirror.reset(); // while the load is awaited
    EXPECT_TRUE(f.log.disposed);
    // The mirror has to take its handler off the channel; a handler left behind would be called on
    // a destroyed object.
    EXPECT_EQ(f.fromHost.invokeMethod("snapshot").kind, MethodReply::Kind::NotImplemented);
    // Resumes the load after its mirror is gone: it must end quietly, without an acknowledgement.
    loading.open();
    EXPECT_TRUE(f.acknowledged.empty());
}

TEST(PresentationSnapshotEnvelope, ExtrapolatesOnlyWhilePlayingAndNeverBackwards)
{
    struct Case
    {
        bool playing;
        double speed;
        std::chrono::milliseconds sinceSent;
        std::chrono::milliseconds expected;
    };
    // The time since sending is scaled by the speed: 1000 + 1500 * 2.0 = 4000 ms. A send time 800
    // ms in the future adds nothing instead of going back, and 0.3 ms of progress comes out as
    // none.
    const Case cases[] = {
        {false, 1.0, 5000ms, 1000ms}, {true, 1.0, 5000ms, 6000ms}, {true, 2.0, 1500ms, 4000ms},
        {true, 1.0, -800ms, 1000ms},  {true, 0.3, 1ms, 1000ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sinceSent.count());
        auto e = envelope(1, "a", 1000ms, c.playing);
        e.snapshot.playbackSpeed = c.speed;
        EXPECT_EQ(e.currentTargetPosition(sentAt + c.sinceSent), c.expected);
    }
}

TEST(PresentationSnapshot, SignatureChangesWithEverySourceField)
{
    const auto base = envelope(1, "a", 0ms, false).snapshot;
    // The parts are id, recorded address, live address, start time, handle and generation. A
    // missing part is written as "null", so the others keep their places.
    EXPECT_EQ(base.videoSignature(), "a|http://127.0.0.1:8249/v/a.m3u8|null|null|handle-1|null");
    auto moved = base;
    // Position and play state are left out of the signature; otherwise ordinary playback would
    // look like a new source.
    moved.position = 5000ms;
    moved.isPlaying = true;
    EXPECT_EQ(moved.videoSignature(), base.videoSignature());
    auto regenerated = base;
    regenerated.endpointGeneration = 2;
    EXPECT_NE(regenerated.videoSignature(), base.videoSignature());
    auto restarted = base;
    restarted.video.startTime = sentAt;
    EXPECT_EQ(restarted.videoSignature(),
              "a|http://127.0.0.1:8249/v/a.m3u8|null|2023-11-14T22:13:20.000Z|handle-1|null");
}

/*
 * Drives the controller through loads, seeks, failures, coordinator commands, lifecycle changes
 * and disposal, with one engine for the archive and one for the live stream. A command goes in at
 * the controller, the clock or the fake engine is moved on, and the test compares the controller's
 * value with the calls the engine recorded. Several tests hold back an engine's answer, since the
 * order in which commands and answers meet is what they check. Where a task is kept in a variable
 * instead of being run at once, the lines after it act while it is still pending.
 */
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include "tests/video_player/controller/controller_fixture.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

TEST(ZavroVideoPlayerController, StartsMutedAndEmptyAndLoadsIntoTheVodPlayer)
{
    ControllerFixture f;
    auto &c = *f.controller;
    EXPECT_EQ(c.value(), ZavroVideoPlayerValue{});
    EXPECT_TRUE(c.isMuted());
    EXPECT_FALSE(c.isPlaying());
    EXPECT_EQ(c.duration(), 0ms);

    ASSERT_TRUE(f.load(vodVideo()).ok());
    EXPECT_EQ(c.value().status, ZavroVideoPlayerStatus::kSuccess);
    EXPECT_TRUE(c.isPlaying());
    EXPECT_EQ(c.visiblePlayer(), c.vodPlayer());
    f.time.advance(500ms);
    EXPECT_EQ(c.duration(), 10s);
    f.vod().setPosition(1200ms);
    EXPECT_EQ(c.position(), 1200ms);
    // The video was loaded as 160 x 90; the size the engine reports replaces it in the value.
    f.vod().output->setRect(VideoSize{320, 180});
    EXPECT_EQ(c.value().video->size, (VideoSize{320, 180}));
}

TEST(ZavroVideoPlayerController, QuickTogglesFollowTheShownStateWhileTheEngineReportsLate)
{
    ControllerFixture f;
    auto &c = *f.controller;
    ASSERT_TRUE(f.load(vodVideo()).ok());
    ASSERT_TRUE(c.isPlaying());
    // From here the engine's own playing flag trails its commands. A toggle that went by it would
    // see the old state and repeat the last command.
    f.vod().lagPlayingReport = true;

    // Each press lands before the engine has reported the previous one.
    runTask(c.playOrPause());
    EXPECT_EQ(f.vod().pauses, 1);
    EXPECT_FALSE(c.isPlaying());
    // The load's autoplay has already counted, so the press is measured against this baseline.
    const auto playsBefore = f.vod().plays;
    runTask(c.playOrPause());
    EXPECT_EQ(f.vod().plays, playsBefore + 1) << "a press after a pause plays";
    EXPECT_EQ(f.vod().pauses, 1);
    EXPECT_TRUE(c.isPlaying());
    runTask(c.playOrPause());
    EXPECT_EQ(f.vod().pauses, 2) << "a press after a play pauses";
    EXPECT_FALSE(c.isPlaying());
}

TEST(ZavroVideoPlayerController, ANewerLoadSupersedesAnOlderOneWithoutAFailure)
{
    ControllerFixture f;
    // Keeps the opens unanswered, so the second load arrives while the first is still waiting.
    f.vod().autoOpen = false;
    auto first = f.controller->load(vodVideo("a"), {}, true);
    auto second = f.controller->load(vodVideo("b"), {}, true);
    const auto firstResult = runTask(std::move(first));
    ASSERT_FALSE(firstResult.ok());
    EXPECT_EQ(firstResult.failure().kind(), FailureKind::Cancelled);
    // The cancellation is for the first caller alone. The shared value already describes b and
    // must carry no failure from a.
    EXPECT_EQ(f.controller->value().status, ZavroVideoPlayerStatus::kLoading);
    EXPECT_EQ(f.controller->value().video->id, "b");
    EXPECT_FALSE(f.controller->value().failure);
    // One answer for each load's open.
    f.vod().answerOpen();
    f.vod().answerOpen();
    f.vod().setDuration(5s);
    EXPECT_TRUE(runTask(std::move(second)).ok());
}

TEST(ZavroVideoPlayerController, CoalescesSeeksAndClampsThemToTheDuration)
{
    ControllerFixture f;
    ASSERT_TRUE(f.load(vodVideo()).ok());
    f.time.advance(500ms);
    // The engine knows less than the displayed duration: the first seek waits for it, and the
    // next requests pile up meanwhile.
    f.vod().setDuration(8s);
    runTask(f.controller->seekTo(30s));
    runTask(f.controller->seekTo(-1s));
    runTask(f.controller->seekTo(4s));
    runTask(f.controller->seekTo(6s));
    runTask(f.controller->seekTo(6s));
    // The position shows the latest request at once, before the seek queue has settled.
    EXPECT_EQ(f.controller->position(), 6s);
    f.time.advance(5s);
    // Five requests end in two engine seeks. 30 s is cut to the 8 s the engine knows; of those
    // waiting behind it only the last, 6 s, is run.
    EXPECT_EQ(f.vod().seeks, (std::vector{8'000ms, 6'000ms}));
    EXPECT_FALSE(f.controller->isSeeking());
}

TEST(ZavroVideoPlayerController, ASpecificFailureIsNotReplacedByAGenericOne)
{
    struct Case
    {
        const char *name;
        Failure first;
        Failure second;
        FailureKind kept;
    };
    // A later failure replaces the first unless that would turn a network failure into an unknown
    // one. An open failure does not count as specific here, so unknown still takes its place.
    const std::vector<Case> cases = {
        {"network then unknown", Failure::network("n"), Failure::unknown("u"),
         FailureKind::Network},
        {"unknown then network", Failure::unknown("u"), Failure::network("n"),
         FailureKind::Network},
        {"open failure then unknown", Failure::playbackOpen("o"), Failure::unknown("u"),
         FailureKind::Unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        ASSERT_TRUE(f.load(vodVideo()).ok());
        f.controller->setFailure("a", c.first);
        // The loaded video is "a"; a failure reported for another id must not count, even between
        // two that do.
        f.controller->setFailure("other", Failure::notFound("x"));
        f.controller->setFailure("a", c.second);
        EXPECT_EQ(f.controller->value().status, ZavroVideoPlayerStatus::kFailure);
        EXPECT_EQ(f.controller->value().failure->kind(), c.kept);
        EXPECT_FALSE(f.controller->isPlaying());
    }
}

TEST(ZavroVideoPlayerController, LivePlayerErrorsReloadSilentlyOncePerCooldown)
{
    LogCapture logs;
    ControllerFixture f;
    ASSERT_TRUE(f.load(liveVideo(f.time.now() - 60s)).ok());
    EXPECT_EQ(f.controller->visiblePlayer(), f.controller->livePlayer());
    const auto opensBefore = f.live().opens.size();
    // Only the address matters to the message, so a video with an empty start time is enough to
    // supply it.
    const auto error = [&] { f.live().log("error", "Failed to open " + *liveVideo({}).liveUrl); };
    error();
    // The first error opens the stream once more and leaves the status at success, so nothing
    // shows in the value.
    EXPECT_EQ(f.live().opens.size(), opensBefore + 1);
    EXPECT_EQ(f.controller->value().status, ZavroVideoPlayerStatus::kSuccess);
    // Four seconds later the cooldown still runs, so the second error becomes a failure.
    f.time.advance(4s);
    error();
    EXPECT_EQ(f.controller->value().status, ZavroVideoPlayerStatus::kFailure);
    EXPECT_TRUE(logs.contains("inside cooldown — surfacing."));
}

TEST(ZavroVideoPlayerController, WithoutALiveSourceASeekLandsInTheLoadedArchive)
{
    LogCapture logs;
    ControllerFixture f;
    f.vod().openedDuration = 120s;
    ASSERT_TRUE(f.load(liveVideo(f.time.now() - 300s)).ok());
    // The archive knows 120 s although the live timeline shows 300 s.
    f.vod().setDuration(120s);
    // The timeline still runs to 300 s, but now nothing can play the part beyond the archive.
    f.controller->setLiveSourceAvailable(false);
    f.time.advance(500ms);
    EXPECT_EQ(f.controller->duration(), 300s);
    runTask(f.controller->seekTo(200s));
    // 200 s is past the archive, so the seek stops half a second before its end: 120 s - 500 ms =
    // 119.5 s. The 60 s below lies inside and passes unchanged.
    EXPECT_EQ(f.vod().seeks.back(), 119'500ms);
    EXPECT_TRUE(logs.contains("lands at 0:01:59.500000, the end of the loaded archive."));
    EXPECT_EQ(f.controller->visiblePlayer(), f.controller->vodPlayer());
    runTask(f.controller->seekTo(60s));
    EXPECT_EQ(f.vod().seeks.back(), 60s);
    EXPECT_EQ(f.controller->archiveEndWithoutLiveSource(), 120s);
}

TEST(ZavroVideoPlayerController, CoordinatorCommandsObeyTheirGenerations)
{
    ControllerFixture f;
    auto &c = *f.controller;
    // A close records its generation too, so after 5 an open with 3 is refused before it reaches
    // the engine.
    runTask(c.closeFromCoordinator(5));
    const auto stale = runTask(c.openFromCoordinator(3, false, vodVideo()));
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.failure().message(), "Stale coordinated renderer open.");
    EXPECT_TRUE(f.vod().opens.empty());

    f.vod().autoOpen = false;
    auto open = c.openFromCoordinator(6, false, vodVideo());
    // The open with 6 is still waiting for the engine when 7 overtakes it, so it ends with a
    // failure and not with a late success.
    c.supersedeFromCoordinator(7);
    const auto superseded = runTask(std::move(open));
    ASSERT_FALSE(superseded.ok());
    EXPECT_EQ(superseded.failure().message(), "Coordinated renderer open was superseded.");

    f.vod().autoOpen = true;
    // Generation 7 was announced by the supersede and is still accepted here: an equal generation
    // is current, a lower one is stale. That is why play with 6 does nothing and play with 7
    // works.
    ASSERT_TRUE(runTask(c.openFromCoordinator(7, false, vodVideo("b"))).ok());
    const int playsBefore = f.vod().plays;
    runTask(c.playFromCoordinator(6));
    EXPECT_EQ(f.vod().plays, playsBefore);
    runTask(c.playFromCoordinator(7));
    EXPECT_TRUE(c.isPlaying());
    runTask(c.closeFromCoordinator(7));
    EXPECT_FALSE(c.isPlaying());

    EXPECT_THROW(c.setTimelineOffsetFromCoordinator(-1ms), std::invalid_argument);
    // The offset is added to the engine's position, 90 + 2 = 92 s, and a negative one is rejected.
    c.setTimelineOffsetFromCoordinator(90s);
    f.vod().setPosition(2s);
    EXPECT_EQ(c.position(), 92s);
}

TEST(ZavroVideoPlayerController, DisposeClosesTheStreamsEvenWhenAPlayerNeverStops)
{
    LogCapture logs;
    FakeVideoPlayerFacility facility;
    // Has to be set before the controller is made, since it creates its engines then. With both
    // stops hanging, disposal can end only through its time limit.
    facility.prepare = [](FakePlayerState &s) { s.hangStop = true; };
    VirtualClock time;
    ManualAppLifecycle lifecycle;
    auto controller = std::make_unique<ZavroVideoPlayerControllerImpl>(
        PlaybackGate{}, "d", VideoPlayerEnvironment{&facility, &lifecycle, time.clock(), {}});
    bool valueClosed = false;
    bool positionClosed = false;
    auto values = controller->valueStream().listen([](auto &&) {}, {}, [&] { valueClosed = true; });
    auto positions =
        controller->positionStream().listen([](auto &&) {}, {}, [&] { positionClosed = true; });
    auto disposing = controller->disposeAsync();
    // The object goes while its disposal is still waiting, so the rest of that task must work
    // without it. The streams have to be closed by this point, or their listeners would never hear
    // the end.
    controller.reset();
    EXPECT_TRUE(valueClosed);
    EXPECT_TRUE(positionClosed);
    EXPECT_FALSE(facility.player(0).disposed);
    // The two waits may follow each other: after 3 s the first engine is disposed, after 6 s both
    // are, with one log line for each.
    time.advance(3s);
    EXPECT_TRUE(facility.player(0).disposed);
    time.advance(3s);
    runTask(std::move(disposing));
    EXPECT_TRUE(facility.player(1).disposed);
    EXPECT_EQ(logs.count("Player did not stop within 0:00:03.000000; disposing anyway."), 2);
    // Releases the stops that still hang before the facility is destroyed.
    for (auto &player : facility.players)
        player->stopGate.complete();
}

TEST(ZavroVideoPlayerController, HideShowResumePlaysOnceAndDetachReplacesTheRenderers)
{
    ControllerFixture f;
    ASSERT_TRUE(f.load(vodVideo()).ok());
    ASSERT_TRUE(f.vod().playing.value());
    f.lifecycle.post(AppLifecycleEvent::hidden);
    EXPECT_FALSE(f.vod().playing.value());
    // A return posts two events. If each of them resumed playback, the count below would be 3.
    f.lifecycle.post(AppLifecycleEvent::shown);
    f.lifecycle.post(AppLifecycleEvent::resumed);
    EXPECT_TRUE(f.vod().playing.value());
    EXPECT_EQ(f.vod().plays, 2); // the load's autoplay and one resumption

    const auto enginesBefore = f.facility.players.size();
    f.lifecycle.post(AppLifecycleEvent::detached);
    EXPECT_TRUE(f.vod().severed);
    // A repeated detach must not ask for further engines: after the return the count has grown by
    // one pair only.
    f.lifecycle.post(AppLifecycleEvent::detached);
    f.lifecycle.post(AppLifecycleEvent::shown);
    runUntil([&] { return f.facility.players.size() == enginesBefore + 2; });
    EXPECT_EQ(f.facility.players.size(), enginesBefore + 2);
    // The loader forgot the video, so loading it again opens it on the new renderer.
    ASSERT_TRUE(f.load(vodVideo()).ok());
    // The new pair keeps the order of the first, so its archive engine sits at the old count.
    EXPECT_EQ(f.facility.players[enginesBefore]->opens.size(), 1u);
}

TEST(ZavroVideoPlayerController, BackInSightALivePictureReopensAtItsEdgeAndAnArchiveOneGoesOn)
{
    struct Case
    {
        const char *name;
        /// Where the live video is watched when the App hides: none at its edge.
        std::optional<std::chrono::milliseconds> behindTheEdgeAt;
    };
    for (const Case c : {Case{"at the live edge", std::nullopt}, Case{"in the archive", 10s}}) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        // The archive holds 55 s of a stream that began 60 s ago, so 10 s lies inside it and the
        // live edge does not.
        f.vod().openedDuration = 55s;
        ASSERT_TRUE(f.load(liveVideo(f.time.now() - 60s)).ok());
        if (c.behindTheEdgeAt)
            runTask(f.controller->seekTo(*c.behindTheEdgeAt));
        auto &watched = c.behindTheEdgeAt ? f.vod() : f.live();
        ASSERT_TRUE(watched.playing.value());
        // The load and the seek above have already opened and sought, so the return is measured
        // against these counts.
        const auto liveOpens = f.live().opens.size();
        const auto vodSeeks = f.vod().seeks.size();

        f.lifecycle.post(AppLifecycleEvent::hidden);
        EXPECT_FALSE(watched.playing.value());
        f.time.advance(20s);
        f.lifecycle.post(AppLifecycleEvent::shown);
        f.lifecycle.post(AppLifecycleEvent::resumed);
        runUntil([&] { return watched.playing.value(); });
        EXPECT_TRUE(watched.playing.value());
        EXPECT_TRUE(f.controller->isPlaying());
        if (c.behindTheEdgeAt) {
            // The user chose the archive: it goes on where it stood, the live stream stays shut.
            EXPECT_EQ(f.controller->visiblePlayer(), f.controller->vodPlayer());
            EXPECT_EQ(f.live().opens.size(), liveOpens);
            EXPECT_EQ(f.vod().seeks.size(), vodSeeks);
        } else {
            // The edge is 20 s further on: the stream opens again there, not in the archive.
            EXPECT_EQ(f.controller->visiblePlayer(), f.controller->livePlayer());
            EXPECT_EQ(f.live().opens.size(), liveOpens + 1);
            EXPECT_EQ(f.vod().seeks.size(), vodSeeks);
            // 60 s at the load and 20 s hidden give at least 80 s; a position equal to the
            // duration means playback stands at the edge.
            EXPECT_GE(f.controller->position(), 80s);
            EXPECT_EQ(f.controller->position(), f.controller->duration());
        }
    }
}

TEST(ZavroVideoPlayerController, TheRecordingDurationIsTheArchivesOwnWhileLiveAndZeroOtherwise)
{
    ControllerFixture f;
    std::optional<std::chrono::milliseconds> recorded;
    auto subscription = f.controller->recordingDurationStream().listen(
        [&](const std::chrono::milliseconds &d) { recorded = d; });
    ASSERT_TRUE(f.load(liveVideo(f.time.now() - 60s)).ok());
    // The stream must give the archive engine's own length, 42 s, and not the 60 s of the live
    // timeline.
    f.vod().setDuration(42s);
    EXPECT_EQ(recorded, 42s);

    ASSERT_TRUE(f.load(vodVideo()).ok());
    f.vod().setDuration(50s);
    // For a plain archive the value is 0 although the engine has just reported 50 s.
    EXPECT_EQ(recorded, 0s);
}

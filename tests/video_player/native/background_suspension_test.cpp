/*
 * Tests the bookkeeping that pauses a player while the app is hidden and starts it again
 * afterwards. Suspending notes whether the target was playing and pauses it; a play or pause
 * requested in the meantime changes that note, and resuming acts on it. The target is a plain flag
 * with counters, reached through three callbacks.
 */
#include "video_player/native/background_suspension.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

struct Target
{
    bool playing = false;
    int plays = 0;
    int pauses = 0;
    // The callbacks change the same flag that the last one reports, so a pause made by suspend()
    // is visible to a later query.
    BackgroundSuspension suspension{Suspendable{[this]() -> QCoro::Task<> {
                                                    ++plays;
                                                    playing = true;
                                                    co_return;
                                                },
                                                [this]() -> QCoro::Task<> {
                                                    ++pauses;
                                                    playing = false;
                                                    co_return;
                                                },
                                                [this] { return playing; }}};
};

} // namespace

TEST(BackgroundSuspension, ResumesOnlyWhatWasPlayingOrAskedToPlay)
{
    struct Case
    {
        const char *name;
        bool playingAtSuspend;
        bool playWhileSuspended;
        bool pauseAfterThat;
        bool playingAfterResume;
    };
    // Playback after resume follows the last wish: a play asked while hidden starts a paused
    // target, and a pause after it takes that back.
    const Case cases[] = {
        {"was playing", true, false, false, true},
        {"was paused", false, false, false, false},
        {"play asked while hidden", false, true, false, true},
        {"play then pause while hidden", false, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Target t;
        t.playing = c.playingAtSuspend;
        test::runTask(t.suspension.suspend());
        EXPECT_FALSE(t.playing);
        if (c.playWhileSuspended) {
            EXPECT_TRUE(t.suspension.deferPlay());
        }
        if (c.pauseAfterThat)
            t.suspension.cancelDeferredPlay();
        test::runTask(t.suspension.resume());
        EXPECT_EQ(t.playing, c.playingAfterResume);
        // A play can be deferred only while suspended; after resume the call is refused.
        EXPECT_FALSE(t.suspension.deferPlay());
    }
}

TEST(BackgroundSuspension, QueuesOneStepPerChangeAndResetForgetsEverything)
{
    Target t;
    t.playing = true;
    test::runTask(t.suspension.suspend());
    // The target is already paused here. Were the second suspend to look at it again, it would
    // note "not playing" and the resume below would start nothing.
    test::runTask(t.suspension.suspend());
    EXPECT_EQ(t.pauses, 1);
    test::runTask(t.suspension.resume());
    test::runTask(t.suspension.resume());
    EXPECT_EQ(t.plays, 1);

    test::runTask(t.suspension.suspend());
    EXPECT_TRUE(t.suspension.deferPlay());
    // Drops both reasons to resume, the playback seen at suspend and the deferred play, so plays
    // stays at 1.
    t.suspension.reset();
    EXPECT_FALSE(t.suspension.isSuspended());
    test::runTask(t.suspension.resume());
    EXPECT_EQ(t.plays, 1);
}

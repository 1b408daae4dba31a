/*
 * Checks how the engine turns a session's state into progress, and when that progress is shown and
 * saved. The tests build the state by hand, change its delivered, queued and failed segments, and
 * then call the engine's compute, emit or publish step through the probe. The manual clock decides
 * which of the throttled emissions, held statuses and spaced saves have happened by then. No
 * transfer has to run, because the state alone determines the result.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

class SessionDownloadEngineProgressTest : public SessionDownloadEngineFixture
{
protected:
    /// A registered download of `segments` two-second segments of media "a" from the box, the
    /// first `delivered` of them on disk.
    ActiveDownloadState &download(int segments, int delivered, bool final = true)
    {
        // The engine is created and its pending work run first, so that work cannot mix with the
        // state added below.
        engine();
        settle();
        ActiveDownloadState state;
        state.sessionId = "s1";
        state.formatByMedia["a"] = "HlsH264";
        state.remoteUrlsByMedia["a"] = {{"http://box/hls/a/index.m3u8", MediaSource::Recorder}};
        // True means that the playlist has its end; the rule about a missing end of a recording is
        // tested with such playlists.
        state.manifestFinalByMedia["a"] = final;
        for (int i = 0; i < segments; ++i) {
            const auto name = "seg" + std::to_string(i) + ".ts";
            state.segmentsByMedia["a"].push_back({name, i, 2000ms, {}});
            if (i < delivered) {
                state.deliveredByMedia["a"].insert(name);
                state.bytesByMedia["a"] += 100;
            }
        }
        return SessionDownloadEngineProbe::add(engine(), std::move(state));
    }
    // Records the segment and its failure together, since the kind of failure decides whether a
    // missing end is forgiven. Repeating it for the same segment just overwrites the entries. The
    // index must exist, or at() throws.
    void giveUp(ActiveDownloadState &state, int index, const Failure &failure)
    {
        const auto &segment = state.segmentsByMedia["a"].at(std::size_t(index));
        state.failedByMedia["a"][segment.filename] = segment;
        state.failuresByMedia["a"].insert_or_assign(segment.filename, failure);
    }
};

} // namespace

// Ten deliveries at 0 to 90 ms give two emissions: the first at once, the other nine merged into
// one when the throttle ends.
TEST_F(SessionDownloadEngineProgressTest, ABurstOfDeliveriesEmitsAtOnceAndOnceMoreAfterTheThrottle)
{
    auto &state = download(20, 0);
    // One segment keeps waiting, so the session does not look idle during the burst.
    state.queue.add({"a", state.segmentsByMedia["a"][19]});
    const auto before = seen("s1").size();
    for (int i = 0; i < 10; ++i) {
        state.deliveredByMedia["a"].insert("seg" + std::to_string(i) + ".ts");
        SessionDownloadEngineProbe::scheduleEmit(engine(), state);
        advance(10ms);
    }
    EXPECT_EQ(seen("s1").size(), before + 1);
    advance(150ms);
    ASSERT_EQ(seen("s1").size(), before + 2);
    // The late emission shows the state at the time it is sent: ten delivered segments of two
    // seconds each.
    EXPECT_EQ(seen("s1").back().downloadedDuration(), 20s);
    advance(1s);
    EXPECT_EQ(seen("s1").size(), before + 2);
}

// A drop from Downloading is held back for two seconds, while a rise shows immediately and cancels
// a running hold. In the failure case nothing is emitted after 0 ms: 1999 ms still shows
// Downloading, and one millisecond later Failed appears by itself.
TEST_F(SessionDownloadEngineProgressTest, ALowerStatusShowsOnlyOnceItHeldForTwoSeconds)
{
    struct Step
    {
        std::chrono::milliseconds after;
        /// Whether segments wait for a worker; `fail` gives one up for good.
        bool active;
        bool fail;
        // False means that time alone passes, so a changed status must come from the engine's own
        // timer.
        bool emit;
        DownloadStatus shown;
    };
    struct Case
    {
        const char *name;
        DownloadStatus shownBefore;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a rise shows at once",
         DownloadStatus::Idle,
         {{0ms, true, false, true, DownloadStatus::Downloading}}},
        {"a pause of one second never shows",
         DownloadStatus::Downloading,
         {{0ms, false, false, true, DownloadStatus::Downloading},
          {1s, true, false, true, DownloadStatus::Downloading},
          {3s, true, false, false, DownloadStatus::Downloading}}},
        {"a failure that stays shows at the hold's end",
         DownloadStatus::Downloading,
         {{0ms, false, true, true, DownloadStatus::Downloading},
          {1999ms, false, true, false, DownloadStatus::Downloading},
          {1ms, false, true, false, DownloadStatus::Failed}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto &state = download(10, 4);
        // Sets the status the engine believes it showed last, against which it judges a rise or a
        // drop.
        state.emittedStatus = c.shownBefore;
        for (const auto &step : c.steps) {
            // Time passes before the state changes, so a hold that ends in this step sees what the
            // previous step left behind.
            advance(step.after);
            state.queue.clear();
            if (step.active)
                state.queue.add({"a", state.segmentsByMedia["a"][9]});
            if (step.fail)
                giveUp(state, 5, Failure::network("reset"));
            if (step.emit)
                SessionDownloadEngineProbe::emit(engine(), state);
            EXPECT_EQ(seen("s1").back().status, step.shown);
        }
        ASSERT_TRUE(runTask(engine().cancelSessionDownload("s1")).ok());
    }
}

// Segments missing at the end are cut from the length if they were not found or were damaged: 0
// and 1 delivered with 2 to 4 gone gives a complete video of 4 s. A network failure, a gap before
// a delivered segment, or no delivery at all keeps the full 10 s and fails.
TEST_F(SessionDownloadEngineProgressTest,
       TheMissingEndOfAFinishedRecordingIsLeftOutUnlessNothingCame)
{
    struct Case
    {
        const char *name;
        // Together, `delivered` and `givenUp` cover all five segments in each case, so none is
        // left open and the status is final.
        std::vector<int> delivered;
        std::vector<int> givenUp;
        Failure failure;
        DownloadStatus status;
        std::chrono::seconds total;
    };
    const Case cases[] = {
        {"the last three are not on the source",
         {0, 1},
         {2, 3, 4},
         Failure::notFound("gone"),
         DownloadStatus::Completed,
         4s},
        {"a damaged end counts as missing too",
         {0, 1, 2, 3},
         {4},
         Failure::decoding("not a transport stream"),
         DownloadStatus::Completed,
         8s},
        {"a network failure at the end is a failure",
         {0, 1, 2, 3},
         {4},
         Failure::network("reset"),
         DownloadStatus::Failed,
         10s},
        {"nothing of it on the source",
         {},
         {0, 1, 2, 3, 4},
         Failure::notFound("gone"),
         DownloadStatus::Failed,
         10s},
        {"a gap inside is a failure",
         {0, 2, 3, 4},
         {1},
         Failure::notFound("gone"),
         DownloadStatus::Failed,
         10s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto &state = download(5, 0);
        for (const auto index : c.delivered)
            state.deliveredByMedia["a"].insert("seg" + std::to_string(index) + ".ts");
        for (const auto index : c.givenUp)
            giveUp(state, index, c.failure);
        // Reads the computed result directly, without emitting, so neither the throttle nor the
        // hold on lower statuses has a part in it.
        const auto progress = SessionDownloadEngineProbe::compute(engine(), state);
        ASSERT_EQ(progress.media.size(), 1u);
        EXPECT_EQ(progress.media[0].status, c.status);
        EXPECT_EQ(progress.media[0].totalDuration, c.total);
        ASSERT_TRUE(runTask(engine().cancelSessionDownload("s1")).ok());
    }
}

// "b" has no playlist yet, so its 20 s come from the media itself and not from segments. "a" has
// two of five segments and nothing queued, and the session as a whole shows Paused.
TEST_F(SessionDownloadEngineProgressTest, AnUnresolvedVideoShowsItsOwnLengthAndPausesTheSession)
{
    auto &state = download(5, 2, false);
    state.unresolvedMedia["b"] = hlsMedia("b");
    const auto progress = SessionDownloadEngineProbe::compute(engine(), state);
    ASSERT_EQ(progress.media.size(), 2u);
    EXPECT_EQ(progress.media[1].mediaId, "b");
    EXPECT_EQ(progress.media[1].totalDuration, 20s);
    EXPECT_EQ(progress.media[1].status, DownloadStatus::Idle);
    EXPECT_EQ(progress.status, DownloadStatus::Paused);
    // The two neighbouring segments, 0 to 2 s and 2 to 4 s, are merged into a single range.
    EXPECT_EQ(progress.media[0].downloadedRanges,
              (std::vector<DownloadedMediaRange>{{0ms, 4000ms}}));
}

TEST_F(SessionDownloadEngineProgressTest, UnchangedStatusesArePersistedAtMostEveryFiveSeconds)
{
    engine();
    const auto progress = [](DownloadStatus media, std::chrono::milliseconds downloaded) {
        SessionDownloadProgress p;
        p.sessionId = "s1";
        // The session's status stays the same throughout, so the save at 3.5 s is due to the
        // status of the media alone.
        p.status = DownloadStatus::Downloading;
        MediaDownloadProgress m;
        m.mediaId = "a";
        m.status = media;
        m.downloadedDuration = downloaded;
        p.media = {m};
        return p;
    };
    struct Step
    {
        std::chrono::milliseconds after;
        DownloadStatus media;
        std::size_t persisted;
    };
    const Step steps[] = {
        {0ms, DownloadStatus::Downloading, 1}, {3s, DownloadStatus::Downloading, 1},
        {500ms, DownloadStatus::Paused, 2},    {1s, DownloadStatus::Paused, 2},
        {4500ms, DownloadStatus::Paused, 3},
    };
    std::chrono::milliseconds downloaded{0};
    for (const auto &step : steps) {
        advance(step.after);
        // Each publish carries a new duration, which shows that a changed duration by itself does
        // not force a save.
        downloaded += 1s;
        SessionDownloadEngineProbe::publish(engine(), progress(step.media, downloaded));
        settle();
        EXPECT_EQ(m_rows.persisted.size(), step.persisted);
    }
    // The last save holds the newest figures, five seconds, and not those skipped at 4.5 s.
    EXPECT_EQ(m_rows.persisted.back().media[0].downloadedDuration, downloaded);
}

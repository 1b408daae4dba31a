/*
 * Drives the engine's scheduling through a probe, without a network or real time. A state with its
 * queue is added to the engine, pump starts workers, and the fake downloader records each request
 * and either answers it or holds it open. Time moves only when the manual timer is advanced, and
 * the coroutines this wakes need a settle before results can be read. The tests cover the order of
 * takes, the sharing of workers, retries, stalls, source fallback and a stop while requests are
 * running.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "core/async/timer_source.h"
#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/fakes/fake_segment_download_service.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

DownloadQueueItem engineItem(const std::string &media, std::int64_t index)
{
    return {media, SegmentInfo{media + "_" + std::to_string(index) + ".ts", index, 2000ms, {}}};
}

/// Lets coroutines resumed on later turns of the loop run; bounded.
void settle()
{
    // A resumed coroutine may post further events, so one pass is not enough. The fixed number of
    // passes keeps an endless chain from hanging the test.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Holds one engine with both sources connected, wired to a fake downloader and a manual clock.
class SessionDownloadEngineTest : public testing::Test
{
protected:
    SessionDownloadEngineTest()
    {
        // Requests are stamped with the manual time, which lets a test compare the moments at
        // which they were made.
        m_downloader.now = [timers = m_timers] { return timers->elapsed(); };
        SessionDownloadEngineProbe::connect(m_engine, true, true);
    }
    ~SessionDownloadEngineTest() override
    {
        // Requests still held open are ended while the engine and the downloader exist, since
        // members are destroyed only after this body. The settle lets the waiting coroutines
        // finish.
        m_downloader.settleHeld(Failure::cancelled("test over"));
        settle();
    }

    // Registers a session and returns the state as the engine holds it, so a test can watch it
    // change while workers run. Without an explicit list each video has two sources, the recorder
    // first and the server second.
    ActiveDownloadState &
    session(const std::string &id, const std::vector<std::string> &media, int segments,
            std::vector<RemoteUrl> sources = {{"http://box/hls/index.m3u8", MediaSource::Recorder},
                                              {"https://cloud/v/stream.m3u8", MediaSource::Server}})
    {
        ActiveDownloadState state;
        state.sessionId = id;
        for (const auto &m : media) {
            state.formatByMedia[m] = "HlsH264";
            state.remoteUrlsByMedia[m] = sources;
            // The cloud copy names its segments relatively.
            state.cloudSegmentUrlsByMedia[m] = {};
        }
        // Goes through the videos inside each position, so two videos are queued as a_0, b_0, a_1,
        // b_1. With 0 segments the session is registered with an empty queue.
        for (int i = 0; i < segments; ++i)
            for (const auto &m : media)
                state.queue.add(engineItem(m, i));
        return SessionDownloadEngineProbe::add(m_engine, std::move(state));
    }

    // Fires the timers due within the step, then lets the woken coroutines run. Work that arms a
    // new timer does so only in that settle, so consecutive waits need separate calls.
    void advance(std::chrono::milliseconds by)
    {
        m_timers->advance(by);
        settle();
    }

    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    FakeSegmentDownloadService m_downloader;
    // Declared last because it is built from the two members above; it is also destroyed before
    // them. Its clock reads the same manual time as the timers, so both agree.
    SessionDownloadEngine m_engine{
        {m_downloader, m_timers,
         [timers = m_timers] { return std::chrono::steady_clock::time_point(timers->elapsed()); }}};
};

} // namespace

TEST_F(SessionDownloadEngineTest, TakesByPositionAndFromTheFocusWindowEveryThirdTake)
{
    struct Case
    {
        const char *name;
        std::vector<DownloadQueueItem> queue;
        std::optional<std::string> focus;
        std::int64_t focusIndex;
        std::vector<std::string> takes;
    };
    // In the second case takes 1 and 4 come from the focus video, giving b_50 and b_51, and the
    // takes between go by position. In the third, take 3 is by position and b_1 beats a_1 because
    // b has the focus. Take 4 would be a focus take, but b has nothing left, so a_1 follows.
    const Case cases[] = {
        {"no focus: media alternate position by position",
         {engineItem("a", 0), engineItem("a", 1), engineItem("b", 0), engineItem("b", 1)},
         std::nullopt,
         0,
         {"a_0.ts", "b_0.ts", "a_1.ts", "b_1.ts"}},
        {"focus window far ahead: its first, then two by position, then the next",
         {engineItem("a", 0), engineItem("a", 1), engineItem("a", 2), engineItem("b", 50),
          engineItem("b", 51), engineItem("b", 80)},
         "b",
         50,
         {"b_50.ts", "a_0.ts", "a_1.ts", "b_51.ts", "a_2.ts", "b_80.ts"}},
        {"the focus media wins equal positions and its oldest is a focus take",
         {engineItem("a", 0), engineItem("b", 0), engineItem("a", 1), engineItem("b", 1)},
         "b",
         0,
         {"b_0.ts", "a_0.ts", "b_1.ts", "a_1.ts"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case that is not added to the engine; take works on it directly
        // and no worker interferes.
        ActiveDownloadState state;
        for (const auto &queued : c.queue)
            state.queue.add(queued);
        state.focusMediaUuid = c.focus;
        state.focusIndex = c.focusIndex;
        std::vector<std::string> takes;
        while (!state.queue.isEmpty())
            takes.push_back(SessionDownloadEngineProbe::take(m_engine, state).segment.filename);
        EXPECT_EQ(takes, c.takes);
    }
}

TEST_F(SessionDownloadEngineTest, TheQueueTakesEachSegmentOnceAndNeverOneDeliveredOrInFlight)
{
    // Starts with an empty queue and is not pumped, so the queue changes only through the calls
    // below.
    auto &state = session("s1", {"a"}, 0);
    EXPECT_TRUE(state.queue.add(engineItem("a", 0)));
    EXPECT_FALSE(state.queue.add(engineItem("a", 0)));
    // Delivered segments are remembered by file name within their video, those in flight by the
    // key of the queue item. Segments 1 and 2 are refused on these two grounds and only 3 is
    // queued.
    state.deliveredByMedia["a"] = {"a_1.ts"};
    state.inFlightKeys = {engineItem("a", 2).key()};
    for (const auto index : {1, 2, 3})
        SessionDownloadEngineProbe::enqueue(m_engine, state, engineItem("a", index));
    // New items go ahead of what is queued: a_4 lands in front of a_0 and a_3, and the repeated
    // a_0 still appears once.
    state.queue.insertAll({engineItem("a", 4), engineItem("a", 0)});
    std::vector<std::string> queued;
    for (const auto &q : state.queue.items())
        queued.push_back(q.segment.filename);
    EXPECT_EQ(queued, (std::vector<std::string>{"a_4.ts", "a_0.ts", "a_3.ts"}));
}

TEST_F(SessionDownloadEngineTest, TheNextWorkerGoesToTheSessionWithFewestAndThePoolStopsAtThree)
{
    // Holding every request keeps its worker busy, which makes the limit of the pool visible.
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    session("s1", {"a"}, 5);
    session("s2", {"b"}, 5);
    SessionDownloadEngineProbe::pump(m_engine);
    settle();
    std::vector<std::string> media;
    for (const auto &call : m_downloader.calls)
        media.push_back(call.mediaId);
    // The first worker goes to s1, the second to s2, which has none yet. At one each the tie goes
    // to s1, and the third worker fills the pool although both queues still hold segments.
    EXPECT_EQ(media, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(SessionDownloadEngineProbe::activeWorkers(m_engine), 3);

    // One answer frees one worker, which goes to the session with fewer running.
    m_downloader.calls[1].outcome->complete(376);
    // Before the answer s1 had two requests running and s2 one. The answered request was b's, so
    // s2 drops to none and gets the free worker.
    settle();
    ASSERT_EQ(m_downloader.calls.size(), 4u);
    EXPECT_EQ(m_downloader.calls[3].mediaId, "b");
}

TEST_F(SessionDownloadEngineTest, AFailingSegmentIsRetriedAfterTwoAndFourSecondsThenGivenUp)
{
    m_downloader.answer = [](const auto &) {
        return std::optional<Result<std::int64_t>>(Failure::decoding("not a transport stream"));
    };
    // With a single source there is nothing to fall back to, so each failed request uses up a
    // whole attempt.
    auto &state = session("s1", {"a"}, 1, {{"http://box/hls/index.m3u8", MediaSource::Recorder}});
    SessionDownloadEngineProbe::pump(m_engine);
    settle();
    // Each wait is advanced on its own because the next retry is armed only after the previous
    // attempt has failed. The last 30 s show that no fourth attempt follows.
    advance(2s);
    advance(4s);
    advance(30s);
    std::vector<std::chrono::milliseconds> at;
    for (const auto &call : m_downloader.calls)
        at.push_back(call.at);
    // The second wait starts at the second attempt, so the third comes at 2 s + 4 s = 6 s.
    EXPECT_EQ(at, (std::vector<std::chrono::milliseconds>{0ms, 2000ms, 6000ms}));
    // Giving up records the segment by file name and keeps its failure, whose kind is that of the
    // answer.
    ASSERT_EQ(state.failedByMedia["a"].count("a_0.ts"), 1u);
    EXPECT_EQ(state.failuresByMedia["a"].at("a_0.ts").kind(), FailureKind::Decoding);
    EXPECT_EQ(state.pendingRetries, 0);
    EXPECT_TRUE(state.deliveredByMedia["a"].empty());
}

TEST_F(SessionDownloadEngineTest, AStalledRequestMovesOnToTheNextSource)
{
    m_downloader.answer = [](const FakeSegmentDownloadService::Call &call) {
        return call.baseUrl == "https://cloud/v/" ? std::optional<Result<std::int64_t>>(500)
                                                  : std::nullopt;
    };
    auto &state = session("s1", {"a"}, 1);
    SessionDownloadEngineProbe::pump(m_engine);
    settle();
    ASSERT_EQ(m_downloader.calls.size(), 1u);
    // One second short of the limit the request must still be alive; the next second reaches
    // exactly 60 s.
    advance(59s);
    EXPECT_FALSE(m_downloader.calls[0].cancellation->isCancelled());
    advance(1s);
    EXPECT_EQ(m_downloader.calls[0].cancellation->reason(), "no progress for 60 s");
    // The move to the next source happens within the same attempt, without waiting for a retry
    // timer.
    ASSERT_EQ(m_downloader.calls.size(), 2u);
    EXPECT_EQ(m_downloader.calls[1].baseUrl, "https://cloud/v/");
    EXPECT_EQ(state.deliveredByMedia["a"], std::set<std::string>{"a_0.ts"});
    EXPECT_EQ(state.bytesByMedia["a"], 500);
    EXPECT_TRUE(state.stallReported);
    // The stalled request and the successful one must both have removed their cancellation
    // handles.
    EXPECT_TRUE(state.activeCancellations.empty());
}

TEST_F(SessionDownloadEngineTest, ProgressKeepsARequestAliveAndTheRegisteredPathWaitsLonger)
{
    struct Case
    {
        const char *name;
        bool registered;
        bool progressEvery30s;
        // 0 s stands for a request that is not cancelled within the time simulated.
        std::chrono::seconds cancelledAfter;
    };
    const Case cases[] = {
        {"progress every 30 s", false, true, 0s},
        {"plain path, silent", false, false, 60s},
        {"registered path, silent", true, false, 360s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSegmentDownloadService downloader;
        downloader.registered = c.registered;
        downloader.answer = [](const auto &) { return std::nullopt; };
        auto timers = std::make_shared<ManualTimerSource>();
        downloader.now = [timers] { return timers->elapsed(); };
        {
            // The engine lives in an inner scope so that it is destroyed before the downloader and
            // the timers, and the settle after the scope runs whatever its end leaves behind.
            SessionDownloadEngine engine{
                {downloader, timers,
                 [timers] { return std::chrono::steady_clock::time_point(timers->elapsed()); }}};
            SessionDownloadEngineProbe::connect(engine, true, false);
            ActiveDownloadState state;
            state.sessionId = "s1";
            state.formatByMedia["a"] = "HlsH264";
            state.remoteUrlsByMedia["a"] = {{"http://box/hls/index.m3u8", MediaSource::Recorder}};
            state.queue.add(engineItem("a", 0));
            SessionDownloadEngineProbe::add(engine, std::move(state));
            SessionDownloadEngineProbe::pump(engine);
            settle();
            ASSERT_EQ(downloader.calls.size(), 1u);
            const auto cancellation = downloader.calls[0].cancellation;
            std::optional<std::chrono::milliseconds> cancelledAt;
            // 15 steps of 30 s reach 450 s, beyond the longer limit of 360 s. Both limits are
            // multiples of the step, so the cancellation is seen at its exact time.
            for (int step = 0; step < 15 && !cancelledAt; ++step) {
                timers->advance(30s);
                settle();
                // Cancellation is checked before progress is reported, so a report cannot hide a
                // limit that this step has just reached.
                if (cancellation->isCancelled())
                    cancelledAt = timers->elapsed();
                else if (c.progressEvery30s)
                    downloader.calls[0].onProgress();
            }
            if (c.cancelledAfter == 0s) {
                EXPECT_FALSE(cancelledAt);
            } else {
                EXPECT_EQ(cancelledAt, std::chrono::milliseconds(c.cancelledAfter));
            }
            downloader.settleHeld(Failure::cancelled("test over"));
            settle();
        }
        settle();
    }
}

TEST_F(SessionDownloadEngineTest, FallbackSkipsUnconnectedSourcesAndStopsAtACancellation)
{
    struct Case
    {
        const char *name;
        bool recorder;
        bool server;
        // Empty where the recorder is not connected, as it is then not asked. For a connected one
        // an empty answer would leave the request hanging.
        std::optional<Result<std::int64_t>> recorderAnswer;
        std::vector<std::string> asked;
        bool delivered;
    };
    // An unavailable box lets the next source be tried in the same attempt, whereas a cancelled
    // request ends it there: the cloud is connected in that case too, but must not be asked.
    const Case cases[] = {
        {"box down, cloud answers",
         true,
         true,
         Failure::sourceUnavailable(std::nullopt, "connection refused"),
         {"http://box/hls/", "https://cloud/v/"},
         true},
        {"box not connected", false, true, std::nullopt, {"https://cloud/v/"}, true},
        {"a cancelled request is final",
         true,
         true,
         Failure::cancelled("stop"),
         {"http://box/hls/"},
         false},
        {"no source connected", false, false, std::nullopt, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSegmentDownloadService downloader;
        const auto recorderAnswer = c.recorderAnswer;
        downloader.answer = [recorderAnswer](const FakeSegmentDownloadService::Call &call) {
            if (call.baseUrl == "http://box/hls/")
                return recorderAnswer;
            return std::optional<Result<std::int64_t>>(376);
        };
        auto timers = std::make_shared<ManualTimerSource>();
        {
            // The timers are not advanced in this test, so a retry cannot add requests and the
            // list holds those of the first attempt.
            SessionDownloadEngine engine{{downloader, timers}};
            SessionDownloadEngineProbe::connect(engine, c.recorder, c.server);
            ActiveDownloadState state;
            state.sessionId = "s1";
            state.formatByMedia["a"] = "HlsH264";
            state.remoteUrlsByMedia["a"] = {{"http://box/hls/index.m3u8", MediaSource::Recorder},
                                            {"https://cloud/v/stream.m3u8", MediaSource::Server}};
            state.cloudSegmentUrlsByMedia["a"] = {};
            state.queue.add(engineItem("a", 0));
            auto &added = SessionDownloadEngineProbe::add(engine, std::move(state));
            SessionDownloadEngineProbe::pump(engine);
            settle();
            std::vector<std::string> asked;
            for (const auto &call : downloader.calls)
                asked.push_back(call.baseUrl);
            EXPECT_EQ(asked, c.asked);
            EXPECT_EQ(added.deliveredByMedia["a"].count("a_0.ts"), c.delivered ? 1u : 0u);
            downloader.settleHeld(Failure::cancelled("test over"));
            settle();
        }
        settle();
    }
}

TEST_F(SessionDownloadEngineTest, AResultArrivingAfterTheStopChangesNothing)
{
    m_downloader.answer = [](const auto &) { return std::nullopt; };
    // Two segments in one session give two open requests: one to check for the cancellation, one
    // to answer late.
    auto &state = session("s1", {"a"}, 2);
    SessionDownloadEngineProbe::pump(m_engine);
    settle();
    ASSERT_EQ(m_downloader.calls.size(), 2u);
    // The state stays readable after the session is retired, and the checks below rely on that.
    SessionDownloadEngineProbe::retire(m_engine, state);
    EXPECT_TRUE(m_downloader.calls[0].cancellation->isCancelled());
    // Completes successfully, though its session has stopped. The result must count neither as
    // delivered nor as a failed attempt, and the worker it frees must not start another request.
    m_downloader.calls[1].outcome->complete(376);
    settle();
    EXPECT_TRUE(state.deliveredByMedia["a"].empty());
    EXPECT_TRUE(state.attempts.empty());
    EXPECT_EQ(state.pendingRetries, 0);
    EXPECT_TRUE(state.retryTimers.empty());
    EXPECT_TRUE(state.queue.isEmpty());
    EXPECT_EQ(state.activeWorkers, 0);
    EXPECT_EQ(m_downloader.calls.size(), 2u);
    EXPECT_EQ(SessionDownloadEngineProbe::activeWorkers(m_engine), 0);
}

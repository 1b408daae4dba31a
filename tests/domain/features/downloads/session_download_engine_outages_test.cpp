/*
 * Checks how the engine reacts when a download source refuses, throttles or rejects its requests.
 * The fixture wires a real engine to a fake downloader and a manual clock; a test puts a session's
 * state straight into the engine, pumps it so that workers send requests, then answers those
 * requests one by one by call number. Each answer, pump or clock step also runs the event loop, so
 * the engine has reacted before the next expectation. The engine sends at most three requests at
 * once here, and the growing list of recorded calls shows when it starts, pauses or resumes. Log
 * texts are checked where the timing or the cause is visible only there.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "core/async/timer_source.h"
#include "tests/core/stream/log_capture.h"
#include "tests/domain/features/downloads/session_download_engine_fixture.h"
#include "tests/fakes/fake_segment_download_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Names carry media and index, so a recorded request tells which segment it was for: media "a"
// with index 0 gives "a_0.ts", two seconds long.
DownloadQueueItem outageItem(const std::string &media, std::int64_t index)
{
    return {media, SegmentInfo{media + "_" + std::to_string(index) + ".ts", index, 2000ms, {}}};
}

// The kind of source matters beyond its address: log lines name it ("recorder"), and an
// authorization refresh is asked for per kind.
const RemoteUrl boxSource{"http://box/hls/index.m3u8", MediaSource::Recorder};
const RemoteUrl cloudSource{"https://cloud/v/stream.m3u8", MediaSource::Server};

// Returns copies in logging order, and an empty list when nothing matches. The level must match
// exactly, so a Warning search does not find the same text logged as Info.
std::vector<std::string> messages(const LogCapture &logs, LogLevel level, const std::string &part)
{
    std::vector<std::string> found;
    for (const auto &record : logs.records())
        if (record.level == level && record.message.find(part) != std::string::npos)
            found.push_back(record.message);
    return found;
}

/// The engine's worker side over a fake downloader whose every transfer the test holds and
/// answers, on virtual time; the box and the cloud are connected.
class SessionDownloadOutageTest : public testing::Test
{
protected:
    SessionDownloadOutageTest()
    {
        // The downloader reads the same manual clock as the engine. The lambda holds its own
        // shared pointer, so the clock lives as long as the callback does.
        m_downloader.now = [timers = m_timers] { return timers->elapsed(); };
        // An empty optional means "no answer yet": the call is recorded and its outcome stays open
        // until the test completes it.
        m_downloader.answer = [](const auto &) { return std::nullopt; };
        SessionDownloadEngineProbe::connect(m_engine, true, true);
    }
    ~SessionDownloadOutageTest() override
    {
        // Members are destroyed only after this body, so whatever still waits is answered while
        // the engine, clock and fake exist. The final loop run lets the continuations finish
        // before that.
        if (m_downloader.heldRecovery)
            m_downloader.heldRecovery->complete(false);
        m_downloader.settleHeld(Failure::cancelled("test over"));
        settleLoop();
    }

    // Builds a session without going through playlist loading and returns the engine's own copy of
    // the state, so a test sees each later change through the reference. The queue holds indices 0
    // to segments - 1 in order.
    ActiveDownloadState &session(const std::string &id, const std::string &media, int segments,
                                 std::vector<RemoteUrl> sources = {boxSource})
    {
        ActiveDownloadState state;
        state.sessionId = id;
        state.formatByMedia[media] = "HlsH264";
        state.remoteUrlsByMedia[media] = std::move(sources);
        state.cloudSegmentUrlsByMedia[media] = {};
        for (int i = 0; i < segments; ++i)
            state.queue.add(outageItem(media, i));
        return SessionDownloadEngineProbe::add(m_engine, std::move(state));
    }
    void pump()
    {
        SessionDownloadEngineProbe::pump(m_engine);
        settleLoop();
    }
    // Completes one recorded request and lets the engine react, which includes filling the freed
    // worker. A wrong call number throws through at() instead of reading past the end.
    void answer(std::size_t call, Result<std::int64_t> result)
    {
        m_downloader.calls.at(call).outcome->complete(std::move(result));
        settleLoop();
    }
    void advance(std::chrono::milliseconds by)
    {
        m_timers->advance(by);
        settleLoop();
    }
    // Lists segment names in request order, starting at call number `from`. After three requests,
    // asked(3) shows just the later ones, and is empty if there were none.
    std::vector<std::string> asked(std::size_t from = 0) const
    {
        std::vector<std::string> names;
        for (std::size_t i = from; i < m_downloader.calls.size(); ++i)
            names.push_back(m_downloader.calls[i].segment);
        return names;
    }
    std::vector<std::string> queued(const ActiveDownloadState &state) const
    {
        std::vector<std::string> names;
        for (const auto &queuedItem : state.queue.items())
            names.push_back(queuedItem.segment.filename);
        return names;
    }

    // The order of these members matters: the engine is built from the clock and the downloader,
    // so both must be declared before it. Destruction runs the other way, so the engine goes first
    // and the log capture last.
    LogCapture m_logs;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    FakeSegmentDownloadService m_downloader;
    SessionDownloadEngine m_engine{
        {m_downloader, m_timers,
         [timers = m_timers] { return std::chrono::steady_clock::time_point(timers->elapsed()); }}};
};

} // namespace

// Six segments and three workers: calls 0 to 2 are refused, call 3 is the first probe and call 4
// the second. The second probe succeeds, and the three workers then take three of the five
// remaining segments, which makes eight calls.
TEST_F(SessionDownloadOutageTest, ARefusingBoxIsPausedThenProbedByExactlyOneRequest)
{
    auto &state = session("s1", "a", 6);
    pump();
    ASSERT_EQ(asked(), (std::vector<std::string>{"a_0.ts", "a_1.ts", "a_2.ts"}));
    answer(0, Failure::sourceUnavailable(std::nullopt, "Connection refused"));
    // The requests already under way fail into the running pause without a word.
    answer(1, Failure::sourceUnavailable(std::nullopt, "Connection refused"));
    answer(2, Failure::sourceUnavailable(std::nullopt, "Connection refused"));
    EXPECT_EQ(messages(m_logs, LogLevel::Warning, "is unavailable").size(), 1u);
    EXPECT_TRUE(messages(m_logs, LogLevel::Info, "still unavailable").empty());
    const auto warning = messages(m_logs, LogLevel::Warning, "is unavailable").front();
    EXPECT_NE(warning.find("Download source recorder is unavailable (Connection refused); pausing "
                           "its requests for "),
              std::string::npos);
    // An outage costs no attempt: the segments wait in the queue.
    EXPECT_TRUE(state.attempts.empty());
    EXPECT_EQ(state.pendingRetries, 0);
    // The three refused segments are back beside the three that were never sent.
    EXPECT_EQ(queued(state).size(), 6u);
    EXPECT_EQ(m_downloader.calls.size(), 3u);

    // The first pause is at most 2 s; then one probe only, however long it takes.
    advance(2000ms);
    ASSERT_EQ(m_downloader.calls.size(), 4u);
    // The probe stays unanswered for five seconds and the pool is pumped by hand; neither may send
    // a second request to a source that has not yet answered.
    advance(5000ms);
    pump();
    EXPECT_EQ(m_downloader.calls.size(), 4u);

    // The probe fails again: a longer pause, logged as still unavailable.
    answer(3, Failure::sourceUnavailable(std::nullopt, "Connection refused"));
    EXPECT_EQ(messages(m_logs, LogLevel::Info, "still unavailable").size(), 1u);
    // Four seconds outlast the second pause, so the next call is again a single probe.
    advance(4000ms);
    ASSERT_EQ(m_downloader.calls.size(), 5u);
    answer(4, 376);
    EXPECT_EQ(messages(m_logs, LogLevel::Info, "Download source recorder is back after").size(),
              1u);
    // Back to three workers.
    EXPECT_EQ(m_downloader.calls.size(), 8u);
}

// Only a request sent after the outage began can prove that the source is back. Call 1 left at 0
// ms, the outage starts at 100 ms, and the success of call 1 therefore says nothing about the
// state of the box now.
TEST_F(SessionDownloadOutageTest, AnAnswerToARequestSentBeforeTheOutageDoesNotEndIt)
{
    session("s1", "a", 6);
    pump();
    ASSERT_EQ(m_downloader.calls.size(), 3u);
    // Separates the sending time from the outage's start. Without this step both would fall on the
    // same virtual instant and the order would be undecidable.
    advance(100ms);
    answer(0, Failure::sourceUnavailable(std::nullopt, "Connection refused"));
    answer(1, 376);
    EXPECT_TRUE(messages(m_logs, LogLevel::Info, "is back after").empty());
    // Four segments wait and a worker is free, so an outage ended by mistake would show up as a
    // fourth call.
    pump();
    EXPECT_EQ(m_downloader.calls.size(), 3u);
}

// Follows a single segment through one failed request per case. A spared segment goes straight
// back to the queue with no attempt noted; a counted one leaves the queue and waits as one pending
// retry. The pause of the source is the same either way.
TEST_F(SessionDownloadOutageTest, OnlyAGatewayErrorOrNoAnswerSparesTheSegmentItsAttempt)
{
    struct Case
    {
        const char *name;
        std::optional<int> status;
        bool attemptCounted;
    };
    const Case cases[] = {
        {"no answer at all", std::nullopt, false},
        {"bad gateway", 502, false},
        {"gateway time-out", 504, false},
        {"internal server error", 500, true},
        {"not implemented", 501, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own downloader, clock and engine, since a pause left over from the
        // previous case would keep the new request from being sent.
        FakeSegmentDownloadService downloader;
        downloader.answer = [](const auto &) { return std::nullopt; };
        auto timers = std::make_shared<ManualTimerSource>();
        {
            SessionDownloadEngine engine{
                {downloader, timers,
                 [timers] { return std::chrono::steady_clock::time_point(timers->elapsed()); }}};
            SessionDownloadEngineProbe::connect(engine, true, true);
            ActiveDownloadState fresh;
            fresh.sessionId = "s1";
            fresh.formatByMedia["a"] = "HlsH264";
            fresh.remoteUrlsByMedia["a"] = {cloudSource};
            fresh.cloudSegmentUrlsByMedia["a"] = {};
            fresh.queue.add(outageItem("a", 0));
            auto &state = SessionDownloadEngineProbe::add(engine, std::move(fresh));
            SessionDownloadEngineProbe::pump(engine);
            settleLoop();
            ASSERT_EQ(downloader.calls.size(), 1u);
            downloader.calls[0].outcome->complete(Failure::sourceUnavailable(
                c.status, "HTTP " + std::to_string(c.status.value_or(0))));
            settleLoop();
            // Attempts are keyed by media id, a slash and the file name, so equal file names in
            // two media do not share a count.
            EXPECT_EQ(state.attempts.count("a/a_0.ts"), c.attemptCounted ? 1u : 0u);
            EXPECT_EQ(state.pendingRetries, c.attemptCounted ? 1 : 0);
            EXPECT_EQ(state.queue.size(), c.attemptCounted ? 0u : 1u);
            // Every one of them pauses the cloud: nothing reaches it before the pause ends.
            timers->advance(500ms);
            settleLoop();
            SessionDownloadEngineProbe::pump(engine);
            settleLoop();
            EXPECT_EQ(downloader.calls.size(), 1u);
            downloader.settleHeld(Failure::cancelled("case over"));
            settleLoop();
        }
        // The engine is gone here but the downloader is not, so work still in the loop can finish
        // before the fake is destroyed.
        settleLoop();
    }
}

// A throttle answer concerns the whole pool, not one segment. With eight segments, calls 0 to 2 go
// out, call 0 is throttled, and six segments then wait although the workers become free.
TEST_F(SessionDownloadOutageTest, RetryAfterPausesEveryWorkerAndLowersTheirNumber)
{
    auto &state = session("s1", "a", 8);
    pump();
    ASSERT_EQ(m_downloader.calls.size(), 3u);
    answer(0, Failure::rateLimited(30s, "HTTP 429"));
    const auto warnings = messages(m_logs, LogLevel::Warning, "throttled by the server");
    ASSERT_EQ(warnings.size(), 1u);
    // Retry-After is honoured with up to a second on top, so that clients do not return at once.
    EXPECT_TRUE(std::regex_match(warnings[0],
                                 std::regex("Segment downloads are throttled by the server \\(HTTP "
                                            "429\\); pausing 30[0-9]{3} ms as asked by Retry-After "
                                            "and continuing with 1 worker\\(s\\)")))
        << warnings[0];
    // The throttled segment is back in the queue, and no attempt is counted.
    const auto waiting = queued(state);
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), "a_0.ts"), waiting.end());
    EXPECT_TRUE(state.attempts.empty());
    answer(1, 376);
    answer(2, 376);
    // 29.9 s is just short of the shortest possible pause of 30,000 ms, so no request may have
    // left yet.
    advance(29'900ms);
    EXPECT_EQ(m_downloader.calls.size(), 3u);
    // Brings the clock to 31 s, past the longest pause the pattern above admits (30,999 ms), so
    // the result does not depend on the extra part chosen.
    advance(1'100ms);
    // One worker now, taking the throttled segment first.
    EXPECT_EQ(asked(3), (std::vector<std::string>{"a_0.ts"}));
}

// Rejected access stops one session, not the source: the segments of A move from the queue to
// heldItems while one refresh runs, and B keeps using the same box. The first three calls
// alternate between the sessions, so A has two requests under way when the first is rejected.
TEST_F(SessionDownloadOutageTest, ARejectedSessionHoldsItsSegmentsAndResumesThemFirstWhenRefreshed)
{
    // Keeps the authorization refresh open until the test completes it, which gives time to look
    // at the recovering state.
    m_downloader.heldRecovery = std::make_shared<SharedOutcome<bool>>();
    auto &a = session("A", "a", 5);
    auto &b = session("B", "b", 5);
    pump();
    ASSERT_EQ(asked(), (std::vector<std::string>{"a_0.ts", "b_0.ts", "a_1.ts"}));
    answer(0, Failure::unauthorized("HTTP 401"));
    EXPECT_EQ(a.authorization, BatchAuthorization::Recovering);
    EXPECT_TRUE(a.queue.isEmpty());
    // The rejected a_0 plus a_2, a_3 and a_4 from the queue; a_1 is still under way and joins them
    // when its own rejection arrives.
    EXPECT_EQ(a.heldItems.size(), 4u);
    EXPECT_EQ(m_downloader.recoveries.size(), 1u);
    // B goes on alone; a second rejection of A while it recovers is held as well.
    EXPECT_EQ(asked(3), (std::vector<std::string>{"b_1.ts"}));
    answer(2, Failure::permissionDenied("HTTP 403"));
    EXPECT_EQ(a.heldItems.size(), 5u);
    EXPECT_EQ(m_downloader.recoveries.size(), 1u);
    EXPECT_EQ(asked(4), (std::vector<std::string>{"b_2.ts"}));
    EXPECT_EQ(b.authorization, BatchAuthorization::Granted);

    // B finishes what it holds; a video of A resolved meanwhile queues its first segment.
    b.queue.clear();
    // Calls 1, 3 and 4 are b_0, b_1 and b_2. With B's queue emptied, three free workers are left
    // for A, and the next requests show A's order alone.
    answer(1, 376);
    answer(3, 376);
    answer(4, 376);
    a.formatByMedia["c"] = "HlsH264";
    a.remoteUrlsByMedia["c"] = {boxSource};
    // Added to the queue directly, without a pump, while A is still recovering. It is not among
    // the five held segments that the log line counts.
    a.queue.add(outageItem("c", 0));
    m_downloader.heldRecovery->complete(true);
    settleLoop();
    EXPECT_EQ(a.authorization, BatchAuthorization::Granted);
    EXPECT_TRUE(a.heldItems.empty());
    // The held segments come back at the front: a_0 wins the tie with c_0.
    EXPECT_EQ(asked(5), (std::vector<std::string>{"a_0.ts", "c_0.ts", "a_1.ts"}));
    EXPECT_EQ(messages(m_logs, LogLevel::Info, "refreshed — resuming 5 segment(s)").size(), 1u);
}

// Follows a_0 from the box to the cloud, both rejecting it, and then to the refused refresh. From
// there the session is Denied for good: segments that fail or arrive later go to failedByMedia and
// are not requested.
TEST_F(SessionDownloadOutageTest, ARefreshThatHelpsNowhereGivesTheHeldSegmentsUp)
{
    int asks = 0;
    m_downloader.recoverAnswer = [&asks](const std::string &, MediaSource) {
        ++asks;
        return false;
    };
    auto &a = session("A", "a", 3, {boxSource, cloudSource});
    pump();
    ASSERT_EQ(m_downloader.calls.size(), 3u);
    // The box rejects; the fallback asks the cloud, which rejects too.
    answer(0, Failure::unauthorized("HTTP 401"));
    // All three segments were already sent, so a fourth call can only be a_0 again, this time from
    // the cloud.
    ASSERT_EQ(m_downloader.calls.size(), 4u);
    answer(3, Failure::unauthorized("HTTP 401"));
    // Both kinds of source are asked, and neither helped.
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(a.authorization, BatchAuthorization::Denied);
    // Only a_0 is given up so far, because a_1 and a_2 are still under way.
    EXPECT_EQ(a.failedByMedia["a"].size(), 1u);
    const auto warnings = messages(m_logs, LogLevel::Warning, "access was rejected");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Download of session A stopped: access was rejected "
                           "(UnauthorizedFailure: HTTP 401) and refreshing the authorization did "
                           "not help. 1 segment(s) not downloaded.");
    // Whatever comes back later is given up at once, and the pump leaves the session alone.
    m_downloader.answer = [](const auto &) {
        return std::optional<Result<std::int64_t>>(Failure::network("reset"));
    };
    // The downloader now answers new calls at once with a failure, so a retry or a fallback of a_1
    // could not stay open. Three seconds leave time for a delayed retry.
    answer(1, Failure::network("reset"));
    advance(3s);
    EXPECT_TRUE(a.failedByMedia["a"].count("a_1.ts"));
    const auto callsBefore = m_downloader.calls.size();
    SessionDownloadEngineProbe::enqueue(m_engine, a, outageItem("a", 7));
    pump();
    EXPECT_EQ(m_downloader.calls.size(), callsBefore);
    EXPECT_TRUE(a.queue.isEmpty());
    EXPECT_TRUE(a.failedByMedia["a"].count("a_7.ts"));
    // a_7 was never requested, so it is listed as failed but has no failure of its own.
    EXPECT_FALSE(a.failuresByMedia["a"].count("a_7.ts"));
}

// One segment with two sources: the box refuses, the cloud is tried at once and fails too. With
// both paused, the next request must come when the shorter pause ends, not the longer one.
TEST_F(SessionDownloadOutageTest, WithEverySourcePausedThePoolWakesAtTheEarliestPauseEnd)
{
    auto &state = session("s1", "a", 1, {boxSource, cloudSource});
    pump();
    ASSERT_EQ(m_downloader.calls.size(), 1u);
    answer(0, Failure::sourceUnavailable(std::nullopt, "Connection refused"));
    ASSERT_EQ(m_downloader.calls.size(), 2u);
    EXPECT_EQ(m_downloader.calls[1].baseUrl, "https://cloud/v/");
    answer(1, Failure::sourceUnavailable(502, "HTTP 502"));
    // The segment is queued again; no worker starts while both sources are paused.
    ASSERT_EQ(queued(state), (std::vector<std::string>{"a_0.ts"}));
    pump();
    EXPECT_EQ(m_downloader.calls.size(), 2u);

    // Pause lengths vary from run to run, so the test reads them from the log instead of expecting
    // fixed values.
    const std::regex pause("pausing its requests for ([0-9]+) ms");
    std::vector<long> pauses;
    for (const auto &text : messages(m_logs, LogLevel::Warning, "is unavailable")) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, pause)) << text;
        pauses.push_back(std::stol(match[1]));
    }
    ASSERT_EQ(pauses.size(), 2u);
    const auto earliest = *std::min_element(pauses.begin(), pauses.end());
    // Both pauses were armed at the same virtual instant; steps of 10 ms find the wake-up.
    long woke = -1;
    // `at` equals the virtual time passed since the pauses began. With an earliest pause of 1234
    // ms, the request goes out during the step to 1240 ms, and the next round records 1240, which
    // lies within the 10 ms allowed below. The bound exceeds the longest first pause of 2 s.
    for (long at = 0; at <= 2100 && woke < 0; at += 10) {
        if (m_downloader.calls.size() > 2)
            woke = at;
        else
            advance(10ms);
    }
    ASSERT_GE(woke, 0);
    EXPECT_GE(woke, earliest);
    EXPECT_LE(woke, earliest + 10);
    EXPECT_EQ(m_downloader.calls.size(), 3u);
}

TEST_F(SessionDownloadOutageTest, DisposingTheEngineStopsItsThrottleAndOutageWakeUps)
{
    // The cloud throttles one transfer and the box, the session's only source, refuses another:
    // the throttle pause and the wake-up at the box's pause end are both armed.
    session("s1", "a", 4);
    pump();
    ASSERT_EQ(m_downloader.calls.size(), 3u);
    answer(0, Failure::rateLimited(30s, "HTTP 429"));
    answer(1, Failure::sourceUnavailable(std::nullopt, "Connection refused"));
    answer(2, 376);
    // Makes sure that wake-ups are really armed, or the count of zero after disposal would prove
    // nothing.
    ASSERT_GE(m_timers->activeTimers(), 2u);
    m_engine.dispose();
    settleLoop();
    EXPECT_EQ(m_timers->activeTimers(), 0u) << "a wake-up of the disposed engine is still armed";
    const auto calls = m_downloader.calls.size();
    // Sixty seconds pass both pauses. Three of the four segments were still waiting, so a
    // surviving wake-up would have had something to request.
    advance(60s);
    EXPECT_EQ(m_downloader.calls.size(), calls);
}

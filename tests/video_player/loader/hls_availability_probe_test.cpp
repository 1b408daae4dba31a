/*
 * Runs the availability probe against scripted answers on a virtual clock, so half a minute of
 * retries takes no real time. A test fills the server, starts the probe through runProbe and moves
 * the clock in steps until the run is marked done. It then compares the reported events, the final
 * result and the times and timeouts of the requests. The clock must be set on the server before
 * the probe starts, since every request reads it.
 */
#include "video_player/loader/hls_availability_probe.h"

#include "tests/support/run_task.h"
#include "tests/video_player/player_test_support.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// Answers one scripted answer per request, each after `answerAfter` of virtual time; records
/// when and with which timeout each request was made.
struct ScriptedServer
{
    std::vector<ProbeAnswer> answers;
    // Given once the script is used up, and only after the request's full timeout has passed.
    std::optional<ProbeAnswer> fallback;
    std::vector<std::chrono::milliseconds> requestedAt;
    std::vector<std::chrono::milliseconds> timeouts;
    VirtualClock *time = nullptr;

    ProbeHttpClient client()
    {
        // Captures the server by pointer, so the server must outlive the probe. The address and
        // the headers are ignored.
        return [this](std::string, std::chrono::milliseconds timeout,
                      std::map<std::string, std::string>) { return answer(timeout); };
    }
    QCoro::Task<ProbeAnswer> answer(std::chrono::milliseconds timeout)
    {
        requestedAt.push_back(time->timers->elapsed());
        timeouts.push_back(timeout);
        // Scripted answers come back without any virtual time passing, so the gaps between such
        // requests are purely the probe's own waits.
        if (!answers.empty()) {
            auto next = answers.front();
            answers.erase(answers.begin());
            co_return next;
        }
        // No answer at all: the request runs into its timeout.
        co_await sleepFor(time->clock(), timeout);
        co_return fallback.value_or(
            ProbeAnswer{std::make_exception_ptr(TimeoutException("t")), false, std::nullopt});
    }
};

ProbeAnswer status(int code, bool noSource = false)
{
    return {nullptr, noSource, code};
}

// What one probe reported: each progress event in order, and the returned result, which stays
// empty after a cancellation.
struct ProbeRun
{
    std::vector<ProbeProgress> events;
    std::optional<ProbeProgress> result;
    bool done = false;
};

// `probe` and `run` are held by reference across suspensions, so both must live until the run is
// done; the token is shared.
QCoro::Task<> runProbe(HlsAvailabilityProbe &probe, std::shared_ptr<ProbeCancelToken> token,
                       ProbeRun &run)
{
    run.result = co_await probe.probe("http://127.0.0.1:1/live.m3u8", token, {},
                                      [&run](const ProbeProgress &p) { run.events.push_back(p); });
    run.done = true;
}

} // namespace

TEST(HlsAvailabilityProbe, EndsAsTheAnswersSayAndWaitsLongerEachTime)
{
    struct Case
    {
        const char *name;
        std::vector<ProbeAnswer> answers;
        std::optional<ProbeAnswer> fallback; // answered to every later request
        ProbeProgress expected;
        // Counts the events before the final one; -1 leaves the number unchecked.
        int waitingEvents;
        std::vector<std::chrono::milliseconds> requestedAt; // checked when not empty
    };
    // The waits double: 250, 500 and 1000 ms put the requests of the first case at 0, 250, 750 and
    // 1750 ms.
    const std::vector<Case> cases = {
        {"503 three times then 200",
         {status(503), status(503), status(503), status(200)},
         std::nullopt,
         ProbeReady{},
         3,
         {0ms, 250ms, 750ms, 1750ms}},
        {"401 at once",
         {status(401)},
         std::nullopt,
         ProbeFailed{LiveStreamUnavailableReason::AuthorizationFailed, 401},
         0,
         {0ms}},
        {"no source beats a 200",
         {status(200, true)},
         std::nullopt,
         ProbeFailed{LiveStreamUnavailableReason::NoReachableSource, 200},
         0,
         {0ms}},
        {"404 until the budget ends",
         {},
         status(404),
         ProbeFailed{LiveStreamUnavailableReason::UpstreamGone, 404},
         -1,
         {}},
        {"unreachable",
         {},
         std::nullopt,
         ProbeFailed{LiveStreamUnavailableReason::NetworkError, std::nullopt},
         -1,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock time;
        ScriptedServer server;
        server.time = &time;
        server.answers = c.answers;
        server.fallback = c.fallback;
        HlsAvailabilityProbe probe(time.clock(), server.client());
        ProbeRun run;
        auto task = runProbe(probe, std::make_shared<ProbeCancelToken>(), run);
        // At most 400 steps of 250 ms, 100 s of virtual time and far beyond the probe's 30 s. A
        // probe that does not end fails the assertion below and does not hang the test.
        for (int i = 0; i < 400 && !run.done; ++i)
            time.advance(250ms);
        ASSERT_TRUE(run.done);
        EXPECT_EQ(run.result, c.expected);
        EXPECT_EQ(run.events.back(), c.expected);
        if (c.waitingEvents >= 0) {
            // The final event is taken off, leaving the waiting ones.
            EXPECT_EQ(int(run.events.size()) - 1, c.waitingEvents);
        }
        if (!c.requestedAt.empty()) {
            EXPECT_EQ(server.requestedAt, c.requestedAt);
        }
        // The budget is 30 s; the rest is room for the clock's steps.
        EXPECT_LE(time.timers->elapsed(), 31s);
        for (const auto timeout : server.timeouts)
            EXPECT_LE(timeout, 12s);
        if (std::string(c.name) == "503 three times then 200") {
            // The first refusal comes at 0 ms and the third at 750 ms, after waits of 250 and 500
            // ms.
            EXPECT_EQ(run.events[0], (ProbeProgress{ProbeWaiting{1, 0ms, 503}}));
            EXPECT_EQ(run.events[2], (ProbeProgress{ProbeWaiting{3, 750ms, 503}}));
        }
    }
}

TEST(HlsAvailabilityProbe, LimitsTheLastAttemptToTheRemainingBudget)
{
    VirtualClock time;
    ScriptedServer server;
    server.time = &time;
    HlsAvailabilityProbe probe(time.clock(), server.client());
    ProbeRun run;
    auto task = runProbe(probe, std::make_shared<ProbeCancelToken>(), run);
    for (int i = 0; i < 400 && !run.done; ++i)
        time.advance(250ms);
    // Unanswered requests: 12 s, wait 250 ms, 12 s, wait 500 ms, then what is left of 30 s.
    EXPECT_EQ(server.timeouts, (std::vector<std::chrono::milliseconds>{12s, 12s, 5250ms}));
}

TEST(HlsAvailabilityProbe, ACancelledProbeEndsWithoutATerminalEvent)
{
    VirtualClock time;
    ScriptedServer server;
    server.time = &time;
    // The second answer is there for a retry, which would add another event if the cancellation
    // were ignored.
    server.answers = {status(503), status(503)};
    HlsAvailabilityProbe probe(time.clock(), server.client());
    auto token = std::make_shared<ProbeCancelToken>();
    ProbeRun run;
    auto task = runProbe(probe, token, run);
    // The first answer needs no virtual time, so the probe is already in its first wait before the
    // clock moves.
    EXPECT_EQ(run.events.size(), 1u);
    token->cancel();
    // Longer than the 250 ms wait, so a retry would have come due.
    time.advance(1s);
    ASSERT_TRUE(run.done);
    // Cancelling gives no result at all, neither ready nor failed.
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.events.size(), 1u);
}

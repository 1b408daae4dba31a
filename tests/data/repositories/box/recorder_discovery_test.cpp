/*
 * Runs recorder discovery in virtual time against a scripted network and checks the round results
 * it emits, the probes it sends, the address it stores and the lines it logs. One shared Network
 * object holds the answers and records probes and writes, and DiscoveryHarness hands functions
 * over that object to the discovery as its options. A test scripts answers, starts rounds with
 * watch(), kick() or discover(), then moves the clock with advance() or advanceUntilEvents(),
 * since a scripted probe answers only once that clock has passed its delay. The last two tests
 * cover the subnet sweep: the order of its candidates and the pause between two sweeps.
 */
#include "data/repositories/box/recorder_discovery.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/box/recorder_compatibility.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

RecorderHealth boxAt(const std::string &url, const std::string &id, std::string version = "1.0")
{
    RecorderHealth health;
    health.recorderBaseUrl = url;
    health.recorderId = id;
    health.version = std::move(version);
    health.needsSetup = false;
    // A URL containing "local" stands for a host name and gets no direct URL; any other URL is its
    // own direct URL. Tests choose between the two cases just by how they spell the address.
    health.directUrl = url.find("local") == std::string::npos ? std::optional(url) : std::nullopt;
    return health;
}

/// The boxes that answer in virtual time: per URL a health (or none) after a delay.
struct Network
{
    struct Answer
    {
        // Left empty, the probe still takes its full delay and then reports no box, so a silent
        // address costs virtual time too.
        std::optional<RecorderHealth> health;
        std::chrono::milliseconds delay{100};
    };
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::map<std::string, Answer> answers;
    std::vector<std::string> probed;
    std::optional<std::string> stored;
    // An empty entry records a clearing of the stored URL, so clears and saves appear in one
    // sequence.
    std::vector<std::optional<std::string>> writes;

    void up(const std::string &url, const std::string &id, std::chrono::milliseconds delay = 100ms)
    {
        answers[url] = Answer{boxAt(url, id), delay};
    }
    // Keeps the delay of an address that was scripted before; an unknown address gets an entry
    // with the default 100 ms.
    void down(const std::string &url) { answers[url].health.reset(); }
    int probesOf(const std::string &url) const
    {
        return int(std::count(probed.begin(), probed.end(), url));
    }
};

// Parameters are taken by value because they must live in the coroutine frame across the wait; a
// reference to a caller's string could dangle by the time the timer fires.
QCoro::Task<std::optional<RecorderHealth>> answerOf(std::shared_ptr<Network> net, std::string url)
{
    net->probed.push_back(url);
    const auto it = net->answers.find(url);
    // The answer is copied before the wait, so up() or down() called during the delay affects
    // later probes but not the one in flight. An address without an entry acts as a box that is
    // down, after 100 ms.
    const auto answer = it == net->answers.end() ? Network::Answer{} : it->second;
    auto done = std::make_shared<SharedOutcome<bool>>();
    // The callback holds its own reference to the outcome, and the timer is a local of the
    // coroutine, so both last until the wait has ended.
    auto timer = net->timers->createTimer([done] { done->complete(true); });
    timer->start(answer.delay);
    co_await SharedOutcome<bool>::wait(done);
    co_return answer.health;
}

QCoro::Task<Result<std::optional<std::string>>> readStored(std::shared_ptr<Network> net)
{
    co_return net->stored;
}

QCoro::Task<Result<void>> writeStored(std::shared_ptr<Network> net, std::optional<std::string> url)
{
    net->stored = url;
    net->writes.push_back(std::move(url));
    co_return Result<void>();
}

// Says that no disconnect is ever planned, so a scripted failure always stands as an unexpected
// one.
class ExpectedNever final : public ExpectedBoxDisconnectNotifier
{
public:
    bool isExpected() const override { return false; }
    void expectDisconnect() override {}
    void clear() override {}
};

/// Discovery over scripted probes: `coldUrls` are what the cold sources would find.
class DiscoveryHarness
{
public:
    explicit DiscoveryHarness(std::vector<std::string> coldUrls = {"http://192.168.8.50"},
                              std::function<void(RecorderDiscoveryOptions &)> adjust = {})
    {
        RecorderDiscoveryOptions options;
        options.timers = net->timers;
        options.clock = [timers = net->timers] { return timers->elapsed(); };
        // The lambdas capture the shared pointer to the network rather than the harness, so a
        // probe that is still suspended keeps the network alive by itself.
        options.healthProbe = [n = net](std::string url) { return answerOf(n, std::move(url)); };
        std::vector<ColdProbe> cold;
        for (const auto &url : coldUrls)
            cold.push_back([n = net, url] { return answerOf(n, url); });
        options.coldProbes = std::move(cold);
        // An explicitly empty list leaves the sweep nothing to probe; a test that needs a sweep
        // replaces it through `adjust`.
        options.subnetProbeUrls = std::vector<std::string>{};
        options.guestBoxes = guests;
        options.expectedDisconnect = std::make_shared<ExpectedNever>();
        options.loadPersistedUrl = [n = net] { return readStored(n); };
        options.persistUrl = [n = net](std::string url) { return writeStored(n, std::move(url)); };
        options.clearPersistedUrl = [n = net] { return writeStored(n, std::nullopt); };
        // Runs after all defaults are set and before the discovery is created, so a test can
        // override any of them. Since it is called inside the constructor, it may capture the
        // test's locals by reference.
        if (adjust)
            adjust(options);
        discovery = RecorderDiscovery::create(std::move(options));
        m_logs = LogHub::instance().records().listen([this](const LogRecord &record) {
            // Info is the lowest level kept, so logsContaining() cannot see debug lines, and lines
            // of other log keys are left out.
            if (record.key == "RecorderDiscovery" && record.level >= LogLevel::Info)
                logs.push_back(record);
        });
    }
    ~DiscoveryHarness()
    {
        // Cancelled first so that rounds finishing during the final advance add no more events.
        // The members are still alive here, which the log listener needs because it keeps writing
        // to `logs`.
        m_watch.cancel();
        // Every timer falls due, so every coroutine of the discovery ends before the test does.
        advance(120s);
    }

    void watch()
    {
        m_watch = discovery->watch().listen(
            [this](const DiscoveryRoundResult &result) { events.push_back(result); });
    }
    // Moves the clock in steps of at most 50 ms and runs the Qt event loop after each, e.g. 120 ms
    // as 50, 50 and 20. Work resumed by one timer can thus arm the next one near its proper time,
    // instead of at the end of one large jump.
    void advance(std::chrono::milliseconds by)
    {
        for (auto step = 0ms; step < by; step += 50ms) {
            net->timers->advance(std::min(50ms, by - step));
            QCoreApplication::processEvents();
        }
    }
    /// Advances until `count` events arrived (at most a minute of virtual time).
    bool advanceUntilEvents(std::size_t count)
    {
        // 1200 steps of 50 ms make the minute. `count` is the total since the events were last
        // cleared, not a number of further events, and more than `count` may be there on return if
        // one step delivers several.
        for (int i = 0; i < 1200 && events.size() < count; ++i)
            advance(50ms);
        return events.size() >= count;
    }
    // Without a level, records of every captured level count.
    int logsContaining(const std::string &text, std::optional<LogLevel> level = {}) const
    {
        return int(std::count_if(logs.begin(), logs.end(), [&](const LogRecord &r) {
            return r.message.find(text) != std::string::npos && (!level || r.level == *level);
        }));
    }

    std::shared_ptr<Network> net = std::make_shared<Network>();
    std::shared_ptr<GuestBoxRegistry> guests = std::make_shared<GuestBoxRegistry>();
    std::shared_ptr<RecorderDiscovery> discovery;
    std::vector<DiscoveryRoundResult> events;
    std::vector<LogRecord> logs;

private:
    // Both subscriptions are declared after the vectors their callbacks fill, so they are
    // destroyed before them.
    Subscription m_watch;
    Subscription m_logs;
};

// Builds the health with boxAt(), as the scripted network does, so a test can compare whole
// results. This holds for boxes with the default version "1.0".
DiscoveryRoundResult found(const std::string &url, const std::string &id, DirectProbeOutcome d)
{
    return DiscoveryRoundResult{boxAt(url, id), d};
}

constexpr auto none = DirectProbeOutcome::NotAttempted;
constexpr auto failed = DirectProbeOutcome::Failed;
constexpr auto succeeded = DirectProbeOutcome::Succeeded;

} // namespace

TEST(RecorderDiscovery, ACachedBoxThatStopsAnsweringIsKeptForTwoFailuresAndDroppedAtTheThird)
{
    DiscoveryHarness h;
    const std::string url = "http://192.168.8.50";
    h.net->up(url, "box-1");
    h.watch();
    ASSERT_TRUE(h.advanceUntilEvents(2));
    // The cold race finds the box without a direct probe; from the second round on, the cached
    // address is probed directly, hence the different outcome.
    EXPECT_EQ(h.events[0], found(url, "box-1", none));
    EXPECT_EQ(h.events[1], found(url, "box-1", succeeded));

    h.net->down(url);
    ASSERT_TRUE(h.advanceUntilEvents(6));
    const std::vector<DiscoveryRoundResult> expected = {
        {std::nullopt, failed}, {std::nullopt, failed}, {std::nullopt, failed}};
    // Events 2, 3 and 4 are the three failed probes of the cached address. The cache is checked
    // after event 5, when the third failure has already dropped it.
    EXPECT_EQ(std::vector(h.events.begin() + 2, h.events.begin() + 5), expected);
    EXPECT_FALSE(h.discovery->cachedHealth().has_value());
    // The next round goes cold: the last-known-good URL first, then the race.
    EXPECT_EQ(h.events[5], (DiscoveryRoundResult{std::nullopt, failed}));
    EXPECT_EQ(h.logsContaining("cached URL unreachable after 3 probes"), 1);
}

TEST(RecorderDiscovery, ACachedBoxKnownOnlyByHostNameFailsAsNotAttempted)
{
    const std::string url = "http://zavro-box.local";
    // The name contains "local", so the box carries no direct URL. Its failed rounds therefore
    // report `none`, where a numeric address would report `failed`.
    DiscoveryHarness h({url});
    h.net->up(url, "box-1");
    h.watch();
    ASSERT_TRUE(h.advanceUntilEvents(1));
    h.net->down(url);
    ASSERT_TRUE(h.advanceUntilEvents(4));
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(h.events[i], (DiscoveryRoundResult{std::nullopt, none}));
    // No numeric address was ever seen, so nothing was remembered or written.
    EXPECT_TRUE(h.discovery->knownGoodUrls().empty());
    EXPECT_TRUE(h.net->writes.empty());
}

TEST(RecorderDiscovery, AKickSupersedesTheRunningRoundAndASecondKickChangesNothing)
{
    const std::string url = "http://192.168.8.50";
    DiscoveryHarness h({url});
    // The 4 s delay keeps the first round running when the kicks arrive at 1 s.
    h.net->up(url, "box-1", 4s);
    h.watch();
    h.advance(1s);
    h.discovery->kick();
    h.discovery->kick();
    ASSERT_TRUE(h.advanceUntilEvents(2));
    // A superseded round still emits an empty result, so a watcher sees one event for it and one
    // for the round that replaced it.
    EXPECT_EQ(h.events[0], (DiscoveryRoundResult{std::nullopt, none}));
    EXPECT_EQ(h.logsContaining("stage=cancelled"), 1);
    EXPECT_EQ(h.events[1], found(url, "box-1", none));
    // The superseded round's answer was not cached; the kick's own round found the box.
    EXPECT_EQ(h.net->probesOf(url), 2);
}

TEST(RecorderDiscovery, DiscoverJoinsTheRunningRoundAndAKickWithoutWatchersReachesNoStream)
{
    const std::string url = "http://192.168.8.50";
    DiscoveryHarness h({url});
    h.net->up(url, "box-1", 2s);
    h.discovery->kick();
    h.advance(500ms);
    std::optional<DiscoveryRoundResult> joined;
    // The lambda captures nothing and takes the discovery by value, so its coroutine does not
    // depend on the closure. `joined` is written through a pointer and has to outlive the task.
    auto join = [](std::shared_ptr<RecorderDiscovery> d,
                   std::optional<DiscoveryRoundResult> *out) -> QCoro::Task<> {
        *out = co_await d->discover();
    };
    auto task = join(h.discovery, &joined);
    h.advance(3s);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(*joined, found(url, "box-1", none));
    // discover() was called 500 ms into a round whose probe takes 2 s. A single probe shows that
    // it waited for that round instead of starting another.
    EXPECT_EQ(h.net->probesOf(url), 1);
    EXPECT_TRUE(h.events.empty());
}

TEST(RecorderDiscovery, ARoundPastItsBudgetEndsAtTwelveSecondsAndCountsForNoAlert)
{
    // A step before the race that does not end: the override address hangs.
    const std::string hanging = "http://192.168.8.99";
    DiscoveryHarness h({"http://192.168.8.50"},
                       [&](RecorderDiscoveryOptions &options) { options.overrideUrl = hanging; });
    h.net->up(hanging, "box-9", 30s);
    h.watch();
    // The two advances bracket the deadline: no result at 11.9 s, one result at 12.1 s. The
    // override would answer only at 30 s, so the deadline alone can end this round.
    h.advance(11900ms);
    EXPECT_TRUE(h.events.empty());
    h.advance(200ms);
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_EQ(h.events[0], (DiscoveryRoundResult{std::nullopt, none}));
    EXPECT_EQ(h.logsContaining("stage=round_deadline"), 1);
}

TEST(RecorderDiscovery, TheRaceBudgetEndsWithTheFallbackOrWithNothing)
{
    struct Case
    {
        const char *name;
        bool fallbackAnswers;
        std::optional<std::string> expectedId;
    };
    for (const auto &c : {Case{"a demoted box answered", true, "box-old"},
                          Case{"nobody answered", false, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        const std::string slow = "http://192.168.8.60";
        const std::string demoted = "http://192.168.8.61";
        DiscoveryHarness h({slow, demoted});
        // Answers long after the race is over, so it keeps the race open to the end of its budget
        // but can never win it.
        h.net->up(slow, "box-new", 30s);
        if (c.fallbackAnswers)
            h.net->up(demoted, "box-old");
        // The demotion comes before the watch, so the quick answer of box-old cannot win the race
        // outright and is held as the fallback.
        h.discovery->rejectRecorder("box-old", "1.0");
        h.advance(1s);
        h.events.clear();
        h.watch();
        ASSERT_TRUE(h.advanceUntilEvents(1));
        EXPECT_EQ(h.events[0].health ? std::optional(h.events[0].health->recorderId) : std::nullopt,
                  c.expectedId);
        if (!c.fallbackAnswers) {
            // With no fallback the round must end through the budget of the race itself, before
            // the deadline of the whole round is reached.
            EXPECT_EQ(h.logsContaining("round_deadline"), 0);
        }
    }
}

TEST(RecorderDiscovery, TheAlertIsRaisedOnceAfterFiveFailedRoundsAndAgainAtInfoForTheSameBox)
{
    const std::string url = "http://192.168.8.50";
    DiscoveryHarness h({url});
    h.net->up(url, "box-1");
    h.watch();
    ASSERT_TRUE(h.advanceUntilEvents(1));
    h.net->down(url);
    // One find plus six failures: the alert comes at the fifth failure, and the sixth round shows
    // that it is not repeated.
    ASSERT_TRUE(h.advanceUntilEvents(1 + 6));
    EXPECT_EQ(h.logsContaining("discovery persistently failing", LogLevel::Warning), 1);
    EXPECT_EQ(h.logsContaining("(box box-1, 5 cycles"), 1);

    h.net->up(url, "box-1");
    // Event 8 is the box coming back, which ends the failing streak. The five failures after it
    // reach the alert threshold again, but for the same box the line is logged at Info and the
    // Warning count stays at 1.
    ASSERT_TRUE(h.advanceUntilEvents(8));
    ASSERT_TRUE(h.events[7].health.has_value());
    h.net->down(url);
    ASSERT_TRUE(h.advanceUntilEvents(8 + 5));
    EXPECT_EQ(h.logsContaining("discovery persistently failing", LogLevel::Warning), 1);
    EXPECT_EQ(h.logsContaining("discovery persistently failing", LogLevel::Info), 1);
}

TEST(RecorderDiscovery, ABorrowedGuestBoxIsNoBoxAndIsNotRemembered)
{
    const std::string url = "http://192.168.8.70";
    DiscoveryHarness h({url});
    h.net->up(url, "guest-box");
    // The harness and the discovery share this registry, so an id remembered after the discovery
    // was created still counts. The box answers its probe, yet the round reports no health.
    h.guests->remember("guest-box");
    h.watch();
    ASSERT_TRUE(h.advanceUntilEvents(1));
    EXPECT_EQ(h.events[0], (DiscoveryRoundResult{std::nullopt, none}));
    EXPECT_TRUE(h.discovery->knownGoodUrls().empty());
    EXPECT_EQ(h.logsContaining("ignoring borrowed guest box guest-box"), 1);
}

TEST(RecorderDiscovery, KnownGoodMemoryHoldsEightBoxesAndOneAddressPerBox)
{
    // Nine boxes in turn, each the only one that answers while it is found.
    std::vector<std::string> urls;
    for (int i = 1; i <= 9; ++i)
        urls.push_back("http://192.168.8." + std::to_string(100 + i));
    DiscoveryHarness memory(urls);
    for (int i = 0; i < 9; ++i) {
        memory.net->up(urls[i], "box-" + std::to_string(i + 1));
        // The task is kept in a variable while the clock moves. The closure itself is a temporary
        // that is gone after this statement, so the discovery is passed as a parameter, which
        // lives in the coroutine frame.
        auto round = [](std::shared_ptr<RecorderDiscovery> d) -> QCoro::Task<> {
            co_await d->discover();
        }(memory.discovery);
        // 13 s is longer than the 12 s limit of a round, so each round is over before the next one
        // is requested.
        memory.advance(13s);
        // Drop the cache so the next round goes cold.
        for (int k = 0; k < 3; ++k) {
            memory.net->down(urls[i]);
            auto drop = [](std::shared_ptr<RecorderDiscovery> d) -> QCoro::Task<> {
                co_await d->discover();
            }(memory.discovery);
            memory.advance(13s);
        }
    }
    const auto urlsKept = memory.discovery->knownGoodUrls();
    ASSERT_EQ(urlsKept.size(), 8u);
    // The newest address comes first. Nine boxes were found at .101 to .109, so .109 leads the
    // list and .101, the oldest, was pushed out.
    EXPECT_EQ(urlsKept.front(), urls[8]);
    EXPECT_EQ(std::find(urlsKept.begin(), urlsKept.end(), urls[0]), urlsKept.end());
    EXPECT_EQ(memory.net->stored, std::optional(urls[8]));

    // The same box at a new address keeps only its newest one.
    const std::string moved = "http://192.168.8.200";
    DiscoveryHarness same({urls[0], moved});
    same.net->up(urls[0], "box-1");
    same.watch();
    ASSERT_TRUE(same.advanceUntilEvents(1));
    same.net->down(urls[0]);
    same.net->up(moved, "box-1");
    // Six events leave room for the first find, three failures that drop the cached address, and
    // the cold round that meets box-1 again at .200.
    ASSERT_TRUE(same.advanceUntilEvents(6));
    EXPECT_EQ(same.discovery->knownGoodUrls(), std::vector<std::string>{moved});
    EXPECT_EQ(same.discovery->lastKnownGoodUrl(), std::optional(moved));
    EXPECT_EQ(same.net->stored, std::optional(moved));
}

TEST(RecorderDiscovery, DemotingTheLastKnownGoodBoxHandsItOnOrClearsTheStoredUrl)
{
    const std::string a = "http://192.168.8.101";
    const std::string b = "http://192.168.8.102";
    DiscoveryHarness h({a, b});
    h.net->up(b, "box-b", 50ms);
    auto first = [](std::shared_ptr<RecorderDiscovery> d) -> QCoro::Task<> {
        co_await d->discover();
    }(h.discovery);
    h.advance(13s);
    ASSERT_EQ(h.net->stored, std::optional(b));
    // No box ever answered at `a`, so no other remembered box can take over: the memory becomes
    // empty and the stored URL is cleared.
    h.discovery->rejectRecorder("box-b", "1.0");
    h.advance(13s);
    EXPECT_EQ(h.net->stored, std::nullopt);
    EXPECT_TRUE(h.discovery->knownGoodUrls().empty());
    EXPECT_EQ(h.logsContaining("recorder box-b is no longer last-known-good (replacement: none)"),
              1);
}

TEST(RecorderDiscovery, ADemotedCachedBoxWithoutAlternativeIsSearchedAtMostEveryTwentySeconds)
{
    const std::string only = "http://192.168.8.50";
    const std::string other = "http://192.168.8.90";
    DiscoveryHarness h({only, other});
    h.net->up(only, "box-1");
    h.watch();
    ASSERT_TRUE(h.advanceUntilEvents(1));
    std::vector<std::string> demoted;
    auto rejections =
        h.discovery->rejections().listen([&](const std::string &id) { demoted.push_back(id); });
    h.discovery->rejectRecorder("box-1", "1.0");
    // Repeating the same rejection has no effect: one id on the stream and one log line.
    h.discovery->rejectRecorder("box-1", "1.0");
    EXPECT_EQ(demoted, std::vector<std::string>{"box-1"});
    EXPECT_EQ(h.logsContaining("recorder box-1 demoted: hello rejected (hello_rejected)"), 1);
    ASSERT_TRUE(h.advanceUntilEvents(2));
    EXPECT_EQ(h.events[1].health->recorderId, "box-1");
    const int searchesAfterDemotion = h.net->probesOf(other);
    // `other` never answers and is probed only by a full race, so its probe count is the number of
    // races: one for the first find and one right after the demotion.
    EXPECT_EQ(searchesAfterDemotion, 2);
    // Rounds every 5 s keep the demoted box; the full race waits 20 s since the last one.
    h.advance(15s);
    EXPECT_EQ(h.net->probesOf(other), searchesAfterDemotion);
    // 25 s have now passed since the race that followed the demotion, which allows exactly one
    // more.
    h.advance(10s);
    EXPECT_EQ(h.net->probesOf(other), searchesAfterDemotion + 1);
    EXPECT_EQ(h.discovery->cachedHealth()->recorderId, "box-1");
    // A new software version lifts the demotion.
    h.net->answers[only].health->version = "1.1";
    h.advance(6s);
    EXPECT_TRUE(h.discovery->isPreferred(*h.discovery->cachedHealth()));
}

TEST(RecorderDiscovery, ThePersistedUrlIsProbedFirstOnlyWhenNumeric)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> stored;
        bool answers;
        DirectProbeOutcome outcome;
    };
    const Case cases[] = {
        {"empty store", std::nullopt, false, none},
        {"host-name URL is discarded", std::string("http://zavro-box.local"), false, none},
        {"numeric URL that answers", std::string("http://192.168.8.30"), true, succeeded},
        {"numeric URL that is gone", std::string("http://192.168.8.30"), false, failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without cold sources the stored URL is the only way to find a box, so the outcome
        // depends on it alone.
        DiscoveryHarness h(std::vector<std::string>{});
        // Must be set before watch(), because the store returns whatever it holds at the moment it
        // is read.
        h.net->stored = c.stored;
        if (c.answers)
            h.net->up("http://192.168.8.30", "box-1");
        h.watch();
        ASSERT_TRUE(h.advanceUntilEvents(1));
        EXPECT_EQ(h.events[0].directProbe, c.outcome);
        EXPECT_EQ(h.events[0].health.has_value(), c.answers);
        EXPECT_EQ(h.net->probesOf("http://zavro-box.local"), 0);
    }
}

TEST(SubnetSweep, WalksUpwardFromTheOwnAddressAndWraps)
{
    const auto candidates = subnetSweepCandidates({"192.168.8.37", "127.0.0.1", "8.8.8.8"});
    // The 254 host addresses of the /24 network minus the own one. The walk runs from .38 to .254,
    // wraps to .1 and ends at .36; the loopback and the public address add no candidates.
    ASSERT_EQ(candidates.size(), 253u);
    EXPECT_EQ(candidates[0], "http://192.168.8.38");
    EXPECT_EQ(candidates[1], "http://192.168.8.39");
    EXPECT_EQ(candidates[candidates.size() - 2], "http://192.168.8.35");
    EXPECT_EQ(candidates.back(), "http://192.168.8.36");
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), "http://192.168.8.37"), 0);

    struct Case
    {
        const char *address;
        bool isPrivate;
    };
    // The private 172 block spans 172.16 to 172.31, so 172.32 is outside. Network and broadcast
    // addresses, a missing octet and an octet above 255 are refused even within a private range.
    for (const auto &c :
         {Case{"10.1.2.3", true}, Case{"172.16.0.9", true}, Case{"172.32.0.9", false},
          Case{"192.168.1.255", false}, Case{"192.168.1.0", false}, Case{"192.168.1", false},
          Case{"192.168.1.256", false}, Case{"8.8.8.8", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isPrivateIpv4Host(c.address), c.isPrivate);
    }
}

TEST(SubnetSweep, ASecondSweepWithinTwentySecondsGivesNothingAtOnce)
{
    const std::string cached = "http://192.168.8.50";
    const std::string swept = "http://192.168.8.51";
    DiscoveryHarness h({cached}, [&](RecorderDiscoveryOptions &options) {
        options.subnetProbeUrls = std::vector<std::string>{swept};
        // Removes the pause between searches for an alternative to the demoted box, so the 20 s
        // limit of the sweep is the only thing left that can hold back a second sweep.
        options.alternativeSearchInterval = 0ms;
    });
    h.net->up(cached, "box-1");
    h.watch();
    ASSERT_TRUE(h.advanceUntilEvents(1));
    h.discovery->rejectRecorder("box-1", "1.0");
    ASSERT_TRUE(h.advanceUntilEvents(2));
    EXPECT_EQ(h.net->probesOf(swept), 1);
    ASSERT_TRUE(h.advanceUntilEvents(4));
    // Two more rounds searched without probing the swept address again; once another 20 s have
    // passed, exactly one new sweep follows.
    EXPECT_EQ(h.net->probesOf(swept), 1);
    h.advance(20s);
    EXPECT_EQ(h.net->probesOf(swept), 2);
}

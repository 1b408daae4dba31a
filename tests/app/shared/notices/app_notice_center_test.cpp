/*
 * Drives an AppNoticeCenter on virtual time and checks which notices it shows, queues, parks and
 * closes. Each table case acts on a Harness of its own, and the test then compares the visible,
 * queued and parked ids and the log of callbacks, order included. Time moves only through
 * `timers->advance`, so an expiry can be checked to the millisecond. A notice without a duration
 * is sticky: no timer ends it.
 */
#include "app/shared/notices/app_notice_center.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

using Ids = std::vector<std::string>;
using V = AppNoticeVariant;

/// A centre on virtual time that logs every notice's closing and dismissal.
struct Harness
{
    // Declared before the centre, whose initializer takes it.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    AppNoticeCenter centre{timers};
    // Filled by the callbacks in the order they run, so a case can check their sequence as well as
    // their number.
    Ids log;

    void add(const std::string &id, V variant, std::optional<std::chrono::milliseconds> duration,
             AppNoticeSource source = AppNoticeSource::Direct)
    {
        centre.upsert(spec(id, variant, duration, source));
    }
    // The callbacks capture `this`, so the harness must stay in place while the centre holds the
    // notice. Neither onTap nor onAction is set.
    AppNoticeSpec spec(const std::string &id, V variant,
                       std::optional<std::chrono::milliseconds> duration,
                       AppNoticeSource source = AppNoticeSource::Direct)
    {
        AppNoticeSpec spec;
        spec.id = id;
        spec.message = id;
        spec.variant = variant;
        spec.duration = duration;
        spec.source = source;
        spec.onClosed = [this, id] { log.push_back("closed " + id); };
        spec.onDismiss = [this, id] { log.push_back("dismissed " + id); };
        return spec;
    }
    // Fills all three places with notices that neither time nor a newcomer can move.
    void sticky3()
    {
        add("s1", V::Info, std::nullopt);
        add("s2", V::Info, std::nullopt);
        add("s3", V::Info, std::nullopt);
    }
    // Fills all three places with timed notices of equal priority, t1 being the oldest.
    void timedInfo3()
    {
        add("t1", V::Info, 6s);
        add("t2", V::Info, 6s);
        add("t3", V::Info, 6s);
    }
    Ids visible() const
    {
        Ids ids;
        for (const auto &spec : centre.visible())
            ids.push_back(spec.id);
        return ids;
    }
};

} // namespace

TEST(AppNoticeCenter, FollowsItsRulesForShowingQueueingDisplacingAndClearing)
{
    const auto service = AppNoticeSource::NotificationService;
    struct Case
    {
        const char *what;
        // May hold expectations of its own for states in between; the fields below describe the
        // end state only.
        std::function<void(Harness &)> act;
        Ids visible;
        Ids queued;
        Ids parked;
        Ids log;
    };
    const Case cases[] = {
        {"a fourth timed notice of equal priority waits",
         [](Harness &h) {
             h.timedInfo3();
             h.add("t4", V::Info, 6s);
         },
         {"t1", "t2", "t3"},
         {"t4"},
         {},
         {}},
        {"a timed warning displaces the oldest info, which never comes back",
         [](Harness &h) {
             // The warning outranks the infos, so t1, the oldest, is closed rather than queued.
             // The place freed by t2 therefore stays empty.
             h.timedInfo3();
             h.add("w", V::Warning, 10s);
             h.centre.remove("t2");
         },
         {"t3", "w"},
         {},
         {},
         {"closed t1", "closed t2"}},
        {"a sticky newcomer displaces the weakest timed one, even an error",
         [](Harness &h) {
             // Being sticky counts for more than the variant: n is only a success, yet it pushes
             // out the timed error e.
             h.add("e", V::Error, 5s);
             h.add("s1", V::Warning, std::nullopt);
             h.add("s2", V::Info, std::nullopt);
             h.add("n", V::Success, std::nullopt);
         },
         {"s1", "s2", "n"},
         {},
         {},
         {"closed e"}},
        {"with three sticky notices every newcomer waits until one goes",
         [](Harness &h) {
             // Even errors cannot displace a sticky notice. When s1 goes, e moves up because it is
             // older than n at the same priority.
             h.sticky3();
             h.add("e", V::Error, 5s);
             h.add("n", V::Error, std::nullopt);
             h.centre.remove("s1");
         },
         {"s2", "s3", "e"},
         {"n"},
         {},
         {"closed s1"}},
        {"promotion takes the highest priority, then the oldest, and starts its timer then",
         [](Harness &h) {
             // The info i is the oldest in the queue, but both warnings outrank it, and w1 came
             // before w2. The 6 s of w1 start when it is shown, so it is still there after 5999 ms
             // and gone 1 ms later, which lets w2 in.
             h.sticky3();
             h.add("i", V::Info, 6s);
             h.add("w1", V::Warning, 6s);
             h.add("w2", V::Warning, 6s);
             h.timers->advance(60s); // queued notices do not age
             h.centre.remove("s1");
             h.timers->advance(5999ms);
             EXPECT_EQ(h.visible(), (Ids{"s2", "s3", "w1"}));
             h.timers->advance(1ms);
         },
         {"s2", "s3", "w2"},
         {"i"},
         {},
         {"closed s1", "closed w1"}},
        {"upserting a visible id restarts its timer and keeps its place",
         [](Harness &h) {
             // Restarted at 5 s, a now ends at 11 s instead of 6 s: it is still visible at 10 s
             // and gone one second later. The upsert itself closes nothing, so "closed a" is
             // logged once.
             h.add("a", V::Info, 6s);
             h.add("b", V::Info, 20s);
             h.timers->advance(5s);
             h.centre.upsert(h.spec("a", V::Info, 6s));
             h.timers->advance(5s);
             EXPECT_EQ(h.visible(), (Ids{"a", "b"}));
             h.timers->advance(1s);
         },
         {"b"},
         {},
         {},
         {"closed a"}},
        {"upserting a queued id changes its priority without showing it",
         [](Harness &h) {
             // As an error q2 overtakes the older q1, but it has to wait for s1 to leave.
             h.sticky3();
             h.add("q1", V::Info, 6s);
             h.add("q2", V::Info, 6s);
             h.centre.upsert(h.spec("q2", V::Error, 6s));
             EXPECT_EQ(h.visible(), (Ids{"s1", "s2", "s3"}));
             h.centre.remove("s1");
         },
         {"s2", "s3", "q2"},
         {"q1"},
         {},
         {"closed s1"}},
        {"dismiss runs onClosed then onDismiss; removal and expiry only onClosed",
         [](Harness &h) {
             h.add("a", V::Info, std::nullopt);
             h.add("b", V::Info, std::nullopt);
             h.add("c", V::Success, 4s);
             h.centre.dismiss("a");
             h.centre.remove("b");
             h.timers->advance(4s);
         },
         {},
         {},
         {},
         {"closed a", "dismissed a", "closed b", "closed c"}},
        {"a tap without onTap keeps the notice; an action without onAction removes it",
         [](Harness &h) {
             // Neither notice has a handler for the call it gets. Removal through the action runs
             // onClosed but not onDismiss.
             h.add("a", V::Info, std::nullopt);
             h.add("b", V::Info, std::nullopt);
             h.centre.activateTap("a");
             h.centre.activateAction("b");
         },
         {"a"},
         {},
         {},
         {"closed b"}},
        {"clearing takes timed service notices from screen and queue, and nothing else",
         [service](Harness &h) {
             // To be cleared a notice must be both timed and from the service: box-connection is
             // sticky and d1 is direct, so both stay. t2 is still queued as the fourth notice, and
             // its onClosed runs although it was never shown.
             h.add("box-connection", V::Warning, std::nullopt, service);
             h.add("t1", V::Info, 6s, service);
             h.add("d1", V::Info, 6s);
             h.add("t2", V::Info, 6s, service);
             h.centre.clearTransientNotifications();
         },
         {"box-connection", "d1"},
         {},
         {},
         {"closed t1", "closed t2"}},
        {"clearing takes a timed service notice out of the parked slot too",
         [service](Harness &h) {
             // Suppressing parks the notice without closing it; the one log entry comes from the
             // clearing.
             h.add("storage-budget", V::Warning, 6s, service);
             h.centre.suppress();
             h.centre.clearTransientNotifications();
         },
         {},
         {},
         {},
         {"closed storage-budget"}},
        {"suppress parks storage-budget from the queue; unsuppress displaces a timed one",
         [](Harness &h) {
             // Three sticky notices keep storage-budget in the queue, from where suppress takes it
             // without running onClosed.
             h.sticky3();
             h.add("storage-budget", V::Warning, std::nullopt);
             h.centre.suppress();
             EXPECT_TRUE(h.centre.queuedIds().empty());
             // The upsert changes the parked notice but does not release it, so it stays away even
             // when all three places become free.
             h.centre.upsert(h.spec("storage-budget", V::Error, std::nullopt));
             h.centre.remove("s1");
             h.centre.remove("s2");
             h.centre.remove("s3");
             h.timedInfo3();
             // The returning sticky notice takes the place of t1, the oldest of the three timed
             // infos.
             h.centre.unsuppress();
         },
         {"t2", "t3", "storage-budget"},
         {},
         {},
         {"closed s1", "closed s2", "closed s3", "closed t1"}},
        {"unsuppress with three sticky notices queues storage-budget",
         [](Harness &h) {
             // Parking frees the place for s1 to s3. On its return storage-budget finds only
             // sticky notices, which it cannot displace, and has to queue.
             h.add("storage-budget", V::Warning, std::nullopt);
             h.centre.suppress();
             h.sticky3();
             h.centre.unsuppress();
         },
         {"s1", "s2", "s3"},
         {"storage-budget"},
         {},
         {}},
        {"only storage-budget is ever parked",
         [](Harness &h) {
             // Both notices are sticky warnings, so the id alone decides which one is parked.
             h.add("other", V::Warning, std::nullopt);
             h.add("storage-budget", V::Warning, std::nullopt);
             h.centre.suppress();
         },
         {"other"},
         {},
         {"storage-budget"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness per case keeps notices, elapsed time and log entries from carrying over.
        Harness h;
        c.act(h);
        EXPECT_EQ(h.visible(), c.visible);
        EXPECT_EQ(h.centre.queuedIds(), c.queued);
        EXPECT_EQ(h.centre.parkedIds(), c.parked);
        EXPECT_EQ(h.log, c.log);
    }
}

TEST(AppNoticeCenter, AnIdItDoesNotHoldChangesNothingAndNotifiesNobody)
{
    Harness h;
    h.add("a", V::Info, std::nullopt);
    // The spy starts after the add, so the signal for "a" itself is not counted.
    QSignalSpy changes(&h.centre, &AppNoticeCenter::changed);
    h.centre.remove("missing");
    h.centre.dismiss("missing");
    h.centre.activateAction("missing");
    // Nothing is parked yet, and "a" is neither parkable nor a timed service notice, so these
    // three calls have nothing to do.
    h.centre.unsuppress();
    h.centre.suppress();
    h.centre.clearTransientNotifications();
    EXPECT_EQ(changes.count(), 0);
    // The counterpart: removing a notice that is held emits the signal exactly once.
    h.centre.remove("a");
    EXPECT_EQ(changes.count(), 1);
}

TEST(AppNoticeCenter, TransientNoticesTakeTheirVariantsDuration)
{
    struct Case
    {
        V variant;
        std::optional<std::chrono::milliseconds> duration;
    };
    // Success and info end by themselves after 4 s and 6 s; warnings and errors get no duration
    // and stay.
    for (const auto &c : {Case{V::Success, 4s}, Case{V::Info, 6s}, Case{V::Warning, std::nullopt},
                          Case{V::Error, std::nullopt}}) {
        TransientNoticeOptions options;
        options.variant = c.variant;
        const auto spec = AppNoticeSpec::transient("x", "m", options);
        EXPECT_EQ(spec.duration, c.duration);
        EXPECT_FALSE(spec.onTap || spec.onDismiss);
    }
    TransientNoticeOptions defaults;
    EXPECT_EQ(AppNoticeSpec::transient("x", "m", defaults).source, AppNoticeSource::Direct);
}

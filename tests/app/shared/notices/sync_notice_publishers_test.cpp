/*
 * Tests the publishers that turn sync problems into notices: a stalled baseline, a box that
 * refuses to sync, changes held back by the clock, and documents refused for lack of permission.
 * Each publisher listens to a stream, schedules its work and updates its notice in the notice
 * centre when the frame ends, so the tests add a state, run a frame and then look. Closing a
 * notice keeps it away while the same condition lasts. A cleared condition, or for permissions a
 * newly refused document, makes it eligible again.
 */
#include "app/shared/notices/sync_notice_publishers.h"

#include "tests/app/shared/notices/notice_publisher_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// A fixed moment shared by the hold helper and the publisher's clock, so the computed waits do not
// depend on when the test runs.
const auto now = std::chrono::system_clock::time_point{1'700'000'000'000ms};

// Builds a state whose only problem is a stalled baseline at the given attempt. The attempt number
// decides whether a notice appears.
SyncState withStall(int attempt)
{
    SyncState state;
    state.baselineStall = SyncBaselineStall{attempt, SyncBaselineFailure::ChecksumMismatch, {}};
    return state;
}

SyncState withRejection(int status = 401)
{
    SyncState state;
    state.recorderRejection = RecorderSyncRejection{status, "token"};
    return state;
}

// Builds a hold of count changes whose latest stamp lies ahead of the fixed now.
SyncState withHold(std::int64_t count, std::chrono::milliseconds ahead)
{
    SyncState state;
    SyncClockHold hold;
    hold.count = count;
    // Dividing a duration by 1ms yields a plain integer of milliseconds, whatever tick the system
    // clock uses.
    hold.latest.millis = (now + ahead).time_since_epoch() / 1ms;
    hold.latest.nodeId = "node";
    state.clockHoldSummary = hold;
    return state;
}

// The id tells documents apart, the type decides between scene and change wording, and changes
// feeds the total when changes are counted.
RejectedLocalDocument refused(std::string id, std::string type, std::int64_t changes = 1)
{
    return RejectedLocalDocument{std::move(id), std::move(type), "sync_write_forbidden", changes,
                                 false};
}

// Holds the two streams the publishers listen to. Both start with an empty value, meaning no
// problem, and keep their latest value, so a publisher created later begins with the current
// state. Each test declares its publisher after the fixture, so the publisher is destroyed before
// these subjects.
struct SyncNotices : zavro::test::NoticePublisherFixture
{
    BehaviorSubject<SyncState> states{SyncState{}};
    BehaviorSubject<std::vector<RejectedLocalDocument>> rejected{
        std::vector<RejectedLocalDocument>{}};
};

} // namespace

TEST(SyncNoticePublishers, ABaselineStallShowsFromItsSecondAttemptUntilItClears)
{
    SyncNotices f;
    SyncBaselineStallNoticePublisher publisher(f.context(), f.states.stream());
    struct Step
    {
        SyncState state;
        bool shown;
    };
    // The steps run in order against one publisher: the first failed attempt stays silent, the
    // second and third show the notice, and an empty state takes it away.
    const std::vector<Step> steps{
        {withStall(1), false}, {withStall(2), true}, {withStall(3), true}, {SyncState{}, false}};
    for (const auto &step : steps) {
        f.states.add(step.state);
        f.frame();
        const auto notice = f.notice("sync-baseline-stall");
        ASSERT_EQ(notice.has_value(), step.shown)
            << (step.state.baselineStall ? step.state.baselineStall->attempt : 0);
        if (notice) {
            EXPECT_EQ(notice->title, "Sync with the server is paused");
            EXPECT_EQ(notice->variant, AppNoticeVariant::Warning);
            EXPECT_EQ(notice->icon, AppNoticeIcon::CloudOff);
            // The notice belongs to a lasting state: with no duration, action or tap it stays
            // until the stall clears or the user closes it.
            EXPECT_EQ(notice->source, AppNoticeSource::State);
            EXPECT_FALSE(notice->duration);
            EXPECT_FALSE(notice->hasAction());
            EXPECT_FALSE(notice->onTap);
        }
    }
}

TEST(SyncNoticePublishers, AClosedBoxRefusalStaysAwayUntilTheBoxAcceptsOnce)
{
    SyncNotices f;
    RecorderSyncNoticePublisher publisher(f.context(), f.states.stream());
    f.states.add(withRejection());
    f.frame();
    ASSERT_TRUE(f.notice("recorder-sync-rejected"));
    EXPECT_EQ(f.notice("recorder-sync-rejected")->message,
              "The Zavro Box refuses to sync with this device. Your changes stay on the device and "
              "are transferred once the box accepts them or you are online.");

    f.centre->dismiss("recorder-sync-rejected");
    // A changed status code is still the same refusal, so going from 401 to 403 and back must not
    // undo the close.
    f.states.add(withRejection(403));
    f.states.add(withRejection(401));
    f.frame();
    EXPECT_FALSE(f.notice("recorder-sync-rejected"));

    // Accepted once, refused again: the condition is new.
    f.states.add(SyncState{});
    f.frame();
    f.states.add(withRejection());
    f.frame();
    EXPECT_TRUE(f.notice("recorder-sync-rejected"));
}

TEST(SyncNoticePublishers, AClockHoldSaysHowLongItsChangesWait)
{
    struct Case
    {
        std::int64_t count;
        std::chrono::milliseconds ahead;
        const char *english;
        const char *german;
    };
    // The wait is the lead of the latest stamp minus 60 s, rounded up to whole minutes. 121 s
    // ahead leaves 61 s and reads 2 min, and 180 s leaves 120 s and also reads 2 min. 60.5 s ahead
    // leaves half a second, and 30 s leaves nothing to wait; both get the vague wording instead of
    // a number. The counts of 1 and 3 cover singular and plural.
    const std::vector<Case> cases{
        {3, 30s,
         "3 changes are saved on this device. The device clock was ahead, so they will be "
         "transferred a little later. Nothing is lost.",
         "3 Änderungen sind auf diesem Gerät gespeichert. Die Geräteuhr ging vor, deshalb werden "
         "sie etwas später übertragen. Es geht nichts verloren."},
        {3, 121s,
         "3 changes are saved on this device. The device clock was ahead, so they will be "
         "transferred in about 2 min. Nothing is lost.",
         "3 Änderungen sind auf diesem Gerät gespeichert. Die Geräteuhr ging vor, deshalb werden "
         "sie in etwa 2 Min. übertragen. Es geht nichts verloren."},
        {1, 60s + 500ms,
         "1 change is saved on this device. The device clock was ahead, so they will be "
         "transferred a little later. Nothing is lost.",
         "1 Änderung ist auf diesem Gerät gespeichert. Die Geräteuhr ging vor, deshalb werden sie "
         "etwas später übertragen. Es geht nichts verloren."},
        {1, 180s,
         "1 change is saved on this device. The device clock was ahead, so they will be "
         "transferred in about 2 min. Nothing is lost.",
         "1 Änderung ist auf diesem Gerät gespeichert. Die Geräteuhr ging vor, deshalb werden sie "
         "in etwa 2 Min. übertragen. Es geht nichts verloren."},
    };
    for (const auto &c : cases) {
        // Each case gets its own fixture because the case ends with the language switched to
        // German.
        SyncNotices f;
        SyncClockHoldNoticePublisher publisher(f.context(), f.states.stream(), [] { return now; });
        f.states.add(withHold(c.count, c.ahead));
        f.frame();
        ASSERT_TRUE(f.notice("sync-clock-hold")) << c.english;
        EXPECT_EQ(f.notice("sync-clock-hold")->message, c.english);
        EXPECT_EQ(f.notice("sync-clock-hold")->variant, AppNoticeVariant::Info);
        f.language = f.german.get();
        // The refresh rewrites the shown notice from the hold already known. The clock is fixed,
        // so the minutes come out the same in both languages.
        publisher.refreshTexts();
        f.frame();
        EXPECT_EQ(f.notice("sync-clock-hold")->message, c.german);
        EXPECT_EQ(f.notice("sync-clock-hold")->title, "Änderungen warten auf Uhrabgleich");
    }
}

TEST(SyncNoticePublishers, AClockHoldIsRewrittenOnlyWhenItsCountOrMinutesChange)
{
    SyncNotices f;
    auto clock = now;
    // The clock is captured by reference, so the test can move time forward without building a new
    // publisher.
    SyncClockHoldNoticePublisher publisher(f.context(), f.states.stream(), [&] { return clock; });
    int changes = 0;
    // Counts the centre's change signals, which reveals a needless rewrite that comparing the
    // message text could not.
    QObject::connect(f.centre.get(), &AppNoticeCenter::changed, [&] { ++changes; });

    f.states.add(withHold(2, 200s));
    f.frame();
    ASSERT_EQ(changes, 1);
    // 140 s to wait, then 130 s: both round up to 3 minutes.
    clock = now + 10s;
    f.states.add(withHold(2, 200s));
    f.frame();
    EXPECT_EQ(changes, 1);
    // The minutes are still 3, but the count goes from 2 to 4, and that alone is enough for one
    // rewrite.
    f.states.add(withHold(4, 200s));
    f.frame();
    EXPECT_EQ(changes, 2);
    EXPECT_NE(f.notice("sync-clock-hold")->message.find("4 changes"), std::string::npos);

    f.centre->dismiss("sync-clock-hold");
    // Read after the close, so that a signal sent by the close itself is not mistaken for a
    // rewrite. A higher count then must not bring the notice back.
    const int afterDismiss = changes;
    f.states.add(withHold(5, 200s));
    f.frame();
    EXPECT_EQ(changes, afterDismiss);
    // The empty state ends the hold and with it the close, so the next hold shows even with a
    // stamp no later than now.
    f.states.add(SyncState{});
    f.frame();
    f.states.add(withHold(1, 0s));
    f.frame();
    EXPECT_TRUE(f.notice("sync-clock-hold"));
}

TEST(SyncNoticePublishers, RefusedDocumentsAreCountedAsScenesOrAsChanges)
{
    SyncNotices f;
    SyncPermissionRejectedNoticePublisher publisher(f.context(), f.rejected.stream());
    struct Case
    {
        std::vector<RejectedLocalDocument> documents;
        const char *title;
        const char *message;
    };
    // With scenes alone the documents are counted: s1 and s2 make 2 scenes, although they carry 1
    // + 3 changes. One document of another type switches title and text to changes, and then the
    // sum counts: 1 + 3 + 5 = 9. The cases share one publisher, so each list also has to replace
    // the notice of the one before it.
    const std::vector<Case> cases{
        {{refused("s1", "scene"), refused("s2", "scene", 3)},
         "No permission to tag",
         "2 scenes were not transferred and are only stored on this device. You can discard them "
         "in the scene menu."},
        {{refused("s1", "scene"), refused("s2", "scene", 3), refused("c1", "tag_category", 5)},
         "No permission – changes not transferred",
         "9 changes were not transferred and are only stored on this device. They are lost when "
         "you sign out."},
        {{refused("c1", "tag_category")},
         "No permission – changes not transferred",
         "1 change was not transferred and is only stored on this device. They are lost when you "
         "sign out."},
        {{refused("s1", "scene")},
         "No permission to tag",
         "1 scene was not transferred and is only stored on this device. You can discard them in "
         "the scene menu."},
    };
    for (const auto &c : cases) {
        f.rejected.add(c.documents);
        f.frame();
        ASSERT_TRUE(f.notice("sync-permission-rejected")) << c.message;
        EXPECT_EQ(f.notice("sync-permission-rejected")->title, c.title);
        EXPECT_EQ(f.notice("sync-permission-rejected")->message, c.message);
    }
    // The notice still shows the last case, a single scene, and the German text below depends on
    // that order.
    f.language = f.german.get();
    publisher.refreshTexts();
    f.frame();
    EXPECT_EQ(f.notice("sync-permission-rejected")->message,
              "1 Szene wurde nicht übertragen und ist nur auf diesem Gerät gespeichert. Verwerfen "
              "kannst du sie im Szenenmenü.");
    // An empty list means nothing is refused any more, so the notice is removed without a close.
    f.rejected.add({});
    f.frame();
    EXPECT_FALSE(f.notice("sync-permission-rejected"));
}

TEST(SyncNoticePublishers, AClosedPermissionNoticeReturnsOnlyForANewlyRefusedDocument)
{
    SyncNotices f;
    SyncPermissionRejectedNoticePublisher publisher(f.context(), f.rejected.stream());
    // Closing covers the documents known at that moment, here a and b, by their ids.
    f.rejected.add({refused("a", "scene"), refused("b", "scene")});
    f.frame();
    f.centre->dismiss("sync-permission-rejected");

    // One discarded: shorter, nothing new.
    f.rejected.add({refused("b", "scene")});
    f.frame();
    EXPECT_FALSE(f.notice("sync-permission-rejected"));
    // More changes in b, 4 instead of 1, do not make it a new document, so the notice stays
    // closed.
    f.rejected.add({refused("b", "scene", 4)});
    f.frame();
    EXPECT_FALSE(f.notice("sync-permission-rejected"));

    // The id c was not in the closed list. The notice returns and counts the whole current list, b
    // included, not just the newcomer.
    f.rejected.add({refused("c", "scene"), refused("b", "scene")});
    f.frame();
    ASSERT_TRUE(f.notice("sync-permission-rejected"));
    EXPECT_EQ(f.notice("sync-permission-rejected")->message.substr(0, 8), "2 scenes");
}

TEST(SyncNoticePublishers, ALanguageChangeRewritesEveryShownNoticeOnce)
{
    SyncNotices f;
    RecorderSyncNoticePublisher box(f.context(), f.states.stream());
    SyncBaselineStallNoticePublisher stall(f.context(), f.states.stream());
    // One state carries both problems on the same stream, and each publisher picks out its own
    // part, which gives two notices.
    SyncState both = withRejection();
    both.baselineStall = withStall(2).baselineStall;
    f.states.add(both);
    f.frame();
    ASSERT_EQ(f.centre->visible().size(), 2u);

    f.language = f.german.get();
    // The App's translator announces the new catalogue to every publisher at once.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    f.frame();
    EXPECT_EQ(f.notice("recorder-sync-rejected")->title, "Zavro Box synchronisiert nicht");
    EXPECT_EQ(f.notice("sync-baseline-stall")->title, "Synchronisierung mit dem Server pausiert");
    EXPECT_EQ(f.notice("sync-baseline-stall")->message,
              "Zavro konnte die Daten vom Server nicht vollständig laden und versucht es "
              "automatisch erneut. Deine Änderungen bleiben auf diesem Gerät gespeichert und "
              "werden später übertragen.");

    // A closed notice is not brought back by the language.
    f.centre->dismiss("recorder-sync-rejected");
    f.language = f.english.get();
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    f.frame();
    EXPECT_FALSE(f.notice("recorder-sync-rejected"));
    EXPECT_EQ(f.notice("sync-baseline-stall")->title, "Sync with the server is paused");
}

TEST(SyncNoticePublishers, ADisposedPublisherLeavesItsNoticeAndIgnoresItsClose)
{
    SyncNotices f;
    auto publisher = std::make_unique<RecorderSyncNoticePublisher>(f.context(), f.states.stream());
    f.states.add(withRejection());
    // Disposed before its frame ended: the scheduled publish does nothing.
    publisher->dispose();
    f.frame();
    EXPECT_FALSE(f.notice("recorder-sync-rejected"));

    // The new publisher shows the refusal without another add, because the subject hands its
    // latest state to a new listener.
    publisher = std::make_unique<RecorderSyncNoticePublisher>(f.context(), f.states.stream());
    f.frame();
    ASSERT_TRUE(f.notice("recorder-sync-rejected"));
    // With the publisher gone, nobody reacts to the cleared state and the notice stays in the
    // centre. Closing it afterwards must still work and must not reach the destroyed publisher.
    publisher.reset();
    f.states.add(SyncState{});
    f.frame();
    EXPECT_TRUE(f.notice("recorder-sync-rejected"));
    f.centre->dismiss("recorder-sync-rejected");
    EXPECT_TRUE(f.centre->visible().empty());
}

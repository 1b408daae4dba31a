/*
 * Feeds edit events to the modification container and checks the requests that reach a recording
 * fake, the published states, the visible notices, the stored preferences and the signal that
 * writes have settled. The fixture's add queues one event and then turns the Qt loop, so a test
 * can look at the result on its next line. Tests about overlapping writes call the container
 * directly, which keeps several events ahead of the loop. The fake's answer, throws and deferred
 * fields are read while a write runs, so a test sets them before adding the event. A separate
 * plain test builds the real use cases and leaves one out at a time.
 */
#include "app/features/session/controller/session_event_modification_bloc.h"

#include "app/shared/notices/app_notice_center.h"
#include "crdt/clock/hlc_clock.h"
#include "domain/features/sessions/use_cases/delete_event_use_case.h"

#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "tests/fakes/fake_session_event_writes.h"
#include "tests/fakes/fake_session_list_store.h"
#include "tests/support/run_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>

#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;
using zavro::test::FakeSessionListStore;
using zavro::test::runTask;
using namespace std::chrono_literals;

namespace {

const auto noon = std::chrono::system_clock::time_point{1'700'000'000s};

// The uuid is copied into the name as well, so it must not be moved into the first field. For "a"
// the name becomes "Tag a".
Tag modificationTag(std::string uuid)
{
    return Tag{uuid, "Tag " + uuid, TagCategory{"c", "C", 0, true, std::nullopt}, std::nullopt};
}

// The stored scene that edits are compared with. An edit that repeats its start at noon, its 10 s
// or its name "Press" counts as unchanged, so changing a value here changes which edits are
// expected to write.
Scene modificationScene()
{
    Scene s;
    s.uuid = "scene-1";
    s.startTime = noon;
    s.duration = 10s;
    s.name = "Press";
    s.tags = {modificationTag("a")};
    return s;
}

/// Records every use-case call and answers with `answer`, or throws while `throws` is set.
class FakeWrites final : public SessionEventWrites
{
public:
    std::vector<CreateSceneRequest> creates;
    std::vector<UpdateSceneTimeRequest> times;
    std::vector<UpdateSceneNameRequest> names;
    std::vector<UpdateSceneTagsRequest> tagUpdates;
    std::vector<DeleteEventRequest> deletes;
    Result<void> answer{};
    // Looked at before `answer`, so while it is set the answer does not matter.
    bool throws = false;
    /// The answer comes only on a later turn of the loop, as a real commit's does.
    bool deferred = false;
    // False only while a deferred write is suspended. With two writes suspended the first to
    // resume sets it back, so it is a useful signal for one write at a time.
    bool settled = true;

    QCoro::Task<Result<void>> createScene(CreateSceneRequest r) override
    {
        return record(creates, r);
    }
    QCoro::Task<Result<void>> updateSceneTime(UpdateSceneTimeRequest r) override
    {
        return record(times, r);
    }
    QCoro::Task<Result<void>> updateSceneName(UpdateSceneNameRequest r) override
    {
        return record(names, r);
    }
    QCoro::Task<Result<void>> updateSceneTags(UpdateSceneTagsRequest r) override
    {
        return record(tagUpdates, r);
    }
    QCoro::Task<Result<void>> deleteEvent(DeleteEventRequest r) override
    {
        return record(deletes, r);
    }

    // Sums all five lists, so comparing the sum before and after an event shows that exactly one
    // write was tried, of whatever kind.
    std::size_t writes() const
    {
        return creates.size() + times.size() + names.size() + tagUpdates.size() + deletes.size();
    }

private:
    // Shared body of the five overrides, which are plain functions that hand its task on. The
    // request is taken by value because it has to live in the coroutine frame, while the list is a
    // member and outlives the call.
    template <typename Request>
    QCoro::Task<Result<void>> record(std::vector<Request> &into, Request request)
    {
        // Recorded before any suspension or throw, so a write that fails or is still on its way is
        // already counted.
        into.push_back(std::move(request));
        if (deferred) {
            settled = false;
            // Even a sleep of zero goes through a timer, so the coroutine resumes only when the
            // test turns the event loop.
            co_await QCoro::sleepFor(std::chrono::milliseconds{0});
            settled = true;
        }
        // Thrown inside the coroutine, so the exception is kept in the task and reaches the
        // container where it awaits the result, not where it makes the call.
        if (throws)
            throw std::runtime_error("disk gone");
        // Read after the sleep, so a deferred write returns the answer that is set when it
        // resumes.
        co_return answer;
    }
};

// Several passes, because a resumed coroutine may post further work that a single pass would leave
// in the queue. The fixed count keeps a test from hanging when nothing arrives.
void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Members are destroyed in reverse order, so m_bloc, declared after the writes, preferences and
// notices, goes before the objects it was given. Keep that order when adding a member.
class SessionEventModificationBlocTest : public testing::Test
{
protected:
    SessionEventModificationBlocTest()
    {
        // The pointer to the writes uses shared_ptr's aliasing constructor with an empty owner: it
        // is not null, yet it counts and deletes nothing. That lets m_writes be a plain member
        // which the tests can also read directly.
        SessionEventModificationServices services;
        // The fixture owns the writes; the container only borrows them.
        services.writes = std::shared_ptr<SessionEventWrites>(std::shared_ptr<void>{}, &m_writes);
        services.preferences = m_preferences;
        // A raw pointer, so the fixture's own shared_ptr has to keep the centre alive for as long
        // as the container.
        services.notices = m_notices.get();
        m_bloc = std::make_unique<SessionEventModificationBloc>("team-1", "session-1",
                                                                std::move(services));
        // Connected after construction, so m_states holds published changes and never the state
        // the container started with.
        QObject::connect(m_bloc.get(), &StateContainerBase::stateChanged,
                         [this] { m_states.push_back(m_bloc->state()); });
    }
    // Closed in the destructor body, while the writes, preferences and notices still exist.
    ~SessionEventModificationBlocTest() override { m_bloc->close(); }

    // With writes that are not deferred, the event's effects are complete when this returns. Tests
    // that need an event still under way call the container's own add.
    void add(SessionEventModificationEvent event)
    {
        m_bloc->add(std::move(event));
        spin();
    }
    // Returns a copy, so a caller can remove notices from the centre while it walks the ids.
    std::vector<std::string> noticeIds() const
    {
        std::vector<std::string> ids;
        for (const auto &spec : m_notices->visible())
            ids.push_back(spec.id);
        return ids;
    }

    FakeWrites m_writes;
    std::shared_ptr<InMemoryKeyValueStore> m_preferences =
        std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<AppNoticeCenter> m_notices =
        std::make_shared<AppNoticeCenter>(std::make_shared<ManualTimerSource>());
    std::unique_ptr<SessionEventModificationBloc> m_bloc;
    std::vector<SessionEventModificationState> m_states;
};

} // namespace

// The edits run in one go and are told apart by the list each request lands in. The list sizes at
// the end also prove that the unchanged name and time edits wrote nothing.
TEST_F(SessionEventModificationBlocTest, TurnsEachEditIntoItsUseCaseCall)
{
    add(SceneCreated{noon, "Goal", 8s, {modificationTag("b"), modificationTag("a")}});
    add(SceneTagSelectionUpdated{modificationScene(),
                                 {modificationTag("a")}}); // unchanged: still one write
    add(SceneNameUpdated{modificationScene(), "Press"});   // unchanged: no write
    add(SceneNameUpdated{modificationScene(), ""});
    add(SceneTimeUpdated{modificationScene(), noon, 10s}); // unchanged: no write
    // A missing start means that the start stays as it is. The request then carries the new 12 s
    // alone, and its startTime is empty as well.
    add(SceneTimeUpdated{modificationScene(), std::nullopt, 12s});
    add(SessionEventDeleted{"action-1"});

    ASSERT_EQ(m_writes.creates.size(), 1u);
    const auto &created = m_writes.creates[0];
    EXPECT_EQ(created.entityId, "team-1");
    EXPECT_EQ(created.sessionId, "session-1");
    EXPECT_EQ(created.startTime, noon);
    EXPECT_EQ(created.duration, 8s);
    EXPECT_EQ(created.name, std::optional<std::string>{"Goal"});
    // The selection order b, a is kept; the uuids are not sorted on the way.
    EXPECT_EQ(created.tags, (std::vector<std::string>{"b", "a"}));

    ASSERT_EQ(m_writes.tagUpdates.size(), 1u);
    EXPECT_TRUE(m_writes.tagUpdates[0].addedTags.empty());
    EXPECT_TRUE(m_writes.tagUpdates[0].removedTags.empty());
    ASSERT_EQ(m_writes.names.size(), 1u);
    EXPECT_EQ(m_writes.names[0].name, "");
    ASSERT_EQ(m_writes.times.size(), 1u);
    EXPECT_EQ(m_writes.times[0].startTime, std::nullopt);
    EXPECT_EQ(m_writes.times[0].duration, std::optional<std::chrono::microseconds>{12s});
    ASSERT_EQ(m_writes.deletes.size(), 1u);
    // The uuid of the deleted event travels in sceneId, also when the event is not a scene, as
    // "action-1" suggests.
    EXPECT_EQ(m_writes.deletes[0].sceneId, "action-1");
    EXPECT_EQ(m_writes.deletes[0].entityId, "team-1");

    EXPECT_TRUE(m_states.empty()); // none of these is view state
    EXPECT_TRUE(noticeIds().empty());
}

// The mapping puts position zero at noon with rate 1.0, so a position of 25 s is simply noon + 25
// s. Marking starts at 40 s and ends at 25 s: the smaller position becomes the start and the
// distance, 40 - 25 = 15 s, the length.
TEST_F(SessionEventModificationBlocTest, MarksARangeOnTheSeekBarBackwards)
{
    const VideoTimelineMapping mapping{noon, 1.0, std::nullopt};
    add(SceneCreationRangeSelectionCompleted{30s}); // nothing marked: nothing made
    EXPECT_TRUE(m_writes.creates.empty());
    EXPECT_EQ(m_bloc->state(), SessionEventModificationState{NoSessionEventModification{}});

    add(SceneCreationRangeSelectionStarted{mapping, 40s, "Counter", {modificationTag("a")}});
    // The state takes the tags before the name, the start event the name before the tags.
    const SceneRangeSelection marking{mapping, 40s, {modificationTag("a")}, "Counter"};
    EXPECT_EQ(m_bloc->state(), SessionEventModificationState{marking});
    add(SceneCreationRangeSelectionCompleted{25s});

    ASSERT_EQ(m_writes.creates.size(), 1u);
    EXPECT_EQ(m_writes.creates[0].startTime, noon + 25s);
    EXPECT_EQ(m_writes.creates[0].duration, 15s);
    EXPECT_EQ(m_writes.creates[0].name, std::optional<std::string>{"Counter"});
    EXPECT_EQ(m_bloc->state(), SessionEventModificationState{NoSessionEventModification{}});

    add(SceneCreationRangeSelectionStarted{mapping, 5s, std::nullopt, {}});
    add(SceneCreationRangeSelectionCancelled{});
    // Still the one scene from the completed range: cancelling clears the mark without creating
    // anything.
    EXPECT_EQ(m_writes.creates.size(), 1u);
    EXPECT_EQ(m_bloc->state(), SessionEventModificationState{NoSessionEventModification{}});
}

// An unsupported operation is the one kind of failure a deletion reports as a state. The tests
// below expect a notice for other failed deletions.
TEST_F(SessionEventModificationBlocTest, RefusedDeletionIsAnnouncedOnceAndTheStateReturns)
{
    const VideoTimelineMapping mapping{noon, 1.0, std::nullopt};
    add(SceneCreationRangeSelectionStarted{mapping, 5s, std::nullopt, {}});
    // A range is being marked when the deletion is refused, so the test can tell a return to the
    // previous state from a plain reset to no modification.
    const auto marking = m_bloc->state();
    // Drops the state published when the range began, so that the comparison below sees the
    // deletion's two states alone.
    m_states.clear();

    m_writes.answer = Failure::unsupportedOperation("managed by the league feed");
    add(SessionEventDeleted{"imported-1"});

    // The refusal is published for one step and followed at once by the earlier state. A listener
    // has to react to the change itself, because reading the state later shows the marking again.
    EXPECT_EQ(m_states,
              (std::vector<SessionEventModificationState>{SessionEventDeletionRefused{}, marking}));
    EXPECT_TRUE(noticeIds().empty()); // the workspace tells the user itself
}

TEST_F(SessionEventModificationBlocTest, ShowsEveryFailedOrThrowingWrite)
{
    struct Case
    {
        const char *name;
        std::optional<Failure> failure; // none: the use case throws
        SessionEventModificationEvent event;
        const char *notice;
    };
    const Case cases[] = {
        {"create fails", Failure::network("offline"), SceneCreated{noon, std::nullopt, 10s, {}},
         "session-event-create-failed"},
        {"create throws", std::nullopt, SceneCreated{noon, std::nullopt, 10s, {}},
         "session-event-create-failed"},
        {"rename of a gone scene", Failure::network("Scene not found"),
         SceneNameUpdated{modificationScene(), "Other"}, "session-event-change-failed"},
        {"tags throw", std::nullopt, SceneTagSelectionUpdated{modificationScene(), {}},
         "session-event-change-failed"},
        {"delete fails", Failure::unknown("locked"), SessionEventDeleted{"scene-1"},
         "session-event-delete-failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The centre lives as long as the fixture, so a notice from the previous case would still
        // be visible and spoil the exact comparison below.
        for (const auto &id : noticeIds())
            m_notices->remove(id);
        m_states.clear();
        // A case without a failure stands for a throw, and the successful answer set on the next
        // line is then never returned.
        m_writes.throws = !c.failure;
        m_writes.answer = c.failure ? Result<void>{*c.failure} : Result<void>{};
        const auto before = m_writes.writes();
        add(c.event);
        // One more and no further: a failed write is reported, not tried again.
        EXPECT_EQ(m_writes.writes(), before + 1);
        EXPECT_EQ(noticeIds(), (std::vector<std::string>{c.notice}));
        EXPECT_TRUE(m_states.empty());
    }
    // The container goes on after a throw.
    m_writes.throws = false;
    m_writes.answer = {};
    add(SceneCreated{noon, std::nullopt, 10s, {}});
    // Two create cases from the table, which were recorded although they failed, and this one make
    // three.
    EXPECT_EQ(m_writes.creates.size(), 3u);
}

// Lengths are stored as text in whole milliseconds, so 20 s becomes "20000". The defaults of 10 s
// and no quick mode come from reading an empty store, and nothing is written until a setter runs.
TEST_F(SessionEventModificationBlocTest, KeepsTheTaggingPreferencesWithTheirDefaults)
{
    EXPECT_EQ(m_bloc->initialSceneDuration(), 10s);
    EXPECT_FALSE(m_bloc->liveTaggingQuickMode());

    ASSERT_TRUE(runTask(m_bloc->setInitialSceneDuration(20s)).ok());
    ASSERT_TRUE(runTask(m_bloc->setLiveTaggingQuickMode(true)).ok());
    EXPECT_EQ(m_preferences->values(),
              (std::map<std::string, std::string>{{"initial_scene_duration", "20000"},
                                                  {"live_tagging_quick_mode", "true"}}));
    EXPECT_EQ(m_bloc->initialSceneDuration(), 20s);
    EXPECT_TRUE(m_bloc->liveTaggingQuickMode());

    // One length in its four forms: as given in microseconds, as stored text, as read back, and as
    // used for a quick scene.
    struct Case
    {
        std::chrono::microseconds set;
        const char *stored;
        std::chrono::milliseconds read;
        std::chrono::milliseconds quick;
    };
    // Cutting to milliseconds goes towards zero on both sides, so 1999999 us gives 1999 and
    // -1999999 us gives -1999. The quick length drops the sign. 999 us is stored as 0 and read
    // back as 0, but a quick scene cannot last no time and takes 10 s.
    const Case cases[] = {
        {-30s, "-30000", -30s, 30s}, // the dialog's backward length is kept signed
        {std::chrono::microseconds{1999999}, "1999", 1999ms, 1999ms},
        {std::chrono::microseconds{-1999999}, "-1999", -1999ms, 1999ms},
        {std::chrono::microseconds{999}, "0", 0ms, 10s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(runTask(m_bloc->setInitialSceneDuration(c.set)).ok());
        EXPECT_EQ(m_preferences->values().at("initial_scene_duration"), c.stored);
        EXPECT_EQ(m_bloc->initialSceneDuration(), c.read);
        EXPECT_EQ(m_bloc->quickSceneDuration(), c.quick);
    }

    // Text that is not a whole number in range counts as no setting: "12.5" is not read as 12, and
    // the long row of digits exceeds 64 bits.
    for (const char *unreadable : {"ten", "", "12.5", "99999999999999999999999"}) {
        SCOPED_TRACE(unreadable);
        // Written straight to the store, because the setter can only produce readable numbers.
        ASSERT_TRUE(runTask(m_preferences->setString("initial_scene_duration", unreadable)).ok());
        EXPECT_EQ(m_bloc->initialSceneDuration(), 10s);
    }
}

TEST_F(SessionEventModificationBlocTest, ARangeStartedWhileTheLastOneIsSavedStaysMarked)
{
    const VideoTimelineMapping mapping{noon, 1.0, std::nullopt};
    m_writes.deferred = true;
    // The container's own add is used for all three events. The fixture's add would turn the loop
    // and let the first write finish before the second range begins.
    m_bloc->add(SceneCreationRangeSelectionStarted{mapping, 10s, std::nullopt, {}});
    m_bloc->add(SceneCreationRangeSelectionCompleted{20s});
    // Writes do not hold back the queue: the next range begins while the first is saved.
    m_bloc->add(SceneCreationRangeSelectionStarted{mapping, 30s, std::nullopt, {}});
    // No loop turn has happened yet, so this shows that the events were handled at once and that
    // the first write is suspended halfway.
    EXPECT_FALSE(m_writes.settled);
    for (int i = 0; i < 50 && !m_writes.settled; ++i)
        QCoreApplication::processEvents();
    // The fake reports itself settled before the container has resumed from its await, so a few
    // more turns let the container finish its handling.
    spin();

    ASSERT_TRUE(m_writes.settled);
    ASSERT_EQ(m_writes.creates.size(), 1u);
    EXPECT_EQ(m_writes.creates[0].duration, 10s);
    const SessionEventModificationState second =
        SceneRangeSelection{mapping, 30s, {}, std::nullopt};
    // When the first write ends it must not reset the state, or the range begun at 30 s would lose
    // its mark.
    EXPECT_EQ(m_bloc->state(), second);
}

// A write without its use case is a wiring fault at the container's start, named there, and not a
// tap that fails later; from the locator, a missing use case is named the same way.
TEST(SessionEventModificationServicesTest, AMissingWriteStopsTheContainerAtItsStartWithItsName)
{
    FakeSessionListStore documents;
    HlcClock clock = HlcClock::create("node-a").value();
    const auto me = [] { return std::optional<std::string>("u1"); };
    const auto create = std::make_shared<CreateSceneUseCase>(documents, clock, me);
    const auto time = std::make_shared<UpdateSceneTimeUseCase>(documents, clock);
    const auto name = std::make_shared<UpdateSceneNameUseCase>(documents, clock);
    const auto tags = std::make_shared<UpdateSceneTagsUseCase>(documents, clock);
    const auto remove = std::make_shared<DeleteEventUseCase>(documents, clock);
    using Make = std::function<void()>;
    // Each entry leaves out exactly one use case and expects its name in the message, so a check
    // that names the wrong one fails here.
    const std::pair<const char *, Make> cases[] = {
        {"createScene", [&] { SessionEventUseCases(nullptr, time, name, tags, remove); }},
        {"updateSceneTime", [&] { SessionEventUseCases(create, nullptr, name, tags, remove); }},
        {"updateSceneName", [&] { SessionEventUseCases(create, time, nullptr, tags, remove); }},
        {"updateSceneTags", [&] { SessionEventUseCases(create, time, name, nullptr, remove); }},
        {"deleteEvent", [&] { SessionEventUseCases(create, time, name, tags, nullptr); }},
        {"writes",
         [] {
             SessionEventModificationBloc("team-1", "session-1",
                                          SessionEventModificationServices{});
         }},
    };
    for (const auto &[missing, make] : cases) {
        // Caught by hand because the message is examined too. ADD_FAILURE lets the remaining cases
        // run.
        try {
            make();
            ADD_FAILURE() << "started without " << missing;
        } catch (const std::invalid_argument &e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(missing));
        }
    }
    // The counterpart of the cases above: with nothing missing the same constructor does not
    // throw.
    EXPECT_NO_THROW(SessionEventUseCases(create, time, name, tags, remove));

    ServiceLocator locator;
    try {
        (void)SessionEventModificationServices::fromLocator(locator);
        ADD_FAILURE() << "made the writes over an empty locator";
    } catch (const ServiceNotRegistered &e) {
        // Only the common part of the names is checked, so the order in which the use cases are
        // looked up stays free.
        EXPECT_THAT(e.what(), testing::HasSubstr("UseCase"));
    }
}

// Whoever waits for its scenes to be stored (the window closing after a live run) hears once,
// when the last write on its way ends, and whether one of them failed; a refused deletion of an
// imported event is no failure.
TEST_F(SessionEventModificationBlocTest, SaysWhenTheWritesOnTheirWayHaveEndedAndWhetherOneFailed)
{
    std::vector<bool> settled;
    QObject::connect(m_bloc.get(), &SessionEventModificationBloc::writesSettled,
                     [&](bool failed) { settled.push_back(failed); });
    m_writes.deferred = true;
    // Both events are added without turning the loop, so two writes overlap. The count stands at 2
    // before either has ended, and only the fall to 0 sends the signal.
    m_bloc->add(SceneCreated{noon, std::nullopt, 10s, {}});
    m_bloc->add(SceneCreated{noon + 20s, std::nullopt, 5s, {}});
    EXPECT_EQ(m_bloc->writesInFlight(), 2);
    EXPECT_TRUE(settled.empty());
    spin();
    EXPECT_EQ(m_bloc->writesInFlight(), 0);
    // One entry for two writes: the first to end stays silent because the other is still on its
    // way.
    EXPECT_EQ(settled, std::vector<bool>{false});

    m_writes.answer = Failure::unknown("disk full");
    add(SceneCreated{noon, std::nullopt, 10s, {}});
    EXPECT_EQ(settled, (std::vector<bool>{false, true}));

    // The failure is not carried into the next settling.
    m_writes.answer = Result<void>{};
    add(SceneCreated{noon, std::nullopt, 10s, {}});
    EXPECT_EQ(settled, (std::vector<bool>{false, true, false}));

    m_writes.answer = Failure::unsupportedOperation("imported");
    add(SessionEventDeleted{"imported-action"});
    // The use case did answer with a failure, yet the signal carries false, because a refusal
    // loses nothing that was to be stored.
    EXPECT_EQ(settled, (std::vector<bool>{false, true, false, false}));
}

/*
 * Drives an EntityPageBloc with scripted streams, a scripted download engine, a hand-set clock and
 * hand-drawn frames, then checks the state it publishes and the calls it makes. The fixture owns
 * the subjects and fakes, and services() wires them into the page as callbacks, so a value added
 * to a subject reaches the page through its subscription. The live-session check runs from a frame
 * callback, which is why tests call drawFrames() before they look for a download question or a
 * mark. A typical test loads the subjects, opens the page, draws frames, sends events and compares
 * state with what the fakes recorded.
 */
#include "app/features/entity/controller/entity_page_bloc.h"

#include "domain/features/downloads/budget_guard.h"
#include "domain/features/settings/settings_use_cases.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <gtest/gtest.h>

#include <map>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// Fixed start of the fake clock. Session starts are offsets from it, so whether a session counts
// as live does not depend on when the tests run.
const std::chrono::system_clock::time_point t0{std::chrono::seconds{1709294400}};

// The offset is relative to t0: -10min is a session that began ten minutes ago, 2h one that is
// still to come. The name is derived from the id, so "live1" is shown as "Session live1".
EntitySession sessionAt(std::string id, std::chrono::minutes startOffset, std::string type = "game",
                        bool playerAccess = true)
{
    EntitySession s;
    s.uuid = id;
    s.name = "Session " + id;
    s.type = std::move(type);
    s.startTime = t0 + startOffset;
    s.hasMedia = true;
    s.playerAccess = playerAccess;
    return s;
}

// The three types differ in their boolean: "game" and "training" have true and become type
// filters, while "analysis" has false and gets none, though its config still reaches the page
// state.
Entity entityTeam(std::string id)
{
    Entity e;
    e.id = std::move(id);
    e.name = "Lions";
    e.sportSlug = "handball";
    e.sceneContainerTypeConfigs = {
        {"game",
         {
             0xff0000ffu,
             {},
             true,
             "Games",
         }},
        {"training", {0xff00ff00u, {}, true, "Trainings"}},
        {"analysis", {0xffff0000u, {}, false, "Analyses"}},
    };
    return e;
}

// Keeps the failures that the notification service presents, in order, so a test can tell a
// reported failure from a silent one.
class FailureRecorder : public TypedNotificationPresenter<FailureNotification>
{
public:
    std::vector<Failure> seen;

protected:
    void present(const FailureNotification &n) override { seen.push_back(n.failure); }
};

/// The download engine's answers as the test scripts them, with what reached it.
struct FakeDownloads
{
    // An answer has four forms: a failure, an empty optional for a session nobody decided on, or a
    // stored true or false. An id without an entry here is answered as undecided.
    std::map<std::string, Result<std::optional<bool>>> decisions;
    std::vector<MarkSessionForDownloadRequest> marks;
    std::vector<std::string> unmarks;
    // Ids in the order their checks began, including a check that is still held at the gate.
    std::vector<std::string> asked;
    std::vector<std::string> activated;
    // When set, a mark request is still recorded but answered with this failure.
    std::optional<Failure> markFailure;
    /// While set, every decision waits for this gate.
    std::optional<QPromise<void>> gate;
};

// The coroutine takes the shared pointer by value, so the fake stays alive in its frame while it
// is suspended, even if the fixture is done with it.
QCoro::Task<Result<std::optional<bool>>> answerDecision(std::shared_ptr<FakeDownloads> fake,
                                                        std::string id)
{
    // Recorded before the wait, so a test can see that a check has begun while its answer is still
    // held back.
    fake->asked.push_back(id);
    if (fake->gate) {
        // The local future keeps the shared state of the promise, so resetting the gate during the
        // wait does not pull it away from this coroutine.
        auto future = fake->gate->future();
        co_await future;
    }
    // Looked up after the gate opens, so the answer is the one scripted at that moment and not at
    // the time of the call.
    const auto it = fake->decisions.find(id);
    if (it == fake->decisions.end())
        co_return Result<std::optional<bool>>(std::optional<bool>{});
    Result<std::optional<bool>> answer = it->second;
    co_return answer;
}

QCoro::Task<Result<void>> answerMark(std::shared_ptr<FakeDownloads> fake,
                                     MarkSessionForDownloadRequest request)
{
    // Stored before the failure is considered: marks lists what was requested, not what succeeded.
    fake->marks.push_back(request);
    if (fake->markFailure)
        co_return Result<void>(*fake->markFailure);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> answerUnmark(std::shared_ptr<FakeDownloads> fake, std::string id)
{
    fake->unmarks.push_back(id);
    co_return Result<void>{};
}

// QCoro tasks start eagerly, so the count rises at the call itself. The co_return is what makes
// this function a coroutine.
QCoro::Task<> countRefresh(std::shared_ptr<int> refreshes)
{
    ++*refreshes;
    co_return;
}

// Flattens the grid to ids in display order, so one comparison checks which tiles are present and
// how they are sorted. Cards that are not sessions or collections appear under fixed names such as
// "AddSceneContainer".
std::vector<std::string> itemIds(const EntityPageState &state)
{
    std::vector<std::string> ids;
    for (const auto &item : state.sceneContainers)
        ids.push_back(gridItemId(item));
    return ids;
}

// Members are initialised in declaration order and destroyed in reverse. The page's callbacks
// capture this fixture, so the page has to go before the members they read.
class EntityPageBlocTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A check may still be suspended at the gate. Finishing the promise first lets it resume;
        // a gate that the test has already finished can be finished again without effect.
        if (downloads->gate) {
            downloads->gate->finish();
            downloads->gate.reset();
        }
        bloc.reset();
        // QCoro resumes a coroutine waiting on a QFuture through the event loop, so a few rounds
        // let such continuations run out while the fixture's members still exist.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // The callbacks come in two kinds. Those that start coroutines hold shared pointers, so their
    // data can outlive the fixture; the others capture this and read the fixture's members at the
    // time of the call.
    EntityPageServices services()
    {
        EntityPageServices s;
        // The id is ignored: each watcher hands out the fixture's single subject, so a test that
        // opens another entity has to put that entity into the subject itself.
        s.watchEntity = [this](std::string) { return entity.stream(); };
        s.watchSceneContainers = [this](std::string) { return sessions.stream(); };
        s.watchInboxItemCount = [this] { return inboxCount.stream(); };
        s.watchCollections = [this](std::string) { return collections.stream(); };
        s.watchMySlotIds = [this] { return slots.stream(); };
        // Evaluated at each call, so it yields the context as it stands then; the player test
        // fills it before opening the page.
        s.permissionContext = [this] { return context; };
        s.notifications = notifications;
        auto fake = downloads;
        s.activateDownloads = [fake](std::string id) { fake->activated.push_back(id); };
        s.checkDecision = [fake](std::string id) { return answerDecision(fake, std::move(id)); };
        s.mark = [fake](MarkSessionForDownloadRequest r) { return answerMark(fake, r); };
        s.unmark = [fake](std::string id) { return answerUnmark(fake, std::move(id)); };
        s.settings = settings;
        // The real use case writes to the same fake repository that the page reads, so a stored
        // answer comes back to the page as a settings change.
        auto setter = std::make_shared<SetAutoDownloadUseCase>(settings);
        s.setAutoDownload = [setter](bool enable) { return setter->call(enable); };
        s.budget = budget;
        auto refreshes = inboxRefreshes;
        s.refreshImportedShares = [refreshes] { return countRefresh(refreshes); };
        s.updateUploadSessionIds = [this](std::vector<std::string> ids) {
            uploadIds = std::move(ids);
        };
        s.stopUploadPolling = [this] { ++uploadStops; };
        // Only queues the callback. Nothing scheduled for a frame happens until drawFrames() runs
        // it.
        s.afterFrame = [this](std::function<void()> callback) {
            frames.push_back(std::move(callback));
        };
        // Reads now at each call, so a test can move time while the page is open. The timers are
        // separate and have to be advanced as well.
        s.clock = [this] { return now; };
        s.timers = timers;
        return s;
    }

    // Subjects loaded before this call give the page its first values, since a BehaviorSubject
    // replays its latest one to a new subscriber. The reference stays valid until the fixture
    // resets bloc.
    EntityPageBloc &open(const std::string &entityId = "entity_lions")
    {
        bloc = std::make_unique<EntityPageBloc>(entityId, services());
        return *bloc;
    }

    /// Draws the frames asked for: each runs the live checks scheduled before it.
    void drawFrames()
    {
        // A callback may ask for another frame, hence the rounds; the limit of ten keeps a page
        // that reschedules itself endlessly from hanging the test.
        for (int round = 0; round < 10 && !frames.empty(); ++round) {
            // The batch is taken out first because callbacks can append to frames while they run,
            // which would invalidate the loop below. The clear() puts the moved-from vector into a
            // known empty state.
            auto due = std::move(frames);
            frames.clear();
            for (auto &callback : due)
                callback();
            // Lets coroutines started by the callbacks get past their waits before the next round
            // looks for new frames.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
    }

    // Changes one field of the current settings and publishes the whole set again, leaving the
    // others as they were. An empty optional means that the user has not chosen yet.
    void setAutoDownload(std::optional<bool> value)
    {
        auto current = settings->current();
        current.autoDownload = value;
        settings->settings.add(current);
    }

    std::chrono::system_clock::time_point now = t0;
    // The four subjects of Result type start with a successful value, so a page opened without
    // further setup already has an answer from each of them.
    BehaviorSubject<Result<Entity>> entity{Result<Entity>(entityTeam("entity_lions"))};
    BehaviorSubject<Result<std::vector<EntitySceneContainer>>> sessions{
        Result<std::vector<EntitySceneContainer>>(std::vector<EntitySceneContainer>{})};
    BehaviorSubject<Result<std::int64_t>> inboxCount{Result<std::int64_t>(std::int64_t{0})};
    BehaviorSubject<Result<std::vector<Collection>>> collections{
        Result<std::vector<Collection>>(std::vector<Collection>{})};
    // An empty optional is "not known yet", which differs from a known but empty set of slots.
    BehaviorSubject<std::optional<std::set<std::string>>> slots{std::nullopt};
    PermissionContext context = PermissionContext::empty();
    std::shared_ptr<FailureRecorder> failures = std::make_shared<FailureRecorder>();
    // The initialiser reads failures, so it has to stay declared after that member.
    std::shared_ptr<NotificationService> notifications = [this] {
        auto service = std::make_shared<NotificationService>(
            std::vector<std::shared_ptr<NotificationPresenter>>{failures});
        service->resume();
        return service;
    }();
    std::shared_ptr<FakeDownloads> downloads = std::make_shared<FakeDownloads>();
    std::shared_ptr<FakeSettingsRepo> settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<test::FakeStorageBudgetRepository> budget =
        std::make_shared<test::FakeStorageBudgetRepository>();
    // Shared with the refresh coroutine, which holds its own reference to the counter.
    std::shared_ptr<int> inboxRefreshes = std::make_shared<int>(0);
    std::vector<std::string> uploadIds;
    int uploadStops = 0;
    std::vector<std::function<void()>> frames;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    // Declared last and therefore destroyed first, for the case that TearDown has not already done
    // it.
    std::unique_ptr<EntityPageBloc> bloc;
};

TEST_F(EntityPageBlocTest, BuildsTheTilesAndTypeFiltersFromEveryStream)
{
    Collection c1;
    c1.id = "c1";
    collections.add(Result<std::vector<Collection>>(std::vector<Collection>{c1}));
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("s1", -48h), sessionAt("s2", -72h)});
    inboxCount.add(std::int64_t{3});

    auto &page = open();
    EXPECT_EQ(downloads->activated, std::vector<std::string>{"entity_lions"});
    EXPECT_FALSE(page.state().isLoading);
    // Another team never gets the shared-with-me card; no slots yet, no my-scenes card.
    EXPECT_EQ(itemIds(page.state()),
              (std::vector<std::string>{"AddSceneContainer", "s1", "s2", "c1"}));
    // Uploads are followed for sessions only: the add card and collection c1 are in the grid but
    // not in this list.
    EXPECT_EQ(uploadIds, (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(page.state().sportSlug, "handball");
    // All three configs are kept, yet only two become filters, because "analysis" carries false in
    // entityTeam().
    EXPECT_EQ(page.state().sceneContainerTypeConfigs.size(), 3u);
    const TypeFilters expectedFilters = {{"game", {"Games", false}},
                                         {"training", {"Trainings", false}}};
    EXPECT_EQ(page.state().typeFilter, expectedFilters);
    // Index 0 is the add card, so the first session sits at index 1.
    const auto &first = std::get<SessionContainer>(page.state().sceneContainers[1]);
    ASSERT_TRUE(first.config.has_value());
    EXPECT_EQ(first.config->displayName, "Games");

    // A known but empty set gives no card either; only a real slot id adds it, between the
    // sessions and the collections.
    slots.add(std::set<std::string>{});
    EXPECT_EQ(itemIds(page.state()),
              (std::vector<std::string>{"AddSceneContainer", "s1", "s2", "c1"}));
    slots.add(std::set<std::string>{"slot_1"});
    EXPECT_EQ(itemIds(page.state()), (std::vector<std::string>{"AddSceneContainer", "s1", "s2",
                                                               "MyScenesContainer", "c1"}));

    // A selected filter survives an update; one whose type went away disappears and its toggle
    // changes nothing.
    page.add(EntityPageTypeFilterToggled{"training"});
    auto changed = entityTeam("entity_lions");
    changed.sceneContainerTypeConfigs.erase("game");
    entity.add(changed);
    const TypeFilters kept = {{"training", {"Trainings", true}}};
    EXPECT_EQ(page.state().typeFilter, kept);
    // Comparing the whole state shows that toggling a type without a filter leaves every compared
    // field alone, not just the filter list.
    const auto before = page.state();
    page.add(EntityPageTypeFilterToggled{"game"});
    EXPECT_EQ(page.state(), before);
}

TEST_F(EntityPageBlocTest, TheInboxShowsItsSharedCardOnlyWithItems)
{
    // The entity in the subject has to be the inbox too, because the fake watcher ignores the id
    // that open() passes on.
    entity.add(entityTeam("entity_inbox_local"));
    auto &page = open("entity_inbox_local");
    // The starting count is 0, so the shared card is absent until the count becomes 3.
    EXPECT_EQ(itemIds(page.state()), std::vector<std::string>{"AddSceneContainer"});
    inboxCount.add(std::int64_t{3});
    EXPECT_EQ(itemIds(page.state()),
              (std::vector<std::string>{"AddSceneContainer", "InboxScenesContainer"}));
    EXPECT_EQ(std::get<InboxScenesContainer>(page.state().sceneContainers[1]).itemCount, 3);
    // A failing count counts as none.
    inboxCount.add(Failure::unknown("offline"));
    EXPECT_EQ(itemIds(page.state()), std::vector<std::string>{"AddSceneContainer"});

    page.add(EntityPageRefresh{});
    EXPECT_EQ(*inboxRefreshes, 1);
}

TEST_F(EntityPageBlocTest, RefreshOnAnOrdinaryTeamPollsNothing)
{
    auto &page = open();
    page.add(EntityPageRefresh{});
    EXPECT_EQ(*inboxRefreshes, 0);
}

TEST_F(EntityPageBlocTest, APlayerOnlyMemberSeesOnlyReleasedSessions)
{
    EntityMembership member;
    member.entityId = "entity_lions";
    member.roles = {MemberRole::Spieler};
    // Set before open(), so the first build of the tiles already applies the restriction.
    context.memberships = {member};
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("released", -48h, "game", true),
                                                   sessionAt("hidden", -72h, "game", false)});
    auto &page = open();
    EXPECT_EQ(itemIds(page.state()), (std::vector<std::string>{"AddSceneContainer", "released"}));
    // The hidden session is left out of the upload list as well as the grid, so both follow the
    // same visibility rule.
    EXPECT_EQ(uploadIds, std::vector<std::string>{"released"});
}

TEST_F(EntityPageBlocTest, FailuresEndLoadingKeepTheTilesAndStaySilentForNotFound)
{
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("s1", -48h)});
    auto &page = open();
    const auto tiles = page.state().sceneContainers;

    // A missing team is not reported to the user, while the two failures below are; in each case
    // the tiles already built stay.
    entity.add(Failure::notFound("no such team"));
    EXPECT_TRUE(failures->seen.empty());
    EXPECT_FALSE(page.state().isLoading);
    EXPECT_EQ(page.state().sceneContainers, tiles);

    // Brings the entity back to a good value, so the next failure comes from the sessions stream
    // alone.
    entity.add(entityTeam("entity_lions"));
    sessions.add(Failure::unknown("disk"));
    ASSERT_EQ(failures->seen.size(), 1u);
    EXPECT_EQ(failures->seen[0].kind(), FailureKind::Unknown);

    // An exception in a stream takes the same route as a Failure value, with its what() text as
    // the message.
    entity.addError(std::make_exception_ptr(std::runtime_error("stream broke")));
    ASSERT_EQ(failures->seen.size(), 2u);
    EXPECT_EQ(failures->seen[1].message(), std::optional<std::string>("stream broke"));
    EXPECT_EQ(page.state().sceneContainers, tiles);
}

TEST_F(EntityPageBlocTest, FilterEventsChangeOnlyTheirFields)
{
    auto &page = open();
    page.add(EntityPageTypeFilterToggled{"game"});
    page.add(EntityPageShowIrrelevantToggled{});
    page.add(EntityPageQueryChanged{""});
    EXPECT_EQ(page.state().query, std::optional<std::string>(""));
    // Counts the toggled type and the show-irrelevant switch; the query adds nothing here.
    EXPECT_EQ(page.state().activeFilterCount(), 2);

    page.add(EntityPageQueryChanged{"cup"});
    // Clearing switches both filters off but keeps the search text, and the two type entries
    // remain with their names, merely unselected.
    page.add(EntityPageFiltersCleared{});
    EXPECT_EQ(page.state().query, "cup");
    EXPECT_FALSE(page.state().showIrrelevant);
    EXPECT_FALSE(page.state().typeFilterActive());
    EXPECT_EQ(page.state().typeFilter.size(), 2u);
    EXPECT_EQ(page.state().typeFilter[0].second.displayName, "Games");
}

TEST_F(EntityPageBlocTest, AYesMarksTheSessionAndLaterLiveSessionsFollowWithoutAsking)
{
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("live1", -10min)});
    auto &page = open();
    // The question is raised by the check that runs after a frame, so without this call none would
    // be pending.
    drawFrames();
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, "live1");
    EXPECT_EQ(page.state().pendingSessionName, "Session live1");

    // The answer does two things: it marks this session with origin Manual and stores true as the
    // setting for later sessions.
    page.add(EntityPageDownloadDecisionMade{"live1", true});
    ASSERT_EQ(downloads->marks.size(), 1u);
    EXPECT_EQ(downloads->marks[0],
              (MarkSessionForDownloadRequest{DownloadOrigin::Manual, "live1"}));
    EXPECT_EQ(settings->current().autoDownload, std::optional<bool>(true));
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, std::nullopt);

    // live2 is new and undecided. With the setting now true it is marked with origin Auto and no
    // question appears.
    sessions.add(
        std::vector<EntitySceneContainer>{sessionAt("live1", -10min), sessionAt("live2", -5min)});
    drawFrames();
    ASSERT_EQ(downloads->marks.size(), 2u);
    EXPECT_EQ(downloads->marks[1], (MarkSessionForDownloadRequest{DownloadOrigin::Auto, "live2"}));
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, std::nullopt);
    // Each session was asked about once.
    EXPECT_EQ(downloads->asked, (std::vector<std::string>{"live1", "live2"}));
}

TEST_F(EntityPageBlocTest, ANoUnmarksAndLaterLiveSessionsAreUnmarked)
{
    sessions.add(
        std::vector<EntitySceneContainer>{sessionAt("live1", -10min), sessionAt("live2", -5min)});
    auto &page = open();
    drawFrames();
    // Only one question is open at a time, so live2 waits behind live1. The no is stored as false,
    // and the walk then unmarks live2 without asking.
    page.add(EntityPageDownloadDecisionMade{"live1", false});
    drawFrames();
    EXPECT_EQ(downloads->unmarks, (std::vector<std::string>{"live1", "live2"}));
    EXPECT_TRUE(downloads->marks.empty());
    EXPECT_EQ(settings->current().autoDownload, std::optional<bool>(false));
}

TEST_F(EntityPageBlocTest, ADismissalMarksNothingAndTheNextLiveSessionAsksAgain)
{
    sessions.add(
        std::vector<EntitySceneContainer>{sessionAt("live1", -10min), sessionAt("live2", -5min)});
    auto &page = open();
    drawFrames();
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, "live1");
    // Unlike a no, a dismissal leaves the setting empty, so live2 has nothing to follow and raises
    // its own question.
    page.add(EntityPageDownloadDecisionCancelled{"live1"});
    drawFrames();
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, "live2");
    EXPECT_TRUE(downloads->marks.empty());
    EXPECT_EQ(settings->current().autoDownload, std::nullopt);
}

TEST_F(EntityPageBlocTest, StoredDecisionsAndUnreadableOnesRaiseNoQuestion)
{
    downloads->decisions.emplace("decided",
                                 Result<std::optional<bool>>(std::optional<bool>(false)));
    downloads->decisions.emplace("broken", Result<std::optional<bool>>(Failure::unknown("db")));
    // With the setting at true an undecided session would be marked, so the empty marks below show
    // that a stored no wins and that an unreadable decision is not treated as undecided.
    setAutoDownload(true);
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("decided", -10min),
                                                   sessionAt("broken", -5min)});
    auto &page = open();
    drawFrames();
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, std::nullopt);
    EXPECT_TRUE(downloads->marks.empty());
    EXPECT_TRUE(downloads->unmarks.empty());
    // Both count as handled: a later update asks about neither again.
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("decided", -10min),
                                                   sessionAt("broken", -4min)});
    drawFrames();
    EXPECT_EQ(downloads->asked, (std::vector<std::string>{"decided", "broken"}));
}

TEST_F(EntityPageBlocTest, TheBudgetRefusesAutomaticMarksOnceMeasured)
{
    setAutoDownload(true);
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("first", -10min)});
    // Nothing measured yet: the mark goes through.
    auto &page = open();
    drawFrames();
    ASSERT_EQ(downloads->marks.size(), 1u);

    StorageBudget tight;
    tight.floorBytes = 1'000'000'000;
    // Leaves 4 * 1073741824 = 4294967296 bytes above the floor and the disk margin, and at that
    // size the guard refuses another automatic mark.
    tight.freeDiskBytes = tight.floorBytes + BudgetGuard::diskMarginBytes + 4 * 1073741824LL;
    budget->publish(tight);
    sessions.add(
        std::vector<EntitySceneContainer>{sessionAt("first", -10min), sessionAt("second", -5min)});
    drawFrames();
    EXPECT_EQ(downloads->marks.size(), 1u);
    // Only "second" is counted: "first" was marked before the measurement and is not judged again.
    EXPECT_EQ(page.state().autoDownloadBudgetBlockedCount, 1);
    // The refused session is handled: no second refusal for it.
    sessions.add(
        std::vector<EntitySceneContainer>{sessionAt("first", -10min), sessionAt("second", -4min)});
    drawFrames();
    EXPECT_EQ(page.state().autoDownloadBudgetBlockedCount, 1);
}

TEST_F(EntityPageBlocTest, APlannedMatchIsOfferedOnceItGoesLive)
{
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("tomorrow", 2h)});
    auto &page = open();
    drawFrames();
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, std::nullopt);
    EXPECT_TRUE(downloads->asked.empty());

    // The live window opens an hour before the start: the re-check fires then.
    now = t0 + 1h;
    // The clock was moved first because a callback fired here may read it. The start is t0 + 2h,
    // so at t0 + 1h the session stands exactly on the edge of its window, which already counts as
    // live.
    timers->advance(1h);
    drawFrames();
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, "tomorrow");
}

TEST_F(EntityPageBlocTest, AFailedMarkLeavesTheSettingUnsetAndSaysSo)
{
    downloads->markFailure = Failure::unknown("engine gone");
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("live1", -10min)});
    auto &page = open();
    drawFrames();
    // The question closes although the mark fails. The setting is stored only after a successful
    // mark, so it stays empty and later sessions do not follow a yes that never took effect.
    page.add(EntityPageDownloadDecisionMade{"live1", true});
    EXPECT_EQ(settings->current().autoDownload, std::nullopt);
    EXPECT_EQ(failures->seen.size(), 1u);
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, std::nullopt);
}

TEST_F(EntityPageBlocTest, ChecksRunOneAtATimeAndAClosedPageEmitsNothing)
{
    downloads->gate.emplace();
    // A started but unfinished promise keeps its future pending, which holds the check in place
    // until finish().
    downloads->gate->start();
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("live1", -10min)});
    auto &page = open();
    drawFrames();
    // A second update while the walk waits: its check waits for the first walk.
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("live1", -9min)});
    drawFrames();
    EXPECT_EQ(downloads->asked, std::vector<std::string>{"live1"});

    int published = 0;
    // Connected after the updates above, so it counts only changes published from close() onwards.
    QObject::connect(&page, &StateContainerBase::stateChanged, [&] { ++published; });
    page.close();
    EXPECT_EQ(uploadStops, 1);
    // The held check resumes on a page that is already closed. It must neither publish a state nor
    // go on to the check that was waiting behind it.
    downloads->gate->finish();
    downloads->gate.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    drawFrames();
    EXPECT_EQ(published, 0);
    EXPECT_EQ(page.state().sessionPendingDownloadDecision, std::nullopt);
    EXPECT_EQ(downloads->asked, std::vector<std::string>{"live1"});
}

TEST_F(EntityPageBlocTest, TheSecondWalkRunsAfterTheFirstEnds)
{
    // With the setting at true both sessions are marked without a question, so no user answer is
    // needed between the two walks.
    setAutoDownload(true);
    downloads->gate.emplace();
    downloads->gate->start();
    sessions.add(std::vector<EntitySceneContainer>{sessionAt("live1", -10min)});
    open();
    drawFrames();
    sessions.add(
        std::vector<EntitySceneContainer>{sessionAt("live1", -10min), sessionAt("live2", -5min)});
    drawFrames();
    EXPECT_EQ(downloads->asked, std::vector<std::string>{"live1"});
    // The gate is finished but stays in place: the check for live2 then waits on a future that is
    // already finished and passes straight through. No further frame is drawn, so the second walk
    // has to follow from the end of the first.
    downloads->gate->finish();
    test::runUntil([&] { return downloads->marks.size() == 2; }, 5s);
    EXPECT_EQ(downloads->asked, (std::vector<std::string>{"live1", "live2"}));
}

} // namespace

/*
 * Runs the entity page in an offscreen window over its real controller, while streams,
 * permissions, settings and storage come from the test. A test first prepares the subjects, the
 * role and the flags, then calls show(), which builds a controller from services() and a window on
 * top of it. It then clicks or drags items found by their keys and checks what is visible, what
 * was logged and what was signalled. The subjects can also be fed while the page is open, to see
 * it follow. The two tests at the end need no window and check the session card's model against a
 * box that connects, changes or reports a failed camera.
 */
#include "app/features/entity/entity_page_controller.h"

#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/budget_exceeded_notifier.h"
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/downloads/budget_guard.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/use_cases/create_session_use_case.h"
#include "domain/notifications/notification_service.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/support/markup_probe.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <tuple>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The team, the membership and the collections all have to carry this id, since the role applies
// to the entity named in the membership.
constexpr const char *pageTeam = "team-1";

Entity lions()
{
    Entity e;
    e.id = pageTeam;
    e.name = "Lions";
    e.sportSlug = "handball";
    // The order matters: the filter chips are expected as game, training, analysis, where sorting
    // by key would put analysis first.
    e.sceneContainerTypeConfigs = {{"game", {0xFF1565C0u, {}, true, "Matches"}},
                                   {"training", {0xFF2E7D32u, {}, true, "Trainings"}},
                                   {"analysis", {0xFFEF6C00u, {}, true, "Analyses"}}};
    return e;
}

// Start times are counted back from the system clock, so a session stays 30 hours old whenever the
// test runs. Ages above 24 hours are outside the relevance window, and it is hasMedia that keeps
// such a session in the grid.
EntitySession sessionOf(std::string id, std::string name, std::string type,
                        std::chrono::hours sinceStart)
{
    EntitySession s;
    s.uuid = std::move(id);
    s.name = std::move(name);
    s.type = std::move(type);
    s.startTime = std::chrono::system_clock::now() - sinceStart;
    s.hasMedia = true;
    s.videoIntervals = {{s.startTime, s.startTime + 95min}};
    return s;
}

// Gives the user one role in the page's team and no membership in the second team of the picker.
PermissionContext memberWith(MemberRole role)
{
    PermissionContext context;
    context.userId = "user-7";
    EntityMembership membership;
    membership.entityId = pageTeam;
    membership.roles = {role};
    context.memberships.push_back(membership);
    return context;
}

QCoro::Task<std::vector<SportTemplateOption>> noTemplates(std::string)
{
    co_return std::vector<SportTemplateOption>{};
}

// Logs the request and answers with a fixed id, which the dialog test then expects both in the
// mark log and in the opened route. The log is a parameter, not a lambda capture, because a
// coroutine's frame keeps its own copy of parameters, whereas captures live in the lambda object
// and can be gone when the coroutine resumes.
QCoro::Task<Result<std::string>>
recordCreate(std::shared_ptr<std::vector<CreateSessionRequest>> log, CreateSessionRequest request)
{
    log->push_back(request);
    co_return std::string("session_new000000001");
}

// Shares one log with recordUnmark; the leading word tells the two apart and keeps their order
// visible.
QCoro::Task<Result<void>> recordMark(std::shared_ptr<std::vector<std::string>> log,
                                     MarkSessionForDownloadRequest request)
{
    log->push_back("mark " + request.sessionId);
    co_return Result<void>{};
}

// Succeeds with an empty optional, meaning that nobody has decided about this session yet, which
// is different from an error and from a stored no.
QCoro::Task<Result<std::optional<bool>>> undecided(std::string)
{
    co_return Result<std::optional<bool>>(std::optional<bool>{});
}

QCoro::Task<> countRefresh(std::shared_ptr<int> refreshes)
{
    ++*refreshes;
    co_return;
}

QCoro::Task<Result<void>> recordUnmark(std::shared_ptr<std::vector<std::string>> log,
                                       std::string sessionId)
{
    log->push_back("unmark " + sessionId);
    co_return Result<void>{};
}

/// The team page offscreen over its real host and controller, with the team, its sessions and
/// collections from subjects the test steers.
class EntityPageViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    EntityPageViewTest() : KeyedWindowSteps(300ms) {}
    // Hands out the window of the latest show(), still owned by m_window; it is null until the
    // first one.
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // The renderer has to be chosen before a window is created, so it is set here and not in
        // show(). Software rendering works without a graphics card.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        Collection tactics;
        tactics.id = "c1";
        tactics.entityId = pageTeam;
        tactics.title = "Set pieces";
        // A BehaviorSubject repeats its latest value to a new subscriber, so values added before
        // show() still reach the controller.
        m_collections.add(Result<std::vector<Collection>>(std::vector<Collection>{tactics}));
        m_sessions.add(Result<std::vector<EntitySceneContainer>>(std::vector<EntitySceneContainer>{
            sessionOf("s1", "Cup final", "game", 30h), sessionOf("s2", "Tuesday", "training", 50h),
            sessionOf("s3", "League", "game", 80h)}));
    }
    void TearDown() override
    {
        // The window goes before the controller because its QML reads from the controller through
        // a plain pointer.
        closeTestWindow(m_window);
        m_host.reset();
        // Lets events still queued by the window or the controller run while the fixture's members
        // exist.
        QTest::qWait(50);
    }

    // Wires the page to the fixture. Several callbacks capture this, so the controller must not
    // outlive the fixture; the logs are captured as shared pointers and survive by themselves.
    EntityPageControllerServices services()
    {
        EntityPageControllerServices s;
        // The id is ignored here and in the next two, so a page opened for another id, as in the
        // inbox test, receives the same team, sessions and collections.
        s.page.watchEntity = [this](std::string) { return m_entity.stream(); };
        s.page.watchSceneContainers = [this](std::string) { return m_sessions.stream(); };
        s.page.watchCollections = [this](std::string) { return m_collections.stream(); };
        // Returns the context as it is at the time of the call; a test that needs another role
        // sets m_context before show().
        s.page.permissionContext = [this] { return m_context; };
        s.page.settings = m_settings;
        auto marks = m_marks;
        s.page.mark = [marks](MarkSessionForDownloadRequest r) { return recordMark(marks, r); };
        s.page.unmark = [marks](std::string id) { return recordUnmark(marks, std::move(id)); };
        // The live checks run after a frame only where a test asks for them.
        s.page.afterFrame = [this](std::function<void()> callback) {
            // With the flag off the callback is dropped, not postponed. With it on, the zero timer
            // runs it on a later pass of the event loop, never inside this call.
            if (m_runFrames)
                QTimer::singleShot(0, std::move(callback));
        };
        s.page.checkDecision = [](std::string id) { return undecided(std::move(id)); };
        s.page.budget = m_budget;
        auto refreshes = m_inboxRefreshes;
        s.page.refreshImportedShares = [refreshes] { return countRefresh(refreshes); };
        s.budgetNotifier = m_budgetNotifier;
        s.actions.permissions = m_permissions;
        // The page and its actions ask the same source, so they cannot disagree about the user's
        // role.
        s.actions.permissionContext = s.page.permissionContext;
        s.newSession.templates = [](std::string id) { return noTemplates(std::move(id)); };
        auto creates = m_creates;
        s.newSession.create = [creates](CreateSessionRequest r) {
            return recordCreate(creates, std::move(r));
        };
        // With automatic download on, a session made in the dialog is also marked, which the
        // dialog test reads from m_marks.
        s.newSession.autoDownload = [] { return true; };
        s.header.entities = m_teams.stream();
        s.header.settings = m_settings;
        // A fixed local time, so the dialog's date field shows 05.03.2025 on any day and in any
        // time zone.
        s.newSession.now = [] {
            return QDateTime(QDate(2025, 3, 5), QTime(14, 52), Qt::LocalTime);
        };
        return s;
    }

    // Opens the page anew and may be called repeatedly in one test. The controller is new each
    // time, so search, filters and switches start from their defaults, while the subjects, the
    // settings and the logs keep what earlier steps left in them. A failed ASSERT ends only this
    // function, so the caller still has to check for the items it uses.
    void show(const char *language, bool dark, int width = 900, const char *entityId = pageTeam)
    {
        // The previous window has to be closed before its controller is released, in the same
        // order as in TearDown.
        closeTestWindow(m_window);
        m_host.reset();
        // Set before the controller and the page exist, so texts made while they are built already
        // use this language.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_host = std::make_unique<EntityPageController>(entityId, services());
        m_window =
            createTestWindow(m_engine,
                             {"entity_page_view_test", width, 640, "EntityPageController page",
                              " EntityPage { anchors.fill: parent; controller: host.page }"},
                             {{"page", QVariant::fromValue(m_host.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Runs the event loop so that the streams deliver and the grid is laid out before the
        // caller looks for cards.
        QTest::qWait(400);
    }

    // Builds the file's name from its parts: "entity_page_grid", "de" and false give
    // entity_page_grid_de_light. A failed save fails the test but does not stop it.
    void shoot(const char *name, const char *language, bool dark)
    {
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("%1_%2_%3")
                           .arg(QString::fromLatin1(name), language, dark ? "dark" : "light")));
    }
    // The key contains the default team's id, so this fits pages shown without another entityId.
    QQuickItem *page() const { return item(QStringLiteral("EntityPage(team-1)")); }

    /// Drags the grid down by `distance` in small steps, as a finger pulling it would.
    void pullGridDown(int distance)
    {
        auto *grid = item("entity.grid");
        ASSERT_TRUE(grid);
        dragDown(*m_window, *grid, distance);
    }
    // Replaces the whole list, so sessions that are not named disappear from the page. The name is
    // built from the id: live1 becomes "Live live1", which the dialog's text is searched for.
    void showLiveSessions(std::initializer_list<const char *> ids)
    {
        std::vector<EntitySceneContainer> live;
        for (const char *id : ids)
            live.push_back(sessionOf(id, std::string("Live ") + id, "game", 0h));
        // sessionOf counts in whole hours, so the start is moved afterwards to ten minutes ago,
        // which makes the session one that is running now.
        for (auto &session : live)
            session.startTime = std::chrono::system_clock::now() - 10min;
        m_sessions.add(Result<std::vector<EntitySceneContainer>>(live));
    }

    BehaviorSubject<Result<Entity>> m_entity{Result<Entity>(lions())};
    // Starts empty; SetUp adds the usual three sessions before any page is shown.
    BehaviorSubject<Result<std::vector<EntitySceneContainer>>> m_sessions{
        Result<std::vector<EntitySceneContainer>>(std::vector<EntitySceneContainer>{})};
    BehaviorSubject<Result<std::vector<Collection>>> m_collections{
        Result<std::vector<Collection>>(std::vector<Collection>{})};
    // The page's team and a second one from the same club, so that the picker has another team to
    // switch to.
    BehaviorSubject<Result<std::vector<EntityWithOrigin>>> m_teams{
        Result<std::vector<EntityWithOrigin>>(
            std::vector<EntityWithOrigin>{{lions(), OrgOrigin{"HC Nord"}},
                                          {[] {
                                               Entity tigers;
                                               tigers.id = "team-2";
                                               tigers.name = "Tigers";
                                               return tigers;
                                           }(),
                                           OrgOrigin{"HC Nord"}}})};
    // A trainer by default, who gets the card for adding sessions; the player tests replace this.
    PermissionContext m_context = memberWith(MemberRole::Trainer);
    std::shared_ptr<PermissionServiceImpl> m_permissions =
        std::make_shared<PermissionServiceImpl>();
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<std::vector<CreateSessionRequest>> m_creates =
        std::make_shared<std::vector<CreateSessionRequest>>();
    std::shared_ptr<std::vector<std::string>> m_marks =
        std::make_shared<std::vector<std::string>>();
    // Off by default, so that a live session's download question cannot open over a page whose
    // test is about something else.
    bool m_runFrames = false;
    std::shared_ptr<int> m_inboxRefreshes = std::make_shared<int>(0);
    std::shared_ptr<FakeStorageBudgetRepository> m_budget =
        std::make_shared<FakeStorageBudgetRepository>();
    std::shared_ptr<ManualTimerSource> m_noticeTimers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<AppNoticeCenter> m_notices = std::make_shared<AppNoticeCenter>(m_noticeTimers);
    std::shared_ptr<InMemoryKeyValueStore> m_preferences =
        std::make_shared<InMemoryKeyValueStore>();
    // Works on the same notice centre and budget that the tests hold, so a test can publish a
    // budget and then read the notices it led to.
    std::shared_ptr<BudgetExceededNotifier> m_budgetNotifier =
        std::make_shared<BudgetExceededNotifier>(
            m_notices, m_budget,
            std::make_shared<StorageBudgetNoticeAcknowledgementStore>(m_preferences));
    // Members are destroyed in reverse order of declaration: window, controller, engine, and only
    // then the subjects above. Moving these three up would let the page outlive what it reads.
    QQmlEngine m_engine;
    std::unique_ptr<EntityPageController> m_host;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(EntityPageViewTest, TheGroupedGridShowsSessionsAndCollectionsInBothLanguagesAndThemes)
{
    const struct
    {
        const char *language;
        bool dark;
        const char *sessions;
        const char *collections;
        const char *staticLabel;
        const char *dynamicLabel;
    } cases[] = {{"de", false, "Spiele", "Sammlungen", "Statisch", "Dynamisch"},
                 {"de", true, "Spiele", "Sammlungen", "Statisch", "Dynamisch"},
                 {"en", false, "Matches", "Collections", "Static", "Dynamic"},
                 {"en", true, "Matches", "Collections", "Static", "Dynamic"}};
    // A trainers' static collection and a dynamic one released to the players.
    Collection setPieces;
    // Type and visibility keep their defaults here, and the test expects those to read as static
    // and not released; goals sets both to the opposite.
    setPieces.id = "c1";
    setPieces.entityId = pageTeam;
    setPieces.title = "Set pieces";
    Collection goals;
    goals.id = "c2";
    goals.entityId = pageTeam;
    goals.title = "All goals";
    goals.type = CollectionType::Dynamic;
    goals.visibility = CollectionVisibility::Players;
    m_collections.add(Result<std::vector<Collection>>(std::vector<Collection>{setPieces, goals}));
    // The part keys are the same in each card, so the search has to start inside the right one.
    // Returns null when the card itself is missing, for the caller's ASSERT to report.
    const auto inCard = [&](const char *card, const char *part) {
        auto *found = item(QStringLiteral("entity.grid.collection_card.%1").arg(card));
        return found ? findInItems(found, QStringLiteral("entity.grid.collection_card.") + part)
                     : nullptr;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.dark ? " dark" : " light"));
        show(c.language, c.dark);
        ASSERT_TRUE(page());
        EXPECT_TRUE(shows("entity.grid.add_session_card"));
        for (const char *id : {"s1", "s2", "s3"})
            EXPECT_TRUE(shows(QStringLiteral("entity.grid.session_card.%1").arg(id))) << id;
        EXPECT_TRUE(shows("entity.grid.collection_card.c1"));
        for (const auto &[card, label, released] :
             {std::tuple{"c1", c.staticLabel, false}, std::tuple{"c2", c.dynamicLabel, true}}) {
            SCOPED_TRACE(card);
            auto *type = inCard(card, "type_label");
            ASSERT_TRUE(type);
            EXPECT_EQ(type->property("text").toString(), QString::fromUtf8(label));
            auto *players = inCard(card, "released_icon");
            ASSERT_TRUE(players);
            // The icon exists on both cards, so it is its visibility and not its presence that
            // tells a release.
            EXPECT_EQ(players->isVisible(), released) << "the players' icon marks a release";
        }
        auto *header = item("entity.grid.group_header.sessions");
        ASSERT_TRUE(header && header->isVisible());
        EXPECT_EQ(header->property("text").toString(), QString::fromUtf8(c.sessions));
        EXPECT_EQ(item("entity.grid.group_header.collections")->property("text").toString(),
                  QString::fromUtf8(c.collections));
        shoot("entity_page_grid", c.language, c.dark);
    }
    // 900 wide less the margins holds four columns of at least 180; every card is as wide.
    auto *card = item("entity.grid.session_card.s1");
    EXPECT_NEAR(card->width(), (900.0 - 24.0 - 3 * 8.0) / 4.0, 1.0);
}

TEST_F(EntityPageViewTest, ATeamASessionAndACollectionNamedInMarkupShowTheirTextAndFetchNothing)
{
    // What a club member who may edit them, or another club's share, can name them.
    MarkupProbe probe;
    Entity team = lions();
    team.name = probe.title("Lions");
    m_entity.add(Result<Entity>(team));
    Entity tigers;
    tigers.id = "team-2";
    tigers.name = probe.title("Tigers");
    // The picker has its own stream of teams, so the changed name must be given here as well as
    // through m_entity.
    m_teams.add(Result<std::vector<EntityWithOrigin>>(std::vector<EntityWithOrigin>{
        {team, OrgOrigin{probe.title("HC Nord")}}, {tigers, OrgOrigin{probe.title("HC Nord")}}}));
    Collection collection;
    collection.id = "c1";
    collection.entityId = pageTeam;
    collection.title = probe.title("Set pieces");
    m_collections.add(Result<std::vector<Collection>>(std::vector<Collection>{collection}));
    m_sessions.add(Result<std::vector<EntitySceneContainer>>(
        std::vector<EntitySceneContainer>{sessionOf("s1", probe.title("Cup final"), "game", 30h)}));
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        show(language, false);
        for (const char *key : {"entity.grid.session_card.s1", "entity.grid.collection_card.c1",
                                "entity.app_bar.entity_selector"}) {
            SCOPED_TRACE(key);
            const auto held = probe.holders(item(key));
            EXPECT_GE(held.plain, 1) << "the name shows as it stands";
            EXPECT_EQ(held.markup, 0);
        }
        shoot("entity_page_markup_names", language, false);
        // The team picker's list names each team.
        click("shared.entity_selector.trigger");
        ASSERT_TRUE(shows("shared.entity_selector.list"));
        // One plain holder for each of the two teams.
        EXPECT_EQ(probe.holders(item("shared.entity_selector.list")).plain, 2);
        shoot("entity_page_markup_picker", language, false);
        // Searches the whole window while the list is open, so texts outside the three keys above
        // are covered too.
        EXPECT_EQ(probe.holders(*m_window).markup, 0);
    }
    EXPECT_EQ(probe.fetches(), 0) << "no view fetched the pictures the names ask for";
}

TEST_F(EntityPageViewTest, TheAppBarHoldsTheLogoThePickerTheBoxPlaceAndTheUserMenuInOrder)
{
    show("en", false);
    // The lambda below uses the items without a check, so their presence has to be settled first.
    for (const char *key : {"entity.app_bar.logo", "entity.app_bar.entity_selector",
                            "entity.app_bar.box_slot", "entity.app_bar.user_menu"})
        ASSERT_TRUE(item(key) && item(key)->isVisible()) << key;
    // The items may have different parents, whose own x values cannot be compared; scene
    // coordinates can.
    const auto x = [this](const char *key) {
        auto *found = item(key);
        return found->mapToScene(QPointF(0, 0)).x();
    };
    EXPECT_LT(x("entity.app_bar.logo"), x("entity.app_bar.entity_selector"));
    EXPECT_LT(x("entity.app_bar.entity_selector"), x("entity.app_bar.box_slot"));
    EXPECT_LT(x("entity.app_bar.box_slot"), x("entity.app_bar.user_menu"));
    EXPECT_EQ(m_host->entitySelector()->selectedName(), "Lions");

    // Choosing another team replaces the stack with that team's page.
    QSignalSpy went(m_host.get(), &EntityPageController::goRequested);
    m_host->entitySelector()->choose("team-2");
    ASSERT_EQ(went.size(), 1);
    EXPECT_EQ(went.at(0).at(0).toString(), "/home/entities/team-2");

    // Seven taps on the logo switch the diagnostic mode.
    ASSERT_FALSE(m_settings->current().debugEnabled);
    for (int tap = 0; tap < 7; ++tap)
        clickCentre(*m_window, *item("entity.app_bar.logo"));
    QTest::qWait(100);
    EXPECT_TRUE(m_settings->current().debugEnabled);
    shoot("entity_page_app_bar", "en", false);
}

TEST_F(EntityPageViewTest, APlayerSeesNoAddCardAndASingleGroupHasNoHeader)
{
    // Has to be in place before show(), which builds the page for this role.
    m_context = memberWith(MemberRole::Spieler);
    // A player sees only the sessions released to the players.
    auto released = sessionOf("s1", "Cup final", "game", 30h);
    released.playerAccess = true;
    m_sessions.add(Result<std::vector<EntitySceneContainer>>(
        std::vector<EntitySceneContainer>{released, sessionOf("s3", "League", "game", 80h)}));
    // Without collections the sessions are the only group left, which is the case where the header
    // is dropped.
    m_collections.add(Result<std::vector<Collection>>(std::vector<Collection>{}));
    show("en", false, 150);
    EXPECT_FALSE(shows("entity.grid.add_session_card"));
    ASSERT_TRUE(shows("entity.grid.session_card.s1"));
    EXPECT_FALSE(shows("entity.grid.session_card.s3"));
    EXPECT_FALSE(shows("entity.grid.group_header.sessions"));
    // Narrower than one column's 180, the grid still shows one.
    EXPECT_GT(item("entity.grid.session_card.s1")->width(), 0.0);
    shoot("entity_page_player_narrow", "en", false);
}

TEST_F(EntityPageViewTest, AnEmptyGridSaysSoAndNamesTheFilterWhenOneHidesEverything)
{
    m_context = memberWith(MemberRole::Spieler);
    // The list is not empty, but its one session is not released to players, so for this user
    // nothing is left to show.
    m_sessions.add(Result<std::vector<EntitySceneContainer>>(
        std::vector<EntitySceneContainer>{sessionOf("s3", "League", "game", 80h)}));
    m_collections.add(Result<std::vector<Collection>>(std::vector<Collection>{}));
    show("de", true);
    ASSERT_TRUE(runUntil([&] { return shows("entity.empty_state"); }));
    shoot("entity_page_empty", "de", true);
    EXPECT_FALSE(shows("entity.grid.session_card.s3"));

    // With a session listed, a search that matches nothing names the filter.
    auto released = sessionOf("s1", "Cup final", "game", 30h);
    released.playerAccess = true;
    // Added while the page is open: the empty state has to give way to the card without a new
    // show().
    m_sessions.add(
        Result<std::vector<EntitySceneContainer>>(std::vector<EntitySceneContainer>{released}));
    ASSERT_TRUE(runUntil([&] { return shows("entity.grid.session_card.s1"); }));
    EXPECT_FALSE(shows("entity.empty_state"));
    item("entity.toolbar.search_field")->setProperty("text", QStringLiteral("derby"));
    ASSERT_TRUE(runUntil([&] { return shows("entity.empty_state"); }));
    shoot("entity_page_empty_filtered", "de", true);
}

TEST_F(EntityPageViewTest, SearchAndFiltersNarrowTheGridAndTheBadgeCountsThem)
{
    show("de", false);
    auto *search = item("entity.toolbar.search_field");
    ASSERT_TRUE(search);
    EXPECT_FALSE(shows("entity.toolbar.search_clear_button"));
    // A QPointer becomes null when its item is destroyed. Together with the comparison further
    // down this shows that the card was kept, not removed and built again under the same key.
    QPointer<QQuickItem> cup = item("entity.grid.session_card.s1");
    ASSERT_TRUE(cup);
    search->setProperty("text", QStringLiteral("cup"));
    // Gives the search time to reach the grid; a check for a missing card made too early would
    // look at the old list.
    QTest::qWait(300);
    EXPECT_TRUE(shows("entity.toolbar.search_clear_button"));
    EXPECT_TRUE(shows("entity.grid.session_card.s1"));
    EXPECT_FALSE(shows("entity.grid.session_card.s3"));
    click("entity.toolbar.search_clear_button");
    EXPECT_TRUE(shows("entity.grid.session_card.s3"));
    // A card that stays listed keeps its item while the others come and go.
    EXPECT_TRUE(cup);
    EXPECT_EQ(item("entity.grid.session_card.s1"), cup.data());

    // The search has just been used, yet the badge stays hidden, since it counts filters and not
    // the query.
    EXPECT_FALSE(shows("entity.toolbar.filter_badge"));
    click("entity.toolbar.filter_button");
    ASSERT_TRUE(shows("entity.filter_sheet.type_chip.training"));
    // The chips follow the team's kinds, not the alphabet.
    QStringList chipKeys;
    for (const auto &chip : m_host->typeFilters()->rows())
        chipKeys << chip.toMap().value("key").toString();
    EXPECT_EQ(chipKeys, (QStringList{"game", "training", "analysis"}));
    EXPECT_FALSE(shows("entity.filter_sheet.reset_button"));
    click("entity.filter_sheet.type_chip.training");
    click("entity.filter_sheet.show_irrelevant_tile");
    // One type chip and the switch for irrelevant sessions make two.
    EXPECT_EQ(m_host->activeFilterCount(), 2);
    EXPECT_TRUE(shows("entity.filter_sheet.reset_button"));
    shoot("entity_filter_sheet", "de", false);
    click("entity.filter_sheet.apply_button");
    EXPECT_TRUE(shows("entity.toolbar.filter_badge"));
    // With training as the one active type the matches s1 and s3 go and s2 remains.
    EXPECT_FALSE(shows("entity.grid.session_card.s1"));
    EXPECT_TRUE(shows("entity.grid.session_card.s2"));
}

TEST_F(EntityPageViewTest, ASessionOutsideTheRelevanceWindowShowsInGreyOnceAsked)
{
    // Without media, a session that is 30 hours old lies beyond the 24-hour limit and is hidden.
    // s1 is just as old and stays because it has media, so age alone does not explain the
    // difference.
    auto old = sessionOf("s4", "Friendly", "game", 30h);
    old.hasMedia = false;
    old.videoIntervals.clear();
    m_sessions.add(Result<std::vector<EntitySceneContainer>>(
        std::vector<EntitySceneContainer>{sessionOf("s1", "Cup final", "game", 30h), old}));
    for (bool dark : {false, true}) {
        // The new controller starts with the switch off, so the toggle turns it on in both rounds.
        show("de", dark);
        EXPECT_FALSE(shows("entity.grid.session_card.s4"));
        m_host->toggleShowIrrelevant();
        ASSERT_TRUE(runUntil([&] { return shows("entity.grid.session_card.s4"); }));
        shoot("entity_page_irrelevant_session", "de", dark);
    }
}

TEST_F(EntityPageViewTest, AnIrrelevantCardsPictureIsGreyWhicheverPictureItIs)
{
    // The handball team's court for a card without a picture, and the football pitch.
    auto old = sessionOf("s4", "Friendly", "game", 30h);
    old.hasMedia = false;
    old.videoIntervals.clear();
    m_sessions.add(Result<std::vector<EntitySceneContainer>>(
        std::vector<EntitySceneContainer>{sessionOf("s1", "Cup final", "game", 30h), old}));
    for (const bool pitch : {false, true}) {
        SCOPED_TRACE(pitch ? "football pitch" : "handball court");
        auto team = lions();
        if (pitch)
            team.sportSlug.reset();
        m_entity.add(Result<Entity>(team));
        show("en", false);
        m_host->toggleShowIrrelevant();
        ASSERT_TRUE(runUntil([&] { return shows("entity.grid.session_card.s4"); }));
        // The pixels are counted from a grab of the window, so the pictures need time to be drawn
        // first.
        QTest::qWait(200);
        auto *greyCard = item("entity.grid.session_card.s4");
        auto *colourCard = item("entity.grid.session_card.s1");
        ASSERT_TRUE(greyCard && colourCard);
        auto *grey = findInItems(greyCard, "entity.session_card.grey_picture");
        auto *coloured = findInItems(colourCard, "entity.session_card.default_picture");
        ASSERT_TRUE(grey && coloured);
        EXPECT_TRUE(grey->isVisible());
        EXPECT_FALSE(grey->property("failed").toBool());
        // The coloured original must not show beside or below its grey version, or its pixels
        // would count as well.
        EXPECT_FALSE(findInItems(greyCard, "entity.session_card.default_picture")->isVisible());
        const QImage shot = m_window->grabWindow();
        // Guards the zero below: if pictures were not drawn at all, the grey card would pass for
        // the wrong reason.
        EXPECT_GT(colouredPixelCount(shot, *coloured), 0) << "a relevant card keeps its colours";
        EXPECT_EQ(colouredPixelCount(shot, *grey), 0);
        shoot(pitch ? "entity_page_irrelevant_pitch" : "entity_page_irrelevant_court", "en", false);
    }
    // m_entity still holds the team of the last round, the one without a sport, so this picture
    // shows the pitch.
    show("de", true);
    m_host->toggleShowIrrelevant();
    ASSERT_TRUE(runUntil([&] { return shows("entity.grid.session_card.s4"); }));
    shoot("entity_page_irrelevant_pitch", "de", true);
}

TEST_F(EntityPageViewTest, ATapOnASessionOpensItsWorkspace)
{
    show("en", false);
    ASSERT_TRUE(page());
    // opened is declared in QML and has no C++ member to point at, so the spy needs the signal's
    // text form.
    QSignalSpy opened(page(), SIGNAL(opened(QString)));
    click("entity.grid.session_card.s1");
    ASSERT_EQ(opened.count(), 1);
    // The container's id is session:team-1:s1; its colons are encoded as %3A so that it stays a
    // single part of the route.
    EXPECT_EQ(opened.at(0).at(0).toString(), "/home/scene-container/session%3Ateam-1%3As1");
}

TEST_F(EntityPageViewTest, TheNewSessionDialogCreatesMarksAndOpensTheSession)
{
    for (const char *language : {"de", "en"}) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            show(language, dark);
            click("entity.grid.add_session_card");
            ASSERT_TRUE(runUntil([&] { return shows("entity.new_session_dialog.save_button"); }));
            EXPECT_EQ(item("entity.new_session_dialog.date_field")->property("text").toString(),
                      "05.03.2025");
            // No name has been entered yet, so there is nothing to save.
            EXPECT_FALSE(item("entity.new_session_dialog.save_button")->isEnabled());
            shoot("entity_new_session_dialog", language, dark);
            click("entity.new_session_dialog.type_chip.analysis");
            EXPECT_TRUE(shows("entity.new_session_dialog.analyzed_team_field"));
            shoot("entity_new_session_dialog_analysis", language, dark);
            click("entity.new_session_dialog.cancel_button");
            // The dialog takes a moment to go away, so this waits for it instead of checking at
            // once.
            EXPECT_TRUE(runUntil([&] { return !shows("entity.new_session_dialog.save_button"); }));
        }
    }
    EXPECT_TRUE(m_creates->empty()) << "cancel creates nothing";

    show("en", false);
    // The spy belongs to the page of the show() just before; each show() makes a new page, which
    // an older spy would not hear.
    QSignalSpy opened(page(), SIGNAL(opened(QString)));
    click("entity.grid.add_session_card");
    ASSERT_TRUE(runUntil([&] { return m_host->newSessionDialog() != nullptr; }));
    // Set on the model, not typed, so the check of the name field below proves that the field
    // follows the model.
    m_host->newSessionDialog()->setName(QStringLiteral("Cup final"));
    QTest::qWait(100);
    ASSERT_TRUE(m_host->newSessionDialog()->canSave());
    auto *nameField = item("entity.new_session_dialog.name_field");
    ASSERT_TRUE(nameField);
    EXPECT_EQ(nameField->property("text").toString(), "Cup final");
    ASSERT_TRUE(item("entity.new_session_dialog.save_button")->isEnabled());
    click("entity.new_session_dialog.save_button");
    ASSERT_TRUE(runUntil([&] { return !m_creates->empty(); })) << "nothing was created";
    // By the time the session is opened the mark must already be in the log, which is read below
    // without another wait.
    ASSERT_TRUE(runUntil([&] { return opened.count() == 1; }));
    ASSERT_EQ(m_creates->size(), 1u);
    EXPECT_EQ(m_creates->front().name, "Cup final");
    // No chip was chosen in this dialog, so it kept the first of the team's types, and the sport
    // comes from the team.
    EXPECT_EQ(m_creates->front().type, "game");
    EXPECT_EQ(m_creates->front().sportSlug, std::optional<std::string>("handball"));
    EXPECT_EQ(*m_marks, std::vector<std::string>{"mark session_new000000001"});
    EXPECT_EQ(opened.at(0).at(0).toString(),
              "/home/scene-container/session%3Ateam-1%3Asession_new000000001");
}

TEST_F(EntityPageViewTest, PullingTheSharedInboxDownPollsItsSharesAndAShortPullDoesNot)
{
    // This id makes the page the shared inbox, the one place where a pull asks for new shares.
    show("de", false, 900, "entity_inbox_local");
    pullGridDown(30);
    EXPECT_EQ(*m_inboxRefreshes, 0) << "a pull short of the threshold is a scroll";
    pullGridDown(200);
    EXPECT_TRUE(runUntil([&] { return *m_inboxRefreshes == 1; }));
    // The grid springs back at once; nothing waits for the poll.
    EXPECT_TRUE(runUntil([&] { return item("entity.grid")->property("contentY").toReal() >= 0; }));

    show("de", false);
    pullGridDown(200);
    // The counter is never reset, so staying at 1 means that this pull added nothing.
    EXPECT_EQ(*m_inboxRefreshes, 1) << "an ordinary team polls nothing";
}

TEST_F(EntityPageViewTest, ADismissedLiveQuestionMarksNothingAndTheNextLiveSessionAsksAgain)
{
    // The live check runs in a callback after a frame, so without this no question would appear.
    m_runFrames = true;
    showLiveSessions({"live1", "live2"});
    show("de", false);
    ASSERT_TRUE(runUntil([&] { return shows("entity.live_download_dialog.yes_button"); }));
    // Checks that the dialog is open as well as its text, so a body left over from a closed dialog
    // does not count.
    const auto asksAbout = [this](const char *name) {
        auto *body = item("entity.live_download_dialog.body");
        return body && shows("entity.live_download_dialog.yes_button") &&
               body->property("text").toString().contains(QString::fromUtf8(name));
    };
    EXPECT_TRUE(asksAbout("Live live1"));
    shoot("entity_live_download_dialog", "de", false);

    // A tap outside the dialog dismisses it.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(5, 600));
    ASSERT_TRUE(runUntil([&] { return asksAbout("Live live2"); }))
        << "the next live session asks again";
    EXPECT_TRUE(m_marks->empty());
    // Still unset: closing the question must not be stored as a general no, or live2 would never
    // be asked about.
    EXPECT_EQ(m_settings->current().autoDownload, std::nullopt);

    click("entity.live_download_dialog.yes_button");
    ASSERT_TRUE(runUntil([&] { return !m_marks->empty(); }));
    EXPECT_EQ(*m_marks, std::vector<std::string>{"mark live2"});
}

TEST_F(EntityPageViewTest, EveryRefusedAutomaticDownloadRaisesTheOneStorageNoticeAgain)
{
    m_runFrames = true;
    auto settings = m_settings->current();
    // With the answer already stored as yes, the page does not ask but tries to download at once,
    // which is what the budget then refuses.
    settings.autoDownload = true;
    m_settings->settings.add(settings);
    StorageBudget full;
    full.floorBytes = 1'000'000'000;
    // Free space is given relative to the guard's own margin, so the case moves along if the
    // margin changes. The checks below expect automatic downloads to be refused at this level.
    full.freeDiskBytes = full.floorBytes + BudgetGuard::diskMarginBytes + 1073741824LL;
    m_budget->publish(full);
    showLiveSessions({"live1"});
    show("de", false);
    // Returns copies of the notices that have the storage id, so other notices do not disturb the
    // counts.
    const auto storageNotices = [this] {
        std::vector<AppNoticeSpec> found;
        for (const auto &spec : m_notices->visible())
            if (spec.id == AppNoticeCenter::storageBudgetId)
                found.push_back(spec);
        return found;
    };
    ASSERT_TRUE(runUntil([&] { return storageNotices().size() == 1; }));
    EXPECT_EQ(storageNotices()[0].message,
              "Auto-Download pausiert — Speicher voll. Tippe zum Aufräumen.");
    EXPECT_EQ(storageNotices()[0].actionLabel, "Speicher öffnen");
    EXPECT_TRUE(m_marks->empty());

    // The user closes it; the next refusal brings it back, still only one.
    m_notices->dismiss(AppNoticeCenter::storageBudgetId);
    ASSERT_TRUE(storageNotices().empty());
    // live2 is the new session here; its refusal is what has to bring the dismissed notice back.
    showLiveSessions({"live1", "live2"});
    ASSERT_TRUE(runUntil([&] { return storageNotices().size() == 1; }));
    showLiveSessions({"live1", "live2", "live3"});
    // The count is already 1 before the third refusal, so waiting for 1 would end at once. The
    // fixed wait gives a second notice the time to appear.
    QTest::qWait(200);
    EXPECT_EQ(storageNotices().size(), 1u);
    EXPECT_TRUE(m_marks->empty());
}

TEST(SessionCardBoxParts, TheCardsLoadPlainHttpFromTheBoxConnectedAtThatMoment)
{
    auto box = std::make_shared<FakeBoxStateSource>();
    SessionCardServices services;
    addBoxParts(services, {.box = box});
    ASSERT_TRUE(services.boxHost);
    std::vector<std::string> asked;
    // Stays at 0 of 100: the test is about whether a picture is asked for, not about its arrival.
    BehaviorSubject<Result<FileCacheEvent>> fetched{
        Result<FileCacheEvent>(FileCacheProgress{"k", 0, 100})};
    services.fetchPicture = [&](std::string url, std::string) {
        asked.push_back(url);
        return fetched.stream();
    };
    const auto fromBox = [] {
        auto s = sessionOf("s1", "Cup final", "game", 2h);
        s.thumbnail = "http://192.168.4.1:8080/thumb/s1.jpg";
        return s;
    }();

    // Each card below is a new model, because the test looks at which box was connected when the
    // card was made.
    SessionCardModel searching("team-1", fromBox, std::nullopt, services);
    EXPECT_TRUE(searching.showsDefaultPicture()) << "no box connected yet";
    EXPECT_TRUE(asked.empty());

    const auto connect = [&](std::string baseUrl) {
        ZavroBoxState state;
        state.discoveryStatus = BoxDiscoveryConnected{std::move(baseUrl), "rec-1"};
        box->state.add(state);
    };
    connect("http://192.168.4.1:8080");
    // Only the host is kept, without scheme and port, and a picture's address is compared with it.
    EXPECT_EQ(services.boxHost(), std::optional<std::string>("192.168.4.1"));
    SessionCardModel connected("team-1", fromBox, std::nullopt, services);
    EXPECT_FALSE(connected.showsDefaultPicture());
    EXPECT_EQ(asked, std::vector<std::string>{"http://192.168.4.1:8080/thumb/s1.jpg"});

    connect("http://192.168.4.9:8080");
    SessionCardModel otherBox("team-1", fromBox, std::nullopt, services);
    EXPECT_TRUE(otherBox.showsDefaultPicture()) << "another host is not the box";
    // An address that cannot be parsed gives no host, just as with no box connected, so no picture
    // could match it.
    connect("not a url");
    EXPECT_EQ(services.boxHost(), std::nullopt);
    box->state.add(ZavroBoxState{});
    EXPECT_EQ(services.boxHost(), std::nullopt);
    // Still the one request of the connected card; neither the card without a box nor the one with
    // another box asked for anything.
    EXPECT_EQ(asked.size(), 1u);
}

TEST(SessionCardBoxParts, ASessionCardShowsItsDisruptedCameraWithRetryButNoStop)
{
    auto box = std::make_shared<FakeBoxStateSource>();
    auto recording = std::make_shared<FakeRecordingControl>();
    // A coach of the team, with the team's box connected.
    PermissionContext coach;
    coach.userId = "user_1";
    EntityMembership membership;
    membership.entityId = "team-1";
    membership.roles = {MemberRole::Trainer};
    coach.memberships.push_back(membership);
    // The same recorder id as in the connected state below; the coach's rights over the camera
    // depend on both the team role and this link.
    coach.connectedRecorderIds = {"rec-1"};
    SessionCardServices services;
    addBoxParts(services, {.box = box,
                           .permissions = std::make_shared<FixedPermissionContextSource>(coach),
                           .permissionService = std::make_shared<PermissionServiceImpl>(),
                           .startRecording = recording});
    ASSERT_TRUE(services.disruptions);

    ZavroBoxState state;
    state.discoveryStatus = BoxDiscoveryConnected{"http://127.0.0.1:9", "rec-1"};
    BoxCamera camera;
    camera.id = 4;
    camera.name = "Tribüne";
    camera.runtimeState = BoxCameraRuntimeState::RestartFailed;
    camera.lastFailureClass = "network";
    // The recording names session s1 of team-1, which is how the failure finds its way to that
    // card and not to the one for s2.
    camera.activeRecording = BoxCameraActiveRecording{"rec-a", "s1", "team-1", std::nullopt};
    state.cameras = {camera};
    box->state.add(state);

    SessionCardModel card("team-1", sessionOf("s1", "Cup final", "game", 2h), std::nullopt,
                          services);
    SessionCardModel other("team-1", sessionOf("s2", "Training", "training", 1h), std::nullopt,
                           services);
    ASSERT_NE(card.disruptions(), nullptr);
    EXPECT_TRUE(runUntil([&] { return card.disruptions()->count() == 1; }, 2s));
    // Checked after the first card has its entry, so the box's state has already been delivered
    // and a zero here is not just early.
    EXPECT_EQ(other.disruptions()->count(), 0);
    EXPECT_TRUE(card.disruptions()->showsRetry(4));
    EXPECT_FALSE(card.disruptions()->showsStop(4)) << "the team page never stops a recording";
    card.disruptions()->retry(4);
    recording->settle(Result<void>());
    // The start runs asynchronously, so its request is waited for before the first entry is read.
    EXPECT_TRUE(runUntil([&] { return !recording->starts.empty(); }, 5s));
    EXPECT_EQ(recording->starts.front().sessionId, "s1");
    EXPECT_EQ(recording->starts.front().cameraId, 4);
    // The retry ends: the button is back until the box reports the camera recording again.
    EXPECT_TRUE(runUntil([&] { return card.disruptions()->showsRetry(4); }, 5s));
}

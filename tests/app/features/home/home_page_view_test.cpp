/*
 * Runs the real QML pages in a test window, presses their controls by object name and saves
 * screenshots in German and English, light and dark. A test first builds a cubit with makeHome or
 * makeCollections, then opens a window on it with one of the show functions, and from there feeds
 * streams or edits the in-memory repository. The window holds only a raw pointer to the cubit, so
 * it is closed before that cubit is closed or replaced. Cubit state outlives a window, which lets
 * one set of data be shown in each language and theme.
 */
#include "app/features/collection/collection_list_cubit.h"
#include "app/features/home/home_actions.h"
#include "app/features/home/home_page_cubit.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/l10n/app_translator.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sync/sync_state.h"
#include "domain/features/sync/watch_engine_sync_progress_use_case.h"

#include "tests/fakes/fake_collection_repository.h"
#include "tests/fakes/fake_sync_manager.h"
#include "tests/support/markup_probe.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

Entity homeViewTeam(const std::string &id)
{
    return Entity{.id = id, .name = id};
}

// Counts presses on the two buttons that open something, and answers the questions with false, so
// no confirmation or admin sign-in ever goes through.
class NoHomeActions final : public HomeActions
{
public:
    void openSignIn() override { ++signIns; }
    void openInviteCode() override { ++invites; }
    void chooseTeams() override {}
    QCoro::Task<bool> confirmDiscard(std::string, std::int64_t) override { co_return false; }
    QCoro::Task<> discardParkedAccount() override { co_return; }
    QCoro::Task<bool> signInAsBoxAdmin(std::string, std::string) override { co_return false; }
    int signIns = 0;
    int invites = 0;
};

/// The views shown offscreen: the home page over a cubit the test feeds, with a router of its
/// own, and the collection list page over collections in memory.
class HomeViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    HomeViewTest() : KeyedWindowSteps(300ms) {}
    // Returns the window of the moment. Each show function replaces it, so a pointer kept across
    // such a call would dangle.
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // Qt wants the graphics API chosen before the first window is constructed. The software
        // backend draws without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }
    void TearDown() override
    {
        // The window goes first because its QML still binds to the cubits, which are closed next
        // while the fixture's members they use are alive.
        closeTestWindow(m_window);
        if (m_cubit)
            m_cubit->close();
        if (m_collections)
            m_collections->close();
    }
    // Builds the cubit only, signed out and with the given box status. showHome has to follow
    // before anything can be seen.
    void makeHome(BoxDiscoveryStatus box)
    {
        HomePageSources sources;
        sources.app = AppRunning{};
        sources.appStates = m_app.stream();
        sources.box = std::move(box);
        sources.boxStates = m_box.stream();
        sources.syncProgress = std::make_shared<WatchEngineSyncProgressUseCase>(m_syncEngine);
        sources.parkedStates = m_parked.stream();
        sources.actions = m_actions;
        sources.timers = m_timers;
        // The assignment destroys the previous cubit, so a caller that already has a window on it
        // closes that window first, as the loop over the themes does.
        m_cubit = std::make_unique<HomePageCubit>(std::move(sources));
    }
    // Needs a cubit from makeHome. Like the other show helpers it returns void, which the ASSERT
    // macros require of the function they stand in.
    void showHome(const char *language, bool dark)
    {
        closeTestWindow(m_window);
        // The language is set before the window exists, so the page is created with its texts
        // already in that language.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The QML text declares a typed cubit property and a router of the window's own, and the
        // page reads both through host. The map fills the property with a raw pointer, so
        // ownership stays with m_cubit.
        m_window =
            createTestWindow(m_engine,
                             {"home_page_view_test", 900, 640, "HomePageCubit cubit",
                              " property AppRouterController router: AppRouterController {}\n"
                              " HomePage { anchors.fill: parent; cubit: host.cubit; "
                              " router: host.router }"},
                             {{"cubit", QVariant::fromValue(m_cubit.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // The page forwards only while its router shows home, so without this step the forwarding
        // test would have nothing to observe.
        router()->go(QStringLiteral("/home"));
        // qWait keeps the event loop running, so the page can load and settle before a test looks
        // at it.
        QTest::qWait(400);
    }
    // The router belongs to the window, so the result is valid only until the next show function,
    // which brings a fresh router.
    AppRouterController *router() const
    {
        return qvariant_cast<AppRouterController *>(m_window->property("router"));
    }
    // Checks that the picture could be saved, not what it looks like. The name is built from its
    // parts, such as "home_connecting_de_dark", so language and theme do not overwrite each other.
    void shoot(const char *name, const char *language, bool dark)
    {
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("%1_%2_%3")
                           .arg(QString::fromLatin1(name), language, dark ? "dark" : "light")));
    }

    /// The collection views' container of "team" for a member with `role`, over an empty store.
    void makeCollections(MemberRole role)
    {
        // One context serves both the write gate and the list's services, so the buttons shown and
        // the writes allowed are judged for the same member.
        PermissionContext context;
        context.userId = "user";
        context.memberships = {{.entityId = "team", .roles = {role}}};
        auto contexts = std::make_shared<FixedPermissionContextSource>(context);
        // The lambda holds the context source by shared pointer, so the source lives as long as
        // the gate may ask for it.
        auto gate = std::make_shared<CollectionWriteGate>(
            std::make_shared<PermissionServiceImpl>(),
            [contexts]() -> std::shared_ptr<PermissionContextSource> { return contexts; });
        CollectionListServices services;
        services.watchCollections = std::make_shared<WatchCollectionsUseCase>(m_repository);
        services.createCollection = std::make_shared<CreateCollectionUseCase>(m_repository, gate);
        services.addScene = std::make_shared<AddSceneToCollectionUseCase>(m_repository, gate);
        services.permissions = std::make_shared<PermissionServiceImpl>();
        services.contexts = contexts;
        // Notices are collected here in order. The add-to-collection test waits on their number to
        // learn that an action has finished.
        services.notify = [this](const QString &text) { m_notices.push_back(text.toStdString()); };
        // The window is closed, then the old cubit, and only then is the store emptied. In another
        // order a page still on view could react to the change.
        closeTestWindow(m_window);
        if (m_collections)
            m_collections->close();
        m_repository->collections.clear();
        m_collections = std::make_unique<CollectionListCubit>("team", std::move(services));
        // The tests edit the repository's map directly, so each batch of edits is followed by a
        // publish that announces it. Here it announces the empty store.
        m_repository->publish();
    }
    // Opens a new window on the existing cubit, so the same collections can be shown again in
    // another language or theme without building them anew.
    void showCollections(const char *language, bool dark)
    {
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window =
            createTestWindow(m_engine,
                             {"collection_list_view_test", 900, 640, "CollectionListCubit cubit",
                              " property AppRouterController router: AppRouterController {}\n"
                              " CollectionListPage { anchors.fill: parent; cubit: host.cubit;"
                              " router: host.router }"},
                             {{"cubit", QVariant::fromValue(m_collections.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(300);
    }
    /// The sheet that adds "scene_1" to a collection of "team", open.
    void showAddSheet(const char *language, bool dark)
    {
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // Nothing on this page opens the sheet, so the QML does it on completion. The rectangle
        // behind it takes the theme's background, which gives the screenshots a light or dark
        // ground. There is no router, as the sheet is given none.
        m_window = createTestWindow(
            m_engine,
            {"add_to_collection_view_test", 900, 640, "CollectionListCubit cubit",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background }\n"
             " AddToCollectionSheet { id: sheet; objectName: \"sheet\"; "
             " collections: host.cubit }\n"
             " Component.onCompleted: sheet.show(\"team\", \"scene_1\")"},
            {{"cubit", QVariant::fromValue(m_collections.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(400);
    }

    // Declared first and therefore destroyed last, after the window whose QML it runs.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::vector<std::string> m_notices;
    StreamController<AppState> m_app;
    StreamController<BoxDiscoveryStatus> m_box;
    std::shared_ptr<FakeSyncManager> m_syncEngine = std::make_shared<FakeSyncManager>();
    StreamController<std::optional<HomeParkedAccount>> m_parked;
    std::shared_ptr<NoHomeActions> m_actions = std::make_shared<NoHomeActions>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<HomePageCubit> m_cubit;
    // Shared between the use cases and the test, which reads results from it and puts collections
    // into it.
    std::shared_ptr<FakeCollectionRepository> m_repository =
        std::make_shared<FakeCollectionRepository>();
    std::unique_ptr<CollectionListCubit> m_collections;
};

TEST_F(HomeViewTest, ForwardsOnlyWhileTheRouterShowsHomeAndThenToTheFirstRealTeam)
{
    makeHome(BoxDiscoveryNotFound{});
    showHome("de", false);
    ASSERT_TRUE(shows("home.connecting_body"));

    // Another page over home: the list fills, but nothing moves.
    router()->push(QStringLiteral("/home/entities/other/collections"));
    ServerAuthSession session;
    session.userId = "user";
    session.personalEntityId = "personal";
    m_app.add(AppRunning{
        AuthState{session},
        {homeViewTeam("personal"), homeViewTeam("A"), homeViewTeam("entity_inbox_local")}});
    // Proving that nothing moves leaves no event to wait for, so a fixed time has to pass before
    // the location is read.
    QTest::qWait(500);
    EXPECT_EQ(router()->location(), "/home/entities/other/collections");

    // Back on home the page has to act on the list that arrived while it was covered, as no new
    // state is sent. It passes over "personal" and lands on "A".
    router()->pop();
    ASSERT_TRUE(runUntil([&] { return router()->location() == "/home/entities/A"; }, 3s))
        << router()->location().toStdString();
}

TEST_F(HomeViewTest, TheBodiesReadWellInBothThemes)
{
    // Four rounds, two languages by two themes, and each walks the page through its bodies in the
    // same order.
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            // A fresh page: the start opens the 12 s grace.
            closeTestWindow(m_window);
            if (m_cubit)
                m_cubit->close();
            makeHome(BoxDiscoveryNotFound{});
            showHome(language, dark);
            shoot("home_connecting", language, dark);
            // The manual clock spends the whole grace at once. The short real wait after it only
            // lets the QML catch up.
            m_timers->advance(12s);
            QTest::qWait(200);
            ASSERT_TRUE(shows("home.no_entities_body"));
            EXPECT_TRUE(shows("home.no_entities_sign_in_button"));
            EXPECT_TRUE(shows("home.no_entities_invite_code_button"));
            shoot("home_no_games", language, dark);

            // While signed out, a parked account outranks the body without teams, so it shows even
            // though the grace is over.
            m_parked.add(HomeParkedAccount{"lea@example.test", 3});
            QTest::qWait(200);
            ASSERT_TRUE(shows("home.parked_account.body"));
            shoot("home_parked_account", language, dark);
            // Withdrawn again, so the states that follow rest on the sign-in, the sync and the box
            // alone.
            m_parked.add(std::nullopt);

            ServerAuthSession session;
            session.userId = "user";
            // Signing in without teams keeps the page from forwarding away. It also opens a new 12
            // second grace, which matters at the end of the round.
            m_app.add(AppRunning{AuthState{session}, {}});
            SyncState syncing;
            syncing.initialSyncRunning = true;
            syncing.bootstrapProgress =
                SyncBootstrapProgress{"org", SyncBootstrapPhase::Applying, 120, 30, 100};
            m_syncEngine->state.add(syncing);
            QTest::qWait(200);
            ASSERT_TRUE(shows("home.no_entities_initial_sync_indicator"));
            EXPECT_TRUE(shows("home.initial_sync_progress"));
            shoot("home_initial_sync", language, dark);

            // The first sync has to end before the box connects, because a running one outranks
            // the choice of teams.
            m_syncEngine->state.add(SyncState{});
            BoxDiscoveryConnected box;
            // A single offered team is enough to bring up the choice.
            box.entities = {{"t1", "A-Jugend", std::nullopt}};
            m_box.add(box);
            QTest::qWait(200);
            ASSERT_TRUE(shows("home.choose_entities_button"));
            shoot("home_choose_teams", language, dark);

            m_box.add(BoxDiscoveryNotFound{});
            // The sign-in restarted the grace, so without another 12 seconds a box not found would
            // read as connecting.
            m_timers->advance(12s);
            QTest::qWait(200);
            ASSERT_TRUE(shows("home.no_entities_body"));
            EXPECT_FALSE(shows("home.no_entities_sign_in_button")) << "signed in";
            click("home.no_entities_invite_code_button");
        }
    }
    // One click in each of the four rounds. The actions object is shared by the successive cubits,
    // so the count adds up.
    EXPECT_EQ(m_actions->invites, 4);
}

TEST_F(HomeViewTest, TheCollectionListShowsTilesByKeyAndCreatesForTrainersOnly)
{
    for (const auto role : {MemberRole::Trainer, MemberRole::Spieler}) {
        const bool trainer = role == MemberRole::Trainer;
        SCOPED_TRACE(trainer ? "trainer" : "player");
        makeCollections(role);
        for (const char *language : {"de", "en"}) {
            for (const bool dark : {false, true}) {
                showCollections(language, dark);
                ASSERT_TRUE(shows("collection.empty_state"));
                // Comparing with the role checks both ways at once: the button must be there for a
                // trainer and must be absent for a player.
                EXPECT_EQ(shows("collection.empty_state_create_button"), trainer);
                EXPECT_EQ(shows("collection.add_button"), trainer);
                shoot(trainer ? "collections_empty_trainer" : "collections_empty_player", language,
                      dark);
            }
        }
        // The rest starts from the add button, which a player does not have.
        if (!trainer)
            continue;

        showCollections("de", false);
        click("collection.add_button");
        ASSERT_TRUE(shows("collection.create_dialog.title_field"));
        // The title is still empty, so this press must be refused. The dialog stays open, and the
        // next step writes into the same field.
        click("collection.create_dialog.create_button");
        EXPECT_TRUE(m_repository->collections.empty()) << "a blank name creates nothing";
        // Sets the text directly instead of typing it. The blanks around the name must be trimmed:
        // "  Alle Tore " is stored as "Alle Tore".
        findItem(*m_window, "collection.create_dialog.title_field")
            ->setProperty("text", QStringLiteral("  Alle Tore "));
        click("collection.create_dialog.type_dynamic_radio");
        click("collection.create_dialog.create_button");
        // Creating runs asynchronously, so the store is polled before the new collection is read.
        ASSERT_TRUE(runUntil([&] { return m_repository->collections.size() == 1; }));
        // A copy, since the map is changed further down while the id is still needed.
        const auto made = m_repository->collections.begin()->second;
        EXPECT_EQ(made.title, "Alle Tore");
        EXPECT_EQ(made.type, CollectionType::Dynamic);

        Collection released;
        released.id = "c_static";
        released.entityId = "team";
        released.title = "Paraden";
        released.visibility = CollectionVisibility::Players;
        // Put in behind the page's back, so the tile can appear only if the list follows what the
        // repository publishes.
        m_repository->collections[released.id] = released;
        m_repository->publish();
        QTest::qWait(300);
        // After a successful creation the dialog has closed by itself.
        EXPECT_FALSE(shows("collection.create_dialog.title_field"));
        EXPECT_TRUE(shows("collection.tile." + QString::fromStdString(made.id)));
        EXPECT_TRUE(shows("collection.tile.c_static"));
        click("collection.tile.c_static");
        // The container id joins kind, entity and collection as "collection:team:c_static", and
        // each colon is encoded as %3A in the path.
        EXPECT_EQ(qvariant_cast<AppRouterController *>(m_window->property("router"))->location(),
                  "/home/scene-container/collection%3Ateam%3Ac_static");

        for (const char *language : {"de", "en"}) {
            for (const bool dark : {false, true}) {
                showCollections(language, dark);
                shoot("collections_list", language, dark);
                click("collection.add_button");
                findItem(*m_window, "collection.create_dialog.title_field")
                    ->setProperty("text", QStringLiteral("Konter"));
                shoot("collections_create_dialog", language, dark);
                // Cancelling with a name already typed is the harder case: the text must be thrown
                // away, not saved.
                click("collection.create_dialog.cancel_button");
                EXPECT_FALSE(shows("collection.create_dialog.title_field"));
            }
        }
        // The two are the one created above and c_static. The four cancelled dialogs added none.
        EXPECT_EQ(m_repository->collections.size(), 2u) << "cancel creates nothing";
    }
}

TEST_F(HomeViewTest, TheAddToCollectionSheetOffersStaticCollectionsAndCreatesOneOnTheWay)
{
    makeCollections(MemberRole::Trainer);
    // One collection of each type, so the sheet is shown to filter and not merely to list.
    for (const auto &[id, type] : {std::pair{"c_dyn", CollectionType::Dynamic},
                                   std::pair{"c_saves", CollectionType::Static}}) {
        Collection collection;
        collection.id = id;
        collection.entityId = "team";
        collection.title = type == CollectionType::Dynamic ? "Alle Tore" : "Paraden";
        collection.type = type;
        m_repository->collections[collection.id] = collection;
    }
    m_repository->publish();
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            showAddSheet(language, dark);
            ASSERT_TRUE(shows("collection.add_to_sheet"));
            EXPECT_TRUE(shows("collection.add_to_sheet.tile.c_saves"));
            EXPECT_FALSE(shows("collection.add_to_sheet.tile.c_dyn"))
                << "dynamic ones are not offered";
            EXPECT_TRUE(shows("collection.add_to_sheet.new_button"));
            shoot("add_to_collection_sheet", language, dark);
        }
    }

    // Into an existing one: the sheet closes and says so.
    showAddSheet("de", false);
    click("collection.add_to_sheet.tile.c_saves");
    // The notice marks the end of the asynchronous add, so store and sheet are checked only after
    // it.
    ASSERT_TRUE(runUntil([&] { return !m_notices.empty(); }));
    // The collection was stored without a scene list, so adding must create one holding exactly
    // this scene.
    EXPECT_EQ(m_repository->collections.at("c_saves").sceneIds,
              std::optional<std::vector<std::string>>({"scene_1"}));
    EXPECT_FALSE(shows("collection.add_to_sheet"));

    // Into a new one named on the way: a blank name does nothing, a trimmed one creates it.
    showAddSheet("en", true);
    click("collection.add_to_sheet.new_button");
    ASSERT_TRUE(shows("collection.add_to_sheet.new_title_field"));
    findItem(*m_window, "collection.add_to_sheet.new_title_field")
        ->setProperty("text", QStringLiteral("  Konter "));
    shoot("add_to_collection_name_dialog", "en", true);
    click("collection.add_to_sheet.new_confirm_button");
    // The count includes the notice from the first half, so the second add is done when it reaches
    // two.
    ASSERT_TRUE(runUntil([&] { return m_notices.size() == 2; }));
    // Each notice is in the language its window was opened with, German first and then English.
    EXPECT_EQ(m_notices,
              (std::vector<std::string>{"Zur Sammlung hinzugefügt", "Added to collection"}));
    // Searched by title because the test does not know the id that creating assigns. Finding
    // "Konter" also proves that the blanks were trimmed.
    const auto created =
        std::find_if(m_repository->collections.begin(), m_repository->collections.end(),
                     [](const auto &entry) { return entry.second.title == "Konter"; });
    ASSERT_NE(created, m_repository->collections.end());
    // A collection made from the sheet must be static and already hold the scene, so creating and
    // adding happen in one go.
    EXPECT_EQ(created->second.type, CollectionType::Static);
    EXPECT_EQ(created->second.sceneIds, std::optional<std::vector<std::string>>({"scene_1"}));
    EXPECT_FALSE(shows("collection.add_to_sheet"));
}

TEST_F(HomeViewTest, ACollectionTitledInMarkupShowsItsTitleInTheListAndTheSheetAndFetchesNothing)
{
    MarkupProbe probe;
    makeCollections(MemberRole::Trainer);
    // The type stays at its default, which has to count as static, or the sheet would not offer
    // the tile looked up below.
    Collection collection;
    collection.id = "c_saves";
    collection.entityId = "team";
    collection.title = probe.title("Paraden");
    m_repository->collections[collection.id] = collection;
    m_repository->publish();
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        showCollections(language, false);
        const auto tile = probe.holders(item("collection.tile.c_saves"));
        // Exactly one item in the tile holds the title as plain text and none as markup, so its
        // tags are shown as characters.
        EXPECT_EQ(tile.plain, 1) << "the title shows as it stands";
        EXPECT_EQ(tile.markup, 0);
        shoot("collections_markup_title", language, false);

        showAddSheet(language, false);
        const auto offered = probe.holders(item("collection.add_to_sheet.tile.c_saves"));
        EXPECT_EQ(offered.plain, 1);
        EXPECT_EQ(offered.markup, 0);
        // Looks through the whole window and not just the tile, so any other text that repeats the
        // title is covered too.
        EXPECT_EQ(probe.holders(*m_window).markup, 0);
        shoot("add_to_collection_markup_title", language, false);
    }
    // Checked at the end, when the list and the sheet have been drawn in both languages and a late
    // fetch would have been counted.
    EXPECT_EQ(probe.fetches(), 0) << "no view fetched the picture the title asks for";
}

} // namespace

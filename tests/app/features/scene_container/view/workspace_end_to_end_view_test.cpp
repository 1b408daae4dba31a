/*
 * Runs the app's registrations, database and media server against fakes for sign-in, online state,
 * box link, displays and voice, and drives a session's workspace through its route.
 * WorkspaceEndToEndTest prepares the locator, the downloaded videos and the documents; a test then
 * sets a location on RoutedWorkspace, waits for the page, shows it in a window and reads items by
 * key or the controllers behind them. Pages and players belong to m_host, so a window can be
 * replaced for another language or theme while playback and selection go on. Windows close before
 * the location changes, because they point at the host's pages. Derived fixtures add a box with
 * video, roster slots, a cloud, a live session, a screen saver or notices: services before the
 * base SetUp, documents after it.
 */
#include "tests/app/di/registered_app_test.h"

#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/media_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/scene_container/view/scene_creation_flow.h"
#include "app/features/scene_container/view/scene_seek_bar_controls.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/session/view/parallel_video_switcher_controller.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/tags/tag_management_cubit.h"
#include "app/routing/app_route.h"
#include "app/routing/page_factory.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_inset_registry.h"
#include "app/shared/notices/app_notice_stack_model.h"
#include "app/shared/notices/root_view_localizations.h"
#include "app/shared/presentation/active_playback_registry.h"
#include "app/shared/presentation/presentation_service.h"
#include "app/shared/services/screen_saver_keep_awake.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "data/repositories/scene_container/collection_container_source_impl.h"
#include "data/services/budget/disk_scanner.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/downloads/download_state_repository.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/media/media_server.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/create_tag_category_use_case.h"
#include "domain/features/tags/watch_tag_categories_use_case.h"
#include "domain/notifications/notification_service.h"
#include "tests/app/features/scene_container/view/routed_workspace.h"
#include "tests/data/services/download/download_copies.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_active_voice_session.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_my_roster_slots_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_presentation_service.h"
#include "tests/fakes/fake_rtsp_camera.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"
#include "tests/support/test_artifacts.h"
#include "tests/support/test_window.h"
#include "tests/support/voice_without_host.h"
#include "tests/video_player/fixture_server.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/view/player_control_model.h"
#include "video_player/view/player_view_keys.h"
#include "video_player/view/seek_bar_overlay_model.h"

#include "core/config/source_globals.h"
#include "core/log/log_hub.h"
#include "crdt/clock/hlc_clock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <tuple>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The documents written here belong to this entity and the coach's membership names it too; rights
// on the documents follow from the two being equal.
constexpr const char *workspaceTeam = "team_1";
constexpr const char *sessionId = "session_abc123def456";

/// The App's document store, counting the writes each document receives.
class CountingDocumentRepository : public DocumentRepository
{
public:
    explicit CountingDocumentRepository(std::shared_ptr<DocumentRepository> inner)
        : m_inner(std::move(inner))
    {}
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument document) override
    {
        // Counted ahead of the inner call, so a write that the store then refuses counts as well.
        ++writes[document.id];
        return m_inner->upsertDocument(std::move(document));
    }
    QCoro::Task<Result<void>> editDocument(std::string id, DocumentEdit edit) override
    {
        // The counter reads id before the next line moves it away; in the other order the count
        // would go to whatever the moved-from string holds.
        ++writes[id];
        return m_inner->editDocument(std::move(id), std::move(edit));
    }
    // Reads and watches go straight through and leave the counter alone.
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) override
    {
        return m_inner->getDocument(std::move(id));
    }
    Stream<std::optional<CrdtDocument>> watchDocument(std::string id) override
    {
        return m_inner->watchDocument(std::move(id));
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string type,
                                                           std::optional<std::string> entityId,
                                                           bool includeDeleted) override
    {
        return m_inner->watchDocumentsByType(std::move(type), std::move(entityId), includeDeleted);
    }
    Stream<std::vector<CrdtDocument>>
    watchDocumentsByParent(std::string parentId, std::optional<std::string> parentMap) override
    {
        return m_inner->watchDocumentsByParent(std::move(parentId), std::move(parentMap));
    }

    // Keyed by document id. Asking for an id with [] creates it at 0, so a test can take a
    // reference before the first write, and a std::map keeps that reference good while other ids
    // are added.
    std::map<std::string, int> writes;

private:
    std::shared_ptr<DocumentRepository> m_inner;
};

/// Refused documents as the test sets them; discards are recorded and drop the document.
class FakeRejectedLocalChanges : public RejectedLocalChangesRepository
{
public:
    Stream<std::vector<RejectedLocalDocument>> permissionRejected() override
    {
        return documents.stream();
    }
    // The calls for keys, counts and marks answer with nothing and record nothing. What the
    // screens see comes from permissionRejected() and what they do arrives in discard().
    QCoro::Task<Result<std::vector<std::string>>> permissionRejectedKeys() override
    {
        co_return std::vector<std::string>{};
    }
    QCoro::Task<Result<std::int64_t>> countPermissionRejectedChanges() override
    {
        co_return std::int64_t{0};
    }
    QCoro::Task<Result<void>> markRejected(std::vector<std::string>,
                                           std::optional<std::string>) override
    {
        co_return Result<void>{};
    }
    QCoro::Task<Result<std::vector<std::string>>> markOwnRejected(std::vector<std::string>,
                                                                  std::string) override
    {
        co_return std::vector<std::string>{};
    }
    QCoro::Task<Result<void>> liftPermissionRejected(std::vector<std::string>) override
    {
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> discard(std::string documentId) override
    {
        // The id is recorded even if no such document is listed. The list is changed as a copy and
        // then published, so that watchers see the document disappear just as they would after a
        // discard in the store.
        discarded.push_back(documentId);
        auto left = documents.value();
        std::erase_if(left,
                      [&](const RejectedLocalDocument &d) { return d.documentId == documentId; });
        documents.add(left);
        co_return Result<void>{};
    }

    BehaviorSubject<std::vector<RejectedLocalDocument>> documents{
        std::vector<RejectedLocalDocument>{}};
    std::vector<std::string> discarded;
};

/// The App's real registrations over a database on disk and the real media server; a
/// two-camera session with two scenes, both videos downloaded from the checked-in fixture.
class WorkspaceEndToEndTest : public RegisteredAppTest
{
protected:
    // Works in stages that build on each other: sign-in, online state, visibility and port range
    // before initialise(), then the box, display, voice and permission fakes, then the video files
    // and the media server, and the documents last. The derived fixtures that replace further
    // services do so before they call this.
    void SetUp() override
    {
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        // A coach of the team, so that its documents have an organisation to sync under.
        EntityMembership membership;
        membership.entityId = workspaceTeam;
        membership.orgId = "org_1";
        membership.roles = {MemberRole::Trainer};
        // Full tagging rights let the coach create scenes without any box. The test of the scene
        // button narrows them to LiveOnly to see the button depend on the box.
        membership.canTag = true;
        membership.taggingMode = TaggingMode::Full;
        session.entityMemberships.push_back(membership);
        m_auth->setSession(session);
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        // Offline from the start, so the two cameras have to play from the copies on disk that are
        // laid out below.
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        // Port 0 lets the system pick a free port, which becomes a range of exactly one port for
        // the media server. The probe has to be closed again first, or it would hold the port
        // itself.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        initialise(m_locator);
        // The App registers its box link under this interface with the root view; the box
        // itself is not here.
        ServiceReplacements::replace<ZavroBoxStateSource>(m_locator, m_box);
        // The host registers its external displays (none is plugged in here) and voice channels.
        ServiceReplacements::replace<PresentationService>(m_locator, m_presentation);
        ServiceReplacements::replace<ActiveVoiceSession>(
            m_locator, std::make_shared<FakeActiveVoiceSession>());
        registerVoiceWithoutHost(m_locator, m_channels);
        // The coach of the team; the App's own provider is built with the root view.
        PermissionContext coach;
        coach.userId = "user_1";
        coach.memberships.push_back(membership);
        ServiceReplacements::replace<PermissionContextSource>(
            m_locator, std::make_shared<FixedPermissionContextSource>(coach));

        const std::filesystem::path fixture = ZAVRO_FIXTURES_DIR "/video_player/hls";
        // Each video gets a folder of its own with the same three segments, so both cameras show
        // the same picture and are told apart by id. The playlist is stored under a new name:
        // playlist.m3u8 of the fixture becomes playlist-vod.m3u8.
        for (const char *video : {"video-1", "video-2"}) {
            const auto dir = m_locator.get<SourceGlobals>()->mediaDownloadDir() / video / "HlsHevc";
            std::filesystem::create_directories(dir);
            std::filesystem::copy_file(fixture / "playlist.m3u8", dir / "playlist-vod.m3u8");
            for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
                std::filesystem::copy_file(fixture / segment, dir / segment);
        }
        // Started once the files are in place; TearDown pauses it again.
        ASSERT_TRUE(runTask(m_locator.get<MediaServer>()->start()).ok());

        auto documents = m_locator.get<DocumentRepository>();
        DocumentBuilder document(sessionId, "session");
        document.entity(workspaceTeam).field("title", "Derby").field("entityId", workspaceTeam);
        // Both cameras begin at 10:00:00 and last 3000 ms. Because they cover the same time, each
        // can be offered as the parallel video of the other, which the camera switch further down
        // needs.
        document.video("video-1", {{"id", "video-1"},
                                   {"cameraId", "cam-1"},
                                   {"startedAt", "2024-03-01T10:00:00Z"},
                                   {"durationMs", 3000},
                                   {"storageState", "local"}});
        document.video("video-2", {{"id", "video-2"},
                                   {"cameraId", "cam-2"},
                                   {"startedAt", "2024-03-01T10:00:00Z"},
                                   {"durationMs", 3000},
                                   {"storageState", "local"}});
        const auto written = runTask(documents->upsertDocument(document.build()));
        ASSERT_TRUE(written.ok()) << written.failure().toString();
        // The scenes sit 1 s and 2 s into the videos and last half a second, so both lie inside
        // the 3 s of picture.
        for (const auto &[id, at] : {std::pair{"scene_aaaaaaaaaaaa", "2024-03-01T10:00:01Z"},
                                     std::pair{"scene_bbbbbbbbbbbb", "2024-03-01T10:00:02Z"}}) {
            DocumentBuilder scene(id, "scene");
            scene.entity(workspaceTeam)
                .parent(sessionId)
                .field("timestamp", at)
                .field("durationMs", 500);
            const auto sceneWritten = runTask(documents->upsertDocument(scene.build()));
            ASSERT_TRUE(sceneWritten.ok()) << sceneWritten.failure().toString();
        }
    }

    // Also runs when SetUp stopped at an assertion, so nothing here may count on the fixture being
    // complete. The log goes out before anything is closed.
    void TearDown() override
    {
        // What the player and the download's pieces said is what tells a failure here apart.
        if (HasFailure())
            for (const auto &r : LogHub::instance().history())
                std::cerr << r.key << ": " << r.message
                          << (r.exception ? " | " + r.exception->text : std::string()) << "\n";
        // The window points at the gate that m_host owns, so it closes first. The pause gives the
        // players of the closed pages time to end before the media server they read from is
        // paused.
        closeWindow();
        m_host.reset();
        QTest::qWait(300);
        // SetUp may have ended before the server was registered, hence the lookup that tolerates
        // its absence.
        if (auto server = m_locator.getIfRegistered<MediaServer>()) {
            EXPECT_TRUE(runTask(server->pause()).ok());
        }
    }

    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    /// The box link, not connected until a test connects it.
    std::shared_ptr<FakeBoxStateSource> m_box = std::make_shared<FakeBoxStateSource>();
    std::shared_ptr<FakePresentationService> m_presentation =
        std::make_shared<FakePresentationService>();
    // The voice session's channels; the locator's services hold them and go first.
    MethodChannelRegistry m_channels;
    ServiceLocator m_locator;
    // Null unless the test calls countRenames().
    std::shared_ptr<CountingDocumentRepository> m_countedDocuments;

    /// Renames go to the real store through a counter of the writes per document.
    void countRenames()
    {
        // The counter sits in front of the store for the rename use case alone, so other writes to
        // the same scene do not add to it. The use case receives the repository itself and not the
        // shared pointer; the member keeps it alive. To take effect this has to run before the
        // workspace opens.
        m_countedDocuments =
            std::make_shared<CountingDocumentRepository>(m_locator.get<DocumentRepository>());
        m_locator.unregister<UpdateSceneNameUseCase>();
        m_locator.registerSingleton(std::make_shared<UpdateSceneNameUseCase>(
            *m_countedDocuments, *m_locator.get<HlcClock>()));
    }

    /// The team's category "Angriff" with the tags "Tor" and "Konter", read back from the store.
    void createAttackTags()
    {
        CreateTagCategoryRequest category;
        category.label = "Angriff";
        category.colorHex = "#E53935";
        category.entityId = workspaceTeam;
        ASSERT_TRUE(runTask(m_locator.get<CreateTagCategoryUseCase>()->call(category)).ok());
        std::vector<SceneTagCategory> categories;
        // The category's id is made when it is created, and the tags need it. It is read back
        // through a watch that fills a local vector, so the subscription has to stay in scope
        // until the wait below is over.
        auto watch = m_locator.get<WatchTagCategoriesUseCase>()
                         ->call(workspaceTeam)
                         .listen([&](const std::vector<SceneTagCategory> &c) { categories = c; });
        ASSERT_TRUE(runUntil([&] { return !categories.empty(); }, 5s));
        for (const char *label : {"Tor", "Konter"}) {
            CreateSceneTagDefinitionRequest definition;
            definition.label = label;
            definition.categoryId = categories.front().id;
            definition.entityId = workspaceTeam;
            ASSERT_TRUE(
                runTask(m_locator.get<CreateSceneTagDefinitionUseCase>()->call(definition)).ok());
        }
    }
    /// Opens a session's workspace through the route and waits for its scene menu; the two-scene
    /// session of the fixture unless told otherwise.
    SceneContainerPageController *openSession(const std::string &id = sessionId,
                                              qsizetype scenes = 2)
    {
        // Returns null when the route gives no page or when the page is not complete in 10 s;
        // callers assert on it. No window is made here, that is the part of showWorkspace().
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // A second call replaces the host, and the page pointers taken from the first one go with
        // it. The window over the old gate has to be closed before that.
        m_host = std::make_unique<RoutedWorkspace>(m_locator);
        // Two encodings in a row: the container ref becomes a string of its own, and that string
        // is then the parameter of the route's location.
        const auto ref = SceneContainerRef(SessionContainerRef{workspaceTeam, id}).toLocation();
        m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
        auto *page = m_host->gate()->page();
        if (!page)
            return nullptr;
        const bool ready = runUntil(
            [&] {
                // The status alone is not enough. Scenes, menus and the session's state arrive by
                // separate ways, and the tests use them right after this call without further
                // checks, such as std::get_if on the loaded state.
                return page->status() == SceneContainerPageController::Status::Ready &&
                       page->scenes()->count() == scenes && page->containerMenu() &&
                       page->containerMenu()->sceneMenu() && page->sessionPage() &&
                       std::holds_alternative<SessionPageLoaded>(page->sessionPage()->state());
            },
            10s);
        return ready ? page : nullptr;
    }
    /// The second playback architecture for pages opened from now on.
    void turnOnPlaybackV2()
    {
        // The override is added to a copy of the current settings, so everything else in them
        // stays as it is. A page that is already open keeps the architecture it began with.
        auto settings = m_locator.get<SettingsRepo>();
        auto next = settings->current();
        next.featureOverrides.emplace_back("playbackV2", true);
        ASSERT_TRUE(runTask(settings->updateSettings(next)).ok());
    }

    /// The route opens the workspace and its video plays; a scene tap seeks, a tap on the other
    /// camera loads it, closing the route disposes both native players. Screenshots under
    /// `prefix` in both languages and themes.
    void playTheSessionThroughTheRoute(PlaybackArchitectureMode mode, const QString &prefix);

    void closeWindow() { closeTestWindow(m_window); }

    // Needs m_host with a session's gate. The page and its player live in the host, not in the
    // window, so calling this again for another language or theme does not restart the video or
    // lose the selection.
    void showWorkspace(const char *language, bool dark)
    {
        closeWindow();
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window = createTestWindow(
            m_engine,
            {"workspace_end_to_end_view_test", 1280, 760, "SessionContainerGate gate",
             " SessionContainerView { anchors.fill: parent; gate: host.gate }"},
            {{"gate", QVariant::fromValue(m_host->gate())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(400);
    }

    // Needs an open window. Gives null when no item carries the key; a found item may still be
    // hidden, so callers ask isVisible() where that matters.
    QQuickItem *item(const QString &key) const { return findItem(*m_window, key); }

    void screenshot(const QString &name)
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }

    // Presses the middle of the item and returns at once, so a caller that looks for the effect
    // polls with runUntil or pauses first. An absent or hidden item fails the test with its key.
    void click(const QString &key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        const auto centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Declared after the locator it was built from and before the engine and the window. Members
    // go in reverse order: window, engine, host, and the locator with its services after them.
    std::unique_ptr<RoutedWorkspace> m_host;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// The walk that both playback architectures have to pass. The steps build on each other: the
// paused player is what proves the scene's seek, the period needs the loaded session, the keys
// need the last window of the screenshot loop, and the route closes at the very end.
void WorkspaceEndToEndTest::playTheSessionThroughTheRoute(PlaybackArchitectureMode mode,
                                                          const QString &prefix)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    const auto ref = SceneContainerRef(SessionContainerRef{workspaceTeam, sessionId}).toLocation();
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
    // A team's session leads to SessionRoute with a gate in front of the page. The other kinds of
    // container, tested further down, give ScenesRoute and are read through page().
    ASSERT_EQ(m_host->kind(), "SessionRoute");
    ASSERT_NE(m_host->gate(), nullptr);
    EXPECT_EQ(m_host->gate()->view(), GateView::GateWorkspace);
    auto *page = m_host->gate()->page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return page->status() == SceneContainerPageController::Status::Ready &&
                   page->scenes()->count() == 2;
        },
        10s));
    EXPECT_EQ(page->title(), "Derby");
    EXPECT_EQ(page->architecture().mode, mode);
    ASSERT_NE(page->player(), nullptr);
    ASSERT_TRUE(page->usesSessionPlayer());
    auto *bloc = page->sessionPage();
    ASSERT_NE(bloc, nullptr);
    EXPECT_EQ(bloc->playbackArchitecture().mode, mode);
    // The external display follows this page.
    EXPECT_EQ(m_locator.get<ActivePlaybackRegistry>()->current(), page->activePlayback());

    auto *player = page->player();
    // True as soon as a video is open with a known length, even while it is paused: isPlaying() is
    // not asked. The steps below compare positions with the duration, so it has to be there.
    const auto playing = [&] {
        const auto &value = player->value();
        return value.status == ZavroVideoPlayerStatus::kSuccess && value.video &&
               player->duration() > 0ms;
    };
    ASSERT_TRUE(runUntil(playing, 20s)) << zavroVideoPlayerStatusName(player->value().status);
    // Kept to tell the two cameras apart when the switcher is used.
    const auto firstVideo = player->value().video->id;
    if (mode == PlaybackArchitectureMode::RegistryV2) {
        // The registry path opens the loopback endpoint of a registered handle.
        ASSERT_TRUE(player->value().video->vodUrl);
        EXPECT_NE(player->value().video->vodUrl->find("/playback/v1/"), std::string::npos)
            << *player->value().video->vodUrl;
    }

    // Paused at the start, only the scene's seek can move the player to its moment.
    runTask(player->pause());
    runTask(player->seekTo(0ms));
    // Anything below 300 ms counts as the start, here and in the key steps, since the reported
    // position need not be exactly 0 after a seek.
    ASSERT_TRUE(runUntil([&] { return player->position() < 300ms; }, 10s));
    page->selectScene(QStringLiteral("scene_bbbbbbbbbbbb"));
    const auto *loaded = std::get_if<SessionPageLoaded>(&bloc->state());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->selectedEvent, "scene_bbbbbbbbbbbb");
    // The intent is taken from the session page's state. It shows that the selection asked for a
    // seek, apart from whether the player has already followed.
    const auto *seek =
        loaded->lastIntent ? std::get_if<PlaybackSeek>(&*loaded->lastIntent) : nullptr;
    ASSERT_NE(seek, nullptr);
    const auto target = std::chrono::duration_cast<std::chrono::milliseconds>(seek->target);
    // The scene begins 2000 ms into the video. The bound is looser, so a target a little ahead of
    // the scene passes, while the first scene's moment at 1000 ms does not.
    EXPECT_GT(target, 1000ms);
    EXPECT_TRUE(runUntil([&] { return player->position() >= target - 300ms; }, 10s))
        << player->position().count() << " of " << target.count();

    // A period that began a second into the videos: the play time and the seek bubble count from
    // its start, its number small in brackets.
    auto *controls = page->controls();
    ASSERT_NE(controls, nullptr);
    EXPECT_FALSE(controls->positionText().contains(u'[')) << "no period yet: the plain position";
    CreateSessionActionRequest kickOff;
    kickOff.sessionId = sessionId;
    kickOff.eventType = "PERIOD_START";
    kickOff.ownerId = "user_1";
    // One second after both videos began, so the period's clock lags the video's by 1 s: at
    // position 2 s the play time reads 00:01.
    kickOff.timestamp = std::chrono::sys_days{std::chrono::year{2024} / 3 / 1} + 10h + 1s;
    ASSERT_TRUE(runTask(m_locator.get<CreateSessionActionUseCase>()->call(kickOff)).ok());
    // The text stops before the last digit. In a video of 3 s the time since the period's start
    // has a single digit of seconds, and which one it is depends on where the seek landed.
    const auto periodTime = QStringLiteral("[1]</font> 00:0");
    EXPECT_TRUE(runUntil([&] { return controls->positionText().contains(periodTime); }, 10s))
        << controls->positionText().toStdString();
    EXPECT_TRUE(controls->seekInfoText().contains(periodTime))
        << controls->seekInfoText().toStdString();

    // Opened before the window exists: the choice of panel is kept in the controller, so each of
    // the four windows shows the scene panel.
    page->menuController()->select(std::string("scene"));
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            showWorkspace(language, dark);
            if (HasFatalFailure())
                return;
            EXPECT_TRUE(item("SceneContainerPage.ready") &&
                        item("SceneContainerPage.ready")->isVisible());
            screenshot(QStringLiteral("%1_%2_%3").arg(prefix, language, dark ? "dark" : "light"));
        }
    }

    // The desktop's keys: Space plays and pauses, the right arrow skips one step of the
    // double-tap seek, on either architecture. At the video's end Space plays it from the start.
    {
        // Qt's shortcuts act in the active window, so the keys are sent after the activation has
        // gone through.
        m_window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        ASSERT_NE(page->controls(), nullptr);
        runTask(player->pause());
        runTask(player->seekTo(0ms));
        ASSERT_TRUE(
            runUntil([&] { return player->position() < 300ms && !player->isPlaying(); }, 10s));
        // The skip is measured from where the player really stands. From 100 ms, for instance, the
        // right arrow has to reach at least 1600 ms, and the left arrow then leads back below 300
        // ms.
        const auto paused = player->position();
        QTest::keyClick(m_window.get(), Qt::Key_Right);
        EXPECT_TRUE(runUntil([&] { return player->position() >= paused + 1500ms; }, 10s))
            << player->position().count() << " after " << paused.count();
        QTest::keyClick(m_window.get(), Qt::Key_Left);
        EXPECT_TRUE(runUntil([&] { return player->position() < 300ms; }, 10s))
            << player->position().count();
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        EXPECT_TRUE(runUntil([&] { return player->isPlaying(); }, 5s));
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        EXPECT_TRUE(runUntil([&] { return !player->isPlaying(); }, 5s));

        // Played out: paused on its last frame, and Space starts it over. Playing out runs in
        // real time and falls behind on a busy machine; the bound only caps a failing wait.
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        EXPECT_TRUE(runUntil(
            [&] {
                // Two conditions mark the end: no longer playing, and within 300 ms of the
                // duration, which for 3000 ms means 2700 ms or later. A player that merely paused
                // half-way does not pass.
                return !player->isPlaying() && player->position() >= player->duration() - 300ms;
            },
            45s))
            << player->position().count() << " of " << player->duration().count()
            << (player->isPlaying() ? ", playing" : ", paused");
        screenshot(prefix + QStringLiteral("_played_out"));
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        // Playing alone would also be true for a player that resumed on its last frame. Being more
        // than 500 ms away from the end shows that it went back to the start.
        EXPECT_TRUE(runUntil(
            [&] { return player->isPlaying() && player->position() < player->duration() - 500ms; },
            10s))
            << player->position().count() << " of " << player->duration().count();
        runTask(player->pause());
    }

    ASSERT_NE(page->switcher(), nullptr);
    ASSERT_TRUE(runUntil([&] { return page->switcher()->shown(); }, 10s));
    // The camera that is playing is left out of the tiles, so two cameras leave one.
    const auto tiles = page->switcher()->currentTiles();
    ASSERT_EQ(tiles.size(), 1u);
    const auto otherCamera = tiles.front().media.uuid;
    EXPECT_NE(otherCamera, firstVideo);
    // A tile can be listed before it can be tapped, hence the second wait.
    ASSERT_TRUE(runUntil([&] { return page->switcher()->currentTiles().front().enabled; }, 10s));
    page->switcher()->tap(QString::fromStdString(otherCamera));
    EXPECT_TRUE(
        runUntil([&] { return playing() && player->value().video->id == otherCamera; }, 20s))
        << (player->value().video ? player->value().video->id : std::string("none"));

    // The tactics board covers the page and hides the header's back button; a back gesture
    // with its draft unsaved stays and says so, and in media mode a page that tags live stays
    // without a word.
    int accepted = 0;
    // Counts how often the page lets a back gesture through. It has to be 0 after both attempts
    // below.
    QObject::connect(page, &SceneContainerPageController::backAccepted, [&] { ++accepted; });
    // Reports unsaved work without any draft having been drawn, so the check alone decides.
    page->setUnsavedDraftCheck([] { return true; });
    const auto unsavedNotices = [&] {
        int count = 0;
        for (const auto &notice : m_locator.get<AppNoticeCenter>()->visible())
            count += notice.message == "Unsaved changes" ? 1 : 0;
        return count;
    };
    bloc->add(SessionPageTacticsToggled{true});
    ASSERT_TRUE(runUntil([&] { return page->sessionMode() == SessionMode::TacticsMode; }, 5s));
    EXPECT_FALSE(page->headerBackShown());
    EXPECT_TRUE(runUntil([&] { return item("scene_container.tactics_host")->isVisible(); }, 5s));
    EXPECT_FALSE(item("SceneContainerPage.back_button")->isVisible());
    screenshot(prefix + QStringLiteral("_tactics"));
    // In tactics mode the draft holds the page back and one notice appears. The second call, in
    // media mode, is held back silently: the count stays at 1 and backAccepted has still not
    // fired.
    page->navigateBack();
    EXPECT_EQ(unsavedNotices(), 1);
    bloc->add(SessionPageTacticsToggled{false});
    ASSERT_TRUE(runUntil([&] { return page->sessionMode() == SessionMode::MediaMode; }, 5s));
    EXPECT_TRUE(page->headerBackShown());
    page->navigateBack();
    EXPECT_EQ(unsavedNotices(), 1);
    EXPECT_EQ(accepted, 0);

    // Both native players are fetched while the page still exists. Closing the route takes the
    // page and its controller away, and these two are then asked whether they were disposed.
    const auto vod = player->vodPlayer();
    const auto live = player->livePlayer();
    ASSERT_TRUE(vod && live);
    closeWindow();
    m_host->setLocation(QString());
    EXPECT_EQ(m_host->kind(), "none");
    EXPECT_EQ(m_locator.get<ActivePlaybackRegistry>()->current(), std::nullopt);
    EXPECT_TRUE(runUntil([&] { return vod->isDisposed() && live->isDisposed(); }, 10s));
}

} // namespace

// Without a feature override the page comes up in the Legacy mode; nothing has to be set for it.
TEST_F(WorkspaceEndToEndTest, TheRouteOpensTheSessionsWorkspaceThatPlaysSeeksAndSwitchesCameras)
{
    playTheSessionThroughTheRoute(PlaybackArchitectureMode::Legacy,
                                  QStringLiteral("workspace_session"));
}

TEST_F(WorkspaceEndToEndTest, WithTheSecondPlaybackArchitectureTheWorkspacePlaysThroughItsDriver)
{
    // Ahead of the route, because the page takes its architecture when it opens. The mode passed
    // below is compared with the page's and the session's.
    turnOnPlaybackV2();
    ASSERT_FALSE(HasFatalFailure());
    playTheSessionThroughTheRoute(PlaybackArchitectureMode::RegistryV2,
                                  QStringLiteral("workspace_session_v2"));
}

// The list grows from two scenes to six in four ways: a tag with a duration, a double tap in quick
// mode, a single tap in quick mode, and the creation dialog. Each count starts from the one
// before, so a step cannot be taken out alone.
TEST_F(WorkspaceEndToEndTest, ATagAndADurationInLiveTaggingAddASceneToTheSceneList)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    ASSERT_NO_FATAL_FAILURE(createAttackTags());

    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    const auto ref = SceneContainerRef(SessionContainerRef{workspaceTeam, sessionId}).toLocation();
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
    auto *page = m_host->gate()->page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return page->status() == SceneContainerPageController::Status::Ready &&
                   page->scenes()->count() == 2;
        },
        10s));
    ASSERT_NE(page->sessionPage(), nullptr);
    ASSERT_NE(page->sceneEditing(), nullptr);
    // The tags reach the session page separately from the scenes, so a complete scene list does
    // not yet mean that the tagging board has something to show.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *loaded = std::get_if<SessionPageLoaded>(&page->sessionPage()->state());
            return loaded && loaded->taggingTags.size() == 2;
        },
        10s));
    // Live tagging opens over the open video.
    auto *player = page->player();
    const auto videoShown = [&] {
        const auto &value = player->value();
        return value.status == ZavroVideoPlayerStatus::kSuccess && value.video &&
               player->duration() > 0ms;
    };
    // Goes into the failure message, where "none" tells a page that selected no video from one
    // whose selected video would not open.
    const auto selectedVideo = [&]() -> std::string {
        const auto *loaded = std::get_if<SessionPageLoaded>(&page->sessionPage()->state());
        return loaded && loaded->selectedMedia ? loaded->selectedMedia->uuid : "none";
    };
    ASSERT_TRUE(runUntil(videoShown, 20s))
        << zavroVideoPlayerStatusName(player->value().status) << ", selected " << selectedVideo();
    page->sessionPage()->add(SessionPageLiveTaggingToggled{true});
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() != nullptr; }, 5s));
    // One section stands for the one category "Angriff", and its two tags are read from the
    // section's map.
    ASSERT_TRUE(runUntil([&] { return page->liveTagging()->sections().size() == 1; }, 5s));
    const auto tags = page->liveTagging()->sections()[0].toMap()["tags"].toList();
    ASSERT_EQ(tags.size(), 2);
    // The tag at index 0 is taken without looking at its name. Its id is what the key of its
    // button ends in.
    const auto konter = tags[0].toMap()["uuid"].toString();

    showWorkspace("de", false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(
        runUntil([&] { return item("session.live_tagging.tag." + konter) != nullptr; }, 5s));
    // Outside quick mode the tag press alone makes no scene; the duration press after it does. In
    // quick mode below, the tag press is enough.
    click("session.live_tagging.tag." + konter);
    click("session.live_tagging.duration_button.10");
    EXPECT_TRUE(runUntil([&] { return page->scenes()->count() == 3; }, 10s));
    screenshot("workspace_live_tagging_de_light");

    // In quick mode a double tap on a tag is one press: one scene. The same tag tapped again a
    // moment later is a scene of its own.
    click("session.live_tagging.quick_mode_toggle");
    ASSERT_TRUE(runUntil([&] { return page->liveTagging()->quickMode(); }, 5s));
    QTest::qWait(100);
    {
        auto *tag = item("session.live_tagging.tag." + konter);
        ASSERT_TRUE(tag && tag->isVisible());
        const auto centre = tag->mapToScene({tag->width() / 2, tag->height() / 2}).toPoint();
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, centre);
    }
    // The fourth scene may come with the first of the two taps, so this wait alone does not prove
    // that the second tap is ignored. The check after the pause does.
    EXPECT_TRUE(runUntil([&] { return page->scenes()->count() == 4; }, 10s));
    screenshot("workspace_live_tagging_quick_de_light");
    // Waits 200 ms longer than the span in which a repeated tap is ignored. That serves twice: a
    // late scene from the double tap would have arrived by now, and the next tap on the same tag
    // counts as a new one.
    QTest::qWait(int((LiveTaggingPageController::quickTapRepeatWindow + 200ms).count()));
    EXPECT_EQ(page->scenes()->count(), 4) << "the second tap of a double tap makes no scene";
    click("session.live_tagging.tag." + konter);
    EXPECT_TRUE(runUntil([&] { return page->scenes()->count() == 5; }, 10s));
    click("session.live_tagging.quick_mode_toggle");
    ASSERT_TRUE(runUntil([&] { return !page->liveTagging()->quickMode(); }, 5s));
    // Closing leads back to media mode and clears liveTagging(), so the board is not to be used
    // after this point.
    click("session.live_tagging.close_button");
    EXPECT_TRUE(runUntil([&] { return page->sessionMode() == SessionMode::MediaMode; }, 5s));
    EXPECT_TRUE(runUntil([&] { return page->liveTagging() == nullptr; }, 5s));

    // The seek bar's button opens the creation dialog; its scene joins the list too. The seek bar
    // shows once the video is open, and the button with the player's controls, which fade while
    // the video plays: paused, they stay. A new scene can bring new controls, so the wait asks the
    // page for its current ones.
    ASSERT_TRUE(runUntil(videoShown, 20s)) << zavroVideoPlayerStatusName(player->value().status);
    runTask(player->pause());
    // Acts as well as asks: whenever a poll finds the controls hidden, it switches them on again
    // before it looks for the button.
    const auto buttonShown = [&] {
        auto *controls = page->controls();
        if (!controls)
            return false;
        if (!controls->controlsVisible())
            controls->toggleControls();
        auto *button = item("session.scene_creation.open_dialog_button");
        return controls->controlsVisible() && button && button->isVisible();
    };
    ASSERT_TRUE(runUntil(buttonShown, 5s));
    click("session.scene_creation.open_dialog_button");
    ASSERT_TRUE(runUntil([&] { return page->sceneCreation()->dialogOpen(); }, 5s));
    QTest::qWait(200);
    // The length follows the mouse: a click on the track at +20 s, then a drag to -10 s.
    {
        auto *flow = page->sceneCreation();
        auto *slider = item("session.scene_creation.dialog_duration_slider");
        ASSERT_TRUE(slider && slider->isVisible());
        const double left = slider->property("leftPadding").toDouble();
        const double track = slider->property("availableWidth").toDouble();
        const auto handle = qvariant_cast<QQuickItem *>(slider->property("handle"));
        ASSERT_NE(handle, nullptr);
        const double reach = track - handle->width();
        // Turns seconds into a point on the slider, which spans -30 to +30 s over the track less
        // one handle width. With a reach of 600 the handle's centre moves (20 + 30) / 60 * 600 =
        // 500 for +20 s and 200 for -10 s.
        const auto at = [&](double seconds) {
            const double x = left + handle->width() / 2 + (seconds + 30) / 60 * reach;
            return slider->mapToScene({x, slider->height() / 2}).toPoint();
        };
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at(20));
        EXPECT_TRUE(runUntil([&] { return flow->durationSeconds() == 20; }, 5s))
            << flow->durationSeconds();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at(20));
        // Eight moves of -3.75 s each lead from +20 to 20 - 30 = -10. The 16 ms between them let
        // the slider handle each move before the next arrives.
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(m_window.get(), at(20 - 30.0 * step / 8));
            QTest::qWait(16);
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at(-10));
        EXPECT_TRUE(runUntil([&] { return flow->durationSeconds() == -10; }, 5s))
            << flow->durationSeconds();
        QTest::qWait(100);
    }
    screenshot("workspace_scene_creation_de_light");
    click("session.scene_creation.dialog_create_with_range_button");
    EXPECT_TRUE(runUntil([&] { return page->scenes()->count() == 6; }, 10s));
    // Window first, then the empty location that closes the route. The other way round the window
    // would still point at a gate whose page is being taken away.
    closeWindow();
    m_host->setLocation(QString());
}

// Two pages work on the same tag store. The live tagging board stays open in the host while the
// window shows the tag page, and a tag added there has to reach the board without it being
// reopened.
TEST_F(WorkspaceEndToEndTest, ATagMadeOnTheTagPageShowsOnTheLiveTaggingBoard)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    ASSERT_NO_FATAL_FAILURE(createAttackTags());
    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    const auto ref = SceneContainerRef(SessionContainerRef{workspaceTeam, sessionId}).toLocation();
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
    auto *page = m_host->gate()->page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return page->status() == SceneContainerPageController::Status::Ready &&
                   page->sessionPage();
        },
        10s));
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *loaded = std::get_if<SessionPageLoaded>(&page->sessionPage()->state());
            return loaded && loaded->taggingTags.size() == 2;
        },
        10s));
    page->sessionPage()->add(SessionPageLiveTaggingToggled{true});
    // Gives an empty list until the board exists and has its one section, so it can be polled from
    // the moment live tagging is switched on.
    const auto boardTags = [&]() -> QVariantList {
        auto *board = page->liveTagging();
        if (!board || board->sections().size() != 1)
            return {};
        return board->sections()[0].toMap()["tags"].toList();
    };
    ASSERT_TRUE(runUntil([&] { return boardTags().size() == 2; }, 10s));

    // The team's tag page, as its route builds it from the App's services.
    PageFactory pages({m_locator});
    // Built directly by a page factory and not by setting a location, so the session's page in
    // m_host stays open beside it.
    const TagManagementRoute tagRoute{workspaceTeam};
    auto tagPage = pages.build(tagRoute, tagRoute.location());
    ASSERT_EQ(tagPage.type, "TagManagementPage");
    auto tagContainers = tagPage.containers();
    // The page hands its cubit out as a plain QObject under a name. A null result here means that
    // the name or the type no longer fits.
    auto *cubit =
        qobject_cast<TagManagementCubit *>(tagContainers.properties["cubit"].value<QObject *>());
    ASSERT_NE(cubit, nullptr);
    ASSERT_TRUE(runUntil([&] { return cubit->categories().size() == 1; }, 10s));
    // The category's id was made by the store; the keys of the chip and the input field below end
    // in it.
    const auto category = cubit->categories().front().toMap()["id"].toString();
    closeWindow();
    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    m_window =
        createTestWindow(m_engine,
                         {"workspace_end_to_end_tag_page", 900, 720, "TagManagementCubit cubit",
                          " TagManagementPage { anchors.fill: parent; cubit: host.cubit }"},
                         {{"cubit", QVariant::fromValue(cubit)}, {"dark", false}});
    ASSERT_TRUE(m_window);
    QTest::qWait(700);
    screenshot("workspace_tag_page_de_light");
    click("tags.management.category.add_tag_chip." + category);
    QTest::qWait(300);
    auto *input = item("tags.management.category.add_tag_input." + category);
    ASSERT_TRUE(input && input->isVisible());
    // The text is set as a property, and the Return key is what commits it.
    input->setProperty("text", QStringLiteral("Ecke"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    ASSERT_TRUE(runUntil(
        [&] { return cubit->categories().front().toMap()["tags"].toList().size() == 3; }, 10s));
    QTest::qWait(300);
    screenshot("workspace_tag_page_new_tag_de_light");

    // The board of the open live tagging takes it, and shows it.
    ASSERT_TRUE(runUntil([&] { return boardTags().size() == 3; }, 10s));
    QString ecke;
    // The new tag's id comes from the store as well, so it is found by its label before the
    // button's key can be formed.
    for (const auto &tag : boardTags()) {
        if (tag.toMap()["name"].toString() == "Ecke")
            ecke = tag.toMap()["uuid"].toString();
    }
    ASSERT_FALSE(ecke.isEmpty());
    // Back to the host's page in a new window. Live tagging was not closed in between, so the
    // button has to be there without another toggle.
    showWorkspace("de", false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(runUntil(
        [&] {
            auto *chip = item("session.live_tagging.tag." + ecke);
            return chip && chip->isVisible();
        },
        5s));
    screenshot("workspace_live_tagging_new_tag_de_light");
    closeWindow();
    m_host->setLocation(QString());
    // The cubit belongs to the tag page built in this test and not to the host, so the empty
    // location does not close it.
    cubit->close();
}

// Four parts share one open page: the rail's panels, presenting on an external display, the
// actions row of the selected card, and a rename that meets another one. The counted rename use
// case and the display are set up before the page opens.
TEST_F(WorkspaceEndToEndTest, TheRailOpensAndClosesEveryPanelOfTheSession)
{
    countRenames();
    auto presentation = m_presentation;
    presentation->plugIn();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    const auto ref = SceneContainerRef(SessionContainerRef{workspaceTeam, sessionId}).toLocation();
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
    auto *page = m_host->gate()->page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return page->status() == SceneContainerPageController::Status::Ready &&
                   page->scenes()->count() == 2;
        },
        10s));
    auto *menus = page->containerMenu();
    ASSERT_NE(menus, nullptr);
    ASSERT_TRUE(runUntil([&] { return menus->sceneMenu() != nullptr; }, 10s));
    auto *bloc = page->sessionPage();
    ASSERT_TRUE(
        runUntil([&] { return std::holds_alternative<SessionPageLoaded>(bloc->state()); }, 10s));

    // Each rail entry's panel, by the item it opens.
    const std::map<std::string, QString> panels = {
        {"scene", "scene_container.menu.scene_menu"},
        {"media", "scene_container.menu.media"},
        {"stats", "scene_container.menu.stats"},
        {"presentation", "scene_container.menu.presentation"},
        {"download", "scene_container.menu.download"},
        {"share", "scene_container.menu.share"},
    };
    // "download" is in the map of panels but not in the list of required ids, so its panel is
    // tried where the rail offers it and its absence fails nothing.
    std::set<std::string> shownIds;
    for (const auto &entry : menus->entries())
        shownIds.insert(entry.id);
    for (const char *id : {"scene", "media", "stats", "presentation", "share"})
        EXPECT_TRUE(shownIds.count(id)) << id;

    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            showWorkspace(language, dark);
            if (HasFatalFailure())
                return;
            const QString suffix = QStringLiteral("%1_%2").arg(language, dark ? "dark" : "light");
            screenshot(QStringLiteral("workspace_menu_rail_") + suffix);
            // A press rebuilds the entries: walk a copy.
            const auto entries = menus->entries();
            for (const auto &entry : entries) {
                const auto panel = panels.find(entry.id);
                // An entry that is not in the map above is passed over without a press.
                if (panel == panels.end())
                    continue;
                SCOPED_TRACE(entry.id);
                click(QString::fromStdString(entry.key));
                ASSERT_TRUE(runUntil(
                    [&] {
                        // The panel slides open, so visible is not enough: a width above 100 tells
                        // one that has come out from one that has just begun to.
                        auto *shown = item(panel->second);
                        return shown && shown->isVisible() && shown->width() > 100;
                    },
                    5s));
                QTest::qWait(250);
                screenshot(
                    QStringLiteral("workspace_menu_%1_").arg(QString::fromStdString(entry.id)) +
                    suffix);
                click(QString::fromStdString(entry.key));
                // container_main_menu is the current id when no panel is open.
                EXPECT_TRUE(runUntil(
                    [&] { return page->menuController()->currentId() == "container_main_menu"; },
                    5s))
                    << "a second press closes the panel";
                QTest::qWait(250);
            }
        }
    }

    // The presentation panel presents on the extended display, not the mirrored first one.
    click(QStringLiteral("scene_container.menu.presentation_button"));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("presentation.present_button")); }, 5s));
    QTest::qWait(250);
    // As with the scene cards below: a tap that landed while the panel still settled is given
    // again, only while nothing was presented.
    for (int attempt = 0; attempt < 3 && presentation->presented.empty(); ++attempt) {
        click(QStringLiteral("presentation.present_button"));
        // The loop's condition judges the wait.
        static_cast<void>(QTest::qWaitFor([&] { return !presentation->presented.empty(); }, 2000));
    }
    // Exactly one entry: the repeated taps above must not have presented a second time.
    EXPECT_EQ(presentation->presented, std::vector<std::string>{"d2"});
    click(QStringLiteral("scene_container.menu.presentation_button"));

    // The actions row shows only on the selected card.
    click(QStringLiteral("scene_container.menu.scenes_button"));
    // The card's item has to exist before the page's selection is compared and a card is tapped.
    ASSERT_TRUE(runUntil(
        [&] { return item(QStringLiteral("session.scenes.select_event.scene_aaaaaaaaaaaa")); },
        5s));
    QTest::qWait(250);
    // Tap the card that is not selected yet (the page may have selected one on its own).
    const auto *before = std::get_if<SessionPageLoaded>(&bloc->state());
    ASSERT_NE(before, nullptr);
    // Which scene is selected at this point is left open, so the target is chosen to be the other
    // one. Tapping the selected card would bring no change to see.
    const bool aSelected = before->selectedEvent == std::string("scene_aaaaaaaaaaaa");
    const char *target = aSelected ? "scene_bbbbbbbbbbbb" : "scene_aaaaaaaaaaaa";
    const char *other = aSelected ? "scene_aaaaaaaaaaaa" : "scene_bbbbbbbbbbbb";
    // The replay button is part of the actions row, so whether it shows answers for the row as a
    // whole.
    const auto replayShown = [&](const char *id) {
        auto *button = item(QStringLiteral("session.scenes.scene_replay_button.") + id);
        return button && button->isVisible();
    };
    // Asks the state afresh on every call, because a pointer taken from an earlier state need not
    // outlive the next one.
    const auto selected = [&](const char *id) {
        const auto *loaded = std::get_if<SessionPageLoaded>(&bloc->state());
        return loaded && loaded->selectedEvent == std::string(id);
    };
    // On a loaded machine the first tap can land while the list still lays its cards out; a
    // card is tapped again only while the page has not selected it (a tap never deselects).
    for (int attempt = 0; attempt < 3 && !selected(target); ++attempt) {
        click(QStringLiteral("session.scenes.select_event.") + target);
        static_cast<void>(QTest::qWaitFor([&] { return selected(target); }, 2000));
    }
    ASSERT_TRUE(runUntil([&] { return replayShown(target); }, 5s));
    EXPECT_FALSE(replayShown(other));
    screenshot(QStringLiteral("workspace_menu_scene_selected"));

    // Editing: a rename from elsewhere while the user types keeps the user's text; leaving the
    // field sends one rename.
    menus->sceneMenu()->editScene(QStringLiteral("scene_aaaaaaaaaaaa"));
    ASSERT_TRUE(
        runUntil([&] { return item(QStringLiteral("session.scene_edit.name_field")); }, 5s));
    QTest::qWait(300);
    auto *field = item(QStringLiteral("session.scene_edit.name_field"));
    click(QStringLiteral("session.scene_edit.name_field"));
    // Sends the letters as typed text with no particular key code, so they take the way of
    // keyboard input into the focused field.
    for (const char key : std::string("Konter"))
        QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, key, {});
    auto *edits = page->sceneEditing();
    ASSERT_NE(edits, nullptr);
    // Finds the scene by id among the session's events, which hold other kinds besides scenes. It
    // is false while the session is not loaded or the scene is not there, so it can be polled.
    const auto sceneNamed = [&](const std::string &name) {
        const auto *loaded = std::get_if<SessionPageLoaded>(&bloc->state());
        if (!loaded)
            return false;
        for (const auto &event : loaded->session().events)
            if (const auto *scene = std::get_if<Scene>(&event);
                scene && scene->uuid == "scene_aaaaaaaaaaaa")
                return scene->name == name;
        return false;
    };
    const auto *loaded = std::get_if<SessionPageLoaded>(&bloc->state());
    ASSERT_NE(loaded, nullptr);
    // A copy of the scene, since the state it is read from changes with the rename that follows.
    Scene remote;
    for (const auto &event : loaded->session().events)
        if (const auto *scene = std::get_if<Scene>(&event);
            scene && scene->uuid == "scene_aaaaaaaaaaaa")
            remote = *scene;
    // Changes the stored name while the field still has the focus. The wait after it makes sure
    // that the new name has reached the page before the field is checked.
    edits->add(SceneNameUpdated{remote, "Von woanders"});
    ASSERT_TRUE(runUntil([&] { return sceneNamed("Von woanders"); }, 10s));
    QTest::qWait(100);
    EXPECT_EQ(field->property("text").toString(), "Konter");
    screenshot(QStringLiteral("workspace_menu_event_editing"));
    auto &renames = m_countedDocuments->writes["scene_aaaaaaaaaaaa"];
    // Taken after the rename from elsewhere, so what is counted from here on belongs to the field
    // alone.
    const int renamesBefore = renames;
    // Losing the focus is what sends the typed name, so "Konter" replaces "Von woanders" in the
    // store.
    field->setFocus(false);
    field->setProperty("focus", false);
    EXPECT_TRUE(runUntil([&] { return sceneNamed("Konter"); }, 10s));
    // Focus and editing both end here; a second write would come within a few turns.
    QTest::qWait(500);
    EXPECT_EQ(renames - renamesBefore, 1) << "leaving the field sends exactly one rename";
}

// One refused document is published for the second scene. The hint and the discard button have to
// belong to that scene alone, a cancelled dialog must not discard, and a confirmed one discards
// once.
TEST_F(WorkspaceEndToEndTest, AnUntransferredSceneShowsItsHintAndIsDiscardedOnlyWhenConfirmed)
{
    auto rejected = std::make_shared<FakeRejectedLocalChanges>();
    // The watch and the discard use case are both taken out and put back over the same fake. That
    // way a discard by one shows in the other, as the fake publishes its shortened list. It
    // happens before the page opens.
    m_locator.unregister<WatchPermissionRejectedDocumentsUseCase>();
    m_locator.unregister<DiscardRejectedLocalDocumentUseCase>();
    m_locator.registerSingleton(
        std::make_shared<WatchPermissionRejectedDocumentsUseCase>(rejected));
    m_locator.registerSingleton(std::make_shared<DiscardRejectedLocalDocumentUseCase>(rejected));
    rejected->documents.add(std::vector<RejectedLocalDocument>{
        {"scene_bbbbbbbbbbbb", "scene", "sync_write_forbidden", 1, false}});
    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    auto *bloc = page->sessionPage();
    const char *id = "scene_bbbbbbbbbbbb";
    const auto *loaded = std::get_if<SessionPageLoaded>(&bloc->state());
    // selectEvent() on a scene that is already selected deselects it, so it is called just when
    // another scene or none is selected. The menu with the discard item is opened on this scene's
    // card.
    if (loaded->selectedEvent != std::optional<std::string>(id))
        page->containerMenu()->sceneMenu()->selectEvent(QString::fromLatin1(id));
    page->menuController()->select(std::string("scene"));
    const QString hint = QStringLiteral("session.scenes.scene_sync_rejected_hint.");
    const QString more = QStringLiteral("session.scenes.scene_more_button.");
    const auto shown = [&](const QString &key) {
        auto *found = item(key);
        return found && found->isVisible();
    };

    // Each of the four rounds ends with cancel, so the document is still refused when the next
    // round begins and when the last part confirms.
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            showWorkspace(language, dark);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(runUntil([&] { return shown(hint + id); }, 5s));
            EXPECT_FALSE(shown(hint + "scene_aaaaaaaaaaaa")) << "the other scene was transferred";
            const QString suffix = QStringLiteral("%1_%2").arg(language, dark ? "dark" : "light");
            screenshot(QStringLiteral("workspace_menu_scene_rejected_") + suffix);
            click(more + id);
            ASSERT_TRUE(runUntil(
                [&] {
                    return shown(QStringLiteral("session.scenes.scene_discard_rejected_button"));
                },
                5s));
            QTest::qWait(250);
            click(QStringLiteral("session.scenes.scene_discard_rejected_button"));
            ASSERT_TRUE(runUntil(
                [&] {
                    return shown(
                        QStringLiteral("session.scenes.scene_discard_rejected_cancel_button"));
                },
                5s));
            QTest::qWait(250);
            screenshot(QStringLiteral("workspace_menu_scene_discard_dialog_") + suffix);
            click(QStringLiteral("session.scenes.scene_discard_rejected_cancel_button"));
            QTest::qWait(250);
            EXPECT_TRUE(rejected->discarded.empty()) << "cancel keeps the scene";
        }
    }

    // Confirming discards this device's refused changes of that scene, and the hint goes.
    click(more + id);
    ASSERT_TRUE(runUntil(
        [&] { return shown(QStringLiteral("session.scenes.scene_discard_rejected_button")); }, 5s));
    QTest::qWait(250);
    // Pressing the menu item opens the confirmation and discards nothing yet; the confirm button
    // does that.
    click(QStringLiteral("session.scenes.scene_discard_rejected_button"));
    ASSERT_TRUE(runUntil(
        [&] {
            return shown(QStringLiteral("session.scenes.scene_discard_rejected_confirm_button"));
        },
        5s));
    QTest::qWait(250);
    click(QStringLiteral("session.scenes.scene_discard_rejected_confirm_button"));
    EXPECT_TRUE(runUntil([&] { return rejected->discarded.size() == 1; }, 5s));
    EXPECT_EQ(rejected->discarded, std::vector<std::string>{id});
    // The fake dropped the document from its list, and that update is what takes the hint off the
    // card.
    EXPECT_TRUE(runUntil([&] { return !shown(hint + id); }, 5s));
    closeWindow();
    m_host->setLocation(QString());
}

// Starts with two scenes tagged Tor and one tagged Konter, then adds a second Konter. The rise has
// to show as a badge while the rows keep their order, and the order may change once the badge is
// gone.
TEST_F(WorkspaceEndToEndTest, TheStatisticsRowsCountTheTagsAndHoldARiseInPlaceForAMoment)
{
    ASSERT_NO_FATAL_FAILURE(createAttackTags());
    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *loaded = std::get_if<SessionPageLoaded>(&page->sessionPage()->state());
            return loaded && loaded->taggingTags.size() == 2;
        },
        10s));
    Tag tor;
    Tag konter;
    // Any tag that is not called Tor goes into konter. That holds because the wait above made sure
    // there are exactly the two tags created here.
    for (const auto &tag : std::get<SessionPageLoaded>(page->sessionPage()->state()).taggingTags)
        (tag.name == "Tor" ? tor : konter) = tag;
    const auto start = std::chrono::sys_days{std::chrono::year{2024} / 3 / 1} + 10h;
    // Adds a scene of 500 ms at an offset from 10:00:00, the start of the videos, with a single
    // tag. The offsets keep the scenes within the 3 s of video.
    auto tagScene = [&](std::chrono::milliseconds at, const Tag &tag) {
        page->sceneEditing()->add(SceneCreated{start + at, std::nullopt, 500ms, {tag}});
    };
    tagScene(100ms, tor);
    tagScene(600ms, tor);
    tagScene(1100ms, konter);
    // Two scenes of the fixture, which carry no tags, and the three new ones. Tor now counts 2 and
    // Konter 1.
    ASSERT_TRUE(runUntil([&] { return page->scenes()->count() == 5; }, 10s));

    const QString row = QStringLiteral("scene_container.stats.tag_row.");
    const QString badge = QStringLiteral("scene_container.stats.delta.");
    const auto torId = QString::fromStdString(tor.uuid);
    const auto konterId = QString::fromStdString(konter.uuid);
    const auto shown = [&](const QString &key) {
        auto *found = item(key);
        return found && found->isVisible();
    };
    // Compares the upper edges of the two rows in the window. Both rows have to exist, so callers
    // wait for them first.
    const auto above = [&](const QString &first, const QString &second) {
        return item(row + first)->mapToScene({0, 0}).y() <
               item(row + second)->mapToScene({0, 0}).y();
    };
    page->menuController()->select(std::string("stats"));
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            showWorkspace(language, dark);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(runUntil([&] { return shown(row + torId) && shown(row + konterId); }, 5s));
            QTest::qWait(200);
            EXPECT_FALSE(shown(badge + torId)) << "the first counts carry no badge";
            EXPECT_TRUE(above(torId, konterId)) << "two before one";
            screenshot(QStringLiteral("workspace_menu_stats_rows_%1_%2")
                           .arg(language, dark ? "dark" : "light"));
        }
    }

    // Konter draws level: its row lights up with "+1" below Tor, then the list sorts again
    // (equal counts by label).
    tagScene(1600ms, konter);
    // Now the count is 2 to 2. By label Konter would come first, so the row staying below Tor is
    // due to the highlight.
    ASSERT_TRUE(runUntil([&] { return shown(badge + konterId); }, 5s));
    QStringList badgeTexts;
    // The comparison with a list of one also says that the badge has a single child, the text.
    for (auto *child : item(badge + konterId)->childItems())
        badgeTexts << child->property("text").toString();
    EXPECT_EQ(badgeTexts, QStringList{QStringLiteral("+1")});
    EXPECT_TRUE(above(torId, konterId)) << "the risen row keeps its place";
    screenshot(QStringLiteral("workspace_menu_stats_rise_en_dark"));
    EXPECT_TRUE(runUntil([&] { return !shown(badge + konterId); }, 5s));
    QTest::qWait(100);
    EXPECT_TRUE(above(konterId, torId)) << "sorted once the highlight ends";
    closeWindow();
    m_host->setLocation(QString());
}

namespace {

constexpr const char *boxSession = "session_box000000001";
// Serves as the video's id, as its folder in the box's paths and as its folder among the
// downloads.
constexpr const char *boxVideo = "box-cam-1";
// 2^30, that is 1073741824 bytes.
constexpr std::int64_t gib = std::int64_t{1} << 30;

/// The fixture's App with a connected fake box that holds a recorded session not yet on this
/// device, the free space of the volume injected into the storage budget, and two older
/// sessions downloaded before: a large one and a small one.
class WorkspaceDownloadEndToEndTest : public WorkspaceEndToEndTest
{
protected:
    void SetUp() override
    {
        // The budget measures the App's folder for real; only the volume's free space is told.
        ServiceReplacements::replace(
            m_locator, std::make_shared<DiskScanner>(m_dir.path().toStdString(),
                                                     [free = m_freeBytes](const std::string &) {
                                                         // The lambda shares the number with the fixture and
                                                         // reads it at each question, so a changed value
                                                         // counts from the next measurement on.
                                                         return std::optional(*free);
                                                     }));
        // Follows the scanner's replacement, so that the budget is built with the free space given
        // above.
        WorkspaceEndToEndTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());

        // The box serves the session's one video: four segments, the last two held back.
        scriptPlaylist("1.000000");
        scriptSegments(true);

        auto documents = m_locator.get<DocumentRepository>();
        DocumentBuilder away(boxSession, "session");
        away.entity(workspaceTeam).field("title", "Auswärtsspiel").field("entityId", workspaceTeam);
        // The video has no copy on this device. It names the box twice, by the address of its
        // on-demand playlist and by the recorder id that boxOnline() reports as connected.
        away.video(boxVideo, {{"id", boxVideo},
                              {"cameraId", "cam-1"},
                              {"startedAt", "2024-03-01T12:00:00Z"},
                              {"durationMs", 4000},
                              {"storageState", "local"},
                              {"localUrl", m_box.baseUrl() + boxPath("vod.m3u8")},
                              {"recorderNodeId", m_box.recorderId()}});
        ASSERT_TRUE(runTask(documents->upsertDocument(away.build())).ok());
        // Downloaded earlier: a large January session and a small February one.
        for (const auto &[id, title, video, start] :
             {std::tuple{"session_old000000001", "Heimspiel gegen Nord", "old-cam",
                         "2024-01-10T18:00:00Z"},
              std::tuple{"session_mid000000001", "Training Dienstag", "mid-cam",
                         "2024-02-10T18:00:00Z"}}) {
            // The start times in January and February make the first session the older one; the
            // storage-full sheet is expected to list them in that order.
            DocumentBuilder earlier(id, "session");
            earlier.entity(workspaceTeam)
                .field("title", title)
                .field("entityId", workspaceTeam)
                .field("scheduledStart", start)
                .field("scheduledStartFormat", "utc");
            earlier.video(video, {{"id", video}, {"startedAt", start}, {"durationMs", 2000}});
            ASSERT_TRUE(runTask(documents->upsertDocument(earlier.build())).ok());
            // A copy starts as one segment of 4 * 188 = 752 bytes. The January one is then
            // stretched to 188 * 8567090 = 1610612920 bytes, 184 more than 1.5 GiB and still a
            // whole number of 188-byte packets.
            const auto dir =
                writeLegacyCopy(downloads(), video, 1, 4 * 188, legacyPlaylist(1, true), "HlsHevc");
            // The large copy is sparse: its size counts, its blocks stay unwritten.
            if (std::string(video) == "old-cam")
                std::filesystem::resize_file(dir / "seg0.ts", 188 * 8567090);
        }

        // The base SetUp put an offline state behind this interface. The cast reaches that fake,
        // and the box comes online last, once its replies and the documents are there.
        std::dynamic_pointer_cast<FakeOnlineStateRepository>(m_locator.get<OnlineStateRepository>())
            ->set(boxOnline());
    }
    void TearDown() override
    {
        // A test that stopped early can leave two segments held back. They are let go before the
        // base closes the page, so that no request is left waiting on the box.
        m_box.peer().releaseHeld();
        WorkspaceEndToEndTest::TearDown();
    }

    static std::string boxPath(const std::string &name)
    {
        return "/hls/" + std::string(boxVideo) + "/" + name;
    }
    /// The box's playlist of the video: four segments of `seconds` each, the recording ended.
    void scriptPlaylist(const std::string &seconds)
    {
        std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
                               "#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
        // With "1.000000" the four segments add up to 4 s, which is what the session's document
        // says with its 4000 ms.
        for (int i = 0; i < 4; ++i)
            playlist += "#EXTINF:" + seconds + ",\nsegment_" + std::to_string(i) + ".ts\n";
        playlist += "#EXT-X-ENDLIST\n";
        FakeReply vod;
        vod.headers = {{"content-type", "application/vnd.apple.mpegurl"}};
        vod.body = QByteArray::fromStdString(playlist);
        // The player opens the on-demand playlist; a download reads the whole stream's.
        m_box.peer().script(boxPath("vod.m3u8"), vod);
        m_box.peer().script(boxPath("stream.m3u8"), vod);
    }
    /// The box's segments from the checked-in recording; `holdLast` keeps the last two back.
    void scriptSegments(bool holdLast)
    {
        const std::filesystem::path fixture = ZAVRO_FIXTURES_DIR "/video_player/hls";
        for (int i = 0; i < 4; ++i) {
            // The fixture has three segments and i % 3 wraps round, so the fourth one the box
            // serves is the first again.
            QFile file(QString::fromStdString(
                (fixture / ("segment_" + std::to_string(i % 3) + ".ts")).string()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            FakeReply segment;
            segment.headers = {{"content-type", "video/mp2t"}};
            segment.body = file.readAll();
            // Segments 2 and 3 are held back, half of the four, so a download rests at 50% until
            // they are released.
            segment.hold = holdLast && i >= 2;
            m_box.peer().script(boxPath("segment_" + std::to_string(i) + ".ts"), segment);
        }
    }
    /// The box reachable on Wi-Fi; the cloud is not, so every byte comes from the box.
    OnlineState boxOnline() const
    {
        OnlineState state;
        state.network = ConnectivityStatus::Wifi;
        state.recorderReachable = true;
        state.connectedRecorder = ConnectedRecorderInfo{m_box.recorderId(), m_box.baseUrl()};
        return state;
    }
    std::filesystem::path downloads() { return m_locator.get<SourceGlobals>()->mediaDownloadDir(); }

    /// A cap of 6 GB under `policy`: the old copy's 1.5 GiB and the 5 GiB a download reserves
    /// do not fit, the rest does.
    void useBudget(StorageFullPolicy policy)
    {
        // Writes cap and policy, then has the budget measured at once instead of waiting for its
        // own time. The assertions pin down the numbers that the tests on a full storage rest on.
        auto settings = m_locator.get<SettingsRepo>();
        auto next = settings->current();
        next.storageBudgetGb = 6;
        next.storageFullPolicy = policy;
        ASSERT_TRUE(runTask(settings->updateSettings(next)).ok());
        const auto budget =
            runTask(m_locator.get<StorageBudgetRepository>()->refreshNow("end_to_end"));
        // The setting of 6 counts in GiB: 6 * 2^30 = 6442450944 bytes. With 1.5 GiB used and 5 GiB
        // reserved the sum is 6.5 GiB, over the cap by half a GiB; without the January copy it
        // fits.
        ASSERT_EQ(budget.capBytes, std::optional<std::int64_t>(6 * gib));
        // More than 1 GiB in use shows that the sparse January copy counts with its full length.
        ASSERT_GT(budget.usage.downloadsBytes, gib);
        ASSERT_EQ(budget.freeDiskBytes, std::optional<std::int64_t>(*m_freeBytes));
    }
    /// Both earlier sessions as complete automatic downloads, the January one marked first.
    void markEarlierSessionsAutomatic()
    {
        auto origins = m_locator.get<DownloadOriginDao>();
        auto rows = m_locator.get<DownloadStateRepository>();
        auto db = m_locator.get<ZavroDb>();
        // The marks are set by hand to 1000 and 2000. Two records written a moment apart would
        // otherwise leave the order to the clock.
        std::int64_t markedAt = 1000;
        for (const auto &[id, video] : {std::pair{"session_old000000001", "old-cam"},
                                        std::pair{"session_mid000000001", "mid-cam"}}) {
            ASSERT_TRUE(runTask(origins->recordOrigin(DownloadOrigin::Auto, id)).ok());
            // An origin alone is no finished download, so a progress row goes with it: one video,
            // complete, with a final manifest.
            SessionDownloadProgress progress;
            progress.sessionId = id;
            MediaDownloadProgress media;
            media.mediaId = video;
            media.formatType = "HlsHevc";
            media.status = DownloadStatus::Completed;
            media.manifestIsFinal = true;
            progress.media = {media};
            progress.status = DownloadStatus::Completed;
            ASSERT_TRUE(runTask(rows->persist(progress)).ok());
            // recordOrigin() takes no time, so marked_at is overwritten in the table itself, with
            // the values bound as parameters.
            ASSERT_TRUE(
                runTask(db->customStatement(
                            "UPDATE download_origin_v1 SET marked_at = ? WHERE session_id = ?",
                            {markedAt, std::string(id)}))
                    .ok());
            markedAt += 1000;
        }
    }

    /// Opens the box session's download panel and waits until its switch can be used.
    void openDownloadPanel(const char *language = "de", bool dark = false)
    {
        m_language = language;
        m_dark = dark;
        // The box session has no scenes of its own, so openSession() waits for an empty list and a
        // loaded session.
        ASSERT_NE(openSession(boxSession, 0), nullptr);
        showWorkspace(language, dark);
        ASSERT_FALSE(HasFatalFailure());
        click(QStringLiteral("scene_container.menu.download_button"));
        ASSERT_TRUE(runUntil(
            [&] {
                auto *toggle = item(QStringLiteral("scene_container.download.enable_switch"));
                return toggle && toggle->isVisible() && toggle->isEnabled();
            },
            // A loaded machine running sanitized view tests side by side has needed more than
            // 10 s until the panel takes input.
            30s));
        QTest::qWait(250);
    }
    bool switchedOn() const
    {
        // False as well when the panel is not open or its switch does not exist.
        auto *toggle = item(QStringLiteral("scene_container.download.enable_switch"));
        return toggle && toggle->property("checked").toBool();
    }
    /// The rail bar's fill in pixels of its 24 and its colour.
    std::pair<double, QColor> railBar() const
    {
        // A width of -1 stands for a bar that does not exist, which keeps it apart from an empty
        // bar of width 0.
        auto *fill = item(QStringLiteral("scene_container.menu.download_button.bar.fill"));
        if (!fill)
            return {-1, {}};
        return {fill->width(), fill->property("color").value<QColor>()};
    }
    QString textOf(const char *key) const
    {
        // The marker in angle brackets shows up in a failed comparison, where an empty text could
        // not be told from an absent item.
        auto *found = item(QString::fromUtf8(key));
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    /// A screenshot named by the step, the language and the theme the panel was opened in.
    void shoot(const char *step)
    {
        screenshot(QStringLiteral("workspace_download_%1_%2_%3")
                       .arg(QLatin1String(step), QLatin1String(m_language),
                            QLatin1String(m_dark ? "dark" : "light")));
    }
    bool german() const { return std::string_view(m_language) == "de"; }
    bool onDisk(const std::string &video, const std::string &segment)
    {
        return std::filesystem::exists(downloads() / video / "HlsHevc" / segment);
    }
    /// The box holds the last two segments back: the bar stops half-way, amber, until they come.
    void expectTheBarToClimbToTheEnd()
    {
        // Expects the download to be running already, with the last two segments held back. Every
        // width strictly between 0 and 24 passes, together with the amber colour; two of four
        // segments would be 12.
        EXPECT_TRUE(runUntil(
            [&] {
                const auto [width, colour] = railBar();
                return width > 0 && width < 24 && colour == QColor(0xFF, 0xC1, 0x07);
            },
            20s))
            << railBar().first;
        EXPECT_EQ(textOf("scene_container.download.status"),
                  german() ? "Wird heruntergeladen..." : "Downloading...");
        EXPECT_TRUE(switchedOn());
        // The switch's knob slides over.
        QTest::qWait(300);
        shoot("climbing");
        // Both calls are needed: the new script answers segments that are asked for from now on,
        // and releaseHeld() lets go of the requests already waiting.
        scriptSegments(false);
        m_box.peer().releaseHeld();
        EXPECT_TRUE(runUntil(
            [&] {
                // Full width and green arrive together, so a full bar that is still amber does not
                // pass.
                const auto [width, colour] = railBar();
                return width == 24 && colour == QColor(0x4C, 0xAF, 0x50);
            },
            20s))
            << railBar().first;
        EXPECT_EQ(textOf("scene_container.download.percent"), "100.0%");
        EXPECT_EQ(textOf("scene_container.download.status"),
                  german() ? "Abgeschlossen" : "Completed");
        for (const char *segment : {"segment_0.ts", "segment_3.ts"})
            EXPECT_TRUE(onDisk(boxVideo, segment)) << segment;
        shoot("completed");
    }
    /// Ticks a tile of the open storage-full sheet.
    void tick(const std::string &sessionId)
    {
        click(QStringLiteral("settings.storage_full_sheet.session_tile.") +
              QString::fromStdString(sessionId));
        QTest::qWait(250);
    }
    bool sheetShown() const
    {
        auto *title = item(QStringLiteral("settings.storage_full_sheet.title"));
        return title && title->isVisible();
    }
    // 100 GiB free is far above the 6 GiB cap that useBudget() sets, so in these tests the cap
    // decides and not the volume.
    std::shared_ptr<std::int64_t> m_freeBytes = std::make_shared<std::int64_t>(100 * gib);
    // Hides the base fixture's m_box. There the name means the link's state, here the box that
    // serves playlists and segments; the base's own methods go on using theirs.
    FakeBox m_box;
    // Holds the pointer and not a copy, so openDownloadPanel() has to be given strings that last,
    // as the literals in the tests do.
    const char *m_language = "de";
    bool m_dark = false;
};

} // namespace

// Under AskUser the press on the switch opens the sheet instead of a download. Confirming with the
// January session ticked deletes that copy and the download starts by itself, without a second
// press on the switch.
TEST_F(WorkspaceDownloadEndToEndTest, OverTheCapTheSheetFreesRoomAndTheRetryDownloadsFromTheBox)
{
    ASSERT_NO_FATAL_FAILURE(useBudget(StorageFullPolicy::AskUser));
    ASSERT_NO_FATAL_FAILURE(openDownloadPanel());
    shoot("panel");
    click(QStringLiteral("scene_container.download.enable_switch"));

    // The sheet lists what this device keeps, the oldest first.
    const QString tile = QStringLiteral("settings.storage_full_sheet.session_tile.");
    ASSERT_TRUE(runUntil([&] { return item(tile + "session_old000000001") != nullptr; }, 10s));
    QTest::qWait(250);
    const auto top = [&](const char *id) { return item(tile + id)->mapToScene({0, 0}).y(); };
    // Three sessions are kept here: the two earlier ones and the fixture's own, which was
    // downloaded in the base SetUp. All three tiles have to exist before their positions are
    // compared.
    ASSERT_TRUE(item(tile + "session_mid000000001") && item(tile + sessionId));
    EXPECT_LT(top("session_old000000001"), top("session_mid000000001"));
    EXPECT_LT(top("session_mid000000001"), top(sessionId));
    // The switch stays off while the sheet is asking; it turns on after the retry has found room.
    EXPECT_FALSE(switchedOn());
    shoot("storage_full");

    click(tile + "session_old000000001");
    QTest::qWait(250);
    click(QStringLiteral("settings.storage_full_sheet.confirm_button"));
    ASSERT_TRUE(runUntil([&] { return !onDisk("old-cam", "seg0.ts"); }, 10s));
    // The retry found room and started: the switch is on and the box sends the video.
    ASSERT_TRUE(runUntil([&] { return switchedOn(); }, 10s));
    // The sheet's title no longer exists as an item, so the sheet is gone and not merely hidden.
    EXPECT_FALSE(item(QStringLiteral("settings.storage_full_sheet.title")));
    EXPECT_TRUE(onDisk("mid-cam", "seg0.ts"));
    expectTheBarToClimbToTheEnd();
    // The download counts as manual because the user pressed the switch, even though it began
    // after room had been made.
    const auto origin =
        runTask(m_locator.get<DownloadOriginDao>()->findBySession(boxSession)).value();
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->origin, "manual");
}

// The earlier sessions are marked as automatic first, since that is what allows them to be
// evicted. Freeing the January copy takes the use from 1.5 GiB to a few hundred bytes plus the
// fixture's videos, so the February one is left alone.
TEST_F(WorkspaceDownloadEndToEndTest, UnderEvictOldestAnAutomaticDownloadMakesRoomWithoutAsking)
{
    ASSERT_NO_FATAL_FAILURE(markEarlierSessionsAutomatic());
    ASSERT_NO_FATAL_FAILURE(useBudget(StorageFullPolicy::EvictOldest));
    ASSERT_NO_FATAL_FAILURE(openDownloadPanel());
    click(QStringLiteral("scene_container.download.enable_switch"));

    // The oldest automatic download goes; the younger one is not needed and stays.
    ASSERT_TRUE(runUntil([&] { return !onDisk("old-cam", "seg0.ts"); }, 10s));
    ASSERT_TRUE(runUntil([&] { return switchedOn(); }, 10s));
    EXPECT_FALSE(item(QStringLiteral("settings.storage_full_sheet.title")));
    EXPECT_TRUE(onDisk("mid-cam", "seg0.ts"));
    // The evicted session keeps its origin row, still "auto", with the time of the eviction added;
    // the files alone are gone.
    const auto evicted =
        runTask(m_locator.get<DownloadOriginDao>()->findBySession("session_old000000001")).value();
    ASSERT_TRUE(evicted);
    EXPECT_EQ(evicted->origin, "auto");
    EXPECT_TRUE(evicted->evictedAt.has_value());
    expectTheBarToClimbToTheEnd();
}

TEST_F(WorkspaceDownloadEndToEndTest, WithinTheBudgetTheSwitchDownloadsTheSessionFromTheBox)
{
    // The default budget holds the earlier copies and the new one with room to spare.
    ASSERT_NO_FATAL_FAILURE(openDownloadPanel("en", true));
    EXPECT_FALSE(switchedOn());
    // 0 and not -1: the bar is there before the download and empty.
    EXPECT_EQ(railBar().first, 0);
    shoot("panel");
    click(QStringLiteral("scene_container.download.enable_switch"));

    ASSERT_TRUE(runUntil([&] { return switchedOn(); }, 10s));
    EXPECT_FALSE(sheetShown());
    expectTheBarToClimbToTheEnd();
    // With room to spare nothing is evicted, not even the large January copy.
    EXPECT_TRUE(onDisk("old-cam", "seg0.ts"));
    const auto origin =
        runTask(m_locator.get<DownloadOriginDao>()->findBySession(boxSession)).value();
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->origin, "manual");
}

// Two segments of 1350.0004 s make 2700.0008 s, shown as 0h45m, and four make 5400.0016 s, shown
// as 1h30m. The document says 4000 ms, so the times on the pill have to come from the playlist.
TEST_F(WorkspaceDownloadEndToEndTest, ThePanelShowsTheSessionsDurationAsItsPlaylistGivesIt)
{
    // Four segments of 22.5 minutes: a session of an hour and a half, written with a sub-
    // millisecond part the reader rounds away.
    scriptPlaylist("1350.0004");
    // Collects the texts of up to two pills and passes over one that does not exist. Which of them
    // carries the duration is left open.
    const auto pillTexts = [&] {
        QStringList texts;
        for (int i = 0; i < 2; ++i)
            if (auto *pill = item(QStringLiteral("shared.download_pills.pill.%1.text").arg(i)))
                texts << pill->property("text").toString();
        return texts;
    };

    ASSERT_NO_FATAL_FAILURE(openDownloadPanel("en", false));
    click(QStringLiteral("scene_container.download.enable_switch"));
    // The box holds the last two segments back: half of the time is on disk.
    EXPECT_TRUE(runUntil([&] { return pillTexts().contains("0h45m/1h30m"); }, 20s))
        << pillTexts().join(" | ").toStdString();
    EXPECT_EQ(textOf("scene_container.download.percent"), "50.0%");
    shoot("durations_half");
    scriptSegments(false);
    m_box.peer().releaseHeld();
    EXPECT_TRUE(runUntil([&] { return pillTexts().contains("1h30m/1h30m"); }, 20s))
        << pillTexts().join(" | ").toStdString();
    EXPECT_EQ(textOf("scene_container.download.percent"), "100.0%");
}

// Cancelling must leave no trace: files, switch and origin row stay as they were. A second press
// on the switch then opens the sheet with an empty selection and goes through to the finished
// download.
TEST_F(WorkspaceDownloadEndToEndTest, CancellingTheStorageFullSheetKeepsEverythingAndStartsNothing)
{
    ASSERT_NO_FATAL_FAILURE(useBudget(StorageFullPolicy::AskUser));
    ASSERT_NO_FATAL_FAILURE(openDownloadPanel("en", false));
    click(QStringLiteral("scene_container.download.enable_switch"));
    ASSERT_TRUE(runUntil([&] { return sheetShown(); }, 10s));
    QTest::qWait(250);
    EXPECT_EQ(textOf("settings.storage_full_sheet.title"), "Storage full");
    // Nothing ticked, nothing to confirm yet.
    const QString confirm = QStringLiteral("settings.storage_full_sheet.confirm_button");
    ASSERT_TRUE(item(confirm));
    EXPECT_FALSE(item(confirm)->isEnabled());
    shoot("storage_full");
    tick("session_old000000001");
    // Just the beginning is compared, as the text goes on after the dash.
    EXPECT_TRUE(textOf("settings.storage_full_sheet.selection").startsWith("1 selected — "))
        << textOf("settings.storage_full_sheet.selection").toStdString();
    EXPECT_TRUE(item(confirm)->isEnabled());
    shoot("storage_full_selected");

    click(QStringLiteral("settings.storage_full_sheet.cancel_button"));
    ASSERT_TRUE(runUntil([&] { return !sheetShown(); }, 10s));
    // Nothing is deleted, the switch stays off and nothing of the video is fetched.
    QTest::qWait(500);
    // Half a second has passed since the sheet went, time in which an unwanted deletion or
    // download would have begun. None of the files may have changed.
    EXPECT_FALSE(switchedOn());
    EXPECT_TRUE(onDisk("old-cam", "seg0.ts"));
    EXPECT_TRUE(onDisk("mid-cam", "seg0.ts"));
    EXPECT_FALSE(onDisk(boxVideo, "segment_0.ts"));
    // A cancelled request leaves no origin row, so the session does not count as a download the
    // user asked for.
    EXPECT_FALSE(runTask(m_locator.get<DownloadOriginDao>()->findBySession(boxSession)).value());

    // The user tries again: the sheet comes back with nothing ticked, and confirming starts it.
    click(QStringLiteral("scene_container.download.enable_switch"));
    ASSERT_TRUE(runUntil([&] { return sheetShown(); }, 10s));
    QTest::qWait(250);
    // An absent selection line passes just like a hidden one; either way nothing is ticked.
    EXPECT_FALSE(item(QStringLiteral("settings.storage_full_sheet.selection")) &&
                 item(QStringLiteral("settings.storage_full_sheet.selection"))->isVisible());
    tick("session_old000000001");
    click(confirm);
    ASSERT_TRUE(runUntil([&] { return !onDisk("old-cam", "seg0.ts"); }, 10s));
    ASSERT_TRUE(runUntil([&] { return switchedOn(); }, 10s));
    EXPECT_FALSE(sheetShown());
    expectTheBarToClimbToTheEnd();
}

// Reads the entries from the overlay's model and drags the end handle in the window. The result is
// looked for in the session's events, so the drag has to travel all the way into the store and
// back.
TEST_F(WorkspaceEndToEndTest, TheSeekBarMarksTheEventsAndMovesTheEditedScenesEnd)
{
    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    auto *bloc = page->sessionPage();
    const auto overlayKinds = [&] {
        std::vector<SeekBarOverlayModel::EntryKind> kinds;
        auto *controls = page->controls();
        auto *overlay = controls ? controls->overlay() : nullptr;
        // The null check is part of the loop's condition, so without controls or an overlay the
        // list stays empty and the waits below can go on polling.
        for (int row = 0; overlay && row < overlay->rowCount(); ++row)
            kinds.push_back(SeekBarOverlayModel::EntryKind(
                overlay->data(overlay->index(row), SeekBarOverlayModel::KindRole).toInt()));
        return kinds;
    };
    // The icons are placed once the layer has its width: shown, there is one bookmark per listed
    // scene, and no marker while nothing is edited.
    showWorkspace("de", true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return overlayKinds().size() == 2; }, 10s));
    const auto unedited = overlayKinds();
    EXPECT_EQ(
        std::count(unedited.begin(), unedited.end(), SeekBarOverlayModel::EntryKind::MarkerEntry),
        0);

    // Editing a scene adds its span with handles; dragging the end handle right lengthens the
    // scene in the store.
    page->containerMenu()->sceneMenu()->editScene(QStringLiteral("scene_aaaaaaaaaaaa"));
    // Two bookmarks and the marker of the edited scene make three entries, with the marker as the
    // last.
    ASSERT_TRUE(runUntil([&] { return overlayKinds().size() == 3; }, 5s));
    EXPECT_EQ(overlayKinds().back(), SeekBarOverlayModel::EntryKind::MarkerEntry);
    const QString endKey = QString::fromLatin1(videoPlayerKeys::markerEndHandle);
    // The handle's item can exist without a size, and a press on it needs a width.
    const auto handleShown = [&] {
        auto *handle = item(endKey);
        return handle && handle->isVisible() && handle->width() > 0;
    };
    // The controls show while the pointer moves over the picture.
    for (int attempt = 0; attempt < 3 && !handleShown(); ++attempt) {
        // The point lies in the upper half of the 1280 x 760 window, over the picture. Up to three
        // attempts of 2 s each are made, as one that lands too early may bring nothing up.
        QTest::mouseMove(m_window.get(), QPoint(640, 300));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(640, 300));
        if (QTest::qWaitFor(handleShown, 2000))
            break;
    }
    ASSERT_TRUE(handleShown());
    screenshot(QStringLiteral("workspace_seek_bar_marker_de_dark"));
    // -1 ms stands for a scene that is not in the session or a session that is not loaded, so the
    // comparison with 500 ms fails instead of passing by chance.
    const auto durationOf = [&](const char *id) {
        const auto *loaded = std::get_if<SessionPageLoaded>(&bloc->state());
        for (const auto &event : loaded ? loaded->session().events : std::vector<SessionEvent>{})
            if (const auto *scene = std::get_if<Scene>(&event); scene && scene->uuid == id)
                return scene->duration;
        return std::chrono::milliseconds{-1};
    };
    ASSERT_EQ(durationOf("scene_aaaaaaaaaaaa"), 500ms);
    auto *handle = item(endKey);
    // Both ends of the drag are fixed before the press, because the handle moves along with the
    // pointer and its position would change on the way.
    const auto from = handle->mapToScene({handle->width() / 2, handle->height() / 2}).toPoint();
    const QPoint to = from + QPoint(120, 0);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    // Six moves of 20 pixels each add up to the 120. The release follows at the same point as the
    // last move.
    for (int step = 1; step <= 6; ++step) {
        QTest::mouseMove(m_window.get(), from + (to - from) * step / 6);
        QTest::qWait(16);
    }
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, to);
    // The check asks for longer than before and not for an exact length, which would depend on how
    // wide the seek bar is.
    EXPECT_TRUE(runUntil([&] { return durationOf("scene_aaaaaaaaaaaa") > 500ms; }, 10s))
        << durationOf("scene_aaaaaaaaaaaa").count();
    screenshot(QStringLiteral("workspace_seek_bar_marker_moved"));
    closeWindow();
    m_host->setLocation(QString());
}

// Goes through the dialog twice. Without tags it offers the events alone; once the team has tags,
// it offers both with a switcher. In between, a tapped goal is followed into the store.
TEST_F(WorkspaceEndToEndTest, TheCreationDialogOfAGameRecordsATappedEventAtThePausedPoint)
{
    // A football game: its sport definition offers two goal buttons, and an undo button that
    // records no event of its own and stays out of the dialog.
    ASSERT_TRUE(runTask(m_locator.get<SportModeSpecCacheDao>()->upsert("football", R"({
        "vocabulary": {"parties": {"roles": ["home", "away"]}},
        "ui": {"operator_controls": [
            {"id": "goal", "kind": "emit_action", "emits": "GOAL",
             "label": {"de": "Tor", "en": "Goal"}, "fixed_metadata": {"party_id": "p1"}},
            {"id": "goal_away", "kind": "emit_action", "emits": "GOAL",
             "label": {"de": "Tor Gast", "en": "Away goal"}, "fixed_metadata": {"party_id": "p2"}},
            {"id": "undo", "kind": "tombstone", "label": {"de": "Zurück", "en": "Undo"},
             "input_schema": {"properties": {"target_session_action_id": {"type": "string"}}}}]}})"))
                    .ok());
    // Written under the id of the fixture's session. The fields join those already stored, and the
    // test goes on to play the videos of that session.
    DocumentBuilder game(sessionId, "session");
    game.entity(workspaceTeam).field("sessionType", "game").field("opponentName", "Adler");
    game.field("sportModeId", "football");
    ASSERT_TRUE(runTask(m_locator.get<DocumentRepository>()->upsertDocument(game.build())).ok());

    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    // The buttons come from the sport definition, which is read separately from the session, so a
    // page that is ready may not have them yet.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *view = page->sportEngine()->view();
            return view && view->hasOperatorControls();
        },
        10s));
    auto *player = page->player();
    ASSERT_TRUE(runUntil([&] { return player->duration() > 0ms; }, 20s));
    // Paused at about 1.5 s so that the position read before the tap is still the position at the
    // tap. A running player would move on in between.
    runTask(player->pause());
    runTask(player->seekTo(1500ms));
    ASSERT_TRUE(runUntil([&] { return player->position() >= 1200ms; }, 10s));
    auto *flow = page->sceneCreation();
    ASSERT_NE(flow, nullptr);
    // An assertion that fails in here ends the lambda and not the test, so each caller asks
    // HasFatalFailure() right after it. The wait for the button also switches hidden controls back
    // on.
    const auto openDialog = [&] {
        auto *controls = page->controls();
        const auto buttonShown = [&] {
            if (controls && !controls->controlsVisible())
                controls->toggleControls();
            auto *button = item("session.scene_creation.open_dialog_button");
            return button && button->isVisible();
        };
        ASSERT_TRUE(runUntil(buttonShown, 5s));
        click("session.scene_creation.open_dialog_button");
        ASSERT_TRUE(runUntil([&] { return flow->dialogOpen(); }, 5s));
        QTest::qWait(200);
    };

    // The team has no tags: the events alone, without a switcher, under their own title.
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            showWorkspace(language, dark);
            ASSERT_FALSE(HasFatalFailure());
            openDialog();
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(flow->mode(), SceneCreationFlow::Mode::Events);
            // The switcher and the range button exist but are hidden, so isVisible() can be asked
            // of them. The undo button further down has no item at all, hence the comparison with
            // null.
            EXPECT_FALSE(item("session.scene_creation.dialog_mode_switcher")->isVisible());
            EXPECT_FALSE(
                item("session.scene_creation.dialog_create_with_range_button")->isVisible());
            EXPECT_EQ(item("session.scene_creation.dialog_title")->property("text").toString(),
                      std::string_view(language) == "de" ? "Ereignisse" : "Events");
            auto *away = item("sport_engine.operator_control.button.goal_away");
            ASSERT_TRUE(away && away->isVisible());
            EXPECT_EQ(away->property("text").toString(),
                      std::string_view(language) == "de" ? "Tor Gast" : "Away goal");
            EXPECT_EQ(item("sport_engine.operator_control.button.undo"), nullptr);
            screenshot(QStringLiteral("scene_creation_events_%1_%2")
                           .arg(language, dark ? "dark" : "light"));
            // The dialog has to be fully closed before the next round opens it in another window.
            flow->dismiss();
            ASSERT_TRUE(runUntil([&] { return flow->idle(); }, 5s));
        }
    }

    // A tap records the away goal at the paused point, owned by the signed-in user (the account
    // names no organisation of its own).
    const auto point = std::chrono::duration_cast<std::chrono::microseconds>(player->position());
    openDialog();
    ASSERT_FALSE(HasFatalFailure());
    click("sport_engine.operator_control.button.goal_away");
    // Collects the GOAL actions of the loaded session, so it stays empty until the tap's event has
    // come back from the store.
    const auto goals = [&] {
        std::vector<SessionAction> found;
        const auto *loaded = std::get_if<SessionPageLoaded>(&page->sessionPage()->state());
        for (const auto &event : loaded ? loaded->session().events : std::vector<SessionEvent>{})
            if (const auto *action = std::get_if<SessionAction>(&event);
                action && action->eventType == "GOAL")
                found.push_back(*action);
        return found;
    };
    ASSERT_TRUE(runUntil([&] { return goals().size() == 1; }, 10s));
    const auto goal = goals().front();
    // "p2" is the party that the definition fixes for the away button; both buttons emit GOAL and
    // differ in this value alone.
    EXPECT_EQ(goal.metadata.at("party_id").get(), "p2");
    const auto videoStart = std::chrono::sys_days{std::chrono::year{2024} / 3 / 1} + 10h;
    // The event's time is the video's start plus the paused position: at 1.5 s that is 10:00:01.5.
    // A difference of up to 2 ms is allowed.
    EXPECT_NEAR(std::chrono::duration<double>(goal.startTime - (videoStart + point)).count(), 0,
                0.002);
    // The event's uuid is also the id of its document, so the owner and the parent session can be
    // checked in the store itself.
    const auto stored = runTask(m_locator.get<DocumentRepository>()->getDocument(goal.uuid));
    ASSERT_TRUE(stored.ok() && stored.value());
    EXPECT_EQ(stored.value()->meta.ownerId, "user_1");
    EXPECT_EQ(stored.value()->meta.parentDocumentId, std::optional<std::string>(sessionId));
    EXPECT_TRUE(runUntil([&] { return flow->idle(); }, 5s));
    EXPECT_FALSE(flow->dialogOpen());

    // With tags the dialog offers both, events first; the tags segment leads to the scene form.
    ASSERT_NO_FATAL_FAILURE(createAttackTags());
    // The page learns of the new tags while it is open; the dialog that follows depends on them.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *loaded = std::get_if<SessionPageLoaded>(&page->sessionPage()->state());
            return loaded && loaded->taggingTags.size() == 2;
        },
        10s));
    showWorkspace("en", false);
    ASSERT_FALSE(HasFatalFailure());
    openDialog();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(flow->mode(), SceneCreationFlow::Mode::Events);
    EXPECT_TRUE(item("session.scene_creation.dialog_mode_switcher")->isVisible());
    screenshot(QStringLiteral("scene_creation_events_switcher_en_light"));
    click("session.live_tagging.switcher.tags");
    ASSERT_TRUE(runUntil([&] { return flow->mode() == SceneCreationFlow::Mode::Tags; }, 5s));
    QTest::qWait(200);
    EXPECT_EQ(item("session.scene_creation.dialog_title")->property("text").toString(),
              "New scene");
    EXPECT_TRUE(item("session.scene_creation.dialog_create_with_range_button")->isVisible());
    // After the switch the goal button still has its item, hidden behind the scene form.
    EXPECT_FALSE(item("sport_engine.operator_control.button.goal")->isVisible());
    screenshot(QStringLiteral("scene_creation_events_switched_to_tags_en_light"));
    flow->dismiss();
    closeWindow();
    m_host->setLocation(QString());
}

// Puts one scene first into an existing collection and then into one created on the way. Both
// results are read from the watched list of collections and not from the sheet.
TEST_F(WorkspaceEndToEndTest, TheSceneMenuPutsASceneIntoACollectionOrIntoANewOne)
{
    const auto created = runTask(m_locator.get<CreateCollectionUseCase>()->call(
        {workspaceTeam, std::nullopt, "Paraden", CollectionType::Static}));
    ASSERT_TRUE(created.ok()) << created.failure().toString();
    const auto saves = created.value();
    std::vector<Collection> collections;
    // The subscription is held in a variable so that the list keeps following the store to the end
    // of the test. A failed result leaves the last good list in place.
    auto watch = m_locator.get<WatchCollectionsUseCase>()
                     ->call(workspaceTeam)
                     .listen([&](const Result<std::vector<Collection>> &next) {
                         if (next)
                             collections = next.value();
                     });
    // Takes a condition, because the first collection is known by its id and the second, made in
    // the sheet, just by title and type. A collection without a list of scenes does not match.
    const auto holds = [&](const std::function<bool(const Collection &)> &which,
                           const std::string &scene) {
        for (const auto &collection : collections)
            if (which(collection) && collection.sceneIds &&
                std::count(collection.sceneIds->begin(), collection.sceneIds->end(), scene) > 0)
                return true;
        return false;
    };
    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    const QString sceneKey = QStringLiteral("scene_aaaaaaaaaaaa");
    // The scene is selected before the window opens, since the button for more actions is looked
    // for on the selected card.
    page->containerMenu()->sceneMenu()->selectEvent(sceneKey);
    page->menuController()->select(std::string("scene"));
    const QString more = QStringLiteral("session.scenes.scene_more_button.") + sceneKey;
    const QString addItem = QStringLiteral("collection.scene_add_to_collection_button");
    const auto shown = [&](const QString &key) {
        auto *found = item(key);
        return found && found->isVisible();
    };
    // Leads from the card over its menu to the sheet, with a screenshot of either. The assertions
    // end the lambda alone, so the callers check for a fatal failure.
    const auto openSheet = [&](const QString &suffix) {
        ASSERT_TRUE(runUntil([&] { return shown(more); }, 5s));
        click(more);
        ASSERT_TRUE(runUntil([&] { return shown(addItem); }, 5s));
        QTest::qWait(250);
        screenshot(QStringLiteral("workspace_scene_overflow_") + suffix);
        click(addItem);
        ASSERT_TRUE(runUntil([&] { return shown(QStringLiteral("collection.add_to_sheet")); }, 5s));
        QTest::qWait(300);
        screenshot(QStringLiteral("workspace_add_to_collection_") + suffix);
    };

    // Into the team's static collection.
    showWorkspace("de", false);
    ASSERT_FALSE(HasFatalFailure());
    openSheet(QStringLiteral("de_light"));
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("collection.add_to_sheet.tile.") + QString::fromStdString(saves));
    EXPECT_TRUE(runUntil(
        [&] {
            return holds([&](const Collection &c) { return c.id == saves; },
                         sceneKey.toStdString());
        },
        10s));
    EXPECT_TRUE(runUntil([&] { return !shown(QStringLiteral("collection.add_to_sheet")); }, 5s));

    // Into a new one, named on the way.
    showWorkspace("en", true);
    ASSERT_FALSE(HasFatalFailure());
    openSheet(QStringLiteral("en_dark"));
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("collection.add_to_sheet.new_button"));
    ASSERT_TRUE(runUntil(
        [&] { return shown(QStringLiteral("collection.add_to_sheet.new_title_field")); }, 5s));
    item(QStringLiteral("collection.add_to_sheet.new_title_field"))
        ->setProperty("text", QStringLiteral(" Konter "));
    click(QStringLiteral("collection.add_to_sheet.new_confirm_button"));
    EXPECT_TRUE(runUntil(
        [&] {
            return holds(
                [](const Collection &c) {
                    // The title was entered with a blank on both sides and has to be stored
                    // without them.
                    return c.title == "Konter" && c.type == CollectionType::Static;
                },
                sceneKey.toStdString());
        },
        10s));
    closeWindow();
    m_host->setLocation(QString());
}

namespace {

/// The App's registrations with the user's roster slots as the test publishes them.
class WorkspaceContainersTest : public WorkspaceEndToEndTest
{
protected:
    void SetUp() override
    {
        // Put in before the base SetUp, so that the app's services are built with these slots.
        ServiceReplacements::replace<MyRosterSlotsRepository>(m_locator, m_slots);
        WorkspaceEndToEndTest::SetUp();
    }

    // Shows the host's page directly and without the session gate, in the dark theme. The gate's
    // own view is for a team's session; the containers here are read through page().
    void showPage(const char *language)
    {
        closeWindow();
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window = createTestWindow(
            m_engine,
            {"workspace_containers_view_test", 1280, 760, "SceneContainerPageController page",
             " SceneContainerPage { anchors.fill: parent; page: host.page }"},
            {{"page", QVariant::fromValue(m_host->page())}, {"dark", true}});
        ASSERT_TRUE(m_window);
        QTest::qWait(400);
    }

    std::shared_ptr<FakeMyRosterSlotsRepository> m_slots =
        std::make_shared<FakeMyRosterSlotsRepository>();
};

} // namespace

// Prepares one container of each kind and opens them one after the other on the same host. For
// each one the route's kind, the number of scenes and the header in German and English are
// checked.
TEST_F(WorkspaceContainersTest, EveryKindOfContainerOpensFromItsRouteWithItsHeaderInBothLanguages)
{
    auto documents = m_locator.get<DocumentRepository>();
    DocumentBuilder collection("collection_best", "collection");
    collection.entity(workspaceTeam)
        .field("title", "Beste Szenen")
        .field("type", "static")
        .set("sceneIds", {"scene_aaaaaaaaaaaa"});
    ASSERT_TRUE(runTask(documents->upsertDocument(collection.build())).ok());
    // This scene carries slot_1, the slot published as the user's own, and the two scenes of the
    // fixture carry none. So "My scenes" lists exactly this one, although it belongs to the same
    // session.
    DocumentBuilder mine("scene_cccccccccccc", "scene");
    mine.entity(workspaceTeam)
        .parent(sessionId)
        .field("timestamp", "2024-03-01T10:00:01Z")
        .field("durationMs", 800)
        .set("roster_slot_ids", {"slot_1"});
    ASSERT_TRUE(runTask(documents->upsertDocument(mine.build())).ok());
    m_slots->publish(std::set<std::string>{"slot_1"});
    auto inbox = m_locator.get<InboxRepo>();
    for (const char *code : {"code_one", "code_two"}) {
        ShareScenePayload payload;
        payload.sessionId = "elsewhere";
        payload.videoId = "video-x";
        payload.title = std::string("Szene ") + code;
        ASSERT_TRUE(
            runTask(inbox->upsertSharedScene(code, "https://example.invalid/s", payload)).ok());
    }
    // The last argument is the name of the sharer, which the imported session's subtitle has to
    // repeat.
    ASSERT_TRUE(
        runTask(inbox->upsertImportedSessionPointer("code_session", std::nullopt,
                                                    "session_imported0001", std::string("Anna")))
            .ok());

    struct Case
    {
        SceneContainerRef ref;
        // The expected length of the page's scene list. For the inbox it is 0, although the
        // subtitle counts the two shared scenes.
        qsizetype scenes;
        const char *titleDe, *titleEn, *subtitleDe, *subtitleEn, *shot;
    };
    const Case cases[] = {
        {SceneContainerRef(CollectionContainerRef{workspaceTeam, "collection_best"}), 1,
         "Beste Szenen", "Beste Szenen", "", "", "collection"},
        {SceneContainerRef(MyScenesContainerRef{workspaceTeam}), 1, "Meine Szenen", "My scenes", "",
         "", "my_scenes"},
        {SceneContainerRef(InboxScenesContainerRef{}), 0, "Inbox", "Inbox", "2 Szenen", "2 scenes",
         "inbox"},
        {SceneContainerRef(SessionContainerRef{"entity_inbox_local", "session_imported0001"}), 0,
         "Geteilte Session", "Shared session", "Von Anna", "From Anna", "imported_session"},
    };
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shot);
        // The window goes before the location changes, because the page it shows is replaced with
        // it.
        closeWindow();
        m_host->setLocation(
            QString::fromStdString(SceneContainerRoute{c.ref.toLocation()}.location()));
        // The imported session is a session container by its ref, yet it has to open as
        // ScenesRoute and not with the gate of a team's own session.
        ASSERT_EQ(m_host->kind(), "ScenesRoute") << "not an unknown container";
        auto *page = m_host->page();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(runUntil(
            [&] {
                return page->status() == SceneContainerPageController::Status::Ready &&
                       page->scenes()->count() == c.scenes;
            },
            10s))
            << static_cast<int>(page->status()) << " " << page->scenes()->count();
        // The page stays the same for both languages, so title and subtitle have to follow a
        // change of language without the container being opened again.
        for (const auto &[language, title, subtitle] :
             {std::tuple{"de", c.titleDe, c.subtitleDe},
              std::tuple{"en", c.titleEn, c.subtitleEn}}) {
            showPage(language);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(page->title(), QString::fromUtf8(title)) << language;
            EXPECT_EQ(page->subtitle(), QString::fromUtf8(subtitle)) << language;
            screenshot(QStringLiteral("workspace_container_%1_%2").arg(c.shot, language));
        }
    }

    // A collection's scenes come from several sessions: the page plays each scene on its own,
    // at the address the cloud gives for its video. This fixture has no cloud, so the scene is
    // selected and waits for its address; the demo walk plays a collection's scene from the
    // cloud (DemoWalkthroughTest.TheTrainerPlaysACollectionAndPutsASceneIntoANewOne).
    closeWindow();
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{
        SceneContainerRef(CollectionContainerRef{workspaceTeam, "collection_best"}).toLocation()}
                                                   .location()));
    auto *page = m_host->page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return page->status() == SceneContainerPageController::Status::Ready &&
                   page->scenes()->count() == 1;
        },
        10s));
    // Several sources mean that no single session player serves the page; each scene brings its
    // own video.
    EXPECT_TRUE(page->multipleSources());
    showPage("de");
    ASSERT_FALSE(HasFatalFailure());
    page->selectScene(QStringLiteral("scene_aaaaaaaaaaaa"));
    ASSERT_NE(page->player(), nullptr);
    EXPECT_TRUE(runUntil([&] { return page->selectedSceneId() == "scene_aaaaaaaaaaaa"; }, 5s));
    closeWindow();
    m_host->setLocation(QString());
}

namespace {

/// The App's registrations with a cloud whose playback addresses lead to the loopback HLS
/// fixture.
class WorkspaceCollectionPlaybackTest : public WorkspaceContainersTest
{
protected:
    void SetUp() override
    {
        // One address is laid in ahead. It serves the first scene that is played; a further scene
        // needs another.
        m_cloud->answerAtOnce = Result<std::string>(m_fixture.url("/vod/playlist.m3u8"));
        ServiceReplacements::replace<ServerRepo>(m_locator, m_cloud);
        WorkspaceContainersTest::SetUp();
    }

    FixtureServer m_fixture;
    std::shared_ptr<FakeServerRepo> m_cloud = std::make_shared<FakeServerRepo>();
};

} // namespace

// Plays one scene of a collection through a registered track and then revokes the playback
// account. The next scene has to fail, and both the player and the page have to say so.
TEST_F(WorkspaceCollectionPlaybackTest,
       WithTheSecondPlaybackArchitectureACollectionPlaysItsScenesThroughRegisteredTracks)
{
    turnOnPlaybackV2();
    ASSERT_FALSE(HasFatalFailure());
    DocumentBuilder collection("collection_best", "collection");
    collection.entity(workspaceTeam)
        .field("title", "Beste Szenen")
        .field("type", "static")
        .set("sceneIds", {"scene_aaaaaaaaaaaa", "scene_bbbbbbbbbbbb"});
    ASSERT_TRUE(
        runTask(m_locator.get<DocumentRepository>()->upsertDocument(collection.build())).ok());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{
        SceneContainerRef(CollectionContainerRef{workspaceTeam, "collection_best"}).toLocation()}
                                                   .location()));
    auto *page = m_host->page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return page->status() == SceneContainerPageController::Status::Ready &&
                   page->scenes()->count() == 2;
        },
        10s));
    EXPECT_EQ(page->architecture().mode, PlaybackArchitectureMode::RegistryV2);
    ASSERT_TRUE(page->multipleSources());
    auto *player = page->player();
    ASSERT_NE(player, nullptr);

    // The scene's video opens at the loopback endpoint of a registered track, not the proxy.
    page->selectScene(QStringLiteral("scene_aaaaaaaaaaaa"));
    // "none" covers a player without a video as well as a video without an address, so the text
    // can be searched and printed without a check.
    const auto vodUrl = [&] {
        const auto &video = player->value().video;
        return video && video->vodUrl ? *video->vodUrl : std::string("none");
    };
    EXPECT_TRUE(runUntil(
        [&] {
            return player->value().status == ZavroVideoPlayerStatus::kSuccess &&
                   vodUrl().find("/playback/v1/") != std::string::npos;
        },
        20s))
        << zavroVideoPlayerStatusName(player->value().status) << " " << vodUrl();
    ASSERT_TRUE(player->value().video);
    // Both cameras cover the scene's moment; video-1 is the one the page is expected to take.
    EXPECT_EQ(player->value().video->id, "video-1");
    EXPECT_FALSE(page->scenePlaybackFailed());
    showPage("de");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(item("container_main_content.scene_playback_failed")->isVisible());
    screenshot(QStringLiteral("workspace_collection_v2_de"));

    // Once the playback account is gone the server takes no tracks: the next scene says it could
    // not be prepared, in the player and on the page.
    auto registry = m_locator.get<PlaybackHandleRegistry>();
    // The account is read first, because the revocation is given the epoch that follows the active
    // one.
    const auto account = registry->activeAccount();
    ASSERT_TRUE(account);
    registry->revokeAccount(account->accountEpoch + 1);
    // The fake hands its answer over once.
    m_cloud->answerAtOnce = Result<std::string>(m_fixture.url("/vod/playlist.m3u8"));
    // The cloud has an address to give again, so what fails here is the registering of the track
    // and not the lookup.
    page->selectScene(QStringLiteral("scene_bbbbbbbbbbbb"));
    ASSERT_TRUE(runUntil([&] { return page->scenePlaybackFailed(); }, 10s))
        << zavroVideoPlayerStatusName(player->value().status) << " " << vodUrl();
    ASSERT_TRUE(player->value().failure);
    EXPECT_EQ(player->value().failure->message(), "Scene playback could not be prepared");
    // The failure in the player keeps its English message, while the text on the page follows the
    // language.
    for (const auto &[language, text] :
         {std::pair{"de", "Die Szene konnte nicht zur Wiedergabe vorbereitet werden"},
          std::pair{"en", "Scene playback could not be prepared"}}) {
        showPage(language);
        ASSERT_FALSE(HasFatalFailure());
        auto *message = item("container_main_content.scene_playback_failed");
        ASSERT_TRUE(message && message->isVisible()) << language;
        EXPECT_EQ(message->property("text").toString(), QString::fromUtf8(text)) << language;
        screenshot(QStringLiteral("workspace_collection_v2_failed_%1").arg(language));
    }
    closeWindow();
    m_host->setLocation(QString());
}

// The feature is switched off while its board is open. The page has to leave tactics mode by
// itself and drop its tactics controller, so page->tactics() is not to be used after that.
TEST_F(WorkspaceEndToEndTest, SwitchingTheTacticsBoardsOffLeavesTacticsMode)
{
    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->tactics(), nullptr);
    page->sessionPage()->add(SessionPageTacticsToggled{true});
    ASSERT_TRUE(runUntil([&] { return page->sessionMode() == SessionMode::TacticsMode; }, 5s));

    auto settings = m_locator.get<SettingsRepo>();
    auto off = settings->current();
    off.featureOverrides.emplace_back("tacticsBoards", false);
    ASSERT_TRUE(runTask(settings->updateSettings(off)).ok());
    EXPECT_TRUE(runUntil([&] { return page->sessionMode() == SessionMode::MediaMode; }, 5s))
        << static_cast<int>(page->sessionMode());
    EXPECT_EQ(page->tactics(), nullptr);
    // While the feature is off, asking for tactics mode leaves it again at once.
    page->sessionPage()->add(SessionPageTacticsToggled{true});
    // There is no change to wait for, since the mode may turn and turn back between two polls.
    // After the pause it has to stand on media mode.
    QTest::qWait(200);
    EXPECT_EQ(page->sessionMode(), SessionMode::MediaMode);
    closeWindow();
    m_host->setLocation(QString());
}

namespace {

constexpr const char *liveSession = "session_live00000001";
// The box state and the permission context both have to carry this id for a right on the connected
// box to count.
constexpr const char *recorder = "box-live-1";

/// A live session without video yet and the box link the App keeps, connected to the team's box.
class WorkspaceRecordingEndToEndTest : public WorkspaceEndToEndTest
{
protected:
    void SetUp() override
    {
        WorkspaceEndToEndTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The session began 5 minutes ago and is planned for 90, so by its schedule it is live for
        // another 85 minutes, however long after midnight or before it the test runs.
        const auto now = QDateTime::currentDateTimeUtc();
        DocumentBuilder live(liveSession, "session");
        live.entity(workspaceTeam)
            .field("title", "Training ohne Video")
            .field("entityId", workspaceTeam)
            .field("scheduledStart", now.addSecs(-300).toString(Qt::ISODate).toStdString())
            .field("scheduledStartFormat", "utc")
            .field("expectedDurationMinutes", 90);
        ASSERT_TRUE(
            runTask(m_locator.get<DocumentRepository>()->upsertDocument(live.build())).ok());
    }

    /// The coach's context with the box connected; `community`: a box of another club, which
    /// only its admin records on.
    void useContext(bool community)
    {
        // Starts from the registered context, so the coach's memberships stay as they are. It has
        // to run before the session opens, since the source is replaced as a whole.
        PermissionContext coach = m_locator.get<PermissionContextSource>()->current();
        coach.connectedRecorderIds = {recorder};
        // Cleared first, so that a test can go from another club's box back to the team's own.
        coach.communityRecorders.clear();
        if (community)
            coach.communityRecorders = {recorder};
        m_locator.unregister<PermissionContextSource>();
        ServiceReplacements::replace<PermissionContextSource>(
            m_locator, std::make_shared<FixedPermissionContextSource>(coach));
    }

    // Publishes a complete new state with one ready camera. With `intent` the camera is meant to
    // record while no recording is listed yet, which is how the tests express a box that is about
    // to record.
    void connectBox(bool intent = false)
    {
        ZavroBoxState state;
        BoxDiscoveryConnected connected;
        connected.recorderId = recorder;
        connected.recorderBaseUrl = "http://127.0.0.1:9";
        state.discoveryStatus = connected;
        BoxCamera camera;
        camera.id = 1;
        camera.name = "Tribüne";
        camera.status = BoxCameraStatus::Ready;
        camera.recordingIntent = intent;
        state.cameras = {camera};
        m_box->state.add(state);
    }

    bool shown(const char *key) const
    {
        auto *found = item(QString::fromUtf8(key));
        return found && found->isVisible();
    }
    QString textOf(const char *key) const
    {
        auto *found = item(QString::fromUtf8(key));
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    /// A press outside closes the dialog, as its close policy says.
    void closeDialog()
    {
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_TRUE(runUntil([&] { return !dialogOpen(); }, 5s));
    }
    // The dialog's item may exist while it is closed, so its visibility decides.
    bool dialogOpen() const
    {
        auto *dialog = item(QStringLiteral("session.start_recording.dialog"));
        return dialog && dialog->isVisible();
    }
};

TEST_F(WorkspaceRecordingEndToEndTest, TheNoSourceScreenOfALiveSessionOpensTheDialogOnceAndOffersIt)
{
    useContext(false);
    connectBox();
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        closeWindow();
        // A new page for each language, because the dialog opens by itself once per view and the
        // second language would otherwise not see it.
        auto *page = openSession(liveSession, 0);
        ASSERT_NE(page, nullptr);
        showWorkspace(language, false);
        ASSERT_FALSE(HasFatalFailure());
        // Live, without video and allowed on the connected box: the dialog opens by itself.
        ASSERT_TRUE(runUntil([&] { return dialogOpen(); }, 10s));
        QTest::qWait(300);
        screenshot(QStringLiteral("workspace_no_source_auto_dialog_%1").arg(language));
        closeDialog();
        // Once per view: a new box state does not open it again.
        connectBox();
        QTest::qWait(300);
        EXPECT_FALSE(dialogOpen());
        const char *button = "scene_container.recording.no_source_start_recording_button";
        ASSERT_TRUE(runUntil([&] { return shown(button); }, 5s));
        EXPECT_EQ(textOf("session.player.message"), std::string_view(language) == "de"
                                                        ? "Kein Video für diese Session verfügbar."
                                                        : "No video available for this session.");
        // Nothing stands in the way of a recording, so the screen gives no reason below its
        // message.
        EXPECT_FALSE(shown("session.player.no_source_detail"));
        screenshot(QStringLiteral("workspace_no_source_start_recording_%1").arg(language));
        click(QString::fromUtf8(button));
        EXPECT_TRUE(runUntil([&] { return dialogOpen(); }, 5s));
        closeDialog();
        closeWindow();
        m_host->setLocation(QString());
    }
}

// Two cases in which the dialog must not open by itself. On another club's box the screen gives
// the reason and a sign-in but no start button; on a box about to record it shows the button and
// no reason.
TEST_F(WorkspaceRecordingEndToEndTest, WithoutTheRightToRecordTheNoSourceScreenSaysWhyOrNothing)
{
    struct Case
    {
        const char *name;
        // The first flag goes to useContext(), the second to connectBox(), and the third says
        // whether the screen is expected to explain itself.
        bool community;
        bool intent;
        bool detail;
    };
    for (const auto &c : {Case{"another club's box", true, false, true},
                          Case{"the box about to record", false, true, false}}) {
        SCOPED_TRACE(c.name);
        useContext(c.community);
        connectBox(c.intent);
        for (const char *language : {"de", "en"}) {
            SCOPED_TRACE(language);
            closeWindow();
            ASSERT_NE(openSession(liveSession, 0), nullptr);
            showWorkspace(language, false);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(runUntil([&] { return shown("session.player.message"); }, 10s));
            // Nothing is expected to happen, so there is no condition to poll: the pause gives a
            // dialog time to open before its absence is checked.
            QTest::qWait(400);
            EXPECT_FALSE(dialogOpen());
            EXPECT_EQ(shown("session.player.no_source_detail"), c.detail);
            // The button depends on the club alone. The intent of the team's own box keeps the
            // dialog from opening by itself but leaves the button.
            EXPECT_EQ(shown("scene_container.recording.no_source_start_recording_button"),
                      !c.community);
            // Where the reason names the box admin's sign-in, the screen offers it.
            const char *signIn = "scene_container.recording.no_source_box_admin_sign_in_button";
            EXPECT_EQ(shown(signIn), c.detail);
            if (c.detail) {
                EXPECT_TRUE(textOf("session.player.no_source_detail")
                                .startsWith(std::string_view(language) == "de"
                                                ? "Diese Zavro-Box ist nicht"
                                                : "This Zavro Box is not linked"));
                EXPECT_EQ(textOf(signIn), std::string_view(language) == "de"
                                              ? "Als Box-Admin anmelden"
                                              : "Sign in as box admin");
                screenshot(QStringLiteral("workspace_no_source_not_linked_%1").arg(language));
                // The App's one sign-in dialog follows the registered opener.
                QSignalSpy asked(m_locator.get<BoxAdminSignInOpener>().get(),
                                 &BoxAdminSignInOpener::currentBoxRequested);
                click(QString::fromUtf8(signIn));
                EXPECT_EQ(asked.count(), 1);
            }
            closeWindow();
            m_host->setLocation(QString());
        }
    }
}

// Whether a stop is offered depends on the team a recording belongs to. Jumping to the recorded
// session is offered for both busy cameras, stopping just for the one of the coach's own team.
TEST_F(WorkspaceRecordingEndToEndTest, TheDialogsBusyTilesOfferAStopOnlyWhereTheCoachMayRecord)
{
    useContext(false);
    // A free camera, one recording another team's session, one another session of this team.
    ZavroBoxState state;
    BoxDiscoveryConnected connected;
    connected.recorderId = recorder;
    connected.recorderBaseUrl = "http://127.0.0.1:9";
    state.discoveryStatus = connected;
    // Makes a camera that records since 08:00 UTC for the given session and team. The recording's
    // id is derived from the camera's, such as rec-2 for camera 2.
    const auto busyCamera = [](std::int64_t id, const char *name, const char *session,
                               const char *team) {
        BoxCamera camera;
        camera.id = id;
        camera.name = name;
        camera.status = BoxCameraStatus::Ready;
        camera.runtimeState = BoxCameraRuntimeState::Recording;
        camera.recordingIntent = true;
        camera.activeRecording = BoxCameraActiveRecording{
            "rec-" + std::to_string(id), std::string(session), std::string(team),
            std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + std::chrono::hours{8}};
        return camera;
    };
    BoxCamera free;
    free.id = 1;
    free.name = "Tribüne";
    free.status = BoxCameraStatus::Ready;
    state.cameras = {free, busyCamera(2, "Gästeblock", "session_away", "team_away"),
                     busyCamera(3, "Hintertor", "session_earlier", workspaceTeam)};
    m_box->state.add(state);
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        closeWindow();
        ASSERT_NE(openSession(liveSession, 0), nullptr);
        showWorkspace(language, false);
        ASSERT_FALSE(HasFatalFailure());
        // The box records already, so the dialog waits for the no-source screen's button.
        const char *button = "scene_container.recording.no_source_start_recording_button";
        ASSERT_TRUE(runUntil([&] { return shown(button); }, 10s));
        click(QString::fromUtf8(button));
        ASSERT_TRUE(runUntil([&] { return dialogOpen(); }, 5s));
        // Waits for the tile of camera 3, the last in the list, and then reads the others without
        // a further wait.
        ASSERT_TRUE(runUntil([&] { return shown("session.start_recording.busy_tile.3"); }, 5s));
        EXPECT_TRUE(shown("session.start_recording.busy_tile.2"));
        EXPECT_TRUE(shown("session.start_recording.busy_jump_button.2"));
        EXPECT_FALSE(shown("session.start_recording.busy_stop_button.2"))
            << "the other team's recording is not this coach's to stop";
        EXPECT_TRUE(shown("session.start_recording.busy_jump_button.3"));
        EXPECT_TRUE(shown("session.start_recording.busy_stop_button.3"));
        QTest::qWait(300);
        screenshot(QStringLiteral("workspace_start_dialog_busy_rights_%1").arg(language));
        closeDialog();
        closeWindow();
        m_host->setLocation(QString());
    }
}

// Three states in turn: an intent without a recording shows no dot, a live recording of this
// session shows it, and the same recording with an abort time takes it away.
TEST_F(WorkspaceRecordingEndToEndTest, TheRecordingDotShowsWhileTheBoxRecordsTheSession)
{
    useContext(false);
    connectBox(true);
    ASSERT_NE(openSession(liveSession, 0), nullptr);
    showWorkspace("de", false);
    ASSERT_FALSE(HasFatalFailure());
    const char *dot = "scene_container.recording.indicator";
    QTest::qWait(300);
    EXPECT_FALSE(shown(dot));
    // Works on a copy of the published state, so the connected box and its camera stay in it when
    // the recording is added.
    auto state = m_box->state.value();
    BoxRecording recording;
    recording.uuid = "rec-live-1";
    recording.type = BoxRecordingType::Live;
    // Camera, session and team all fit the open session, and no end is set, so the recording
    // counts as running.
    recording.cameraId = 1;
    recording.sessionId = liveSession;
    recording.entityId = workspaceTeam;
    recording.startTime = std::chrono::system_clock::now() - 60s;
    state.recordings = {recording};
    m_box->state.add(state);
    ASSERT_TRUE(runUntil([&] { return shown(dot); }, 5s));
    screenshot(QStringLiteral("workspace_recording_indicator_de"));
    // An aborted recording is no recording any more.
    state.recordings.front().abortedAt = std::chrono::system_clock::now();
    m_box->state.add(state);
    EXPECT_TRUE(runUntil([&] { return !shown(dot); }, 5s));
    closeWindow();
    m_host->setLocation(QString());
}

// The tagger has no right to create scenes by membership alone and gains it from the box he
// administers, for as long as that box is connected. The button has to follow while the page stays
// open.
TEST_F(WorkspaceRecordingEndToEndTest, TheSceneButtonFollowsTheRightsTheConnectedBoxBrings)
{
    // A live tagger of the team who administers the box: scenes only through the box.
    PermissionContext tagger = m_locator.get<PermissionContextSource>()->current();
    tagger.memberships.front().taggingMode = TaggingMode::LiveOnly;
    tagger.boxAdminFor = {recorder};
    m_locator.unregister<PermissionContextSource>();
    ServiceReplacements::replace<PermissionContextSource>(
        m_locator, std::make_shared<FixedPermissionContextSource>(tagger));
    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    auto *controls = page->sceneControls();
    ASSERT_NE(controls, nullptr);
    EXPECT_FALSE(controls->creationShown());
    int changes = 0;
    // The waits below poll the getter and would pass without any signal. QML depends on the signal
    // to read the value again, so it is counted as well.
    QObject::connect(controls, &SceneSeekBarControls::changed, [&] { ++changes; });
    connectBox();
    EXPECT_TRUE(runUntil([&] { return controls->creationShown(); }, 5s));
    EXPECT_GE(changes, 1);
    // The box goes: so does the right.
    m_box->state.add(ZavroBoxState{});
    EXPECT_TRUE(runUntil([&] { return !controls->creationShown(); }, 5s));
    closeWindow();
    m_host->setLocation(QString());
}

/// The desktop's screen saver, as the App's display keep-awake asks it.
class FakeScreenSaver : public ScreenSaverInhibitor
{
public:
    // The screen saver is handed over to the keep-awake service, so the calls go into a list that
    // the test holds as well.
    explicit FakeScreenSaver(std::shared_ptr<std::vector<std::string>> calls)
        : m_calls(std::move(calls))
    {}
    void inhibit(const std::string &reason, Answered answered) override
    {
        m_calls->push_back("inhibit " + reason);
        // Answers within the call and with a fixed cookie. The tests look for "uninhibit 7" and so
        // see that the cookie from the answer is the one given back.
        answered(7);
    }
    void uninhibit(std::uint32_t cookie) override
    {
        m_calls->push_back("uninhibit " + std::to_string(cookie));
    }

private:
    std::shared_ptr<std::vector<std::string>> m_calls;
};

/// `Fixture` with the App's keep-awake over a screen saver that records what it is asked.
template <typename Fixture> class WithRecordedScreenSaver : public Fixture
{
protected:
    void SetUp() override
    {
        // `this->` is needed here: the base class depends on the template parameter, and without
        // it the compiler would not look for m_locator there.
        ServiceReplacements::replace<KeepAwake>(
            this->m_locator,
            std::make_shared<ScreenSaverKeepAwake>(std::make_unique<FakeScreenSaver>(m_calls)));
        Fixture::SetUp();
    }
    std::shared_ptr<std::vector<std::string>> m_calls =
        std::make_shared<std::vector<std::string>>();
};

using WorkspaceKeepAwakeTest = WithRecordedScreenSaver<WorkspaceEndToEndTest>;

TEST_F(WorkspaceKeepAwakeTest, TheWorkspacePictureKeepsTheDisplayAwakeUntilTheRouteCloses)
{
    ASSERT_NE(openSession(), nullptr);
    // An open page is not enough. Without a window there is no picture, so the display is not yet
    // kept awake.
    EXPECT_TRUE(m_calls->empty());
    showWorkspace("de", false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return !m_calls->empty(); }, 10s));
    EXPECT_EQ(*m_calls, std::vector<std::string>{"inhibit Playing video"});
    closeWindow();
    m_host->setLocation(QString());
    // Two calls in all: the one inhibit and, after the route closed, its release.
    EXPECT_TRUE(runUntil([&] { return m_calls->size() == 2; }, 10s));
    EXPECT_EQ(m_calls->back(), "uninhibit 7");
}

using WorkspaceRecordingKeepAwakeTest = WithRecordedScreenSaver<WorkspaceRecordingEndToEndTest>;

// Uses the recording fixture with the recorded screen saver. The session has no video, so an
// inhibit can come just from the camera preview in the dialog, and closing the dialog has to
// release it while the page stays open.
TEST_F(WorkspaceRecordingKeepAwakeTest, TheStartDialogsCameraPreviewKeepsTheDisplayAwakeWhileOpen)
{
    // The stream's server is local to the test, so the dialog and the workspace are closed before
    // it goes out of scope.
    FakeRtspCamera rtsp;
    if (!rtsp.running())
        GTEST_SKIP() << rtsp.problem();
    useContext(false);
    ZavroBoxState state;
    BoxDiscoveryConnected connected;
    connected.recorderId = recorder;
    connected.recorderBaseUrl = "http://127.0.0.1:9";
    state.discoveryStatus = connected;
    BoxCamera camera;
    camera.id = 1;
    camera.name = "Tribüne";
    camera.status = BoxCameraStatus::Ready;
    // The dialog previews the "sub" stream, and the one free camera is selected without a tap.
    camera.streams = {{"sub", rtsp.url()}};
    camera.width = 320;
    camera.height = 240;
    state.cameras = {camera};
    m_box->state.add(state);

    auto *page = openSession(liveSession, 0);
    ASSERT_NE(page, nullptr);
    showWorkspace("de", false);
    ASSERT_FALSE(HasFatalFailure());
    // The live session has no video of its own: only the dialog's preview shows a picture.
    ASSERT_TRUE(runUntil([&] { return dialogOpen(); }, 10s));
    EXPECT_TRUE(runUntil([&] { return !m_calls->empty(); }, 30s)) << "the preview never showed";
    EXPECT_EQ(*m_calls, std::vector<std::string>{"inhibit Playing video"});
    closeDialog();
    EXPECT_TRUE(runUntil([&] { return m_calls->size() == 2; }, 10s));
    EXPECT_EQ(m_calls->back(), "uninhibit 7");
    closeWindow();
    m_host->setLocation(QString());
}

// The time above the seek bar normally shows while the user seeks. During the editing of a scene
// it has to stay, also in a new window, and to go once the editing ends.
TEST_F(WorkspaceEndToEndTest, WhileASceneIsEditedTheSessionsSeekBarKeepsShowingItsTime)
{
    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    showWorkspace("de", false);
    ASSERT_FALSE(HasFatalFailure());
    // Asks for the lasting setting and for its effect together, and is false as long as there are
    // no controls.
    const auto seekInfo = [&] {
        auto *controls = page->controls();
        return controls && controls->alwaysShowSeekInfo() && controls->seekInfoShown();
    };
    // Without this wait the next check would pass just because no controls exist yet.
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("session.player.controls")); }, 10s));
    EXPECT_FALSE(seekInfo());

    page->containerMenu()->sceneMenu()->editScene(QStringLiteral("scene_aaaaaaaaaaaa"));
    EXPECT_TRUE(runUntil(seekInfo, 5s));
    for (const char *language : {"de", "en"}) {
        showWorkspace(language, false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(runUntil(seekInfo, 5s)) << language;
        // The controls show while the pointer moves over the picture.
        QTest::mouseMove(m_window.get(), QPoint(640, 300));
        QTest::qWait(300);
        screenshot(QStringLiteral("workspace_scene_edit_seek_info_%1").arg(language));
    }

    // Done editing: the time shows only while the user seeks again.
    page->sessionPage()->add(SessionPageEventEditingToggled{false, {}});
    // The controls are asked for as well: seekInfo() is also false without any, and that must not
    // count as the time having gone.
    EXPECT_TRUE(runUntil([&] { return page->controls() && !seekInfo(); }, 5s));
    closeWindow();
    m_host->setLocation(QString());
}

// Replaces the coach by a player of the team. The session's release to the players decides whether
// the video is shown, and taking it back has to work on a page that is already open.
TEST_F(WorkspaceEndToEndTest, APlayerSeesTheVideoOnlyWhileTheSessionIsKnownToBeReleased)
{
    // A player of the team; the coach has released the session to the players.
    PermissionContext player;
    player.userId = "user_2";
    EntityMembership membership;
    membership.entityId = workspaceTeam;
    membership.orgId = "org_1";
    membership.roles = {MemberRole::Spieler};
    player.memberships.push_back(membership);
    m_locator.unregister<PermissionContextSource>();
    ServiceReplacements::replace<PermissionContextSource>(
        m_locator, std::make_shared<FixedPermissionContextSource>(player));
    // The coach's switch, as the team page writes it.
    const auto release = [&](bool released) {
        ASSERT_TRUE(runTask(m_locator.get<SetSessionPlayerAccessUseCase>()->call(
                                SetSessionPlayerAccessRequest{released, sessionId}))
                        .ok());
    };
    // Released before the route opens, so the player gets a page at all.
    release(true);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    const auto ref = SceneContainerRef(SessionContainerRef{workspaceTeam, sessionId}).toLocation();
    m_host->setLocation(QString::fromStdString(SceneContainerRoute{ref}.location()));
    SceneContainerPageController *page = nullptr;
    // The gate may first have to learn of the release, so the page is awaited here and not read
    // right after the location is set.
    ASSERT_TRUE(runUntil([&] { return (page = m_host->gate()->page()) != nullptr; }, 10s));
    ASSERT_TRUE(runUntil([&] { return page->videoGate() == VideoGate::VideoShown; }, 10s));
    const auto visible = [&](const char *key) {
        auto *found = item(QString::fromUtf8(key));
        return found && found->isVisible();
    };
    showWorkspace("de", false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(visible("scene_container.player.not_released"));
    // Taken back: the video goes, whichever of the workspace's gates sees it first.
    release(false);
    EXPECT_TRUE(runUntil(
        [&] {
            // Asks the host again instead of using `page`: when the gate reacts first, that page
            // is gone. Either outcome is fine, no page at all or a page that withholds the video.
            auto *shown = m_host->gate()->page();
            return !shown || shown->videoGate() == VideoGate::VideoNotReleased;
        },
        10s));
    QTest::qWait(300);
    EXPECT_FALSE(visible("scene_container.player.video"));
    closeWindow();
    m_host->setLocation(QString());
}

// Checks two things in the media panel. The recording row comes and goes with the box's intent to
// record, and the upload switch changes its layout with the width it is given.
TEST_F(WorkspaceRecordingEndToEndTest,
       TheMediaPanelShowsTheRecordingRowByItsRuleAndBreaksTheUploadSwitch)
{
    useContext(false);
    connectBox();
    auto *page = openSession(liveSession, 0);
    ASSERT_NE(page, nullptr);
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        showWorkspace(language, false);
        ASSERT_FALSE(HasFatalFailure());
        // The dialog opened by itself once, on the first look.
        if (std::string_view(language) == "de") {
            ASSERT_TRUE(runUntil([&] { return dialogOpen(); }, 5s));
            closeDialog();
        }
        const auto entries = page->containerMenu()->entries();
        // The key of the rail's button is read from the entry with the id "media", so the press
        // does not depend on the entry's place in the rail.
        const auto media = std::find_if(entries.begin(), entries.end(),
                                        [](const auto &entry) { return entry.id == "media"; });
        ASSERT_NE(media, entries.end());
        // The panel stays open across the windows of the page.
        if (!shown("scene_container.menu.media"))
            click(QString::fromStdString(media->key));
        // Opened all the way.
        ASSERT_TRUE(runUntil(
            [&] {
                // Visible alone would be true while the panel still slides open. From 240 on the
                // layout below can be measured.
                auto *panel = item(QStringLiteral("scene_container.menu.media"));
                return panel && panel->isVisible() && panel->width() >= 240;
            },
            5s));
        QTest::qWait(300);
        // Live by its schedule, the coach may record and the box is free: the row shows.
        ASSERT_TRUE(runUntil([&] { return shown("scene_container.recording.controls"); }, 5s))
            << page->containerMenu()->media()->controlsRowShown() << " "
            << (item(QStringLiteral("scene_container.recording.controls")) != nullptr);
        ASSERT_TRUE(shown("session.media.upload_exclusion_toggle"));
        auto *texts = item(QStringLiteral("session.media.upload_exclusion_texts"));
        auto *toggle = item(QStringLiteral("session.media.upload_exclusion_switch"));
        ASSERT_TRUE(texts && toggle);
        const auto top = [](QQuickItem *i) { return i->mapToScene(QPointF(0, 0)).y(); };
        const auto left = [](QQuickItem *i) { return i->mapToScene(QPointF(0, 0)).x(); };
        // The panel opens 250 wide: below 280 the texts go under icon and switch.
        EXPECT_GE(top(texts), top(toggle) + toggle->height());
        screenshot(QStringLiteral("workspace_media_panel_recording_row_%1").arg(language));
        // From 280 up: one row, the texts between icon and switch.
        auto *row = item(QStringLiteral("session.media.upload_exclusion_toggle"));
        // Kept to be put back at the end. In between the row is set to 360 for the wide form and
        // to 250 for the narrow one, and the next language has to start from the panel's own
        // width.
        const auto width = row->width();
        row->setWidth(360);
        EXPECT_TRUE(runUntil(
            [&] { return left(texts) < left(toggle) && top(texts) < top(toggle) + 10; }, 2s));
        screenshot(QStringLiteral("workspace_media_panel_upload_switch_wide_%1").arg(language));
        row->setWidth(250);
        EXPECT_TRUE(runUntil([&] { return top(texts) >= top(toggle) + toggle->height(); }, 2s));
        row->setWidth(width);
        // The box about to record takes the row away.
        connectBox(true);
        EXPECT_TRUE(runUntil([&] { return !shown("scene_container.recording.controls"); }, 5s));
        // The box is free again, so the row is there when the next language begins.
        connectBox();
    }
    closeWindow();
    m_host->setLocation(QString());
}

} // namespace

namespace {

/// The App's registrations with a collection source that cannot be built.
class WorkspaceUnopenableContainerTest : public WorkspaceEndToEndTest
{
protected:
    void SetUp() override
    {
        // Registered to be built on demand: the exception comes when the route asks for the
        // source, and SetUp runs through as usual.
        ServiceReplacements::replaceLazy<CollectionContainerSourceImpl>(
            m_locator, []() -> std::shared_ptr<CollectionContainerSourceImpl> {
                throw std::runtime_error("the collection store is gone");
            });
        WorkspaceEndToEndTest::SetUp();
    }
};

} // namespace

// Two different failures have to end on the same page: a ref that names no known kind and a source
// that throws while it is built. Neither may leave a gate or a page behind.
TEST_F(WorkspaceUnopenableContainerTest, AContainerTheAppCannotOpenShowsUnknownContainer)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    m_host = std::make_unique<RoutedWorkspace>(m_locator);
    struct Case
    {
        const char *name;
        std::string refLocation;
    };
    const Case cases[] = {
        {"a ref that does not parse", "no-container-kind"},
        {"a source that throws",
         SceneContainerRef(CollectionContainerRef{workspaceTeam, "c1"}).toLocation()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto location = QString::fromStdString(SceneContainerRoute{c.refLocation}.location());
        m_host->setLocation(location);
        EXPECT_EQ(m_host->kind(), "InvalidRoute");
        EXPECT_EQ(m_host->gate(), nullptr);
        EXPECT_EQ(m_host->page(), nullptr);
        closeWindow();
        // The route page as the page slot creates it: the location and the built containers.
        auto properties = m_host->properties();
        properties.insert(QStringLiteral("location"), location);
        properties.insert(QStringLiteral("refLocation"), QString::fromStdString(c.refLocation));
        m_window =
            createTestWindow(m_engine,
                             {"workspace_unknown_container_view_test", 800, 500, "var route",
                              " WorkspaceRoute { anchors.fill: parent; "
                              " location: host.route.location; refLocation: host.route.refLocation;"
                              " kind: host.route.kind; gate: host.route.gate;"
                              " page: host.route.page; exit: host.route.exit }"},
                             {{"route", properties}});
        ASSERT_TRUE(m_window);
        auto *label = item(QStringLiteral("scene_container.route.unknown"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        // It names the container, not the App's own location of it, and offers the way home.
        EXPECT_TRUE(label->property("text").toString().endsWith(
            QStringLiteral(": ") + QString::fromStdString(c.refLocation)));
        EXPECT_TRUE(item(QStringLiteral("scene_container.route.home_button"))->isVisible());
    }
    // Taken after the loop, so it shows the last case, the source that throws.
    screenshot(QStringLiteral("workspace_unknown_container"));
    closeWindow();
    m_host->setLocation(QString());
}

namespace {

/// The workspace with the App's notices drawn over it, as the root view lays them, in German
/// unless told otherwise.
class WorkspaceSceneListTest : public WorkspaceEndToEndTest
{
protected:
    void SetUp() override
    {
        WorkspaceEndToEndTest::SetUp();
        if (HasFatalFailure())
            return;
        // The texts of the notices come from these localizations and stay German, whatever
        // language the window is set to.
        m_l10n = std::move(loadAppLocalizations("de")).value();
        // The callback reads m_l10n when a text is needed. TearDown detaches it before the member
        // is destroyed.
        m_locator.get<RootViewLocalizations>()->attach([this] { return m_l10n.get(); });
        m_locator.get<NotificationService>()->resume();
        m_stack = std::make_unique<AppNoticeStackModel>(
            m_locator.get<AppNoticeCenter>().get(), m_locator.get<AppNoticeInsetRegistry>().get());
    }
    void TearDown() override
    {
        // The window draws the stack, so it goes first, then the stack, then the link to the
        // localizations. The base fixture closes the pages and the server after that.
        closeWindow();
        m_stack.reset();
        m_locator.get<RootViewLocalizations>()->detach();
        WorkspaceEndToEndTest::TearDown();
    }

    void showWithNotices(const char *language, bool dark)
    {
        closeWindow();
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The declaration string carries a second required property on its own line. The map then
        // has to fill both gate and stack, as QML does not create an object whose required
        // property is not set.
        m_window = createTestWindow(
            m_engine,
            {"workspace_scene_list_view_test", 1280, 760,
             "SessionContainerGate gate\n required property AppNoticeStackModel stack",
             " SessionContainerView { anchors.fill: parent; gate: host.gate }"
             " AppNoticeHost { anchors.fill: parent; stack: host.stack }"},
            {{"gate", QVariant::fromValue(m_host->gate())},
             {"stack", QVariant::fromValue(m_stack.get())},
             {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(400);
    }

    /// The notice of that id, if one is up.
    std::optional<AppNoticeSpec> notice(const std::string &id)
    {
        for (const auto &shown : m_locator.get<AppNoticeCenter>()->visible())
            if (shown.id == id)
                return shown;
        return std::nullopt;
    }
    /// A visible item of that key: several cards' menus share their items' keys.
    QQuickItem *shownItem(const QString &key) const
    {
        // Looks among the QObject children first and then through the tree of items, since an item
        // made by a delegate need not be a QObject child of the window. Of several items with the
        // same key, the first visible one is returned.
        for (auto *found : m_window->findChildren<QQuickItem *>(key))
            if (found->isVisible())
                return found;
        auto *found = findInItems(m_window->contentItem(), key);
        return found && found->isVisible() ? found : nullptr;
    }
    std::optional<Scene> sceneOf(SceneContainerPageController *page, const std::string &id) const
    {
        const auto *loaded = std::get_if<SessionPageLoaded>(&page->sessionPage()->state());
        if (!loaded)
            return std::nullopt;
        for (const auto &event : loaded->session().events)
            if (const auto *scene = std::get_if<Scene>(&event); scene && scene->uuid == id)
                return *scene;
        return std::nullopt;
    }
    std::optional<std::string> selectedEvent(SceneContainerPageController *page) const
    {
        const auto *loaded = std::get_if<SessionPageLoaded>(&page->sessionPage()->state());
        return loaded ? loaded->selectedEvent : std::nullopt;
    }
    void writeScene(const std::string &id, const std::string &session, const char *at)
    {
        DocumentBuilder scene(id, "scene");
        scene.entity(workspaceTeam).parent(session).field("timestamp", at).field("durationMs", 400);
        const auto written =
            runTask(m_locator.get<DocumentRepository>()->upsertDocument(scene.build()));
        ASSERT_TRUE(written.ok()) << written.failure().toString();
    }

    std::unique_ptr<AppLocalizations> m_l10n;
    std::unique_ptr<AppNoticeStackModel> m_stack;
};

// The id names the kind of failure and not the scene, so the same id is found whichever scene
// could not be played.
constexpr const char *scenePlaybackNotice = "failure-ScenePlaybackUnavailableFailure";

} // namespace

// The notice has to go in four ways: when the scene is deselected, when a video that covers it
// becomes known, when a scene that plays is selected, and when the workspace closes.
TEST_F(WorkspaceSceneListTest, AScenesNoticeThatItCannotBePlayedGoesOnceItNoLongerHolds)
{
    // A session whose video is not known yet: none of its scenes can be played.
    DocumentBuilder bare("session_novideo00001", "session");
    bare.entity(workspaceTeam).field("title", "Ohne Video").field("entityId", workspaceTeam);
    ASSERT_TRUE(runTask(m_locator.get<DocumentRepository>()->upsertDocument(bare.build())).ok());
    writeScene("scene_novideo00001", "session_novideo00001", "2024-03-01T10:00:01Z");
    writeScene("scene_novideo00002", "session_novideo00001", "2024-03-01T10:00:02Z");
    ASSERT_FALSE(HasFatalFailure());
    auto *page = openSession("session_novideo00001", 2);
    ASSERT_NE(page, nullptr);
    auto *menu = page->containerMenu()->sceneMenu();
    page->menuController()->select(std::string("scene"));
    showWithNotices("de", false);
    ASSERT_FALSE(HasFatalFailure());
    const auto first = QStringLiteral("scene_novideo00001");
    menu->selectEvent(first);
    ASSERT_TRUE(runUntil([&] { return notice(scenePlaybackNotice).has_value(); }, 5s));
    EXPECT_EQ(notice(scenePlaybackNotice)->message,
              "Diese Szene liegt außerhalb der bekannten Videozeit.");
    QTest::qWait(300);
    screenshot(QStringLiteral("workspace_scene_outside_video_notice_de_light"));

    // Deselected, the notice goes with it.
    menu->selectEvent(first);
    EXPECT_TRUE(runUntil([&] { return !notice(scenePlaybackNotice); }, 5s));
    QTest::qWait(300);
    screenshot(QStringLiteral("workspace_scene_outside_video_notice_gone_de_light"));

    // Once the session's video is known and reaches the scene, the notice no longer holds.
    menu->selectEvent(first);
    // The notice is brought back first, so that the arrival of the video is what clears it.
    ASSERT_TRUE(runUntil([&] { return notice(scenePlaybackNotice).has_value(); }, 5s));
    DocumentBuilder withVideo("session_novideo00001", "session");
    withVideo.entity(workspaceTeam);
    // The video covers 10:00:00 to 10:01:00, and the scenes lie at 1 s and 2 s of it. The document
    // adds the video to the stored session and names no title again.
    withVideo.video("video-3", {{"id", "video-3"},
                                {"cameraId", "cam-1"},
                                {"startedAt", "2024-03-01T10:00:00Z"},
                                {"durationMs", 60000}});
    ASSERT_TRUE(
        runTask(m_locator.get<DocumentRepository>()->upsertDocument(withVideo.build())).ok());
    EXPECT_TRUE(runUntil([&] { return !notice(scenePlaybackNotice); }, 10s));
    closeWindow();
    m_host->setLocation(QString());

    // In a session with its videos: a scene past their end says so until another one plays,
    // and leaving the workspace takes the notice back too.
    writeScene("scene_cccccccccccc", sessionId, "2024-03-01T10:01:00Z");
    ASSERT_FALSE(HasFatalFailure());
    // The new scene lies at 10:01:00 while the videos end at 10:00:03, so it is 57 s past the last
    // picture. With it the session lists three scenes.
    page = openSession(sessionId, 3);
    ASSERT_NE(page, nullptr);
    menu = page->containerMenu()->sceneMenu();
    menu->selectEvent(QStringLiteral("scene_cccccccccccc"));
    ASSERT_TRUE(runUntil([&] { return notice(scenePlaybackNotice).has_value(); }, 5s));
    // This scene lies 2 s into the videos, so it can be played and takes the other one's notice
    // away.
    menu->selectEvent(QStringLiteral("scene_bbbbbbbbbbbb"));
    EXPECT_TRUE(runUntil([&] { return !notice(scenePlaybackNotice); }, 5s));
    menu->selectEvent(QStringLiteral("scene_cccccccccccc"));
    ASSERT_TRUE(runUntil([&] { return notice(scenePlaybackNotice).has_value(); }, 5s));
    closeWindow();
    m_host->setLocation(QString());
    EXPECT_TRUE(runUntil([&] { return !notice(scenePlaybackNotice); }, 5s));
}

// Opens the same menu over a session with videos and over one without, and compares the places of
// its items. Afterwards the scene without a video is deleted and the notices are checked.
TEST_F(WorkspaceSceneListTest, TheScenesMenuKeepsItsOrderWithoutAVideoAndADeletionIsAnnounced)
{
    // The same scene menu over a session with its videos and over one without any.
    DocumentBuilder bare("session_novideo00001", "session");
    bare.entity(workspaceTeam).field("title", "Ohne Video").field("entityId", workspaceTeam);
    ASSERT_TRUE(runTask(m_locator.get<DocumentRepository>()->upsertDocument(bare.build())).ok());
    writeScene("scene_novideo00001", "session_novideo00001", "2024-03-01T10:00:01Z");
    ASSERT_FALSE(HasFatalFailure());
    // The expected order from top to bottom. The first entry is also the one whose enabled state
    // is recorded.
    const QStringList order = {QStringLiteral("session.scenes.scene_share_button"),
                               QStringLiteral("collection.scene_add_to_collection_button"),
                               QStringLiteral("session.scenes.scene_edit_button"),
                               QStringLiteral("session.scenes.scene_delete_button")};
    struct Seen
    {
        // The upper edge of each item in the order above, with -1 for an item that does not show.
        std::vector<double> rows;
        bool shareEnabled = false;
    };
    // Returns a value, so it uses EXPECT and early returns: a fatal assertion of GoogleTest needs
    // a function that returns void. A run that ended early gives too few rows, which the
    // comparison of sizes below catches.
    const auto openMenuOf = [&](const std::string &session, qsizetype scenes, const QString &scene,
                                const QString &name) -> Seen {
        Seen seen;
        auto *page = openSession(session, scenes);
        EXPECT_NE(page, nullptr);
        if (!page)
            return seen;
        page->containerMenu()->sceneMenu()->selectEvent(scene);
        page->menuController()->select(std::string("scene"));
        showWithNotices("de", false);
        const auto more = QStringLiteral("session.scenes.scene_more_button.") + scene;
        EXPECT_TRUE(runUntil([&] { return shownItem(more) != nullptr; }, 5s));
        if (!shownItem(more))
            return seen;
        clickCentre(*m_window, *shownItem(more));
        EXPECT_TRUE(runUntil([&] { return shownItem(order.back()) != nullptr; }, 5s));
        QTest::qWait(250);
        screenshot(name);
        for (const auto &key : order) {
            auto *row = shownItem(key);
            seen.rows.push_back(row ? row->mapToScene({0, 0}).y() : -1);
            if (row && key == order.front())
                seen.shareEnabled = row->isEnabled();
        }
        // Closes the menu again, so that it does not lie over the page when the window is closed
        // or the scene deleted.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTest::qWait(200);
        return seen;
    };
    const auto withVideo = openMenuOf(sessionId, 2, QStringLiteral("scene_aaaaaaaaaaaa"),
                                      QStringLiteral("workspace_scene_menu_with_video_de_light"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(withVideo.shareEnabled);
    // The first session is closed with its window before the second call builds a new host.
    closeWindow();
    m_host->setLocation(QString());
    const auto without = openMenuOf("session_novideo00001", 1, QStringLiteral("scene_novideo00001"),
                                    QStringLiteral("workspace_scene_menu_without_video_de_light"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(without.shareEnabled) << "without a video there is nothing to share";
    ASSERT_EQ(qsizetype(without.rows.size()), order.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i].toStdString());
        EXPECT_GE(without.rows[std::size_t(i)], 0);
        // Compared as distances from the first item, because the card, and the menu with it, may
        // sit at different heights in the two lists.
        EXPECT_DOUBLE_EQ(without.rows[std::size_t(i)] - without.rows[0],
                         withVideo.rows[std::size_t(i)] - withVideo.rows[0])
            << "every item keeps its place";
    }

    // Deleting the scene: it leaves the list and the App says so, as a notice without an undo.
    auto *page = m_host->gate()->page();
    ASSERT_NE(page, nullptr);
    // Called on the controller, with the page that the second openMenuOf() left open.
    page->containerMenu()->sceneMenu()->deleteEvent(QStringLiteral("scene_novideo00001"));
    ASSERT_TRUE(runUntil([&] { return notice("events-removed").has_value(); }, 10s));
    EXPECT_EQ(notice("events-removed")->title, std::optional<std::string>("Szene gelöscht"));
    // No label for an action means that the notice offers no undo.
    EXPECT_FALSE(notice("events-removed")->actionLabel);
    EXPECT_TRUE(runUntil([&] { return !notice(scenePlaybackNotice); }, 5s))
        << "the deleted scene's playback notice goes with it";
    EXPECT_TRUE(runUntil([&] { return page->scenes()->count() == 0; }, 10s));
    QTest::qWait(300);
    screenshot(QStringLiteral("workspace_scene_deleted_notice_de_light"));
    closeWindow();
    m_host->setLocation(QString());
}

// Moves the playhead by hand through onTime() while the player is paused. It follows the list
// through its three phases: paused under the pointer, resuming after the pointer left, and
// following again.
TEST_F(WorkspaceSceneListTest, TheListHoldsStillUnderThePointerAndFollowsThePlayheadAfterItLeft)
{
    auto *page = openSession();
    ASSERT_NE(page, nullptr);
    runTask(page->player()->pause());
    page->menuController()->select(std::string("scene"));
    showWithNotices("de", false);
    // The playhead is driven by hand below: the paused player's last position report, which a
    // loaded machine may deliver late, must not move the card after that.
    auto last = page->player()->position();
    QElapsedTimer still;
    still.start();
    ASSERT_TRUE(runUntil(
        [&] {
            // Each new position starts the clock anew, so the wait ends after a full second
            // without a change. A report that came later would overwrite the times set by hand.
            if (const auto now = page->player()->position(); now != last) {
                last = now;
                still.restart();
            }
            return still.elapsed() >= 1000;
        },
        10s));
    auto &menu = *page->containerMenu()->sceneMenu();
    auto *list = shownItem(QStringLiteral("scene_container.menu.scene_menu.list"));
    ASSERT_NE(list, nullptr);
    const auto at = [](std::chrono::milliseconds offset) {
        return std::chrono::sys_days{std::chrono::year{2024} / 3 / 1} + 10h + offset;
    };
    // The row number of the card for the current time. With two scenes, 0 puts it before both of
    // them and 2 behind both.
    const auto card = [&] { return menu.rows()->indexOf(QStringLiteral("currentTime")); };
    using Phase = SceneMenuAutoFollow::Phase;
    // Before both scenes the current-time card leads the list.
    menu.onTime(at(-5s));
    ASSERT_EQ(card(), 0);

    // Set up after the first onTime(), so a scroll which that call asked for is not counted.
    QSignalSpy scrolls(&menu, &SceneMenuController::scrollRequested);
    // A point a third of the way down the list, in the middle of its width. Moving there is what
    // pauses the following.
    QTest::mouseMove(m_window.get(),
                     list->mapToScene(QPointF(list->width() / 2, list->height() / 3)).toPoint());
    ASSERT_TRUE(runUntil([&] { return menu.autoFollow().phase() == Phase::Paused; }, 2s));
    // The playhead passes both scenes: the rows under the pointer stay where they are.
    menu.onTime(at(10s));
    EXPECT_EQ(card(), 0) << "the card keeps its place while the pointer is over the list";
    EXPECT_EQ(scrolls.count(), 0);

    // The pointer goes to the picture: the card moves behind the passed scenes, and 3 s later
    // the list follows the playhead again.
    QTest::mouseMove(m_window.get(), QPoint(200, 300));
    EXPECT_TRUE(runUntil([&] { return card() == 2; }, 2s)) << card();
    // Between the two phases the card has already moved while the list does not scroll yet. The
    // last wait allows 5 s, enough for the 3 s until the following starts again.
    EXPECT_EQ(menu.autoFollow().phase(), Phase::Resuming);
    EXPECT_TRUE(runUntil([&] { return menu.autoFollow().phase() == Phase::Following; }, 5s));
}

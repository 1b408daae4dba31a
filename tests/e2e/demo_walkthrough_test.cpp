#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/scene_container/view/scene_player_area.h"

#include <QMetaEnum>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

TEST_F(DemoWalkthroughTest, TheTrainerSignsInSyncsTheClubPlaysTagsAndWatchesOffline)
{
    // Start: the splash settles onto the home page of a device without an account.
    m_timers->advance(SplashGate::settleTimeout);
    ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, 10s));
    ASSERT_EQ(m_app->router()->location(), "/home");
    // The demo box answers the discovery that found it through its announcement.
    EXPECT_TRUE(
        runUntil([&] { return m_world.box().peer().requestCount("/api/health") > 0; }, 10s));
    screenshot(QStringLiteral("01_home_signed_out"));

    // Sign-in through the account sheet, as a coach does: a wrong password first, then the
    // printed one. The sheet asks the identity server and exchanges its token at the cloud.
    const auto &trainer = DemoWorld::trainer();
    // The club's own box is in pro mode: signed out, the home page asks for the account.
    tapWhenShown(*m_window, QStringLiteral("home.pro_mode_login_button"), 10s);
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("login.account_sheet")); }, 5s));
    QTest::qWait(300);
    type(QStringLiteral("login.account_sheet.email_field"), QString::fromStdString(trainer.email));
    type(QStringLiteral("login.account_sheet.password_field"), QStringLiteral("wrong-password"));
    screenshot(QStringLiteral("01b_sign_in"));
    tapWhenShown(*m_window, QStringLiteral("login.account_sheet.submit_button"), 5s);
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("login.account_sheet.error")); }, 10s))
        << "a wrong password is refused in the sheet";
    type(QStringLiteral("login.account_sheet.password_field"),
         QString::fromStdString(trainer.password));
    tapWhenShown(*m_window, QStringLiteral("login.account_sheet.submit_button"), 5s);
    const auto auth = m_locator.get<AuthStateRepository>();
    ASSERT_TRUE(runUntil(
        [&] { return auth->current() && auth->current()->session.userId == trainer.userId; }, 15s));
    EXPECT_TRUE(runUntil([&] { return !shows(QStringLiteral("login.account_sheet")); }, 5s))
        << "the sheet closes once signed in";

    // Sync: the organisation's documents arrive in the database on disk.
    auto documents = m_locator.get<DocumentRepository>();
    const auto stored = [&](const char *id) {
        const auto found = runTask(documents->getDocument(id));
        return found.ok() && found.value().has_value();
    };
    ASSERT_TRUE(runUntil(
        [&] {
            return stored(DemoIds::twoCameraSession) && stored(DemoIds::downloadedSession) &&
                   stored(DemoIds::secondTeam) && stored(DemoIds::collection);
        },
        slowStep))
        << "the organisation did not sync";

    // Live pushes: the App's own channels reach the push server at the cloud's address over ws
    // and hold the club's and both teams' channels (the trainers' ones too). A session the
    // trainer's other device uploads is announced there, and the App pulls it at once.
    const std::set<std::string> channels{
        std::string("private-sync.org.") + DemoIds::org,
        std::string("private-sync.entity.") + DemoIds::firstTeam,
        std::string("private-sync.entity.") + DemoIds::firstTeam + ".trainers",
        std::string("private-sync.entity.") + DemoIds::secondTeam,
        std::string("private-sync.entity.") + DemoIds::secondTeam + ".trainers"};
    const auto subscribed = [&] {
        const auto held = m_world.push().subscribedChannels();
        return std::includes(held.begin(), held.end(), channels.begin(), channels.end());
    };
    EXPECT_TRUE(runUntil(subscribed, 15s)) << "the App's push channels did not subscribe";
    bool hinted = false;
    auto hints = LogHub::instance().records().listen([&](const LogRecord &record) {
        hinted = hinted || record.message.rfind("pull hint (delta", 0) == 0;
    });
    const auto rounds = [&] {
        return m_world.sync().count(FakeCloudSyncServer::hello) +
               m_world.sync().count(FakeCloudSyncServer::delta);
    };
    // The first sync's rounds are over first: a hint that comes while a round runs starts no
    // second one, and its changes wait for the next poll.
    auto quiet = [&, seen = -1, since = std::chrono::steady_clock::now()]() mutable {
        const auto now = std::chrono::steady_clock::now();
        if (m_world.cloud().totalRequests() != seen) {
            seen = m_world.cloud().totalRequests();
            since = now;
        }
        return now - since > 1500ms;
    };
    EXPECT_TRUE(runUntil(quiet, 15s)) << "the App's first sync did not settle";
    const auto roundsBefore = rounds();
    ASSERT_TRUE(m_world.scheduleOnAnotherDevice("session_demo_from_tablet"));
    EXPECT_TRUE(runUntil([&] { return hinted; }, 5s)) << "the App heard no push";
    EXPECT_TRUE(runUntil([&] { return rounds() > roundsBefore; }, 5s))
        << "the App did not pull after the push";
    EXPECT_TRUE(runUntil([&] { return stored("session_demo_from_tablet"); }, 5s))
        << "the announced session did not arrive";
    hints.cancel();
    // The home page forwards to the first team.
    EXPECT_TRUE(runUntil(
        [&] {
            return m_app->router()->location().toStdString() ==
                   EntityRoute{DemoIds::firstTeam}.location();
        },
        10s))
        << m_app->router()->location().toStdString();
    screenshot(QStringLiteral("02_home_forwarded_to_team"));

    // The two-camera session opens in the workspace and plays.
    const auto ref =
        SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::twoCameraSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
    std::optional<ShownWorkspace> host;
    ASSERT_TRUE(runUntil([&] { return (host = workspace()).has_value(); }, 10s))
        << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return host->gate() && host->gate()->page() != nullptr; }, 10s))
        << host->kind().toStdString() << " "
        << (host->gate()
                ? std::string(QMetaEnum::fromType<GateView>().valueToKey(int(host->gate()->view())))
                : std::string("no gate"));
    auto *page = host->gate()->page();
    ASSERT_TRUE(runUntil(
        [&] {
            return page->status() == SceneContainerPageController::Status::Ready &&
                   page->sessionPage() &&
                   std::holds_alternative<SessionPageLoaded>(page->sessionPage()->state());
        },
        15s));
    auto *player = page->player();
    ASSERT_NE(player, nullptr);
    const auto playing = [&] {
        const auto &value = player->value();
        return value.status == ZavroVideoPlayerStatus::kSuccess && value.video &&
               player->duration() > 0ms;
    };
    ASSERT_TRUE(runUntil(playing, slowStep)) << zavroVideoPlayerStatusName(player->value().status);
    // Streamed from the object storage, through the address the cloud handed out.
    const auto streamed = [&](const std::string &video) {
        return m_world.storage().requestCount("/hls/" + video + "/playlist.m3u8") > 0;
    };
    EXPECT_TRUE(streamed(player->value().video->id)) << player->value().video->id;
    screenshot(QStringLiteral("03_workspace"));

    // The share menu: the release switches stand between the link's code and its actions.
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.share_button"), 5s);
    ASSERT_TRUE(runUntil(
        [&] {
            return shows(QStringLiteral("sharing.session_share.system_share_button")) &&
                   shows(QStringLiteral("collection.release_toggle"));
        },
        10s));
    QTest::qWait(300);
    {
        const auto top = [&](const char *key) {
            auto *found = findItem(*m_window, QString::fromLatin1(key));
            return found ? found->mapToScene(QPointF(0, 0)).y() : -1.0;
        };
        auto *content =
            findItem(*m_window, QStringLiteral("scene_container.share.session_content"));
        auto *toggle = findItem(*m_window, QStringLiteral("collection.release_toggle"));
        ASSERT_TRUE(content && toggle);
        EXPECT_TRUE(content->isAncestorOf(toggle));
        EXPECT_GT(top("collection.release_toggle"),
                  top("sharing.session_share.mode_without_app_segment"));
        EXPECT_LT(top("collection.release_toggle"),
                  top("sharing.session_share.system_share_button"));
    }
    screenshot(QStringLiteral("03a_workspace_share_menu"));
    {
        // The same menu in English, then back to German for the rest of the walk.
        auto settings = m_locator.get<SettingsRepo>();
        const auto german = settings->current();
        auto english = german;
        english.language = AppLanguage::En;
        ASSERT_TRUE(runTask(settings->updateSettings(english)).ok());
        ASSERT_TRUE(runUntil([&] { return m_app->language() == QStringLiteral("en"); }, 5s));
        screenshot(QStringLiteral("03b_workspace_share_menu_en"));
        ASSERT_TRUE(runTask(settings->updateSettings(german)).ok());
        ASSERT_TRUE(runUntil([&] { return m_app->language() == QStringLiteral("de"); }, 5s));
    }
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.share_button"), 5s);
    QTest::qWait(300);

    // The other camera.
    const auto firstVideo = player->value().video->id;
    ASSERT_NE(page->switcher(), nullptr);
    ASSERT_TRUE(runUntil([&] { return page->switcher()->shown(); }, 10s));
    const auto tiles = page->switcher()->currentTiles();
    ASSERT_EQ(tiles.size(), 1u);
    const auto otherCamera = tiles.front().media.uuid;
    EXPECT_NE(otherCamera, firstVideo);
    ASSERT_TRUE(runUntil([&] { return page->switcher()->currentTiles().front().enabled; }, 10s));
    page->switcher()->tap(QString::fromStdString(otherCamera));
    EXPECT_TRUE(
        runUntil([&] { return playing() && player->value().video->id == otherCamera; }, slowStep));
    EXPECT_TRUE(streamed(otherCamera));

    // Tagging: the board of the team's tags; a tag and a duration make a scene, which the App
    // sends to the cloud.
    const auto scenesBefore = page->scenes()->count();
    page->sessionPage()->add(SessionPageLiveTaggingToggled{true});
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() != nullptr; }, 5s));
    ASSERT_TRUE(runUntil([&] { return !page->liveTagging()->sections().isEmpty(); }, 10s));
    const auto tags = page->liveTagging()->sections()[0].toMap()["tags"].toList();
    ASSERT_FALSE(tags.isEmpty());
    const auto tag = tags[0].toMap()["uuid"].toString();
    // Quick mode: one tap on a tag makes a scene of the quick length.
    auto *board = page->liveTagging();
    // The derby is a match of the club's sport: the tags are one tap away from its events.
    ASSERT_NO_FATAL_FAILURE(showBoardTags(*board, true));
    screenshot(QStringLiteral("04_tagging_board"));
    tapWhenShown(*m_window, "session.live_tagging.tag." + tag, 5s);
    ASSERT_TRUE(runUntil([&] { return page->scenes()->count() == scenesBefore + 1; }, 10s));
    const auto sceneAtCloud = [&] {
        const auto log = m_world.changeLog();
        for (std::size_t i = m_world.seededChanges(); i < log.size(); ++i)
            if (log[i].value("document_type", "") == "scene" &&
                log[i].value("parent_document_id", "") == DemoIds::twoCameraSession)
                return true;
        return false;
    };
    EXPECT_TRUE(runUntil(sceneAtCloud, slowStep)) << "the new scene did not reach the cloud";
    screenshot(QStringLiteral("05_tagged"));
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.close_button"), 5s);

    // The team's tags and its collections, as they came from the cloud.
    m_app->router()->go(QString::fromStdString(HomeRoute{}.location()));
    m_app->router()->push(
        QString::fromStdString(TagManagementRoute{DemoIds::firstTeam}.location()));
    QTest::qWait(1000);
    screenshot(QStringLiteral("06_tags"));
    m_app->router()->go(QString::fromStdString(HomeRoute{}.location()));
    m_app->router()->push(
        QString::fromStdString(CollectionListRoute{DemoIds::firstTeam}.location()));
    QTest::qWait(1000);
    screenshot(QStringLiteral("07_collections"));
    m_app->router()->go(QString::fromStdString(HomeRoute{}.location()));
    m_app->router()->push(QString::fromStdString(SettingsRoute{}.location()));
    QTest::qWait(500);
    screenshot(QStringLiteral("08_settings"));

    // Offline: the cloud is out of reach, and the session kept on this device plays from its
    // local copy.
    m_world.setCloudReachable(false);
    const auto before = m_world.storage().totalRequests();
    const auto trainingRef =
        SceneContainerRef(SessionContainerRef{DemoIds::secondTeam, DemoIds::downloadedSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{trainingRef}.location()));
    ASSERT_TRUE(runUntil(
        [&] {
            host = workspace();
            return host && host->gate()->page() &&
                   host->gate()->page()->status() == SceneContainerPageController::Status::Ready &&
                   host->gate()->page()->player();
        },
        10s));
    player = host->gate()->page()->player();
    EXPECT_TRUE(runUntil(playing, slowStep)) << zavroVideoPlayerStatusName(player->value().status);
    EXPECT_EQ(m_world.storage().totalRequests(), before) << "played from the object storage";
    screenshot(QStringLiteral("09_offline_workspace"));
}

TEST_F(DemoWalkthroughTest, TheTrainerPlaysACollectionAndPutsASceneIntoANewOne)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();

    // The team page's card of the collection opens it; its first scene plays from the storage.
    const auto card = QStringLiteral("entity.grid.collection_card.") + DemoIds::collection;
    ASSERT_TRUE(runUntilShown(card, 10s)) << "the team page shows no collection card";
    screenshot(QStringLiteral("10_team_collection_card"));
    tapWhenShown(*m_window, card, 5s);
    // The four scenes of the derby the coach put into it.
    auto *collection = readyScenesPage(4);
    ASSERT_NE(collection, nullptr) << m_app->router()->location().toStdString();
    EXPECT_EQ(collection->title(), "Beste Szenen");
    auto *player = collection->player();
    ASSERT_NE(player, nullptr);
    const auto playing = [&] {
        const auto &value = player->value();
        return value.status == ZavroVideoPlayerStatus::kSuccess && value.video &&
               player->duration() > 0ms;
    };
    // Where it plays from depends on whether the live download has reached this video yet: the
    // object storage or the copy on this device.
    ASSERT_TRUE(runUntil(playing, slowStep)) << zavroVideoPlayerStatusName(player->value().status);
    screenshot(QStringLiteral("11_collection_workspace"));

    // In the session's workspace the scene menu's overflow puts a scene into a new collection.
    const auto ref =
        SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::twoCameraSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
    SceneContainerPageController *page = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            const auto host = workspace();
            page = host && host->gate() ? host->gate()->page() : nullptr;
            return page && page->status() == SceneContainerPageController::Status::Ready &&
                   page->containerMenu() && page->containerMenu()->sceneMenu() &&
                   page->sessionPage() &&
                   std::holds_alternative<SessionPageLoaded>(page->sessionPage()->state());
        },
        15s));
    const QString scene = QStringLiteral("scene_demo_derby_counter");
    page->containerMenu()->sceneMenu()->selectEvent(scene);
    page->menuController()->select(std::string("scene"));
    tapWhenShown(*m_window, QStringLiteral("session.scenes.scene_more_button.") + scene, 10s);
    tapWhenShown(*m_window, QStringLiteral("collection.scene_add_to_collection_button"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("collection.add_to_sheet"), 5s));
    screenshot(QStringLiteral("12_add_to_collection_sheet"));
    tapWhenShown(*m_window, QStringLiteral("collection.add_to_sheet.new_button"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("collection.add_to_sheet.new_title_field"), 5s));
    findItem(*m_window, QStringLiteral("collection.add_to_sheet.new_title_field"))
        ->setProperty("text", QStringLiteral("Konter"));
    tapWhenShown(*m_window, QStringLiteral("collection.add_to_sheet.new_confirm_button"), 5s);

    // The new collection holds the scene and opens from the team page with it.
    std::optional<Collection> created;
    auto watch = m_locator.get<WatchCollectionsUseCase>()
                     ->call(DemoIds::firstTeam)
                     .listen([&](const Result<std::vector<Collection>> &collections) {
                         if (!collections)
                             return;
                         for (const auto &c : collections.value())
                             if (c.title == "Konter")
                                 created = c;
                     });
    ASSERT_TRUE(runUntil(
        [&] {
            return created && created->sceneIds &&
                   *created->sceneIds == std::vector<std::string>{scene.toStdString()};
        },
        10s));
    m_app->router()->go(QString::fromStdString(EntityRoute{DemoIds::firstTeam}.location()));
    const auto newCard =
        QStringLiteral("entity.grid.collection_card.") + QString::fromStdString(created->id);
    ASSERT_TRUE(runUntilShown(newCard, 10s));
    tapWhenShown(*m_window, newCard, 5s);
    auto *opened = readyScenesPage(1);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->title(), "Konter");
    // It lists its scene and plays the scene's window with the controls over it.
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.scenes_button"), 10s);
    EXPECT_TRUE(runUntilShown(QStringLiteral("scene_container.scenes.tile.") + scene, 5s));
    const auto *ready = std::get_if<SceneContainerReady>(&opened->state());
    ASSERT_TRUE(ready && ready->selectedScene());
    const auto window = sceneClipWindow(*ready->selectedScene());
    EXPECT_TRUE(runUntil(
        [&] {
            const auto at = opened->player()->position();
            return videoPlays(opened) &&
                   opened->player()->value().video->id == scene.toStdString() &&
                   at >= window.start && at <= window.start + window.length;
        },
        slowStep))
        << opened->player()->position().count() << " ms";
    EXPECT_TRUE(shows(QStringLiteral("container_player_control_") + scene));
    screenshotInBothLanguages(QStringLiteral("13_new_collection_workspace"));
}

TEST_F(DemoWalkthroughTest, ASessionMarkedForDownloadIsFetchedFromTheObjectStorageItsGrantNames)
{
    // The grant's host is not the API's: the storage origin comes from the settings alone.
    ASSERT_NE(m_config.objectStorageBaseUrl, m_config.apiBaseUrl);
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    const std::filesystem::path root = m_locator.get<SourceGlobals>()->mediaDownloadDir();
    const auto segmentsHeld = [&] {
        std::size_t segments = 0;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
            segments += entry.is_regular_file() && entry.path().extension() == ".ts";
        return segments;
    };
    // The training session's copy lies there from the start.
    const std::size_t before = segmentsHeld();
    // The coach marks the derby for download, as the team page does, and the session is
    // followed, as its page does once opened.
    const auto mark = m_locator.get<MarkSessionForDownloadUseCase>();
    const auto marked = runTask(mark->call({DownloadOrigin::Manual, DemoIds::twoCameraSession}));
    ASSERT_TRUE(marked.ok()) << marked.failure().toString();
    m_locator.get<ObserveSessionDownloadsUseCase>()->call(DemoIds::firstTeam,
                                                          DemoIds::twoCameraSession);

    std::optional<SessionDownloadProgress> last;
    auto watching = m_locator.get<WatchDownloadProgressUseCase>()
                        ->call(DemoIds::twoCameraSession)
                        .listen([&](const Result<SessionDownloadProgress> &progress) {
                            if (progress.ok())
                                last = progress.value();
                        });
    const bool completed =
        runUntil([&] { return last && last->status == DownloadStatus::Completed; }, slowStep);
    EXPECT_TRUE(completed) << "status " << (last ? static_cast<int>(last->status) : -1);

    // Every segment of both cameras came from the object storage under the grant's URL.
    const auto &storage = m_world.storage();
    for (const char *video : {DemoIds::firstCameraVideo, DemoIds::secondCameraVideo}) {
        SCOPED_TRACE(video);
        const std::string base = std::string("/hls/") + video + "/";
        EXPECT_GE(storage.requestCount(base + "playlist.m3u8"), 1);
        const auto segments = m_world.segmentsOf(video);
        ASSERT_FALSE(segments.empty());
        for (const auto &segment : segments)
            EXPECT_GE(storage.requestCount(base + segment), 1) << segment;
    }
    // The copies of both cameras lie in the App's download folder.
    EXPECT_GE(segmentsHeld(), before + m_world.segmentsOf(DemoIds::firstCameraVideo).size() +
                                  m_world.segmentsOf(DemoIds::secondCameraVideo).size());
}

TEST_F(DemoWalkthroughTest, EveryRouteOfTheSignedInTrainerOpensItsPageInTheOnePageSlot)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const std::string team = DemoIds::firstTeam;
    struct Case
    {
        AppRoute route;
        const char *page;
        /// A container the page factory built for the page; none for a page without one.
        const char *container = nullptr;
    };
    const std::vector<Case> cases{
        {EntityRoute{team}, "EntityPage", "controller"},
        {CollectionListRoute{team}, "CollectionListPage", "cubit"},
        {TagManagementRoute{team}, "TagManagementPage"},
        {PrivateTagsRoute{}, "TagManagementPage"},
        {OpponentRoute{team, "team_demo_guests"}, "OpponentPage"},
        {SettingsRoute{}, "SettingsPage", "settings"},
        {SettingsAppearanceRoute{}, "SettingsAppearancePage", "settings"},
        {SettingsNotificationsRoute{}, "SettingsNotificationsPage", "settings"},
        {SettingsDataRoute{}, "SettingsDataPage", "budget"},
        {SettingsFeaturesRoute{}, "SettingsFeaturesPage", "settings"},
        {SettingsAboutRoute{}, "SettingsAboutPage", "updateChecks"},
        {EntityManagementRoute{}, "EntityManagementPage", "teams"},
        {StorageRoute{}, "StoragePage", "cubit"},
        {LegalDocumentsRoute{}, "LegalDocumentsPage", "catalog"},
        {LegalDocumentRoute{"imprint"}, "LegalDocumentPage"},
        {LogInfoRoute{}, "LogInfoPage", "model"},
        {RecorderSetupRoute{}, "RecorderSetupRouteView"},
        {MyProfileRoute{}, "MyProfilePage"},
        {MyHighlightsRoute{}, "MyHighlightsPage"},
        {RosterClaimRoute{DemoIds::claimToken}, "RosterClaimLandingPage"},
        {ShareLandingRoute{"session", "/share/session?share=unknown"}, "ShareLandingPage"},
    };
    auto *slot = findItem(*m_window, QStringLiteral("routing.page_slot"));
    ASSERT_NE(slot, nullptr);
    const auto pageType = [&] {
        const auto *page = slot->property("page").value<QQuickItem *>();
        if (!page)
            return std::string();
        const std::string name = page->metaObject()->className();
        return name.substr(0, name.find("_QMLTYPE"));
    };
    for (const auto &[route, page, container] : cases) {
        const auto location = routeLocation(route);
        SCOPED_TRACE(location);
        m_app->router()->go(QString::fromStdString(location));
        EXPECT_TRUE(runUntil([&] { return pageType() == page; }, 5s))
            << "shows " << pageType() << " at " << m_app->router()->location().toStdString();
        const auto *shown = slot->property("page").value<QQuickItem *>();
        if (!shown)
            continue;
        EXPECT_EQ(shown->size(), slot->size());
        if (container) {
            EXPECT_NE(shown->property(container).value<QObject *>(), nullptr) << container;
        }
    }

    // The landing page got its controller from the registered services: it works the link out
    // and replaces itself (the demo cloud turns an unknown share into an inbox row).
    EXPECT_TRUE(runUntil(
        [&] { return !m_app->router()->location().startsWith(QLatin1String("/share/")); }, 15s))
        << m_app->router()->location().toStdString();
}

/*
 * Runs the App against a demo world and checks what its window shows in particular states, such as
 * a streaming camera, a sign-out, a start without network or a foreign box. The first fixture
 * holds the shared helpers, and the two derived ones differ from it only in the world options they
 * pass on. A test signs in, reaches its page by taps or by a route, polls until the awaited state
 * is there and then reads items by key. Many checks compare German texts, so the screenshot
 * helpers put the language back to German, and the theme back to its former value, before they
 * end.
 */
#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/box/box_page_controller.h"
#include "app/features/box/zavro_box_page_bloc.h"
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/entities/watch_entities_with_origin_use_case.h"

#include <QRegularExpression>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// What the App shows of its state and how its pages lay it out, walked through against the
/// demo world as a coach of the handball club meets it.
class StateWalkthroughTest : public DemoWalkthroughTest
{
protected:
    // The options reach the base while the fixture is being constructed, so a test that needs
    // another world gets a derived fixture rather than a setting in its body. The empty default
    // serves the tests that use this class directly.
    explicit StateWalkthroughTest(DemoWorldOptions world = {}) : DemoWalkthroughTest(world) {}

    // A failed ASSERT only returns from this helper, not from the test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop there too.
    void screenshotsInBothLanguages(const QString &name)
    {
        auto &translator = AppTranslator::of(*m_engine);
        ASSERT_TRUE(translator.setLanguage("de").ok());
        screenshot(name + QStringLiteral("-de"));
        ASSERT_TRUE(translator.setLanguage("en").ok());
        screenshot(name + QStringLiteral("-en"));
        // Later checks in the same test compare German texts, so the language must not stay
        // English after the second picture.
        ASSERT_TRUE(translator.setLanguage("de").ok());
    }
    // Searches below one session's card only, because keys such as "entity.session_card.title"
    // carry no session id and do not tell two cards apart. It looks once without waiting and gives
    // null when the card or the item is not there, so callers first wait for the card and then
    // assert the result.
    QQuickItem *inCard(const char *sessionId, const char *key) const
    {
        auto *card = findItem(*m_window, QStringLiteral("entity.grid.session_card.") +
                                             QString::fromLatin1(sessionId));
        return card ? findInItems(card, QString::fromLatin1(key)) : nullptr;
    }
    /// The visible texts below `root` that are cut with an ellipsis.
    static QStringList cutTexts(QQuickItem *root)
    {
        QStringList cut;
        // A hidden item ends the walk for its whole subtree, so texts on parts of the page that
        // are not showing do not count. A null root gives an empty list as well.
        if (!root || !root->isVisible())
            return cut;
        // An item without a "truncated" property yields an invalid QVariant, which reads as false,
        // so the walk needs no check of the item's type.
        if (root->property("truncated").toBool())
            cut << QStringLiteral("%1 \"%2\"")
                       .arg(QString::fromLatin1(root->metaObject()->className()),
                            root->property("text").toString());
        for (auto *child : root->childItems())
            cut << cutTexts(child);
        return cut;
    }
    /// The names the team switcher lists now.
    std::set<std::string> listedEntities()
    {
        std::set<std::string> names;
        // The callback writes to the local set by reference, so it must not run once this method
        // has returned.
        auto watching = m_locator.get<WatchEntitiesWithOriginUseCase>()->call().listen(
            [&](const Result<std::vector<EntityWithOrigin>> &listed) {
                // Each delivery replaces the previous one, so the result is the latest list and
                // not the union of all lists seen. A failed result leaves the set empty.
                names.clear();
                if (listed)
                    for (const auto &entry : listed.value())
                        names.insert(entry.entity.name);
            });
        // Runs the event loop so that deliveries can arrive; whatever came last within these 300
        // ms is what the caller gets.
        QTest::qWait(300);
        return names;
    }
    /// A picture in German and English, and one in German in the light theme.
    void screenshotsInAllLooks(const QString &name)
    {
        ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(name));
        auto settings = m_locator.get<SettingsRepo>();
        // Kept as a copy, so that the exact earlier settings can be written back after the
        // picture. Only the theme differs in the changed copy.
        const auto before = settings->current();
        auto light = before;
        light.themeMode = ThemeMode::Light;
        ASSERT_TRUE(runTask(settings->updateSettings(light)).ok());
        // The window needs a moment in the event loop to repaint in the new theme before it is
        // captured.
        QTest::qWait(500);
        screenshot(name + QStringLiteral("-light-de"));
        ASSERT_TRUE(runTask(settings->updateSettings(before)).ok());
        QTest::qWait(300);
    }
    /// The notice of `id` the App shows now; none while it shows none.
    std::optional<AppNoticeSpec> shownNotice(const std::string &id)
    {
        // Ids are compared in full, and the first match is returned as a copy, which stays valid
        // when the notice leaves the centre.
        for (const auto &notice : m_locator.get<AppNoticeCenter>()->visible())
            if (notice.id == id)
                return notice;
        return std::nullopt;
    }
    /// The text the workspace's player shows instead of its video; empty while it shows none.
    QString playerMessage() const
    {
        auto *message = findItem(*m_window, QStringLiteral("session.player.message"));
        // The text of a hidden message item is not reported, so a caller can wait for a non-empty
        // result to know that the message is on screen.
        return message && message->isVisible() ? message->property("text").toString() : QString();
    }
};

/// The trainer signed in beside a box of no club, which the App sees as another club's.
class ForeignBoxStateTest : public StateWalkthroughTest
{
protected:
    // Only this option is named; the others keep the defaults of DemoWorldOptions.
    ForeignBoxStateTest() : StateWalkthroughTest({.foreignBox = true}) {}
};

/// The club's box with cameras that stream, as `make demo` starts it.
class LiveCameraStateTest : public StateWalkthroughTest
{
protected:
    LiveCameraStateTest() : StateWalkthroughTest({.liveCameras = true}) {}
};

} // namespace

TEST_F(LiveCameraStateTest, TheBoxPageShowsTheCamerasLivePicture)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    ASSERT_NO_FATAL_FAILURE(signInAsBoxAdmin());
    // The goal camera, which records nothing, plays its live view from its own stream instead of
    // saying that the stream cannot be opened.
    tapWhenShown(*m_window, QStringLiteral("box.cameras.menu_button"), 10s);
    tapWhenShown(*m_window, QStringLiteral("box.cameras.tile.2"), 10s);
    auto *content = findItem(*m_window, QStringLiteral("box.video_content"));
    ASSERT_TRUE(content);
    // Reads the selection anew at each poll. The page or its bloc may not exist yet, in which case
    // the empty string simply keeps the wait going.
    const auto selection = [&] {
        const auto *page = m_app->boxPage();
        return page && page->pageBloc() ? page->pageBloc()->selectionKind() : QString();
    };
    // The camera must be the selection before playback is checked, otherwise the picture of
    // something else on the page could pass for the live view.
    ASSERT_TRUE(runUntil([&] { return selection() == QStringLiteral("camera"); }, 10s))
        << selection().toStdString();
    // A loaded video alone is not enough: the player must also be running, and no failure overlay
    // may lie over it.
    const auto playing = [&] {
        const auto *page = m_app->boxPage();
        return page && page->player() &&
               page->player()->value().status == ZavroVideoPlayerStatus::kSuccess &&
               page->player()->isPlaying() && !shows(QStringLiteral("box.status_overlay.failure"));
    };
    // The failure message is built only when the wait has failed, and by then the page is known to
    // exist from the selection check.
    ASSERT_TRUE(runUntil(playing, slowStep))
        << "the camera's live view never played: "
        << m_app->boxPage()->playerFailureMessage().toStdString();
    // A stream can open and break off right after, so the same condition is asked again one second
    // later.
    QTest::qWait(1000);
    EXPECT_TRUE(playing()) << "the camera's live view failed after it started";
    ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("92-1-box-live-camera")));
}

TEST_F(StateWalkthroughTest, TheTeamPageShowsTheHandballCourtAndKeepsTheLiveTitleClearOfTheRibbon)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto card =
        QStringLiteral("entity.grid.session_card.") + QString::fromLatin1(DemoIds::liveSession);
    // The lookups below search only once, so the card has to be on screen first.
    ASSERT_TRUE(runUntilShown(card, 10s));
    auto *ribbon = inCard(DemoIds::liveSession, "shared.recording.live_banner");
    auto *title = inCard(DemoIds::liveSession, "entity.session_card.title");
    ASSERT_TRUE(ribbon && title);
    // The ribbon item can be present but hidden, so finding it does not yet prove that the session
    // is shown as live.
    ASSERT_TRUE(runUntil([&] { return ribbon->isVisible(); }, 5s)) << "the session is not live";
    // The ribbon's band crosses the card's top edge up to about 73 px from its corner.
    EXPECT_GE(title->mapToItem(ribbon, QPointF(0, 0)).x(), 68.0)
        << "the LIVE ribbon covers the start of the title";
    // A session without a picture of its own shows the club's sport: a handball court.
    auto *picture = inCard(DemoIds::liveSession, "entity.session_card.default_picture");
    ASSERT_TRUE(picture && picture->isVisible());
    // Compares only the folder of the picture, so the file name inside it may change without
    // breaking the test.
    EXPECT_TRUE(picture->property("source").toUrl().toString().contains(
        QStringLiteral("tactics/handball/")))
        << picture->property("source").toUrl().toString().toStdString();
    ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("90-1-team-page-live")));
}

TEST_F(StateWalkthroughTest, TheBoxSettingsShowTheirTextsWhole)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    ASSERT_NO_FATAL_FAILURE(signInAsBoxAdmin());
    tapWhenShown(*m_window, QStringLiteral("box.main_menu.config_button"), 10s);
    // The walk over the texts treats a missing page like one without cut texts, so the page must
    // be proven open before it is measured.
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("box_config.box.upload_row")); }, 10s));
    QTest::qWait(500);
    auto &translator = AppTranslator::of(*m_engine);
    // Texts differ in length between the languages, so a row that fits in one may be cut in the
    // other. The trace names the language in a failure.
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(translator.setLanguage(language).ok());
        // The texts have to be laid out again after the switch before "truncated" tells about the
        // new language.
        QTest::qWait(300);
        const auto cut = cutTexts(findItem(*m_window, QStringLiteral("box.info_page")));
        // An EXPECT lets the loop go on, so one run reports the cut texts of both languages, each
        // with its class and its text.
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("90-2-box-settings")));
}

TEST_F(StateWalkthroughTest, AfterSignOutTheTeamSwitcherHoldsNoneOfTheClubsTeams)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    // Taken while signed in to prove that the list does hold the team; without it, the absence
    // checked later would also hold for a list that never filled.
    const auto signedIn = listedEntities();
    EXPECT_TRUE(signedIn.contains("HSG Demo U19")) << signedIn.size();
    tapWhenShown(*m_window, QStringLiteral("shared.user_menu.trigger"), 5s);
    tapWhenShown(*m_window, QStringLiteral("shared.user_menu.logout_item"), 5s);
    tapWhenShown(*m_window, QStringLiteral("shared.logout_dialog.confirm_button"), 5s);
    const auto auth = m_locator.get<AuthStateRepository>();
    ASSERT_TRUE(runUntil([&] { return !auth->current(); }, 15s));
    // Absence cannot be polled for, since it may be true for a moment and then not. The fixed
    // second gives the list time to follow the sign-out before it is read.
    QTest::qWait(1000);
    const auto signedOut = listedEntities();
    for (const auto &name : signedOut)
        std::cout << "  listed after sign-out: " << name << "\n";
    EXPECT_FALSE(signedOut.contains("HSG Demo U19"));
    EXPECT_FALSE(signedOut.contains("HSG Demo"));
    screenshot(QStringLiteral("90-3-signed-out"));
}

TEST_F(ForeignBoxStateTest, ASessionThatStreamsFromTheCloudDownloadsFromItWhileTheBoxIsForeign)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    // The team and session ids are wrapped into a container reference and turned into its location
    // text, which the route then takes as its parameter.
    const auto ref =
        SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::twoCameraSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
    SceneContainerPageController *page = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            // The workspace, its gate and the page come into being one after the other once the
            // route opens, so each is checked for null. The pointer is assigned anew at each poll,
            // and its last value is used after the wait.
            const auto host = workspace();
            page = host && host->gate() ? host->gate()->page() : nullptr;
            return page && page->status() == SceneContainerPageController::Status::Ready &&
                   page->menuController() && page->player();
        },
        slowStep));
    auto *player = page->player();
    ASSERT_TRUE(runUntil(
        [&] {
            // The video is part of the condition because its id is read right afterwards.
            return player->value().status == ZavroVideoPlayerStatus::kSuccess &&
                   player->value().video;
        },
        slowStep));
    // A request for this video's own playlist at the world's storage shows where the picture comes
    // from, which the player's status alone does not tell.
    ASSERT_GT(
        m_world.storage().requestCount("/hls/" + player->value().video->id + "/playlist.m3u8"), 0)
        << "the video does not stream from the cloud";

    std::optional<SessionDownloadProgress> last;
    // Listening starts before the download is switched on, so its progress is followed from the
    // beginning. Failed results are passed over and leave the last good value in place.
    auto watching = m_locator.get<WatchDownloadProgressUseCase>()
                        ->call(DemoIds::twoCameraSession)
                        .listen([&](const Result<SessionDownloadProgress> &progress) {
                            if (progress)
                                last = progress.value();
                        });
    // The coach switches the download on in the workspace's download panel.
    page->menuController()->select(QStringLiteral("download"));
    tapWhenShown(*m_window, QStringLiteral("scene_container.download.enable_switch"), 10s);
    const auto centre = m_locator.get<AppNoticeCenter>();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: "failure-x" counts, "x-failure-" does not.
    const auto failureShown = [&] {
        for (const auto &notice : centre->visible())
            if (notice.id.rfind("failure-", 0) == 0)
                return true;
        return false;
    };
    // A failure notice ends the wait as well, so a broken download is reported at once instead of
    // after the full time limit.
    ASSERT_TRUE(runUntil(
        [&] { return failureShown() || (last && last->status == DownloadStatus::Completed); },
        slowStep));
    // Without a failure notice, the wait can only have ended on a completed download. Each notice
    // that breaks this prints its message.
    for (const auto &notice : centre->visible())
        EXPECT_NE(notice.id.rfind("failure-", 0), 0u) << notice.message;
    ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("90-4-cloud-download")));
}

TEST_F(StateWalkthroughTest, TheMediaListMarksTheCameraThatPlays)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto ref =
        SceneContainerRef(SessionContainerRef{DemoIds::firstTeam, DemoIds::twoCameraSession})
            .toLocation();
    m_app->router()->go(QString::fromStdString(SceneContainerRoute{ref}.location()));
    SceneContainerPageController *page = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            const auto host = workspace();
            page = host && host->gate() ? host->gate()->page() : nullptr;
            // The video is awaited here along with the page, since its id is read from the player
            // directly below.
            return page && page->status() == SceneContainerPageController::Status::Ready &&
                   page->menuController() && page->player() && page->player()->value().video;
        },
        slowStep));
    const auto playing = page->player()->value().video->id;
    page->menuController()->select(QStringLiteral("media"));
    const auto tile = [](const std::string &id) {
        return QStringLiteral("session.media.tile.") + QString::fromStdString(id);
    };
    // The list is filled once the tile of the playing video shows; the rows are then looked up
    // without further waiting.
    ASSERT_TRUE(runUntilShown(tile(playing), 10s));
    for (const char *id : {DemoIds::firstCameraVideo, DemoIds::secondCameraVideo}) {
        SCOPED_TRACE(id);
        auto *row = findItem(*m_window, tile(id));
        ASSERT_TRUE(row);
        // Checks both directions: the playing camera's row must be marked and the other must not.
        // With the first camera playing, the expected values are true, then false.
        EXPECT_EQ(row->property("highlighted").toBool(), playing == id);
    }
    ASSERT_NO_FATAL_FAILURE(screenshotsInBothLanguages(QStringLiteral("90-8-media-list")));
}

TEST_F(StateWalkthroughTest, AStartWithoutNetworkSaysSoAndAVideoNotOnThisDeviceSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    // The running App has to end before the cloud goes away, because the test is about a start
    // without network and not about losing it midway.
    quitApp();
    // The coach opens the App again in a hall without network: the cloud is out of reach too.
    m_world.setCloudReachable(false);
    ASSERT_NO_FATAL_FAILURE(startApp({.offline = true}));
    ASSERT_NO_FATAL_FAILURE(settle());
    // The notice is fetched again at each poll, and the dereference below relies on this assertion
    // having held.
    ASSERT_TRUE(runUntil([&] { return shownNotice("connectivity-status").has_value(); }, 10s))
        << "nothing says that the App is offline";
    const auto notice = *shownNotice("connectivity-status");
    EXPECT_EQ(notice.title, "Verbindung");
    EXPECT_EQ(notice.message, "Keine Internetverbindung");
    // A notice without a duration has no time after which it would go by itself.
    EXPECT_FALSE(notice.duration) << "the warning must stay while the network is gone";
    ASSERT_NO_FATAL_FAILURE(screenshotsInAllLooks(QStringLiteral("91-1-offline-start")));

    // A match whose video is in the cloud only, not on this device.
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::releasedSession);
    ASSERT_TRUE(page);
    // The player's failure and the text on screen are awaited together, since the status can
    // change before the message item shows.
    ASSERT_TRUE(runUntil(
        [&] {
            return page->player() &&
                   page->player()->value().status == ZavroVideoPlayerStatus::kFailure &&
                   !playerMessage().isEmpty();
        },
        15s))
        << playerMessage().toStdString();
    // The German wording holds here although pictures were taken in English before, because the
    // helper has switched back.
    EXPECT_EQ(playerMessage(), QStringLiteral("Video ist nicht verfügbar"));
    auto *view = findItem(*m_window, QStringLiteral("session.player.failure_view"));
    ASSERT_TRUE(view && view->isVisible()) << "the player says nothing of the missing video";
    EXPECT_TRUE(shows(QStringLiteral("scene_container.recording.failure_reconnect_button")));
    ASSERT_NO_FATAL_FAILURE(screenshotsInAllLooks(QStringLiteral("91-2-offline-video")));
}

TEST_F(ForeignBoxStateTest, TheForeignBoxIsExplainedWhereTheCoachMeetsIt)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    // Signed in, the community box is foreign: the link to it ends.
    ASSERT_TRUE(runUntil([&] { return shownNotice("box-connection").has_value(); }, 10s));
    EXPECT_EQ(shownNotice("box-connection")->message, "Zavro Box getrennt");
    auto *button = findItem(*m_window, QStringLiteral("box.status_button"));
    ASSERT_TRUE(button);
    // Waits until the button is enabled, as it is tapped further down and a disabled one would not
    // react.
    ASSERT_TRUE(runUntil([&] { return button->isEnabled(); }, 10s));
    EXPECT_EQ(button->property("tooltipText").toString(),
              QStringLiteral("Fremde Zavro Box — kein Sync, suche eure Box"));
    // The box button says why and what helps.
    tapWhenShown(*m_window, QStringLiteral("box.status_button"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("box_auth.foreign_box_hint"), 10s));
    // The adjacent literals form one string, so the whole hint is compared, spaces and punctuation
    // included.
    EXPECT_EQ(findItem(*m_window, QStringLiteral("box_auth.foreign_box_hint"))
                  ->property("text")
                  .toString(),
              QStringLiteral("Diese Zavro Box gehört zu keiner deiner Organisationen. Die App "
                             "synchronisiert eure Daten nicht mit ihr und verbindet sich mit eurer "
                             "Box, sobald sie erreichbar ist. Melde dich nur an, wenn du diese Box "
                             "verwaltest."));
    ASSERT_NO_FATAL_FAILURE(screenshotsInAllLooks(QStringLiteral("91-3-foreign-box-sign-in")));
    tapWhenShown(*m_window, QStringLiteral("box_auth.close_button"), 5s);
    // The sign-in must have gone from the window before the test moves on to the live session.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shows(QStringLiteral("box_auth.foreign_box_hint")); }, 5000));

    // The live session's video is on that box: its screen says that the box admin records.
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::liveSession);
    ASSERT_TRUE(page);
    const auto detailShown = [&] {
        auto *detail = findItem(*m_window, QStringLiteral("session.player.no_source_detail"));
        return detail && detail->isVisible();
    };
    ASSERT_TRUE(runUntil(detailShown, 10s)) << playerMessage().toStdString();
    EXPECT_EQ(playerMessage(), QStringLiteral("Kein Video für diese Session verfügbar."));
    EXPECT_EQ(findItem(*m_window, QStringLiteral("session.player.no_source_detail"))
                  ->property("text")
                  .toString(),
              QStringLiteral("Diese Zavro-Box ist nicht mit einer deiner Orgs verknüpft. Melde "
                             "dich als Box-Admin an, um Aufnahmen zu starten."));
    // The check for a missing button means something only now that the detail text is up, because
    // before that the button could just be late.
    EXPECT_FALSE(
        shows(QStringLiteral("scene_container.recording.no_source_start_recording_button")));
    ASSERT_NO_FATAL_FAILURE(screenshotsInAllLooks(QStringLiteral("91-4-foreign-live-session")));
}

TEST_F(StateWalkthroughTest, TheRunningRecordingsDurationTicksOnTheBoxPage)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    ASSERT_NO_FATAL_FAILURE(signInAsBoxAdmin());
    const QString tile = QStringLiteral("box.recordings.tile.rec-demo-live");
    tapWhenShown(*m_window, QStringLiteral("box.main_menu.recordings_button"), 10s);
    // The page asks the box for its recordings when it opens.
    ASSERT_TRUE(runUntilShown(tile, slowStep));
    // "1m 05s": the seconds since the recording started, whatever the box last said.
    const auto seconds = [&]() -> int {
        auto *card = findItem(*m_window, tile);
        // The pattern spans the whole subtitle and takes minutes plus two-digit seconds: "1m 05s"
        // gives 1 * 60 + 5 = 65. Anything else, a missing card included, gives -1.
        const auto match = QRegularExpression(QStringLiteral("^(\\d+)m (\\d\\d)s$"))
                               .match(card ? card->property("subtitle").toString() : QString());
        return match.hasMatch() ? match.captured(1).toInt() * 60 + match.captured(2).toInt() : -1;
    };
    const int first = seconds();
    // This also stops the test on the -1 of an unreadable subtitle, which would make the
    // comparison below meaningless.
    ASSERT_GE(first, 60) << "the live recording began a minute before the world started";
    // The card reads the clock again every second while the box records.
    for (int tick = 0; tick < 2; ++tick) {
        // Real time has to pass first and the App's timers are moved on after it, so the refresh
        // they trigger finds a clock that is a second further.
        QTest::qWait(1000);
        m_timers->advance(1s);
    }
    QTest::qWait(100);
    const int later = seconds();
    // Two ticks add at least two seconds; the upper bound leaves two more for the extra waits and
    // for rounding. Starting from 65, the card may read 67 to 69, so a stuck counter fails, and so
    // does one that runs at double speed and more.
    EXPECT_GE(later, first + 2);
    EXPECT_LE(later, first + 4);
    ASSERT_NO_FATAL_FAILURE(screenshotsInAllLooks(QStringLiteral("91-5-box-recordings")));
}

/*
 * Drives the scene container page, the session gate and the menu panels through a real QML window
 * with fakes behind the services. A test pushes headers, scenes or session documents into fake
 * streams, the controllers turn them into state, and the QML shows that state in items found by
 * string keys. Checks read those items, the controllers, or the calls recorded by scripted fakes.
 * Services are registered in the locator before the controller that uses them is built, and a
 * window is destroyed before the controller it points to. Waits between a push and its check let
 * the event loop deliver the change.
 */
#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/features/scene_container/view/menu/container_release_controller.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "domain/features/collections/set_collection_visibility_use_case.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/voice/active_voice_session.h"
#include "tests/app/features/scene_container/view/page_services_of.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_scene_container_source.h"
#include "tests/fakes/fake_session_repository.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"
#include "tests/video_player/fixture_server.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// Proxies nothing: an outside playlist plays from where it is, so the fixture server answers.
class PassThroughMediaServer : public FakeMediaServer
{
public:
    // Records the request, then answers with its own type and source address, so the player opens
    // the playlist directly. A request without a `vodSource` gives a format with an empty URL.
    std::optional<MediaFormat> proxyHlsMediaFormat(const ProxyHlsRequest &request) const override
    {
        proxyRequests.push_back(request);
        MediaFormat format;
        format.type = request.type;
        format.url = request.vodSource.value_or("");
        return format;
    }
};

ContainerScene pageViewScene(std::string id, std::string title, double start, double duration,
                             std::string url)
{
    ContainerScene s;
    s.id = std::move(id);
    s.title = std::move(title);
    s.startSeconds = start;
    s.durationSeconds = duration;
    s.videoSource = ExternalHlsVideoSource{std::move(url)};
    return s;
}

// A trainer in entity "e1", the entity that the container references in these tests name as well.
// Tests that need other rights replace the registered context instead of changing this one.
PermissionContext coach()
{
    PermissionContext context;
    context.userId = "u1";
    EntityMembership membership;
    membership.entityId = "e1";
    membership.roles = {MemberRole::Trainer};
    context.memberships.push_back(membership);
    return context;
}

class SceneContainerPageViewTest : public testing::Test
{
protected:
    // The rendering backend has to be chosen before the first window exists, so it comes first.
    // German is set here because some tests compare German text without choosing a language
    // themselves.
    void SetUp() override
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        m_locator.registerSingleton<MediaServer>(m_server);
        m_locator.registerSingleton<PermissionService>(std::make_shared<PermissionServiceImpl>());
        m_locator.registerSingleton<PermissionContextSource>(
            std::make_shared<FixedPermissionContextSource>(coach()));
        // Set before a page controller is built over the source. Tests that need other
        // capabilities overwrite them, also before building the page.
        m_source->capabilities.hasMultipleVideoSources = true;
    }

    // Sends the title that the page test later expects in the title item. `releasedToPlayers` is
    // left at its default, which the release test relies on as its starting point.
    void sendHeader()
    {
        ContainerHeader header;
        header.title = "Highlights Rückrunde";
        header.subtitle = "3 Szenen";
        m_source->headers.add(header);
    }

    // Takes things down from the outside in: the window's bindings point at the page or gate, so
    // it goes first. The controllers are closed before they are freed, with a pause in between for
    // events still queued from the window.
    void TearDown() override
    {
        m_window.reset();
        QTest::qWait(50);
        if (m_gate)
            m_gate->close();
        if (m_page)
            m_page->close();
        m_gate.reset();
        m_page.reset();
        // The player's native side finishes in the background.
        QTest::qWait(300);
    }

    // Creates one player as a probe and drops it. The library is registered after the probe
    // succeeds, so an exception leaves the locator without one and the caller gets false to skip
    // on. Call it before building a page that should play.
    bool withPlayer()
    {
        try {
            auto facility =
                std::make_shared<MpvFacility>(MpvFacilityConfig{"libmpv", "null", "v", {}});
            facility->createPlayer();
            m_locator.registerSingleton(std::make_shared<VideoPlayerLibrary>(
                facility, std::make_shared<ManualAppLifecycle>()));
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }

    // Builds a default collection page when the test has not made one itself. An existing page is
    // reused, so its selection and its player carry over when the window is rebuilt for another
    // language or theme.
    void showPage(bool dark)
    {
        if (!m_page)
            m_page = std::make_unique<SceneContainerPageController>(
                m_source, pageBuilderOf(CollectionContainerRef{"e1", "c1"}, m_locator));
        show("SceneContainerPage { anchors.fill: parent; page: host.page; "
             " onLeaveRequested: host.left = true }",
             dark, {{"page", QVariant::fromValue(m_page.get())}}, "SceneContainerPageController");
    }

    // Unlike `showPage`, this does not create its controller: `m_gate` must already be set.
    void showGate(bool dark)
    {
        show("SessionContainerView { anchors.fill: parent; gate: host.page; "
             " onLeaveRequested: host.left = true }",
             dark, {{"page", QVariant::fromValue(m_gate.get())}}, "SessionContainerGate");
    }

    // Wraps `content` in a window whose id is `host`. The content reaches the controller as
    // `host.page` and reports leaving by setting `host.left`, which tests read back as the window
    // property "left". A failed assertion here returns from this helper alone, so a caller that
    // must not go on has to check for it.
    void show(const QByteArray &content, bool dark, const QVariantMap &properties,
              const QByteArray &pageType)
    {
        // The old window is destroyed before the new one is created, so two windows are not bound
        // to the same controller.
        m_window.reset();
        const QByteArray qml = "import QtQuick\nimport Zavro\nWindow {\n id: host\n width: 1200\n"
                               " height: 720\n visible: true\n required property " +
                               pageType +
                               " page\n property bool dark: false\n property bool left: false\n"
                               " Theme.current: AppTheme { dark: host.dark }\n" +
                               content + "\n}\n";
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/scene_container_page_view_test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // `page` is a required property, so it has to be supplied at creation; setting it on the
        // finished window would be too late. `dark` goes the same way, which gives the first frame
        // the right theme.
        auto initial = properties;
        initial.insert(QStringLiteral("dark"), dark);
        // The cast gives null when creation failed or the root is not a window, and the assertion
        // below then prints the component's errors.
        m_window.reset(
            qobject_cast<QQuickWindow *>(component.createWithInitialProperties(initial)));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::qWait(400);
    }

    QQuickItem *item(const QString &key) const { return findItem(*m_window, key); }
    // A missing item and a hidden one both count as not shown, so a negative check passes whether
    // the QML unloads a view or merely hides it.
    bool shows(const QString &key) const
    {
        auto *found = item(key);
        return found && found->isVisible();
    }
    // Requires a visible target, so a click on a panel that has not opened fails with the item's
    // key instead of landing on whatever lies at that place.
    void click(const QString &key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*m_window, *target);
    }
    void screenshot(const QString &name)
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }
    // Three scenes over one playlist, whose port is known once the fixture server runs. They cover
    // 1 to 2 s, 0.5 to 2 s and 2 to 2.5 s; the last has an empty title, so the list also has to
    // show an unnamed scene.
    std::vector<ContainerScene> fixtureScenes() const
    {
        const auto url =
            "http://127.0.0.1:" + std::to_string(m_fixture.port) + "/vod/playlist.m3u8";
        return {pageViewScene("s_a", "Konter über links", 1, 1, url),
                pageViewScene("s_b", "Ecke, zweiter Pfosten", 0.5, 1.5, url),
                pageViewScene("s_c", "", 2, 0.5, url)};
    }
    void useLanguage(const char *language)
    {
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
    }

    FixtureServer m_fixture;
    ServiceLocator m_locator;
    std::shared_ptr<PassThroughMediaServer> m_server = std::make_shared<PassThroughMediaServer>();
    std::shared_ptr<FakeSceneContainerSource> m_source =
        std::make_shared<FakeSceneContainerSource>();
    std::shared_ptr<FakeSessionRepository> m_sessions = std::make_shared<FakeSessionRepository>();
    std::shared_ptr<AppNoticeCenter> m_notices =
        std::make_shared<AppNoticeCenter>(std::make_shared<ManualTimerSource>());
    std::unique_ptr<SceneContainerPageController> m_page;
    std::unique_ptr<SessionContainerGate> m_gate;
    // Declared before `m_window`: members are destroyed in reverse order, so a window still alive
    // at that point goes before the engine that created it.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(SceneContainerPageViewTest, LoadingThenErrorThenReadyAreShownByTheirKeys)
{
    // Nothing has been pushed into the source yet, which is the state the loading view stands for.
    showPage(false);
    EXPECT_TRUE(shows("SceneContainerPage.loading"));
    EXPECT_FALSE(shows("SceneContainerPage.ready"));
    // The failure travels through the same stream as the scenes and does not end it: the list
    // pushed afterwards replaces the error. That list is empty, and an empty container still
    // counts as ready.
    m_source->scenes.add(Result<std::vector<ContainerScene>>(Failure::unknown()));
    QTest::qWait(50);
    EXPECT_TRUE(shows("SceneContainerPage.error"));
    EXPECT_EQ(item("SceneContainerPage.error.message")->property("text").toString(),
              "Unbekannter Fehler");
    screenshot("scene_container_page_error_de_light");
    m_source->scenes.add(std::vector<ContainerScene>{});
    QTest::qWait(100);
    EXPECT_TRUE(shows("SceneContainerPage.ready"));
    EXPECT_FALSE(shows("SceneContainerPage.error"));
}

TEST_F(SceneContainerPageViewTest, ASceneTapPlaysItsVideoAndTheBackButtonLeaves)
{
    if (!withPlayer())
        GTEST_SKIP() << "libmpv cannot play here";
    // Built by hand rather than by `showPage`, because playback has to start before the first
    // window is shown, and after `withPlayer` has registered the library.
    m_page = std::make_unique<SceneContainerPageController>(
        m_source, pageBuilderOf(CollectionContainerRef{"e1", "c1"}, m_locator));
    sendHeader();
    m_source->scenes.add(fixtureScenes());
    // A duration above zero means the player has opened the playlist and read it. The limit is
    // generous because a real player and a local server do the work.
    ASSERT_TRUE(runUntil([&] { return m_page->player()->duration() > 0ms; }, 20s));
    const struct
    {
        const char *language;
        bool dark;
    } cases[] = {{"de", false}, {"de", true}, {"en", false}, {"en", true}};
    // One page serves all four passes; the window is what gets rebuilt. The scene panel is
    // selected before each window is created, so its tiles are expected without a click.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.dark ? " dark" : " light"));
        useLanguage(c.language);
        m_page->menuController()->select(std::string("scene"));
        showPage(c.dark);
        EXPECT_TRUE(shows("SceneContainerPage.ready"));
        EXPECT_TRUE(shows("scene_container.menu.scenes_button"));
        EXPECT_TRUE(shows("scene_container.scenes.tile.s_a"));
        EXPECT_TRUE(shows("container_player_control_s_a"));
        EXPECT_EQ(item("SceneContainerPage.title")->property("text").toString(),
                  "Highlights Rückrunde");
        screenshot(QStringLiteral("scene_container_page_%1_%2")
                       .arg(c.language, c.dark ? "dark" : "light"));
    }
    // The selection is checked right after the click, while the player is given time: it has to
    // open the new scene's video before its id becomes "s_b".
    click("scene_container.scenes.tile.s_b");
    EXPECT_EQ(m_page->selectedSceneId(), "s_b");
    // The new scene's video opens 10 s early, which is the start of this short video.
    ASSERT_TRUE(runUntil(
        [&] {
            return m_page->player()->value().video && m_page->player()->value().video->id == "s_b";
        },
        20s));
    EXPECT_TRUE(runUntil([&] { return shows("container_player_control_s_b"); }, 5s));
    // The page does not close the window itself. It asks to leave, and the handler written in
    // `showPage` turns that into the property checked here.
    click("SceneContainerPage.back_button");
    EXPECT_TRUE(m_window->property("left").toBool());
}

TEST_F(SceneContainerPageViewTest, TheGateShowsItsRefusalAndDeletionInBothLanguages)
{
    m_locator.registerSingleton<SessionRepository>(m_sessions);
    // A member who may only watch, of a session not released.
    PermissionContext player;
    player.userId = "u2";
    EntityMembership membership;
    membership.entityId = "e1";
    membership.roles = {MemberRole::Spieler};
    player.memberships.push_back(membership);
    // Replaces the coach that `SetUp` registered. The services below are fetched from the locator
    // after this swap, so the gate judges the session by the player's membership.
    m_locator.unregister<PermissionContextSource>();
    m_locator.registerSingleton<PermissionContextSource>(
        std::make_shared<FixedPermissionContextSource>(player));
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        SessionContainerGateServices services;
        services.permissions = m_locator.get<PermissionContextSource>();
        services.rules = m_locator.get<PermissionService>();
        services.sessions = m_sessions;
        services.notices = m_notices;
        // Each language gets a fresh gate, so each pass begins again with the waiting view before
        // any document has arrived.
        m_gate = std::make_unique<SessionContainerGate>("e1", "s1", std::move(services), nullptr,
                                                        nullptr);
        showGate(false);
        EXPECT_TRUE(shows("session.waiting_view"));
        m_sessions->session.add(std::optional(FakeSessionRepository::document("s1", false, false)));
        QTest::qWait(100);
        EXPECT_TRUE(shows("session.access_denied_view"));
        screenshot(QStringLiteral("session_access_denied_%1").arg(language));
        // The same member and the same third argument as before; the second argument alone
        // changes. Deletion therefore wins over the refusal, although this member would still be
        // refused.
        m_sessions->session.add(std::optional(FakeSessionRepository::document("s1", true, false)));
        QTest::qWait(100);
        EXPECT_TRUE(shows("session.deleted_view"));
        EXPECT_FALSE(shows("session.access_denied_view"));
        screenshot(QStringLiteral("session_deleted_%1").arg(language));
        click("session.deleted_view.back_button");
        EXPECT_TRUE(m_window->property("left").toBool());
        // Follows the order of `TearDown`: the window first, then the gate it points to. The next
        // pass assigns a new gate and needs the old one gone.
        m_window.reset();
        m_gate->close();
        m_gate.reset();
        QTest::qWait(50);
    }
}

namespace {

/// Every feature on, whatever the platform.
class AllFeaturesOn : public FeatureAvailabilityService
{
public:
    FeatureAvailability availability(AppFeature) const override
    {
        return FeatureAvailability::available();
    }
    // Each call makes its own subject that already holds true, so a listener has a value to start
    // from. `m_subjects` keeps a reference, so the subject outlives the call that made it.
    Stream<bool> watchAvailable(AppFeature) override
    {
        auto subject = std::make_shared<BehaviorSubject<bool>>();
        subject->add(true);
        m_subjects.push_back(subject);
        return subject->stream();
    }
    std::vector<AppFeatureDefinition> toggleableFeatures() const override { return {}; }

private:
    std::vector<std::shared_ptr<BehaviorSubject<bool>>> m_subjects;
};

ActiveVoiceState voiceState(VoiceConnectionPhase phase, PttState ptt)
{
    ActiveVoiceState state;
    state.phase = phase;
    state.ptt = ptt;
    return state;
}

/// A joined channel the test steers; records the push-to-talk calls.
class ScriptedVoiceChannel : public ActiveVoiceChannel
{
public:
    // `state()` reads the subject's latest value, so a default state is put in before anyone can
    // ask for one.
    ScriptedVoiceChannel() { states.add(ActiveVoiceState{}); }
    ActiveVoiceState state() const override { return states.value(); }
    Stream<ActiveVoiceState> watchState() const override { return states.stream(); }
    // Recording is all that happens: pressing does not move the channel to `Holding`. A test that
    // needs the talking state has to add it to `states`.
    void pressTalk() override { calls.push_back("press"); }
    void releaseTalk() override { calls.push_back("release"); }

    BehaviorSubject<ActiveVoiceState> states;
    std::vector<std::string> calls;
};

// Starts with no channel, which stands for nothing joined. The booleans in `changes` carry no
// meaning of their own; they tell listeners to read `activeChannel()` again.
class ScriptedVoiceSession : public ActiveVoiceSession
{
public:
    ScriptedVoiceSession() { changes.add(true); }
    void leaveIfSession(const std::string &) override {}
    std::shared_ptr<ActiveVoiceChannel> activeChannel() const override { return channel; }
    Stream<bool> watchChanges() const override { return changes.stream(); }

    // The channel is stored before the change is announced, so a listener that reads
    // `activeChannel()` in response already finds the new one.
    void join(std::shared_ptr<ScriptedVoiceChannel> joined)
    {
        channel = std::move(joined);
        changes.add(true);
    }

    std::shared_ptr<ActiveVoiceChannel> channel;
    BehaviorSubject<bool> changes;
};

/// Records the collection writes and answers as scripted.
class RecordingCollectionVisibility : public SetCollectionVisibilityUseCase
{
public:
    // The write is noted and success returned, but no header is sent. That lets a test tell a
    // finished write apart from a changed flag coming back from the source.
    QCoro::Task<Result<void>> call(std::string collectionId,
                                   CollectionVisibility visibility) override
    {
        writes.emplace_back(std::move(collectionId), visibility);
        co_return Result<void>();
    }
    std::vector<std::pair<std::string, CollectionVisibility>> writes;
};

} // namespace

TEST_F(SceneContainerPageViewTest, TheIntercomButtonShowsTheJoinedChannelAndTalksWhileHeld)
{
    m_locator.registerSingleton<FeatureAvailabilityService>(std::make_shared<AllFeaturesOn>());
    auto voice = std::make_shared<ScriptedVoiceSession>();
    m_locator.registerSingleton<ActiveVoiceSession>(voice);
    // Starts from the coach and adds a connected recorder. The context is replaced before the page
    // is built, as are the voice session and the feature service.
    auto context = coach();
    context.connectedRecorderIds = {"box_1"};
    m_locator.unregister<PermissionContextSource>();
    m_locator.registerSingleton<PermissionContextSource>(
        std::make_shared<FixedPermissionContextSource>(context));
    m_source->capabilities =
        ContainerCapabilities::forSession().copyWith({.hasMultipleVideoSources = true});
    m_page = std::make_unique<SceneContainerPageController>(
        m_source, pageBuilderOf(SessionContainerRef{"e1", "s1"}, m_locator));
    m_source->scenes.add(std::vector<ContainerScene>{});
    showPage(false);
    const QString button = QStringLiteral("scene_container.menu.voice_button");
    const QString dot = QStringLiteral("voice.rail.connection_indicator");
    ASSERT_TRUE(runUntil([&] { return shows(button); }, 5s));
    EXPECT_FALSE(shows(dot)) << "no channel joined";

    auto channel = std::make_shared<ScriptedVoiceChannel>();
    // The state is added before joining, so the first thing the page can read from this channel is
    // `Reconnecting` and not the default state.
    channel->states.add(voiceState(VoiceConnectionPhase::Reconnecting, PttState::Idle));
    voice->join(channel);
    QTest::qWait(50);
    EXPECT_FALSE(shows(dot)) << "reconnecting shows no dot";
    auto *target = item(button);
    // The centre is worked out once and used for both holds, which works as long as the window's
    // layout leaves the button where it is.
    const auto centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // Press and release are sent separately to make a hold. A plain click on this same button
    // means something else: it opens the voice panel, as checked further down.
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    QTest::qWait(600);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_TRUE(channel->calls.empty()) << "holding does nothing while reconnecting";

    channel->states.add(voiceState(VoiceConnectionPhase::Connected, PttState::Idle));
    ASSERT_TRUE(runUntil([&] { return shows(dot); }, 5s));
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    QTest::qWait(600);
    EXPECT_EQ(channel->calls, std::vector<std::string>{"press"});
    // Fed in by hand in the middle of the hold. The button has to redraw for the new state without
    // losing the mouse press, or the release would never reach the channel.
    channel->states.add(voiceState(VoiceConnectionPhase::Connected, PttState::Holding));
    QTest::qWait(50);
    screenshot(QStringLiteral("workspace_menu_voice_talking_de_light"));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(channel->calls, (std::vector<std::string>{"press", "release"}))
        << "the button held through its state change still ends the talk";

    // The first click opens the voice panel and the second one returns to the main menu, so the
    // button works as a toggle when it is not held.
    click(button);
    EXPECT_TRUE(runUntil([&] { return shows("scene_container.menu.voice"); }, 5s));
    screenshot(QStringLiteral("workspace_menu_voice_de_light"));
    click(button);
    EXPECT_TRUE(runUntil(
        [&] { return m_page->menuController()->currentId() == "container_main_menu"; }, 5s));
}

TEST_F(SceneContainerPageViewTest, ReleasingACollectionWritesTheFlagAndWaitsForItToComeBack)
{
    auto visibility = std::make_shared<RecordingCollectionVisibility>();
    m_locator.registerSingleton<SetCollectionVisibilityUseCase>(visibility);
    m_page = std::make_unique<SceneContainerPageController>(
        m_source, pageBuilderOf(CollectionContainerRef{"e1", "c1"}, m_locator));
    sendHeader();
    m_source->scenes.add(fixtureScenes());
    // Each pass opens the share panel and closes it again with the same button, so the next one
    // starts from a closed panel. The 250 ms waits let the panel settle before the picture or the
    // next click.
    for (const char *language : {"de", "en"}) {
        useLanguage(language);
        showPage(false);
        click(QStringLiteral("scene_container.menu.share_button"));
        ASSERT_TRUE(runUntil([&] { return shows("collection.release_toggle"); }, 5s));
        QTest::qWait(250);
        screenshot(QStringLiteral("workspace_menu_share_collection_%1_light").arg(language));
        click(QStringLiteral("scene_container.menu.share_button"));
        QTest::qWait(250);
    }
    click(QStringLiteral("scene_container.menu.share_button"));
    ASSERT_TRUE(runUntil([&] { return shows("collection.release_toggle"); }, 5s));
    QTest::qWait(250);
    click(QStringLiteral("collection.release_toggle"));
    ASSERT_TRUE(runUntil([&] { return !visibility->writes.empty(); }, 5s));
    // The header sent so far left the flag at its default, so a single click asks for `Players`,
    // and it does so for the collection id given in the container reference.
    EXPECT_EQ(visibility->writes.front(),
              std::pair(std::string("c1"), CollectionVisibility::Players));
    // The write has already succeeded at this point, yet the switch stays off: its value comes
    // from the header and is not assumed from the click.
    EXPECT_FALSE(m_page->containerMenu()->release()->released())
        << "the switch waits for the header";
    // Plays the part of the store reporting the write back. The title is repeated because a header
    // is sent whole, not as a change to the previous one.
    ContainerHeader header;
    header.title = "Highlights Rückrunde";
    header.releasedToPlayers = true;
    m_source->headers.add(header);
    EXPECT_TRUE(runUntil([&] { return m_page->containerMenu()->release()->released(); }, 5s));
}

TEST_F(SceneContainerPageViewTest, AContainerWithoutASessionPageListsItsOwnScenesWhateverItMayEdit)
{
    // A coach's collection may edit scenes, yet it has no session page whose events the editable
    // panel would list: both kinds show the plain list of the collection's scenes.
    for (const bool canEditScene : {true, false}) {
        SCOPED_TRACE(canEditScene ? "editable" : "read-only");
        // Window, page and source are renewed in that order, so nothing still in use loses what it
        // points to. The capability under test is set on the new source before the page is built
        // from it.
        m_window.reset();
        if (m_page)
            m_page->close();
        m_page.reset();
        m_source = std::make_shared<FakeSceneContainerSource>();
        m_source->capabilities.hasMultipleVideoSources = true;
        m_source->capabilities.canEditScene = canEditScene;
        m_page = std::make_unique<SceneContainerPageController>(
            m_source, pageBuilderOf(CollectionContainerRef{"e1", "c1"}, m_locator));
        sendHeader();
        m_source->scenes.add(fixtureScenes());
        showPage(false);
        // `showPage` asserts inside helpers, and such a failure ends the helper but not the test.
        // This stops the test before it uses a window that may be missing.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(m_page->sessionPage(), nullptr);
        click(QStringLiteral("scene_container.menu.scenes_button"));
        ASSERT_TRUE(runUntil([&] { return shows("scene_container.menu.scenes"); }, 5s));
        EXPECT_FALSE(shows("scene_container.menu.scene_menu"));
        for (const char *scene : {"s_a", "s_b", "s_c"})
            EXPECT_TRUE(shows(QStringLiteral("scene_container.scenes.tile.") + scene)) << scene;
        // Once the panel has slid open, a tile selects its scene.
        QTest::qWait(400);
        click(QStringLiteral("scene_container.scenes.tile.s_c"));
        EXPECT_TRUE(runUntil([&] { return m_page->selectedSceneId() == "s_c"; }, 5s));
        screenshot(QStringLiteral("workspace_menu_scene_collection_%1_de_light")
                       .arg(canEditScene ? "editable" : "read_only"));
    }
}

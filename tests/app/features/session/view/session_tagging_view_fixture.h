/*
 * Runs a real session page bloc and a real scene editing bloc over fakes, and shows QML views on
 * top of them in a software-rendered window. Set-up brings the page to a loaded session with live
 * tagging switched on; a test then calls `openController`, `show`, and the helpers that find,
 * click and read items by key. Page, controller and `now()` share one manual timer source, so
 * virtual time moves through `advance`, while the short waits for the window use real time. Scene
 * requests end up in `m_scenes` and failure messages in `m_failures`, where a test can check them.
 * The blocs and the controller hold plain pointers into the fixture, which is why teardown and
 * member order matter.
 */
#pragma once

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "domain/features/tags/tagging_focus_repository.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_session_event_writes.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include "core/async/timer_source.h"
#include "core/platform/in_memory_key_value_store.h"
#include "tests/fakes/fake_session_watch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QTimeZone>

namespace zavro::test {

using namespace std::chrono_literals;

using Clock = std::chrono::system_clock;
/// 2026-03-01 12:00:00 UTC.
const auto noon = Clock::time_point{1'772'366'400s};

// Keeps one focus set and ignores the id it is given, so all callers share it. Writing goes
// through the subject that `watchFocus` streams from, so a watcher sees the change as it would
// from a real store.
class StoredFocus : public TaggingFocusRepository
{
public:
    Stream<std::set<std::string>> watchFocus(std::string) override { return stored.stream(); }
    QCoro::Task<Result<void>> setFocus(std::string, std::set<std::string> uuids) override
    {
        stored.add(uuids);
        co_return Result<void>{};
    }
    // Clearing is sent as an empty set, the same value the subject starts with.
    QCoro::Task<Result<void>> clearFocus(std::string) override
    {
        stored.add({});
        co_return Result<void>{};
    }
    BehaviorSubject<std::set<std::string>> stored{std::set<std::string>{}};
};

/// The failures that reach the notification service, by message.
class FailureMessages : public NotificationPresenter
{
public:
    std::vector<std::string> messages;
    // Accepts every notification; the choice of what to record is made in `present`.
    bool accepts(const ZavroNotification &) const override { return true; }
    void present(const ZavroNotification &notification) override
    {
        // The cast gives null for other kinds of notification, which are dropped. A failure
        // without a message is recorded as an empty string, so it still counts as an entry.
        if (const auto *failure = dynamic_cast<const FailureNotification *>(&notification))
            messages.push_back(failure->failure.message().value_or(""));
    }
};

inline TagCategory category(std::string uuid, std::string name, std::uint32_t color)
{
    return TagCategory{std::move(uuid), std::move(name), color, true, std::nullopt};
}

inline Tag tag(std::string uuid, std::string name, const TagCategory &in)
{
    return Tag{std::move(uuid), std::move(name), in, std::nullopt};
}

const auto attack = category("cat_attack", "Angriff", 0xffe53935);
const auto defence = category("cat_defence", "Abwehr", 0xff1e88e5);
const auto setPieces = category("cat_set", "Standards", 0xfffdd835);

// "Ecke 10" stands before "Ecke 2", which is also their plain character order. A view that sorts
// by the number shows the opposite order, so a test can tell the two apart.
inline std::vector<Tag> sessionTags()
{
    return {tag("t_goal", "Tor", attack), tag("t_shot", "Torschuss", attack),
            tag("t_counter", "Konter über links", attack), tag("t_win", "Ballgewinn", defence),
            tag("t_press", "Pressing", defence), tag("t_10", "Ecke 10", setPieces),
            tag("t_2", "Ecke 2", setPieces), tag("t_free", "Freistoß", setPieces),
            // The session's own tags never show on the board.
            tag("t_meta", "Heimspiel", category("cat_session", "Session", 0xff9e9e9e))};
}

/// A real session page (over a fake player) and scene editing that records the scenes it is
/// asked to make, on a virtual clock starting at noon; a window shows the view under test.
class SessionTaggingViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs the graphics API chosen before the first window sets up its scene graph. The
        // software renderer works without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Local times then match the UTC noon the clock starts from, whatever zone the machine is
        // in. The setting applies to the whole process.
        qputenv("TZ", "UTC");
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        m_notifications.resume();

        // Both cubits follow the fake player and are handed to the page as plain pointers, so they
        // must exist before it and outlive it.
        m_isPlaying = std::make_unique<IsPlayingCubit>(m_player);
        m_position = std::make_unique<PlayerPositionCubit>(m_player);
        SessionPageServices services;
        services.player = &m_player;
        services.isPlaying = m_isPlaying.get();
        services.position = m_position.get();
        services.notifications = &m_notifications;
        services.mediaServer = &m_server;
        services.onlineState = &m_online;
        services.session = &m_sessions;
        services.taggingFocus = &m_focus;
        services.timers = m_timers;
        // The page reads time from the same source that fires its timers, so the two cannot drift
        // apart.
        services.clock = [this] { return now(); };
        m_page = std::make_unique<SessionPageBloc>("team_1", "session_1", std::move(services));
        m_page->add(SessionPageStarted{});
        // `sendSession` also processes pending events, so the page has had the session before live
        // tagging is switched on. This first session has no recorded video.
        sendSession(false);
        m_page->add(SessionPageLiveTaggingToggled{true});
        QCoreApplication::processEvents();

        auto writes = std::make_shared<ScriptedSessionEventWrites>();
        // The request is stored before the answer is given, so a scene whose storing fails is in
        // `m_scenes` too. `m_createAnswer` is read at the time of the call; a test can set a
        // failure after set-up.
        writes->onCreateScene = [this](CreateSceneRequest request) -> QCoro::Task<Result<void>> {
            m_scenes.push_back(std::move(request));
            co_return m_createAnswer;
        };
        auto edits = sessionEventServicesOver(writes);
        // The store is shared with the fixture, so a test can prepare or read preferences through
        // `m_preferences`.
        edits.preferences = m_preferences;
        m_edits =
            std::make_unique<SessionEventModificationBloc>("team_1", "session_1", std::move(edits));
    }

    void TearDown() override
    {
        // The order runs from user to used: the window's QML refers to the controller, and the
        // controller has plain pointers to the page and the edits, so those two close last.
        closeWindow();
        // A test that never called `openController` has no controller.
        if (m_controller)
            m_controller->dispose();
        m_controller.reset();
        m_edits->close();
        m_page->close();
    }

    // Stands still between calls to `advance`: after 90 s of advancing it gives 12:01:30.
    Clock::time_point now() const { return noon + m_timers->elapsed(); }

    /// The session with the fixture's tags; with `recorded` also one video recorded from ten
    /// minutes before noon, which the page selects.
    void sendSession(bool archived, bool recorded = false)
    {
        Session session;
        session.sessionId = "session_1";
        session.startTime = noon - 10min;
        session.isArchived = archived;
        session.availableTags = sessionTags();
        if (recorded) {
            Media media;
            media.uuid = "media_1";
            // The video runs from 11:50 to 12:20, so the clock's starting noon lies ten minutes
            // into it.
            media.startTime = noon - 10min;
            media.duration = 30min;
            media.size = {1920, 1080};
            media.format = MediaFormat{"HlsHevc",
                                       "http://127.0.0.1:7000/media_1/vod.m3u8",
                                       {{"http://127.0.0.1:7000/media_1", MediaSource::Server}},
                                       std::nullopt,
                                       {}};
            session.media.push_back(media);
        }
        m_sessions.add(session);
        // Lets the page take up the session before the caller goes on.
        QCoreApplication::processEvents();
    }

    // Call this before `show`, which passes the controller to the window. The sport engine is
    // optional and stays null by default.
    void openController(bool mayTag = true, SportEngineCubit *sportEngine = nullptr)
    {
        LiveTaggingPageServices services;
        services.page = m_page.get();
        services.sportEngine = sportEngine;
        services.edits = m_edits.get();
        services.notices = &m_notices;
        services.timers = m_timers;
        services.clock = [this] { return now(); };
        m_controller = std::make_unique<LiveTaggingPageController>(std::move(services), mayTag);
    }

    // The narrower `width` values, or a later `resize`, bring out the narrow layout.
    void show(const char *language, bool dark, int width = 1100, int height = 700)
    {
        showView("LiveTaggingPage { anchors.fill: parent; controller: host.controller;"
                 "  }",
                 "LiveTaggingPageController", QVariant::fromValue(m_controller.get()), language,
                 dark, width, height);
    }
    /// A window of that size with `content`, its `host.controller` of `type` set to `controller`.
    void showView(const QByteArray &content, const QByteArray &type, const QVariant &controller,
                  const char *language, bool dark, int width, int height)
    {
        closeWindow();
        // The language is set before the QML is created, so its texts are built in that language
        // from the start.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // `type` becomes the declared type of the required property, so it must be a QML type name
        // that fits the object in `controller`.
        const QByteArray qml = "import QtQuick\nimport Zavro\nWindow {\n id: host\n"
                               " visible: true\n required property " +
                               type +
                               " controller\n property bool dark: false\n"
                               " Theme.current: AppTheme { dark: host.dark }\n" +
                               content + "\n}\n";
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/session_tagging_view_test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // `controller` is a required property, so it has to be set during creation; assigning it
        // afterwards would be too late. The cast gives null if the root is not a window, which the
        // next assert reports.
        m_window.reset(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{"controller", controller}, {"dark", dark}})));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        m_window->resize(width, height);
        // A failed assert returns from this helper only. A caller that goes on to use the window
        // has to check `HasFatalFailure` first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Real time for the view to settle; the virtual clock does not move.
        QTest::qWait(200);
    }

    void resize(int width)
    {
        m_window->resize(width, m_window->height());
        QTest::qWait(50);
    }

    void closeWindow() { closeTestWindow(m_window); }

    // Searches the QObject children first, then the visual tree, as items made by a view or
    // repeater can have a visual parent without being QObject children of the window. Unlike
    // `visibleItem`, it also returns hidden items.
    QQuickItem *item(const QString &key) const
    {
        if (auto *found = m_window->findChild<QQuickItem *>(key))
            return found;
        return findInItems(m_window->contentItem(), key);
    }
    bool shows(const QString &key) const
    {
        // Every element of that key, as the narrow and the wide bar both have their buttons.
        for (auto *found : m_window->findChildren<QQuickItem *>(key)) {
            // `isVisible` is false as well when a parent is hidden, so a button in a hidden bar
            // does not count.
            if (found->isVisible())
                return true;
        }
        auto *found = findInItems(m_window->contentItem(), key);
        return found && found->isVisible();
    }
    QQuickItem *visibleItem(const QString &key) const
    {
        for (auto *found : m_window->findChildren<QQuickItem *>(key)) {
            if (found->isVisible())
                return found;
        }
        auto *found = findInItems(m_window->contentItem(), key);
        return found && found->isVisible() ? found : nullptr;
    }
    QString textOf(const QString &key) const
    {
        auto *found = visibleItem(key);
        // The placeholder makes an absent item differ from one whose text is empty, and shows up
        // in the message of a failed comparison.
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    void click(const QString &key)
    {
        auto *target = visibleItem(key);
        ASSERT_TRUE(target) << key.toStdString();
        // The click goes to the window at the item's centre, not to the item itself: a 100 x 40
        // item at (10, 20) is clicked at (60, 40). Whatever lies on top there receives it, as with
        // a real mouse.
        const auto centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
        QTest::qWait(20);
    }
    /// Moves the virtual clock on in ticks, as the run's ticker sees it.
    void advance(std::chrono::milliseconds by)
    {
        m_timers->advance(by);
        // Lets the event loop deliver what the fired timers have queued.
        QTest::qWait(10);
    }
    void screenshot(const QString &name)
    {
        const auto image = m_window->grabWindow();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QDir(testArtifactsDir()).filePath(name + ".png")));
    }
    void screenshotsInEveryLanguageAndTheme(const QString &name)
    {
        // Makes four pictures, from `name_de_light` to `name_en_dark`. The window of the last
        // combination stays open afterwards.
        for (const char *language : {"de", "en"}) {
            for (const bool dark : {false, true}) {
                show(language, dark);
                // A fatal failure inside `show` does not end this loop by itself, and `screenshot`
                // would then go on to use a window that may not exist.
                if (HasFatalFailure())
                    return;
                screenshot(QStringLiteral("%1_%2_%3")
                               .arg(name, language,
                                    dark ? QStringLiteral("dark") : QStringLiteral("light")));
            }
        }
    }
    bool liveTagging() const
    {
        // Gives null in states other than loaded, so the answer is false there too.
        const auto *loaded = std::get_if<SessionPageLoaded>(&m_page->state());
        return loaded && loaded->mode == SessionPageMode::LiveTagging;
    }

    /// What storing a new scene answers.
    Result<void> m_createAnswer{};
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    // Declared before the player, which is constructed from it; `m_failures` precedes
    // `m_notifications` for the same reason.
    PlayerLog m_log;
    FakePlayer m_player{m_log};
    FakeMediaServer m_server;
    FakeOnlineStateRepository m_online;
    StoredFocus m_focus;
    std::shared_ptr<FailureMessages> m_failures = std::make_shared<FailureMessages>();
    NotificationService m_notifications{{m_failures}};
    test::FakeSessionWatch m_sessions;
    std::unique_ptr<IsPlayingCubit> m_isPlaying;
    std::unique_ptr<PlayerPositionCubit> m_position;
    std::unique_ptr<SessionPageBloc> m_page;
    std::shared_ptr<InMemoryKeyValueStore> m_preferences =
        std::make_shared<InMemoryKeyValueStore>();
    std::unique_ptr<SessionEventModificationBloc> m_edits;
    std::vector<CreateSceneRequest> m_scenes;
    // Has a timer source of its own, so `advance` does not make notices run out.
    AppNoticeCenter m_notices{std::make_shared<ManualTimerSource>()};
    std::unique_ptr<LiveTaggingPageController> m_controller;
    QQmlEngine m_engine;
    // Declared after the engine and therefore destroyed before it, as QML objects must not outlive
    // their engine.
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace zavro::test

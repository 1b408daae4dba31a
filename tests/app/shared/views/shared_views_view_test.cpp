/*
 * Shows the shared views together in one gallery window, with their real controllers running on
 * fake sources, and checks what a user would see and click. The fixture builds the controllers as
 * members, SetUp pushes box, sync and download state through the fakes, and show() hands pointers
 * to those controllers to QML. Tests then find items by key, act on them with simulated mouse
 * input and read the result from the items or the fakes. Language and menu selection live outside
 * the window, so they can be set before it is built. A separate test without the fixture covers
 * the tool tips of the side bar buttons.
 */
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_item.h"
#include "app/shared/side_bars/side_bar_menu_model.h"
#include "app/shared/views/downloads/download_progress_pills_presenter.h"
#include "app/shared/views/gates/debug_unlock_controller.h"
#include "app/shared/views/gates/feature_gate.h"
#include "app/shared/views/recording/live_flag.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "app/shared/views/recording/session_recording_state.h"
#include "app/shared/views/sync/sync_progress_indicator.h"
#include "core/async/timer_source.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/settings/feature_availability_service.h"
#include "tests/fakes/fake_box_state_source.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Fixed wall clock start for the banners and the sample data. Nothing here reads the real time, so
// countdown texts come out the same on every run.
const auto epoch = std::chrono::system_clock::time_point{1'765'000'000'000ms};

// Grants whatever is asked, so a missing banner button in these tests is never down to
// permissions.
class AllowRecording : public PermissionService
{
public:
    Decision decide(const PermissionContext &, Permission, const PermissionScope &) const override
    {
        return Decision::allowed();
    }
};

// Lets a test push sync states by hand; the indicator listens to the stream of this subject.
class FakeSyncProgress : public WatchSyncProgressUseCase
{
public:
    BehaviorSubject<SyncProgressState> state{SyncProgressState{}};
    Stream<SyncProgressState> call() override { return state.stream(); }
};

// The shared views in one window, each over its real controller wired to fakes.
class SharedViewsViewTest : public testing::Test
{
protected:
    // The controllers already exist when this runs, since they are fixture members, so all the
    // state below reaches them as an update through their sources or setters.
    void SetUp() override
    {
        ASSERT_TRUE(m_translator.setLanguage("de").ok());
        auto restarting = camera(1, BoxCameraRuntimeState::Restarting);
        // The banner clock is epoch plus the elapsed time of m_timers, which no test advances. The
        // time left is therefore (epoch + 7s) - epoch = 7s, and with the two attempts of the next
        // line this gives the "7s (2/5)" the tests expect.
        restarting.nextRestartAt = epoch + 7s;
        restarting.restartAttempts = 2;
        // The second camera has given up restarting, which is the case that offers Retry; the
        // first is still trying and offers only Stop.
        auto failed = camera(2, BoxCameraRuntimeState::RestartFailed);
        failed.lastFailureClass = "network_unreachable";
        ZavroBoxState state;
        state.discoveryStatus = BoxDiscoveryConnected{"http://127.0.0.1:1", "box_1"};
        state.cameras = {restarting, failed};
        // A live recording of the same session and team the banners and the recording state are
        // built for; with another session id it would not belong to them.
        state.recordings = {BoxRecording{
            "rec_live", BoxRecordingType::Live, 1, epoch - 20min, {}, "session_a", "team_a"}};
        m_box->state.add(state);

        SyncBootstrapProgress progress{"org", SyncBootstrapPhase::Applying, 0, 340, 1200};
        m_sync->state.add(SyncProgressState{true, progress});
        SessionDownloadProgress download;
        download.status = DownloadStatus::Downloading;
        download.media = {{"media_a", 90min, 40min, 700LL * 1024 * 1024}};
        m_pills.setProgress(download);

        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }

    // A camera that is meant to record and has an active recording in "session_a", so that its
    // trouble counts as a disruption of the session under test. The recording id follows the
    // camera id: camera 2 gets "rec_2".
    static BoxCamera camera(std::int64_t id, BoxCameraRuntimeState state)
    {
        BoxCamera c;
        c.id = id;
        c.runtimeState = state;
        c.recordingIntent = true;
        c.activeRecording = BoxCameraActiveRecording{"rec_" + std::to_string(id), "session_a",
                                                     std::nullopt, std::nullopt};
        return c;
    }

    // Builds a fresh gallery window, dropping the one before it. The language has to be set
    // beforehand, because "german" is worked out once here and handed over as an initial property.
    void show(bool dark)
    {
        m_window.reset();
        QQmlComponent component(&m_engine,
                                QUrl::fromLocalFile(QStringLiteral(QT_TESTCASE_SOURCEDIR) +
                                                    "/shared/views/SharedViewsGallery.qml"));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // Initial properties are in place before the bindings of the gallery first run, so no view
        // sees a missing controller. They are bare pointers to fixture members, which therefore
        // have to outlive the window. A root object that is not a window makes the cast null and
        // fails the check below.
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({
            {"dark", dark},
            {"menu", QVariant::fromValue(&m_menu)},
            {"banners", QVariant::fromValue(m_banners.get())},
            {"recording", QVariant::fromValue(&m_recording)},
            {"sync", QVariant::fromValue(&m_syncIndicator)},
            {"pills", QVariant::fromValue(&m_pills)},
            {"statsGate", QVariant::fromValue(&m_statsGate)},
            {"debugUnlock", QVariant::fromValue(&m_debugUnlock)},
            {"live", QVariant::fromValue(&m_live)},
            {"german", m_translator.language() == "de"},
        })));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
    }
    /// Lets the bars animate and the layout settle.
    void settle()
    {
        // Two clocks have to move: the menu model runs on its manual timers, while the QML
        // animations need real time with the event loop running.
        m_menuTimers->advance(200ms);
        QTest::qWait(300);
    }
    // Needs a window, so show() comes first. Gives null when no item has the key.
    QQuickItem *item(const std::string &key) const
    {
        return findItem(*m_window, QString::fromStdString(key));
    }
    // False both for an item that does not exist and for one that is hidden, so a negative check
    // accepts either.
    bool shows(const std::string &key) const
    {
        auto *found = item(key);
        return found && found->isVisible();
    }
    // A missing item gives "<missing>" instead of an empty string, so a failed comparison tells an
    // absent item from one without text.
    QString textOf(const std::string &key) const
    {
        auto *found = item(key);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    // Insists on a visible target first, so that a wrong key fails here by name and not later as a
    // click without effect.
    void click(const std::string &key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key;
        clickCentre(*m_window, *target);
    }
    void screenshot(const QString &name) const
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }

    AppTranslator m_translator;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FakeBoxStateSource> m_box = std::make_shared<FakeBoxStateSource>();
    std::shared_ptr<FakeRecordingControl> m_control = std::make_shared<FakeRecordingControl>();
    std::shared_ptr<FakeSyncProgress> m_sync = std::make_shared<FakeSyncProgress>();
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    // Has a timer source of its own that no test holds or advances, so time never passes for the
    // notices.
    AppNoticeCenter m_notices{std::make_shared<ManualTimerSource>()};
    std::unique_ptr<AppLocalizations> m_l10n = defaultAppLocalizations();

    // The rail gets the same number twice and the tests expect no drag handle on it. The scene
    // panel starts at 300 between 240 and 520, which is the width the drag test compares with.
    SideBarMenuController m_controller{SideBarMenuItem::make(
        "rail", 50, 50,
        {.children = {SideBarMenuItem::make("scene", 240, 520, {.initialWidth = 300}),
                      SideBarMenuItem::make("media", 240, 520)}})};
    // Kept apart from m_timers on purpose: settle() advances this one by 200ms, and on a shared
    // source that would also move the banner clock and eat into the 7s countdown.
    std::shared_ptr<ManualTimerSource> m_menuTimers = std::make_shared<ManualTimerSource>();
    SideBarMenuModel m_menu{m_controller, m_menuTimers};
    // The lambda runs while the fixture is being constructed, so every member it reads, such as
    // m_box, m_control, m_notices and m_timers, has to be declared above this one.
    std::unique_ptr<RecordingDisruptionBanners> m_banners = [this] {
        RecordingDisruptionServices services;
        services.box = m_box;
        services.permissions = std::make_shared<FixedPermissionContextSource>();
        services.permissionService = std::make_shared<AllowRecording>();
        services.startRecording = m_control;
        services.stopRecording = m_control;
        // Answers the stop question with yes at once, so no dialog is needed.
        services.confirmStop = []() -> QCoro::Task<bool> { co_return true; };
        services.notices = &m_notices;
        services.timers = m_timers;
        // Time and timers come from one source: advancing m_timers moves the clock by the same
        // amount.
        services.now = [this] { return epoch + m_timers->elapsed(); };
        return std::make_unique<RecordingDisruptionBanners>(services, "session_a", "team_a", true);
    }();
    SessionRecordingState m_recording{m_box, "session_a"};
    BehaviorSubject<bool> m_liveFlags{true};
    LiveFlag m_live{m_liveFlags.stream(), false, "session_a"};
    SyncProgressIndicator m_syncIndicator{m_sync};
    // Each call loads the texts for the language set at that moment and keeps the previous ones if
    // loading fails. A successful call replaces the object behind m_l10n, so a reference from an
    // earlier call must not be kept.
    DownloadProgressPillsPresenter m_pills{
        [this]() -> const AppLocalizations & {
            if (auto loaded = loadAppLocalizations(m_translator.language()); loaded.ok())
                m_l10n = std::move(loaded).value();
            return *m_l10n;
        },
        QColor(0x9E9E9E)};
    // The real availability service over the fake settings, so a change of settings takes the same
    // way to the gate as in the app.
    FeatureGate m_statsGate{std::make_shared<FeatureAvailabilityServiceImpl>(m_settings),
                            AppFeature::SessionStats};
    // Starts at the zero time point and is not moved by any test, so for the debug unlock no time
    // passes between taps.
    std::chrono::steady_clock::time_point m_now;
    DebugUnlockController m_debugUnlock{
        m_settings, std::make_shared<AppNoticeMessenger>(&m_notices), [this] { return m_now; }};
    QQmlEngine m_engine;
    // Declared last and so destroyed first: the window goes before the engine that runs its QML,
    // and both go before the controllers its bindings point to.
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

// Runs the same checks over two languages and two themes. Only the texts differ per language;
// which views are visible must not depend on either.
TEST_F(SharedViewsViewTest, EveryViewIsFoundByItsKeyInBothLanguagesAndThemes)
{
    struct Case
    {
        const char *language;
        bool dark;
        const char *restarting;
        const char *retry;
    };
    const Case cases[] = {
        {"de", false, "Verbindung zur Kamera verloren — neuer Versuch in 7s (2/5)",
         "Erneut versuchen"},
        {"de", true, "Verbindung zur Kamera verloren — neuer Versuch in 7s (2/5)",
         "Erneut versuchen"},
        {"en", false, "Lost connection to camera — retrying in 7s (2/5)", "Retry"},
        {"en", true, "Lost connection to camera — retrying in 7s (2/5)", "Retry"},
    };
    // Selected once for all four passes: the controller outlives each window, so every new window
    // opens with the scene panel already there.
    m_controller.select(std::string("scene"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.dark ? " dark" : " light"));
        ASSERT_TRUE(m_translator.setLanguage(c.language).ok());
        show(c.dark);
        EXPECT_EQ(textOf(BoxViewKeys::disruptionBanner(1) + ".text"),
                  QString::fromUtf8(c.restarting));
        EXPECT_EQ(textOf(BoxViewKeys::disruptionRetryButton(2)), QString::fromUtf8(c.retry));
        // Camera 1 is still restarting, so it has a Stop button but no Retry; camera 2, whose
        // restart failed, is the one with Retry.
        EXPECT_FALSE(shows(BoxViewKeys::disruptionRetryButton(1)));
        EXPECT_TRUE(shows(BoxViewKeys::disruptionStopButton(1)));
        EXPECT_TRUE(shows(std::string(SceneContainerViewKeys::recordingIndicator)));
        EXPECT_TRUE(shows(std::string(SharedViewKeys::debugUnlockDetector)));
        EXPECT_TRUE(shows(std::string(SharedViewKeys::syncBootstrapProgress)));
        EXPECT_TRUE(shows(std::string(SharedViewKeys::entitySelectorLoading)));
        EXPECT_TRUE(shows("shared.recording.live_banner"));
        EXPECT_TRUE(shows("shared.recording.rec_banner"));
        EXPECT_TRUE(shows("shared.side_bars.bar.scene"));
        EXPECT_TRUE(shows("gallery.stats"));
        // Language and theme are both in the name, for example "shared_views_en_dark", so the four
        // passes do not overwrite each other.
        screenshot(QStringLiteral("shared_views_%1_%2").arg(c.language, c.dark ? "dark" : "light"));
    }
}

// Follows two user actions from the mouse event to the controller behind the view and back to what
// the view shows.
TEST_F(SharedViewsViewTest, TappingRetryAsksTheBoxAndDraggingABorderResizesThePanel)
{
    m_controller.select(std::string("scene"));
    show(false);
    click(BoxViewKeys::disruptionRetryButton(2));
    ASSERT_TRUE(runUntil([&] { return !m_control->starts.empty(); }));
    EXPECT_EQ(m_control->starts[0], (FakeRecordingControl::StartCall{2, "team_a", "session_a"}));
    // The start request is still open until settle() answers it, and Retry is hidden meanwhile, so
    // it cannot be pressed twice.
    EXPECT_FALSE(shows(BoxViewKeys::disruptionRetryButton(2)));
    m_control->settle(Result<void>{});
    // The request succeeded, but the fake box still reports camera 2 as failed, so the banner
    // offers Retry again.
    ASSERT_TRUE(runUntil([&] { return shows(BoxViewKeys::disruptionRetryButton(2)); }));

    auto *handle = item("shared.side_bars.handle.scene");
    ASSERT_TRUE(handle && handle->isVisible());
    EXPECT_FALSE(shows("shared.side_bars.handle.rail"));
    // Mouse events take window coordinates, so the centre of the handle is mapped out of its own
    // coordinates first.
    const auto start =
        handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start);
    // Eight moves of 10 pixels to the left, 80 in all, with the event loop running in between so
    // that the drag arrives as separate moves. Moving this border to the left makes the panel
    // wider.
    for (int step = 1; step <= 8; ++step) {
        QTest::mouseMove(m_window.get(), start - QPoint(step * 10, 0));
        QTest::qWait(10);
    }
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, start - QPoint(80, 0));
    // The drag reached the model (the steps it takes are the layout tests' concern) and the
    // bar follows it.
    const double dragged = m_menu.states()[1].width;
    EXPECT_GT(dragged, 300);
    settle();
    // The item width is animated, so it is compared only after settle(), with half a pixel of
    // tolerance.
    EXPECT_NEAR(item("shared.side_bars.bar.scene")->width(), dragged, 0.5);
    screenshot(QStringLiteral("shared_views_dragged_de"));

    // A rail button closes the open panel; the bar animates out and is gone.
    click("gallery.rail.scene");
    settle();
    EXPECT_FALSE(shows("shared.side_bars.bar.scene"));
}

// Changes the settings while the window stays open; show() is called only once, so the view has to
// follow the stream without being rebuilt.
TEST_F(SharedViewsViewTest, TheFeatureGuardSwitchesLiveWithTheSetting)
{
    show(false);
    EXPECT_TRUE(shows("gallery.stats"));
    AppSettings off;
    off.featureOverrides = {{"sessionStats", false}};
    m_settings->settings.add(off);
    // Runs the event loop briefly so that the change can travel from the settings to the gate and
    // on to the QML binding.
    QTest::qWait(20);
    EXPECT_FALSE(shows("gallery.stats"));
    // Default settings carry no override for "sessionStats", so the feature falls back to being
    // available.
    m_settings->settings.add(AppSettings{});
    QTest::qWait(20);
    EXPECT_TRUE(shows("gallery.stats"));
}

// Builds its own small window per button type, as the tool tip needs neither controllers nor
// fakes.
TEST(SideBarButtonToolTipTest, APressPutsTheToolTipAwayUntilThePointerLeavesTheButton)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    // Each snippet leaves its brace open on purpose. The text added below sets the common
    // properties and then closes first the button and then the Window.
    for (const char *type :
         {"SubMenuButton { label: \"Szenen\"", "MenuIconButton { tooltip: \"Szenen\""}) {
        SCOPED_TRACE(type);
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Zavro\n"
                                     "Window { width: 200; height: 200; visible: true\n"
                                     " Theme.current: AppTheme { dark: true }\n ") +
                              type + "; objectName: \"rail.button\"; x: 20; y: 20 } }",
                          QUrl(QStringLiteral("qrc:/side_bar_button_tool_tip_test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window.get()));
        auto *button = findItem(*window, QStringLiteral("rail.button"));
        ASSERT_TRUE(button);
        // ToolTip.visible is an attached property, which a plain property() call cannot reach. The
        // QML context supplies the imports needed to resolve the name ToolTip.
        const QQmlProperty tip(button, QStringLiteral("ToolTip.visible"), qmlContext(button));
        ASSERT_TRUE(tip.isValid());
        const auto centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();

        QTest::mouseMove(window.get(), centre);
        // Polls for up to two seconds, since the tool tip need not appear in the same moment as
        // the hover.
        EXPECT_TRUE(runUntil([&] { return tip.read().toBool(); }, 2s)) << "no tool tip on hover";
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre);
        EXPECT_FALSE(tip.read().toBool()) << "the tool tip stays over what the press opened";
        // A one pixel move keeps the pointer on the button but sends a new hover event, and the
        // wait gives a delayed tool tip time to come back if the press had not put it away for
        // good.
        QTest::mouseMove(window.get(), centre + QPoint(1, 1));
        QTest::qWait(700);
        EXPECT_FALSE(tip.read().toBool()) << "the tool tip came back while the pointer stayed";

        // Out and in again: the tool tip is back.
        QTest::mouseMove(window.get(), QPoint(190, 190));
        QTest::qWait(50);
        QTest::mouseMove(window.get(), centre);
        EXPECT_TRUE(runUntil([&] { return tip.read().toBool(); }, 2s));
        closeTestWindow(window);
    }
}

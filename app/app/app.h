#pragma once

#include "app/di/host_services_registration.h"
#include "core/stream/stream.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/settings/app_settings.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

Q_MOC_INCLUDE("app/app/app_bloc.h")
Q_MOC_INCLUDE("app/app/splash_gate.h")
Q_MOC_INCLUDE("app/app/wire_outdated_gate.h")
Q_MOC_INCLUDE("app/features/box/box_page_controller.h")
Q_MOC_INCLUDE("app/features/box/zavro_box_bloc.h")
Q_MOC_INCLUDE("app/features/changelog/whats_new_dialog_model.h")
Q_MOC_INCLUDE("app/features/box_auth/box_admin_auth_controller.h")
Q_MOC_INCLUDE("app/features/account/account_sheets.h")
Q_MOC_INCLUDE("app/app/mac_title_bar_sync.h")
Q_MOC_INCLUDE("app/routing/app_router_controller.h")
Q_MOC_INCLUDE("app/routing/page_factory.h")
Q_MOC_INCLUDE("app/shared/failures/app_message_dialogs.h")
Q_MOC_INCLUDE("app/shared/failures/failure_presentation.h")
Q_MOC_INCLUDE("app/shared/notices/app_notice_stack_model.h")

class QQmlEngine;
class QJSEngine;

namespace zavro {

class AccountSheets;
class AppBloc;
class AppMessageDialogs;
class AppNoticeInsetRegistry;
class AppNoticeRouteObserver;
class AppNoticeStackModel;
class AppRouterController;
class BoxAdminAuthController;
class BoxPageController;
class FailurePresentation;
class MacTitleBarSync;
class MethodChannelRegistry;
class PageFactory;
class ServiceLocator;
class SettingsRepo;
class SplashGate;
class TimerSource;
class WireOutdatedGate;
class WhatsNewDialogModel;
class ZavroBoxBloc;
class ZavroLogger;

/// What the host hands the App besides the service locator.
struct AppHostHooks
{
    /// The engine's method channels; the window channel is among them.
    MethodChannelRegistry *channels = nullptr;
    /// Releases the first frame the start-up held back; may be empty.
    std::function<void()> releaseFirstFrame;
    /// Opens the application update flow; may be empty while no update launcher exists.
    std::function<void()> openUpdateFlow;
    /// Timers of the App's state; tests hand in a ManualTimerSource.
    std::shared_ptr<TimerSource> timers;
    /// Opens the sign-in; empty for the App's own account sheet.
    std::function<void()> openSignIn;
    /// What only the desktop host provides: without a link source no link opens the App, without
    /// diagnostics the lifecycle and the exit go unlogged.
    OptionalHostServices provided;
};

/// The root of the App in one engine: owns the application-wide state containers (AppBloc, the
/// permission context provider), the router with its redirect (`AppRouting`) and the gates
/// around the routed page, and hands them to the root view `AppRoot`. The box page, the links
/// that open the App, the account sheets, the release notes, its own notices and the pause on
/// hidden windows are parts it owns and disposes with it. Start-up runs it once every service is
/// registered, through `App::run`. Chooses the language of its engine's translator from the
/// language setting. Main thread only; lives as long as its engine.
class App : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(zavro::AppBloc *appBloc READ appBloc CONSTANT)
    Q_PROPERTY(zavro::AppRouterController *router READ router CONSTANT)
    Q_PROPERTY(zavro::PageFactory *pages READ pages CONSTANT)
    Q_PROPERTY(zavro::SplashGate *splash READ splash CONSTANT)
    Q_PROPERTY(zavro::WireOutdatedGate *wireOutdatedGate READ wireOutdatedGate CONSTANT)
    Q_PROPERTY(zavro::MacTitleBarSync *titleBarSync READ titleBarSync CONSTANT)
    Q_PROPERTY(zavro::AppNoticeStackModel *notices READ notices CONSTANT)
    Q_PROPERTY(zavro::FailurePresentation *failures READ failures CONSTANT)
    Q_PROPERTY(zavro::AppMessageDialogs *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(zavro::ZavroBoxBloc *boxBloc READ boxBloc CONSTANT)
    Q_PROPERTY(zavro::AccountSheets *accountSheets READ accountSheets CONSTANT)
    Q_PROPERTY(bool boxPageOpen READ boxPageOpen NOTIFY boxPageChanged)
    /// Open and not covered by a page pushed since: the box page is built only while this holds.
    Q_PROPERTY(bool boxPageShown READ boxPageShown NOTIFY boxPageChanged)
    /// The box page's container while the page is shown; null otherwise.
    Q_PROPERTY(zavro::BoxPageController *boxPage READ boxPage NOTIFY boxPageReplaced)
    /// The root's admin sign-in: the status button's, and the one other pages ask for.
    Q_PROPERTY(zavro::BoxAdminAuthController *adminSignIn READ adminSignIn CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY settingsChanged)
    Q_PROPERTY(QString language READ language NOTIFY settingsChanged)
    /// The release notes dialog while it is open over the first screen; null otherwise.
    Q_PROPERTY(
        zavro::WhatsNewDialogModel *whatsNewDialog READ whatsNewDialog NOTIFY whatsNewDialogChanged)
public:
    /// Builds the App from the engine's service locator and attaches it to `engine`, so that
    /// `AppRoot` finds it; the engine owns it. Call before the window that shows `AppRoot` loads.
    static App *run(QQmlEngine &engine, ServiceLocator &locator, AppHostHooks hooks);
    /// The App attached to `engine`, or null.
    static App *of(QQmlEngine &engine);
    /// The QML singleton: the App attached to the asking engine.
    static App *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    ~App() override;

    AppBloc *appBloc() const;
    AppRouterController *router() const;
    /// Builds the routed pages and their containers.
    PageFactory *pages() const;
    /// The engine's services, for the pages the routes build.
    ServiceLocator &locator() const;
    /// The timers of the App's state, for the pages' own timers: a test's manual source.
    std::shared_ptr<TimerSource> timers() const;
    SplashGate *splash() const;
    WireOutdatedGate *wireOutdatedGate() const;
    MacTitleBarSync *titleBarSync() const;
    AppNoticeStackModel *notices() const;
    FailurePresentation *failures() const;
    AppMessageDialogs *dialogs() const;
    /// The application-wide box state; also registered as the `ZavroBoxStateSource`.
    ZavroBoxBloc *boxBloc() const;
    /// The account sheet, the forgot-password sheet and the parked-account questions; also the
    /// locator's `AccountSheetOpener` while no other is registered.
    AccountSheets *accountSheets() const;
    bool boxPageOpen() const;
    bool boxPageShown() const;
    WhatsNewDialogModel *whatsNewDialog() const;
    BoxPageController *boxPage() const;
    BoxAdminAuthController *adminSignIn() const;
    /// Asks the box for its software facts again and shows the box page over the routed page
    /// (on top again when a pushed page covers it).
    Q_INVOKABLE void showBoxInfoPage();
    /// Leaves the box page; its player and state go with it.
    Q_INVOKABLE void closeBoxPage();
    /// The application's update flow, when the host or a launcher offers one.
    Q_INVOKABLE void openUpdateFlow();
    /// The room views keep free of notices.
    AppNoticeInsetRegistry *noticeInsets() const;
    /// The router's pushes and pops, for the views that reserve room from the notices.
    AppNoticeRouteObserver &noticeRouteObserver() const;
    bool dark() const;
    QString language() const
    {
        return QString::fromUtf8(appLanguageCode(m_settings.language).data());
    }

    /// The sticky "session-expired" notice; `parkedChanges` as in `sessionExpiredMessage`. It
    /// goes away when a new access token arrives.
    void showSessionExpiredNotice(std::optional<std::int64_t> parkedChanges);
    /// The timed "app-update" notice for release `version`, whose action opens the update flow.
    void showUpdateAvailableNotice(const std::string &version);
    /// On a device whose secure store keeps nothing past this run, the "secrets-not-kept"
    /// warning that the sign-in is lost at every restart; the preferences remember that it was
    /// shown, so it comes once per device.
    void showSecretsNotKeptNoticeOnce();

    /// Tells the state containers the window was hidden or shown again.
    void windowHidden();
    void windowShown();
    /// Releases everything the App created, in reverse order; the locator's services stay.
    void dispose();

Q_SIGNALS:
    void settingsChanged();
    void boxPageChanged();
    void whatsNewDialogChanged();
    /// The box page's container was built or let go.
    void boxPageReplaced();

private:
    App(ServiceLocator &locator, AppHostHooks hooks);
    void applySettings(const AppSettings &settings);
    void applyLanguage();

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    AppSettings m_settings;
};

} // namespace zavro
